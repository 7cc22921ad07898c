#!/usr/bin/env bash
# make run's program in its window under a virtual X server (Xvfb), driven
# through the X server as a person would: the window fits the display; the
# AR entry shows the engine's window with the AR scene (the first level: a
# splash, then an about page whose start button opens the camera's moving
# picture, the AR pack's video playing on the target when the target is in
# view); a click there opens the options menu, its close button closes it,
# a drag is a tap too, and Escape walks back: menu, camera view, about
# page, the application's window; a 360-degree item's player fills the landscape
# window (which fits the display too) with its picture, and a drag turns it.
# The AR entry's first press shows the system's camera prompt; "allow"
# opens the scene from that press, and the device keeps the choice.
# With "idle" as the third argument it measures instead what the recommend
# screen costs while nothing happens: under LIMIT % of a core (2 unless
# given; a heavy test).
# Usage: velora_engine_window_test.sh VELORA SERVICE [idle [LIMIT]]
set -u
velora=$1 service=$2 mode=${3:-} limit=${4:-2}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
export VELORA_SOUND=off  # no sound from the tests on a desktop that has a device
fail() { [ -n "${VELORA_KEEP:-}" ] && cp -r "$work" "$VELORA_KEEP"; echo "FAIL: $*"; echo "--- velora:"; tail -n 40 "$work/velora.err" 2>/dev/null; exit 1; }
# Waits up to $1 seconds for a line matching $2 in file $3.
wait_for_line() {
  local deadline=$((SECONDS + $1))
  while [ $SECONDS -lt $deadline ]; do grep -q -- "$2" "$3" 2>/dev/null && return 0; sleep 0.2; done
  return 1
}
# Waits up to $1 seconds until the command after it succeeds; fails at
# once when the program has ended.
wait_until() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    kill -0 "$velora_pid" 2>/dev/null || fail "the program ended"
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.5
  done
}

display_width=1000 display_height=1440
Xvfb -displayfd 3 -screen 0 ${display_width}x${display_height}x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.err" & pids+=($!)
wait_for_line 30 . "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.err")"
export DISPLAY=:$(head -n 1 "$work/display")

# The videos make run serves, made into this test's own folder.
media=$("$here/../../../tools/make-run-media" "$work") || fail "the service's videos could not be made"
"$service" --port 0 --state "$work/state.sqlite" --media "$media" >"$work/service.out" 2>"$work/service.err" & pids+=($!)
wait_for_line 30 "listening on" "$work/service.out" || fail "the web service did not start"
export VELORA_SERVICE_ROOT=$(sed -n 's/^velora-service listening on \(http[^ ]*\).*/\1/p' "$work/service.out")
export VELORA_SANDBOX=$work/sandbox

# A first start shows the guide and remembers it; the second goes to the tabs.
"$velora" --headless --seconds 3 2>/dev/null || fail "the first start failed"
# The AR pack counts as downloaded when its file is there (the download's
# own question is an alert, which this test does not answer): the service's
# pack is fetched and unzipped where the download leaves it.
mkdir -p "$VELORA_SANDBOX/Library/Caches/downLoad" "$VELORA_SANDBOX/Documents/DownVRZip.app"
: >"$VELORA_SANDBOX/Library/Caches/downLoad/gs61.zip"
curl -sf -o "$work/gs61.zip" "${VELORA_SERVICE_ROOT%/}/apps/gs61.zip" || fail "the service did not serve the AR pack"
unzip -q -o "$work/gs61.zip" -d "$VELORA_SANDBOX/Documents/DownVRZip.app" || fail "the AR pack did not unzip"
[ -s "$VELORA_SANDBOX/Documents/DownVRZip.app/gs6/target-01.mp4" ] || fail "the AR pack has no target video"

"$velora" 2>"$work/velora.err" & velora_pid=$!; pids+=($velora_pid)
wait_for_line 240 "window open" "$work/velora.err" || fail "no window opened"
wait_for_line 240 "screen RecommendRootVC" "$work/velora.err" || fail "the recommend screen did not show"
window=$(xdotool search --sync --name '^Velora$' | head -n 1)
[ -n "$window" ] || fail "the X server has no window named Velora"

geometry() { xdotool getwindowgeometry --shell "$window" | sed -n 's/^\(X\|Y\|WIDTH\|HEIGHT\)=//p' | paste -sd ' '; }
# The window lies wholly on the display, with the screen's shape ($1 x $2).
fits() {
  read -r x y width height < <(geometry)
  [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + width)) -le $display_width ] && [ $((y + height)) -le $display_height ] &&
    [ $((width * $2)) -eq $((height * $1)) ]
}
fits 375 667 || fail "the portrait window ($(geometry)) does not fit the ${display_width}x${display_height} display"

