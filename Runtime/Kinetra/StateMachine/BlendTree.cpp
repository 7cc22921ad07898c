/*
 * Turns controller parameters into weighted leaves and a tree length. EvaluateBlendTree gives the
 * root weight 1 and walks the nodes in array order: an inner node reads its parameters, computes
 * its children's weights and multiplies them by its own, and a leaf with weight becomes an output
 * entry. The layout functions each fill one weight per child and keep no state, so they can be
 * called on their own. Output and workspace are allocated beforehand for a node count and reused,
 * so evaluation itself allocates nothing.
 */
#include "Runtime/Kinetra/StateMachine/BlendTree.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kinetra
{
namespace
{
constexpr float kInversePi = 0.31830987f;

// Null means either a count of 0 or a failed allocation, so the caller has to look at the count to
// tell them apart.
template <class T>
T* AllocTreeScratch(uint32_t count, memory::Allocator& allocator)
{
    if (count == 0)
        return nullptr;
    void* memory = allocator.Allocate(size_t(count) * sizeof(T), alignof(T));
    if (memory != nullptr)
        std::memset(memory, 0, size_t(count) * sizeof(T));
    return static_cast<T*>(memory);
}

bool IsOrigin(float2 p)
{
    return p.x == 0 && p.y == 0;
}

float Length(float2 p)
{
    return std::sqrt(p.x * p.x + p.y * p.y);
}
}

// One leaf slot per node is enough, since a node yields at most one entry. If the leaves cannot be
// allocated the output is released too, so the caller gets either a complete object or null.
BlendTreeOutput* AllocBlendTreeOutput(uint32_t nodeCount, memory::Allocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(BlendTreeOutput), alignof(BlendTreeOutput));
    if (memory == nullptr)
        return nullptr;
    BlendTreeOutput* output = new (memory) BlendTreeOutput();
    if (nodeCount != 0)
    {
        void* leaves = allocator.Allocate(size_t(nodeCount) * sizeof(BlendTreeLeaf), alignof(BlendTreeLeaf));
        if (leaves == nullptr)
        {
            allocator.Deallocate(output);
            return nullptr;
        }
        output->leaves = static_cast<BlendTreeLeaf*>(leaves);
        for (uint32_t i = 0; i < nodeCount; ++i)
            new (output->leaves + i) BlendTreeLeaf();
    }
    output->capacity = nodeCount;
    return output;
}

void FreeBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    allocator.Deallocate(output->leaves);
    allocator.Deallocate(output);
}

BlendTreeWorkspace* AllocBlendTreeWorkspace(uint32_t nodeCount, memory::Allocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(BlendTreeWorkspace), alignof(BlendTreeWorkspace));
    if (memory == nullptr)
        return nullptr;
    BlendTreeWorkspace* workspace = new (memory) BlendTreeWorkspace();
    workspace->nodeWeights = AllocTreeScratch<float>(nodeCount, allocator);
    workspace->childWeights = AllocTreeScratch<float>(nodeCount, allocator);
    workspace->intScratch = AllocTreeScratch<int32_t>(nodeCount, allocator);
    workspace->samples = AllocTreeScratch<float2>(nodeCount, allocator);
    workspace->capacity = nodeCount;
    // With a node count of 0 the arrays are null by design, so null counts as failure only for a
    // non-zero count.
    if (nodeCount != 0 && (workspace->nodeWeights == nullptr || workspace->childWeights == nullptr ||
                           workspace->intScratch == nullptr || workspace->samples == nullptr))
    {
        FreeBlendTreeWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void FreeBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    allocator.Deallocate(workspace->nodeWeights);
    allocator.Deallocate(workspace->childWeights);
    allocator.Deallocate(workspace->intScratch);
    allocator.Deallocate(workspace->samples);
    allocator.Deallocate(workspace);
}

// On failure the value is left untouched, so callers set their default before the call. The slot
// found by id is only the position in the layout; the constant's m_Index then points into the
// separate float array, and it is bounds-checked there.
bool ReadFloatParameter(const ValueArrayConstant* layout, const ValueArray* values, uint32_t id, float& value)
{
    const int32_t slot = IndexOfValueId(layout, id);
    if (slot < 0 || values == nullptr)
        return false;
    const ValueConstant& constant = layout->m_ValueArray[uint32_t(slot)];
    if (constant.m_Type != kFloatValue || constant.m_Index >= values->m_FloatCount)
        return false;
    value = values->m_FloatValues.Get()[constant.m_Index];
    return true;
}

