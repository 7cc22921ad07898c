// The Metal shape the shell's Metal surfaces are written against: a device
// making command queues and textures, command buffers that present
// drawables and copy textures, and the textures themselves. There is no
// Metal GPU here: MTLCreateSystemDefaultDevice answers none, and a device
// comes only from the recording double (RecordingMetal.h), whose objects
// keep what they were asked so tests can read it back.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CAMetalDrawable;

inline constexpr unsigned long MTLTextureType2D = 2;
inline constexpr unsigned long MTLTextureType2DMultisample = 4;
inline constexpr unsigned long MTLPixelFormatBGRA8Unorm = 80;
inline constexpr unsigned long MTLPixelFormatBGRA8Unorm_sRGB = 81;
inline constexpr unsigned long MTLPixelFormatDepth32Float = 252;
inline constexpr unsigned long MTLPixelFormatStencil8 = 253;

struct MTLTextureDescriptor {
    unsigned long textureType = MTLTextureType2D;
    unsigned long pixelFormat = MTLPixelFormatBGRA8Unorm;
    std::size_t width = 1;
    std::size_t height = 1;
    std::size_t depth = 1;
    std::size_t mipmapLevelCount = 1;
    std::size_t arrayLength = 1;
    std::size_t sampleCount = 1;

    // A full mip chain when mipmapped.
    static MTLTextureDescriptor texture2DDescriptorWithPixelFormat(unsigned long format, std::size_t width,
                                                                   std::size_t height, bool mipmapped);
};

class MTLTexture {
public:
    explicit MTLTexture(const MTLTextureDescriptor& descriptor) : descriptor_(descriptor) {}
    unsigned long textureType() const { return descriptor_.textureType; }
    unsigned long pixelFormat() const { return descriptor_.pixelFormat; }
    std::size_t width() const { return descriptor_.width; }
    std::size_t height() const { return descriptor_.height; }
    std::size_t sampleCount() const { return descriptor_.sampleCount; }
    std::size_t mipmapLevelCount() const { return descriptor_.mipmapLevelCount; }
    const std::string& label() const { return label_; }
    void setLabel(std::string label) { label_ = std::move(label); }

private:
    MTLTextureDescriptor descriptor_;
    std::string label_;
};

class MTLCommandBuffer {
public:
    struct TextureCopy {
        std::shared_ptr<MTLTexture> source;
        std::shared_ptr<MTLTexture> destination;
    };

    // Shown once the buffer has been committed.
    void presentDrawable(std::shared_ptr<CAMetalDrawable> drawable);
    // Source drawn over the whole destination.
    void drawTexture(std::shared_ptr<MTLTexture> source, std::shared_ptr<MTLTexture> destination);
    void commit();

    bool committed() const { return committed_; }
    const std::vector<std::shared_ptr<CAMetalDrawable>>& presentedDrawables() const { return presented_; }
    const std::vector<TextureCopy>& textureDraws() const { return draws_; }

private:
    bool committed_ = false;
    std::vector<std::shared_ptr<CAMetalDrawable>> presented_;
    std::vector<TextureCopy> draws_;
};

class MTLCommandQueue {
public:
    std::shared_ptr<MTLCommandBuffer> commandBuffer();
    const std::vector<std::shared_ptr<MTLCommandBuffer>>& madeBuffers() const { return buffers_; }

private:
    std::vector<std::shared_ptr<MTLCommandBuffer>> buffers_;
};

class MTLDevice {
public:
    std::shared_ptr<MTLCommandQueue> newCommandQueue();
    std::shared_ptr<MTLTexture> newTextureWithDescriptor(const MTLTextureDescriptor& descriptor);
    std::size_t madeTextureCount() const { return madeTextures_; }

private:
    std::size_t madeTextures_ = 0;
};

// None: there is no Metal GPU on this machine, unless the recording double
// stands in for one (RecordingMetal::makeSystemDefault).
std::shared_ptr<MTLDevice> MTLCreateSystemDefaultDevice();
void MTLInstallSystemDefaultDevice(std::shared_ptr<MTLDevice> device);

// One frame's image of a Metal layer: its texture, and whether a command
// buffer showed it.
class CAMetalDrawable {
public:
    explicit CAMetalDrawable(std::shared_ptr<MTLTexture> texture) : texture_(std::move(texture)) {}
    const std::shared_ptr<MTLTexture>& texture() const { return texture_; }
    bool presented() const { return presented_; }
    void markPresented() { presented_ = true; }

private:
    std::shared_ptr<MTLTexture> texture_;
    bool presented_ = false;
};
