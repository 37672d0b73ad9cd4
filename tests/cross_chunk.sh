#!/bin/sh
# A chunk saved by one word size's library restores, bit for bit and clamped,
# in the other's: both directions.
#   cross_chunk.sh THIS_CHUNK_TOOL OTHER_CHUNK_TOOL
set -eu
this=$1 other=$2
if [ ! -x "$other" ]; then
    echo "the other word size's build is missing: $other (build both presets)"
    exit 1
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# 0.25 0.75 0.1 1 0 0.3 in range; -0.5 and 2.5 come back clamped to 0 and 1.
expected="3e800000 3f400000 3dcccccd 3f800000 00000000 3e99999a 3f800000"
for pair in "$this $other" "$other $this"; do
    set -- $pair
    "$1" save "$dir/chunk" 0.25 0.75 0.1 1 -0.5 0.3 2.5
    got=$("$2" load "$dir/chunk" | tr '\n' ' ')
    got=${got% }
    # index 4 was saved as -0.5 and restores as 0
    if [ "$got" != "$expected" ]; then
        echo "$1 -> $2: got [$got], want [$expected]"
        exit 1
    fi
done
echo "chunks cross both ways"
