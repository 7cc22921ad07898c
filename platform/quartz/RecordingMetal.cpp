/*
 * Serves drawable requests according to the mode set at the time of each request, and keeps those
 * handed out for reading back.
 */
#include "platform/quartz/RecordingMetal.h"

RecordingMetal::~RecordingMetal() {
    // Only this double's own device is removed; one installed later stays.
    if (MTLCreateSystemDefaultDevice() == device_) MTLInstallSystemDefaultDevice(nullptr);
}

void RecordingMetal::attach(CAMetalLayer& layer) {
    // The source holds a plain pointer to this object, which must outlive the layer's requests.
    layer.setDrawableSource([this](CAMetalLayer& asking) -> std::shared_ptr<CAMetalDrawable> {
        if (drawables_ == Drawables::None) return nullptr;
        std::shared_ptr<MTLTexture> texture;
        if (drawables_ == Drawables::Given) {
            MTLTextureDescriptor descriptor = MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(
                asking.pixelFormat(), static_cast<std::size_t>(asking.drawableSize().width),
                static_cast<std::size_t>(asking.drawableSize().height), false);
            texture = std::make_shared<MTLTexture>(descriptor);
        }
        handedOut_.push_back(std::make_shared<CAMetalDrawable>(std::move(texture)));
        return handedOut_.back();
    });
}
