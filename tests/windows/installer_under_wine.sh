#!/usr/bin/env bash
# The installer as a user runs it, under Wine, checked from outside:
#   installer_under_wine.sh SOURCE-DIR BUILD-DIR
# Gathers the build (scripts/windows-dist) and packs it twice
# (scripts/package-windows): an older version 8, whose folder has one more file
# and a Velkor.exe of its own, and the current one. Everything runs in a
# throwaway copy of the Wine folder, whose user folders are real folders (the
# tests' one links them to the home folder), on a virtual X server.
#  - for the current user, silently, with a desktop shortcut and autostart: the
#    files, install.ini, the shortcuts, the uninstall key, the Run value; the
#    installed program keeps its settings in %APPDATA%\Velkor;
#  - its silent uninstall: all of that gone but the user's settings;
#  - an upgrade over a running older copy: closed through --quit, replaced,
#    the old version's own file gone, started again; the user's station kept;
#  - a copy that does not answer --quit: the silent install gives up with an
#    error and leaves the folder as it was;
#  - the uninstall with /DELETEUSERDATA: the settings go too;
#  - for all users: Program Files, HKLM, Scope=AllUsers, and its uninstall
#    while that copy runs;
#  - into a folder of the user's own (/D=): the uninstall leaves its other files;
#  - the uninstaller's pages with the keyboard: Return on its question keeps
#    the user's settings.
set -euo pipefail
src=$1
build=$2
work=$(mktemp -d)
xvfb_pid=
bg_pids=()
fail() { echo "installer_under_wine: $*" >&2; exit 1; }
cleanup() {
  for pid in "${bg_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
for tool in makensis Xvfb xdotool iconv; do
  command -v "$tool" >/dev/null || { echo "installer_under_wine: $tool is not installed: skipped"; exit 77; }
done
deps=${VELKOR_WIN_DEPS:-$HOME/.cache/velkor/windows-deps}
base=${VELKOR_WINEPREFIX:-$deps/wine}
[ -f "$base/system.reg" ] || { echo "installer_under_wine: no Wine folder at $base: skipped"; exit 77; }

begun=$(date +%s%N)
last=$begun
took() {
  local now
  now=$(date +%s%N)
  awk -v ms=$(((now - last) / 1000000)) -v what="$1" 'BEGIN { printf "%-58s %5.1f s\n", what, ms / 1000 }'
  last=$now
}

# ---- the packages ----
"$src/scripts/windows-dist" "$build" "$work/dist" >/dev/null
cp -a "$work/dist" "$work/dist-old"
echo "a file only the older version ships" >"$work/dist-old/obsolete.txt"
printf 'older' >>"$work/dist-old/Velkor.exe"
"$src/scripts/package-windows" --dist "$work/dist-old" --out "$work/old" --version-label 8 >"$work/package-old.out" 2>&1 ||
  fail "the older installer was not made: $(cat "$work/package-old.out")"
# The current one as a release: signed with the tests' publisher key (its
# secret half is the seed the tests use, then the public key the build
# carries) for the DLLs it ships, by the Windows velkor-sign under Wine.
public_key=$(sed -n 's/^VELKOR_UPDATE_PUBLIC_KEY:STRING=//p' "$build/CMakeCache.txt")
[ ${#public_key} -eq 64 ] || fail "the build carries no publisher key"
printf '%s%s\n' "$(printf '11%.0s' $(seq 32))" "$public_key" >"$work/publisher.key"
printf 'Новая версия\n' >"$work/notes.txt"
VELKOR_SIGN_TOOL="$src/scripts/wine-run $build/velkor-sign.exe" \
  "$src/scripts/package-windows" --dist "$work/dist" --out "$work/new" \
  --sign "$work/publisher.key" --notes "$work/notes.txt" | tee "$work/package.out"
# What the packages ship is the signed program, the one the server hands out.
cp "$work/new/update/Velkor.exe" "$work/dist/Velkor.exe"
[ -f "$work/new/update/version" ] || fail "no version document for the server"
old_setup="$work/old/Velkor-8-setup.exe"
version=$(sed -n 's/^project(Velkor VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
setup="$work/new/Velkor-$version-setup.exe"
[ -f "$old_setup" ] && [ -f "$setup" ] || fail "the installers were not made: $(ls "$work/old" "$work/new")"
# A 64-bit installer (Wine here has no 32-bit side) that carries its version.
x86_64-w64-mingw32-objdump -f "$setup" >"$work/setup-headers"
grep -q 'file format pei-x86-64' "$work/setup-headers" || fail "the installer is no 64-bit program"
strings -el "$setup" >"$work/setup-strings"
grep -qx 'Velkor setup' "$work/setup-strings" || fail "the installer has no version resource"
python3 -m zipfile -l "$work/new/Velkor-$version-win64.zip" >"$work/zip.txt"
grep -q '^Velkor/Velkor.exe ' "$work/zip.txt" || fail "the zip holds no Velkor/Velkor.exe"
grep -q '^Velkor/platforms/qwindows.dll ' "$work/zip.txt" || fail "the zip holds no Velkor/platforms/qwindows.dll"
took "two installers and a zip"

# ---- a Wine folder of the test's own ----
cp -a --reflink=auto "$base" "$work/prefix"
export VELKOR_WINEPREFIX="$work/prefix" WINEPREFIX="$work/prefix" WINEDEBUG=-all
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
# The desktop and documents must not be the home folder: a shortcut would land there.
find "$work/prefix/drive_c/users" -mindepth 2 -maxdepth 2 -type l | while read -r link; do
  rm "$link"
  mkdir "$link"
done
# shellcheck source=own_display.sh
. "$(dirname "$0")/own_display.sh"
own_display "$work"
wineserver -p </dev/null >/dev/null 2>&1
# The programs run as Windows starts them: the installed folder carries its
# own DLLs (no WINEPATH to the build's).
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
took "a Wine folder of its own"

winvar() { wine cmd /c echo "%$1%" </dev/null 2>/dev/null | tr -d '\r'; }
unix() { winepath -u "$1" 2>/dev/null; }
local_appdata=$(winvar LOCALAPPDATA)
appdata=$(unix "$(winvar APPDATA)")
user_programs="$appdata/Microsoft/Windows/Start Menu/Programs"
desktop=$(unix "$(winvar USERPROFILE)")/Desktop
all_programs="$(unix "$(winvar ProgramData)")/Microsoft/Windows/Start Menu/Programs"
program_files_win="$(winvar ProgramW6432)\\Velkor"
per_user_win="$local_appdata\\Programs\\Velkor"
per_user=$(unix "$per_user_win")
settings="$appdata/Velkor/Velkor.ini"
[ -n "$local_appdata" ] && [ -d "$appdata" ] || fail "no user folders in the Wine folder"
uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Velkor'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'

# A value of the registry, or nothing.
regval() {
  wine reg query "$1" /v "$2" </dev/null 2>/dev/null | tr -d '\r' |
    awk -v name="$2" '$1 == name && $2 ~ /^REG_/ { sub(/^[ \t]*[^ \t]+[ \t]+REG_[A-Z_]+[ \t]+/, ""); print; exit }'
}
has_key() { wine reg query "$1" </dev/null >/dev/null 2>&1; }
install() {
  local status=0
  wine "$@" </dev/null >"$work/install.out" 2>&1 || status=$?
  echo "$status"
}
# The instance lock lies in the user's profile while a copy runs.
locks() { find "$work/prefix/drive_c/users" -maxdepth 2 -name 'Velkor_*.lock' 2>/dev/null || true; }
wait_running() {
  for _ in $(seq 120); do [ -n "$(locks)" ] && return 0; sleep 0.5; done
  fail "$1: no copy of Velkor took its lock within 60 s"
}
start_velkor() { # folder, then environment settings
  local dir=$1
  shift
  (cd "$dir" && env VELKOR_SIMULATOR=1 "$@" wine ./Velkor.exe </dev/null >>"$work/velkor.out" 2>&1) &
  bg_pids+=($!)
}
quit_velkor() {
  local status=0
  (cd "$1" && VELKOR_SIMULATOR=1 timeout 60 wine ./Velkor.exe --quit </dev/null >>"$work/velkor.out" 2>&1) || status=$?
  [ "$status" -eq 0 ] || fail "Velkor.exe --quit ended with $status"
  for _ in $(seq 40); do [ -z "$(locks)" ] && return 0; sleep 0.25; done
  fail "a copy of Velkor still holds its lock after --quit"
}
# The quiet uninstall as the key names it; the uninstaller copies itself
# away and returns at once: done when its folder is gone (or only the
# user's files are left in it).
uninstall_quietly() { # root, extra arguments
  local command exe args
  command=$(regval "$1\\$uninstall_key" QuietUninstallString)
  [[ "$command" =~ ^\"([^\"]+)\"\ (/S)$ ]] || fail "QuietUninstallString is '$command'"
  exe=${BASH_REMATCH[1]}
  args=${BASH_REMATCH[2]}
  local dir status=0
  dir=$(unix "${exe%\\*}")
  wine "$exe" "$args" "${@:2}" </dev/null >"$work/uninstall.out" 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "the uninstaller ended with $status: $(cat "$work/uninstall.out")"
  for _ in $(seq 120); do
    [ ! -e "$dir/Uninstall.exe" ] && ! has_key "$1\\$uninstall_key" && return 0
    sleep 0.5
  done
  fail "the uninstall did not end within 60 s: $(ls -A "$dir" 2>&1 | tr '\n' ' ')"
}
same_files() { # dist folder, installed folder
  (cd "$1" && find . -type f) | while read -r file; do
    cmp -s "$1/$file" "$2/$file" || echo "$file"
  done >"$work/differ"
  [ ! -s "$work/differ" ] || fail "installed files missing or different: $(tr '\n' ' ' <"$work/differ")"
}
expect_marker() {
  printf '[Install]\r\nScope=%s\r\n' "$2" >"$work/marker"
  cmp -s "$work/marker" "$1/install.ini" || fail "install.ini in $1 is: $(od -c "$1/install.ini" 2>&1 | head -3)"
}
expect_value() { # key, name, expected
  local got
  got=$(regval "$1" "$2")
  [ "$got" = "$3" ] || fail "$1 $2 is '$got', not '$3'"
}
expect_gone() {
  for path in "$@"; do [ ! -e "$path" ] || fail "$path is still there"; done
}

# ---- for the current user ----
status=$(install "$setup" /S /DESKTOP /AUTOSTART)
[ "$status" -eq 0 ] || fail "the silent install ended with $status: $(cat "$work/install.out")"
took "install for the current user (/S /DESKTOP /AUTOSTART)"
[ -d "$per_user" ] || fail "nothing in $per_user"
same_files "$work/dist" "$per_user"
# The release on the server is signed for exactly the DLLs the installer put
# there: an installed copy takes it as its update.
(cd "$work/new/update" && "$src/scripts/wine-run" "$build/velkor-sign.exe" verify "$public_key" Velkor.exe version \
  --libraries "$per_user_win" </dev/null >"$work/verify.out" 2>&1) || fail "the release does not fit the installed copy: $(cat "$work/verify.out")"
grep -q 'libraries match' "$work/verify.out" || fail "velkor-sign said: $(cat "$work/verify.out")"
[ -f "$per_user/Uninstall.exe" ] || fail "no Uninstall.exe"
expect_marker "$per_user" CurrentUser
[ -f "$user_programs/Velkor.lnk" ] || fail "no Start-menu shortcut in $user_programs"
[ -f "$desktop/Velkor.lnk" ] || fail "no desktop shortcut in $desktop"
key="HKCU\\$uninstall_key"
expect_value "$key" DisplayName Velkor
expect_value "$key" DisplayVersion "$version"
expect_value "$key" Publisher Velkor
expect_value "$key" InstallLocation "$per_user_win"
expect_value "$key" DisplayIcon "\"$per_user_win\\Velkor.exe\",0"
expect_value "$key" UninstallString "\"$per_user_win\\Uninstall.exe\""
expect_value "$key" QuietUninstallString "\"$per_user_win\\Uninstall.exe\" /S"
expect_value "$key" NoModify 0x1
expect_value "$key" NoRepair 0x1
size_kb=$(($(regval "$key" EstimatedSize)))
actual_kb=$(du -sk --apparent-size "$per_user" | cut -f1)
[ "$size_kb" -gt $((actual_kb * 9 / 10)) ] && [ "$size_kb" -lt $((actual_kb * 11 / 10 + 8)) ] ||
  fail "EstimatedSize is $size_kb KB for a folder of $actual_kb KB"
expect_value "$run_key" Velkor "\"$per_user_win\\Velkor.exe\""
has_key "HKLM\\$uninstall_key" && fail "a per-user install wrote HKLM"
took "its files, shortcuts and keys checked"

start_velkor "$per_user"
wait_running "the installed copy"
quit_velkor "$per_user"
took "the installed program started and quit"
[ -f "$settings" ] || fail "the installed copy wrote no $settings"
expect_gone "$per_user/Velkor.ini"

uninstall_quietly HKCU
took "silent uninstall"
expect_gone "$per_user" "$user_programs/Velkor.lnk" "$desktop/Velkor.lnk"
[ -z "$(regval "$run_key" Velkor)" ] || fail "the Run value is still there"
[ -f "$settings" ] || fail "the silent uninstall deleted the user's settings"

# ---- an upgrade over a running copy ----
status=$(install "$old_setup" /S)
[ "$status" -eq 0 ] || fail "the older install ended with $status: $(cat "$work/install.out")"
expect_value "$key" DisplayVersion 8
[ -f "$per_user/obsolete.txt" ] || fail "the older version's own file was not installed"
# A station of the user's, seventh after the six presets, on 88.9 MHz.
iconv -f WINDOWS-1251 -t UTF-8 "$settings" | tr -d '\r' | grep -v '^NAME_6=\|^FREQ_6=' |
  awk '{ print } /^\[CHANNELS\]$/ { print "NAME_6=Проверка"; print "FREQ_6=498"; done = 1 }
       END { if (!done) { print "[CHANNELS]"; print "NAME_6=Проверка"; print "FREQ_6=498" } }' |
  sed 's/$/\r/' | iconv -f UTF-8 -t WINDOWS-1251 >"$work/settings.ini"
cp "$work/settings.ini" "$settings"
start_velkor "$per_user"
old_pid=${bg_pids[-1]}
wait_running "the older copy"
took "the older version installed and started"
status=$(install "$setup" /S)
[ "$status" -eq 0 ] || fail "the upgrade ended with $status: $(cat "$work/install.out")"
took "the upgrade over the running copy"
for _ in $(seq 40); do kill -0 "$old_pid" 2>/dev/null || break; sleep 0.25; done
kill -0 "$old_pid" 2>/dev/null && fail "the older copy still runs after the upgrade"
status=0
wait "$old_pid" || status=$?
[ "$status" -eq 0 ] || fail "the older copy ended with $status, not through its own close"
same_files "$work/dist" "$per_user"
expect_gone "$per_user/obsolete.txt"
expect_value "$key" DisplayVersion "$version"
wait_running "the copy the upgrade started again"
quit_velkor "$per_user"
iconv -f WINDOWS-1251 -t UTF-8 "$settings" >"$work/settings.txt" || fail "Velkor.ini is not Windows-1251"
grep -qx $'NAME_6=Проверка\r' "$work/settings.txt" || fail "the upgrade lost the user's station"
took "the upgraded copy ran again and quit; the station is kept"

# ---- a copy that does not answer ----
# Busy in its start for a minute, it holds the program's file and its lock
# but answers no --quit: the installer waits, then gives up with an error.
start_velkor "$per_user" VELKOR_TEST_BUSY_START_MS=60000
busy_pid=${bg_pids[-1]}
wait_running "the busy copy"
status=$(install "$old_setup" /S)
[ "$status" -ne 0 ] || fail "the install over a copy that does not answer ended with 0"
same_files "$work/dist" "$per_user"
expect_value "$key" DisplayVersion "$version"
kill "$busy_pid" 2>/dev/null || true
wait "$busy_pid" 2>/dev/null || true
wineserver -k 2>/dev/null || true
for lock in $(locks); do rm -f "$lock"; done
wineserver -p </dev/null >/dev/null 2>&1
took "an install over a copy that does not answer: exit $status"

uninstall_quietly HKCU /DELETEUSERDATA
expect_gone "$per_user" "$appdata/Velkor"
took "silent uninstall with /DELETEUSERDATA"

# ---- for all users ----
program_files=$(unix "$program_files_win")
status=$(install "$setup" /S /AllUsers)
[ "$status" -eq 0 ] || fail "the install for all users ended with $status: $(cat "$work/install.out")"
same_files "$work/dist" "$program_files"
expect_marker "$program_files" AllUsers
[ -f "$all_programs/Velkor.lnk" ] || fail "no Start-menu shortcut for all users in $all_programs"
expect_value "HKLM\\$uninstall_key" InstallLocation "$program_files_win"
expect_value "HKLM\\$uninstall_key" DisplayVersion "$version"
has_key "$key" && fail "an install for all users wrote HKCU's uninstall key"
took "install for all users (/S /AllUsers)"
# The uninstall closes a running copy first.
start_velkor "$program_files"
all_users_pid=${bg_pids[-1]}
wait_running "the copy installed for all users"
uninstall_quietly HKLM
[ -z "$(locks)" ] || fail "the copy installed for all users still runs after the uninstall"
status=0
wait "$all_users_pid" || status=$?
[ "$status" -eq 0 ] || fail "the copy installed for all users ended with $status, not through its own close"
expect_gone "$program_files" "$all_programs/Velkor.lnk"
took "its silent uninstall while it ran"

# ---- into a folder of the user's own ----
own=$(unix 'C:\Tools')
mkdir -p "$own"
echo "the user's own" >"$own/notes.txt"
status=$(install "$setup" /S '/D=C:\Tools')
[ "$status" -eq 0 ] || fail "the install into C:\\Tools ended with $status: $(cat "$work/install.out")"
same_files "$work/dist" "$own"
expect_value "$key" InstallLocation 'C:\Tools'
uninstall_quietly HKCU
[ -f "$own/notes.txt" ] || fail "the uninstall took the user's own file"
left=$(ls -A "$own" | tr '\n' ' ')
[ "$left" = "notes.txt " ] || fail "the uninstall left $left"
took "install into C:\\Tools (/D=) and its uninstall"

# ---- the uninstaller as a person runs it ----
# Its question about the settings defaults to No: Return keeps them.
status=$(install "$setup" /S)
[ "$status" -eq 0 ] || fail "the install before the interactive uninstall ended with $status"
mkdir -p "$appdata/Velkor"
printf '[VIEW]\r\nAUTOHIDE=1\r\n' >"$settings"
boxes() { xdotool search --onlyvisible --name '^Velkor Uninstall' 2>/dev/null | wc -l; }
wait_boxes() {
  for _ in $(seq 120); do [ "$(boxes)" -eq "$1" ] && return 0; sleep 0.25; done
  fail "$2: $(boxes) uninstaller windows, not $1"
}
wine "$per_user_win\\Uninstall.exe" </dev/null >"$work/uninstall.out" 2>&1 &
bg_pids+=($!)
wait_boxes 1 "the uninstaller's first page"
xdotool key Return
wait_boxes 2 "the question about the settings"
xdotool key Return
wait_boxes 1 "the page after the question"
for _ in $(seq 40); do [ -e "$per_user" ] || break; sleep 0.25; done
expect_gone "$per_user"
[ -f "$settings" ] || fail "Return on the question deleted the user's settings"
xdotool key Return
wait_boxes 0 "the uninstaller's last page"
took "the uninstaller as a person runs it: the settings kept"

echo "installer: $(grep -- '-setup.exe:' "$work/package.out" | sed 's|.*/||')"
awk -v ms=$((($(date +%s%N) - begun) / 1000000)) 'BEGIN { printf "installer under Wine: %.1f s in all\n", ms / 1000 }'
