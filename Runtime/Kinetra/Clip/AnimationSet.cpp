/*
 * Allocates and frees the set record with its arrays, and builds the clip caches used to sample
 * the set's clips. Both allocation functions make the record first and then attach arrays to it;
 * on a failure they hand the half-built record to the matching free function and return null. That
 * works because array elements start in their default state and a count is stored only once its
 * array exists. Records must go back to the allocator that made them.
 */
#include "Runtime/Kinetra/Clip/AnimationSet.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace kinetra
{
namespace
{
// Null means either a count of 0 or a failed allocation, so callers check the count to tell the
// two apart. `T()` value-initialises, which leaves pointer elements null and integers 0.
template <class T>
T* NewSetArray(uint32_t count, memory::Allocator& allocator)
{
    if (count == 0)
        return nullptr;
    void* memory = allocator.Allocate(size_t(count) * sizeof(T), alignof(T));
    if (memory == nullptr)
        return nullptr;
    T* elements = static_cast<T*>(memory);
    for (uint32_t i = 0; i < count; ++i)
        new (elements + i) T();
    return elements;
}

uint32_t CurveCountOf(const AnimationSetClip& entry, bool useBoundCounts)
{
    return useBoundCounts ? entry.boundCurveCount : GetClipCurveCount(*entry.clip);
}
}

AnimationSet* AllocAnimationSet(uint32_t clipCount, uint32_t maskCount, uint32_t indexMapCount,
                                memory::Allocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(AnimationSet), alignof(AnimationSet));
    if (memory == nullptr)
        return nullptr;
    AnimationSet* set = new (memory) AnimationSet();
    set->clips = NewSetArray<AnimationSetClip>(clipCount, allocator);
    set->indexMap = NewSetArray<int32_t>(indexMapCount, allocator);
    set->masks = NewSetArray<ValueArrayMask*>(maskCount, allocator);
    if ((clipCount != 0 && set->clips == nullptr) || (indexMapCount != 0 && set->indexMap == nullptr) ||
        (maskCount != 0 && set->masks == nullptr))
    {
        FreeAnimationSet(set, allocator);
        return nullptr;
    }
    // Stored only after the three arrays exist: on the failure path above the counts are still 0,
    // so FreeAnimationSet visits no clip or mask entries.
    set->clipCount = clipCount;
    set->maskCount = maskCount;
    set->indexMapCount = indexMapCount;
    std::fill(set->indexMap, set->indexMap + indexMapCount, -1);
    return set;
}

void FreeAnimationSet(AnimationSet* set, memory::Allocator& allocator)
{
    if (set == nullptr)
        return;
    for (uint32_t i = 0; set->masks != nullptr && i < set->maskCount; ++i)
        FreeValueArrayMask(set->masks[i], allocator);
    // Only the attached buffers belong to the set; the clip an entry points to is left alone.
    for (uint32_t i = 0; set->clips != nullptr && i < set->clipCount; ++i)
        for (void* buffer : set->clips[i].buffers)
            allocator.Deallocate(buffer);
    allocator.Deallocate(set->clips);
    allocator.Deallocate(set->indexMap);
    allocator.Deallocate(set->masks);
    FreeValueArrayConstant(set->valueLayout, allocator);
    allocator.Deallocate(set);
}

AnimationSetClipCaches* AllocAnimationSetClipCaches(const AnimationSet& set, bool useBoundCounts,
                                                    memory::Allocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(AnimationSetClipCaches), alignof(AnimationSetClipCaches));
    if (memory == nullptr)
        return nullptr;
    AnimationSetClipCaches* caches = new (memory) AnimationSetClipCaches();
    caches->caches = NewSetArray<ClipCache*>(set.clipCount, allocator);
    bool ok = set.clipCount == 0 || caches->caches != nullptr;
    // Stored before the loop, so that when a later clip's cache fails the free function still
    // reaches the caches already made. Entries not reached are null, which FreeClipCache accepts.
    if (ok)
        caches->clipCount = set.clipCount;
    uint32_t largest = 0;
    for (uint32_t i = 0; ok && i < set.clipCount; ++i)
    {
        const AnimationSetClip& entry = set.clips[i];
        if (entry.clip == nullptr)
            continue;
        const uint32_t curves = CurveCountOf(entry, useBoundCounts);
        // Sampling writes at least the streamed and dense curves.
        const uint32_t encoded = entry.clip->m_StreamedClip.curveCount + entry.clip->m_DenseClip.m_CurveCount;
        // SampleClipCurves writes nothing into a buffer that is too small, so a low bound count
        // must not shrink it. With 4 streamed and 2 dense curves, a bound count of 3 still needs 6
        // values, and a bound count of 8 needs 8.
        largest = std::max(largest, std::max(curves, encoded));
        caches->caches[i] = AllocClipCache(*entry.clip, curves, allocator);
        ok = caches->caches[i] != nullptr;
    }
    if (ok)
    {
        caches->buffer = AllocClipSampleBufferForCount(largest, allocator);
        ok = caches->buffer != nullptr;
    }
    if (!ok)
    {
        FreeAnimationSetClipCaches(caches, allocator);
        return nullptr;
    }
    return caches;
}

void FreeAnimationSetClipCaches(AnimationSetClipCaches* caches, memory::Allocator& allocator)
{
    if (caches == nullptr)
        return;
    for (uint32_t i = 0; i < caches->clipCount; ++i)
        FreeClipCache(caches->caches[i], allocator);
    allocator.Deallocate(caches->caches);
    FreeClipSampleBuffer(caches->buffer, allocator);
    allocator.Deallocate(caches);
}
}
