#include "Runtime/Animation/ClipMuscleConstant.h"

namespace
{
thread_local kinetra::memory::Allocator* t_CurrentBlobAllocator = nullptr;
}

kinetra::memory::Allocator* GetCurrentBlobAllocator()
{
    return t_CurrentBlobAllocator;
}

BlobAllocatorScope::BlobAllocatorScope(kinetra::memory::Allocator* allocator) : m_Previous(t_CurrentBlobAllocator)
{
    t_CurrentBlobAllocator = allocator;
}

BlobAllocatorScope::~BlobAllocatorScope()
{
    t_CurrentBlobAllocator = m_Previous;
}

namespace kinetra
{
ClipMuscleConstant::ClipMuscleConstant()
{
    for (int32_t& index : m_IndexArray)
        index = -1;
}

bool ClipHasMotionCurves(const ClipMuscleConstant& clip)
{
    for (int i = 0; i < 7; ++i)
        if (clip.m_IndexArray[i] != -1)
            return true;
    return false;
}
}
