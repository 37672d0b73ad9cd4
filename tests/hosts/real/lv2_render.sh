#!/bin/sh
# A program that processes files renders a stereo float WAV through the LV2
# bundle with a few controls set, and agrees with lumpet-render (the VST2
# edition of the same build) at the block size that program runs the
# plug-in with. The input starts with music at once: the first block, where
# the control ramps start from the engine's initial values, differs at any
# other block size (by 0.02 to 0.5 for the sizes tried). Not bit for bit: each instance
# dithers with noise seeds of its own, so samples may lie up to two float
# units (at the peak) apart.
# lv2apply-key: lv2apply renders Lumpet Key from 4-channel files, whose
# channels 3 and 4 it feeds to the key ports: keyed by the input itself it
# agrees with lumpet-render; a burst in the key moves the output from the
# burst on, against a silent key, which differs from the input as key.
# ffmpeg-key: ffmpeg's lv2 filter renders Lumpet Key from a stereo file as
# lv2apply does with a silent key (after a silent lead-in, so that their
# block sizes do not show).
# Usage: lv2_render.sh lv2apply|lv2apply-key|ffmpeg|ffmpeg-key|ecasound|lv2file BUNDLE.lv2 LUMPET-RENDER HOST-RENDER-CHECK
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
host=$1
program=$host
case $host in
lv2apply) package=lilv-utils ;;
lv2apply-key) package=lilv-utils program=lv2apply ;;
ffmpeg-key) package=ffmpeg program=ffmpeg ;;
ffmpeg | ecasound | lv2file) package=$host ;;
*) fail "no host $host (lv2apply, lv2apply-key, ffmpeg, ffmpeg-key, ecasound or lv2file)" ;;
esac
command -v "$program" > /dev/null 2>&1 || host_missing "$program" "$package"
if [ "$host" = ffmpeg-key ]; then
    command -v lv2apply > /dev/null 2>&1 || host_missing lv2apply lilv-utils
fi
use_render_tools "$3" "$4"
private_home
install_bundle "$2"

# By symbol, in port order; lumpet-render takes the same words as parameter
# names. Through the default attack and output the render peaks at about
# 0.6 at every block size here: ecasound and lv2file cut their output off
# at 1, float or not.
settings="release=0.6 basefrq=0.4 movefrq=0.8 baseres=0.35 moveres=0.7"
lead_in=0
[ "$host" != ffmpeg-key ] || lead_in=8192
"$check" input "$work/input.wav" "$lead_in" > /dev/null
# run PROGRAM ARGUMENT...: the host's render, its words kept for a failure.
run() {
    "$@" > "$work/host.log" 2>&1 || { cat "$work/host.log"; fail "$1 failed"; }
}
case $host in
lv2apply)
    # lv2apply calls run() once per frame.
    controls=""
    for setting in $settings; do controls="$controls -c ${setting%=*} ${setting#*=}"; done
    # shellcheck disable=SC2086
    run lv2apply -i "$work/input.wav" -o "$work/host.wav" $controls urn:hollowmere:lumpet
    # shellcheck disable=SC2086
    agrees "$work/host.wav" lv2apply 1 $settings
    ;;
lv2apply-key)
    controls=""
    for setting in $settings; do controls="$controls -c ${setting%=*} ${setting#*=}"; done
    burst=$("$check" key "$work/burst.wav" burst 0)
    "$check" key "$work/silent.wav" silent 0 > /dev/null
    for key in input burst silent; do
        "$check" join "$work/input.wav" "$work/$key.wav" "$work/$key-keyed.wav"
        # shellcheck disable=SC2086
        run lv2apply -i "$work/$key-keyed.wav" -o "$work/host-$key.wav" $controls urn:hollowmere:lumpet-key
    done
    # shellcheck disable=SC2086
    agrees "$work/host-input.wav" "lv2apply, Lumpet Key keyed by its input," 1 $settings
    printf 'lv2apply, Lumpet Key, a key burst at frames %s against a silent key: ' "$burst"
    # shellcheck disable=SC2086
    "$check" follows "$work/host-burst.wav" "$work/host-silent.wav" $burst 2ulp ||
        fail "the output does not follow the key"
    printf 'lv2apply, Lumpet Key, a silent key against the input as key: '
    "$check" differs "$work/host-silent.wav" "$work/host-input.wav" 0.01 ||
        fail "a silent key renders as the input keying itself"
    ;;
