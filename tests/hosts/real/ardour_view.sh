#!/bin/sh
# Ardour 7.3 opens the VST3 editor with no human and a drag in it changes a
# parameter that Ardour saves: a session made headless (ardour_session.lua)
# gets the plug-in's window marked open and loses its engine hints, Ardour
# starts on the Dummy backend in an X server of its own, XTest (xdotool)
# drags Attack's knob up, a click on the empty editor canvas and Ctrl+S
# save, and the session file holds the value the windowless editor gives
# for that drag.
# Usage: ardour_view.sh BUNDLE.vst3 VIEW-DRAG WITH-XVFB
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
[ "${INSIDE_XVFB:-}" = 1 ] || INSIDE_XVFB=1 exec "$3" sh "$0" "$@"
scanner=/usr/lib/ardour7/ardour-vst3-scanner
command -v ardour > /dev/null 2>&1 || host_missing "Ardour (ardour)" ardour
[ -x "$scanner" ] || host_missing "Ardour's VST3 scanner ($scanner)" ardour
command -v xdotool > /dev/null 2>&1 || host_missing "xdotool" xdotool
command -v xwininfo > /dev/null 2>&1 || host_missing "xwininfo" x11-utils
ardour_home
install_vst3_bundle "$1"
LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" "$bundle" > "$work/scan.log" 2>&1 || true
ardour make "$work/session" VST3 7E39AC8FAF682E53EB0853F4CAC930C0
file=$work/session/render.ardour

# The window of the plug-in on route "In": P-<route id>-<processor id>.
route=$(sed -n 's/.*<Route [^>]* id="\([0-9]*\)" name="In".*/\1/p' "$file")
processor=$(sed -n 's/.*<Processor id="\([0-9]*\)" name="Lumpet" [^>]*type="vst3".*/\1/p' "$file")
[ -n "$route" ] && [ -n "$processor" ] || fail "no route In with Lumpet in the session"
sed -i -e '/<EngineHints /d' \
    -e "s|</Session>|<Extra><UI><Window name=\"P-$route-$processor\" visible=\"1\" x-off=\"0\" y-off=\"0\" x-size=\"-1\" y-size=\"-1\"/></UI></Extra></Session>|" \
    "$file"
grep -q 'name="Attack"[^>]* value="0.5"' "$file" || fail "Attack is not at its default before the drag"

# No first-run wizard, the Dummy backend offered and started at once.
mkdir -p "$XDG_CONFIG_HOME/ardour7"
: > "$XDG_CONFIG_HOME/ardour7/.a7"
cat > "$XDG_CONFIG_HOME/ardour7/config" <<'CONFIG'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="try-autostart-engine" value="1"/>
    <Option name="hide-dummy-backend" value="0"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="Normal Speed" device="Silence" input-device="" output-device="" sample-rate="48000" buffer-size="1024" n-periods="2" input-latency="0" output-latency="0" input-channels="0" output-channels="0" active="1" use-buffered-io="0" midi-option="" lru="1"/>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
CONFIG

# The program, not lib.sh's function of that name.
ARDOUR_TRY_AUTOSTART_ENGINE=1 command ardour -n -a "$file" > "$work/gui.log" 2>&1 &
ardour=$!
stop_ardour() { kill "$ardour" 2>/dev/null || :; wait "$ardour" 2>/dev/null || :; }
trap 'stop_ardour; [ -n "${LUMPET_KEEP_HOST_FILES:-}" ] || rm -rf "$work"' EXIT

# The view: a window of exactly the editor's size at 100 %, the child of
# Ardour's plug-in window below its toolbar.
view=
for _ in $(seq 1 120); do
    view=$(xwininfo -root -tree | sed -n 's/^ *\(0x[0-9a-f]*\) (has no name): ()  640x360+0+0 .*/\1/p' | head -1)
    [ -n "$view" ] && break
    kill -0 "$ardour" 2>/dev/null || { cat "$work/gui.log"; fail "Ardour ended before showing the editor"; }
    sleep 0.5
done
[ -n "$view" ] || { cat "$work/gui.log"; fail "Ardour showed no Lumpet editor"; }
echo "Ardour shows the editor: window $view"
sleep 1

# Attack (parameter 0) dragged 40 pixels up in 8 steps.
set -- $("$2" 0 -40)
x=$1 y=$2 want=$3
xdotool mousemove --window "$view" "$x" "$y" mousedown 1
for _ in 1 2 3 4 5 6 7 8; do
    xdotool mousemove_relative -- 0 -5
    sleep 0.05
done
xdotool mouseup 1
sleep 1
main=$(xdotool search --name ' - Ardour' | head -1)
[ -n "$main" ] || fail "no Ardour main window"
xdotool mousemove --window "$main" 700 650 click 1
sleep 0.5
xdotool key --window "$main" ctrl+s
for _ in $(seq 1 40); do
    saved=$(sed -n 's/.*<Controllable name="Attack" [^>]*value="\([^"]*\)".*/\1/p' "$file")
    [ "$saved" != 0.5 ] && break
    sleep 0.25
done
echo "Attack saved by Ardour: $saved; the editor's drag gives $want"
awk -v a="$saved" -v b="$want" 'BEGIN { d = a - b; exit !(d < 1e-6 && d > -1e-6) }' ||
    fail "Ardour saved Attack $saved, not $want"
