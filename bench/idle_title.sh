#!/usr/bin/env bash
# The real game idling on its title screen: share of one core it takes over
# IDLE_SECONDS (default 10) and the memory it holds there, at the window size
# its settings ask for: 800x600, or SIZE (e.g. SIZE=1280x720) when the
# display offers that mode (an X screen of that size; tests/xvfb-run.sh's is
# 1280x1024, so 16:9 wants an Xvfb of its own). Run under a display, e.g.
#   bash tests/xvfb-run.sh bash bench/idle_title.sh [build/dist] [screenshot.png]
# The game starts in a scratch copy of the install, so no settings, scores
# or log of a real install are touched. With a second argument the game's
# own screenshot (F11, sent with xdotool) is copied there after the measuring.
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
dist=$(cd "${1:-$here/build/dist}" && pwd)
shot=${2:-}
settle=${SETTLE_SECONDS:-25}
seconds=${IDLE_SECONDS:-10}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp -a "$dist/." "$scratch/"
rm -f "$scratch/Files/Setup.ini" "$scratch/Files/Debug.txt"
if [ -n "${SIZE:-}" ]; then
    printf '[Graphics]\r\nFullscreen = False\r\nGFX Engine = OpenGL\r\nWidth=%s\r\nHeight=%s\r\n' \
        "${SIZE%x*}" "${SIZE#*x}" >"$scratch/Files/Setup.ini"
fi
cd "$scratch" || exit 1
./zandrop >/dev/null 2>&1 &
pid=$!
# Splash, engine test and the title screen's first frames come first.
for ((i = 0; i < settle * 10; ++i)); do
    sleep 0.1
    kill -0 $pid 2>/dev/null || { echo "idle_title: the game ended early" >&2; exit 1; }
    grep -q "Test Complete" Files/Debug.txt 2>/dev/null && break
done
sleep 3
ticks() { awk '{print $14 + $15}' /proc/$pid/stat; }
hz=$(getconf CLK_TCK)
t0=$(ticks); s0=$(date +%s.%N)
sleep "$seconds"
t1=$(ticks); s1=$(date +%s.%N)
awk -v t="$((t1 - t0))" -v hz="$hz" -v a="$s0" -v b="$s1" \
    'BEGIN { printf "idle title screen: %.1f %% of a core over %.1f s\n", 100 * t / hz / (b - a), b - a }'
grep -E "^(Rss|Pss_Anon|Pss_File|Anonymous)" /proc/$pid/smaps_rollup | awk '{ printf "  %-12s %7.1f MB\n", $1, $2 / 1024 }'
if [ -n "$shot" ]; then
    win=$(xdotool search --pid $pid 2>/dev/null | head -1)
    [ -n "$win" ] && xdotool windowfocus --sync "$win" key F11 2>/dev/null
    sleep 1
    png=$(ls Files/*Screenshot*.png 2>/dev/null | head -1)
    if [ -n "$png" ]; then cp "$png" "$shot"; else echo "idle_title: no screenshot taken" >&2; fi
fi
kill -TERM $pid; wait $pid 2>/dev/null
exit 0
