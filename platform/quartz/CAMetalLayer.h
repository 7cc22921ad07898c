// CAMetalLayer: the layer a Metal device renders the screen into. There is
// no Metal here: the layer keeps what the shell sets on it (device, pixel
// format, drawable size, framebuffer-only, transactions) and hands out
// drawables only once a drawable source is installed (the recording Metal
// double does); without one nextDrawable answers nullptr, as a layer
// without a device did.
#pragma once

#include "platform/metal/Metal.h"
#include "platform/uikit/CALayer.h"

#include <functional>
#include <memory>

inline constexpr unsigned long kCAMetalLayerPixelFormatBGRA8Unorm = MTLPixelFormatBGRA8Unorm;
inline constexpr unsigned long kCAMetalLayerPixelFormatBGRA8UnormSRGB = MTLPixelFormatBGRA8Unorm_sRGB;

class CAMetalLayer final : public CALayer {
public:
    using DrawableSource = std::function<std::shared_ptr<CAMetalDrawable>(CAMetalLayer&)>;

    static std::shared_ptr<CAMetalLayer> layer();

    const std::shared_ptr<MTLDevice>& device() const { return device_; }
    void setDevice(std::shared_ptr<MTLDevice> device) { device_ = std::move(device); }
    unsigned long pixelFormat() const { return pixelFormat_; }
    void setPixelFormat(unsigned long format) { pixelFormat_ = format; }
    CGSize drawableSize() const { return drawableSize_; }
    void setDrawableSize(CGSize size) { drawableSize_ = size; }
    bool framebufferOnly() const { return framebufferOnly_; }
    void setFramebufferOnly(bool only) { framebufferOnly_ = only; }
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    bool presentsWithTransaction() const { return presentsWithTransaction_; }
    void setPresentsWithTransaction(bool with) { presentsWithTransaction_ = with; }
    bool drawsAsynchronously() const { return drawsAsynchronously_; }
    void setDrawsAsynchronously(bool async) { drawsAsynchronously_ = async; }

    std::shared_ptr<CAMetalDrawable> nextDrawable();
    void setDrawableSource(DrawableSource source) { source_ = std::move(source); }

private:
    std::shared_ptr<MTLDevice> device_;
    unsigned long pixelFormat_ = kCAMetalLayerPixelFormatBGRA8Unorm;
    CGSize drawableSize_{};
    bool framebufferOnly_ = true;
    bool opaque_ = false;
    bool presentsWithTransaction_ = false;
    bool drawsAsynchronously_ = false;
    DrawableSource source_;
};
