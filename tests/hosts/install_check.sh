#!/bin/sh
# `cmake --install` puts the plug-in, and only the plug-in, into lib/vst under
# the prefix, unchanged: with --prefix /usr that is /usr/lib/vst, where hosts look.
# Usage: install_check.sh CMAKE BUILD-TREE PLUGIN.so
set -eu
prefix=$(mktemp -d "${TMPDIR:-/tmp}/lumpet-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
"$1" --install "$2" --prefix "$prefix" --component plugin > /dev/null
installed="$prefix/lib/vst/$(basename "$3")"
cmp "$3" "$installed" || { echo "FAIL: $installed is not the built plug-in"; exit 1; }
others=$(find "$prefix" -type f ! -path "$installed")
[ -z "$others" ] || { echo "FAIL: the plug-in component installs more: $others"; exit 1; }
echo "installed $installed"
