#!/usr/bin/env bash
# Pictures drawn at half pixels in a real window under Xvfb land on the same
# pixels as in the headless harness, each an exact copy of the picture, with
# the environment asking for smoothing or not.
# Usage: window_draws_test.sh WINDOW_DRAWS
set -u
program=$1
source "$(dirname "$0")/xvfb.sh"
open_test_display
work=$(mktemp -d)
# With the environment asking SDL to smooth stretched pictures, which the
# game does not take: the stretches stay exact copies.
DISPLAY=$display SDL_AUDIODRIVER=dummy SDL_RENDER_SCALE_QUALITY=linear "$program" "$work"
