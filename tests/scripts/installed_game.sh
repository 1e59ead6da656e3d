#!/usr/bin/env bash
# The game as a player installs it: `cmake --install` into a scratch prefix,
# then the installed program run headless for a new player (empty home, no
# XDG_DATA_HOME). It must find every shipped asset in the prefix, write its
# settings and log under ~/.local/share/zandrop/Files/ and nowhere else, and
# leave the prefix exactly as installed. A data home that cannot be made
# gives one clear line on stderr and a run that still ends well. Headless
# throughout: no display is needed.
set -u
dist=$1 src=$2
build=$(dirname "$dist")
tmp=$(mktemp -d)
trap 'chmod -R u+w "$tmp" 2>/dev/null; rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" >"$tmp/install.txt" 2>&1 || fail "install: $(cat "$tmp/install.txt")"

# What was installed: programs, data without anything a run writes, the
# desktop files and the licences.
[ -x "$prefix/bin/zandrop" ] || fail "no bin/zandrop"
[ -x "$prefix/bin/zandrop-words" ] || fail "no bin/zandrop-words"
data=$prefix/share/zandrop/Files
for f in "$dist"/Files/Common/*; do
  [ -f "$data/Common/$(basename "$f")" ] || fail "Common/$(basename "$f") was not installed"
done
[ -d "$data/262" ] || fail "the game folder was not installed"
for name in Setup.ini Debug.txt nuscores.dat crash.dat '*.tmp' '*Screenshot_*'; do
  found=$(find "$prefix" -name "$name" | head -n1)
  [ -z "$found" ] || fail "a file a run writes was installed: $found"
done
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'; }
for size in 16 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/zandrop.png
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
  [ "$(png_size "$icon")" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $(png_size "$icon")"
done
desktop=$(ls "$prefix"/share/applications/*.desktop 2>/dev/null | head -n1)
[ -n "$desktop" ] || fail "no desktop entry"
grep -qx 'Exec=zandrop' "$desktop" && grep -qx 'Icon=zandrop' "$desktop" || fail "the desktop entry does not start zandrop with its icon"
desktop-file-validate "$desktop" >"$tmp/dfv.txt" 2>&1 || fail "desktop-file-validate: $(cat "$tmp/dfv.txt")"
metainfo=$(ls "$prefix"/share/metainfo/*.metainfo.xml 2>/dev/null | head -n1)
[ -n "$metainfo" ] || fail "no AppStream metainfo"
appstreamcli validate --no-net "$metainfo" >"$tmp/asv.txt" 2>&1 || fail "appstreamcli: $(cat "$tmp/asv.txt")"
for f in copyright FONTS-LICENSES.txt WORDS-COPYRIGHT.txt changelog.gz; do
  [ -s "$prefix/share/doc/zandrop/$f" ] || fail "share/doc/zandrop/$f is missing"
done

# --version is the project's.
project_version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$project_version" ] || fail "no project version in the build's cache"
[ "$("$prefix/bin/zandrop" --version)" = "zandrop $project_version" ] ||
  fail "--version says \"$("$prefix/bin/zandrop" --version)\", the project is $project_version"

# Every entry of the prefix with its kind, mode and content.
snapshot() {
  (cd "$prefix" && find . -printf '%p %y %m %s\n' | LC_ALL=C sort &&
    find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum)
}
before=$(snapshot)
: >"$tmp/input.txt"

# A first run for a new player, started from a folder that has a Files/ of its
# own, which an installed game must not take for its data.
home=$tmp/home
mkdir -p "$home" "$tmp/elsewhere/Files"
cd "$tmp/elsewhere"
env -u XDG_DATA_HOME HOME="$home" "$prefix/bin/zandrop" --headless --input "$tmp/input.txt" --max-ms 20000 \
  >/dev/null 2>"$tmp/stderr.txt"
rc=$?
[ $rc -eq 0 ] || fail "the installed game ended with $rc: $(cat "$tmp/stderr.txt")"
[ -s "$tmp/stderr.txt" ] && fail "the installed game complained: $(cat "$tmp/stderr.txt")"
user=$home/.local/share/zandrop/Files
[ -s "$user/Setup.ini" ] || fail "no Setup.ini in $user"
[ -s "$user/Debug.txt" ] || fail "no Debug.txt in $user"
[ -d "$user/262" ] || fail "no game folder in $user"
tr -d '\r' <"$user/Debug.txt" | grep -qx "Finished Loading" || fail "the log has no \"Finished Loading\": $(cat "$user/Debug.txt")"
# An asset the log names as missing or unreadable must not be one the build ships.
tr -d '\r' <"$user/Debug.txt" | grep -E 'is missing$|not loaded|could not be loaded' >"$tmp/missing.txt"
while IFS= read -r line; do
  name=$(printf '%s\n' "$line" |
    sed -E 's/^\t//; s/^(Image|Font) not loaded: //; s/ is missing$//; s/ could not be loaded.*$//; s/ \(.*$//')
  name=$(basename "$name")
  shipped=$(find "$dist/Files" -name "$name" -print -quit)
  [ -z "$shipped" ] || fail "the installed game did not find $name, which the build ships: \"$line\""
done <"$tmp/missing.txt"
[ -z "$(ls -A "$tmp/elsewhere/Files")" ] || fail "the working folder's Files/ was written to: $(ls -A "$tmp/elsewhere/Files")"
outside=$(cd "$home" && find . -type f ! -path './.local/share/zandrop/Files/*')
[ -z "$outside" ] || fail "files written outside the data home: $outside"
[ "$(snapshot)" = "$before" ] || fail "the install prefix changed: $(diff <(echo "$before") <(snapshot))"

# A data home that cannot be made: below a plain file, which stops root too.
home2=$tmp/home2
mkdir -p "$home2"
echo plain >"$tmp/plain"
env XDG_DATA_HOME="$tmp/plain/sub" HOME="$home2" "$prefix/bin/zandrop" --headless --input "$tmp/input.txt" \
  --max-ms 20000 >/dev/null 2>"$tmp/stderr2.txt"
rc=$?
[ $rc -eq 0 ] || fail "with an unusable data home the game ended with $rc: $(cat "$tmp/stderr2.txt")"
[ "$(wc -l <"$tmp/stderr2.txt")" -eq 1 ] || fail "expected one line on stderr, got: $(cat "$tmp/stderr2.txt")"
grep -q "^zandrop: .*$tmp/plain/sub" "$tmp/stderr2.txt" || fail "the line does not name the folder: $(cat "$tmp/stderr2.txt")"
[ -z "$(ls -A "$home2")" ] || fail "the home was written to: $(cd "$home2" && find .)"
[ "$(cat "$tmp/plain")" = plain ] || fail "the plain file was changed"
[ -z "$(ls -A "$tmp/elsewhere/Files")" ] || fail "the working folder's Files/ was written to"
[ "$(snapshot)" = "$before" ] || fail "the install prefix changed: $(diff <(echo "$before") <(snapshot))"
echo "PASS"
