#!/bin/sh
# `cmake --install` puts the plug-in, and only the plug-in, into lib/vst under
# the prefix, unchanged: with --prefix /usr that is /usr/lib/vst, where hosts
# look. The VST3 module goes into its bundle under lib/vst3, at the place it
# has in the build tree's Lumpet.vst3. Given the LV2 bundle of the tree too,
# it goes whole into lib/lv2. The component clap is Lumpet.clap alone, in
# lib/clap.
# Usage: install_check.sh CMAKE BUILD-TREE PLUGIN.so VST3-MODULE PLUGIN.clap [BUNDLE.lv2]
set -eu
prefix=$(mktemp -d "${TMPDIR:-/tmp}/lumpet-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
"$1" --install "$2" --prefix "$prefix/clap" --component clap > /dev/null
installed=$(cd "$prefix/clap" && find . -type f)
[ "$installed" = ./lib/clap/Lumpet.clap ] ||
    { echo "FAIL: the clap component installs [$installed], not lib/clap/Lumpet.clap alone"; exit 1; }
cmp "$5" "$prefix/clap/lib/clap/Lumpet.clap" || { echo "FAIL: lib/clap/Lumpet.clap is not the built file"; exit 1; }
rm -rf "${prefix:?}/clap"
"$1" --install "$2" --prefix "$prefix" --component plugin > /dev/null
installed="$prefix/lib/vst/$(basename "$3")"
cmp "$3" "$installed" || { echo "FAIL: $installed is not the built plug-in"; exit 1; }
module="$prefix/lib/vst3/Lumpet.vst3/${4#*/Lumpet.vst3/}"
cmp "$4" "$module" || { echo "FAIL: $module is not the built VST3 module"; exit 1; }
expected="$installed
$module"
if [ $# -ge 6 ]; then
    bundle="$prefix/lib/lv2/$(basename "$6")"
    for built in "$6"/*; do
        cmp "$built" "$bundle/$(basename "$built")" ||
            { echo "FAIL: $bundle/$(basename "$built") is not the built file"; exit 1; }
        expected="$expected
$bundle/$(basename "$built")"
    done
fi
others=$(find "$prefix" -type f | grep -vxF "$expected" || true)
[ -z "$others" ] || { echo "FAIL: the plug-in component installs more: $others"; exit 1; }
echo "installed $(echo "$expected" | tr '\n' ' ')and, as the clap component, lib/clap/Lumpet.clap"