void Blend1DWeights(const float* t, uint32_t count, float x, float* weights)
{
    if (count == 0)
        return;
    // Clamping gives the first or last child the full weight when x lies outside the thresholds; x
    // = 5 above becomes 3.
    x = std::min(std::max(x, t[0]), t[count - 1]);
    for (uint32_t i = 0; i < count; ++i)
    {
        float w;
        if (x >= t[i])
        {
            // The last threshold has no right neighbour, and two equal thresholds have no width
            // between them; both cases give 1 rather than reading past the end or dividing 0 by 0.
            if (i + 1 == count)
                w = 1;
            else if (x > t[i + 1])
                w = 0;
            else
                w = t[i] - t[i + 1] == 0 ? 1 : (x - t[i + 1]) / (t[i] - t[i + 1]);
        }
        else
        {
            if (i == 0)
                w = 1;
            else if (x < t[i - 1])
                w = 0;
            else
                w = t[i] - t[i - 1] == 0 ? 1 : (x - t[i - 1]) / (t[i] - t[i - 1]);
        }
        weights[i] = w;
    }
}

void SimpleDirectionalWeights(const float2* positions, uint32_t count, float2 p, float* weights)
{
    for (uint32_t i = 0; i < count; ++i)
        weights[i] = 0;
    if (count == 0)
        return;
    if (count == 1)
    {
        weights[0] = 1;
        return;
    }
    // An input at the origin has no direction to compare. The first child at the origin takes it
    // all, otherwise the children share it equally.
    if (IsOrigin(p))
    {
        for (uint32_t i = 0; i < count; ++i)
            if (IsOrigin(positions[i]))
            {
                weights[i] = 1;
                return;
            }
        for (uint32_t i = 0; i < count; ++i)
            weights[i] = 1.0f / float(count);
        return;
    }
    // Finds the child nearest in angle on each side of the input. The sign of the cross product
    // picks the side, and the dot product with the child's unit vector grows as the angle shrinks,
    // so the largest one wins whatever the child's distance.
    int32_t centre = -1, sideA = -1, sideB = -1;
    float bestA = -100000, bestB = -100000;
    for (uint32_t i = 0; i < count; ++i)
    {
        const float2 c = positions[i];
        if (IsOrigin(c))
        {
            if (centre >= 0)
            {
                for (uint32_t k = 0; k < count; ++k)
                    weights[k] = 0;
                return;
            }
            centre = int32_t(i);
            continue;
        }
        const float length = Length(c);
        const float2 u{c.x / length, c.y / length};
        const float d = u.x * p.x + u.y * p.y;
        if (u.x * p.y - u.y * p.x > 0)
        {
            if (d > bestA)
            {
                bestA = d;
                sideA = int32_t(i);
            }
        }
        else if (d > bestB)
        {
            bestB = d;
            sideB = int32_t(i);
        }
    }
    float c = 1;
    const float det = sideA >= 0 && sideB >= 0
                          ? positions[sideA].x * positions[sideB].y - positions[sideA].y * positions[sideB].x
                          : 0;
    // Two sides on one line (forward and backward, the input to the side)
    // span nothing around the input: solving for them would divide by zero
    // and weigh every child with NaN, so the centre takes the input as when
    // a side is empty.
    if (det != 0)
    {
        // Solves p = wa * a + wb * b by Cramer's rule and leaves the rest to the centre. With a =
        // (1, 0), b = (0, 1) and p = (0.25, 0.5), wa is 0.25, wb is 0.5 and c is 0.25.
        const float2 a = positions[sideA];
        const float2 b = positions[sideB];
        float wa = (b.y * p.x - b.x * p.y) / det;
        float wb = (a.x * p.y - a.y * p.x) / det;
        c = 1 - wa - wb;
        // The input lies beyond the line from a to b, so nothing is left for the centre and the
        // sides are scaled to sum to 1. For the same children and p = (1, 1), 1 and 1 become 0.5
        // each.
        if (c < 0)
        {
            c = 0;
            const float sum = wa + wb;
            wa /= sum;
            wb /= sum;
        }
        else if (c > 1)
        {
            // Both sides came out negative in sum, which means the input points away from them;
            // the centre then takes everything.
            c = 1;
            wa = wb = 0;
        }
        weights[sideA] = wa;
        weights[sideB] = wb;
    }
    // Without a child at the origin the centre's share is spread over all children. It is added,
    // not assigned, because the two sides already hold their own weights: 0.25 and 0.5 with c =
    // 0.25 and two children become 0.375 and 0.625.
    if (centre >= 0)
        weights[centre] = c;
    else
        for (uint32_t i = 0; i < count; ++i)
            weights[i] += c / float(count);
}

