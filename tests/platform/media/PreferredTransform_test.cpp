// A track's preferred transform from its display matrix, and frames turned
// by it where they are shown: the player layer and the texture path.
#include "MediaTestFiles.h"

#include "platform/dispatch/VirtualClock.h"
#include "platform/media/AVPlayer.h"
#include "platform/media/PreferredTransform.h"
#include "platform/media/uikit/AVPlayerLayer.h"
#include "platform/uikit/UIImage.h"

#include <cstring>

namespace {

// A 3 x 2 BGRA frame whose pixel (x, y) holds x in blue and y in green.
CVPixelBufferRef numberedFrame() {
    CVPixelBufferRef frame;
    EXPECT_EQ(CVPixelBufferCreate(nullptr, 3, 2, kCVPixelFormatType_32BGRA, nullptr, &frame), kCVReturnSuccess);
    for (std::size_t y = 0; y < 2; ++y)
        for (std::size_t x = 0; x < 3; ++x) {
            std::uint8_t* p = frame->data() + y * frame->bytesPerRow() + x * 4;
            p[0] = static_cast<std::uint8_t>(x), p[1] = static_cast<std::uint8_t>(y), p[2] = 0, p[3] = 255;
        }
    return frame;
}

// Tells which source pixel ended up at (x, y): numberedFrame stored each pixel's own coordinates
// in blue and green, so they travel with it through a turn.
std::pair<int, int> sourceOf(const CVPixelBufferRef& frame, std::size_t x, std::size_t y) {
    const std::uint8_t* p = frame->data() + y * frame->bytesPerRow() + x * 4;
    return {p[0], p[1]};
}

TEST(PreferredTransform, FramesAreTurnedAndMovedBackToTheOrigin) {
    // With x' = ax + cy + tx and y' = bx + dy + ty, the first case gives x' = 90 - y and y' = x.
    // The 3 x 2 frame becomes 2 x 3, and source pixel (0, 1) has the least x' and y', so it is
    // shown top left. The offsets 90 and 160 do not suit so small a frame; the result must start
    // at the origin whatever they are.
    struct Case {
        const char* name;
        CGAffineTransformValue transform;
        std::size_t width, height;
        std::pair<int, int> topLeft, topRight;  // the source pixels shown there
    } cases[] = {
        {"upright phone (-90)", {0, 1, -1, 0, 90, 0}, 2, 3, {0, 1}, {0, 0}},
        {"90", {0, -1, 1, 0, 0, 160}, 2, 3, {2, 0}, {2, 1}},
        {"180", {-1, 0, 0, -1, 0, 0}, 3, 2, {2, 1}, {0, 1}},
        {"mirrored", {-1, 0, 0, 1, 0, 0}, 3, 2, {2, 0}, {0, 0}},
    };
    const CVPixelBufferRef frame = numberedFrame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(transformReorients(c.transform));
        const CVPixelBufferRef shown = CVPixelBufferOrientedForDisplay(frame, c.transform);
        ASSERT_EQ(shown->width(), c.width);
        ASSERT_EQ(shown->height(), c.height);
        // The size alone cannot tell -90 from 90, or 180 from a mirror image; the two top corners
        // can.
        EXPECT_EQ(sourceOf(shown, 0, 0), c.topLeft);
        EXPECT_EQ(sourceOf(shown, c.width - 1, 0), c.topRight);
    }
    // The identity, a scaling with a move and a 45-degree turn are not quarter turns or flips, so
    // the frame passed in is given back as it is.
    for (const CGAffineTransformValue kept : {CGAffineTransformValue{}, CGAffineTransformValue{2, 0, 0, 2, 5, 5},
                                              CGAffineTransformValue{0.7071, 0.7071, -0.7071, 0.7071, 0, 0}}) {
        EXPECT_FALSE(transformReorients(kept));
        EXPECT_EQ(CVPixelBufferOrientedForDisplay(frame, kept), frame) << kept.a;
    }
}

TEST(PreferredTransform, TheTrackGivesItsDisplayMatrix) {
    REQUIRE_TEST_MEDIA();
    auto rotated = AVURLAsset::URLAssetWithURLOptions(fileURL(MediaTestFiles::shared().rotated));
    auto video = rotated->tracksWithMediaType(AVMediaTypeVideo);
    ASSERT_EQ(video.size(), 1u);
    // As stored; the matrix says how to show it.
    EXPECT_EQ(video[0]->naturalSize().width, 160);
    EXPECT_EQ(video[0]->naturalSize().height, 90);
    // There is no translation here, so the matrix alone would put the picture at x from -90 to 0.
    // Showing it relies on the move back to the origin.
    EXPECT_EQ(video[0]->preferredTransform(), (CGAffineTransformValue{0, 1, -1, 0, 0, 0}));

    auto plain = AVURLAsset::URLAssetWithURLOptions(fileURL(MediaTestFiles::shared().pattern));
    EXPECT_EQ(plain->tracksWithMediaType(AVMediaTypeVideo).at(0)->preferredTransform(), CGAffineTransformValue{});
}

TEST(PreferredTransform, ThePlayerLayerShowsTheFrameUpright) {
    REQUIRE_TEST_MEDIA();
    VirtualClock clock;
    auto player =
        AVPlayer::playerWithPlayerItem(AVPlayerItem::playerItemWithURL(fileURL(MediaTestFiles::shared().rotated)));
    auto layer = AVPlayerLayer::playerLayerWithPlayer(player);
    clock.settle();
    ASSERT_EQ(player->currentItem()->status(), AVPlayerItemStatusReadyToPlay);
    std::shared_ptr<UIImage> shown;
    // The picture need not be there after a fixed number of intervals, so the layer is polled; the
    // limit of 200 makes a layer that stays empty fail instead of hanging.
    for (int tries = 0; tries < 200 && !shown; ++tries) {
        clock.advance(AVPlayerLayer::kFrameInterval);
        shown = layer->contents();
    }
    ASSERT_TRUE(shown);
    // The stored 160 x 90 frame comes out as 90 x 160, so the turn was applied to the pixels
    // themselves.
    EXPECT_EQ(shown->pixelWidth(), 90);
    EXPECT_EQ(shown->pixelHeight(), 160);
}

}  // namespace
