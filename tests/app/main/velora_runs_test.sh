#!/usr/bin/env bash
# make run as a person uses it over more than one run, in its window under a
# virtual X server (Xvfb) and driven through the X server: tools/run starts
# the stand-in service and the program on one sandbox each time. The first
# start names the guide; a wrong password prints what the service said; a
# newcomer registers with the code from the stand-in's outbox; a 4K download
# cut by the stand-in in the first run is resumed from the download list in
# the second run, against the service at the same address, and the finished
# file is byte for byte the service's.
# Usage: velora_runs_test.sh TOOLS_RUN VELORA SERVICE
set -u
run=$1 velora=$2 service=$3
work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
export VELORA_SOUND=off  # no sound from the tests on a desktop that has a device
fail() {
  [ -n "${window:-}" ] && import -window "$window" "$work/at-failure.png" 2>/dev/null
  [ -n "${VELORA_KEEP:-}" ] && cp -r "$work" "$VELORA_KEEP"
  echo "FAIL: $*"; echo "--- make run:"; tail -n 40 "$work/run.out" 2>/dev/null; exit 1
}
source "$(dirname "$0")/wait_for_lines.sh"
# Waits up to $1 seconds until the command after it succeeds.
wait_until() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.3
  done
}

Xvfb -displayfd 3 -screen 0 1000x1440x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.err" & pids+=($!)
wait_for_line 30 . "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.err")"
export DISPLAY=:$(head -n 1 "$work/display")

# A build folder of this test's own for tools/run: the programs under test,
# and the videos made into it.
mkdir -p "$work/build/bin"
ln -s "$velora" "$work/build/bin/velora"
ln -s "$service" "$work/build/bin/velora-service"
export VELORA_SANDBOX=$work/sandbox
port_file=$VELORA_SANDBOX/velora-service.port

# Starts make run's program in its window; $1 names the run.
start_run() {
  : >"$work/run.out"
  "$run" "$work/build" >"$work/run.out" 2>&1 & run_pid=$!; pids+=($run_pid)
  wait_for_line 240 "window open" "$work/run.out" || fail "$1: no window opened"
  window=$(xdotool search --sync --name '^Velora$' | head -n 1)
  [ -n "$window" ] || fail "$1: the X server has no window named Velora"
  read -r width height < <(xdotool getwindowgeometry --shell "$window" | sed -n 's/^WIDTH=//p; s/^HEIGHT=//p' | paste -sd ' ')
  root=$(sed -n 's/^tools\/run: web service at \(http[^ ]*\) .*/\1/p' "$work/run.out")
  root=${root%/}
}
# Ends it as Ctrl-C would: the program, then tools/run with its service.
stop_run() {
  local program
  program=$(pgrep -P "$run_pid" -x velora)
  [ -n "$program" ] && kill -INT "$program"
  wait "$run_pid" 2>/dev/null
}
# Screen points (375 x 667 upright) to window pixels; a click there.
px() { echo $(($1 * width / 375)) $(($2 * height / 667)); }
tap() { xdotool mousemove --window "$window" $(px "$1" "$2") click 1; sleep 0.5; }
type_at() { tap "$1" "$2"; xdotool type --delay 40 "$3"; sleep 0.3; }

# The first run: the first start shows the guide, and the terminal says so.
start_run "the first run"
wait_for_line 120 "screen GuideVC" "$work/run.out" || fail "the first start named no guide"
grep -q "screen RecommendRootVC" "$work/run.out" && fail "the first start named the recommend screen under the guide"
[ -s "$port_file" ] || fail "the service's port was not saved in the sandbox"
first_root=$root
# Two swipes to the guide's last page, its button, then a tap on the hint.
for _ in 1 2; do
  xdotool mousemove --window "$window" $(px 300 350) mousedown 1
  for x in 250 200 150 100 50; do xdotool mousemove --window "$window" $(px $x 350); sleep 0.03; done
  xdotool mouseup 1; sleep 1
done
tap 187 606
wait_for_line 60 "screen RecommendRootVC" "$work/run.out" || fail "the guide's button showed no recommend screen"
wait_for_line 60 "request VideoHandler/Recommend: ok" "$work/run.out" || fail "the recommend list did not load"
tap 187 450

