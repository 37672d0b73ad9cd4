#!/bin/sh
# Headless Ardour sessions key Lumpet Key on one track from another: a
# sidechain on the plug-in fed by the Key track's outputs. The output follows
# the key (it agrees with the engine keyed by the same file, and lies far from
# the render with a key of zeros); with no sidechain added, the same session
# renders as with a key of zeros. Not bit for bit, as ardour_render.sh says.
# Usage: ardour_key.sh vst3 BUNDLE.vst3 HOST-RENDER-CHECK
#        ardour_key.sh lv2 BUNDLE.lv2 HOST-RENDER-CHECK
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
edition=$1
check=$3
command -v ardour7-lua > /dev/null 2>&1 || host_missing "Ardour's headless session (ardour7-lua)" ardour
[ -x "$check" ] || host_missing "libsndfile, which the render check needs," libsndfile1-dev
private_home
mkdir -p "$XDG_CONFIG_HOME/ardour7/export"
cp "$here/lumpet-float.preset" "$XDG_CONFIG_HOME/ardour7/export/"
case $edition in
vst3)
    scanner=/usr/lib/ardour7/ardour-vst3-scanner
    [ -x "$scanner" ] || host_missing "Ardour's VST3 scanner ($scanner)" ardour
    install_vst3_bundle "$2"
    LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" "$bundle" > "$work/scan.log" 2>&1 || true
    type=VST3 id=4C6E04D80F19AA329C3C6215E95052EB
    ;;
lv2)
    install_bundle "$2"
    type=LV2 id=urn:hollowmere:lumpet-key
    ;;
*)
    fail "no edition $edition (vst3 or lv2)"
    ;;
esac

# Release, BaseFrq and MoveFrq (control inputs 1 to 3) as the envelope moves
# the cutoff far; Attack stays at 0.5 (see ardour_render.sh).
settings="1=0.7 2=0.3 3=0.9"
frames=$("$check" input "$work/input.wav")
"$check" key "$work/key.wav"

# session SIDECHAIN OUTPUT: Lumpet Key on In, the Key track playing the key,
# with the sidechain or without; the master bus exported to OUTPUT.
session() {
    sidechain=$1 output=$2 dir="$work/session-$1" log="$work/ardour-$1.log"
    # shellcheck disable=SC2086
    timeout 300 ardour7-lua "$here/ardour_session.lua" make-keyed "$dir" "$type" "$id" "$sidechain" $settings \
        >> "$log" 2>&1 || { cat "$log"; fail "ardour7-lua make-keyed $sidechain failed"; }
    timeout 300 ardour7-lua "$here/ardour_session.lua" render "$dir" "$work/input.wav" "$frames" "$output" \
        "$work/key.wav" >> "$log" 2>&1 || { cat "$log"; fail "ardour7-lua render ($sidechain) failed"; }
    [ -f "$output" ] || { cat "$log"; fail "Ardour exported nothing"; }
    grep -e '^plugin ' -e '^sidechain ' -e '^no sidechain' -e 'not linked' "$log" | sort -u
    period=$(sed -n 's/^period \([0-9]*\)$/\1/p' "$log")
}
session sidechain "$work/keyed.wav"
session none "$work/unkeyed.wav"

# shellcheck disable=SC2086
"$check" keyed "$work/input.wav" "$work/key.wav" "$period" "$work/reference-keyed.wav" $settings
# shellcheck disable=SC2086
"$check" keyed "$work/input.wav" none "$period" "$work/reference-silent.wav" $settings
printf 'the key moves the filter: the engine keyed against a key of zeros: '
"$check" apart "$work/reference-keyed.wav" "$work/reference-silent.wav" 0.05 ||
    fail "the key hardly moves the filter: the test would show nothing"
printf 'Ardour (%s, period %s), keyed from the Key track, against the engine keyed: ' "$edition" "$period"
"$check" compare "$work/keyed.wav" "$work/reference-keyed.wav" 1e-6 || fail "the output does not follow the key"
printf 'Ardour (%s), no sidechain, against the engine with a key of zeros: ' "$edition"
"$check" compare "$work/unkeyed.wav" "$work/reference-silent.wav" 1e-6 || fail "no sidechain is not a silent key"
