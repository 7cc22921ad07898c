// Routes Bullet's allocations through the foundation's allocator and the
// kit's error reports to its callback.
#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/physicskit/Foundation.h"
#include "platform/physicskit/KitInternal.h"

namespace physicskit {
// Keeps references only, so both callbacks must outlive it. The allocator must also outlive the
// blocks it made, since a block's header still points to it after the foundation is released.
class Foundation {
public:
    Foundation(AllocatorCallback& allocator, ErrorCallback& errors) : allocator(allocator), errors(errors) {}
    AllocatorCallback& allocator;
    ErrorCallback& errors;
};

namespace {
// Constant-initialised, so RoutedAlloc can already read it as null during static start-up,
// whatever order the files are initialised in.
std::atomic<Foundation*> g_Foundation{nullptr};

// Each block starts with the allocator that made it (null: the C heap),
// padded so that the caller's part keeps 16-byte alignment.
constexpr size_t kBlockHeaderSize = 16;

void* RoutedAlloc(size_t size) {
    Foundation* foundation = g_Foundation.load(std::memory_order_acquire);
    AllocatorCallback* owner = foundation != nullptr ? &foundation->allocator : nullptr;
    // The C heap path rounds header plus size up to a multiple of 16, as aligned_alloc expects: 20
    // bytes give (20 + 31) & ~15 = 48.
    void* block = owner != nullptr ? owner->Allocate(size + kBlockHeaderSize, "Bullet", __FILE__, __LINE__)
                                   : std::aligned_alloc(kBlockHeaderSize,
                                                        (size + 2 * kBlockHeaderSize - 1) & ~(kBlockHeaderSize - 1));
    if (block == nullptr) {
        ReportKitError(kErrorOutOfMemory, "The kit could not allocate memory", __FILE__, __LINE__);
        return nullptr;
    }
    *static_cast<AllocatorCallback**>(block) = owner;
    return static_cast<char*>(block) + kBlockHeaderSize;
}

void RoutedFree(void* ptr) {
    if (ptr == nullptr) return;
    void* block = static_cast<char*>(ptr) - kBlockHeaderSize;
    // The owner comes from the block and not from g_Foundation, so a block made before a
    // foundation existed still goes back to the C heap.
    if (AllocatorCallback* owner = *static_cast<AllocatorCallback**>(block)) owner->Deallocate(block);
    else std::free(block);
}
}  // namespace

void* KitAllocate(size_t size) { return RoutedAlloc(size); }

void KitFree(void* ptr) { RoutedFree(ptr); }

void* KitRecord::operator new(size_t size) {
    if (void* block = RoutedAlloc(size)) return block;
    throw std::bad_alloc();
}

bool InstallAllocationRouting() {
    btAlignedAllocSetCustom(&RoutedAlloc, &RoutedFree);
    return true;
}

void ReportKitError(ErrorCode code, const char* message, const char* file, int line) {
    if (Foundation* foundation = g_Foundation.load(std::memory_order_acquire))
        foundation->errors.ReportError(code, message, file, line);
}

Foundation* CreateFoundation(uint32_t version, AllocatorCallback& allocator, ErrorCallback& errors) {
    // The low 16 bits may differ: 0x03040102 counts, and is printed, as 3.4.
    if ((version & 0xFFFF0000u) != kKitVersion) {
        char message[128];
        std::snprintf(message, sizeof message, "The application asks for kit version %u.%u; this kit is %u.%u",
                      version >> 24, (version >> 16) & 0xFF, kKitVersion >> 24, (kKitVersion >> 16) & 0xFF);
        // Sent straight to the caller's callback: ReportKitError would drop it or send it to
        // another foundation's.
        errors.ReportError(kErrorInvalidParameter, message, __FILE__, __LINE__);
        return nullptr;
    }
    auto* foundation = new Foundation(allocator, errors);
    Foundation* none = nullptr;
    // Publishes only if the slot is still null, so of two threads creating at once one wins and
    // the other deletes its own.
    if (!g_Foundation.compare_exchange_strong(none, foundation, std::memory_order_acq_rel)) {
        delete foundation;
        errors.ReportError(kErrorInvalidOperation, "A kit foundation exists already: a process has one at a time",
                           __FILE__, __LINE__);
        return nullptr;
    }
    return foundation;
}

void ReleaseFoundation(Foundation* foundation) {
    if (foundation == nullptr) return;
    Foundation* expected = foundation;
    // Clears the slot only if it holds this foundation.
    g_Foundation.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
    delete foundation;
}
}  // namespace physicskit