if [ "$mode" = idle ]; then
  # The process's CPU time over a few seconds while the screen idles (its
  # menu icon animates), three times: the middle one counts.
  ticks() { awk '{print $14 + $15}' "/proc/$velora_pid/stat"; }
  sleep 10  # the replies, pictures and fades of the start settle
  hz=$(getconf CLK_TCK) costs=()
  for _ in 1 2 3; do
    before=$(ticks); sleep 5; after=$(ticks)
    costs+=($(((after - before) * 10000 / (hz * 5))))  # hundredths of a percent of a core
  done
  median=$(printf '%s\n' "${costs[@]}" | sort -n | sed -n 2p)
  echo "idle on the recommend screen: $((median / 100)).$(printf %02d $((median % 100))) % of a core (runs: ${costs[*]})"
  [ "$median" -lt $((limit * 100)) ] || fail "idle costs more than $limit % of a core"
  echo "idle test passed"
  exit 0
fi

# (import waits for a window that has gone: it is given a bound.)
shot() { timeout 20 import -window "$window" "$work/$1.png" 2>/dev/null; }
# "r g b" of the pixel at $2 $3 of the screenshot $1.
pixel() { convert "$work/$1.png" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]\n" info:; }
# The engine's window shows the AR scene: the camera's picture fills it
# (no pixel of the application's white bar at its top, and the picture
# moves from one shot to the next, the camera moving), and the middle
# differs between shots while the target's video plays there.
ar_scene_shown() {
  shot engine || return 1
  read -r width height < <(geometry | cut -d' ' -f3,4)
  read -r r g b < <(pixel engine $((width * 100 / 375)) $((height * 42 / 667)))
  { [ "$r" -lt 230 ] || [ "$g" -lt 230 ] || [ "$b" -lt 230 ]; } || return 1
  sleep 0.5
  shot engine-later || return 1
  moved=$(compare -metric AE -fuzz 5% "$work/engine.png" "$work/engine-later.png" null: 2>&1 | cut -d' ' -f1)
  [ "${moved%.*}" -gt $((width * height / 50)) ]
}
point() { read -r _ _ width height < <(geometry); echo $(($1 * width / $3)) $(($2 * height / $4)); }

# The AR button at the bar's right (337-367 points, the bar 20-64): with the
# pack there and the camera not yet decided, the system asks for the camera
# (its card in the middle over the dimmed screen: not allowed left, allowed
# right, points 53-322 by 282-386, buttons from 342); the press that asked
# opens nothing, and once "allow" is chosen the next press opens the
# engine's window.
shot before-press || fail "no screenshot of the window"
xdotool mousemove --window "$window" $(point 352 42 375 667) click 1
prompt_shown() {
  shot prompt || return 1
  read -r r g b < <(pixel prompt $(point 187 320 375 667)) && [ "$r" -gt 235 ] && [ "$g" -gt 235 ] || return 1
  # The screen around it is dimmed: darker than before the press.
  read -r r0 _ _ < <(pixel before-press $(point 20 320 375 667))
  read -r r1 _ _ < <(pixel prompt $(point 20 320 375 667)) && [ "$r1" -lt "$r0" ]
}
wait_until 30 prompt_shown || fail "the AR entry showed no camera prompt"
[ ! -e "$VELORA_SANDBOX/DevicePrivacy.plist" ] || fail "the camera was decided before the user answered"
xdotool mousemove --window "$window" $(point 256 364 375 667) click 1
wait_until 30 test -e "$VELORA_SANDBOX/DevicePrivacy.plist" || fail "\"allow\" was not kept"
prompt_gone() {
  shot after-allow || return 1
  read -r r0 _ _ < <(pixel before-press $(point 20 320 375 667))
  read -r r1 _ _ < <(pixel after-allow $(point 20 320 375 667)) && [ "$r1" -ge $((r0 - 4)) ]
}
wait_until 30 prompt_gone || fail "the camera prompt stayed after \"allow\""
xdotool mousemove --window "$window" $(point 352 42 375 667) click 1
# "r g b" of the engine's window at a point of the 375 x 667 screen.
engine_pixel() { shot "$1" && pixel "$1" $(point "$2" "$3" 375 667); }
# The about page: its pink title bar over a light page (the splash is pink
# at its top too, but darker lower down).
about_shown() {
  read -r r g b < <(engine_pixel about 100 20) && [ "$r" -gt 200 ] && [ "$g" -lt 100 ] || return 1
  read -r r g b < <(pixel about $(point 20 550 375 667)) && [ "$r" -gt 225 ] && [ "$g" -gt 225 ] && [ "$b" -gt 225 ]
}
# The options menu: its light pink title row over the page's dark background.
menu_shown() {
  read -r r g b < <(engine_pixel menu 100 20) && [ "$r" -gt 240 ] && [ "$g" -gt 195 ] && [ "$g" -lt 225 ] || return 1
  read -r r g b < <(pixel menu $(point 187 560 375 667)) && [ "$r" -lt 60 ] && [ "$g" -lt 60 ] && [ "$b" -lt 70 ]
}
# The splash, then the about page; its start button (bottom middle) opens
# the camera view.
wait_until 120 about_shown || fail "the engine's window did not show the AR scene's about page on the press after \"allow\""
grep -q "<integer>3</integer>" "$VELORA_SANDBOX/DevicePrivacy.plist" 2>/dev/null ||
  fail "the device did not keep the camera's permission"
