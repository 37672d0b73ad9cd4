#!/bin/sh
# Ardour 7 lists the VST3 edition's factory presets by name and loads each,
# for Lumpet and for Lumpet Key: the control values are then the preset
# table's, as lumpet-render lists them. Given a presets folder (a build tree's), the bundle goes to ~/.vst3
# of a private home and the presets to the folder Ardour looks in for a
# user's (~/.vst3/presets/hollowmere/Lumpet and Lumpet Key), and Ardour must
# call them user presets; given none, bundle and presets are where a package
# installed them (/usr/lib/vst3, /usr/share/vst3/presets/hollowmere/...), and
# Ardour must call them factory presets.
# Usage: ardour_presets.sh BUNDLE.vst3 LUMPET-RENDER [PRESETS-FOLDER]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
scanner=/usr/lib/ardour7/ardour-vst3-scanner
command -v ardour7-lua > /dev/null 2>&1 || host_missing "Ardour's headless session (ardour7-lua)" ardour
[ -x "$scanner" ] || host_missing "Ardour's VST3 scanner ($scanner)" ardour
renderer=$2
[ -x "$renderer" ] || fail "no lumpet-render at $renderer"
private_home
if [ $# -ge 3 ]; then
    [ -d "$3/hollowmere/Lumpet" ] && [ -d "$3/hollowmere/Lumpet Key" ] ||
        fail "no presets in $3/hollowmere/Lumpet and Lumpet Key"
    mkdir -p "$HOME/.vst3/presets"
    cp -R "$3/hollowmere" "$HOME/.vst3/presets/"
    kind=user
    install_vst3_bundle "$1"
else
    kind=factory
    bundle=$1  # installed long before this second: the scanner's cache entry is newer
fi
LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" "$bundle" > "$work/scan.log" 2>&1 || true
# NAME|V0 ... V6 for each preset of the table, as lumpet-render lists them.
"$renderer" --list | sed -n '/^presets/,$p' | awk -F '  +' 'NR > 1 {
    n = split($4, words, " "); line = $2 "|"
    for (i = 2; i <= n; i += 2) line = line sprintf("%s%.6g", i > 2 ? " " : "", words[i])
    print line }' > "$work/want"
[ "$(wc -l < "$work/want")" -ge 1 ] || fail "lumpet-render lists no presets"
names=$(cut -d '|' -f 1 "$work/want" | tr '\n' '|')

# Each class of the module has the table's presets under its own name.
for class in "Lumpet 7E39AC8FAF682E53EB0853F4CAC930C0" "Lumpet Key 4C6E04D80F19AA329C3C6215E95052EB"; do
    uid=${class##* } name=${class% *}
    status=0
    IFS='|'
    # shellcheck disable=SC2086
    timeout 300 ardour7-lua "$here/ardour_presets.lua" "$work/session-$uid" "$uid" $names > "$work/ardour.log" 2>&1 ||
        status=$?
    unset IFS
    [ "$status" = 0 ] || { cat "$work/ardour.log"; fail "ardour7-lua failed for $name ($status)"; }

    sed -n 's/^listed //p' "$work/ardour.log" | LC_ALL=C sort > "$work/listed"
    cut -d '|' -f 1 "$work/want" | while read -r preset; do
        echo "$preset|VST3-S:$uid:$preset|$kind"
    done | LC_ALL=C sort > "$work/want-listed"
    diff "$work/want-listed" "$work/listed" ||
        { cat "$work/ardour.log"; fail "$name: Ardour has (>) other presets than the table's, as $kind presets (<)"; }
    sed -n 's/^loaded //p' "$work/ardour.log" > "$work/loaded"
    diff "$work/want" "$work/loaded" ||
        { cat "$work/ardour.log"; fail "$name: the control values after loading (>) are not the table's (<)"; }
    echo "$name: Ardour has the $(wc -l < "$work/listed") presets by name as $kind presets and loads each to the table's values:"
    cat "$work/loaded"
done
