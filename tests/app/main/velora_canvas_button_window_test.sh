#!/usr/bin/env bash
# make run's program in its window under a virtual X server (Xvfb), on a
# test bundle whose first level is a canvas button (written at build time by
# the engine's data writer): the AR entry shows the level in the engine's
# window (the grey background, the blue button across the middle, no green
# marker above it), and a click on the button, which the engine receives as
# a touch, runs the button's stored click call: the marker shows.
# Usage: velora_canvas_button_window_test.sh VELORA SERVICE BUNDLE
set -u
velora=$1 service=$2 bundle=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
export VELORA_SOUND=off
fail() { [ -n "${VELORA_KEEP:-}" ] && cp -r "$work" "$VELORA_KEEP"; echo "FAIL: $*"; echo "--- velora:"; tail -n 40 "$work/velora.err" 2>/dev/null; exit 1; }
[ -s "$bundle/Data/globalgamemanagers" ] || fail "the test bundle $bundle has no engine data (build canvas_button_bundle)"
wait_for_line() {
  local deadline=$((SECONDS + $1))
  while [ $SECONDS -lt $deadline ]; do grep -q -- "$2" "$3" 2>/dev/null && return 0; sleep 0.2; done
  return 1
}
wait_until() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    kill -0 "$velora_pid" 2>/dev/null || fail "the program ended"
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.5
  done
}

Xvfb -displayfd 3 -screen 0 1000x1440x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.err" & pids+=($!)
wait_for_line 30 . "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.err")"
export DISPLAY=:$(head -n 1 "$work/display")

media=$("$here/../../../tools/make-run-media" "$work") || fail "the service's videos could not be made"
"$service" --port 0 --state "$work/state.sqlite" --media "$media" >"$work/service.out" 2>"$work/service.err" & pids+=($!)
wait_for_line 30 "listening on" "$work/service.out" || fail "the web service did not start"
export VELORA_SERVICE_ROOT=$(sed -n 's/^velora-service listening on \(http[^ ]*\).*/\1/p' "$work/service.out")
export VELORA_SANDBOX=$work/sandbox
export VELORA_BUNDLE=$bundle

# A first start shows the guide; the second goes to the tabs. The AR pack
# counts as downloaded when its file is there, so the AR entry asks nothing.
"$velora" --headless --seconds 3 2>/dev/null || fail "the first start failed"
mkdir -p "$VELORA_SANDBOX/Library/Caches/downLoad" "$VELORA_SANDBOX/Documents/DownVRZip.app"
: >"$VELORA_SANDBOX/Library/Caches/downLoad/gs61.zip"
curl -sf -o "$work/gs61.zip" "${VELORA_SERVICE_ROOT%/}/apps/gs61.zip" || fail "the service did not serve the AR pack"
unzip -q -o "$work/gs61.zip" -d "$VELORA_SANDBOX/Documents/DownVRZip.app" || fail "the AR pack did not unzip"

"$velora" 2>"$work/velora.err" & velora_pid=$!; pids+=($velora_pid)
wait_for_line 240 "window open" "$work/velora.err" || fail "no window opened"
wait_for_line 240 "screen RecommendRootVC" "$work/velora.err" || fail "the recommend screen did not show"
window=$(xdotool search --sync --name '^Velora$' | head -n 1)
[ -n "$window" ] || fail "the X server has no window named Velora"

geometry() { xdotool getwindowgeometry --shell "$window" | sed -n 's/^\(X\|Y\|WIDTH\|HEIGHT\)=//p' | paste -sd ' '; }
point() { read -r _ _ width height < <(geometry); echo $(($1 * width / 375)) $(($2 * height / 667)); }
shot() { timeout 20 import -window "$window" "$work/$1.png" 2>/dev/null; }
pixel() { convert "$work/$1.png" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]\n" info:; }
# The colour at the window's point ($2, $3 in points) of shot $1 is near
# r g b ($4 $5 $6), within 24 a channel.
near() {
  read -r r g b < <(pixel "$1" $(point "$2" "$3"))
  local d
  for d in $((r - $4)) $((g - $5)) $((b - $6)); do [ "${d#-}" -le 24 ] || return 1; done
}
# The level's places (fractions of the screen, from its bottom left): the
# button's middle at (0.5, 0.45), the marker's at (0.5, 0.8); the
# background below the button at (0.5, 0.15).
button_y=$((667 - 667 * 45 / 100)) marker_y=$((667 - 667 * 80 / 100)) ground_y=$((667 - 667 * 15 / 100))
level_shown() {
  shot level || return 1
  near level 187 $button_y 40 90 230 && near level 187 $ground_y 64 64 64
}
marker_shown() { shot clicked || return 1; near clicked 187 $marker_y 20 220 60; }

# The AR button at the bar's right: the first press asks for the camera,
# the next opens the engine's window on the bundle's first level.
xdotool mousemove --window "$window" $(point 352 42) click 1
sleep 1
xdotool mousemove --window "$window" $(point 352 42) click 1
wait_until 120 level_shown || fail "the engine's window did not show the canvas-button level ($(pixel level $(point 187 $button_y)) on the button)"
sleep 1
marker_shown && fail "the marker showed before the button was clicked"
near clicked 187 $marker_y 64 64 64 || fail "the marker's place is not the background before the click ($(pixel clicked $(point 187 $marker_y)))"

# A click on the button: the engine's touch, the button's click, the stored
# call that activates the marker.
xdotool mousemove --window "$window" $(point 187 $button_y) click 1
wait_until 30 marker_shown || fail "the click on the button did not show the marker ($(pixel clicked $(point 187 $marker_y)))"
if grep -q "engine error:" "$work/velora.err"; then
  fail "the engine reported errors: $(grep -m 3 'engine error:' "$work/velora.err")"
fi
echo "canvas button window test passed"