// Works in angle and distance instead of x and y. The first pass stores each child's signed angle
// to the input and the difference in magnitude; the second lets each neighbour lower the child's
// weight. The samples array needs room for count entries, and the first pass must be complete
// because the second also reads the neighbours' samples.
void FreeformDirectionalWeights(const Blend2DConstant& blend, uint32_t count, float2 p, float* weights, float2* samples)
{
    const float2* positions = blend.m_ChildPositions.begin();
    const float r = Length(p);
    for (uint32_t i = 0; i < count; ++i)
    {
        const float2 c = positions[i];
        const float m = blend.m_ChildMagnitudes[i];
        float angle = 0;
        if (!IsOrigin(p) && !IsOrigin(c))
        {
            const float cosine = (c.x * p.x + c.y * p.y) / (r * Length(c));
            // Rounding can push the cosine just past 1 or -1, where acos returns NaN, hence the
            // clamp.
            angle = std::acos(std::min(std::max(cosine, -1.0f), 1.0f));
            if (c.x * p.y - c.y * p.x < 0)
                angle = -angle;
        }
        samples[i] = {angle, r - m};
    }
    float sum = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        // The angle alone sets the starting weight: 1 when child and input point the same way, 0.5
        // at a right angle, 0 when they are opposite.
        float w = 1 - std::fabs(samples[i].x) * kInversePi;
        const MotionNeighborList& neighbors = blend.m_NeighborLists[i];
        for (uint32_t n = 0; n < neighbors.m_NeighborArray.count; ++n)
        {
            const uint32_t j = neighbors.m_NeighborArray[n];
            // Pair tables are stored by neighbour, then child: with 3 children, i = 1 and j = 2
            // read entry 1 + 2 * 3 = 7.
            const size_t pair = size_t(i) + size_t(j) * count;
            float vx = blend.m_PairVectors[pair].x;
            const float vy = blend.m_PairVectors[pair].y;
            const float f = blend.m_PairFactors[pair];
            float g = samples[i].x;
            const float e = samples[i].y;
            // A child at the origin has no angle of its own, so the angular part of the pair is
            // replaced by the other child's angle to the input. With the input at the origin, g
            // takes the pair's own angle instead, as the measured one is only a placeholder 0.
            if (IsOrigin(positions[i]))
                vx = samples[j].x;
            else if (IsOrigin(positions[j]))
                vx = g;
            else if (vx == 0 || IsOrigin(p))
                g = vx;
            const float denominator = vy * vy + vx * vx;
            // Two children at the same place have no band between them.
            if (denominator == 0)
                continue;
            const float h = 1 - (vy * e * f + vx * g) / denominator;
            // The smallest h over the neighbours is the weight, so once it reaches 0 no later
            // neighbour can raise it and the loop may end.
            if (h <= 0)
            {
                w = 0;
                break;
            }
            w = std::min(w, h);
        }
        weights[i] = w;
        sum += w;
    }
    for (uint32_t i = 0; i < count; ++i)
        weights[i] = sum > 0 ? weights[i] / sum : 1.0f / float(count);
}

// For each neighbour the offset from child to input is projected on the pair vector, and the
// smallest remainder is kept. With v = (2, 0), a factor of 0.25 and an input 0.5 to the right of
// the child, h is 1 - 0.5 * 2 * 0.25 = 0.75. Weights are then divided by their sum.
void FreeformCartesianWeights(const Blend2DConstant& blend, uint32_t count, float2 p, float* weights)
{
    float sum = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const float2 s{p.x - blend.m_ChildPositions[i].x, p.y - blend.m_ChildPositions[i].y};
        float w = 1;
        const MotionNeighborList& neighbors = blend.m_NeighborLists[i];
        for (uint32_t n = 0; n < neighbors.m_NeighborArray.count; ++n)
        {
            const uint32_t j = neighbors.m_NeighborArray[n];
            if (j == i)
                continue;
            const size_t pair = size_t(i) + size_t(j) * count;
            const float2 v = blend.m_PairVectors[pair];
            const float h = 1 - (s.x * v.x + s.y * v.y) * blend.m_PairFactors[pair];
            if (h < 0)
            {
                w = 0;
                break;
            }
            w = std::min(w, h);
        }
        weights[i] = w;
        sum += w;
    }
    // No child close enough: equal weights, as the directional layout does.
    for (uint32_t i = 0; i < count; ++i)
        weights[i] = sum > 0 ? weights[i] / sum : 1.0f / float(count);
}

// Direct nodes are handled in EvaluateBlendTree; a type not listed here leaves childWeights as it
// was. Only the freeform directional layout needs the workspace, for its samples.
void ComputeBlendNodeWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace, float* childWeights,
                             float x, float y)
{
    const uint32_t n = node.m_ChildCount;
    switch (node.m_BlendType)
    {
    case kBlend1D:
        Blend1DWeights(node.m_Blend1D->m_Thresholds.begin(), n, x, childWeights);
        break;
    case kBlendSimpleDirectional2D:
        SimpleDirectionalWeights(node.m_Blend2D->m_ChildPositions.begin(), n, float2{x, y}, childWeights);
        break;
    case kBlendFreeformDirectional2D:
        FreeformDirectionalWeights(*node.m_Blend2D.Get(), n, float2{x, y}, childWeights, workspace.samples);
        break;
    case kBlendFreeformCartesian2D:
        FreeformCartesianWeights(*node.m_Blend2D.Get(), n, float2{x, y}, childWeights);
        break;
    default:
        break;
    }
}