ffmpeg-key)
    filter='lv2=p=urn\\:hollowmere\\:lumpet-key:c='$(echo "$settings" | tr ' ' '|')
    run ffmpeg -nostdin -hide_banner -loglevel error -i "$work/input.wav" -af "$filter" \
        -c:a pcm_f32le "$work/host.wav"
    controls=""
    for setting in $settings; do controls="$controls -c ${setting%=*} ${setting#*=}"; done
    "$check" key "$work/silent.wav" silent "$lead_in" > /dev/null
    "$check" join "$work/input.wav" "$work/silent.wav" "$work/silent-keyed.wav"
    # shellcheck disable=SC2086
    run lv2apply -i "$work/silent-keyed.wav" -o "$work/lv2apply.wav" $controls urn:hollowmere:lumpet-key
    printf 'ffmpeg, Lumpet Key from a stereo file, against lv2apply with a silent key: '
    "$check" compare "$work/host.wav" "$work/lv2apply.wav" 2ulp || fail "ffmpeg does not give a silent key"
    ;;
ffmpeg)
    # ffmpeg's lv2 filter runs the plug-in once on each piece of audio the
    # decoder hands it, and for WAV a piece is 4096 bytes of the file: 512
    # frames of stereo float (1024 of 16-bit), the last one shorter. Seen with a probe
    # plug-in that logged the length of every run: 172 runs of 512 frames
    # and one of 136 for this input.
    filter='lv2=p=urn\\:hollowmere\\:lumpet:c='$(echo "$settings" | tr ' ' '|')
    run ffmpeg -nostdin -hide_banner -loglevel error -i "$work/input.wav" -af "$filter" \
        -c:a pcm_f32le "$work/host.wav"
    # shellcheck disable=SC2086
    agrees "$work/host.wav" ffmpeg 512 $settings
    ;;
ecasound)
    # ecasound takes every control input's value in port order and sets
    # those left out to 0, not to their defaults: all seven are given. It
    # runs the chain in buffers of 1024 frames, or of N with -b:N; -f:f32_le
    # before the output makes it float (16-bit otherwise).
    every="attack=0.5 $settings output=1"
    effect=-elv2:urn:hollowmere:lumpet,$(echo "$every" | sed 's/[a-z]*=//g; s/ /,/g')
    for buffer in 1024 256; do
        size=""
        [ "$buffer" = 1024 ] || size=-b:$buffer
        # shellcheck disable=SC2086
        run ecasound -q $size -i "$work/input.wav" -f:f32_le -o "$work/host.wav" "$effect"
        # shellcheck disable=SC2086
        agrees "$work/host.wav" "ecasound ${size:-(default buffer)}" "$buffer" $every
    done
    ;;
lv2file)
    # lv2file runs blocks of 512 frames and sets a preset (-P, by its label)
    # before the controls given with -p.
    controls=""
    for setting in $settings; do controls="$controls -p ${setting%=*}:${setting#*=}"; done
    # shellcheck disable=SC2086
    run lv2file -i "$work/input.wav" -o "$work/host.wav" $controls urn:hollowmere:lumpet
    # shellcheck disable=SC2086
    agrees "$work/host.wav" "lv2file -p" 512 $settings
    run lv2file -i "$work/input.wav" -o "$work/host.wav" -P "Quick Wah" -p basefrq:0.4 urn:hollowmere:lumpet
    agrees "$work/host.wav" 'lv2file -P "Quick Wah" -p basefrq:0.4' 512 --preset quick-wah basefrq=0.4
    ;;
esac
