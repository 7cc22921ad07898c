// Render instructions and their draw order. The main rule of the order: an
// element draws above everything it overlaps that came before it in the
// hierarchy, and it may share the depth of the top-most element it overlaps
// when the two can share a draw. Elements are placed on a grid of 120-unit
// cells so that each is compared only with those in the cells it covers.
// A rotated (non-flat) element and the nested-canvas placeholders break the
// grid: they and everything up to the next flat element draw strictly in
// hierarchy order, and later flat elements draw above them.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "Runtime/Objects/BaseObject.h"
#include "Runtime/UI/CanvasBatch.h"

namespace
{
constexpr float kCellSize = 120.0f;
constexpr float kClipRectEpsilon = 1e-6f;

struct SortKey
{
    int32_t index;
    int32_t depth;
    int32_t material;
    uint32_t texture;
};

// The overlap test is the four strict inequalities maxX > o.minX,
// maxY > o.minY, -minX > -o.maxX and -minY > -o.maxY; a cell keeps each of
// the four values of its rectangles in a list of its own, so that four
// rectangles are tested at once, lane by lane.
#if defined(__GNUC__) || defined(__clang__)
typedef float Lanes4 __attribute__((vector_size(16)));
typedef int32_t Masks4 __attribute__((vector_size(16)));

Lanes4 Load4(const float* at)
{
    Lanes4 v;
    std::memcpy(&v, at, sizeof(v));
    return v;
}
Lanes4 Splat4(float value)
{
    return Lanes4{value, value, value, value};
}
// Lane j set when rectangle j of the four overlaps.
Masks4 Overlap4(const Lanes4 bound[4], const float* const lists[4], size_t at)
{
    return (bound[0] > Load4(lists[0] + at)) & (bound[1] > Load4(lists[1] + at)) & (bound[2] > Load4(lists[2] + at)) &
           (bound[3] > Load4(lists[3] + at));
}
bool AnyLane(const Masks4& m)
{
    uint64_t halves[2];
    std::memcpy(halves, &m, sizeof(halves));
    return (halves[0] | halves[1]) != 0;
}
#define KOVEX_UI_LANES 1
#endif

// The rectangles of a cell and the index and depth of each one's
// instruction, in the order they came. They are kept in blocks of
// kBlockSize in that order, each with the least of each of its four values
// and its greatest depth: a block that no rectangle of the query can
// overlap, or that holds nothing deeper than what was already found, is
// skipped whole, which leaves the answer as a scan of every entry gives it.
struct Cell
{
    static constexpr size_t kBlockSize = 32; // a multiple of the four lanes

    std::vector<float> lists[4]; // minX, minY, -maxX, -maxY
    std::vector<int32_t> index;
    std::vector<int32_t> depth;
    std::vector<float> blockLeast[4];
    std::vector<int32_t> blockDepth;
    int32_t maxDepth = -1;

    void Clear()
    {
        for (std::vector<float>& list : lists)
            list.clear();
        for (std::vector<float>& least : blockLeast)
            least.clear();
        index.clear();
        depth.clear();
        blockDepth.clear();
        maxDepth = -1;
    }
    // The first overlapped rectangle of the greatest depth, or -1: once one
    // reaches the cell's greatest depth no later one can win.
    int Top(const Vector4f& rectMax4) const
    {
        const float bound[4] = {rectMax4.x, rectMax4.y, rectMax4.z, rectMax4.w};
        const float* const at[4] = {lists[0].data(), lists[1].data(), lists[2].data(), lists[3].data()};
        const size_t count = index.size();
        int top = -1;
        int32_t topDepth = -1;
        auto consider = [&](size_t e)
        {
            if (depth[e] > topDepth && bound[0] > at[0][e] && bound[1] > at[1][e] && bound[2] > at[2][e] &&
                bound[3] > at[3][e])
            {
                top = int(e);
                topDepth = depth[e];
            }
            return topDepth == maxDepth;
        };
#ifdef KOVEX_UI_LANES
        const Lanes4 bounds[4] = {Splat4(bound[0]), Splat4(bound[1]), Splat4(bound[2]), Splat4(bound[3])};
#endif
        for (size_t block = 0; block < blockDepth.size(); ++block)
        {
            if (blockDepth[block] <= topDepth || !(bound[0] > blockLeast[0][block]) ||
                !(bound[1] > blockLeast[1][block]) || !(bound[2] > blockLeast[2][block]) ||
                !(bound[3] > blockLeast[3][block]))
                continue;
            size_t e = block * kBlockSize;
            const size_t end = std::min(e + kBlockSize, count);
#ifdef KOVEX_UI_LANES
            for (; e + 4 <= end; e += 4)
            {
                if (!AnyLane(Overlap4(bounds, at, e)))
                    continue;
                for (size_t j = e; j < e + 4; ++j)
                    if (consider(j))
                        return top;
            }
#endif
            for (; e < end; ++e)
                if (consider(e))
                    return top;
        }
        return top;
    }
    void Add(const Vector4f& rectMin4, int32_t instruction, int32_t instructionDepth)
    {
        const float values[4] = {rectMin4.x, rectMin4.y, rectMin4.z, rectMin4.w};
        const bool newBlock = index.size() % kBlockSize == 0;
        for (int k = 0; k < 4; ++k)
        {
            lists[k].push_back(values[k]);
            if (newBlock)
                blockLeast[k].push_back(std::numeric_limits<float>::infinity());
            // A NaN, which overlaps nothing, never becomes the least.
            float& least = blockLeast[k].back();
            least = values[k] < least ? values[k] : least;
        }
        if (newBlock)
            blockDepth.push_back(instructionDepth);
        else
            blockDepth.back() = std::max(blockDepth.back(), instructionDepth);
        index.push_back(instruction);
        depth.push_back(instructionDepth);
        maxDepth = std::max(maxDepth, instructionDepth);
    }
};

// Kept per thread across sorts: emptying keeps the cells' memory (up to a
// bound on how many cells are remembered).
class DepthGrid
{
public:
    void Clear()
    {
        if (m_Cells.size() > kRememberedCells)
        {
            m_Cells.clear();
            return;
        }
        for (auto& [key, cell] : m_Cells)
            cell.Clear();
    }

