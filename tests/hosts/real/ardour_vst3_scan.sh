#!/bin/sh
# Ardour 7's VST3 scanner takes the bundle. Judged by the cache entry it
# writes, since it exits 0 for a bundle it refuses too.
# Usage: ardour_vst3_scan.sh Lumpet.vst3
set -eu
. "$(dirname "$0")/lib.sh"
scanner=/usr/lib/ardour7/ardour-vst3-scanner
[ -x "$scanner" ] || host_missing "Ardour's VST3 scanner ($scanner)" ardour
private_home
install_vst3_bundle "$1"
cache="$XDG_CACHE_HOME/ardour7/vst"

scan() {
    LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -f "$1" > "$work/scan.log" 2>&1 || true
}

# A bundle whose module is no plug-in leaves no entry, so the entry below means something.
mkdir -p "$HOME/.vst3/NotAPlugin.vst3/Contents/x86_64-linux"
printf 'not a plug-in\n' > "$HOME/.vst3/NotAPlugin.vst3/Contents/x86_64-linux/NotAPlugin.so"
scan "$HOME/.vst3/NotAPlugin.vst3"
if grep -rqs '<VST3Info' "$cache"; then
    fail "the scanner wrote an entry for a bundle that holds no plug-in"
fi

scan "$bundle"
entry=$(cat "$cache"/*.v3i 2>/dev/null | grep '<VST3Info') ||
    { cat "$work/scan.log"; fail "no cache entry for $bundle"; }
grep -qs "module=\"$module\"" "$cache"/*.v3i || fail "the entry is not for $module"
for expected in 'uid="7E39AC8FAF682E53EB0853F4CAC930C0"' 'name="Lumpet"' 'vendor="hollowmere"' \
    'category="Fx|Filter"' 'n_inputs="2"' 'n_outputs="2"' 'n_aux_inputs="0"' 'n_aux_outputs="0"' \
    'n_midi_inputs="0"' 'n_midi_outputs="0"'; do
    case "$entry" in
    *" $expected"*) ;;
    *) fail "the entry lacks $expected: $entry" ;;
    esac
done
grep -h '^\[Info\]' "$work/scan.log"
echo "Ardour's VST3 scanner wrote:$entry"
