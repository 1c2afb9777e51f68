# Sourced by the scripts that run Windows programs under Wine. Wine needs an
# X server for any window; the Windows suite runs on a virtual one of its own,
# and a script run alone starts one here:
#   own_display WORK-DIR     sets DISPLAY, and xvfb_pid for the caller to end
# (the caller defines `fail`).
own_display() {
  [ -n "${DISPLAY:-}" ] && return 0
  exec 3>"$1/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  for _ in $(seq 100); do [ -s "$1/display" ] && break; sleep 0.1; done
  [ -s "$1/display" ] || fail "the virtual X server did not start"
  export DISPLAY=":$(head -1 "$1/display")"
}
