# Shared by the real-host tests (sourced): a private home for the host, a
# copy of the plug-in where the host will look, and what a missing host means.

# A missing host skips the test (exit 77) on a developer's machine and fails
# it in CI, which installs every host through scripts/packages.txt.
host_missing() {
    echo "$1 is not installed (Debian package: $2)"
    if [ "${CI:-}" = true ]; then
        echo "FAIL: CI must have it; scripts/setup installs it"
        exit 1
    fi
    echo "SKIP"
    exit 77
}

fail() {
    echo "FAIL: $*"
    exit 1
}

# Everything the host writes (caches, configuration, sessions) goes below
# $work, which goes when the test ends, unless LUMPET_KEEP_HOST_FILES is set:
# nothing of the user's is touched.
private_home() {
    work=$(mktemp -d "${TMPDIR:-/tmp}/lumpet-host.XXXXXX")
    if [ -n "${LUMPET_KEEP_HOST_FILES:-}" ]; then
        echo "keeping $work"
    else
        trap 'rm -rf "$work"' EXIT
    fi
    export HOME="$work/home"
    export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
}

# Copies the plug-in into $work/vst and dates it ten seconds back: Ardour
# ignores a plug-in whose file was modified in the same second as its scan.
install_plugin() {
    mkdir -p "$work/vst"
    cp "$1" "$work/vst/"
    plugin="$work/vst/$(basename "$1")"
    touch -d "@$(($(date +%s) - 10))" "$plugin"
}

# Copies the VST3 bundle into ~/.vst3 of the private home, the first of the
# three folders where Ardour looks (it takes no other from the environment),
# dated back as install_plugin does; $module is the module inside it for
# this machine (an installed bundle may hold other machines' too).
install_vst3_bundle() {
    [ -d "$1/Contents" ] || fail "no VST3 bundle at $1"
    mkdir -p "$HOME/.vst3"
    cp -R "$1" "$HOME/.vst3/"
    bundle="$HOME/.vst3/$(basename "$1")"
    module=$bundle/Contents/$(uname -m)-linux/Lumpet.so
    [ -f "$module" ] || fail "no module for $(uname -m) in $bundle"
    find "$bundle" -exec touch -d "@$(($(date +%s) - 10))" {} +
}

# Makes the LV2 bundle (a folder in the build tree) the only one a host finds:
# LV2_PATH replaces the usual folders, and names one of $work's that holds
# just a link to the bundle.
install_bundle() {
    [ -f "$1/manifest.ttl" ] || fail "no LV2 bundle at $1"
    mkdir -p "$work/lv2"
    ln -s "$1" "$work/lv2/"
    export LV2_PATH="$work/lv2"
}

# The two ends of a render test: lumpet-render ($1) and the render check ($2).
use_render_tools() {
    renderer=$1
    check=$2
    [ -x "$check" ] || host_missing "libsndfile, which the render check needs," libsndfile1-dev
    [ -x "$renderer" ] || fail "no lumpet-render at $renderer"
}

# What the host's render is held to: $work/input.wav through lumpet-render's
# own plug-in (the VST2 edition of the same build) in blocks of $1, from the
# preset of id ID if --preset ID follows, with the settings NAME=VALUE that
# follow, into $work/reference.wav.
render_reference() {
    block=$1
    shift
    sets=""
    if [ "${1:-}" = --preset ]; then
        sets="--preset $2"
        shift 2
    fi
    for setting in "$@"; do sets="$sets --set $setting"; done
    # shellcheck disable=SC2086
    "$renderer" --block "$block" $sets "$work/input.wav" "$work/reference.wav"
}

# agrees HOST-WAV WHAT BLOCK [--preset ID] NAME=VALUE...: the host's render
# of $work/input.wav (WHAT says which) agrees with lumpet-render's at BLOCK
# within the dither: each instance dithers with noise seeds of its own, so
# samples may lie up to two float units (at the peak) apart.
agrees() {
    host_wav=$1 what=$2
    shift 2
    render_reference "$@"
    printf '%s (block %s) against lumpet-render: ' "$what" "$1"
    "$check" compare "$host_wav" "$work/reference.wav" 2ulp || fail "$what: the render differs"
}

# A private home for a headless Ardour session with the export preset it
# renders with. These Ardour functions are for scripts of this folder, which
# set $here to it: ardour_session.lua and the preset are there.
ardour_home() {
    command -v ardour7-lua > /dev/null 2>&1 || host_missing "Ardour's headless session (ardour7-lua)" ardour
    private_home
    mkdir -p "$XDG_CONFIG_HOME/ardour7/export"
    cp "$here/lumpet-float.preset" "$XDG_CONFIG_HOME/ardour7/export/"
}

# ardour COMMAND ARGUMENT...: one run of ardour_session.lua, what it says
# added to $work/ardour.log, shown when it fails.
ardour() {
    timeout 300 ardour7-lua "$here/ardour_session.lua" "$@" >> "$work/ardour.log" 2>&1 ||
        { cat "$work/ardour.log"; fail "ardour7-lua $1 failed"; }
}

# The period of the last render in $work/ardour.log.
ardour_period() {
    sed -n 's/^period \([0-9]*\)$/\1/p' "$work/ardour.log" | tail -n 1
}
