/*
 * Makes BGRA pixel buffers whose memory is recycled through a small pool shared by the program. A
 * buffer takes its bytes when constructed and gives them back when its last reference goes, on
 * whichever thread that happens, so the pool has its own lock. Access to the base address depends
 * on an atomic count of locks in the buffer, not on a mutex.
 */
#include "platform/media/CVPixelBuffer.h"

#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace {

// The memory of a few released buffers, by size, for the next ones.
class StoragePool {
public:
    // Only an exact size matches, so frames of one video reuse each other's memory while other
    // sizes are passed over.
    std::unique_ptr<std::uint8_t[]> take(std::size_t size) {
        {
            std::lock_guard lock(mutex_);
            // The latest released first: its memory is the likeliest still in the caches.
            for (auto it = free_.rbegin(); it != free_.rend(); ++it)
                if (it->first == size) {
                    auto bytes = std::move(it->second);
                    // Turns the reverse iterator into a forward one to the same element. Erasing
                    // invalidates the iterators, so the loop must end here.
                    free_.erase(std::next(it).base());
                    return bytes;
                }
        }
        // Allocated outside the lock and left uninitialized.
        return std::unique_ptr<std::uint8_t[]>(new std::uint8_t[size]);
    }
    void give(std::size_t size, std::unique_ptr<std::uint8_t[]> bytes) {
        std::lock_guard lock(mutex_);
        // Entries are in order of release, so the front one is the oldest; a ninth release frees
        // it.
        if (free_.size() >= kKept) free_.erase(free_.begin());
        free_.emplace_back(size, std::move(bytes));
    }

private:
    static constexpr std::size_t kKept = 8;
    std::mutex mutex_;
    std::vector<std::pair<std::size_t, std::unique_ptr<std::uint8_t[]>>> free_;
};

StoragePool& storagePool() {
    static StoragePool* pool = new StoragePool;  // outlives buffers freed at exit
    return *pool;
}

}  // namespace

// A width of 100 needs 400 bytes and gets rows of 448. bytes_ is sized from bytesPerRow_, which
// works because the class declares it after that member.
CVPixelBuffer::CVPixelBuffer(std::size_t width, std::size_t height, OSType format)
    : width_(width), height_(height), bytesPerRow_((width * 4 + 63) / 64 * 64), format_(format),
      bytes_(storagePool().take(bytesPerRow_ * height)) {}

// The same product as in the constructor, so the memory is filed under its true size.
CVPixelBuffer::~CVPixelBuffer() { storagePool().give(bytesPerRow_ * height_, std::move(bytes_)); }

CVReturn CVPixelBufferCreate(const void*, std::size_t width, std::size_t height, OSType format, const void*,
                             CVPixelBufferRef* out) {
    if (!out) return kCVReturnInvalidArgument;
    *out = nullptr;
    if (format != kCVPixelFormatType_32BGRA) return kCVReturnInvalidPixelFormat;
    // 16384 is the largest texture side of the GLES devices.
    if (width == 0 || height == 0 || width > 16384 || height > 16384) return kCVReturnInvalidArgument;
    // Running out of memory becomes a return code, with the output left null.
    try {
        *out = std::make_shared<CVPixelBuffer>(width, height, format);
    } catch (const std::bad_alloc&) {
        return kCVReturnAllocationFailed;
    }
    return kCVReturnSuccess;
}

// Locks are counted, so nested ones need as many unlocks. They do not exclude other threads, and
// the flags are ignored.
CVReturn CVPixelBufferLockBaseAddress(const CVPixelBufferRef& buffer, CVOptionFlags) {
    if (!buffer) return kCVReturnInvalidArgument;
    buffer->locks_.fetch_add(1, std::memory_order_acq_rel);
    return kCVReturnSuccess;
}

CVReturn CVPixelBufferUnlockBaseAddress(const CVPixelBufferRef& buffer, CVOptionFlags) {
    if (!buffer) return kCVReturnInvalidArgument;
    int locks = buffer->locks_.load(std::memory_order_acquire);
    // A plain decrement could take the count below zero. A failed exchange reloads locks, so the
    // test for zero is repeated on the current count.
    while (locks > 0 && !buffer->locks_.compare_exchange_weak(locks, locks - 1, std::memory_order_acq_rel)) {
    }
    return locks > 0 ? kCVReturnSuccess : kCVReturnInvalidArgument;
}

void* CVPixelBufferGetBaseAddress(const CVPixelBufferRef& buffer) {
    if (!buffer || buffer->locks_.load(std::memory_order_acquire) == 0) return nullptr;
    return buffer->bytes_.get();
}

// These getters accept a null buffer and answer 0.
std::size_t CVPixelBufferGetWidth(const CVPixelBufferRef& buffer) { return buffer ? buffer->width() : 0; }
std::size_t CVPixelBufferGetHeight(const CVPixelBufferRef& buffer) { return buffer ? buffer->height() : 0; }
std::size_t CVPixelBufferGetBytesPerRow(const CVPixelBufferRef& buffer) { return buffer ? buffer->bytesPerRow() : 0; }
OSType CVPixelBufferGetPixelFormatType(const CVPixelBufferRef& buffer) { return buffer ? buffer->pixelFormat() : 0; }

CVImageBufferRef CMSampleBufferGetImageBuffer(const CMSampleBufferRef& sample) {
    return sample ? sample->imageBuffer : nullptr;
}

CMTime CMSampleBufferGetPresentationTimeStamp(const CMSampleBufferRef& sample) {
    return sample ? sample->presentationTimeStamp : kCMTimeInvalid;
}
