#!/usr/bin/env bash
# velora exits 0 after --seconds, exits 0 on SIGINT and SIGTERM, and refuses
# bad arguments with status 2.
set -u
velora=$1
sandbox=$(mktemp -d)
trap 'rm -rf "$sandbox"' EXIT
export VELORA_SANDBOX=$sandbox
# The program opens a window when a display is named; these runs are headless.
unset DISPLAY WAYLAND_DISPLAY
passed=0 failed=0
check() { if [ "$2" = "$3" ]; then passed=$((passed + 1)); else echo "FAIL: $1: got $2, want $3"; failed=$((failed + 1)); fi; }

"$velora" --seconds 0.2 2>/dev/null; check "--seconds" $? 0

for sig in INT TERM; do
  log=$(mktemp)
  "$velora" 2>"$log" & pid=$!
  for _ in $(seq 100); do grep -q started "$log" && break; sleep 0.05; done
  kill -s $sig $pid
  wait $pid; check "SIG$sig" $? 0
  rm -f "$log"
done

"$velora" --seconds abc 2>/dev/null; check "bad --seconds" $? 2
"$velora" --frobnicate 2>/dev/null; check "unknown argument" $? 2
[ -d "$sandbox/Documents" ]; check "sandbox folders" $? 0

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
