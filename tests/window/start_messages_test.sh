#!/usr/bin/env bash
# What a player sees on the terminal when the game cannot have a display or an
# audio device, or finds no data in its folder: one line from the game,
# nothing from the libraries under it.
# Usage: start_messages_test.sh no-display|no-audio|no-data GAME CLOSE_WINDOW DATA_DIR
set -u
case=$1 game=$2 closer=$3 data=$4
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$here/xvfb.sh"
cd "$data"

# stderr must be exactly one line matching the pattern.
one_line() {
  local pattern=$1 lines
  lines=$(wc -l < "$work/stderr")
  if [ "$lines" -ne 1 ] || ! grep -q -- "$pattern" "$work/stderr"; then
    echo "expected one line matching '$pattern' on stderr, got $lines:"
    cat "$work/stderr"
    exit 1
  fi
  echo "stderr: $(cat "$work/stderr")"
}

# Runs the game with these environment settings in the window until its
# window is closed; it must end with 0. Its stderr goes to $work/stderr.
# The window is closed once the title shows, or with stays_black=1 (no
# pictures to show) once the game draws its frames.
stays_black=0
play_until_closed() {
  env DISPLAY=$display "$@" "$game" 2>"$work/stderr" >/dev/null &
  local closing=(Tindrelle)
  [ $stays_black = 1 ] && closing+=(--black)
  close_game_window $! "$closer" "${closing[@]}" || { cat "$work/stderr"; exit 1; }
}

case $case in
  no-display)
    # No X or Wayland display, and no runtime folder either (libwayland
    # complains about that on its own when it is missing).
    env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy \
      "$game" 2>"$work/stderr" >/dev/null
    status=$?
    [ $status -ne 0 ] || { echo "the game exited 0 without a display"; exit 1; }
    one_line '^Tindrelle could not start: no display'
    ;;
  no-audio)
    open_test_display
    # ALSA with an empty configuration has no device to open on any machine,
    # and reports each step of its failed lookup on its own.
    : > "$work/asound.conf"
    play_until_closed SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH=$work/asound.conf
    one_line '^Tindrelle runs without sound'
    ;;
  no-data)
    # Started from an empty folder: the game opens its (black) window and
    # says once what it could not load, from where.
    open_test_display
    mkdir "$work/empty"
    cd "$work/empty"
    stays_black=1
    play_until_closed SDL_AUDIODRIVER=dummy
    one_line "^Tindrelle: [0-9]* pictures and 17 sounds could not be loaded from $(pwd -P) (the first: \"Sound/se/kettei.mp3\")"
    ;;
  *) echo "unknown case $case"; exit 2 ;;
esac
