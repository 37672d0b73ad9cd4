#!/bin/sh
# GStreamer's lv2 plug-in makes the bundle an element as the README says: the
# element urn-hollowmere-lumpet with one property per control symbol and
# the factory presets as GStreamer presets. Rendered with gst-launch-1.0
# (properties) and with the README's gst-preset.py (a preset), it agrees
# with lumpet-render at the size of wavparse's buffers within the dither.
# Usage: gst_lv2.sh BUNDLE.lv2 LUMPET-RENDER HOST-RENDER-CHECK README.md
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
readme=$4
command -v gst-launch-1.0 > /dev/null 2>&1 || host_missing gst-launch-1.0 gstreamer1.0-tools
use_render_tools "$2" "$3"
private_home
install_bundle "$1"
# GStreamer keeps its registry in $XDG_CACHE_HOME, which is private here: the
# first call scans every GStreamer plug-in of the machine.
gst-inspect-1.0 lv2 > /dev/null 2>&1 || host_missing "GStreamer's lv2 element" gstreamer1.0-plugins-bad
gst-inspect-1.0 wavparse > /dev/null 2>&1 || host_missing "GStreamer's wavparse" gstreamer1.0-plugins-good
# Debian's own python3, for which python3-gi is built (another one may come first on PATH).
python=/usr/bin/python3
"$python" -c 'import gi; gi.require_version("Gst", "1.0")' > /dev/null 2>&1 ||
    host_missing "GStreamer for Python" "python3-gi gir1.2-gstreamer-1.0"

element=urn-hollowmere-lumpet
gst-inspect-1.0 "$element" > "$work/inspect.txt" 2>&1 || { cat "$work/inspect.txt"; fail "no element $element"; }

# What the element should show, from lumpet-render's listing of the same
# build: each control's symbol (its name in lower case), range and default;
# the presets' labels.
"$renderer" --list > "$work/list.txt"
awk '/^ +[0-9]+ +[A-Za-z]+ +[-0-9.]+ / { print tolower($2), 0, 1, $3 + 0 }' "$work/list.txt" | sort > "$work/want"
# A property's name line, then its flags, type, range and default; the
# meter outputs are read-only properties, the controls the writable ones.
awk '/^  [a-z_-]+ +: / { name = $1; writable = 0 } /flags: .*writable/ { writable = 1 }
    /Float\. Range:/ && writable { print name, $3 + 0, $5 + 0, $7 + 0 }' \
    "$work/inspect.txt" | sort > "$work/got"
diff "$work/want" "$work/got" || fail "$element's float properties (>) are not the controls (<)"
sed -n '/^presets/,$p' "$work/list.txt" | awk -F '  +' 'NR > 1 { print $2 }' | sort > "$work/want"
sed -n '/^Presets:/,$p' "$work/inspect.txt" | sed -n 's/^  "\(.*\)"$/\1/p' | sort > "$work/got"
[ -s "$work/want" ] || fail "lumpet-render lists no presets"
diff "$work/want" "$work/got" || fail "$element's presets (>) are not the bundle's (<)"
echo "$element: $(wc -l < "$work/got") presets and the controls as properties, as lumpet-render lists them"

"$check" input "$work/input.wav" 0 > /dev/null
# gst_launch PROPERTY...: the README's pipeline, with the element's properties.
gst_launch() {
    gst-launch-1.0 -q filesrc location="$work/input.wav" ! wavparse ! audioconvert ! "$element" "$@" \
        ! wavenc ! filesink location="$work/host.wav" > "$work/host.log" 2>&1
}
# wavparse hands out 40 ms at a time: 1764 frames at 44.1 kHz, and the
# element runs the plug-in once on each buffer. Properties by symbol, the
# words lumpet-render takes.
settings="release=0.6 basefrq=0.4 movefrq=0.8 baseres=0.35 moveres=0.7"
# shellcheck disable=SC2086
gst_launch $settings || { cat "$work/host.log"; fail "gst-launch-1.0 failed"; }
# shellcheck disable=SC2086
agrees "$work/host.wav" "gst-launch-1.0 with properties" 1764 $settings

# GStreamer 1.22's lv2 element reads the presets only when asked for their
# names, which gst-launch-1.0's @preset= does not do, and its load_preset
# reports failure even when it loads one: the README says to use a program.
if gst_launch @preset="Quick Wah"; then
    fail "gst-launch-1.0 now loads a preset with @preset=; the README's GStreamer section says it cannot"
fi
grep -q 'could not set preset' "$work/host.log" || { cat "$work/host.log"; fail "gst-launch-1.0 @preset= failed otherwise"; }

# The README's program, as a user copies it: the indented block from its
# first line to the next line that is not indented.
awk '/^    # gst-preset\.py / { on = 1 } on && /^[^ ]/ { exit } on { sub(/^    /, ""); print }' "$readme" \
    > "$work/gst-preset.py"
[ -s "$work/gst-preset.py" ] || fail "no gst-preset.py in $readme"
"$python" "$work/gst-preset.py" "$work/input.wav" "$work/host.wav" "Quick Wah" basefrq=0.4 > "$work/host.log" 2>&1 ||
    { cat "$work/host.log"; fail "gst-preset.py failed"; }
agrees "$work/host.wav" 'gst-preset.py "Quick Wah" basefrq=0.4' 1764 --preset quick-wah basefrq=0.4