# The stand-in cuts the first item's 4K video after 100000 bytes.
curl -sf -d 'path=videos/1001-4k.mp4&kind=cut&bytes=100000' "$first_root/_control/file-fault" >/dev/null ||
  fail "the service took no file fault"
tap 187 170
wait_for_line 60 "screen VideoViewController" "$work/run.out" || fail "the first item showed no detail screen"
sleep 1
# The download button (top right), 4K; signed out, the alert's 登录.
tap 355 42
tap 271 333
sleep 1
tap 256 374
wait_for_line 60 "screen RegisterLoginRootViewController" "$work/run.out" || fail "登录 showed no sign-in screen"
# No account yet: the sign-in is refused with the service's words.
type_at 150 103 13800000000
type_at 150 144 secret12
tap 187 226
wait_for_line 60 "error: not signed in: 账号或密码错误" "$work/run.out" ||
  fail "a refused sign-in did not print what the service answered"
# 注册 (top right): the number, 获取验证码, the code from the outbox.
tap 345 46
type_at 150 103 13800000000
tap 316 103
wait_for_line 60 "request MembersHandler/SendMsg: ok" "$work/run.out" || fail "no verification code was sent"
code=$(curl -sf "$first_root/_control/outbox?useraccounts=13800000000" | sed -n 's/.*"messagecode":"\([0-9]*\)".*/\1/p')
[ -n "$code" ] || fail "the outbox has no code"
type_at 150 144 "$code"
type_at 150 185 secret12
type_at 150 226 secret12
tap 187 308
wait_for_line 60 "request MembersHandler/reg: ok" "$work/run.out" || fail "the registration was not sent"
wait_for_count 60 "screen VideoViewController" 2 "$work/run.out" || fail "the registration did not go back to the detail"
sleep 1
# The quality choice still counts as open from before the sign-in: a press
# closes it, the next opens it. Its 4K button is red.
four_k_shown() {
  timeout 20 import -window "$window" "$work/detail.png" 2>/dev/null || return 1
  read -r r g b < <(convert "$work/detail.png" -format \
    "%[fx:int(255*p{$(px 271 333 | tr ' ' ',')}.r)] %[fx:int(255*p{$(px 271 333 | tr ' ' ',')}.g)] 0\n" info:)
  [ "$r" -gt 200 ] && [ "$g" -lt 120 ]
}
tap 355 42
if ! wait_until 3 four_k_shown; then
  tap 355 42
  wait_until 10 four_k_shown || fail "the download button showed no quality choice"
fi
tap 271 333
temp=$VELORA_SANDBOX/tmp/1001-4k.temp
cut_there() { [ "$(stat -c %s "$temp" 2>/dev/null)" = 100000 ]; }
wait_until 60 cut_there || fail "the cut download left no 100000-byte temporary file ($(ls -la "$VELORA_SANDBOX/tmp"))"
sleep 1
stop_run
cut_there || fail "the cut download's temporary file changed when the run ended"

# The second run: the same address, the download resumed from the list.
start_run "the second run"
[ "$root" = "$first_root" ] || fail "the second run's service is at $root, the first's was at $first_root"
wait_for_line 120 "screen RecommendRootVC" "$work/run.out" || fail "the second run showed no recommend screen"
tap 312 642
wait_for_line 60 "screen MineRootVC" "$work/run.out" || fail "the mine tab did not show"
sleep 1
tap 187 404
wait_for_line 60 "screen DownSingleController" "$work/run.out" || fail "我的下载 showed no download list"
sleep 1
tap 93 86
done_file=$VELORA_SANDBOX/Library/Caches/downLoad/1001-4k.mp4
wait_until 60 test -s "$done_file" || fail "全部开始 did not finish the download"
curl -sf -o "$work/served.mp4" "$root/videos/1001-4k.mp4" || fail "the service did not serve the video"
cmp "$done_file" "$work/served.mp4" || fail "the resumed download differs from the service's file"
grep -q "GET /videos/1001-4k.mp4 -> 206" "$VELORA_SANDBOX/velora-service.log" ||
  fail "the second run fetched the whole file again instead of the rest"
[ ! -e "$temp" ] || fail "the temporary file is left after the download finished"
stop_run
echo "runs test passed"
