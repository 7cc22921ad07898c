#include "platform/net/BandwidthMeter.h"

#include <gtest/gtest.h>

namespace {

constexpr std::int64_t kSecond = 1000000000;

TEST(BandwidthMeter, AveragesTheLastSecondsAndForgetsOlderOnes) {
    BandwidthMeter meter;
    const std::int64_t start = 1000 * kSecond;
    EXPECT_EQ(meter.averageBytesPerSecond(start), 0u);
    // 1 MiB in each of the first two seconds.
    meter.addBytes(1 << 20, start);
    EXPECT_EQ(meter.averageBytesPerSecond(start + kSecond / 2), 1u << 20);
    meter.addBytes(1 << 20, start + kSecond + 1);
    EXPECT_EQ(meter.averageBytesPerSecond(start + kSecond + 2), 1u << 20);
    // Two idle seconds later the average counts them.
    EXPECT_EQ(meter.averageBytesPerSecond(start + 3 * kSecond), (2u << 20) / 4);
    // Once the busy seconds have left the window, nothing is left.
    EXPECT_EQ(meter.averageBytesPerSecond(start + 10 * kSecond), 0u);
    meter.addBytes(500 * 1024, start + 10 * kSecond);
    EXPECT_EQ(meter.averageBytesPerSecond(start + 10 * kSecond), 500u * 1024 / BandwidthMeter::kWindowSeconds);
}

}  // namespace
