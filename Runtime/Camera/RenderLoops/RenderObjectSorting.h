// The orders the render loops draw their entries in, sorted with
// ParallelIntroSort.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Camera/RenderLoops/ParallelIntroSort.h"
#include "Runtime/Camera/RenderLoops/RenderObject.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Jobs/JobTypes.h"

namespace Prismel
{
class Pass;
}

enum ForwardPassBits : uint32_t
{
    kForwardPassIndexMask = 0xFF,
    kForwardPassLightModeShift = 8,
    kForwardPassFirstOfObject = 1u << 24,
    kForwardPassObjectHasTwo = 1u << 25,
};

struct ForwardPassEntry
{
    Prismel::Pass* pass;
    int32_t objectIndex;
    uint32_t bits;

    int GetPassIndex() const { return int(bits & kForwardPassIndexMask); }
    int GetLightMode() const { return int((bits >> kForwardPassLightModeShift) & 0xFF); }
};

struct ForwardSortContext
{
    const RenderObject* objects;
    bool coarseDistance;
};

// The top 8 bits of a distance's float pattern (distances of visible objects
// are negative: a smaller byte is nearer).
uint32_t CoarseDistance(float distance);
bool CompareForwardOpaque(const ForwardSortContext& context, const ForwardPassEntry& a, const ForwardPassEntry& b);
bool CompareForwardTransparent(const ForwardSortContext& context, const ForwardPassEntry& a, const ForwardPassEntry& b);

// The order a forward sort gave last time, as positions of its input
// entries. A scene that did not change gathers the same entries in the same
// order and sorts the same way again: that guess is checked with one
// comparison an entry, and only a guess that is out of order costs a sort.
struct ForwardSortMemory
{
    std::vector<uint32_t> order;
    std::vector<ForwardPassEntry> unsorted; // reused room for the entries a guess reorders
};

// Sorts entries in place; the caller's fence is done when every job of the
// sort is (it stays empty when no job was needed). Answers how many jobs
// took part. With memory, its order is tried first and then replaced by the
// order of this sort.
int SortForwardOpaque(dynamic_array<ForwardPassEntry>& entries, const ForwardSortContext& context, JobFence& done,
                      ForwardSortMemory* memory = nullptr);
int SortForwardTransparent(dynamic_array<ForwardPassEntry>& entries, const ForwardSortContext& context, JobFence& done,
                           ForwardSortMemory* memory = nullptr);

struct ReplacementPassEntry;
struct DepthPassEntry;
int SortReplacementEntries(dynamic_array<ReplacementPassEntry>& entries, JobFence& done);
int SortDepthEntries(dynamic_array<DepthPassEntry>& entries, JobFence& done);
