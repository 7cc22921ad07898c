#!/usr/bin/env bash
# velora exits 0 after --seconds (its engine console in the log file, not
# on the terminal), exits 0 on SIGINT and SIGTERM, and refuses
# bad arguments with status 2. A start under the sanitizers on a busy machine
# takes many seconds: each wait is for the event itself, bounded only to catch
# a hang (bound seconds in VELORA_PROCESS_BOUND, default 240).
set -u
velora=$1
sandbox=$(mktemp -d)
trap 'rm -rf "$sandbox"' EXIT
export VELORA_SANDBOX=$sandbox
# The program opens a window when a display is named; these runs are headless.
unset DISPLAY WAYLAND_DISPLAY
# Nor do they play sound on a desktop that has a sound device.
export VELORA_SOUND=off
bound=${VELORA_PROCESS_BOUND:-240}
passed=0 failed=0
check() { if [ "$2" = "$3" ]; then passed=$((passed + 1)); else echo "FAIL: $1: got $2, want $3"; failed=$((failed + 1)); fi; }

timeout "$bound" "$velora" --seconds 0.2 >"$sandbox/terminal.txt" 2>&1; check "--seconds" $? 0
# The engine's console (the shell's lifecycle lines among it) goes to the
# log, not to the terminal; the terminal says which sound output was chosen.
grep -q -- "-> applicationDidFinishLaunching()" "$sandbox/velora.log"; check "engine console in the log" $? 0
grep -q -- "-> applicationDidFinishLaunching()" "$sandbox/terminal.txt"; check "engine console not on the terminal" $? 1
grep -q "sound to the null sink (VELORA_SOUND=off)" "$sandbox/terminal.txt"; check "null sink chosen" $? 0

for sig in INT TERM; do
  log=$(mktemp)
  "$velora" 2>"$log" & pid=$!
  # Follows the log until "started" appears, the program ends, or the bound.
  timeout "$bound" grep -q -m1 started <(tail -n +1 -f --pid=$pid "$log"); check "SIG$sig: started" $? 0
  kill -s $sig $pid
  # A program that does not end on the signal is killed and fails the check.
  timeout "$bound" tail --pid=$pid -f /dev/null || kill -s KILL $pid
  wait $pid; check "SIG$sig" $? 0
  rm -f "$log"
done

# An engine that cannot start ends the process (status 1); its reason is in
# the log, and the terminal still says why the program ended.
mkdir "$sandbox/empty-bundle"
VELORA_BUNDLE=$sandbox/empty-bundle timeout "$bound" "$velora" --headless --seconds 5 >"$sandbox/failed.txt" 2>&1
check "failed engine start" $? 1
grep -q 'ended by the engine after "engine intialization failed"' "$sandbox/failed.txt"; check "failed start on the terminal" $? 0

timeout "$bound" "$velora" --seconds abc 2>/dev/null; check "bad --seconds" $? 2
timeout "$bound" "$velora" --frobnicate 2>/dev/null; check "unknown argument" $? 2
[ -d "$sandbox/Documents" ]; check "sandbox folders" $? 0

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
