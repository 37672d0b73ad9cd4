#!/bin/sh
# `cmake --install` puts the plug-in, and only the plug-in, into lib/vst under
# the prefix, unchanged: with --prefix /usr that is /usr/lib/vst, where hosts
# look. The VST3 module goes into its bundle under lib/vst3, at the place it
# has in the build tree's Lumpet.vst3. Given the LV2 bundle of the tree too,
# it goes whole into lib/lv2.
# Usage: install_check.sh CMAKE BUILD-TREE PLUGIN.so VST3-MODULE [BUNDLE.lv2]
set -eu
prefix=$(mktemp -d "${TMPDIR:-/tmp}/lumpet-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
"$1" --install "$2" --prefix "$prefix" --component plugin > /dev/null
installed="$prefix/lib/vst/$(basename "$3")"
cmp "$3" "$installed" || { echo "FAIL: $installed is not the built plug-in"; exit 1; }
module="$prefix/lib/vst3/Lumpet.vst3/${4#*/Lumpet.vst3/}"
cmp "$4" "$module" || { echo "FAIL: $module is not the built VST3 module"; exit 1; }
expected="$installed
$module"
if [ $# -ge 5 ]; then
    bundle="$prefix/lib/lv2/$(basename "$5")"
    for built in "$5"/*; do
        cmp "$built" "$bundle/$(basename "$built")" ||
            { echo "FAIL: $bundle/$(basename "$built") is not the built file"; exit 1; }
        expected="$expected
$bundle/$(basename "$built")"
    done
fi
others=$(find "$prefix" -type f | grep -vxF "$expected" || true)
[ -z "$others" ] || { echo "FAIL: the plug-in component installs more: $others"; exit 1; }
echo "installed $(echo "$expected" | tr '\n' ' ')"
