#!/usr/bin/env bash
# make run's program in its window under a virtual X server (Xvfb), on a
# test bundle whose first level is an input field (written at build time by
# the engine's data writer): the AR entry shows the level in the engine's
# window (the grey background, the empty white field across the middle); a
# click on the field, which the engine receives as a touch, opens the
# engine's on-screen keyboard, the window's keyboard types into it through
# the X server ("Idol 425"), Backspace takes a character back and Return
# finishes: the field then shows "Idol 42", dark glyphs in the white field
# as wide as those seven characters.
# Usage: velora_input_field_window_test.sh VELORA SERVICE BUNDLE
velora=$1 service=$2 bundle=$3
source "$(cd "$(dirname "$0")" && pwd)/ui_level_window.sh"
ui_level_window_open

# The level's places (fractions of the screen from its bottom left): the
# field from 0.42 to 0.58 high across 0.1 to 0.9, its label inset 6 units;
# the background below it at 0.15.
field_y=$((667 - 667 * 50 / 100)) ground_y=$((667 - 667 * 15 / 100))
level_shown() {
  shot level || return 1
  near level 40 $field_y 255 255 255 && near level 187 $ground_y 64 64 64
}
# The field's inside in shot $1 as a black-and-white picture, the dark
# pixels white (the crop, trimmed or not, on standard output).
field_inside() {
  local shot=$1; shift
  read -r x0 y0 < <(point 40 $((667 - 667 * 57 / 100)))
  read -r x1 y1 < <(point 335 $((667 - 667 * 43 / 100)))
  convert "$work/$shot.png" -crop $((x1 - x0))x$((y1 - y0))+$x0+$y0 +repage -colorspace gray -threshold 50% -negate "$@"
}
# How many pixels of the field's inside are dark in shot $1.
dark_in_field() { field_inside "$1" -format "%[fx:int(w*h*mean)]" info:; }
# The width, in points, of the dark pixels' extent in shot $1.
dark_width() {
  read -r _ _ width _ < <(geometry)
  echo $(($(field_inside "$1" -trim -format "%w" info:) * 375 / width))
}
# The typed text shows: the field is white around dark glyphs, as wide as
# "Idol 42" is in the level's 24-unit font (39 points; a character more or
# less would be 7 or 8 points off).
text_shown() {
  shot typed || return 1
  near typed 40 $field_y 255 255 255 || return 1
  [ "$(dark_in_field typed)" -ge 100 ] || return 1
  local w; w=$(dark_width typed)
  [ "$w" -ge 35 ] && [ "$w" -le 43 ]
}

wait_until 120 level_shown || fail "the engine's window did not show the input-field level ($(pixel level $(point 40 $field_y)) in the field)"
[ "$(dark_in_field level)" -eq 0 ] || fail "the empty field already shows $(dark_in_field level) dark pixels"

# A click in the field: the engine's touch selects it and opens the
# engine's keyboard, whose text the window's keyboard types into.
# Keys typed before the keyboard opens are lost, and on a loaded machine the
# engine's frame that opens it may come seconds after the click.
xdotool mousemove --window "$window" $(point 187 $field_y) click 1
wait_for_line 60 "keyboard shown" "$work/velora.err" || fail "the engine's keyboard did not open"
xdotool type --delay 80 "Idol 425"
xdotool key BackSpace
sleep 1
xdotool key Return
wait_until 30 text_shown || fail "the typed text did not show in the field ($(dark_in_field typed) dark pixels $(dark_width typed) points wide)"
no_engine_errors
kill -0 "$velora_pid" 2>/dev/null || fail "the program ended"
echo "input field window test passed: the field's text $(dark_width typed) points wide"
