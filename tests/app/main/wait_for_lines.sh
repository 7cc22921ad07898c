# Sourced by the window tests: bounded waits for the lines a program writes.
# Waits up to $1 seconds for at least $3 lines matching $2 in file $4.
wait_for_count() {
  local deadline=$((SECONDS + $1))
  while [ $SECONDS -lt $deadline ]; do
    [ "$(grep -c -- "$2" "$4" 2>/dev/null)" -ge "$3" ] && return 0
    sleep 0.2
  done
  return 1
}
wait_for_line() { wait_for_count "$1" "$2" 1 "$3"; }
