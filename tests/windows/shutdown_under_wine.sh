#!/usr/bin/env bash
# The power-off's request under Wine, with a stand-in for the system's
# shutdown tool:
#   shutdown_under_wine.sh SOURCE-DIR RECORDER.exe REQUEST.exe
# The run has a Wine folder of its own, a copy of the tests' one (the system
# folder of the shared one is never touched), whose System32\shutdown.exe is
# the recorder. Copies of it also lie in the working folder, in the
# requesting program's folder and in a folder put first on the PATH: only the
# one in System32 may start, once, with the program's arguments intact.
set -euo pipefail
src=$1
recorder=$2
request=$3
work=$(mktemp -d)
fail() { echo "shutdown_under_wine: $*" >&2; exit 1; }
cleanup() {
  WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

deps=${VELKOR_WIN_DEPS:-$HOME/.cache/velkor/windows-deps}
base=${VELKOR_WINEPREFIX:-$deps/wine}
[ -f "$base/system.reg" ] || { echo "shutdown_under_wine: no Wine folder at $base: skipped"; exit 77; }
# Wine's server for the tests' folder may hold unsaved registry changes; the
# copy is taken as it stands on disk, which is all this run needs.
cp -a --reflink=auto "$base" "$work/prefix"
export VELKOR_WINEPREFIX="$work/prefix" WINEPREFIX="$work/prefix"
system32="$work/prefix/drive_c/windows/system32"

# Wine's own shutdown.exe only stands for its builtin program; a real program
# put in its place is the one Wine runs.
[ -f "$system32/shutdown.exe" ] || fail "the Wine folder has no system32/shutdown.exe"
strings "$system32/shutdown.exe" >"$work/wine-shutdown.txt"
grep -q 'Wine builtin DLL' "$work/wine-shutdown.txt" || fail "system32/shutdown.exe is not Wine's builtin stand-in"
cp "$recorder" "$system32/shutdown.exe"
# Left to itself Wine runs its builtin program for a name it has one for,
# whatever file lies in System32 (Windows has only the file): told so, it runs
# the file there. Without this the builtin runs, which does nothing.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=};shutdown.exe=n"

mkdir "$work/program" "$work/cwd" "$work/path"
cp "$request" "$work/program/shutdown_request.exe"
for decoy in "$work/program" "$work/cwd" "$work/path"; do
  cp "$recorder" "$decoy/shutdown.exe"
done

to_windows() { echo "Z:${1//\//\\}"; }
record="$work/record.txt"
status=0
(cd "$work/cwd" && VELKOR_RECORD_FILE=$(to_windows "$record") \
  "$src/scripts/wine-run" "$work/program/shutdown_request.exe" "$(to_windows "$work/path")") \
  >"$work/request.out" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "the request was not made (exit $status): $(cat "$work/request.out")"
# Every program of this Wine folder has ended: the recorder, and any other.
wineserver -w

[ -f "$record" ] || fail "no shutdown.exe ran"
cat "$record"
starts=$(grep -c '^module ' "$record" || true)
[ "$starts" -eq 1 ] || fail "$starts programs named shutdown.exe ran, not one"
module=$(sed -n 's/^module //p' "$record" | tr -d '\r')
shopt -s nocasematch
[[ "$module" == 'C:\windows\system32\shutdown.exe' ]] || fail "the shutdown.exe that ran was $module"
shopt -u nocasematch
sed -n 's/^arg //p' "$record" | tail -n +2 >"$work/args"
printf '%s\n' -s -t 5 -f -c 'Velkor - Завершение работы' >"$work/expected"
cmp -s "$work/args" "$work/expected" || fail "the arguments were $(tr '\n' '|' <"$work/args")"
echo "System32's shutdown.exe ran once, with: $(tr '\n' '|' <"$work/args")"
