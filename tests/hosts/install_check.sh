#!/bin/sh
# `cmake --install` puts the plug-in, and only the plug-in, into lib/vst under
# the prefix, unchanged: with --prefix /usr that is /usr/lib/vst, where hosts
# look. Given the LV2 bundle of the tree too, it goes whole into lib/lv2.
# Usage: install_check.sh CMAKE BUILD-TREE PLUGIN.so [BUNDLE.lv2]
set -eu
prefix=$(mktemp -d "${TMPDIR:-/tmp}/lumpet-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
"$1" --install "$2" --prefix "$prefix" --component plugin > /dev/null
installed="$prefix/lib/vst/$(basename "$3")"
cmp "$3" "$installed" || { echo "FAIL: $installed is not the built plug-in"; exit 1; }
expected=$installed
if [ $# -ge 4 ]; then
    bundle="$prefix/lib/lv2/$(basename "$4")"
    for built in "$4"/*; do
        cmp "$built" "$bundle/$(basename "$built")" ||
            { echo "FAIL: $bundle/$(basename "$built") is not the built file"; exit 1; }
        expected="$expected
$bundle/$(basename "$built")"
    done
fi
others=$(find "$prefix" -type f | grep -vxF "$expected" || true)
[ -z "$others" ] || { echo "FAIL: the plug-in component installs more: $others"; exit 1; }
echo "installed $(echo "$expected" | tr '\n' ' ')"