    int ComputeDepth(const UI::RenderInstruction* instructions, int index)
    {
        const UI::RenderInstruction& instruction = instructions[index];
        const UI::CanvasBounds& b = instruction.canvasBounds;
        const int x0 = int(std::floor(b.min.x / kCellSize)), x1 = int(std::ceil(b.max.x / kCellSize)) - 1;
        const int y0 = int(std::floor(b.min.y / kCellSize)), y1 = int(std::ceil(b.max.y / kCellSize)) - 1;
        int depth = 0;
        m_Visited.clear();
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y)
            {
                Cell& cell = m_Cells[{x, y}];
                m_Visited.push_back(&cell);
                const int top = cell.Top(instruction.rectMax4);
                if (top < 0)
                    continue;
                const int32_t topDepth = cell.depth[size_t(top)];
                const bool share = UI::CanShareDepth(instructions[cell.index[size_t(top)]], instruction);
                depth = std::max(depth, share ? topDepth : topDepth + 1);
            }
        for (Cell* cell : m_Visited)
            cell->Add(instruction.rectMin4, index, depth);
        return depth;
    }

private:
    static constexpr size_t kRememberedCells = 4096;
    std::map<std::pair<int, int>, Cell> m_Cells;
    std::vector<Cell*> m_Visited;
};

} // namespace

