// The kit's foundation: the allocator its objects take memory from and the
// callback its errors and warnings go to, both the application's. The kit
// runs without one (memory from the C heap, errors dropped); while one
// exists, everything the kit allocates, its own records and its Bullet
// objects alike, goes through its allocator, and each block goes back to the
// allocator that made it, so objects made before or outlived by a foundation
// are safe.
#pragma once

#include <cstddef>
#include <cstdint>

namespace physicskit {
// Major version in the top byte, minor in the next.
constexpr uint32_t kKitVersion = (3u << 24) | (3u << 16);

enum ErrorCode : int {
    kErrorNone = 0,
    kErrorDebugInfo = 1,
    kErrorDebugWarning = 2,
    kErrorInvalidParameter = 4,
    kErrorInvalidOperation = 8,
    kErrorOutOfMemory = 16,
    kErrorInternal = 32,
    kErrorAbort = 64,
    kErrorPerfWarning = 128,
};

// Called from any thread that runs kit work.
class ErrorCallback {
public:
    virtual ~ErrorCallback() = default;
    virtual void ReportError(ErrorCode code, const char* message, const char* file, int line) = 0;
};

// Called from any thread that runs kit work. Blocks are 16-byte aligned;
// the allocator must outlive every block it gave.
class AllocatorCallback {
public:
    virtual ~AllocatorCallback() = default;
    virtual void* Allocate(size_t size, const char* typeName, const char* file, int line) = 0;
    virtual void Deallocate(void* ptr) = 0;
};

class Foundation;
// Null, with the reason reported to `errors`, when `version` is not this
// kit's or a foundation exists already.
Foundation* CreateFoundation(uint32_t version, AllocatorCallback& allocator, ErrorCallback& errors);
// Null takes no action. Later blocks come from the C heap again.
void ReleaseFoundation(Foundation* foundation);

// Memory as the kit takes it: from the foundation's allocator while one
// exists, else from the C heap; 16-byte aligned; null when none is left.
void* KitAllocate(size_t size);
// Back to the allocator that gave the block; null takes no action.
void KitFree(void* ptr);

// The kit's own objects derive from this, so that they are made in the
// application's memory as Bullet's are.
struct KitRecord {
    static void* operator new(size_t size);
    static void operator delete(void* ptr) { KitFree(ptr); }
};
}  // namespace physicskit
