# Sourced by the scripts that run the game in a real window. start_xvfb starts
# a private Xvfb (it picks a free display number itself and writes it to fd 3)
# and sets xvfb_pid and xvfb_display; the caller stops it (kill "$xvfb_pid").
# Answers 1 when Xvfb did not start.
# Every wait here ends on what Xvfb or the game shows, with room for a machine
# whose cores are all busy; the limits are only there for a game that hangs.
start_xvfb() {
  local numberfile
  numberfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$numberfile" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 600); do [ -s "$numberfile" ] && break; sleep 0.1; done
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

# Closes the window of the game running as process $1 with the program $2
# (close_window; its options follow) once the window shows the game has
# loaded, then waits for the game to end. Sets window_size (as WxH).
# Answers 0 when the game ended with exit code 0; else says why (the game is
# stopped if it still runs) and answers 1.
close_game_window() {
  local pid=$1 closer=$2 status
  shift 2
  if ! window_size=$(DISPLAY=$display "$closer" "$pid" "$@"); then
    kill "$pid" 2>/dev/null
    echo "the game's window was not closed (above: why)"
    return 1
  fi
  for _ in $(seq 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    echo "the game did not end when its window was closed"
    return 1
  fi
  wait "$pid"
  status=$?
  [ $status -eq 0 ] || { echo "the game ended with $status"; return 1; }
}
