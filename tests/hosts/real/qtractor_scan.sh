#!/bin/sh
# qtractor's scanner takes the plug-in. Judged by the answer line it prints,
# since it exits 0 for a file that is not a plug-in too.
# Usage: qtractor_scan.sh VST|CLAP PLUGIN
set -eu
. "$(dirname "$0")/lib.sh"
type=$1
# The multiarch folder of this machine: x86_64-linux-gnu, aarch64-linux-gnu.
scanner=/usr/lib/$(uname -m)-linux-gnu/qtractor/qtractor_plugin_scan
[ -x "$scanner" ] || host_missing "qtractor's plug-in scanner ($scanner)" qtractor
private_home
install_plugin "$2"

# One request line TYPE:PATH on standard input; for each plug-in found one
# answer line that starts with TYPE|, else a line with the reason.
scan() {
    printf '%s:%s\n' "$type" "$1" | QT_QPA_PLATFORM=offscreen "$scanner" > "$work/scan.log" 2>&1 || true
    grep "^$type|" "$work/scan.log" || true
}

notPlugin="$work/vst/NotAPlugin.${2##*.}"
printf 'not a plug-in\n' > "$notPlugin"
answer=$(scan "$notPlugin")
[ -z "$answer" ] || fail "the scanner answered for a file that is not a plug-in: $answer"

# TYPE|name|ins:outs|midi-ins:midi-outs|params:0|flags|path|index|id, where the
# flags are GUI for an editor, EXT for a saved state (VST program chunks,
# CLAP's state extension) and RT for realtime; one line per plug-in in the
# file (Lumpet.clap holds Lumpet and Lumpet Key; qtractor counts main ports
# only). A CLAP plug-in's id is a hash that changes from run to run: only its
# form is checked.
answer=$(scan "$plugin")
case $type in
VST) expected="VST|Lumpet|2:2|0:0|7:0|EXT,RT|$plugin|0|0x6c756d70" ;;
CLAP) expected="CLAP|Lumpet|2:2|0:0|7:0|GUI,EXT,RT|$plugin|0|
CLAP|Lumpet Key|2:2|0:0|7:0|GUI,EXT,RT|$plugin|1|" ;;  # clap.gui: an editor for each
*) fail "unknown plug-in type $type" ;;
esac
compared=$answer
if [ "$type" = CLAP ]; then
    compared=$(printf '%s\n' "$answer" | while IFS= read -r line; do
        hash=${line##*|}
        expr "$hash" : '0x[0-9a-f]*$' >/dev/null || echo "no hash at the end of: $line"
        printf '%s\n' "${line%"$hash"}"
    done)
fi
if [ "$compared" != "$expected" ]; then
    cat "$work/scan.log"
    fail "qtractor's scanner answered [$answer], want [$expected...]"
fi
echo "qtractor's scanner answered: $answer"
