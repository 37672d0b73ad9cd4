#!/bin/sh
# The DLL exports exactly the names given (by default VSTPluginMain and main,
# then all one address), undecorated (DllMain is not among them), and imports
# from KERNEL32.dll and msvcrt.dll only, and the DLLs named in $ALSO_IMPORTS
# (a view's USER32.dll, GDI32.dll).
#   [ALSO_IMPORTS="DLL..."] check_dll.sh OBJDUMP DLL [EXPORT...]
set -eu
objdump=$1 dll=$2
shift 2
one_address=false
[ $# -gt 0 ] || { set -- VSTPluginMain main; one_address=true; }
want=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
table=$("$objdump" -p "$dll")
exports=$(echo "$table" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[ *[0-9]*\] //p' |
          sort | tr '\n' ' ')
if [ "$exports" != "$want" ]; then
    echo "exports are [$exports], want [$want]"
    exit 1
fi
if $one_address; then
    addresses=$(echo "$table" | sed -n 's/.*+base\[ *[0-9]*\] *\([0-9a-f]*\) Export RVA/\1/p' | sort -u | wc -l)
    [ "$addresses" = 1 ] || { echo "the exports [$exports] are more than one address"; exit 1; }
fi
imports=$(echo "$table" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort | tr '\n' ' ')
want_imports=$(printf '%s\n' KERNEL32.dll msvcrt.dll ${ALSO_IMPORTS:-} | sort | tr '\n' ' ')
if [ "$imports" != "$want_imports" ]; then
    echo "imports are [$imports], want [$want_imports]"
    exit 1
fi
echo "exports: $exports; imports: $imports"
