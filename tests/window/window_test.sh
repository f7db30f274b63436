#!/usr/bin/env bash
# The game under a real X server: it opens a 640x480 window titled
# "Tindrelle" and ends with exit code 0 when that window is closed.
# Usage: window_test.sh GAME CLOSE_WINDOW DATA_DIR
set -u
game=$1 closer=$2 data=$3
source "$(dirname "$0")/xvfb.sh"
open_test_display
cd "$data"
DISPLAY=$display SDL_AUDIODRIVER=dummy "$game" &
close_game_window $! "$closer" Tindrelle || exit 1
[ "$window_size" = "640x480" ] || { echo "window is $window_size, not 640x480"; exit 1; }
echo "window 640x480 titled Tindrelle; closed with exit code 0"
