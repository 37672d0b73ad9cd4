#!/bin/sh
# Each archive unpacks into one folder named as the archive, laid out as
# users copy it (vst/ into ~/.vst, vst3/ into ~/.vst3 with the factory
# presets in vst3/presets, clap/ into ~/.clap, lv2/ into ~/.lv2; the zip's
# VST3 Presets into a VST3 Presets folder), with stripped objects
# that export and need what a plug-in should, Lumpet Key inside the VST3
# module and the CLAP file beside Lumpet (Ardour's and qtractor's scanners
# list both from the x86-64 ones), a renderer that runs, no build path
# inside; SHA256SUMS covers every file and holds.
# Usage: check_archives.sh DIST TREES
set -eu
. "$(dirname "$0")/lib.sh"
dist=$1 trees=$2
need unzip unzip
need x86_64-w64-mingw32-objdump binutils-mingw-w64-x86-64
need i686-w64-mingw32-objdump binutils-mingw-w64-i686
need /usr/lib/ardour7/ardour-vst3-scanner ardour
need "/usr/lib/$(uname -m)-linux-gnu/qtractor/qtractor_plugin_scan" qtractor
work=$(mktemp -d "${TMPDIR:-/tmp}/lumpet-archives.XXXXXX")
trap 'rm -rf "$work"' EXIT
version=$(cat "$trees/linux-x64/package/version")
epoch=$(cat "$trees/epoch")
stamp=$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M')

(cd "$dist" && sha256sum --strict -c SHA256SUMS) || fail "SHA256SUMS does not hold"
listed=$(awk '{print $2}' "$dist/SHA256SUMS" | LC_ALL=C sort)
present=$(cd "$dist" && ls | grep -vx SHA256SUMS | LC_ALL=C sort)
[ "$listed" = "$present" ] || fail "SHA256SUMS lists [$listed], dist holds [$present]"

# unpack ARCHIVE: into $work, which then holds exactly the folder of its name.
unpack() {
    rm -rf "$work/x" && mkdir "$work/x"
    case $1 in
    *.tar.gz)
        top=$(basename "$1" .tar.gz)
        tar -C "$work/x" -xzf "$dist/$1"
        odd=$(TZ=UTC tar -tvzf "$dist/$1" | awk -v stamp="$stamp" '$2 != "0/0" || $4 " " $5 != stamp')
        [ -z "$odd" ] || fail "$1 has entries not owned by 0/0 or not dated $stamp: $odd"
        ;;
    *.zip)
        top=$(basename "$1" .zip)
        unzip -q "$dist/$1" -d "$work/x"
        # One time for all, the commit's to the two seconds a zip entry can tell.
        times=$(TZ=UTC unzip -Z -T "$dist/$1" | awk '/^[-d]/ {print $7}' | sort -u)
        [ "$(echo "$times" | wc -l)" = 1 ] || fail "$1 has entries of different times: $times"
        off=$(($(date -u -d "$(echo "$times" | sed 's/\(........\)\.\(..\)\(..\)\(..\)/\1 \2:\3:\4/')" +%s) - epoch))
        [ "$off" -ge -2 ] && [ "$off" -le 2 ] || fail "$1 is dated $times, not @$epoch"
        ;;
    esac
    [ "$(ls "$work/x")" = "$top" ] || fail "$1 holds [$(ls "$work/x")], not the one folder $top"
    unpacked=$work/x/$top
    no_build_paths "$unpacked"
}

# holds FILE...: the unpacked folder's files are exactly FILE... and those
# in $more, one a line (names with spaces).
holds() {
    { printf '%s\n' "$@"; [ -z "${more:-}" ] || printf '%s\n' "$more"; } | LC_ALL=C sort > "$work/want"
    (cd "$unpacked" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) > "$work/got"
    diff "$work/want" "$work/got" || fail "$top does not hold the files it should (< missing, > extra)"
}

# Every archive's LICENSE, FONT-LICENSE and README.md are the project's own.
project_texts() {
    cmp "$unpacked/LICENSE" "$source_dir/LICENSE" && cmp "$unpacked/README.md" "$source_dir/README.md" &&
        cmp "$unpacked/FONT-LICENSE" "$source_dir/view/FONT-LICENSE" ||
        fail "$top: LICENSE, FONT-LICENSE or README.md is not the project's"
}

# elf_plugin FILE [EXPORT...]: a stripped object of the archive, for the
# machine $elf_machine (as readelf names it), that exports what
# check_library.sh is given and needs only libc and libm (and $also_needs:
# an edition with a view needs libX11 and libXext too).
elf_plugin() {
    object=$1
    shift
    readelf -h "$unpacked/$object" | grep -Eq "^ *Machine: *$elf_machine\$" ||
        fail "$top: $object is not for $elf_machine: $(readelf -h "$unpacked/$object" | grep Machine:)"
    stripped "$unpacked/$object"
    ALSO_NEEDS=${also_needs:-} sh "$source_dir/tests/check_library.sh" "$unpacked/$object" "$@" ||
        fail "$top: $object"
}
view_needs="libX11.so.6 libXext.so.6"
view_imports="USER32.dll GDI32.dll"

