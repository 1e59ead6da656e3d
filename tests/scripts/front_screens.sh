#!/usr/bin/env bash
# The real game under Xvfb at 800x600 and at 1600x900, driven with xdotool:
# F11 on the front end's tabs, in the game and
# in the pause menu must each write "Files/Quillans Zandrop (Screenshot_DD Mon
# YYYY_HHMMSS).png" of the display's size and log "\tSaved Screenshot 1".
# With $WF_SHOT_DIR set, every picture is copied there for a person to look
# at. The exit screen and the overlay are photographed by test_app_x11.
source "$(dirname "$0")/game_copy.bash"

key() { timeout 10 xdotool windowfocus --sync "$wid" keydown "$1" sleep 0.15 keyup "$1" 2>/dev/null; }
# Width x height from the PNG header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'; }
saved() { tr -d '\r' <Files/Debug.txt | grep -c -x -F "	Saved Screenshot 1"; }
# F11, then wait for the log to say the file was saved (a second apart, so no
# two pictures share a name).
shot() {
  local before label=$1
  before=$(saved)
  key F11
  for _ in $(seq 100); do [ "$(saved)" -gt "$before" ] && break; sleep 0.1; done
  [ "$(saved)" -gt "$before" ] || fail "$size $label: no \"Saved Screenshot 1\""
  local file
  file=$(ls -t Files/*.png | head -n1)
  [[ "$(basename "$file")" =~ ^Quillans\ Zandrop\ \(Screenshot_[0-9]{2}\ [A-Z][a-z]{2}\ [0-9]{4}_[0-9]{6}\)\.png$ ]] ||
    fail "$size $label: screenshot named '$file'"
  [ "$(png_size "$file")" = "$size" ] || fail "$size $label: the picture is $(png_size "$file")"
  [ -n "${WF_SHOT_DIR:-}" ] && cp "$file" "$WF_SHOT_DIR/zandrop-$size-$label.png"
  sleep 1.1
}

# The 16:9 pass needs a screen that offers a 16:9 mode: a second private
# Xvfb whose only mode is that size.
wide_xvfb=""
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; [ -n "$wide_xvfb" ] && kill $wide_xvfb 2>/dev/null; rm -rf "$work"' EXIT
start_wide_xvfb() {
  local fifo num
  fifo=$(mktemp -u); mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$fifo" 2>/dev/null &
  wide_xvfb=$!
  read -r -t 20 num <"$fifo"; rm -f "$fifo"
  [ -n "${num:-}" ] || fail "no Xvfb for $1"
  export DISPLAY=":$num"
}

for size in 800x600 1600x900; do
  [ "$size" = 1600x900 ] && start_wide_xvfb "$size"
  rm -f Files/*.png Files/Debug.txt
  printf '[Graphics]\r\nFullscreen = False\r\nGFX Engine = OpenGL\r\nWidth=%s\r\nHeight=%s\r\n' \
    "${size%x*}" "${size#*x}" >Files/Setup.ini
  ./zandrop 2>stderr.txt &
  pid=$!
  wid=""
  for _ in $(seq 100); do
    wid=$(xdotool search --name "Quillan's Zandrop" 2>/dev/null | head -n1)
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || fail "$size: no window appeared"
  for _ in $(seq 300); do grep -q "Finished Loading" Files/Debug.txt 2>/dev/null && break; sleep 0.1; done
  grep -q "Finished Loading" Files/Debug.txt || fail "$size: loading did not finish"
  sleep 4  # the splash hold and the panel's slide

  shot hiscore
  key 3; sleep 1.5; shot about
  key 1; sleep 0.5
  key z; sleep 1; shot game
  key Escape; sleep 1; shot pause
  key Down; sleep 0.3
  key space  # Quit
  sleep 3    # the pause after the game, then the name entry
  grep -q "Closing Up" Files/Debug.txt && fail "$size: the program left during the game"
  key Return; sleep 1.5
  key Escape; sleep 1.5
  grep -q "Play again, soon!!" Files/Debug.txt || fail "$size: the exit screen did not log its goodbye"
  [ -f Files/262/nuscores.dat ] || fail "$size: the game's score was not saved"
  key b
  for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  kill -0 $pid 2>/dev/null && fail "$size: zandrop did not end after the exit screen"
  wait $pid; rc=$?; pid=""
  [ $rc -eq 0 ] || fail "$size: exit code $rc: $(cat stderr.txt)"
  rm -f Files/262/nuscores.dat
done
echo "front screens: screenshots at 800x600 and 1600x900 saved and checked"