void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output,
                       BlendTreeWorkspace& workspace, const StateClip* clips, uint32_t clipCount)
{
    // Entries are written from the front, so the first slot still at -1 ends the list; stale
    // leaves of the previous evaluation would otherwise be read as current.
    for (uint32_t i = 0; i < output.capacity; ++i)
        output.leaves[i].clipIndex = -1;
    output.length = 0;
    const uint32_t nodeCount = std::min(tree.m_Nodes.count, workspace.capacity);
    if (nodeCount == 0)
    {
        output.length = 1;
        return;
    }
    for (uint32_t i = 0; i < nodeCount; ++i)
        workspace.nodeWeights[i] = 0;
    workspace.nodeWeights[0] = 1;
    float leafSum = 0;
    uint32_t entry = 0;
    int32_t leafNumber = 0;
    // A node's weight is read when the loop reaches it, so a parent has to stand before its
    // children in the array; a child placed earlier would be seen with weight 0.
    for (uint32_t i = 0; i < nodeCount; ++i)
    {
        const BlendTreeNodeConstant& node = *tree.m_Nodes[i].Get();
        const float nodeWeight = workspace.nodeWeights[i];
        if (node.IsLeaf())
        {
            const bool hasClip = node.m_ClipIndex < clipCount && clips[node.m_ClipIndex].clip != nullptr;
            if (nodeWeight > 0)
            {
                // The playback speed is the inverse of the duration scale: a scale of 2 plays at
                // 0.5. A scale of 0 falls back to speed 1 to avoid the division.
                const float scale = node.m_DurationScale;
                const float length = hasClip ? clips[node.m_ClipIndex].length : 0.0f;
                if (hasClip && entry < output.capacity)
                    output.leaves[entry++] =
                        BlendTreeLeaf{nodeWeight,    int32_t(node.m_ClipIndex), scale == 0 ? 1.0f : 1.0f / scale,
                                      node.m_Mirror, node.m_CycleOffset,        leafNumber};
                // A leaf without a clip gets no entry and adds no length, yet its weight still
                // counts in the sum.
                leafSum += nodeWeight;
                output.length += std::fabs(length * scale) * nodeWeight;
            }
            // Counted for leaves of weight 0 as well, so a clip keeps the same mixer input
            // whatever the parameters are.
            if (hasClip)
                ++leafNumber;
            continue;
        }
        const uint32_t n = std::min(node.m_ChildCount, workspace.capacity);
        if (n == 0)
            continue;
        float* childWeights = workspace.childWeights;
        if (node.m_BlendType == kBlendDirect)
        {
            // Each direct child takes its weight from its own parameter, and weights are not
            // forced to sum to 1. Only a normalizing node with a total above 1 scales them: 1 and
            // 3 become 0.25 and 0.75, while 0.2 and 0.3 stay.
            float total = 0;
            for (uint32_t k = 0; k < n; ++k)
            {
                float value = 0;
                const uint32_t id = node.m_BlendDirect->m_ChildParamIDs[k];
                if (id != 0xFFFFFFFFu)
                    ReadFloatParameter(input.layout, input.values, id, value);
                childWeights[k] = std::max(value, 0.0f);
                total += value;
            }
            if (total > 1 && node.m_BlendDirect->m_NormalizeWeights)
                for (uint32_t k = 0; k < n; ++k)
                    childWeights[k] /= total;
        }
        else
        {
            // A parameter missing from the layout reads as 0.
            float x = 0, y = 0;
            ReadFloatParameter(input.layout, input.values, node.m_BlendParamID, x);
            if (node.m_BlendType != kBlend1D)
                ReadFloatParameter(input.layout, input.values, node.m_BlendParamYID, y);
            ComputeBlendNodeWeights(node, workspace, childWeights, x, y);
        }
        // A leaf ends up with the product of the weights on its path: 0.5 below 0.5 gives 0.25.
        // The products must be stored now, because the next inner node overwrites childWeights.
        for (uint32_t k = 0; k < n; ++k)
        {
            const uint32_t child = node.m_ChildIndices.Get()[k];
            if (child < nodeCount)
                workspace.nodeWeights[child] = childWeights[k] * nodeWeight;
        }
    }
    // Turns the weighted sum into an average when the leaves weigh less than 1 together: one leaf
    // of length 2 at weight 0.25 adds 0.5, and 0.5 / 0.25 restores 2. With no weight at all the
    // length is 1, so the divisor is never 0.
    if (leafSum == 0)
        output.length = 1;
    else if (leafSum < 1)
        output.length /= leafSum;
}
}
