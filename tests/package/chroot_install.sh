#!/bin/sh
# The amd64 package, and beside it the i386 lumpet-vst32, installed for real
# into a fresh Debian 12 system made by mmdebstrap (from the Debian archive,
# so it needs the network): apt there fetches only what the packages'
# computed Depends name. installed_checks.sh then runs what users would, and
# purges the packages.
# Usage: chroot_install.sh DIST TREES
set -eu
. "$(dirname "$0")/lib.sh"
dist=$(cd "$1" && pwd) trees=$(cd "$2" && pwd)
need mmdebstrap mmdebstrap
need lv2info lilv-utils
# The scanners installed_checks.sh runs on the installed plug-ins: asked for
# here, so that a missing one skips (fails under CI=true) as a missing host
# does, not as a failed install inside the chroot's hook.
need /usr/lib/ardour7/ardour-vst-scanner ardour
need /usr/lib/ardour7/ardour-vst3-scanner ardour
need "/usr/lib/$(uname -m)-linux-gnu/qtractor/qtractor_plugin_scan" qtractor
version=$(cat "$trees/linux-x64/package/version")
debs="$dist/lumpet_${version}_amd64.deb $dist/lumpet-vst32_${version}_i386.deb"
for deb in $debs; do
    [ -f "$deb" ] || fail "$deb was not made"
done
work=$(mktemp -d "${TMPDIR:-/tmp}/lumpet-chroot.XXXXXX")
trap 'rm -rf "$work"' EXIT
chmod 0755 "$work"  # apt in the chroot fetches as its own user

started=$(date +%s)
mmdebstrap --variant=apt --architectures=amd64,i386 --aptopt='Acquire::Languages "none"' \
    bookworm "$work/root" --customize-hook="sh '$here/installed_checks.sh' \"\$1\" '$trees' $debs" ||
    fail "installing the packages into a fresh Debian 12 system, or a check on them, failed"
echo "system made, packages installed, checked and purged in $(($(date +%s) - started)) s"
