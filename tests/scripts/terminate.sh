#!/usr/bin/env bash
# The real game under a private Xvfb asked to end by the system: one SIGTERM
# after loading ends it within a second with exit code 0, the settings saved
# and no crash marker left. Also reports the CPU the farewell screen takes
# while it waits for a key (a figure to read, not a pass/fail).
source "$(dirname "$0")/game_copy.bash"

start() {
  ./zandrop 2>stderr.txt &
  pid=$!
  for _ in $(seq 300); do
    tr -d '\r' <Files/Debug.txt 2>/dev/null | grep -q -x "Finished Loading" && return 0
    kill -0 $pid 2>/dev/null || fail "zandrop ended early: $(cat stderr.txt)"
    sleep 0.1
  done
  fail "no \"Finished Loading\" within 30 s"
}

# CPU ticks (user + system) of a process, from /proc/PID/stat.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# 1. SIGTERM on the front end.
start
sleep 3
kill -TERM $pid
for _ in $(seq 10); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "zandrop still runs a second after SIGTERM"
wait $pid; rc=$?; pid=""
[ $rc -eq 0 ] || fail "exit code $rc after SIGTERM: $(cat stderr.txt)"
[ -f Files/Setup.ini ] || fail "Setup.ini was not written"
[ -e Files/262/crash.dat ] && fail "crash.dat was left behind"
grep -q "Play again, soon!!" Files/Debug.txt || fail "the exit screen did not log its goodbye"

# 2. The farewell screen waiting for a key: how much of a core it takes, and
# a SIGTERM there ends it too.
rm -f Files/Debug.txt
start
wid=$(xdotool search --name "Quillan's Zandrop" 2>/dev/null | head -n1)
[ -n "$wid" ] || fail "no window"
sleep 3
timeout 10 xdotool windowfocus --sync "$wid" keydown Escape sleep 0.3 keyup Escape 2>/dev/null
for _ in $(seq 50); do grep -q "Play again, soon!!" Files/Debug.txt && break; sleep 0.1; done
grep -q "Play again, soon!!" Files/Debug.txt || fail "Escape did not reach the exit screen"
sleep 3  # past the release wait
hz=$(getconf CLK_TCK)
t0=$(ticks $pid); s0=$(date +%s.%N)
sleep 4
t1=$(ticks $pid); s1=$(date +%s.%N)
kill -0 $pid 2>/dev/null || fail "the farewell screen ended without a key"
cpu=$(awk -v a="$t0" -v b="$t1" -v s="$s0" -v e="$s1" -v hz="$hz" 'BEGIN{ printf "%.1f", 100*(b-a)/hz/(e-s) }')
echo "farewell screen: $cpu % of a core over 4 s"
kill -INT $pid
for _ in $(seq 10); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "zandrop still runs a second after SIGINT on the farewell screen"
wait $pid; rc=$?; pid=""
[ $rc -eq 0 ] || fail "exit code $rc after SIGINT: $(cat stderr.txt)"
echo "PASS"
