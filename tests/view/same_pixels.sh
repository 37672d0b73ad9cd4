#!/bin/sh
# The view's fixed moment from two builds has the same pixels at 100 % and
# 200 %: the first program (the linux-x64 tree's) against the rest of the
# command line (this tree's, with its emulator). A program missing fails.
# usage: same_pixels.sh REFERENCE-SNAPSHOT COMMAND...
set -eu
reference=$1
shift
if [ ! -x "$reference" ]; then
    echo "same_pixels: $reference is missing: build the linux-x64 tree first" >&2
    exit 1
fi
for scale in 1 2; do
    expected=$("$reference" "$scale")
    actual=$("$@" "$scale" | tr -d '\r')
    echo "scale $scale: linux-x64 $expected, this build $actual"
    [ -n "$expected" ] && [ "$expected" = "$actual" ] || { echo "same_pixels: the pixels differ" >&2; exit 1; }
done
