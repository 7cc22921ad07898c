/*
 * Judges a segment by walking its transport packets and following the continuity counter of each
 * PID. `tsTailCounters` collects the counters one segment ends with, in the form the check of the
 * next one takes as `before`. `peerCopyRejection` combines length, structure, continuity and
 * digest, and stops at the first that fails.
 */
#include "live/PeerCopyCheck.h"

#include "platform/foundation/Crypto.h"

#include <array>
#include <string_view>
#include <strings.h>

namespace {

constexpr uint8_t kSyncByte = 0x47;
constexpr uint16_t kNullPid = 0x1FFF;
// PIDs are 13 bits wide, so the table has a slot for every value a packet can carry.
constexpr size_t kPidCount = 8192;

}  // namespace

bool mpegTsStructureValid(const uint8_t* data, size_t size, const TsCounters* before) {
    if (!data || size == 0 || size % kTsPacketSize != 0) return false;
    // -1: PID not seen yet. The first packet of each PID sets its counter
    // unless the previous segment's last one is known.
    std::array<int8_t, kPidCount> last;
    last.fill(-1);
    if (before)
        for (const auto& [pid, counter] : *before)
            if (pid < kPidCount) last[pid] = static_cast<int8_t>(counter & 0x0F);
    for (size_t at = 0; at < size; at += kTsPacketSize) {
        const uint8_t* packet = data + at;
        if (packet[0] != kSyncByte) return false;
        // Low five bits of the second byte, then the whole third: hexadecimal 41 00 gives PID 256.
        const uint16_t pid = static_cast<uint16_t>(((packet[1] & 0x1F) << 8) | packet[2]);
        if (pid == kNullPid) continue;
        const uint8_t control = (packet[3] >> 4) & 0x3;
        const int8_t counter = static_cast<int8_t>(packet[3] & 0x0F);
        const bool hasPayload = (control & 0x1) != 0;
        const bool hasAdaptation = (control & 0x2) != 0;
        // Byte 5 holds the adaptation flags only when the field's length in byte 4 is above zero,
        // hence that test first.
        const bool discontinuity = hasAdaptation && packet[4] > 0 && (packet[5] & 0x80) != 0;
        int8_t& previous = last[pid];
        if (previous >= 0 && !discontinuity) {
            // Without payload the counter stays; with it, it advances by one,
            // or repeats once for a duplicate packet.
            const int8_t expected = hasPayload ? static_cast<int8_t>((previous + 1) & 0x0F) : previous;
            // The counter wraps at four bits: after 15 a payload packet may carry 0, or 15 again
            // as a duplicate.
            if (counter != expected && !(hasPayload && counter == previous)) return false;
        }
        // A signalled discontinuity skips the comparison but still sets the base for the PID's
        // next packet.
        previous = counter;
    }
    return true;
}

TsCounters tsTailCounters(const uint8_t* data, size_t size) {
    std::array<int8_t, kPidCount> last;
    last.fill(-1);
    // Null data gives an empty list, and a partial packet at the end is left out.
    for (size_t at = 0; data && at + kTsPacketSize <= size; at += kTsPacketSize) {
        const uint8_t* packet = data + at;
        const uint16_t pid = static_cast<uint16_t>(((packet[1] & 0x1F) << 8) | packet[2]);
        if (pid != kNullPid) last[pid] = static_cast<int8_t>(packet[3] & 0x0F);
    }
    TsCounters counters;
    for (size_t pid = 0; pid < kPidCount; ++pid)
        if (last[pid] >= 0) counters.emplace_back(static_cast<uint16_t>(pid), static_cast<uint8_t>(last[pid]));
    return counters;
}

const char* peerCopyRejection(const uint8_t* data, size_t size, const PeerCopyExpectation& expected) {
    if (expected.length != 0 && size != expected.length) return "size differs from the CDN's";
    // Checked first without the earlier counters, so that a damaged copy and a whole one that does
    // not follow on get different reasons.
    if (!mpegTsStructureValid(data, size)) return "not a whole transport stream";
    if (expected.before && !mpegTsStructureValid(data, size, &*expected.before))
        return "does not continue the previous segment";
    if (!expected.md5.empty()) {
        const std::string digest = Crypto::md5Hex(std::string_view(reinterpret_cast<const char*>(data), size));
        if (strcasecmp(digest.c_str(), expected.md5.c_str()) != 0) return "digest differs from the playlist's";
    }
    return nullptr;
}
