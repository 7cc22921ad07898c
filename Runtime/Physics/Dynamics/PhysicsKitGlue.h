// The adapters through which the physics kit runs inside the engine: its
// errors and warnings go to the engine's log and its memory comes from the
// memory manager under the "Physics" label. One of each exists for the whole
// process; the kit calls them from any thread.
#pragma once

#include <cstddef>

#include "platform/physicskit/Foundation.h"

class ErrorStream : public physicskit::ErrorCallback
{
public:
    void ReportError(physicskit::ErrorCode code, const char* message, const char* file, int line) override;
};

class NovodexAllocator : public physicskit::AllocatorCallback
{
public:
    void* Allocate(size_t size, const char* typeName, const char* file, int line) override;
    void Deallocate(void* ptr) override;
};

ErrorStream& GetPhysicsErrorStream();
NovodexAllocator& GetPhysicsAllocator();
