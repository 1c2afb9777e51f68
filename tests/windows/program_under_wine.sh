#!/usr/bin/env bash
# The Windows program as a user runs it, checked from outside:
#   program_under_wine.sh SOURCE-DIR BUILD-DIR [SCREENSHOT.png]
# Gathers Velkor.exe into a folder of its own (its name has Cyrillic letters
# and spaces, as a user's folders often do), starts it under Wine on a virtual
# X server with the simulated receiver, and checks that its window is mapped;
# a second start tunes it (--tune, handed over the instance lock's pipe) and a
# third closes it (--quit, through its own close). Then the settings file must
# stand beside the exe, in Windows-1251 with CR LF, with the stations in it.
set -euo pipefail
src=$1
build=$2
shot=${3:-}
work=$(mktemp -d)
dist="$work/Мои программы/Velkor"
xvfb_pid=
velkor_pid=

cleanup() {
  [ -n "$velkor_pid" ] && kill "$velkor_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "program_under_wine: $*" >&2; exit 1; }
for tool in Xvfb xdotool iconv; do
  command -v "$tool" >/dev/null || { echo "program_under_wine: $tool is not installed: skipped"; exit 77; }
done

"$src/scripts/windows-dist" "$build" "$dist" >/dev/null
[ -f "$dist/Velkor.exe" ] && [ -f "$dist/platforms/qwindows.dll" ] || fail "the folder lacks the exe or its platform plugin"
# A window program (no console of its own) that carries its version and icon.
x86_64-w64-mingw32-objdump -p -h "$dist/Velkor.exe" >"$work/headers"
strings -el "$dist/Velkor.exe" >"$work/strings"
grep -q 'Subsystem.*Windows GUI' "$work/headers" || fail "Velkor.exe is no window program"
grep -q '\.rsrc' "$work/headers" || fail "Velkor.exe has no resources"
grep -qx 'Velkor - USB FM radio receiver control' "$work/strings" || fail "Velkor.exe has no version resource"

# The Windows suite runs on a virtual X server of its own (Wine draws every
# window there, even the tests' invisible ones); alone, this starts one.
if [ -z "${DISPLAY:-}" ]; then
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "the virtual X server did not start"
  export DISPLAY=":$(head -1 "$work/display")"
fi

velkor() { (cd "$dist" && VELKOR_SIMULATOR=1 "$src/scripts/wine-run" ./Velkor.exe "$@"); }

velkor -platform windows >"$work/velkor.out" 2>&1 &
velkor_pid=$!
window=
for _ in $(seq 120); do
  window=$(xdotool search --onlyvisible --name 'Velkor$' 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  kill -0 "$velkor_pid" 2>/dev/null || fail "Velkor.exe ended before its window came up: $(cat "$work/velkor.out")"
  sleep 0.5
done
[ -n "$window" ] || fail "no Velkor window was mapped within 60 s"
echo "window mapped: $(xdotool getwindowname "$window")"
# The simulated receiver attaches and the digits are drawn a moment later.
sleep 2

velkor --tune 101.7 || fail "a second start could not hand --tune to the first"
sleep 2
if [ -n "$shot" ]; then
  import -window root "$shot" 2>/dev/null || echo "no screenshot: ImageMagick's import is missing"
fi

velkor --quit || fail "--quit did not close the running copy"
for _ in $(seq 60); do kill -0 "$velkor_pid" 2>/dev/null || break; sleep 0.5; done
kill -0 "$velkor_pid" 2>/dev/null && fail "Velkor.exe still runs 30 s after --quit"
status=0
wait "$velkor_pid" || status=$?
velkor_pid=
[ "$status" -eq 0 ] || fail "Velkor.exe ended with $status"

ini="$dist/Velkor.ini"
[ -f "$ini" ] || fail "no Velkor.ini beside Velkor.exe"
crlf=$(grep -c $'\r$' "$ini" || true)
lines=$(wc -l <"$ini")
[ "$lines" -gt 0 ] && [ "$crlf" -eq "$lines" ] || fail "Velkor.ini has $lines lines, $crlf of them end in CR LF"
iconv -f WINDOWS-1251 -t UTF-8 "$ini" >"$work/ini.txt" || fail "Velkor.ini is not Windows-1251"
LC_ALL=C.UTF-8 grep -qP '\p{Cyrillic}' "$work/ini.txt" || fail "Velkor.ini holds no Cyrillic text (station names)"
echo "Velkor.ini: $lines lines, CR LF, Windows-1251"
