#!/bin/sh
# Ardour 7's own scanner takes the plug-in: the VST2 library, or the VST3
# bundle. Judged by the cache entry it writes, since it exits 0 for a file
# that is not a plug-in too.
# Usage: ardour_scan.sh vst PLUGIN.so
#        ardour_scan.sh vst3 Lumpet.vst3
set -eu
. "$(dirname "$0")/lib.sh"
edition=$1
case $edition in
vst) scanner=/usr/lib/ardour7/ardour-vst-scanner suffix=v2i tag=VST2Info ;;
vst3) scanner=/usr/lib/ardour7/ardour-vst3-scanner suffix=v3i tag=VST3Info ;;
*) fail "no edition $edition (vst or vst3)" ;;
esac
[ -x "$scanner" ] || host_missing "Ardour's scanner ($scanner)" ardour
private_home
cache="$XDG_CACHE_HOME/ardour7/vst"

scan() {
    LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -f "$1" > "$work/scan.log" 2>&1 || true
}

# Something that is no plug-in leaves no entry, so the entry below means something.
if [ "$edition" = vst ]; then
    install_plugin "$2"
    printf 'not a plug-in\n' > "$work/vst/NotAPlugin.so"
    scan "$work/vst/NotAPlugin.so"
else
    install_vst3_bundle "$2"
    mkdir -p "$HOME/.vst3/NotAPlugin.vst3/Contents/$(uname -m)-linux"
    printf 'not a plug-in\n' > "$HOME/.vst3/NotAPlugin.vst3/Contents/$(uname -m)-linux/NotAPlugin.so"
    scan "$HOME/.vst3/NotAPlugin.vst3"
fi
if grep -rqs "<$tag" "$cache"; then
    fail "the scanner wrote an entry for something that is not a plug-in"
fi

if [ "$edition" = vst ]; then
    scan "$plugin"
    binary="binary=\"$plugin\""
else
    scan "$bundle"
    binary="module=\"$module\""
    grep -h '^\[Info\]' "$work/scan.log" || true
fi
entries=$(cat "$cache"/*."$suffix" 2>/dev/null | grep "<$tag") ||
    { cat "$work/scan.log"; fail "no cache entry for $2"; }
grep -qs "$binary" "$cache"/*."$suffix" || fail "the entry is not for $2 ($binary)"

# check NAME FIELD...: the entry named NAME has every FIELD.
check() {
    entry=$(printf '%s\n' "$entries" | grep " name=\"$1\" ") || fail "no entry named $1: $entries"
    shift
    for expected in "$@"; do
        case "$entry" in
        *" $expected"*) ;;
        *) fail "the entry lacks $expected: $entry" ;;
        esac
    done
    echo "Ardour's scanner wrote:$entry"
}
if [ "$edition" = vst ]; then
    check Lumpet 'id="1819635056"' 'creator="hollowmere"' 'category="Effect"' \
        'n_inputs="2"' 'n_outputs="2"' 'n_midi_inputs="0"' 'n_midi_outputs="0"' \
        'is_instrument="0"' 'can_process_replace="1"' 'has_editor="0"'
else
    # One entry per class in factory order: Lumpet, then Lumpet Key with its key bus.
    [ "$(printf '%s\n' "$entries" | sed -n 's/.* name="\([^"]*\)".*/\1/p' | tr '\n' ,)" = "Lumpet,Lumpet Key," ] ||
        fail "the entries are not Lumpet's and Lumpet Key's, in that order: $entries"
    for name in Lumpet "Lumpet Key"; do
        case $name in
        Lumpet) set -- 'uid="7E39AC8FAF682E53EB0853F4CAC930C0"' 'n_aux_inputs="0"' ;;
        *) set -- 'uid="4C6E04D80F19AA329C3C6215E95052EB"' 'n_aux_inputs="2"' ;;
        esac
        check "$name" "$@" 'vendor="hollowmere"' 'category="Fx|Filter"' 'n_inputs="2"' \
            'n_outputs="2"' 'n_aux_outputs="0"' 'n_midi_inputs="0"' 'n_midi_outputs="0"'
    done
fi
