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
