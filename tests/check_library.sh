#!/bin/sh
# The deliverable exports exactly the names given (by default VSTPluginMain
# and main, then one function under two names), and needs nothing at run
# time but libc and libm.
# Usage: check_library.sh LIBRARY [EXPORT...]
set -eu
lib=$1
shift
one_function=false
[ $# -gt 0 ] || { set -- VSTPluginMain main; one_function=true; }
want=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
exports=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TtWiDdBb]$/ {print $3}' | sort | tr '\n' ' ')
if [ "$exports" != "$want" ]; then
    echo "exports are [$exports], want [$want]"
    exit 1
fi
needed=$(readelf -d "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort | tr '\n' ' ')
want_needed=$(printf '%s\n' libc.so.6 libm.so.6 ${ALSO_NEEDS:-} | sort | tr '\n' ' ')
if [ "$needed" != "$want_needed" ]; then
    echo "needs [$needed], want [$want_needed]"
    exit 1
fi
# VSTPluginMain and main are one function under two names.
if $one_function; then
    addresses=$(nm -D --defined-only "$lib" | awk '{print $1}' | sort -u | wc -l)
    [ "$addresses" = 1 ] || { echo "the exports [$exports] are more than one function"; exit 1; }
fi
echo "exports: $exports; needs: $needed"
