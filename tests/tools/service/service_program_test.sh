#!/usr/bin/env bash
# Runs velora-service as `make run` does: starts it on a free port, reads
# the address it prints, makes signed requests with curl (the signature
# computed here with md5sum), checks the replies and stops it with SIGTERM.
# Every wait is bounded, generously: a start under the sanitizers on a busy
# machine is slow, not failed. The service is killed whatever happens.
set -euo pipefail
program=${1:?usage: service_program_test.sh path/to/velora-service}

work=$(mktemp -d)
server=""
cleanup() {
    if [ -n "$server" ] && kill -0 "$server" 2>/dev/null; then
        kill -KILL "$server" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    echo "--- service log:" >&2
    cat "$work/log" >&2 || true
    exit 1
}

mkfifo "$work/out"
"$program" --port 0 --app-id testappid --sign-key testsigningkey >"$work/out" 2>"$work/log" &
server=$!
exec 3<"$work/out"
read -r -t 240 -u 3 line || fail "no address line within 240 s"
[[ $line =~ ^velora-service\ listening\ on\ (http://127\.0\.0\.1:[0-9]+/)$ ]] || fail "unexpected line: $line"
root=${BASH_REMATCH[1]}

md5() { printf '%s' "$1" | md5sum | cut -d' ' -f1; }
d=$(md5 testsigningkey)
# Keys in numeric-search order: "chid" before "page".
sign=$(md5 "${d}chid2page1${d}" | tr 'a-f' 'A-F')
post() {
    curl -sS --max-time 120 "${root}services/_Interface/VideoHandler/Column" \
        --data-urlencode "timestamp=$(date +%s)" --data-urlencode "appid=testappid" \
        --data-urlencode "v=2.1.0" --data-urlencode "sign=$1" --data-urlencode "mac=Simulator" \
        --data-urlencode "chid=2" --data-urlencode "page=1"
}
reply=$(post "$sign") || fail "the signed request failed"
[[ $reply == *'"code":200'* && $reply == *'"columnlist":[{'* ]] || fail "signed request answered: $reply"
reply=$(post "0${sign:1}") || fail "the wrongly signed request failed"
[[ $reply == *'"code":403'* ]] || fail "wrong signature answered: $reply"

status=$(curl -sS --max-time 120 -r 0-9 -o "$work/head" -w '%{http_code}' "${root}apps/gs61.zip") || fail "no AR pack"
[ "$status" = 206 ] && [ "$(stat -c %s "$work/head")" = 10 ] || fail "range of the AR pack: status $status"

kill -TERM "$server"
rc=0
wait "$server" || rc=$?
server=""
[ "$rc" = 0 ] || fail "the service ended with $rc after SIGTERM"
echo "velora-service program test passed"
