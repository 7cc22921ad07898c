// Meshes changed in place, written over the last build. An element whose
// new mesh keeps its sub-mesh ranges, draw count and bounds keeps its place
// in the draw order and in its batch: only its vertices, and its indices
// where they differ, are written again where the last build put them. The
// records, instructions, order, batches and sheets stay as they are.
#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/UI/CanvasBatch.h"

namespace
{
// Unchanged elements between two changed ones are written again (their
// bytes come out as they were) rather than starting another upload while
// they hold no more than this many vertices.
constexpr uint32_t kMaxRewrittenGapVertices = 256;

struct Span
{
    size_t first, last; // items, both written
};

bool SameBasis(const UI::CanvasBuildBasis& basis, int recordCount, uint32_t vertexTotal, uint32_t indexTotal,
               bool screenSpace, float canvasAlpha, bool linear)
{
    return basis.written && basis.recordCount == recordCount && basis.vertexTotal == vertexTotal &&
           basis.indexTotal == indexTotal && basis.screenSpace == screenSpace && basis.linear == linear &&
           std::memcmp(&basis.canvasAlpha, &canvasAlpha, sizeof(canvasAlpha)) == 0;
}

// A build leaves out the elements of a material no longer loaded.
bool GroupMaterialsLoaded(const UI::CanvasBatchData& data)
{
    for (const UI::CanvasBatchGroup& group : data.groups)
        if (group.isNestedCanvas == 0 && FindInstanceIDInMap(group.material) == nullptr)
            return false;
    return true;
}

class Rewrite
{
public:
    Rewrite(UI::CanvasBatchData& data, const UI::CanvasElementRecord* records, int recordCount)
        : m_Data(data), m_Items(data.itemPool.data()), m_ItemCount(data.itemPool.size()), m_Records(records),
          m_RecordCount(recordCount)
    {
    }

    // The runs of items to write.
    bool Plan(const int32_t* changed, int changedCount)
    {
        dynamic_array<uint8_t>& marks = m_Data.changedRecords;
        marks.clear();
        if (!marks.resize_initialized(size_t(m_RecordCount), 0))
            return false;
        for (int c = 0; c < changedCount; ++c)
        {
            if (changed[c] < 0 || changed[c] >= m_RecordCount)
                return false;
            marks[size_t(changed[c])] = 1;
        }
        for (size_t n = 0; n < m_ItemCount; ++n)
        {
            if (!IsChanged(n))
                continue;
            if (!m_Spans.empty() && m_Items[n].vertexAt - VertexEnd(m_Spans.back().last) <= kMaxRewrittenGapVertices)
                m_Spans.back().last = n;
            else
                m_Spans.push_back({n, n});
        }
        return true;
    }

    // Each run's vertices in one upload a run; the changed items' indices
    // into the canvas's copy, and the range of it that differs in one more.
    // An item that no longer fits its mesh stops it (a build follows).
    bool Write(GfxDevice& device, bool linear)
    {
        UI::GeometryItemWriter writer(linear);
        uint32_t low = std::numeric_limits<uint32_t>::max(), high = 0;
        uint16_t* copy = m_Data.writtenIndices.data();
        for (const Span& span : m_Spans)
        {
            const uint32_t start = m_Items[span.first].vertexAt;
            const size_t bytes = size_t(VertexEnd(span.last) - start) * UI::kCanvasVertexStride;
            auto* out = static_cast<UI::CanvasVertex*>(
                device.BeginBufferWrite(m_Data.vertexBuffer, size_t(start) * UI::kCanvasVertexStride, bytes));
            if (out == nullptr)
                return false;
            for (size_t n = span.first; n <= span.last; ++n)
            {
                const UI::GeometryItem& item = m_Items[n];
                if (!item.hasGeometry)
                    continue;
                if (n + 2 <= span.last)
                    UI::GeometryItemWriter::PrefetchRecord(MeshOf(m_Items[n + 2]));
                if (n + 1 <= span.last)
                    UI::GeometryItemWriter::PrefetchData(m_Items[n + 1], MeshOf(m_Items[n + 1]));
                if (!Fits(item))
                {
                    device.EndBufferWrite(m_Data.vertexBuffer, 0);
                    return false;
                }
                writer.WriteVertices(item, *MeshOf(item), out + (item.vertexAt - start));
                if (IsChanged(n) &&
                    UI::GeometryItemWriter::RewriteIndices(item, *MeshOf(item), item.vertexAt, copy + item.indexAt))
                {
                    low = std::min(low, item.indexAt);
                    high = std::max(high, item.indexAt + uint32_t(item.indexCount));
                }
            }
            device.EndBufferWrite(m_Data.vertexBuffer, bytes);
        }
        if (high <= low)
            return true;
        const size_t bytes = size_t(high - low) * sizeof(uint16_t);
        void* out = device.BeginBufferWrite(m_Data.indexBuffer, size_t(low) * sizeof(uint16_t), bytes);
        if (out == nullptr)
            return false;
        std::memcpy(out, copy + low, bytes);
        device.EndBufferWrite(m_Data.indexBuffer, bytes);
        return true;
    }

