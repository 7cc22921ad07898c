#!/usr/bin/env bash
# The live demo plays its stream through the proxy byte-exact against the
# CDN's copy, with segments served from the proxy's cache (fetched from the
# peer and from the CDN) and straight from the CDN, all counted in its
# output; the proxy's standard output carries only the local URL (the demo
# checks that). velora-live shows its usage on --help and refuses a bad
# argument with a message on standard error, nothing on standard output.
# Usage: live_demo_test.sh LIVE_DEMO BUILD_DIR
set -u
demo=$1 build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; echo "--- the demo's output:"; cat "$work/demo.out" 2>/dev/null; exit 1; }

"$build/bin/velora-live" --help >"$work/help.out" 2>"$work/help.err" || fail "velora-live --help failed"
grep -q "^usage: velora-live URL" "$work/help.out" || fail "--help printed no usage: $(cat "$work/help.out")"
for bad in --port stream.m3u8 ftp://example/x.m3u8; do
  "$build/bin/velora-live" "$bad" >"$work/bad.out" 2>"$work/bad.err"
  status=$?
  [ "$status" -eq 2 ] || fail "velora-live $bad ended with $status, not 2"
  [ ! -s "$work/bad.out" ] || fail "velora-live $bad wrote on standard output: $(cat "$work/bad.out")"
  grep -qF -- "$bad is not an http:// stream URL" "$work/bad.err" || fail "velora-live $bad said: $(cat "$work/bad.err")"
done

"$demo" "$build" 10 >"$work/demo.out" 2>&1 || fail "the demo failed"
grep -q "byte-exact with the CDN's copy ([0-9]* bytes): yes" "$work/demo.out" || fail "the stream did not play byte-exact"
counts=$(grep "the proxy reported" "$work/demo.out") || fail "the demo printed no counts"
number() { sed -n "s/.*[^0-9]\([0-9][0-9]*\) $1.*/\1/p" <<<"$counts"; }
cache=$(number "segment requests answered from its cache")
peer=$(number "of the segments fetched from the peer")
cdn=$(number "from the CDN)")
direct=$(number "passed straight to the CDN")
echo "segments: $cache from the cache ($peer from the peer, $cdn from the CDN), $direct straight from the CDN"
[ "${peer:-0}" -gt 0 ] || fail "no segment came from the peer"
[ "${cdn:-0}" -gt 0 ] || fail "no segment came from the CDN into the cache"
[ $((peer + cdn)) -eq "${cache:-0}" ] || fail "the cache's segments ($cache) are not the peer's and the CDN's"
# Every segment reached the player once: from the cache or straight from the CDN.
[ $((cache + direct)) -eq 10 ] || fail "$cache + $direct segment answers for the 10 segments"
echo "live demo test passed"
