# Shared by the release checks (sourced): what a missing tool means, and the
# files each package and archive must hold.
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
. "$source_dir/tests/hosts/real/lib.sh"

need() {
    command -v "$1" > /dev/null || host_missing "$1" "$2"
}

# The LV2 bundle's files as the tree built them, one a line, relative to the
# bundle; nothing if the tree builds no bundle.
bundle_files() {
    if [ -d "$1/Lumpet.lv2" ]; then
        (cd "$1/Lumpet.lv2" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
    fi
}

# lv2_plugins FOLDER: lilv finds both plug-ins in FOLDER's Lumpet.lv2, each
# from its own description file, with the same five factory presets and its
# X11 UI in the bundle's LumpetUI.so.
lv2_plugins() {
    need lv2info lilv-utils
    plain_presets=""
    for plugin in lumpet:Lumpet.ttl lumpet-key:LumpetKey.ttl; do
        uri=urn:hollowmere:${plugin%%:*}
        info=$(LV2_PATH="$1" lv2info "$uri" 2>&1) || fail "lilv does not find $uri in $1: $info"
        echo "$info" | grep -F "Bundle:" | grep -qF "$1/Lumpet.lv2/" ||
            fail "lv2info shows $uri in no bundle of $1: $info"
        echo "$info" | grep -qF "$1/Lumpet.lv2/${plugin#*:}" ||
            fail "lv2info reads $uri from no ${plugin#*:}: $info"
        ui=$(echo "$info" | sed -n '/^[[:space:]]*UIs:/,/Bundle:/p')
        echo "$ui" | grep -qx "[[:space:]]*$uri#ui" && echo "$ui" | grep -q "Class: *.*ui#X11UI$" &&
            echo "$ui" | grep -qF "Binary: file://$1/Lumpet.lv2/LumpetUI.so" ||
            fail "lv2info shows no X11 UI of $uri in $1/Lumpet.lv2/LumpetUI.so: $info"
        presets=$(echo "$info" | sed -n '/^[[:space:]]*Presets:/,/^[[:space:]]*$/p' |
            sed '1d; s/^[[:space:]]*//; /^$/d' | LC_ALL=C sort)
        [ "$(echo "$presets" | grep -c .)" = 5 ] || fail "$uri has presets [$presets], not five"
        [ -z "$plain_presets" ] || [ "$presets" = "$plain_presets" ] ||
            fail "$uri has presets [$presets], Lumpet [$plain_presets]"
        plain_presets=$presets
    done
    echo "lv2info finds Lumpet and Lumpet Key with their five presets and their UI in $1/Lumpet.lv2"
}

# The Linux module of the VST3 bundle for MACHINE (x86_64, i386, aarch64),
# relative to the folder that holds the bundle.
vst3_module() {
    echo "Lumpet.vst3/Contents/$1-linux/Lumpet.so"
}

# keyed_too FILE: the VST3 module or CLAP file (of any machine) holds Lumpet
# Key beside Lumpet, by the name a host lists it by and, in a CLAP file, its
# id: a second class or descriptor, no file of its own.
keyed_too() {
    grep -aqF "Lumpet Key" "$1" || fail "$1 holds no Lumpet Key"
    case $1 in
    *.clap) grep -aqF "com.hollowmere.lumpet-key" "$1" || fail "$1 has no com.hollowmere.lumpet-key" ;;
    esac
}

# No file below $1 may hold the path of the tree that built it.
no_build_paths() {
    found=$(grep -rlaF "$source_dir" "$1" || true)
    [ -z "$found" ] || fail "the build path $source_dir is inside: $found"
}

# An ELF object without a symbol table or debugging sections.
stripped() {
    if readelf -S -W "$1" | grep -Eq '\.symtab|\.debug_'; then
        fail "$1 is not stripped"
    fi
}

# The VST3 factory presets a package or archive carries, one a line, relative
# to the presets folder: hollowmere/CLASS/NAME.vstpreset for both classes and
# each preset that the linux-x64 tree's lumpet-render lists (it reads the
# one table).
vst3_presets() {
    "$trees/linux-x64/lumpet-render" --list | sed -n '/^presets/,$p' | awk -F '  +' 'NR > 1 { print $2 }' |
        while read -r name; do
            echo "hollowmere/Lumpet/$name.vstpreset"
            echo "hollowmere/Lumpet Key/$name.vstpreset"
        done
}

# same_presets FOLDER: its preset files are the bytes the linux-x64 tree wrote.
same_presets() {
    vst3_presets | while read -r file; do
        cmp "$1/$file" "$trees/linux-x64/vst3-presets/$file" || fail "$1/$file is not the file the build wrote"
    done
}
