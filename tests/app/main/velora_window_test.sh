#!/usr/bin/env bash
# make run's program in its window under a virtual X server (Xvfb): the
# window opens at the screen's size, a click on the channel tab through the
# X server shows the channel screen (the window's pixels match the
# application's own snapshot of that screen), and text typed on the X
# keyboard reaches the search field (it shows in the field).
set -u
velora=$1 service=$2
work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
fail() { [ -n "${VELORA_KEEP:-}" ] && cp -r "$work" "$VELORA_KEEP"; echo "FAIL: $*"; echo "--- velora:"; tail -n 40 "$work/velora.err" 2>/dev/null; exit 1; }
# Waits up to $1 seconds for a line matching $2 in file $3.
wait_for_line() {
  local deadline=$((SECONDS + $1))
  while [ $SECONDS -lt $deadline ]; do grep -q -- "$2" "$3" 2>/dev/null && return 0; sleep 0.2; done
  return 1
}

Xvfb -displayfd 3 -screen 0 1000x1440x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.err" & pids+=($!)
wait_for_line 30 . "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.err")"
export DISPLAY=:$(head -n 1 "$work/display")

"$service" --port 0 --state "$work/state.sqlite" >"$work/service.out" 2>"$work/service.err" & pids+=($!)
wait_for_line 30 "listening on" "$work/service.out" || fail "the web service did not start"
export VELORA_SERVICE_ROOT=$(sed -n 's/^velora-service listening on \(http[^ ]*\).*/\1/p' "$work/service.out")
export VELORA_SANDBOX=$work/sandbox
export VELORA_SOUND=off  # no sound from the tests on a desktop that has a device

# A first start shows the guide and remembers it; the second goes to the tabs.
"$velora" --headless --seconds 3 2>/dev/null || fail "the first start failed"

"$velora" --snapshot "$work/snapshots" 2>"$work/velora.err" & pids+=($!)
wait_for_line 240 "window open" "$work/velora.err" || fail "no window opened"
wait_for_line 240 "screen RecommendRootVC" "$work/velora.err" || fail "the recommend screen did not show"
window=$(xdotool search --sync --name '^Velora$' | head -n 1)
[ -n "$window" ] || fail "the X server has no window named Velora"
read -r width height < <(xdotool getwindowgeometry --shell "$window" | sed -n 's/^WIDTH=//p; s/^HEIGHT=//p' | paste -sd ' ')
[ $((width * 667)) -eq $((height * 375)) ] || fail "the window is ${width}x${height}, not the screen's 375:667"

# The channel tab: the middle third of the tab bar at the bottom (49 points).
xdotool mousemove --window "$window" $((width / 2)) $((height - height * 25 / 667)) click 1
wait_for_line 120 "screen ChanelRootVC" "$work/velora.err" || fail "the click on the channel tab showed no channel screen"
# The snapshot is at the screen's 2x scale; the window is drawn from the same
# pixels at its own scale. Replies and fades still change the screen for a
# while: the two are compared until they agree (only the moving menu mark
# may differ), for up to a minute.
matches() {
  import -window "$window" "$work/window.png" || return 1
  local snapshot
  snapshot=$(ls "$work/snapshots"/screen-*.png | sort | tail -n 1)
  convert "$snapshot" -resize "${width}x${height}!" "$work/snapshot.png" || return 1
  differing=$(compare -metric AE -fuzz 8% "$work/window.png" "$work/snapshot.png" null: 2>&1 | cut -d' ' -f1)
  [ "${differing%.*}" -lt $((width * height / 50)) ]
}
deadline=$((SECONDS + 60))
until matches; do
  [ $SECONDS -lt $deadline ] || fail "the window differs from the channel screen's snapshot in $differing pixels"
  sleep 1
done

# The search button, left of the AR button at the bar's right (AR at 337-367
# points, search at 299-329, the bar 20-64): the search screen. Its field in
# the bar takes the keys typed on the X keyboard: the application's own
# snapshot shows text in the field afterwards, and the window shows the same.
point() { echo $(($1 * width / 375)) $(($2 * height / 667)); }
latest_snapshot() { ls "$work/snapshots"/screen-*.png | sort | tail -n 1; }
xdotool mousemove --window "$window" $(point 314 42) click 1
wait_for_line 120 "screen SearchRootVC" "$work/velora.err" || fail "the search button showed no search screen"
xdotool mousemove --window "$window" $(point 200 42) click 1
sleep 2
empty=$(latest_snapshot)
xdotool type --delay 50 "stage42"
field="500x60+100+55"  # the field's text in the 2x snapshot: points 50-300, 27-57
typed_text_shows() {
  local now
  now=$(latest_snapshot)
  changed=$(compare -metric AE -fuzz 8% "$empty[$field]" "$now[$field]" null: 2>&1 | cut -d' ' -f1)
  [ "${changed%.*}" -gt 200 ]
}
deadline=$((SECONDS + 30))
until typed_text_shows; do
  [ $SECONDS -lt $deadline ] || fail "the typed text did not reach the search field ($changed pixels changed)"
  sleep 1
done
deadline=$((SECONDS + 60))
until matches; do
  [ $SECONDS -lt $deadline ] || fail "the window differs from the search screen's snapshot in $differing pixels"
  sleep 1
done

echo "window test passed"
