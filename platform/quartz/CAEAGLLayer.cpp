/*
 * Keeps the latest presented frame under a mutex and converts it to an image only when the
 * contents are asked for. Each present replaces the frame and raises a count; the cached image
 * remembers the count it was made from, so several presents between two draws cost one conversion.
 */
#include "platform/quartz/CAEAGLLayer.h"

#include "platform/uikit/UIImage.h"

#include <cmath>

namespace {

// What the layer draws: the frame as premultiplied native ARGB words.
std::shared_ptr<UIImage> ImageOf(const RGBAImage& frame, bool opaque, CGFloat scale) {
    if (frame.empty()) return nullptr;
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height));
    for (std::size_t i = 0; i < argb.size(); ++i) {
        const std::uint8_t* p = frame.pixels.data() + 4 * i;
        // An opaque layer ignores the frame's alpha, so its colours pass through unchanged.
        const std::uint32_t a = opaque ? 255u : p[3];
        // Adding 127 rounds to the nearest value: c = 255 with a = 128 gives 32767 / 255 = 128.
        const auto premultiplied = [a](std::uint8_t c) { return (static_cast<std::uint32_t>(c) * a + 127u) / 255u; };
        argb[i] = (a << 24) | (premultiplied(p[0]) << 16) | (premultiplied(p[1]) << 8) | premultiplied(p[2]);
    }
    return std::make_shared<UIImage>(frame.width, frame.height, std::move(argb), scale > 0 ? scale : 1);
}

}  // namespace

std::shared_ptr<CAEAGLLayer> CAEAGLLayer::layer() { return std::make_shared<CAEAGLLayer>(); }

EAGLDrawableProperties CAEAGLLayer::drawableProperties() const {
    std::lock_guard lock(mutex_);
    return properties_;
}

void CAEAGLLayer::setDrawableProperties(EAGLDrawableProperties properties) {
    std::lock_guard lock(mutex_);
    properties_ = std::move(properties);
}

int CAEAGLLayer::drawablePixelWidth() const {
    // Rounded to the nearest pixel, not cut off: a width of 100.3 at scale 2 gives 201.
    return static_cast<int>(std::lround(bounds().size.width * contentsScale()));
}

int CAEAGLLayer::drawablePixelHeight() const {
    return static_cast<int>(std::lround(bounds().size.height * contentsScale()));
}

void CAEAGLLayer::drawablePresented(RGBAImage frame) {
    std::lock_guard lock(mutex_);
    presented_ = std::move(frame);
    ++presentedCount_;
}

const std::shared_ptr<UIImage>& CAEAGLLayer::contents() const {
    std::lock_guard lock(mutex_);
    // Until the first present the layer shows whatever contents were set on it as a plain layer.
    if (presentedCount_ == 0) return CALayer::contents();
    // Made when drawn, not on every present.
    if (contentsCount_ != presentedCount_) {
        contentsImage_ = ImageOf(presented_, opaque_, contentsScale());
        contentsCount_ = presentedCount_;
    }
    return contentsImage_;
}

RGBAImage CAEAGLLayer::presentedFrame() const {
    std::lock_guard lock(mutex_);
    return presented_;
}

std::uint64_t CAEAGLLayer::presentedFrameCount() const {
    std::lock_guard lock(mutex_);
    return presentedCount_;
}
