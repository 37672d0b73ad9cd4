#!/bin/sh
# The DLL exports exactly VSTPluginMain and main, undecorated and one function
# (DllMain is not among them), and imports from KERNEL32.dll and msvcrt.dll only.
#   check_dll.sh OBJDUMP DLL
set -eu
objdump=$1 dll=$2
table=$("$objdump" -p "$dll")
exports=$(echo "$table" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[ *[0-9]*\] //p' |
          sort | tr '\n' ' ')
if [ "$exports" != "VSTPluginMain main " ]; then
    echo "exports are [$exports], want [VSTPluginMain main ]"
    exit 1
fi
addresses=$(echo "$table" | sed -n 's/.*+base\[ *[0-9]*\] *\([0-9a-f]*\) Export RVA/\1/p' | sort -u | wc -l)
[ "$addresses" = 1 ] || { echo "VSTPluginMain and main differ"; exit 1; }
imports=$(echo "$table" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort | tr '\n' ' ')
if [ "$imports" != "KERNEL32.dll msvcrt.dll " ]; then
    echo "imports are [$imports], want [KERNEL32.dll msvcrt.dll ]"
    exit 1
fi
echo "exports: $exports; imports: $imports"
