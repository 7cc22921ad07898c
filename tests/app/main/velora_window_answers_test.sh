#!/usr/bin/env bash
# make run's program in its window under a virtual X server (Xvfb), driven
# through the X server as a person would: a quick swipe leaves the side
# menu closed; Esc goes back from a channel's screen and from the landscape
# VR player, after which the window stands upright again; the AR button's
# question shows as a card over the dimmed screen and its buttons answer it
# (取消 closes it, 下载 fetches the AR pack).
set -u
velora=$1 service=$2
work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
export VELORA_SOUND=off  # no sound from the tests on a desktop that has a device
fail() {
  [ -n "${window:-}" ] && import -window "$window" "$work/at-failure.png" 2>/dev/null
  [ -n "${VELORA_KEEP:-}" ] && cp -r "$work" "$VELORA_KEEP"
  echo "FAIL: $*"; echo "--- velora:"; tail -n 40 "$work/velora.err" 2>/dev/null; exit 1; }
source "$(dirname "$0")/wait_for_lines.sh"
# Waits up to $1 seconds for the shell condition $2 to hold.
wait_until() {
  local deadline=$((SECONDS + $1))
  until eval "$2"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.3
  done
}

Xvfb -displayfd 3 -screen 0 1000x1440x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.err" & pids+=($!)
wait_for_line 30 . "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.err")"
export DISPLAY=:$(head -n 1 "$work/display")

"$service" --port 0 --state "$work/state.sqlite" >"$work/service.out" 2>"$work/service.err" & pids+=($!)
wait_for_line 30 "listening on" "$work/service.out" || fail "the web service did not start"
export VELORA_SERVICE_ROOT=$(sed -n 's/^velora-service listening on \(http[^ ]*\).*/\1/p' "$work/service.out")
export VELORA_SANDBOX=$work/sandbox

# A first start shows the guide and remembers it; the second goes to the tabs.
"$velora" --headless --seconds 3 2>/dev/null || fail "the first start failed"

"$velora" 2>"$work/velora.err" & pids+=($!)
wait_for_line 240 "window open" "$work/velora.err" || fail "no window opened"
wait_for_line 240 "screen RecommendRootVC" "$work/velora.err" || fail "the recommend screen did not show"
wait_for_line 120 "request VideoHandler/Recommend" "$work/velora.err" || fail "the recommend list did not load"
window=$(xdotool search --sync --name '^Velora$' | head -n 1)
[ -n "$window" ] || fail "the X server has no window named Velora"

geometry() { read -r width height < <(xdotool getwindowgeometry --shell "$window" | sed -n 's/^WIDTH=//p; s/^HEIGHT=//p' | paste -sd ' '); }
geometry
# Screen points (375 x 667 upright) to window pixels.
px() { echo $(($1 * width / 375)) $(($2 * height / 667)); }
click() { xdotool mousemove --window "$window" $(px "$1" "$2") click 1; }
# The window's pixels into $1.png; a grab taken while the window redraws may
# come out unreadable, so it is taken again (a few times).
grab() {
  local i
  for i in 1 2 3 4 5; do
    import -window "$window" "$work/$1.png" 2>/dev/null && identify "$work/$1.png" >/dev/null 2>&1 && return 0
    sleep 0.2
  done
  return 1
}
# The mean brightness (0-1) of a region of points: x y w h.
brightness() {
  grab now || { echo 0; return; }
  local g="$(($3 * width / 375))x$(($4 * height / 667))+$(($1 * width / 375))+$(($2 * height / 667))"
  convert "$work/now.png" -crop "$g" -colorspace Gray -format "%[fx:mean]" info: 2>/dev/null || echo 0
}
darker() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b * 0.8) }'; }
about() { awk -v a="$1" -v b="$2" 'BEGIN { d = a - b; exit !(d < 0.05 && d > -0.05) }'; }

