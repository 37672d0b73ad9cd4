#!/bin/sh
# lumpet-render end to end, on files it generates in a temporary folder, with
# every figure a ratio of times taken in this same run (the machine's speed
# and load cancel out):
# - one 180-second stereo float WAV: lumpet-render's wall time against the
#   larger of ffmpeg copying the same file (-c copy) and the engine's own time
#   for those frames (engine_bench's 32-bit/music/512, in ns per frame);
# - 64 files of 10 s: the throughput at -j P (P: the processors this program
#   may use) against min(P, 8) times that at -j 1;
# - peak resident size: the long file against a short one (it must not grow
#   with the length), and per job of -j 8 against -j 1.
# Usage: bench/render_bench.sh [RUNS]   (each time is the best of RUNS, default 5,
# the programs compared taking turns)
# Needs sox, ffmpeg, GNU time (Debian: time) and the bench preset's build.
set -eu
cd "$(dirname "$0")/.."
runs=${1:-5}
cmake --preset bench >/dev/null
cmake --build --preset bench >/dev/null
cmake --build --preset bench --target lumpet-render >/dev/null
render=build/bench/lumpet-render
engine=build/bench/bench/engine_bench
work=$(mktemp -d "${TMPDIR:-/tmp}/lumpet-render-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
processors=$(nproc)
rate=44100

# Nanoseconds of one run of the command after OUT; OUT, its output, is
# removed first, so no run pays for freeing the one before.
once() {
    rm -rf "$1"
    shift
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    echo $((end - start))
}

smaller() {
    if [ -z "$1" ] || [ "$2" -lt "$1" ]; then echo "$2"; else echo "$1"; fi
}

# Peak resident size in KiB of one run of the command.
peak() {
    /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1
}

ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'
}

echo "generating the files in $work"
# Pink noise, its level moved by a tremolo, so the envelope moves the filter.
sox -n -r $rate -c 2 -e floating-point -b 32 "$work/long.wav" synth 180 pinknoise tremolo 3 80 gain -6
sox -n -r $rate -c 2 -e floating-point -b 32 "$work/short.wav" synth 10 pinknoise tremolo 3 80 gain -6
mkdir "$work/batch"
i=1
while [ $i -le 64 ]; do
    cp "$work/short.wav" "$work/batch/file$i.wav"
    i=$((i + 1))
done

# The engine at the values engine_bench sets (its kMovingFilter), which the
# render sets too; the three measurements take turns, so that a change in the
# machine's load falls on all three alike, and each keeps its best.
settings="--set 0=0.4 --set 1=0.6 --set 2=0.55 --set 3=0.8 --set 4=0.35 --set 5=0.7 --set 6=1"
long_frames=$((180 * rate))
engine_ns= copy_ns= render_ns= start_ns=
i=0
while [ "$i" -lt "$runs" ]; do
    ns_per_frame=$("$engine" '--benchmark_filter=^32-bit/music/512$' 2>/dev/null |
        sed -n 's/^32-bit\/music\/512 .*ns\/frame=\([0-9.e+]*\).*/\1/p')
    engine_ns=$(smaller "$engine_ns" "$(awk -v n="$ns_per_frame" -v f="$long_frames" 'BEGIN { printf "%d", n * f }')")
    copy_ns=$(smaller "$copy_ns" "$(once "$work/copy.wav" ffmpeg -nostdin -v error -i "$work/long.wav" -c copy "$work/copy.wav")")
    # shellcheck disable=SC2086
    render_ns=$(smaller "$render_ns" "$(once "$work/out.wav" "$render" $settings "$work/long.wav" "$work/out.wav")")
    # What starting any program costs this script (fork, exec, the clock read
    # twice), which the engine's time has no part of: shown, and taken off
    # both programs' walls in the second ratio.
    start_ns=$(smaller "$start_ns" "$(once "$work/none" /bin/true)")
    i=$((i + 1))
done
ns_per_frame=$(awk -v n="$engine_ns" -v f="$long_frames" 'BEGIN { printf "%.2f", n / f }')
larger=$((engine_ns > copy_ns ? engine_ns : copy_ns))
larger_less_start=$((engine_ns > copy_ns - start_ns ? engine_ns : copy_ns - start_ns))
echo "one 180 s file: lumpet-render $((render_ns / 1000000)) ms, ffmpeg -c copy $((copy_ns / 1000000)) ms," \
    "engine $((engine_ns / 1000000)) ms ($ns_per_frame ns/frame), starting a program $((start_ns / 1000000)) ms"
echo "  single-file ratio (at most 1.15): $(ratio "$render_ns" "$larger")," \
    "without the start: $(ratio "$((render_ns - start_ns))" "$larger_less_start")"

one_ns= all_ns=
i=0
while [ "$i" -lt "$runs" ]; do
    one_ns=$(smaller "$one_ns" "$(once "$work/out1" "$render" -j 1 "$work"/batch/*.wav --out-dir "$work/out1")")
    all_ns=$(smaller "$all_ns" "$(once "$work/outP" "$render" -j "$processors" "$work"/batch/*.wav --out-dir "$work/outP")")
    i=$((i + 1))
done
counted=$((processors < 8 ? processors : 8))
echo "64 files of 10 s: -j 1 $((one_ns / 1000000)) ms, -j $processors $((all_ns / 1000000)) ms"
echo "  batch scaling (at least 0.8): $(ratio "$one_ns" "$((all_ns * counted))")" \
    "(-j $processors against $counted x -j 1)"

long_kib=$(peak "$render" "$work/long.wav" "$work/out.wav")
short_kib=$(peak "$render" "$work/short.wav" "$work/out-short.wav")
rm -rf "$work/out1" "$work/out8"
j1_kib=$(peak "$render" -j 1 "$work"/batch/*.wav --out-dir "$work/out1")
j8_kib=$(peak "$render" -j 8 "$work"/batch/*.wav --out-dir "$work/out8")
echo "peak RSS: 180 s file $long_kib KiB, 10 s file $short_kib KiB;" \
    "64 files -j 1 $j1_kib KiB, -j 8 $j8_kib KiB"
echo "  per job: $(awk -v a="$j8_kib" -v b="$j1_kib" 'BEGIN { printf "%.2f", (a - b) / 7 / 1024 }') MiB;" \
    "long against short file: $(awk -v a="$long_kib" -v b="$short_kib" 'BEGIN { printf "%+.2f", (a - b) / 1024 }') MiB"
