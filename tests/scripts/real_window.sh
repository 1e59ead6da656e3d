#!/usr/bin/env bash
# Starts the real game under a private Xvfb with Mesa's software OpenGL: the
# window must open at 800x600 with its title, the log must start with the
# banner and show the loading sequence in order, the front end must be paced
# to at most 60 frames a second, Escape and a key on the farewell screen must end the
# program with exit code 0, the word bank must be inflated and checked (on a
# real display it is inflated during the splash's hold), and the recorded
# input must replay headless.
source "$(dirname "$0")/game_copy.bash"
./zandrop --frame-log frames.txt --record rec.txt --debug-channel 2>stderr.txt &
pid=$!

wid=""
for _ in $(seq 100); do
  wid=$(xdotool search --name "Quillan's Zandrop" 2>/dev/null | head -n1)
  [ -n "$wid" ] && break
  kill -0 $pid 2>/dev/null || fail "zandrop ended early: $(cat stderr.txt)"
  sleep 0.1
done
[ -n "$wid" ] || fail "no window appeared"
title=$(xdotool getwindowname "$wid")
[ "$title" = "#262 : Quillan's Zandrop" ] || fail "window title is '$title'"
geometry=$(xwininfo -id "$wid" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')
[ "$geometry" = "800x600" ] || fail "window is $geometry, not 800x600"

# Loading, the splash hold, then several seconds of front end, with a key
# typed for the recording.
sleep 4
timeout 10 xdotool windowfocus --sync "$wid" key a 2>/dev/null
sleep 4
kill -0 $pid 2>/dev/null || fail "zandrop ended early: $(cat stderr.txt)"

# Escape on the front end reaches the exit screen, which then waits for one
# more input; a key press is that input.
timeout 10 xdotool windowfocus --sync "$wid" keydown Escape sleep 0.3 keyup Escape 2>/dev/null
sleep 3
timeout 10 xdotool windowfocus --sync "$wid" key b 2>/dev/null
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "zandrop did not end after Escape and a key"
wait $pid; rc=$?
[ $rc -eq 0 ] || fail "exit code $rc: $(cat stderr.txt)"

banner=$(printf "Orlund's Weekforge Engine\r\n----------------------------\r\nWeek #262\r\n----------------------------\r\n#262 : Quillan's Zandrop\r\n----------------------------\r\n\r\nLoading\r\n" | od -An -tx1)
head=$(head -c 165 Files/Debug.txt | od -An -tx1)
[ "$banner" = "$head" ] || fail "Debug.txt does not begin with the banner"
grep -q "Play again, soon!!" Files/Debug.txt || fail "the exit screen did not log its goodbye"
[ -f Files/Setup.ini ] || fail "the exit screen did not write Setup.ini"

# The loading sequence, in order.
at=1
for line in "Loading" "Setting Audio Driver" "Set Audio Driver" "	Requested Resolution : 800x600" \
    "Grabbing Previous Scores" "Applying Graphical Settings" "	Using OpenGL Driver" "	Resolution : 800x600,0" \
    "Loading : Common Objects" "	Default Fonts" "	Default Icons" "	Logos" "	BadgeGet" \
    "Switching to Game Folder" "Loading Sound effects" "Sounds loaded" "Starting Engine Test" \
    "Aiming for 60,2" "Test Complete" "Engine Test Results" "Finished Loading" "Closing Up"; do
  n=$(tr -d '\r' <Files/Debug.txt | tail -n +$at | grep -n -x -F -m1 -- "$line" | cut -d: -f1)
  [ -n "$n" ] || fail "log line '$line' missing or out of order"
  at=$((at + n))
done
# The bank's debug lines, in order: loaded, then unzipped and the packing
# self-test of "Banana", both written once the inflated bank is collected.
bank=$(grep -E "^(Loaded Word List|Unzipped Word List) : Took [0-9]+ millisecs$|^48281634$" stderr.txt | cut -c1-8 | tr '\n' ' ')
[ "$bank" = "Loaded W Unzipped 48281634 " ] || fail "the word bank's debug lines are '$bank': $(cat stderr.txt)"
echo "engine test: $(tr -d '\r' <Files/Debug.txt | grep -E 'Main sprites|Glowy|Particles|Overwritten' | tr '\t\n' '  ')"

grep -q " down 65$" rec.txt || fail "the recording holds no key press: $(cat rec.txt)"
grep -q " down 27$" rec.txt || fail "the recording holds no Escape"
./zandrop --headless --input rec.txt >/dev/null 2>replay.txt || fail "the recording does not replay: $(cat replay.txt)"

read -r _ frames < <(grep frames frames.txt)
read -r _ ms < <(grep ms frames.txt)
fps=$(awk -v f="$frames" -v m="$ms" 'BEGIN{ printf "%.2f", 1000*f/m }')
echo "front end: $frames frames in $ms ms = $fps fps"
# The rate itself is a figure to read (software OpenGL on a shared machine
# decides it); the pacing must never let frames run faster than 60 a second.
# EndFrame's cadence is checked exactly on the headless clock.
awk -v f="$fps" 'BEGIN{ exit !(f <= 62) }' || fail "frame rate $fps above 62: frames are not paced"
[ "$frames" -gt 200 ] || fail "only $frames frames measured"
echo "PASS"
