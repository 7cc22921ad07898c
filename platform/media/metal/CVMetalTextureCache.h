// CoreVideo's Metal texture cache: a BGRA pixel buffer becomes a 2D
// texture of the cache's Metal device, in BGRA8Unorm (or its sRGB form).
//
// There is no shared memory between CPU and GPU here, so a texture is a
// copy of the buffer's plane (replaceRegion). Released textures go back to
// the cache; a flush makes them available again, and a texture of the same
// size and format is then refilled instead of made anew.
#pragma once

#include "platform/media/CVPixelBuffer.h"
#include "platform/metal/Metal.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class CVMetalTextureCache;

class CVMetalTexture {
public:
    CVMetalTexture(std::weak_ptr<CVMetalTextureCache> cache, std::shared_ptr<MTLTexture> texture)
        : cache_(std::move(cache)), texture_(std::move(texture)) {}
    ~CVMetalTexture();
    CVMetalTexture(const CVMetalTexture&) = delete;
    CVMetalTexture& operator=(const CVMetalTexture&) = delete;
    const std::shared_ptr<MTLTexture>& texture() const { return texture_; }

private:
    std::weak_ptr<CVMetalTextureCache> cache_;
    std::shared_ptr<MTLTexture> texture_;
};

using CVMetalTextureRef = std::shared_ptr<CVMetalTexture>;
using CVMetalTextureCacheRef = std::shared_ptr<CVMetalTextureCache>;

class CVMetalTextureCache : public std::enable_shared_from_this<CVMetalTextureCache> {
public:
    explicit CVMetalTextureCache(std::shared_ptr<MTLDevice> device) : device_(std::move(device)) {}
    const std::shared_ptr<MTLDevice>& device() const { return device_; }

private:
    friend class CVMetalTexture;
    friend CVReturn CVMetalTextureCacheCreateTextureFromImage(const void*, const CVMetalTextureCacheRef&,
                                                              const CVImageBufferRef&, const void*, unsigned long,
                                                              std::size_t, std::size_t, std::size_t,
                                                              CVMetalTextureRef*);
    friend void CVMetalTextureCacheFlush(const CVMetalTextureCacheRef&, CVOptionFlags);

    void released(std::shared_ptr<MTLTexture> texture);

    const std::shared_ptr<MTLDevice> device_;
    std::mutex mutex_;
    std::vector<std::shared_ptr<MTLTexture>> released_;  // waiting for a flush
    std::vector<std::shared_ptr<MTLTexture>> reusable_;
};

// device must be given; attributes are not used.
CVReturn CVMetalTextureCacheCreate(const void* allocator, const void* cacheAttributes,
                                   const std::shared_ptr<MTLDevice>& device, const void* textureAttributes,
                                   CVMetalTextureCacheRef* out);
// Only from a 32-bit BGRA buffer, plane 0, at the buffer's size, in
// MTLPixelFormatBGRA8Unorm or its sRGB form.
CVReturn CVMetalTextureCacheCreateTextureFromImage(const void* allocator, const CVMetalTextureCacheRef& cache,
                                                   const CVImageBufferRef& image, const void* textureAttributes,
                                                   unsigned long pixelFormat, std::size_t width, std::size_t height,
                                                   std::size_t planeIndex, CVMetalTextureRef* out);
void CVMetalTextureCacheFlush(const CVMetalTextureCacheRef& cache, CVOptionFlags options);

std::shared_ptr<MTLTexture> CVMetalTextureGetTexture(const CVMetalTextureRef& texture);
// Rows run top-down in the buffer and in the texture alike: never flipped.
bool CVMetalTextureIsFlipped(const CVMetalTextureRef& texture);
