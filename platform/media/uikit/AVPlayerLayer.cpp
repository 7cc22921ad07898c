/*
 * Shows a player's video by polling: a repeating timer asks the current item's video output for a
 * new frame, turns it upright, converts it to ARGB and sets it as the layer's contents. The output
 * is attached lazily, on the first tick that finds an item, and moves along when the player
 * changes items.
 */
#include "platform/media/uikit/AVPlayerLayer.h"

#include "platform/dispatch/NSTimer.h"
#include "platform/media/AVPlayer.h"
#include "platform/media/AVPlayerItemVideoOutput.h"
#include "platform/media/PreferredTransform.h"
#include "platform/uikit/UIImage.h"

#include <cstring>
#include <vector>

std::shared_ptr<AVPlayerLayer> AVPlayerLayer::playerLayerWithPlayer(const std::shared_ptr<AVPlayer>& player) {
    auto layer = std::make_shared<AVPlayerLayer>();
    layer->setVideoGravity(AVLayerVideoGravityResizeAspect);
    layer->setPlayer(player);
    return layer;
}

AVPlayerLayer::~AVPlayerLayer() {
    if (refresh_) refresh_->invalidate();
    detachOutput();
}

void AVPlayerLayer::setPlayer(const std::shared_ptr<AVPlayer>& player) {
    // Setting the same player again keeps the running timer, the output and the picture.
    if (player == player_) return;
    detachOutput();
    if (refresh_) refresh_->invalidate();
    refresh_.reset();
    player_ = player;
    setContents(nullptr);
    if (!player_) return;
    // The timer holds the layer weakly, so it does not keep it alive. This needs a layer already
    // owned by a shared_ptr; otherwise the weak pointer is empty and the ticks do nothing.
    std::weak_ptr<CALayer> weak = weak_from_this();
    refresh_ = NSTimer::scheduledTimerWithTimeInterval(
        kFrameInterval,
        [weak] {
            if (auto self = std::static_pointer_cast<AVPlayerLayer>(weak.lock())) self->displayCurrentFrame();
        },
        true);
}

void AVPlayerLayer::attachOutput() {
    detachOutput();
    auto item = player_ ? player_->currentItem() : nullptr;
    if (!item) return;
    output_ = AVPlayerItemVideoOutput::initWithPixelBufferAttributes(Value());
    if (!output_) return;
    item->addOutput(output_);
    // Remembered only once the output is attached: if no output could be made, the next tick sees
    // a different item and tries again.
    item_ = item;
}

void AVPlayerLayer::detachOutput() {
    if (auto item = item_.lock(); item && output_) item->removeOutput(output_);
    item_.reset();
    output_.reset();
}

bool AVPlayerLayer::displayCurrentFrame() {
    auto item = player_ ? player_->currentItem() : nullptr;
    if (!item) {
        detachOutput();
        return false;
    }
    // A replaced item, or one that has expired, compares unequal here, and the output is moved to
    // the current one.
    if (item != item_.lock()) attachOutput();
    if (!output_ || item->status() != AVPlayerItemStatusReadyToPlay) return false;
    const CMTime now = item->currentTime();
    // Without a new frame the last picture stays, and ticks between frames skip the conversion.
    if (!output_->hasNewPixelBufferForItemTime(now)) return false;
    CVPixelBufferRef frame = output_->copyPixelBufferForItemTimeItemTimeForDisplay(now, nullptr);
    if (!frame || frame->pixelFormat() != kCVPixelFormatType_32BGRA) return false;
    // Shown upright: the track's matrix says how its rows were recorded.
    const auto tracks = item->asset()->tracksWithMediaType(AVMediaTypeVideo);
    if (!tracks.empty()) frame = CVPixelBufferOrientedForDisplay(frame, tracks.front()->preferredTransform());
    // BGRA bytes are the native ARGB words of a little-endian machine; the
    // frames are opaque, so they are already premultiplied.
    const std::size_t w = frame->width(), h = frame->height();
    // The result has no padding between rows, while the source rows are found by bytesPerRow.
    std::vector<std::uint32_t> argb(w * h);
    for (std::size_t y = 0; y < h; ++y) {
        const std::uint8_t* row = frame->data() + y * frame->bytesPerRow();
        for (std::size_t x = 0; x < w; ++x) {
            const std::uint8_t* p = row + 4 * x;
            // Bytes 10 20 30 (hex; blue, green, red) give 0xff302010; the fourth byte is ignored.
            argb[y * w + x] = 0xff000000u | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
        }
    }
    setContents(std::make_shared<UIImage>(static_cast<int>(w), static_cast<int>(h), std::move(argb)));
    return true;
}
