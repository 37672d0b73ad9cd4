#!/bin/sh
# The DLL exports exactly the names given, undecorated (by default
# VSTPluginMain and main, then one function under two names; DllMain is not
# among them), and imports from KERNEL32.dll and msvcrt.dll only.
#   check_dll.sh OBJDUMP DLL [EXPORT...]
set -eu
objdump=$1 dll=$2
shift 2
one_function=false
[ $# -gt 0 ] || { set -- VSTPluginMain main; one_function=true; }
want=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
table=$("$objdump" -p "$dll")
exports=$(echo "$table" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[ *[0-9]*\] //p' |
          sort | tr '\n' ' ')
if [ "$exports" != "$want" ]; then
    echo "exports are [$exports], want [$want]"
    exit 1
fi
if $one_function; then
    addresses=$(echo "$table" | sed -n 's/.*+base\[ *[0-9]*\] *\([0-9a-f]*\) Export RVA/\1/p' | sort -u | wc -l)
    [ "$addresses" = 1 ] || { echo "VSTPluginMain and main differ"; exit 1; }
fi
imports=$(echo "$table" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort | tr '\n' ' ')
if [ "$imports" != "KERNEL32.dll msvcrt.dll " ]; then
    echo "imports are [$imports], want [KERNEL32.dll msvcrt.dll ]"
    exit 1
fi
echo "exports: $exports; imports: $imports"
