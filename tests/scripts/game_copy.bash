# Sourced by the script tests (not a test itself): re-runs the calling
# script under a private Xvfb, then gives it a scratch copy of build/dist to
# run the real game in, removed on exit with any game still running ($pid).
# Sets `work` and changes into it; `fail MESSAGE` ends the test with the log.
set -u
dist=$1 src=$2
if [ -z "${WF_IN_XVFB:-}" ]; then
  WF_IN_XVFB=1 exec bash "$src/tests/xvfb-run.sh" bash "$0" "$@"
fi
fail() { echo "FAIL: $*" >&2; [ -f "$work/Files/Debug.txt" ] && cat "$work/Files/Debug.txt" >&2; exit 1; }

work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; rm -rf "$work"' EXIT
cp -r "$dist/." "$work/"
rm -f "$work/Files/Setup.ini" "$work/Files/Debug.txt" "$work/Files/262/crash.dat"
cd "$work"
