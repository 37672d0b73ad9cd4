#!/bin/sh
# Each Debian package: lintian finds no error and no warning, it holds
# exactly its files (Lumpet Key inside its VST3 module and CLAP file, none of
# its own), Depends was computed, copyright and changelog say what
# LICENSE and the version say, and no build path is inside.
# Usage: check_debs.sh DIST TREES
set -eu
. "$(dirname "$0")/lib.sh"
dist=$1 trees=$2
need lintian lintian
need dpkg-parsechangelog dpkg-dev
work=$(mktemp -d "${TMPDIR:-/tmp}/lumpet-debs.XXXXXX")
trap 'rm -rf "$work"' EXIT
version=$(cat "$trees/linux-x64/package/version")
epoch=$(cat "$trees/epoch")

# check_deb FILE ARCH FILE...: the package's data files are exactly FILE...
# and those in $more, one a line (names with spaces).
check_deb() {
    file=$1 deb=$dist/$1 arch=$2 name=${1%%_*}
    shift 2
    [ -f "$deb" ] || fail "$file was not made"
    status=0
    report=$(lintian --fail-on error,warning --pedantic --display-experimental --info \
        --tag-display-limit 0 "$deb" 2>&1) || status=$?
    echo "lintian $file: $(echo "$report" | grep -v "^running with root privileges" || echo "no tags")"
    [ "$status" = 0 ] || fail "lintian finds errors or warnings in $file"

    [ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "$file is not for $arch"
    depends=$(dpkg-deb -f "$deb" Depends)
    case $depends in
    *"libc6 (>= "*) ;;
    *) fail "$file: Depends [$depends] does not name the C library" ;;
    esac
    # Every package holds a VST3 module, whose editor needs Xlib and libXext.
    for library in libx11-6 libxext6; do
        case $depends in
        *"$library"*) ;;
        *) fail "$file: Depends [$depends] does not name $library, which the editor needs" ;;
        esac
    done
    echo "$file Depends: $depends"

    { printf '%s\n' "$@"; [ -z "${more:-}" ] || printf '%s\n' "$more"; } | LC_ALL=C sort > "$work/want"
    dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -n 's|^\./||; /[^/]$/p' | LC_ALL=C sort > "$work/got"
    diff "$work/want" "$work/got" || fail "$file does not hold the files it should (< missing, > extra)"
    owners=$(dpkg-deb -c "$deb" | awk '$2 != "root/root"')
    [ -z "$owners" ] || fail "$file has files not owned by root: $owners"

    rm -rf "$work/x" && dpkg-deb -x "$deb" "$work/x"
    no_build_paths "$work/x"
    for object in "$@"; do
        case $object in
        usr/lib/vst3/*.so | usr/lib/clap/*.clap) keyed_too "$work/x/$object" ;;
        esac
    done
    if [ -d "$work/x/usr/lib/lv2" ]; then
        lv2_plugins "$work/x/usr/lib/lv2"
    fi
    doc=$work/x/usr/share/doc/$name
    # Each licence runs from its License line to the stanza's end.
    licence_of() { sed -n "/^License: $1\$/,/^\$/p" "$doc/copyright" | sed '1d; /^$/d; s/^ \.$//; s/^ //'; }
    licence_of Expat > "$work/licence"
    sed -n '/^Permission/,$p' "$source_dir/LICENSE" | cmp -s - "$work/licence" ||
        fail "$file: the licence in its copyright file is not the one in LICENSE"
    licence_of bitstream-vera > "$work/licence"
    sed -n '/^Permission/,$p' "$source_dir/view/FONT-LICENSE" | cmp -s - "$work/licence" ||
        fail "$file: the font's licence in its copyright file is not the one in view/FONT-LICENSE"
    grep -qx "Copyright: $(sed -n 's/^Copyright (c) //p' "$source_dir/LICENSE")" "$doc/copyright" ||
        fail "$file: the copyright file does not name LICENSE's holder"
    gzip -dc "$doc/changelog.gz" > "$work/changelog"
    for field in "Source $name" "Version $version" "Timestamp $epoch"; do
        [ "$(dpkg-parsechangelog -l "$work/changelog" -S "${field% *}")" = "${field#* }" ] ||
            fail "$file: the changelog's ${field% *} is not ${field#* }"
    done
}

# lumpet: the 64-bit objects and the VST3 factory presets; lumpet-vst32: the
# 32-bit VST 2 plug-in, its module in the VST3 bundle and its doc folder, and
# neither Lumpet.clap nor the presets (the 64-bit package's paths).
docs() {
    for doc in README.md changelog.gz copyright; do echo "usr/share/doc/$1/$doc"; done
}
whole() {  # TREE PLUGIN MACHINE
    echo usr/bin/lumpet-render usr/share/man/man1/lumpet-render.1.gz "usr/lib/vst/$2" \
        "usr/lib/vst3/$(vst3_module "$3")" usr/lib/clap/Lumpet.clap
    docs lumpet
    bundle_files "$1" | sed 's|^|usr/lib/lv2/Lumpet.lv2/|'
}
# The factory presets, in the 64-bit packages only.
vst3_files=$(vst3_presets | sed 's|^|usr/share/vst3/presets/|')
more=$vst3_files
# shellcheck disable=SC2046
check_deb "lumpet_${version}_amd64.deb" amd64 $(whole "$trees/linux-x64" Lumpet64.so x86_64)
more=""
# shellcheck disable=SC2046
check_deb "lumpet-vst32_${version}_i386.deb" i386 usr/lib/vst/Lumpet32.so \
    "usr/lib/vst3/$(vst3_module i386)" $(docs lumpet-vst32)
more=$vst3_files
# shellcheck disable=SC2046
check_deb "lumpet_${version}_arm64.deb" arm64 $(whole "$trees/linux-arm64" Lumpet64.so aarch64)
echo "the Debian packages are as they should be"
