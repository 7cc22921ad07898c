// What a peer's copy of a segment must pass before it is served or cached.
// A peer is any client the tracker lists, so its bytes are outside data:
// the copy must have the size the CDN gives for the segment (when the CDN
// or the playlist says), be whole MPEG-TS (a sync byte every 188 bytes,
// each PID's continuity counter advancing), and match the digest the
// playlist offers, when it offers one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

inline constexpr size_t kTsPacketSize = 188;

// The continuity counter each PID ended with, in PID order.
using TsCounters = std::vector<std::pair<uint16_t, uint8_t>>;

// Sync bytes and continuity counters of a whole transport stream. Empty
// data, a partial packet, a missing sync byte or a counter that skips
// (outside a signalled discontinuity) fails. With `before`, the counters
// the previous segment of the same stream ended with, each PID must also
// continue from there: a live stream's segments are cut from one stream,
// so another segment's bytes do not fit.
bool mpegTsStructureValid(const uint8_t* data, size_t size, const TsCounters* before = nullptr);
// The counters a (valid) stream ends with.
TsCounters tsTailCounters(const uint8_t* data, size_t size);

struct PeerCopyExpectation {
    uint64_t length = 0;               // 0: not known
    std::string md5;                   // empty: none offered (32 hexadecimal digits otherwise)
    std::optional<TsCounters> before;  // the previous segment's, when it is known and continuous
};

// Why a copy was refused, for the debug log; null when it passed.
const char* peerCopyRejection(const uint8_t* data, size_t size, const PeerCopyExpectation& expected);