    // The marks cleared for the next rewrite.
    ~Rewrite() { m_Data.changedRecords.clear(); }

private:
    bool IsChanged(size_t n) const
    {
        const UI::GeometryItem& item = m_Items[n];
        return item.hasGeometry && item.record >= 0 && item.record < m_RecordCount &&
               m_Data.changedRecords[size_t(item.record)] != 0;
    }
    uint32_t VertexEnd(size_t n) const { return m_Items[n].vertexAt + uint32_t(m_Items[n].vertexCount); }
    bool Fits(const UI::GeometryItem& item) const
    {
        const SharedMeshData* mesh = MeshOf(item);
        if (mesh == nullptr)
            return false;
        const uint64_t vertexEnd = uint64_t(item.vertexAt) + uint64_t(uint32_t(item.vertexCount));
        const uint64_t indexEnd = uint64_t(item.indexAt) + uint64_t(uint32_t(item.indexCount));
        return vertexEnd <= m_Data.basis.vertexTotal && indexEnd <= m_Data.writtenIndices.size() &&
               UI::GeometryItemWriter::Fits(item, *mesh);
    }
    // Null for an item of no record.
    const SharedMeshData* MeshOf(const UI::GeometryItem& item) const
    {
        return item.record >= 0 && item.record < m_RecordCount ? m_Records[item.record].meshData : nullptr;
    }

    UI::CanvasBatchData& m_Data;
    const UI::GeometryItem* m_Items;
    size_t m_ItemCount;
    const UI::CanvasElementRecord* m_Records;
    int m_RecordCount;
    std::vector<Span> m_Spans;
};
} // namespace

namespace UI
{
namespace CanvasBatchBuilder
{
bool RewriteChangedMeshes(CanvasBatchData& data, const CanvasElementRecord* records, int recordCount,
                          const int32_t* changed, int changedCount, uint32_t vertexTotal, uint32_t indexTotal,
                          bool screenSpace, float canvasAlpha)
{
    Wait(data);
    const bool linear = GetActiveColorSpace() == 1;
    if (!IsGfxDevice() || data.vertexBuffer == nullptr || data.indexBuffer == nullptr ||
        !SameBasis(data.basis, recordCount, vertexTotal, indexTotal, screenSpace, canvasAlpha, linear) ||
        (changedCount >= kMinimumCanvasRecordsForWorkers && GetJobQueue() != nullptr) || !GroupMaterialsLoaded(data))
        return false;
    GfxDevice& device = GetGfxDevice();
    Rewrite rewrite(data, records, recordCount);
    if (rewrite.Plan(changed, changedCount) && rewrite.Write(device, linear))
        return true;
    // Part of it may have gone up: only a build can be trusted now.
    data.basis.written = false;
    return false;
}
} // namespace CanvasBatchBuilder
} // namespace UI
