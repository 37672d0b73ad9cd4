#!/bin/sh
# Ardour 7's own scanner takes the plug-in. Judged by the cache entry it
# writes, since it exits 0 for a file that is not a plug-in too.
# Usage: ardour_scan.sh PLUGIN.so
set -eu
. "$(dirname "$0")/lib.sh"
scanner=/usr/lib/ardour7/ardour-vst-scanner
[ -x "$scanner" ] || host_missing "Ardour's VST scanner ($scanner)" ardour
private_home
install_plugin "$1"
cache="$XDG_CACHE_HOME/ardour7/vst"

scan() {
    LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -f "$1" > "$work/scan.log" 2>&1 || true
}

# A file that is no plug-in leaves no entry, so the entry below means something.
printf 'not a plug-in\n' > "$work/vst/NotAPlugin.so"
scan "$work/vst/NotAPlugin.so"
if grep -rqs '<VST2Info' "$cache"; then
    fail "the scanner wrote an entry for a file that is not a plug-in"
fi

scan "$plugin"
entry=$(cat "$cache"/*.v2i 2>/dev/null | grep '<VST2Info') ||
    { cat "$work/scan.log"; fail "no cache entry for $plugin"; }
grep -qs "binary=\"$plugin\"" "$cache"/*.v2i || fail "the entry is not for $plugin"
for expected in 'id="1819635056"' 'name="Lumpet"' 'creator="hollowmere"' 'category="Effect"' \
    'n_inputs="2"' 'n_outputs="2"' 'n_midi_inputs="0"' 'n_midi_outputs="0"' \
    'is_instrument="0"' 'can_process_replace="1"' 'has_editor="0"'; do
    case "$entry" in
    *" $expected"*) ;;
    *) fail "the entry lacks $expected: $entry" ;;
    esac
done
echo "Ardour's scanner wrote:$entry"
