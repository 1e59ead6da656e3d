#!/usr/bin/env bash
# Instructions per sprite over a whole off-screen frame (clear, sprites,
# present, wait for the driver), counted by callgrind as the difference
# between a frame of 2000 sprites and one of 1000, divided by 1000; and the
# same for the engine test's frame, which sets angle, tint and zoom for every
# sprite. Run under a display:
#   bash tests/xvfb-run.sh bash bench/sprite_instructions.sh [build]
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
count() {  # option, sprites, function: instructions of that frame
    valgrind --tool=callgrind --toggle-collect="*$3*" --callgrind-out-file="$out/cg" \
        "$build/bench/bench_sprites" "$1=$2" >/dev/null 2>&1 || { echo "callgrind failed" >&2; exit 1; }
    callgrind_annotate "$out/cg" 2>/dev/null | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1; exit }'
}
plain1=$(count --sprites 1000 MeasuredFrame); plain2=$(count --sprites 2000 MeasuredFrame)
engine1=$(count --engine-sprites 1000 MeasuredEngineFrame); engine2=$(count --engine-sprites 2000 MeasuredEngineFrame)
plain=$(( (plain2 - plain1) / 1000 )); engine=$(( (engine2 - engine1) / 1000 ))
echo "whole off-screen frame: $plain instructions per sprite"
echo "engine test frame: $engine instructions per sprite ($(( engine - plain )) beyond the draw)"
