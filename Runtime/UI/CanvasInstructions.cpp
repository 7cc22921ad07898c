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
#include <map>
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

// One rectangle of a cell, with what the depth rule needs of its element.
struct CellEntry
{
    Vector4f rectMin4;
    Vector4f rectMax4;
    int32_t index;
    int32_t depth;
};

// The four strict inequalities maxX > o.minX, maxY > o.minY, -minX > -o.maxX
// and -minY > -o.maxY in one lane-wise compare.
bool Overlaps(const Vector4f& rectMax4, const Vector4f& otherMin4)
{
    return rectMax4.x > otherMin4.x && rectMax4.y > otherMin4.y && rectMax4.z > otherMin4.z && rectMax4.w > otherMin4.w;
}

class DepthGrid
{
public:
    void Clear() { m_Cells.clear(); }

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
                std::vector<CellEntry>& cell = m_Cells[{x, y}];
                m_Visited.push_back(&cell);
                const CellEntry* top = nullptr;
                for (const CellEntry& entry : cell)
                    if (Overlaps(instruction.rectMax4, entry.rectMin4) && (top == nullptr || entry.depth > top->depth))
                        top = &entry;
                if (top == nullptr)
                    continue;
                const bool share = UI::CanShareDepth(instructions[top->index], instruction);
                depth = std::max(depth, share ? top->depth : top->depth + 1);
            }
        for (std::vector<CellEntry>* cell : m_Visited)
            cell->push_back(CellEntry{instruction.rectMin4, instruction.rectMax4, index, depth});
        return depth;
    }

private:
    std::map<std::pair<int, int>, std::vector<CellEntry>> m_Cells;
    std::vector<std::vector<CellEntry>*> m_Visited;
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
                       out.material != 0 && FindInstanceIDInMap(out.material) != nullptr;
    out.valid = valid ? 1 : 0;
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

void SortInstructions(const RenderInstruction* instructions, int count, RenderInstruction* sorted)
{
    std::vector<SortKey> keys(size_t(std::max(count, 0)));
    DepthGrid grid;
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
    std::sort(keys.begin(), keys.end(),
              [](const SortKey& a, const SortKey& b)
              {
                  if (a.depth != b.depth)
                      return a.depth < b.depth;
                  if (a.material != b.material)
                      return a.material < b.material;
                  if (a.texture != b.texture)
                      return a.texture < b.texture;
                  return a.index < b.index;
              });
    for (size_t i = 0; i < keys.size(); ++i)
        sorted[i] = instructions[keys[i].index];
}
} // namespace UI
