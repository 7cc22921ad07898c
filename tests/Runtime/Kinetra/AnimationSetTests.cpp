/*
 * Checks that an animation set starts empty, that freeing it takes along what was attached to it,
 * and that its clip caches share one sample buffer sized for the largest clip. The second test
 * fills slots by hand, then samples a clip through the caches under both ways of counting curves.
 */
#include <gtest/gtest.h>

#include "Runtime/Kinetra/Clip/AnimationSet.h"
#include "tests/support/Kinetra/KinetraRecords.h"

using namespace kinetra;

TEST(KinetraAnimationSet, StartsEmptyAndFreesWhatTheBuilderAttached)
{
    memory::KinetraAllocator allocator;
    AnimationSet* set = AllocAnimationSet(2, 1, 3, allocator);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->clipCount, 2u);
    EXPECT_EQ(set->indexMap[2], -1);
    EXPECT_EQ(set->masks[0], nullptr);
    EXPECT_EQ(set->gravityWeightIndex, -1);
    EXPECT_EQ(set->clips[1].clip, nullptr);
    // What a builder attaches is the set's to free (the sanitizer's leak
    // check sees it if not).
    set->clips[0].buffers[4] = allocator.Allocate(32, 16);
    kinetra_test::RecordArena arena;
    set->valueLayout = AllocValueArrayConstant(kFloatValue, 2, allocator);
    // The mask is built from the layout, so the layout has to be attached first.
    set->masks[0] = AllocValueArrayMask(*set->valueLayout, allocator);
    FreeAnimationSet(set, allocator);
    FreeAnimationSet(nullptr, allocator);
}

TEST(KinetraAnimationSet, ClipCachesShareOneBufferForTheLargestClip)
{
    kinetra_test::RecordArena arena;
    memory::KinetraAllocator allocator;
    Clip* small = kinetra_test::MakeClip(arena, {{0, {{0, 0, 0, 0, 1}}}, {9, {}}}, 1, {}, {2, 3});
    Clip* large = kinetra_test::MakeClip(arena, {}, 0, {}, {1, 2, 3, 4, 5});
    AnimationSet* set = AllocAnimationSet(3, 0, 0, allocator);
    set->clips[0] = {small, 2, {}, {}};
    set->clips[2] = {large, 1, {}, {}};
    for (bool bound : {true, false})
    {
        SCOPED_TRACE(bound);
        AnimationSetClipCaches* caches = AllocAnimationSetClipCaches(*set, bound, allocator);
        ASSERT_NE(caches, nullptr);
        EXPECT_EQ(caches->caches[1], nullptr);
        // Bound counting uses each slot's second initializer, max(2, 1) = 2. Otherwise the clips'
        // full curve counts decide, max(1 + 2, 5) = 5.
        EXPECT_EQ(caches->buffer->m_Count, bound ? 2u : 5u);
        // The one animated curve comes first, so a limit of 2 leaves room for 1 of the 2
        // constants.
        EXPECT_EQ(caches->caches[0]->m_ConstantCount, bound ? 1u : 2u);
        SampleClipCurves(*small, 0.5f, *caches->caches[0], *caches->buffer);
        EXPECT_EQ(caches->buffer->m_Values.Get()[0], 1.0f);
        EXPECT_EQ(caches->buffer->m_Values.Get()[1], 2.0f);
        FreeAnimationSetClipCaches(caches, allocator);
    }
    FreeAnimationSet(set, allocator);
}
