#!/bin/sh
# What a user does with the installed packages, inside the system ROOT (a
# chroot mmdebstrap has made and mounted): install them with apt, ask
# lumpet-render its version, render with the installed
# /usr/lib/vst/Lumpet64.so, let Ardour's scanners take that file and the
# installed VST3 bundle, qtractor's the installed Lumpet.clap (both list
# Lumpet and Lumpet Key), let lilv find both plug-ins of the LV2 bundle with
# their presets, let Ardour installed there list and load the VST3 factory
# presets of both, let the dynamic loader resolve what each plug-in needs;
# then purge the packages and find none of their files left.
# Usage: installed_checks.sh ROOT TREES DEB...
set -eu
. "$(dirname "$0")/lib.sh"
root=$1 trees=$2
shift 2
version=$(cat "$trees/linux-x64/package/version")
work=$(mktemp -d "${TMPDIR:-/tmp}/lumpet-installed.XXXXXX")
trap 'rm -rf "$work"' EXIT

# A command run in ROOT with a clean environment: nothing of this machine's.
inside() {
    chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C "$@"
}

packages="" debs=""
for deb in "$@"; do
    cp "$deb" "$root/tmp/"
    debs="$debs /tmp/$(basename "$deb")"
    packages="$packages $(dpkg-deb -f "$deb" Package)"
done
# shellcheck disable=SC2086
inside apt-get install -y -q $debs > "$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt cannot install$debs"; }
echo "apt installed: $(sed -n 's/^Setting up \([^ ]*\) .*/\1/p' "$work/apt.log" | tr '\n' ' ')"
# shellcheck disable=SC2086
inside dpkg-query -L $packages | sed "/^$/d" | LC_ALL=C sort -u > "$work/files"

x64="/usr/lib/vst/Lumpet64.so /usr/lib/vst3/$(vst3_module x86_64) /usr/lib/clap/Lumpet.clap
    /usr/lib/lv2/Lumpet.lv2/Lumpet.so /usr/lib/lv2/Lumpet.lv2/LumpetUI.so"
x86="/usr/lib/vst/Lumpet32.so /usr/lib/vst3/$(vst3_module i386)"
for loader in "/lib64/ld-linux-x86-64.so.2 $x64" "/lib/ld-linux.so.2 $x86"; do
    set -- $loader
    ld=$1
    shift
    for object in "$@"; do
        needs=$(inside "$ld" --list "$object") && ! echo "$needs" | grep -q "not found" ||
            fail "$object needs what the system lacks: $needs"
    done
done
echo "the dynamic loader finds all that each installed plug-in needs"

[ "$(inside lumpet-render --version)" = "lumpet-render $version" ] || fail "lumpet-render --version"
listing=$(inside lumpet-render --list) || fail "the installed lumpet-render cannot list the installed plug-in"
# It finds the plug-in through its own folder's ../lib/vst.
case $listing in
"/usr/bin/../lib/vst/Lumpet64.so: Lumpet by hollowmere, version 1000, id 'lump'"*) ;;
*) fail "the installed lumpet-render did not find /usr/lib/vst/Lumpet64.so: $listing" ;;
esac
# The installed program and plug-in render the demo as the build tree's do here.
inside lumpet-render --demo /tmp/demo > /dev/null || fail "the installed lumpet-render cannot render"
"$trees/linux-x64/lumpet-render" --plugin "$trees/linux-x64/Lumpet64.so" --demo "$work/demo" > /dev/null
cmp "$root/tmp/demo/demo-out.wav" "$work/demo/demo-out.wav" ||
    fail "the installed Lumpet64.so renders the demo otherwise than the built one"
echo "the installed lumpet-render rendered the demo through /usr/lib/vst/Lumpet64.so"

sh "$source_dir/tests/hosts/real/ardour_scan.sh" vst "$root/usr/lib/vst/Lumpet64.so" ||
    fail "Ardour's scanner refuses the installed /usr/lib/vst/Lumpet64.so"
# The bundle as both packages left it, with the i386 module beside the x86-64 one.
sh "$source_dir/tests/hosts/real/ardour_scan.sh" vst3 "$root/usr/lib/vst3/Lumpet.vst3" ||
    fail "Ardour's VST3 scanner does not list Lumpet and Lumpet Key from the installed /usr/lib/vst3/Lumpet.vst3"
sh "$source_dir/tests/hosts/real/qtractor_scan.sh" CLAP "$root/usr/lib/clap/Lumpet.clap" ||
    fail "qtractor's scanner does not list Lumpet and Lumpet Key from the installed /usr/lib/clap/Lumpet.clap"
lv2_plugins "$root/usr/lib/lv2"

# The VST3 factory presets are where hosts look, and Ardour, installed into
# the system from Debian, lists them there as factory presets and loads each.
vst3_presets | while read -r file; do
    [ -f "$root/usr/share/vst3/presets/$file" ] || fail "no /usr/share/vst3/presets/$file installed"
done
inside apt-get install -y -q --no-install-recommends ardour > "$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt cannot install Ardour into the system"; }
mkdir -p "$root/tmp/lumpet-hosts"
cp "$source_dir/tests/hosts/real/ardour_presets.sh" "$source_dir/tests/hosts/real/ardour_presets.lua" \
    "$source_dir/tests/hosts/real/lib.sh" "$root/tmp/lumpet-hosts/"
inside sh /tmp/lumpet-hosts/ardour_presets.sh /usr/lib/vst3/Lumpet.vst3 /usr/bin/lumpet-render ||
    fail "Ardour in the system does not list and load the installed VST3 factory presets"

# shellcheck disable=SC2086
inside apt-get purge -y -q $packages > "$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt cannot purge$packages"; }
for package in $packages; do
    if inside dpkg-query -W -f '${Status}' "$package" 2> /dev/null | grep -q ' installed$'; then
        fail "$package is still installed after the purge"
    fi
done
# Only folders that other packages own too may remain.
while read -r path; do
    if [ -e "$root$path" ] || [ -L "$root$path" ]; then
        if [ ! -d "$root$path" ] || [ -L "$root$path" ] || ! inside dpkg-query -S "$path" > /dev/null 2>&1; then
            fail "the purge left $path behind"
        fi
    fi
done < "$work/files"
echo "purged:$packages; no file of theirs is left ($(wc -l < "$work/files") paths checked)"
