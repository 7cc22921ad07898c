/*
 * Copies BGRA pixel buffers into Metal textures and recycles those textures through a cache. A
 * wrapper that is destroyed hands its texture back to the released list, a flush moves it to the
 * reusable list, and a later request of equal size and format overwrites it. One mutex guards both
 * lists. Textures are shared pointers, so dropping one from a list is all the cache does to let it
 * go.
 */
#include "platform/media/metal/CVMetalTextureCache.h"

#include <algorithm>

namespace {

// The cache keeps a few released textures for the next frames; a size
// change lets the rest go.
constexpr std::size_t kKeptTextures = 2;

bool isBGRAFormat(unsigned long format) {
    return format == MTLPixelFormatBGRA8Unorm || format == MTLPixelFormatBGRA8Unorm_sRGB;
}

}  // namespace

CVMetalTexture::~CVMetalTexture() {
    // The weak pointer lets the cache go before its textures; then the texture is simply released
    // with this object.
    if (auto cache = cache_.lock()) cache->released(std::move(texture_));
}

void CVMetalTextureCache::released(std::shared_ptr<MTLTexture> texture) {
    std::lock_guard lock(mutex_);
    released_.push_back(std::move(texture));
}

CVReturn CVMetalTextureCacheCreate(const void*, const void*, const std::shared_ptr<MTLDevice>& device, const void*,
                                   CVMetalTextureCacheRef* out) {
    if (!out) return kCVReturnInvalidArgument;
    *out = nullptr;
    if (!device) return kCVReturnInvalidArgument;
    *out = std::make_shared<CVMetalTextureCache>(device);
    return kCVReturnSuccess;
}

CVReturn CVMetalTextureCacheCreateTextureFromImage(const void*, const CVMetalTextureCacheRef& cache,
                                                   const CVImageBufferRef& image, const void*,
                                                   unsigned long pixelFormat, std::size_t width, std::size_t height,
                                                   std::size_t planeIndex, CVMetalTextureRef* out) {
    if (!out) return kCVReturnInvalidArgument;
    *out = nullptr;
    if (!cache || !image || planeIndex != 0) return kCVReturnInvalidArgument;
    if (image->pixelFormat() != kCVPixelFormatType_32BGRA || !isBGRAFormat(pixelFormat))
        return kCVReturnInvalidPixelFormat;
    if (width != image->width() || height != image->height()) return kCVReturnInvalidArgument;

    std::shared_ptr<MTLTexture> texture;
    {
        // The lock covers only the search and the removal, not the creation or the copy. Removing
        // the match keeps it from being handed out twice.
        std::lock_guard lock(cache->mutex_);
        const auto same = std::find_if(cache->reusable_.begin(), cache->reusable_.end(), [&](const auto& t) {
            return t->width() == width && t->height() == height && t->pixelFormat() == pixelFormat;
        });
        if (same != cache->reusable_.end()) {
            texture = *same;
            cache->reusable_.erase(same);
        }
    }
    if (!texture) {
        texture = cache->device()->newTextureWithDescriptor(
            MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(pixelFormat, width, height, false));
        if (!texture) return kCVReturnAllocationFailed;
    }
    // The copy is told the buffer's bytes per row, so padded rows need no special case. It fills
    // the whole of level 0, leaving nothing of an earlier frame.
    texture->replaceRegion(MTLRegion{{0, 0, 0}, {width, height, 1}}, 0, image->data(), image->bytesPerRow());
    *out = std::make_shared<CVMetalTexture>(cache, std::move(texture));
    return kCVReturnSuccess;
}

void CVMetalTextureCacheFlush(const CVMetalTextureCacheRef& cache, CVOptionFlags) {
    if (!cache) return;
    std::lock_guard lock(cache->mutex_);
    for (auto& texture : cache->released_) cache->reusable_.push_back(std::move(texture));
    cache->released_.clear();
    // The oldest are at the front: of five textures the first three go. Without the size check,
    // the end iterator would be moved back before the beginning of a shorter list.
    if (cache->reusable_.size() > kKeptTextures)
        cache->reusable_.erase(cache->reusable_.begin(), cache->reusable_.end() - kKeptTextures);
}

// Keep the wrapper for as long as the texture is in use: once the wrapper is gone, a flush can
// make the texture available for another frame even if this pointer is still held.
std::shared_ptr<MTLTexture> CVMetalTextureGetTexture(const CVMetalTextureRef& texture) {
    return texture ? texture->texture() : nullptr;
}

bool CVMetalTextureIsFlipped(const CVMetalTextureRef&) { return false; }
