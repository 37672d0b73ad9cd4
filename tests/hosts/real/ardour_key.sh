#!/bin/sh
# Headless Ardour sessions key Lumpet Key on one track from another, as a
# user does: a sidechain added to the plug-in, the key track routed into it
# and not to the master bus. Keyed by a burst, the render agrees with
# lv2apply's of the same input and key (an independent host, one frame a
# run), and differs from the session without a sidechain from the burst on;
# without a sidechain Ardour hands the key ports silence, and the render
# agrees with lv2apply's with a silent key, which is not the input keying
# itself (lumpet-render's plain Lumpet). The VST3 edition (its second class)
# is held to lv2apply's render of the LV2 edition of the same tree: the same
# engine, the same keyed path.
# Usage: ardour_key.sh lv2 BUNDLE.lv2 LUMPET-RENDER HOST-RENDER-CHECK
#        ardour_key.sh vst3 BUNDLE.vst3 LUMPET-RENDER HOST-RENDER-CHECK BUNDLE.lv2
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
edition=$1
ardour_home
use_render_tools "$3" "$4"
command -v lv2apply > /dev/null 2>&1 || host_missing lv2apply lilv-utils
lv2_id=urn:hollowmere:lumpet-key
case $edition in
lv2)
    install_bundle "$2"
    type=LV2 id=$lv2_id
    ;;
vst3)
    scanner=/usr/lib/ardour7/ardour-vst3-scanner
    [ -x "$scanner" ] || host_missing "Ardour's VST3 scanner ($scanner)" ardour
    # As ardour_render.sh: ~/.vst3 of the private home, scanned before the session.
    install_vst3_bundle "$2"
    LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" "$bundle" > "$work/scan.log" 2>&1 || true
    install_bundle "$5"  # lv2apply's
    type=VST3 id=4C6E04D80F19AA329C3C6215E95052EB
    ;;
*)
    fail "no edition $edition (lv2 or vst3)"
    ;;
esac

# The same settings by number for Ardour and lumpet-render, by symbol for lv2apply.
settings="1=0.6 2=0.4 3=0.8 4=0.35 5=0.7"
controls="-c release 0.6 -c basefrq 0.4 -c movefrq 0.8 -c baseres 0.35 -c moveres 0.7"
frames=$("$check" input "$work/input.wav")
burst=$("$check" key "$work/key.wav" burst)
"$check" key "$work/silent.wav" silent > /dev/null

# shellcheck disable=SC2086
ardour make "$work/keyed" "$type" "$id" sidechain $settings
ardour render "$work/keyed" "$work/input.wav" "$frames" "$work/keyed.wav" "$work/key.wav"
# shellcheck disable=SC2086
ardour make "$work/unkeyed" "$type" "$id" $settings
ardour render "$work/unkeyed" "$work/input.wav" "$frames" "$work/unkeyed.wav"
for render in keyed unkeyed; do
    [ -f "$work/$render.wav" ] || { cat "$work/ardour.log"; fail "Ardour exported no $render render"; }
done
grep -e '^plugin ' -e 'was not linked' "$work/ardour.log"
period=$(ardour_period)

for key in key silent; do
    "$check" join "$work/input.wav" "$work/$key.wav" "$work/lv2apply-$key-in.wav"
    # shellcheck disable=SC2086
    lv2apply -i "$work/lv2apply-$key-in.wav" -o "$work/lv2apply-$key.wav" $controls "$lv2_id" \
        > "$work/lv2apply.log" 2>&1 || { cat "$work/lv2apply.log"; fail "lv2apply failed"; }
done
printf 'Ardour (%s, period %s), keyed by the key track, against lv2apply: ' "$edition" "$period"
"$check" compare "$work/keyed.wav" "$work/lv2apply-key.wav" 1e-6 || fail "Ardour's keyed render differs"
printf 'Ardour, keyed, against no sidechain, a burst at frames %s: ' "$burst"
# shellcheck disable=SC2086
"$check" follows "$work/keyed.wav" "$work/unkeyed.wav" $burst 1e-6 || fail "the output does not follow the key"
printf 'Ardour, no sidechain, against lv2apply with a silent key: '
"$check" compare "$work/unkeyed.wav" "$work/lv2apply-silent.wav" 1e-6 || fail "no sidechain is not a silent key"
# shellcheck disable=SC2086
render_reference "$period" $settings
printf 'Ardour, no sidechain, against the input keying itself (lumpet-render): '
"$check" differs "$work/unkeyed.wav" "$work/reference.wav" 0.01 || fail "no sidechain keys by the input"
