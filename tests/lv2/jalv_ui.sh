#!/bin/sh
# jalv.gtk3 shows Lumpet's own LV2 UI (not its generic one) on a JACK server
# of its own, and a drag on the BaseFrq knob reaches the plug-in: with
# jalv's silent input the left cutoff output is the base cutoff, 1.225 at
# BaseFrq's default, and jalv prints it lower once the drag has lowered
# BaseFrq. Run under an X server (tests/support/with-xvfb). jalv, jackd or
# Xvfb missing is a failure, never a skip.
# Usage: jalv_ui.sh BUNDLE.lv2 LUMPET-HOST-DRAG
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../hosts/real/lib.sh"
drag=$2
command -v jalv.gtk3 > /dev/null || fail "jalv.gtk3 is not installed (Debian package: jalv)"
command -v jackd > /dev/null || fail "jackd is not installed (Debian package: jackd2)"
[ -n "${DISPLAY:-}" ] || fail "no X server: run under tests/support/with-xvfb"
private_home
install_bundle "$1"

# A private JACK server with the dummy driver: no sound card, no other client.
# One name for every run of a build tree: JACK's registry holds a few
# servers only, and an entry left by a run that was killed is taken over by
# the next of the same name, where one of a new name would find it full.
export JACK_DEFAULT_SERVER="lumpet-ui-$(id -u)-$(printf '%s' "$1" | cksum | cut -d ' ' -f 1)"
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 > "$work/jackd.log" 2>&1 &
jack=$!
jalv=
stop() {
    [ -z "$jalv" ] || kill "$jalv" 2> /dev/null || :
    kill "$jack" 2> /dev/null || :
    wait 2> /dev/null || :
}
trap 'stop; [ -n "${LUMPET_KEEP_HOST_FILES:-}" ] || rm -rf "$work"' EXIT
sleep 1
kill -0 "$jack" 2> /dev/null || { cat "$work/jackd.log"; fail "jackd did not start"; }

# Line-buffered, so that what jalv printed is in the file when it is stopped.
stdbuf -oL jalv.gtk3 --print-controls urn:hollowmere:lumpet < /dev/null > "$work/jalv.out" 2>&1 &
jalv=$!
"$drag" basefrq 80 20 || { cat "$work/jalv.out"; fail "no view of Lumpet's showed in jalv.gtk3"; }
sleep 1
kill -0 "$jalv" 2> /dev/null || { cat "$work/jalv.out"; fail "jalv.gtk3 ended during the drag"; }
stop
jalv=

grep -q '^UI: *urn:hollowmere:lumpet#ui$' "$work/jalv.out" || { cat "$work/jalv.out"; fail "jalv.gtk3 did not load Lumpet's UI"; }
first=$(sed -n 's/^cutoff_l = //p' "$work/jalv.out" | head -n 1)
lowest=$(sed -n 's/^cutoff_l = //p' "$work/jalv.out" | sort -g | head -n 1)
[ -n "$first" ] || { cat "$work/jalv.out"; fail "jalv.gtk3 printed no cutoff_l"; }
echo "cutoff_l: $first at the start, $lowest after the drag"
awk -v a="$first" -v b="$lowest" 'BEGIN { exit !(a > 1.2 && b < a - 0.1) }' ||
    fail "the drag on BaseFrq did not lower the plug-in's cutoff ($first to $lowest)"
