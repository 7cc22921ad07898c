// CoreVideo pixel buffers: one plane of pixels in memory, with its format,
// size and row length. The base address is only given while the buffer is
// locked, as on the device; a buffer is shared (retained) through its
// shared_ptr. CMSampleBuffer pairs a decoded frame with its presentation
// time.
#pragma once

#include "platform/media/CMTime.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

using CVReturn = std::int32_t;
inline constexpr CVReturn kCVReturnSuccess = 0;
inline constexpr CVReturn kCVReturnInvalidArgument = -6661;
inline constexpr CVReturn kCVReturnAllocationFailed = -6662;
inline constexpr CVReturn kCVReturnInvalidPixelFormat = -6680;

using OSType = std::uint32_t;
// 'BGRA': blue, green, red, alpha bytes.
inline constexpr OSType kCVPixelFormatType_32BGRA = 0x42475241;
using CVOptionFlags = std::uint64_t;
inline constexpr CVOptionFlags kCVPixelBufferLock_ReadOnly = 1;

class CVPixelBuffer {
public:
    // Rows padded to a multiple of 64 bytes. The pixels are not cleared:
    // the memory of a buffer that went may be used again (as a pool does),
    // which spares a frame-sized allocation and its page faults per frame.
    CVPixelBuffer(std::size_t width, std::size_t height, OSType format);
    ~CVPixelBuffer();
    CVPixelBuffer(const CVPixelBuffer&) = delete;
    CVPixelBuffer& operator=(const CVPixelBuffer&) = delete;

    std::size_t width() const { return width_; }
    std::size_t height() const { return height_; }
    std::size_t bytesPerRow() const { return bytesPerRow_; }
    OSType pixelFormat() const { return format_; }
    // The pixels whether locked or not, for the code that fills the buffer.
    std::uint8_t* data() { return bytes_.get(); }
    const std::uint8_t* data() const { return bytes_.get(); }

private:
    friend CVReturn CVPixelBufferLockBaseAddress(const std::shared_ptr<CVPixelBuffer>&, CVOptionFlags);
    friend CVReturn CVPixelBufferUnlockBaseAddress(const std::shared_ptr<CVPixelBuffer>&, CVOptionFlags);
    friend void* CVPixelBufferGetBaseAddress(const std::shared_ptr<CVPixelBuffer>&);

    std::size_t width_, height_, bytesPerRow_;
    OSType format_;
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::atomic<int> locks_{0};
};

using CVPixelBufferRef = std::shared_ptr<CVPixelBuffer>;
using CVImageBufferRef = CVPixelBufferRef;

// Only 32-bit BGRA is made; zero sizes are refused.
CVReturn CVPixelBufferCreate(const void* allocator, std::size_t width, std::size_t height, OSType format,
                             const void* attributes, CVPixelBufferRef* out);
CVReturn CVPixelBufferLockBaseAddress(const CVPixelBufferRef& buffer, CVOptionFlags flags);
// Unlocking a buffer that is not locked is refused.
CVReturn CVPixelBufferUnlockBaseAddress(const CVPixelBufferRef& buffer, CVOptionFlags flags);
// nullptr unless locked.
void* CVPixelBufferGetBaseAddress(const CVPixelBufferRef& buffer);
std::size_t CVPixelBufferGetWidth(const CVPixelBufferRef& buffer);
std::size_t CVPixelBufferGetHeight(const CVPixelBufferRef& buffer);
std::size_t CVPixelBufferGetBytesPerRow(const CVPixelBufferRef& buffer);
OSType CVPixelBufferGetPixelFormatType(const CVPixelBufferRef& buffer);

struct CMSampleBuffer {
    CMTime presentationTimeStamp = kCMTimeInvalid;
    CMTime duration = kCMTimeInvalid;
    CVImageBufferRef imageBuffer;
};
using CMSampleBufferRef = std::shared_ptr<CMSampleBuffer>;

CVImageBufferRef CMSampleBufferGetImageBuffer(const CMSampleBufferRef& sample);
CMTime CMSampleBufferGetPresentationTimeStamp(const CMSampleBufferRef& sample);
