#!/usr/bin/env bash
# Runs make-engine-data into a folder of its own: it ends with status 0,
# writes the data folder's files and says nothing on either output (its
# behaviours are filled, not run: no graphic asks for the UI's material, no
# video player for its plugin).
set -euo pipefail
program=${1:?usage: engine_data_program_test.sh path/to/make-engine-data}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    echo "--- what make-engine-data printed:" >&2
    cat "$work/out" >&2 || true
    exit 1
}

status=0
timeout 240 "$program" "$work/Data" >"$work/out" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "make-engine-data ended with status $status"
for file in globalgamemanagers level0 sharedassets0.assets "kovex default resources" Raw/ar/StarCards.dat; do
    [ -s "$work/Data/$file" ] || fail "no $file in the written folder"
done
[ ! -s "$work/out" ] || fail "make-engine-data printed $(wc -l <"$work/out") lines"
echo "make-engine-data wrote its folder and printed nothing"
