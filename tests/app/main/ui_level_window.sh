# Sourced by the tests that run make run's program in its window under a
# virtual X server (Xvfb) on a test bundle whose first level is a UI level
# (written at build time by the engine's data writer), driven through the X
# server with xdotool as a person would. Before sourcing, set velora,
# service and bundle; ui_level_window_open then starts the server, the
# stand-in service and the program and presses the AR entry, whose engine
# window shows the bundle's first level; the helpers below read the window.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
pids=()
velora_pid=
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
export VELORA_SOUND=off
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

geometry() { xdotool getwindowgeometry --shell "$window" | sed -n 's/^\(X\|Y\|WIDTH\|HEIGHT\)=//p' | paste -sd ' '; }
# The window's pixel of the screen's point ($1, $2) of 375 x 667.
point() { read -r _ _ width height < <(geometry); echo $(($1 * width / 375)) $(($2 * height / 667)); }
# (import waits for a window that has gone: it is given a bound.)
shot() { timeout 20 import -window "$window" "$work/$1.png" 2>/dev/null; }
# "r g b" of the pixel at $2 $3 of the screenshot $1.
pixel() { convert "$work/$1.png" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]\n" info:; }
# The colour at the window's point ($2, $3 in points) of shot $1 is near
# r g b ($4 $5 $6), within 24 a channel.
near() {
  read -r r g b < <(pixel "$1" $(point "$2" "$3"))
  local d
  for d in $((r - $4)) $((g - $5)) $((b - $6)); do [ "${d#-}" -le 24 ] || return 1; done
}
# Fails when the engine reported an error.
no_engine_errors() {
  if grep -q "engine error:" "$work/velora.err"; then
    fail "the engine reported errors: $(grep -m 3 'engine error:' "$work/velora.err")"
  fi
}

ui_level_window_open() {
  [ -s "$bundle/Data/globalgamemanagers" ] || fail "the test bundle $bundle has no engine data"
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
  # counts as downloaded when its file is there, so the AR entry asks nothing,
  # and the camera was allowed at an earlier launch (the device keeps that
  # choice in the sandbox's root), so the system does not ask either.
  "$velora" --headless --seconds 3 2>/dev/null || fail "the first start failed"
  printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' '<plist version="1.0">' \
    '<dict><key>vide</key><integer>3</integer></dict>' '</plist>' >"$VELORA_SANDBOX/DevicePrivacy.plist"
  mkdir -p "$VELORA_SANDBOX/Library/Caches/downLoad" "$VELORA_SANDBOX/Documents/DownVRZip.app"
  : >"$VELORA_SANDBOX/Library/Caches/downLoad/gs61.zip"
  curl -sf -o "$work/gs61.zip" "${VELORA_SERVICE_ROOT%/}/apps/gs61.zip" || fail "the service did not serve the AR pack"
  unzip -q -o "$work/gs61.zip" -d "$VELORA_SANDBOX/Documents/DownVRZip.app" || fail "the AR pack did not unzip"

  "$velora" 2>"$work/velora.err" & velora_pid=$!; pids+=($velora_pid)
  wait_for_line 240 "window open" "$work/velora.err" || fail "no window opened"
  wait_for_line 240 "screen RecommendRootVC" "$work/velora.err" || fail "the recommend screen did not show"
  window=$(xdotool search --sync --name '^Velora$' | head -n 1)
  [ -n "$window" ] || fail "the X server has no window named Velora"

  # The AR button at the bar's right opens the engine's window on the
  # bundle's first level.
  xdotool mousemove --window "$window" $(point 352 42) click 1
}
