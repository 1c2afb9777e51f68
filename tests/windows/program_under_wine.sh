#!/usr/bin/env bash
# The Windows program as a user runs it, checked from outside:
#   program_under_wine.sh SOURCE-DIR BUILD-DIR [SCREENSHOT.png]
# Gathers Velkor.exe into a folder of its own (its name has Cyrillic letters
# and spaces, as a user's folders often do), starts it under Wine on a virtual
# X server with the simulated receiver and a settings file that hides the
# window to the tray and lists a station of the user's. Later starts hand their
# verbs over the instance lock's pipe and end by themselves, leaving one window:
# --tune and --station retune the receiver (its memory, kept beside the exe,
# says where it is tuned), a start without verbs brings the hidden window back,
# and --quit closes the first copy through its own close. Then the settings
# file must stand beside the exe, in Windows-1251 with CR LF, the user's
# station still in it.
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
# shellcheck source=own_display.sh
. "$(dirname "$0")/own_display.sh"
own_display "$work"

# Hidden to the tray a second after the start; the user's own station is the
# seventh (after the six presets), on 88.9 MHz.
printf '[VIEW]\r\nAUTOHIDE=1\r\n[CHANNELS]\r\nNAME_6=Проверка\r\nFREQ_6=498\r\n' |
  iconv -f UTF-8 -t WINDOWS-1251 >"$dist/Velkor.ini"

# The instance lock lies in the Wine user's profile. A copy killed in an
# earlier run left its lock there, and Wine hands the same process numbers out
# again after a restart, so that lock would look held by the new copy: it goes
# first. A copy that closed itself must leave none.
prefix=${VELKOR_WINEPREFIX:-${VELKOR_WIN_DEPS:-$HOME/.cache/velkor/windows-deps}/wine}
locks() { find "$prefix/drive_c/users" -maxdepth 2 -name 'Velkor_*.lock' 2>/dev/null || true; }
locks | while read -r lock; do echo "removed a lock an earlier run left: $lock"; rm -f "$lock"; done

velkor() { (cd "$dist" && VELKOR_SIMULATOR=1 "$src/scripts/wine-run" ./Velkor.exe "$@"); }
windows() { xdotool search "$@" --name ' - Velkor$' 2>/dev/null >"$work/windows" || true; wc -l <"$work/windows"; }
# The channel the simulated receiver is tuned to, from its memory beside the
# exe: a tag line, 64 bytes of EEPROM, the remote's code, then the channel.
memory="$dist/Velkor-simulator.bin"
tuned() { od -An -tu1 -j78 -N2 "$memory" 2>/dev/null | awk 'NF == 2 { print $1 * 256 + $2 }'; }
# A later start with these arguments: it must hand them over and end by
# itself with 0, leaving the first copy's one window.
start_later() {
  local status=0
  (cd "$dist" && VELKOR_SIMULATOR=1 timeout 120 "$src/scripts/wine-run" ./Velkor.exe "$@") || status=$?
  [ "$status" -eq 0 ] || fail "a start with '$*' ended with $status"
}
later() {
  start_later "$@"
  kill -0 "$velkor_pid" 2>/dev/null || fail "the first copy ended after a start with '$*'"
  [ "$(windows)" -eq 1 ] || fail "$(windows) Velkor windows after a start with '$*'"
}
expect_tuned() {
  for _ in $(seq 40); do [ "$(tuned)" = "$1" ] && return 0; sleep 0.5; done
  fail "$2: the receiver is tuned to channel '$(tuned)', not $1"
}

velkor -platform windows >"$work/velkor.out" 2>&1 &
velkor_pid=$!
for _ in $(seq 120); do
  [ "$(windows)" -gt 0 ] && break
  kill -0 "$velkor_pid" 2>/dev/null || fail "Velkor.exe ended before its window came up: $(cat "$work/velkor.out")"
  sleep 0.5
done
[ "$(windows)" -eq 1 ] || fail "no Velkor window was made within 60 s"
window=$(head -1 "$work/windows")
echo "window made: $(xdotool getwindowname "$window")"
for _ in $(seq 60); do [ "$(windows --onlyvisible)" -eq 0 ] && break; sleep 0.5; done
[ "$(windows --onlyvisible)" -eq 0 ] || fail "the window did not hide itself to the tray"
# The simulated receiver attaches a moment after the window.
sleep 2

later --tune 95.5
expect_tuned 630 "--tune 95.5"
later --station 7
expect_tuned 498 "--station 7"
echo "--tune and --station took effect"

later
for _ in $(seq 40); do [ "$(windows --onlyvisible)" -eq 1 ] && break; sleep 0.25; done
[ "$(windows --onlyvisible)" -eq 1 ] || fail "a start without verbs did not bring the hidden window back"
echo "the hidden window came back: $(xdotool getwindowname "$(head -1 "$work/windows")")"
sleep 1
if [ -n "$shot" ]; then
  import -window root "$shot" 2>/dev/null || echo "no screenshot: ImageMagick's import is missing"
fi

start_later --quit
for _ in $(seq 60); do kill -0 "$velkor_pid" 2>/dev/null || break; sleep 0.5; done
kill -0 "$velkor_pid" 2>/dev/null && fail "Velkor.exe still runs 30 s after --quit"
status=0
wait "$velkor_pid" || status=$?
velkor_pid=
[ "$status" -eq 0 ] || fail "Velkor.exe ended with $status"
[ -z "$(locks)" ] || fail "Velkor.exe left its instance lock behind: $(locks)"

ini="$dist/Velkor.ini"
[ -f "$ini" ] || fail "no Velkor.ini beside Velkor.exe"
crlf=$(grep -c $'\r$' "$ini" || true)
lines=$(wc -l <"$ini")
[ "$lines" -gt 0 ] && [ "$crlf" -eq "$lines" ] || fail "Velkor.ini has $lines lines, $crlf of them end in CR LF"
iconv -f WINDOWS-1251 -t UTF-8 "$ini" >"$work/ini.txt" || fail "Velkor.ini is not Windows-1251"
LC_ALL=C.UTF-8 grep -qP '\p{Cyrillic}' "$work/ini.txt" || fail "Velkor.ini holds no Cyrillic text (station names)"
grep -qx $'NAME_6=Проверка\r' "$work/ini.txt" || fail "Velkor.ini lost the user's station"
echo "Velkor.ini: $lines lines, CR LF, Windows-1251"
