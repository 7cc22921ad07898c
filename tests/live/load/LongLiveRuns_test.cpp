// ffmpeg plays two minutes of a live stream published in real time (a
// three-second segment every three seconds) through the proxy, whole and
// byte for byte, with a peer that works against it.
#include "tests/support/live/FfmpegLivePlay.h"
#include "tests/support/sandbox/TemporarySandbox.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

void playTwoMinutes(bool constantRate, bool offerChecks, PeerStandIn::Mode mode) {
    TemporaryFolder folder("velora-live-load");
    FfmpegLivePlayOptions options;
    options.segments = 40;
    options.secondsEach = 3;
    options.constantRate = constantRate;
    options.offerChecks = offerChecks;
    options.peerMode = mode;
    options.publishEvery = std::chrono::seconds(3);
    const FfmpegLivePlayResult result = playLiveStreamWithFfmpeg(folder.path(), options);
    ASSERT_TRUE(result.madeSegments) << "ffmpeg made no segments";
    EXPECT_EQ(result.ffmpegStatus, 0);
    EXPECT_TRUE(result.byteExact) << result.receivedBytes << " bytes of " << result.referenceBytes;
    std::printf("the peer was asked %zu times and lied %zu times\n", result.peerRequests, result.peerLies);
}

}  // namespace

TEST(LongLiveRuns, ConstantRateStreamWithASubstitutingPeer) {
    playTwoMinutes(true, false, PeerStandIn::Mode::Neighbour);
}

TEST(LongLiveRuns, StreamWithATricklingPeer) { playTwoMinutes(false, true, PeerStandIn::Mode::Trickle); }
