#!/usr/bin/env bash
# Runs one command under a private Xvfb with Mesa's software OpenGL and SDL's
# audio switched off; the display number is picked by Xvfb itself.
set -u
fifo=$(mktemp -u); mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
xvfb=$!
read -r -t 20 num <"$fifo"; rm -f "$fifo"
if [ -z "${num:-}" ]; then echo "xvfb-run.sh: Xvfb did not start" >&2; kill $xvfb 2>/dev/null; exit 1; fi
export DISPLAY=":$num" LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
"$@"
rc=$?
kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null
exit $rc
