#!/bin/sh
# A headless Ardour session renders a stereo file through Lumpet, either
# edition, with a few parameters set, and agrees with lumpet-render on the
# same file, settings and block size. Not bit for bit: Ardour runs about a
# hundred silent periods through the plug-in before an export starts, and
# each instance dithers with noise seeds of its own.
# Attack stays at 0.5: the hold phase that Ardour's silent periods leave
# behind can differ for good between the two runs (Attack 0.2 stayed 0.03 to
# 0.08 apart in a test plug-in), while at 0.5 the two agree after half a second.
# Usage: ardour_render.sh vst PLUGIN.so LUMPET-RENDER HOST-RENDER-CHECK
#        ardour_render.sh vst3 BUNDLE.vst3 LUMPET-RENDER HOST-RENDER-CHECK
#        ardour_render.sh lv2 BUNDLE.lv2 LUMPET-RENDER HOST-RENDER-CHECK
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
edition=$1
scanner=/usr/lib/ardour7/ardour-vst-scanner
ardour_home
use_render_tools "$3" "$4"
case $edition in
vst)
    [ -x "$scanner" ] || host_missing "Ardour's VST scanner ($scanner)" ardour
    install_plugin "$2"
    export LXVST_PATH="$work/vst"  # Ardour's Linux VST folders, for this run only
    # A session knows only the plug-ins that the scanner has put into its cache.
    LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" "$plugin" > "$work/scan.log" 2>&1 || true
    type=LXVST id=Lumpet
    ;;
vst3)
    scanner=/usr/lib/ardour7/ardour-vst3-scanner
    [ -x "$scanner" ] || host_missing "Ardour's VST3 scanner ($scanner)" ardour
    # Ardour finds VST3 bundles only in ~/.vst3 and two system folders, and a
    # session only those the scanner has cached.
    install_vst3_bundle "$2"
    LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" "$bundle" > "$work/scan.log" 2>&1 || true
    type=VST3 id=7E39AC8FAF682E53EB0853F4CAC930C0
    ;;
lv2)
    # Ardour reads LV2 bundles through lilv at start-up: no scanner, no cache.
    install_bundle "$2"
    type=LV2 id=urn:hollowmere:lumpet
    ;;
*)
    fail "no edition $edition (vst, vst3 or lv2)"
    ;;
esac

# Control inputs by their number, which lumpet-render takes as the index.
settings="1=0.6 2=0.4 3=0.8 4=0.35 5=0.7"
frames=$("$check" input "$work/input.wav")
# shellcheck disable=SC2086
ardour make "$work/session" "$type" "$id" $settings
ardour render "$work/session" "$work/input.wav" "$frames" "$work/ardour.wav"
[ -f "$work/ardour.wav" ] || { cat "$work/ardour.log"; fail "Ardour exported nothing"; }
grep -e '^plugin ' -e '^Ardour gives the plug-in a latency' "$work/ardour.log"
period=$(ardour_period)
grep 'not linked' "$work/ardour.log" || true

# shellcheck disable=SC2086
render_reference "$period" $settings
printf 'Ardour (%s, period %s) against lumpet-render: ' "$edition" "$period"
"$check" compare "$work/ardour.wav" "$work/reference.wav" 1e-6 || fail "Ardour's render differs"
