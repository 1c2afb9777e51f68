#!/usr/bin/env bash
# unmanaged_under_wine.sh WINE-RUN PROGRAM.exe [ARGS...]
# Runs a test program under Wine with its windows left unmanaged. Wine waits
# up to 2 s at each show and hide of a managed window for a window manager to
# answer; the tests' virtual X server has none, so a test that shows real
# windows would spend most of its time waiting. The setting is Wine's own,
# for this program's name only.
set -euo pipefail
wine_run=$1
program=$2
shift 2
"$wine_run" reg add "HKCU\\Software\\Wine\\AppDefaults\\$(basename "$program")\\X11 Driver" \
  /v Managed /d N /f >/dev/null 2>&1
exec "$wine_run" "$program" "$@"
