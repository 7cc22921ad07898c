// The record the animation-set builder fills for an Animator: one entry per
// clip, the map from an outside value layout to the curves bound to it, the
// masks, and the clip caches that sample the set's clips into one shared
// buffer sized for the largest of them.
#pragma once

#include <cstdint>

#include "Runtime/Kinetra/Clip/ClipSampling.h"
#include "Runtime/Kinetra/Memory/Allocator.h"
#include "Runtime/Kinetra/Values/ValueArray.h"

namespace kinetra
{
constexpr uint32_t kAnimationSetEntryBuffers = 5;

// 80 bytes. The builder stores the clip (its compiled curves; null for a
// clip without them) and the count of curves it bound, and may attach five
// buffers allocated from the set's allocator, which the set frees.
struct AnimationSetClip
{
    const Clip* clip = nullptr;
    uint32_t boundCurveCount = 0;
    void* buffers[kAnimationSetEntryBuffers] = {};
    uint8_t builderBytes[24] = {};
};
static_assert(sizeof(AnimationSetClip) == 80, "an animation-set clip entry is 80 bytes");

struct AnimationSet
{
    uint32_t maskCount = 0;
    uint32_t clipCount = 0;
    AnimationSetClip* clips = nullptr;
    uint32_t indexMapCount = 0;
    int32_t* indexMap = nullptr; // -1 each
    ValueArrayConstant* valueLayout = nullptr;
    ValueArrayMask** masks = nullptr;
    int32_t gravityWeightIndex = -1;
    int32_t secondIndex = -1;
    uint32_t flags = 0;
};

AnimationSet* AllocAnimationSet(uint32_t clipCount, uint32_t maskCount, uint32_t indexMapCount,
                                memory::Allocator& allocator);
// Each mask, each entry's buffers, the entries, the map, the masks, the
// value layout and the record; null is accepted.
void FreeAnimationSet(AnimationSet* set, memory::Allocator& allocator);

struct AnimationSetClipCaches
{
    uint32_t clipCount = 0;
    ClipCache** caches = nullptr; // null for an entry without a clip
    ClipSampleBuffer* buffer = nullptr;
};

// Per clip its bound curve count when `useBoundCounts`, else its total.
AnimationSetClipCaches* AllocAnimationSetClipCaches(const AnimationSet& set, bool useBoundCounts,
                                                    memory::Allocator& allocator);
void FreeAnimationSetClipCaches(AnimationSetClipCaches* caches, memory::Allocator& allocator);
}
