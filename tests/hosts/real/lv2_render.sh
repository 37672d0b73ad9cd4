#!/bin/sh
# A program that processes files renders a stereo float WAV through the LV2
# bundle with a few controls set, and agrees with lumpet-render (the VST2
# edition of the same build) at the block size that program runs the
# plug-in with. The input starts with music at once: the first block, where
# the control ramps start from the engine's initial values, differs at any
# other block size (by 0.02 to 0.5 for the sizes tried). Not bit for bit: each instance
# dithers with noise seeds of its own, so samples may lie up to two float
# units (at the peak) apart.
# Usage: lv2_render.sh lv2apply|ffmpeg BUNDLE.lv2 LUMPET-RENDER HOST-RENDER-CHECK
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
host=$1
case $host in
lv2apply) package=lilv-utils ;;
ffmpeg) package=ffmpeg ;;
*) fail "no host $host (lv2apply or ffmpeg)" ;;
esac
command -v "$host" > /dev/null 2>&1 || host_missing "$host" "$package"
use_render_tools "$3" "$4"
private_home
install_bundle "$2"

# By symbol; lumpet-render takes the same words as parameter names.
settings="release=0.6 basefrq=0.4 movefrq=0.8 baseres=0.35 moveres=0.7"
"$check" input "$work/input.wav" 0 > /dev/null
case $host in
lv2apply)
    # lv2apply calls run() once per frame.
    block=1
    controls=""
    for setting in $settings; do controls="$controls -c ${setting%=*} ${setting#*=}"; done
    # shellcheck disable=SC2086
    lv2apply -i "$work/input.wav" -o "$work/host.wav" $controls urn:hollowmere:lumpet \
        > "$work/host.log" 2>&1 || { cat "$work/host.log"; fail "lv2apply failed"; }
    ;;
ffmpeg)
    # ffmpeg's lv2 filter runs the plug-in once on each piece of audio the
    # decoder hands it, and for WAV a piece is 4096 bytes of the file: 512
    # frames of stereo float (1024 of 16-bit), the last one shorter. Seen with a probe
    # plug-in that logged the length of every run: 172 runs of 512 frames
    # and one of 136 for this input.
    block=512
    filter='lv2=p=urn\\:hollowmere\\:lumpet:c='$(echo "$settings" | tr ' ' '|')
    ffmpeg -nostdin -hide_banner -loglevel error -i "$work/input.wav" -af "$filter" \
        -c:a pcm_f32le "$work/host.wav" > "$work/host.log" 2>&1 ||
        { cat "$work/host.log"; fail "ffmpeg failed"; }
    ;;
esac

# shellcheck disable=SC2086
render_reference "$block" $settings
printf '%s (block %s) against lumpet-render: ' "$host" "$block"
"$check" compare "$work/host.wav" "$work/reference.wav" 2ulp || fail "$host's render differs"