namespace UI
{
bool ClipRectsMatch(const Rectf& a, const Rectf& b)
{
    return std::fabs(a.x - b.x) <= kClipRectEpsilon && std::fabs(a.y - b.y) <= kClipRectEpsilon &&
           std::fabs(a.width - b.width) <= kClipRectEpsilon && std::fabs(a.height - b.height) <= kClipRectEpsilon;
}

bool BuildInstruction(const CanvasElementRecord& record, int k, bool screenSpace, RenderInstruction& out)
{
    int32_t loadedMaterial = 0;
    return BuildInstruction(record, k, screenSpace, out, loadedMaterial);
}

bool BuildInstruction(const CanvasElementRecord& record, int k, bool screenSpace, RenderInstruction& out,
                      int32_t& loadedMaterial)
{
    out.isNestedCanvas = record.isNestedCanvas;
    if (k < record.drawCount)
    {
        out.material = record.materials[k];
        out.subMesh = record.subMeshes[k];
    }
    else
    {
        out.material = 0;
        out.subMesh = SubMesh();
        out.subMesh.topology = 0;
    }
    out.texture = record.texture;
    out.meshData = record.meshData;
    out.textureIsAlphaOnly = record.textureIsAlphaOnly;
    out.matrix = record.matrix;
    out.rectMin4 = record.rectMin4;
    out.rectMax4 = record.rectMax4;
    out.canvasBounds = record.canvasBounds;
    out.color = record.color;
    out.groupAlpha = record.groupAlpha;
    out.clipEnabled = record.clipEnabled;
    out.clipRect = record.clipRect;
    out.isFlat = record.isFlat;
    out.cull = record.cull;
    if (record.isNestedCanvas)
    {
        out.meshData = nullptr;
        out.valid = 1;
        return true;
    }
    const CanvasBounds& b = record.canvasBounds;
    const bool hasArea = !screenSpace || (b.min.x < b.max.x && b.min.y < b.max.y);
    // The material must already be loaded: building never triggers a load.
    const bool valid = hasArea && out.meshData != nullptr && out.subMesh.vertexCount != 0 &&
                       out.subMesh.indexCount != 0 && !out.cull && out.groupAlpha > 0 && out.color.a > 0 &&
                       out.material != 0 &&
                       (out.material == loadedMaterial || FindInstanceIDInMap(out.material) != nullptr);
    out.valid = valid ? 1 : 0;
    if (valid)
        loadedMaterial = out.material;
    if (valid)
        out.meshData->AddRef();
    else
        out.meshData = nullptr;
    return valid;
}

bool CanShareDepth(const RenderInstruction& below, const RenderInstruction& above)
{
    if (!above.isFlat || above.isNestedCanvas || below.material != above.material ||
        below.clipEnabled != above.clipEnabled || below.texture != above.texture ||
        below.textureIsAlphaOnly != above.textureIsAlphaOnly)
        return false;
    return !above.clipEnabled || ClipRectsMatch(below.clipRect, above.clipRect);
}

namespace
{
SortInput SortInputOf(const RenderInstruction& instruction)
{
    SortInput input;
    const CanvasBounds& b = instruction.canvasBounds;
    const float bounds[4] = {b.min.x, b.min.y, b.max.x, b.max.y};
    std::memcpy(input.rect, bounds, sizeof(bounds));
    std::memcpy(input.rect + 4, &instruction.rectMin4, sizeof(float) * 4);
    std::memcpy(input.rect + 8, &instruction.rectMax4, sizeof(float) * 4);
    std::memcpy(input.rect + 12, &instruction.clipRect, sizeof(float) * 4);
    input.material = instruction.material;
    input.texture = instruction.texture;
    input.textureIsAlphaOnly = instruction.textureIsAlphaOnly;
    input.clipEnabled = instruction.clipEnabled;
    input.isNestedCanvas = instruction.isNestedCanvas;
    input.isFlat = instruction.isFlat;
    return input;
}

// Stores the instructions' sort inputs in the memo; true when they are the
// ones it held, byte for byte.
bool SameSortInputs(const RenderInstruction* instructions, int count, SortMemo& memo)
{
    bool same = memo.inputs.size() == size_t(count) && memo.order.size() == size_t(count);
    if (!same)
        memo.inputs.resize_uninitialized(size_t(count));
    for (int i = 0; i < count; ++i)
    {
        const SortInput input = SortInputOf(instructions[i]);
        SortInput& kept = memo.inputs[size_t(i)];
        if (same && std::memcmp(&input, &kept, sizeof(input)) == 0)
            continue;
        same = false;
        kept = input;
    }
    return same;
}

// The draw order of the instructions, as indices.
void SortedOrder(const RenderInstruction* instructions, int count, dynamic_array<int32_t>& order)
{
    thread_local std::vector<SortKey> keys;
    thread_local DepthGrid grid;
    keys.resize(size_t(std::max(count, 0)));
    grid.Clear();
    int depthBase = 0, maxDepth = 0;
    for (int i = 0; i < count;)
    {
        const RenderInstruction& instruction = instructions[i];
        if (instruction.isFlat && !instruction.isNestedCanvas)
        {
            const int depth = grid.ComputeDepth(instructions, i) + depthBase;
            maxDepth = std::max(maxDepth, depth);
            keys[size_t(i)] = SortKey{i, depth, instruction.material, uint32_t(instruction.texture)};
            ++i;
            continue;
        }
        // A run that keeps hierarchy order, each one above the last.
        int depth = maxDepth;
        for (; i < count && !(instructions[i].isFlat && !instructions[i].isNestedCanvas); ++i)
            keys[size_t(i)] = SortKey{i, ++depth, instructions[i].material, uint32_t(instructions[i].texture)};
        maxDepth = depth;
        if (i < count)
        {
            grid.Clear();
            depthBase = depth + 1;
        }
    }
    const auto drawsBefore = [](const SortKey& a, const SortKey& b)
    { return std::tie(a.depth, a.material, a.texture, a.index) < std::tie(b.depth, b.material, b.texture, b.index); };
    // The keys are often in order already (elements that do not overlap,
    // of one material and texture, come in hierarchy order): one pass tells.
    if (!std::is_sorted(keys.begin(), keys.end(), drawsBefore))
        std::sort(keys.begin(), keys.end(), drawsBefore);
    order.resize_uninitialized(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        order[i] = keys[i].index;
}
} // namespace

void OrderInstructions(const RenderInstruction* instructions, int count, SortMemo& memo)
{
    count = std::max(count, 0);
    // The order depends on nothing but the sort inputs, in their order: an
    // element that regenerated its mesh in place keeps its place.
    if (SameSortInputs(instructions, count, memo))
        return;
    SortedOrder(instructions, count, memo.order);
    memo.inOrder = true;
    for (int i = 0; i < count && memo.inOrder; ++i)
        memo.inOrder = memo.order[size_t(i)] == i;
}

void SortInstructions(const RenderInstruction* instructions, int count, RenderInstruction* sorted, SortMemo* memo)
{
    count = std::max(count, 0);
    thread_local SortMemo unkept;
    SortMemo& kept = memo != nullptr ? *memo : unkept;
    if (memo != nullptr)
        OrderInstructions(instructions, count, kept);
    else
        SortedOrder(instructions, count, kept.order);
    for (int i = 0; i < count; ++i)
        sorted[i] = instructions[kept.order[size_t(i)]];
}
} // namespace UI
