#!/bin/sh
# The release files come out the same bytes from a second checkout in another
# folder: the tracked files as they are now copied elsewhere, packaged there
# at the first run's SOURCE_DATE_EPOCH, and each file's checksum compared
# with the first run's; a difference names the file.
# Usage: check_reproducible.sh DIST TREES
set -eu
. "$(dirname "$0")/lib.sh"
dist=$(cd "$1" && pwd) trees=$2
need git git
epoch=$(cat "$trees/epoch")
work=$(mktemp -d "${TMPDIR:-/tmp}/lumpet-again.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Uncommitted changes too, so that the two runs build the same sources.
(cd "$source_dir" && git ls-files -z | tar --null -T - -cf -) | tar -C "$work" -xf -
(cd "$work" && SOURCE_DATE_EPOCH=$epoch scripts/package > "$work/package.log" 2>&1) ||
    { cat "$work/package.log"; fail "scripts/package failed in the second checkout $work"; }
if ! diff "$dist/SHA256SUMS" "$work/dist/SHA256SUMS"; then
    fail "a second run in $work gives other bytes (< first, > second)"
fi
echo "a second run in another folder gives the same bytes: $(wc -l < "$dist/SHA256SUMS") files"