xdotool mousemove --window "$window" $(point 187 640 375 667) click 1
wait_until 60 ar_scene_shown || fail "the about page's start did not show the AR scene's camera picture"
# The target's video is found and played from the unzipped pack.
if grep -q "video file not found" "$work/velora.err"; then
  fail "the AR scene did not find the pack's video: $(grep -m 1 'video file not found' "$work/velora.err")"
fi
# The engine started without an error: it found the managed classes its
# scripting layer asks for (the program carries the engine's script API) and
# the built-in resources it falls back to.
if grep -q "engine error:" "$work/velora.err"; then
  fail "the engine reported errors: $(grep -m 3 'engine error:' "$work/velora.err")"
fi
# A click on the camera view opens the menu (half a second later, when it
# has not become a double click); its close button at the bottom closes it.
xdotool mousemove --window "$window" $(point 187 300 375 667) click 1
wait_until 10 menu_shown || fail "a click on the camera view did not open the options menu"
xdotool mousemove --window "$window" $(point 187 636 375 667) click 1
wait_until 10 ar_scene_shown || fail "the menu's close button did not bring the camera picture back"
# A drag is the engine's touch too: it ends as a tap, which opens the menu.
xdotool mousemove --window "$window" $(point 100 500 375 667) mousedown 1 \
  mousemove --window "$window" $(point 150 450 375 667) mousemove --window "$window" $(point 200 400 375 667) mouseup 1
wait_until 10 menu_shown || fail "a drag on the camera view did not end as a tap that opens the menu"
kill -0 "$velora_pid" 2>/dev/null || fail "the program ended after a touch on the engine's window"
if grep -q "engine error:" "$work/velora.err"; then
  fail "the engine reported errors while drawing its screens: $(grep -m 3 'engine error:' "$work/velora.err")"
fi

# Escape is the scene's back key (at most once a second): the menu closes,
# then the camera view gives way to the about page, and from there the
# application's window is in front again (its white bar at the top, left
# of the title).
xdotool key Escape
wait_until 10 ar_scene_shown || fail "Escape did not close the menu"
sleep 1
xdotool key Escape
wait_until 10 about_shown || fail "Escape in the camera view did not go back to the about page"
sleep 1
xdotool key Escape
application_back() {
  shot application || return 1
  read -r r g b < <(pixel application $(point 100 42 375 667)) && [ "$r" -gt 230 ] && [ "$g" -gt 230 ]
}
wait_until 30 application_back || fail "Escape on the about page did not bring the application's window back"

# The first item (a 360-degree video), then its play button: the player
# turns the window to landscape.
xdotool mousemove --window "$window" $(point 187 170 375 667) click 1
wait_for_line 60 "screen VideoViewController" "$work/velora.err" || fail "the item showed no detail screen"
sleep 2
xdotool mousemove --window "$window" $(point 187 158 375 667) click 1
landscape() { read -r _ _ width height < <(geometry); [ "$width" -gt "$height" ]; }
wait_until 60 landscape || fail "the player did not turn the window to landscape ($(geometry))"
fits 667 375 || fail "the landscape window ($(geometry)) does not fit the ${display_width}x${display_height} display"

# The picture fills the window: hardly a pixel is black.
filled() {
  shot player || return 1
  lit=$(convert "$work/player.png" -colorspace gray -threshold 6% -format "%[fx:mean]" info:)
  awk -v lit="$lit" 'BEGIN { exit !(lit > 0.97) }'
}
wait_until 60 filled || fail "the player's picture does not fill the window (lit part $lit)"
echo "the player's picture: lit part $lit of the window"

# Its red tells the longitude: a drag across the middle turns the view,
# and the middle's red changes with it (240 points are 48 degrees at the
# view's 75-degree field of view: 34 steps of red). The patch is taken just
# above the equator's grid line.
middle_red() {
  shot "$1" || return 1
  read -r _ _ width height < <(geometry)
  convert "$work/$1.png" -crop 31x9+$((width / 2 - 15))+$((height / 2 - 20)) -format "%[fx:int(255*mean.r)]" info:
}
before=$(middle_red before-drag)
xdotool mousemove --window "$window" $(point 220 187 667 375) mousedown 1
for x in 260 300 340 380 420 460; do xdotool mousemove --window "$window" $(point $x 187 667 375); sleep 0.05; done
xdotool mouseup 1
sleep 1
after=$(middle_red after-drag)
turned=$((after > before ? after - before : before - after))
[ "$turned" -ge 10 ] || fail "a drag did not turn the 360-degree view (red in the middle $before, then $after)"
echo "the drag turned the view: red in the middle $before, then $after"

kill -0 "$velora_pid" 2>/dev/null || fail "the program ended"
echo "engine window test passed"
