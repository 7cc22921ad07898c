// CAEAGLLayer: the layer an EAGL context renders the screen into. Its
// drawable size is the layer's bounds times its contents scale; presented
// frames are kept as what the screen shows (the last one, and a count) and
// become the layer's contents, so a drawn window shows them.
#pragma once

#include "platform/gles/EAGLDrawable.h"
#include "platform/uikit/CALayer.h"

#include <cstdint>
#include <memory>
#include <mutex>

class CAEAGLLayer final : public CALayer, public EAGLDrawable {
public:
    static std::shared_ptr<CAEAGLLayer> layer();

    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    EAGLDrawableProperties drawableProperties() const override;
    void setDrawableProperties(EAGLDrawableProperties properties);

    int drawablePixelWidth() const override;
    int drawablePixelHeight() const override;
    void drawablePresented(RGBAImage frame) override;

    // What the screen shows: the last presented frame (empty before the
    // first) and how many frames were presented.
    RGBAImage presentedFrame() const;
    std::uint64_t presentedFrameCount() const;
    // The last presented frame, once there is one.
    const std::shared_ptr<UIImage>& contents() const override;

private:
    bool opaque_ = false;
    mutable std::mutex mutex_;  // presents may come from a render thread
    EAGLDrawableProperties properties_;
    RGBAImage presented_;
    std::uint64_t presentedCount_ = 0;
    mutable std::shared_ptr<UIImage> contentsImage_;
    mutable std::uint64_t contentsCount_ = 0;
};
