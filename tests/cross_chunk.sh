#!/bin/sh
# A chunk saved by one build's library restores, bit for bit and clamped, in
# the other's: both directions (two word sizes, or two machines). Both show
# the host the same parameter values and texts.
#   cross_chunk.sh THIS_CHUNK_TOOL OTHER_CHUNK_TOOL [EMULATOR ...]
# The emulator words, if any, run this tree's tool (a cross build's).
set -eu
this=$1 other=$2
shift 2
emulator="$*"
if [ ! -x "$other" ]; then
    echo "the other build is missing: $other (build both presets)"
    exit 1
fi
tool() {  # tool this|other ARGS...
    which=$1
    shift
    if [ "$which" = this ]; then
        $emulator "$this" "$@"
    else
        "$other" "$@"
    fi
}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# 0.25 0.75 0.1 1 0 0.3 in range; -0.5 and 2.5 come back clamped to 0 and 1.
expected="3e800000 3f400000 3dcccccd 3f800000 00000000 3e99999a 3f800000"
for pair in "this other" "other this"; do
    set -- $pair
    tool "$1" save "$dir/chunk" 0.25 0.75 0.1 1 -0.5 0.3 2.5
    got=$(tool "$2" load "$dir/chunk" | tr '\n' ' ')
    got=${got% }
    # index 4 was saved as -0.5 and restores as 0
    if [ "$got" != "$expected" ]; then
        echo "$1 -> $2: got [$got], want [$expected]"
        exit 1
    fi
done
echo "chunks cross both ways"
tool this texts >"$dir/this-texts"
tool other texts >"$dir/other-texts"
if ! diff "$dir/other-texts" "$dir/this-texts"; then
    echo "parameter values or texts differ (< other build, > this one)"
    exit 1
fi
echo "the same $(wc -l <"$dir/this-texts") parameter values and texts"
