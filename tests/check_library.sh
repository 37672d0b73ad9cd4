#!/bin/sh
# The deliverable exports exactly VSTPluginMain and main, and needs nothing
# at run time but libc and libm.
set -eu
lib=$1
exports=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TtWiDdBb]$/ {print $3}' | sort | tr '\n' ' ')
if [ "$exports" != "VSTPluginMain main " ]; then
    echo "exports are [$exports], want [VSTPluginMain main ]"
    exit 1
fi
needed=$(readelf -d "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort | tr '\n' ' ')
if [ "$needed" != "libc.so.6 libm.so.6 " ]; then
    echo "needs [$needed], want [libc.so.6 libm.so.6 ]"
    exit 1
fi
# Both names are one function.
addresses=$(nm -D --defined-only "$lib" | awk '{print $1}' | sort -u | wc -l)
[ "$addresses" = 1 ] || { echo "VSTPluginMain and main differ"; exit 1; }
echo "exports: $exports; needs: $needed"
