#include "live/PeerCopyCheck.h"

#include "platform/foundation/Crypto.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// A transport stream of `packets` packets cycling over the PIDs, each
// counter continuing from `start`.
std::vector<uint8_t> transportStream(size_t packets, const std::vector<uint16_t>& pids, uint8_t start = 0) {
    std::vector<uint8_t> bytes(packets * kTsPacketSize, 0xFF);
    for (size_t i = 0; i < packets; ++i) {
        uint8_t* packet = bytes.data() + i * kTsPacketSize;
        const uint16_t pid = pids[i % pids.size()];
        packet[0] = 0x47;
        packet[1] = static_cast<uint8_t>(pid >> 8);
        packet[2] = static_cast<uint8_t>(pid);
        packet[3] = static_cast<uint8_t>(0x10 | ((start + i / pids.size()) & 0x0F));  // payload only
    }
    return bytes;
}

}  // namespace

TEST(PeerCopyCheck, TransportStreamStructure) {
    const auto good = transportStream(40, {0x100, 0x101});
    EXPECT_TRUE(mpegTsStructureValid(good.data(), good.size()));
    auto cases = std::vector<std::pair<const char*, std::vector<uint8_t>>>{};
    auto partial = good;
    partial.pop_back();
    cases.emplace_back("a partial packet", partial);
    auto lostSync = good;
    lostSync[5 * kTsPacketSize] = 0x48;
    cases.emplace_back("a missing sync byte", lostSync);
    auto skipped = good;
    skipped[6 * kTsPacketSize + 3] = 0x1F;  // PID 0x100's counter jumps to 15
    cases.emplace_back("a counter that skips", skipped);
    cases.emplace_back("nothing", std::vector<uint8_t>{});
    for (const auto& [name, bytes] : cases) EXPECT_FALSE(mpegTsStructureValid(bytes.data(), bytes.size())) << name;

    auto duplicate = transportStream(3, {0x100});
    duplicate[2 * kTsPacketSize + 3] = duplicate[kTsPacketSize + 3];  // one packet repeated
    EXPECT_TRUE(mpegTsStructureValid(duplicate.data(), duplicate.size()));
    auto restarted = good;
    uint8_t* packet = restarted.data() + 38 * kTsPacketSize;  // PID 0x100's last packet
    packet[3] = 0x3F;                                         // adaptation field and payload, counter 15
    packet[4] = 1;                                            // adaptation field length
    packet[5] = 0x80;                                         // discontinuity indicator
    EXPECT_TRUE(mpegTsStructureValid(restarted.data(), restarted.size()));
}

TEST(PeerCopyCheck, ACopyMustContinueThePreviousSegmentAndMatchWhatIsKnown) {
    const auto previous = transportStream(10, {0x100, 0x101});
    const TsCounters tail = tsTailCounters(previous.data(), previous.size());
    ASSERT_EQ(tail, (TsCounters{{0x100, 4}, {0x101, 4}}));
    const auto next = transportStream(10, {0x100, 0x101}, 5);
    const auto later = transportStream(10, {0x100, 0x101}, 10);  // a segment further on: same size, valid alone
    PeerCopyExpectation expected;
    expected.length = next.size();
    expected.before = tail;
    EXPECT_EQ(peerCopyRejection(next.data(), next.size(), expected), nullptr);
    EXPECT_STREQ(peerCopyRejection(later.data(), later.size(), expected), "does not continue the previous segment");
    expected.length = next.size() + kTsPacketSize;
    EXPECT_STREQ(peerCopyRejection(next.data(), next.size(), expected), "size differs from the CDN's");
    expected.length = 0;
    expected.md5 = Crypto::md5Hex(std::string(later.begin(), later.end()));
    EXPECT_STREQ(peerCopyRejection(next.data(), next.size(), expected), "digest differs from the playlist's");
    std::vector<uint8_t> noise(next.size());
    std::mt19937 random(7);
    for (uint8_t& byte : noise) byte = static_cast<uint8_t>(random());
    EXPECT_NE(peerCopyRejection(noise.data(), noise.size(), PeerCopyExpectation{}), nullptr);
}
