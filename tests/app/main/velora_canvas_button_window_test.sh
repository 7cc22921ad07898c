#!/usr/bin/env bash
# make run's program in its window under a virtual X server (Xvfb), on a
# test bundle whose first level is a canvas button (written at build time by
# the engine's data writer): the AR entry shows the level in the engine's
# window (the grey background, the blue button across the middle, no green
# marker above it), and a click on the button, which the engine receives as
# a touch, runs the button's stored click call: the marker shows.
# Usage: velora_canvas_button_window_test.sh VELORA SERVICE BUNDLE
velora=$1 service=$2 bundle=$3
source "$(cd "$(dirname "$0")" && pwd)/ui_level_window.sh"
ui_level_window_open

# The level's places (fractions of the screen, from its bottom left): the
# button's middle at (0.5, 0.45), the marker's at (0.5, 0.8); the
# background below the button at (0.5, 0.15).
button_y=$((667 - 667 * 45 / 100)) marker_y=$((667 - 667 * 80 / 100)) ground_y=$((667 - 667 * 15 / 100))
level_shown() {
  shot level || return 1
  near level 187 $button_y 40 90 230 && near level 187 $ground_y 64 64 64
}
marker_shown() { shot clicked || return 1; near clicked 187 $marker_y 20 220 60; }

wait_until 120 level_shown || fail "the engine's window did not show the canvas-button level ($(pixel level $(point 187 $button_y)) on the button)"
sleep 1
marker_shown && fail "the marker showed before the button was clicked"
near clicked 187 $marker_y 64 64 64 || fail "the marker's place is not the background before the click ($(pixel clicked $(point 187 $marker_y)))"

# A click on the button: the engine's touch, the button's click, the stored
# call that activates the marker.
xdotool mousemove --window "$window" $(point 187 $button_y) click 1
wait_until 30 marker_shown || fail "the click on the button did not show the marker ($(pixel clicked $(point 187 $marker_y)))"
no_engine_errors
echo "canvas button window test passed"
