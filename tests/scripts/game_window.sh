#!/usr/bin/env bash
# A minute of the factory game in a real window under a private Xvfb: start
# it from the front end, walk to and fro over the middle of the floor, then
# pause, quit, take the name and leave. The game must be in the score file and
# the program's own frame log must show paced frames (never above 60 a second).
# How close the run holds 60 is a speed figure, which depends on the machine:
# `make bench` runs this script with WF_FPS_FLOOR=55 and reports it.
source "$(dirname "$0")/game_copy.bash"
./zandrop --frame-log frames.txt 2>stderr.txt &
pid=$!

for _ in $(seq 300); do
  tr -d '\r' <Files/Debug.txt 2>/dev/null | grep -q -x "Finished Loading" && break
  kill -0 $pid 2>/dev/null || fail "zandrop ended early: $(cat stderr.txt)"
  sleep 0.1
done
wid=$(xdotool search --name "Quillan's Zandrop" 2>/dev/null | head -n1)
[ -n "$wid" ] || fail "no window appeared"
keys() { timeout 10 xdotool windowfocus --sync "$wid" "$@" 2>/dev/null; }
# Menus act on a key held when a frame looks, as a person's press always is;
# xdotool's own "key" lets go after a few milliseconds, between two frames
# about one time in four.
tap() { keys keydown "$1" sleep 0.15 keyup "$1"; }

sleep 4                                   # the splash hold and the front end's slide
tap z                                     # start
sleep 1
keys keydown Left sleep 1 keyup Left
for _ in $(seq 16); do
  keys keydown Right sleep 2 keyup Right
  keys keydown Left sleep 2 keyup Left
done
kill -0 $pid 2>/dev/null || fail "zandrop ended during the game: $(cat stderr.txt)"
keys keydown Escape sleep 0.2 keyup Escape   # pause
sleep 1
tap Down
sleep 0.5
tap space                                 # Quit
sleep 3                                   # the 1.5 s pause, then the name entry
tap Return
sleep 2
keys keydown Escape sleep 0.3 keyup Escape   # leave the front end
sleep 3
tap b                                     # leave the farewell screen
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "zandrop did not end"
wait $pid; rc=$?; pid=""
[ $rc -eq 0 ] || fail "exit code $rc: $(cat stderr.txt)"
[ -s Files/262/nuscores.dat ] || fail "the game was not recorded"

read -r _ frames < <(grep frames frames.txt)
read -r _ ms < <(grep ms frames.txt)
fps=$(awk -v f="$frames" -v m="$ms" 'BEGIN{ printf "%.2f", 1000*f/m }')
echo "game window: $frames frames in $ms ms = $fps fps"
[ "$ms" -gt 60000 ] || fail "only $ms ms of frames, not a minute"
awk -v f="$fps" 'BEGIN{ exit !(f <= 62) }' || fail "frame rate $fps above 62: frames are not paced"
[ "$frames" -gt 600 ] || fail "only $frames frames in a minute"
# The whole run is counted, the 2.5 s splash hold (one long frame) included,
# which alone takes about 2 frames a second off a 75 s run.
if [ -n "${WF_FPS_FLOOR:-}" ]; then
  awk -v f="$fps" -v floor="$WF_FPS_FLOOR" 'BEGIN{ exit !(f >= floor) }' || fail "frame rate $fps does not hold 60"
fi
echo "PASS"
