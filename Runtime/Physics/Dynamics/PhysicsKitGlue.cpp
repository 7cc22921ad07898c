#include "Runtime/Physics/Dynamics/PhysicsKitGlue.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"

namespace
{
// Static so that they outlive every kit block and every kit thread.
ErrorStream g_ErrorStream;
NovodexAllocator g_Allocator;
} // namespace

void ErrorStream::ReportError(physicskit::ErrorCode code, const char* message, const char* file, int line)
{
    // Warnings of the kit's debug and performance kinds would flood the log.
    if (code == physicskit::kErrorDebugWarning || code == physicskit::kErrorPerfWarning)
        return;
    if (code == physicskit::kErrorDebugInfo)
        ReportDebugMessage(message, 0, "", 0, kLogMessage, 0);
    else
        ReportDebugMessage(message, 0, file, line, kLogError, 0);
}

void* NovodexAllocator::Allocate(size_t size, const char*, const char*, int)
{
    return MallocWithLabel(size, 16, MemLabel::Physics, kAllocateOptionNone, nullptr, 0);
}

void NovodexAllocator::Deallocate(void* ptr)
{
    FreeWithLabel(ptr, MemLabel::Physics);
}

ErrorStream& GetPhysicsErrorStream()
{
    return g_ErrorStream;
}

NovodexAllocator& GetPhysicsAllocator()
{
    return g_Allocator;
}
