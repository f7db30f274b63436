# Sourced by the scripts that run the game in a real window. start_xvfb starts
# a private Xvfb (it picks a free display number itself and writes it to fd 3)
# and sets xvfb_pid and xvfb_display; the caller stops it (kill "$xvfb_pid").
# Answers 1 when Xvfb did not start.
start_xvfb() {
  local numberfile
  numberfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$numberfile" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$numberfile" ] && break; sleep 0.1; done
  xvfb_display=":$(tr -d '[:space:]' < "$numberfile")"
  rm -f "$numberfile"
  [ "$xvfb_display" != ":" ]
}

# For a test in a real window: skips it (exit 77) where Xvfb is not installed
# and in the sanitizer build, else starts a private Xvfb and sets display.
# When the script ends, Xvfb is stopped and the folder $work (when set) removed.
# In the sanitizer build Mesa's GLX driver, which SDL calls while it creates
# the window, crashes now and then under ASan (inside Mesa, not the game):
# windows are tested in the normal build.
open_test_display() {
  command -v Xvfb >/dev/null || { echo "Xvfb not installed: skipped"; exit 77; }
  if [ -n "${ASAN_OPTIONS:-}" ]; then echo "sanitizer build: skipped"; exit 77; fi
  trap 'kill ${xvfb_pid:-} 2>/dev/null; [ -z "${work:-}" ] || rm -rf "$work"' EXIT
  start_xvfb || { echo "Xvfb did not start"; exit 1; }
  display=$xvfb_display
}
