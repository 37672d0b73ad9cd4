#!/bin/sh
# qtractor's scanner takes the plug-in. Judged by the answer line it prints,
# since it exits 0 for a file that is not a plug-in too.
# Usage: qtractor_scan.sh PLUGIN.so
set -eu
. "$(dirname "$0")/lib.sh"
# The multiarch folder of this machine: x86_64-linux-gnu, aarch64-linux-gnu.
scanner=/usr/lib/$(uname -m)-linux-gnu/qtractor/qtractor_plugin_scan
[ -x "$scanner" ] || host_missing "qtractor's plug-in scanner ($scanner)" qtractor
private_home
install_plugin "$1"

# One request line on standard input; for each plug-in found one answer line
# that starts with VST|, else a line with the reason.
scan() {
    printf 'VST:%s\n' "$1" | QT_QPA_PLATFORM=offscreen "$scanner" > "$work/scan.log" 2>&1 || true
    grep '^VST|' "$work/scan.log" || true
}

printf 'not a plug-in\n' > "$work/vst/NotAPlugin.so"
answer=$(scan "$work/vst/NotAPlugin.so")
[ -z "$answer" ] || fail "the scanner answered for a file that is not a plug-in: $answer"

# VST|name|ins:outs|midi-ins:midi-outs|params:0|flags|path|index|id, where the
# flags are GUI for an editor, EXT for program chunks and RT for realtime.
answer=$(scan "$plugin")
expected="VST|Lumpet|2:2|0:0|7:0|EXT,RT|$plugin|0|0x6c756d70"
if [ "$answer" != "$expected" ]; then
    cat "$work/scan.log"
    fail "qtractor's scanner answered [$answer], want [$expected]"
fi
echo "qtractor's scanner answered: $answer"