# A quick swipe: pressed, moved once, lifted. The menu must not stay open
# part way: the strip at the left edge shows the list again.
sleep 2
grab before || fail "the window could not be grabbed"
strip="$((30 * width / 375))x$((200 * height / 667))+0+$((300 * height / 667))"
xdotool mousemove --window "$window" $(px 100 400) mousedown 1 mousemove --window "$window" $(px 130 400) mouseup 1
# The menu's screen appears as the pan begins: the swipe has reached it.
wait_for_line 30 "screen LeftController" "$work/velora.err" || fail "the swipe did not begin to open the side menu"
strip_back() {
  grab now || return 1
  local differing
  differing=$(compare -metric AE -fuzz 8% "$work/before.png[$strip]" "$work/now.png[$strip]" null: 2>&1 | cut -d' ' -f1)
  [ "${differing%.*}" -lt 200 ]
}
wait_until 10 strip_back || fail "a quick swipe left the side menu part way open"

# Esc from a channel's screen: the channel tab, the first row, then Esc.
click 187 642
wait_for_line 120 "screen ChanelRootVC" "$work/velora.err" || fail "the channel tab did not show"
wait_for_line 60 "request VideoHandler/Channel\|request .*Channel" "$work/velora.err"
sleep 2
click 187 150
wait_for_line 60 "screen SuperStarVC\|screen VideoViewController" "$work/velora.err" || fail "the channel's first row opened nothing"
xdotool key --window "$window" Escape
wait_for_count 60 "screen ChanelRootVC" 2 "$work/velora.err" || fail "Esc did not go back to the channel screen"

# Esc from the landscape VR player: the recommend tab, the first item's
# detail, its play button; the window turns sideways; Esc brings the detail
# back upright.
click 62 642
wait_for_count 60 "screen RecommendRootVC" 2 "$work/velora.err" || fail "the recommend tab did not show again"
sleep 1
click 187 150
wait_for_line 60 "screen VideoViewController" "$work/velora.err" || fail "the first item opened no detail screen"
details=$(grep -c "screen VideoViewController" "$work/velora.err")
sleep 2
click 187 157
wait_until 60 'geometry; [ "$width" -gt "$height" ]' || fail "the VR player did not turn the window sideways"
sleep 2
xdotool key --window "$window" Escape
wait_until 60 'geometry; [ "$height" -gt "$width" ]' || fail "after Esc from the VR player the window stays sideways (${width}x${height})"
wait_for_count 60 "screen VideoViewController" $((details + 1)) "$work/velora.err" || fail "Esc from the VR player did not show the detail screen"

# Esc again: the recommend list, whose bar has the AR button.
xdotool key --window "$window" Escape
wait_for_count 60 "screen RecommendRootVC" 3 "$work/velora.err" || fail "Esc from the detail did not go back to the list"
sleep 1

# The AR button (337-367 points at the bar's right): the question over the
# dimmed screen; 取消 (the card's left button) closes it and fetches nothing.
corner="80 25 40 30"  # the bar between the menu mark and the title: plain light grey
lit=$(brightness $corner)
click 352 42
wait_until 20 'darker "$(brightness $corner)" "$lit"' || fail "no alert dimmed the screen after the AR button"
card_centre=$(brightness 150 323 75 20)
awk -v a="$card_centre" 'BEGIN { exit !(a > 0.85) }' || fail "the alert's card is not drawn in the screen's middle ($card_centre)"
click 120 376
wait_until 10 'about "$(brightness $corner)" "$lit"' || fail "取消 did not close the alert"
grep -q "gs61" "$work/service.err" && fail "取消 fetched the AR pack"
# 下载 (the right button) closes it and fetches the pack (last: the pack
# then starts the engine).
click 352 42
wait_until 20 'darker "$(brightness $corner)" "$lit"' || fail "the alert did not show again"
click 255 376
wait_until 10 'about "$(brightness $corner)" "$lit"' || fail "下载 did not close the alert"
wait_for_line 60 "gs61" "$work/service.err" || fail "下载 did not fetch the AR pack"

echo "window answers test passed"
