#include "platform/quartz/CAEAGLLayer.h"

#include <cmath>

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

RGBAImage CAEAGLLayer::presentedFrame() const {
    std::lock_guard lock(mutex_);
    return presented_;
}

std::uint64_t CAEAGLLayer::presentedFrameCount() const {
    std::lock_guard lock(mutex_);
    return presentedCount_;
}
