#!/usr/bin/env bash
# Start-up work of the real game: from exec until the log says the engine
# test starts (window, fonts, images and sounds; the engine test's frames
# and the splash hold, where the word bank inflates, come later and are not
# counted). Prints the
# wall time and the CPU time (all threads) of each of RUNS runs (default 9)
# and their medians (a run now and then takes half as long again on a busy
# virtual machine; the median of 9 rides over it). Run under a display:
#   bash tests/xvfb-run.sh bash bench/startup.sh [build/dist]
# Each run starts in a scratch copy of the install with default settings.
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
dist=$(cd "${1:-$here/build/dist}" && pwd)
runs=${RUNS:-9}
hz=$(getconf CLK_TCK)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
walls=() cpus=()
for ((r = 0; r < runs; ++r)); do
    rm -rf "$scratch/run" && mkdir "$scratch/run" && cp -a "$dist/." "$scratch/run/"
    rm -f "$scratch/run/Files/Setup.ini" "$scratch/run/Files/Debug.txt"
    cd "$scratch/run" || exit 1
    # The log is followed by one tail (woken by inotify) rather than polled
    # by a loop of greps, whose process starts would take the CPU the game
    # is being timed on. The game truncates the file it finds.
    : >Files/Debug.txt
    exec {log}< <(exec tail -F -n +1 -s 0.001 Files/Debug.txt 2>/dev/null)
    follower=$!
    t0=$(date +%s%N)
    ./zandrop >/dev/null 2>&1 &
    pid=$!
    cpu=""
    if timeout 20 grep -q -m1 "Starting Engine Test" <&$log; then
        t1=$(date +%s%N)
        cpu=$(awk '{print $14 + $15}' /proc/$pid/stat 2>/dev/null)
    fi
    kill $follower 2>/dev/null
    exec {log}<&-
    kill -TERM $pid 2>/dev/null; wait $pid 2>/dev/null
    cd "$scratch" || exit 1
    if [ -z "$cpu" ]; then echo "startup: run $r never reached the engine test" >&2; continue; fi
    wall=$(( (t1 - t0) / 1000000 )); cpums=$(( cpu * 1000 / hz ))
    echo "run $r: ${wall} ms wall, ${cpums} ms CPU"
    walls+=("$wall"); cpus+=("$cpums")
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1} END {if (NR) print a[int((NR + 1) / 2)]}'; }
[ ${#walls[@]} -gt 0 ] && echo "start-up to the engine test: median $(median "${walls[@]}") ms wall, $(median "${cpus[@]}") ms CPU"
exit 0
