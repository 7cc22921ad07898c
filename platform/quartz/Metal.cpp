/*
 * Records the work asked of Metal objects instead of drawing it. A queue keeps the buffers it
 * makes, and a buffer gathers drawables and texture copies until commit, which marks the drawables
 * presented and closes the buffer to additions. The system default device is one shared slot,
 * empty until a device is installed.
 */
#include "platform/quartz/Metal.h"

#include <algorithm>

MTLTextureDescriptor MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(unsigned long format, std::size_t width,
                                                                              std::size_t height, bool mipmapped) {
    MTLTextureDescriptor descriptor;
    descriptor.pixelFormat = format;
    descriptor.width = width;
    descriptor.height = height;
    if (mipmapped) {
        std::size_t levels = 1;
        // Counts the halvings of the longer side down to 1: 256 by 64 gives 9 levels, and a side
        // of 5 goes 5, 2, 1 for 3.
        for (std::size_t side = std::max(width, height); side > 1; side /= 2) ++levels;
        descriptor.mipmapLevelCount = levels;
    }
    return descriptor;
}

void MTLCommandBuffer::presentDrawable(std::shared_ptr<CAMetalDrawable> drawable) {
    if (drawable && !committed_) presented_.push_back(std::move(drawable));
}

void MTLCommandBuffer::drawTexture(std::shared_ptr<MTLTexture> source, std::shared_ptr<MTLTexture> destination) {
    if (source && destination && !committed_) draws_.push_back({std::move(source), std::move(destination)});
}

void MTLCommandBuffer::commit() {
    // A second commit changes nothing.
    if (committed_) return;
    committed_ = true;
    for (const auto& drawable : presented_) drawable->markPresented();
}

std::shared_ptr<MTLCommandBuffer> MTLCommandQueue::commandBuffer() {
    buffers_.push_back(std::make_shared<MTLCommandBuffer>());
    return buffers_.back();
}

std::shared_ptr<MTLCommandQueue> MTLDevice::newCommandQueue() { return std::make_shared<MTLCommandQueue>(); }

std::shared_ptr<MTLTexture> MTLDevice::newTextureWithDescriptor(const MTLTextureDescriptor& descriptor) {
    // A texture without area is refused before the count, so madeTextureCount covers only textures
    // really made.
    if (descriptor.width == 0 || descriptor.height == 0) return nullptr;
    ++madeTextures_;
    return std::make_shared<MTLTexture>(descriptor);
}

namespace {
std::shared_ptr<MTLDevice>& SystemDefaultDevice() {
    static std::shared_ptr<MTLDevice> device;
    return device;
}
}  // namespace

std::shared_ptr<MTLDevice> MTLCreateSystemDefaultDevice() { return SystemDefaultDevice(); }

void MTLInstallSystemDefaultDevice(std::shared_ptr<MTLDevice> device) { SystemDefaultDevice() = std::move(device); }