# linux PLATFORM TREE PLUGIN
linux() {
    unpack "lumpet-$version-linux-$1.tar.gz"
    renderer=""
    if [ -f "$2/lumpet-render" ]; then
        renderer="lumpet-render lumpet-render.1"
    fi
    case $1 in
    x86_64) elf_machine="Advanced Micro Devices X86-64" ;;
    i386) elf_machine="Intel 80386" ;;
    aarch64) elf_machine=AArch64 ;;
    esac
    module=vst3/$(vst3_module "$1")
    more=$(vst3_presets | sed 's|^|vst3/presets/|')
    # shellcheck disable=SC2046,SC2086
    holds LICENSE FONT-LICENSE README.md "vst/$3" "$module" clap/Lumpet.clap $renderer \
        $(bundle_files "$2" | sed 's|^|lv2/Lumpet.lv2/|')
    project_texts
    same_presets "$unpacked/vst3/presets"
    elf_plugin "vst/$3"
    also_needs=$view_needs
    elf_plugin "$module" GetPluginFactory ModuleEntry ModuleExit
    elf_plugin clap/Lumpet.clap clap_entry
    also_needs=
    keyed_too "$unpacked/$module"
    keyed_too "$unpacked/clap/Lumpet.clap"
    if [ "$1" = x86_64 ]; then
        sh "$source_dir/tests/hosts/real/ardour_scan.sh" vst3 "$unpacked/vst3/Lumpet.vst3" > "$work/scan.log" ||
            { cat "$work/scan.log"; fail "$top: Ardour's VST3 scanner does not list both classes"; }
        sh "$source_dir/tests/hosts/real/qtractor_scan.sh" CLAP "$unpacked/clap/Lumpet.clap" > "$work/scan.log" ||
            { cat "$work/scan.log"; fail "$top: qtractor's scanner does not list both plug-ins"; }
    fi
    for file in $(bundle_files "$2"); do
        case $file in
        # The UI module holds the view.
        LumpetUI.so)
            also_needs=$view_needs
            elf_plugin "lv2/Lumpet.lv2/$file" lv2ui_descriptor
            also_needs=
            ;;
        *.so) elf_plugin "lv2/Lumpet.lv2/$file" lv2_descriptor ;;
        *) cmp "$unpacked/lv2/Lumpet.lv2/$file" "$2/Lumpet.lv2/$file" || fail "$top: lv2/Lumpet.lv2/$file" ;;
        esac
    done
    if [ -n "$(bundle_files "$2")" ]; then
        lv2_plugins "$unpacked/lv2"
    fi
    if [ -n "$renderer" ]; then
        stripped "$unpacked/lumpet-render"
        [ -x "$unpacked/lumpet-render" ] || fail "$top: lumpet-render is not executable"
    fi
}
linux x86_64 "$trees/linux-x64" Lumpet64.so
linux i386 "$trees/linux-x86" Lumpet32.so
linux aarch64 "$trees/linux-arm64" Lumpet64.so

# The renderer runs from the unpacked folder, with the plug-in beside it
# (aarch64's under qemu with the arm64 multiarch libraries).
# renders PLATFORM [LAUNCHER...]
renders() {
    unpack "lumpet-$version-linux-$1.tar.gz"
    shift
    [ "$("$@" "$unpacked/lumpet-render" --version)" = "lumpet-render $version" ] ||
        fail "$top: lumpet-render --version"
    listing=$(env -u VST_PATH "$@" "$unpacked/lumpet-render" --plugin "$unpacked/vst/Lumpet64.so" --list) ||
        fail "$top: lumpet-render cannot list vst/Lumpet64.so"
    case $listing in
    *": Lumpet by hollowmere, version 1000, id 'lump'"*) ;;
    *) fail "$top: vst/Lumpet64.so lists as: $listing" ;;
    esac
}
renders x86_64
need qemu-aarch64 qemu-user
renders aarch64 qemu-aarch64 -L /

# The zip: for each word size a VST 2 DLL, a module in the one VST3 bundle and
# a CLAP file, each of the machine its name or folder says.
unpack "lumpet-$version-windows.zip"
win64="Lumpet64.dll vst3/Lumpet.vst3/Contents/x86_64-win/Lumpet.vst3 clap/64-bit/Lumpet64.clap"
win32="Lumpet32.dll vst3/Lumpet.vst3/Contents/x86-win/Lumpet.vst3 clap/32-bit/Lumpet32.clap"
more=$(vst3_presets | sed 's|^|VST3 Presets/|')
# shellcheck disable=SC2086
holds INSTALL.txt LICENSE FONT-LICENSE README.md $win64 $win32
project_texts
same_presets "$unpacked/VST3 Presets"
# dll OBJDUMP-MACHINE FORMAT FILE [EXPORT...]
dll() {
    objdump=$1-w64-mingw32-objdump format=$2 object=$3
    shift 3
    "$objdump" -f "$unpacked/$object" | grep -q "file format $format" || fail "$object is not $format"
    ALSO_IMPORTS=${also_imports:-} sh "$source_dir/tests/windows/check_dll.sh" "$objdump" "$unpacked/$object" "$@" ||
        fail "$top: $object"
    if "$objdump" -h "$unpacked/$object" | grep -q '\.debug_'; then
        fail "$object is not stripped"
    fi
}
for machine in "x86_64 pei-x86-64 $win64" "i686 pei-i386 $win32"; do
    set -- $machine
    dll "$1" "$2" "$3"
    also_imports=$view_imports
    dll "$1" "$2" "$4" GetPluginFactory InitDll ExitDll
    dll "$1" "$2" "$5" clap_entry
    also_imports=
    keyed_too "$unpacked/$4"
    keyed_too "$unpacked/$5"
done
echo "the archives are as they should be"
