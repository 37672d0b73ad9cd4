#!/bin/sh
# No fused multiply-add in the aarch64 libraries: each product is rounded
# before it is added, as on x86 (compilers fuse by default there;
# -ffp-contract=off keeps them apart).
#   check_no_fused.sh OBJDUMP LIBRARY...
set -eu
objdump=$1
shift
for lib in "$@"; do
    fused=$("$objdump" -d --no-show-raw-insn "$lib" | grep -E '\bf(n)?m(add|sub|la|ls)\b' || true)
    if [ -n "$fused" ]; then
        echo "fused multiply-adds in $lib:"
        echo "$fused"
        exit 1
    fi
    echo "no fused multiply-add in $(basename "$lib") ($("$objdump" -d "$lib" | grep -cE '\bf(mul|add|sub)\b') multiplies, adds and subtracts)"
done
