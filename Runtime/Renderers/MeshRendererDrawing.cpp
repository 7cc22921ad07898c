// How mesh renderers reach the device from the render loops: one sub-mesh
// of a node's render data, a batch of nodes or renderers, and the release of
// what a node holds.
#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Runtime/Camera/Base/DrawBatch.h"
#include "Runtime/Camera/Base/RenderNode.h"
#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshDrawing.h"
#include "Runtime/Meshes/VertexFormat.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/ProgramParameterValues.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
const MeshRenderData* NodeMeshRenderData(const RenderNodeQueue& queue, int nodeIndex)
{
    const RenderNode& node = queue.nodes[nodeIndex];
    // Offset 0 is a valid place in the byte block; a negative offset marks a node without mesh
    // data.
    return node.rendererDataOffset >= 0 ? queue.At<MeshRenderData>(uint32_t(node.rendererDataOffset)) : nullptr;
}

// Adds the mesh's streams behind those already in out and returns how many it added, not the
// total: with two streams present and one added, it returns 1 and streamCount becomes 3. The first
// missing buffer ends the loop, so streams are expected without gaps.
int AppendMeshStreams(const SharedMeshRenderingData& rendering, MeshBuffers& out)
{
    int appended = 0;
    for (uint32_t s = 0; s < kMaxVertexStreams && out.streamCount < MeshBuffers::kMaxStreams; ++s)
    {
        VertexBuffer* buffer = rendering.GetVertexBuffer(int(s));
        if (buffer == nullptr)
            break;
        VertexStreamSource& stream = out.streams[out.streamCount++];
        stream.buffer = buffer;
        stream.stride = rendering.GetStride(int(s));
        ++appended;
    }
    return appended;
}

// The renderer's own values go to the program the pass has bound.
void ApplyRendererSheet(const ShaderPropertySheet* sheet)
{
    if (sheet != nullptr)
        ApplySharedPropertySheet(GetGfxDevice(), *sheet);
}

// One sub-mesh, clamped to the last.
void DrawMeshRenderData(const MeshRenderData& data, int subsetIndex, const ChannelAssigns& channels)
{
    MeshBuffers buffers;
    if (!MeshRenderer::GetMeshBuffers(data, channels.sourceMap, buffers))
        return;
    const std::vector<SubMesh>& subMeshes = data.sharedMesh->m_SubMeshes;
    // This test must precede the clamp below, whose upper bound would be -1 for an empty list,
    // under its lower bound of 0.
    if (subMeshes.empty())
        return;
    GfxDevice& device = GetGfxDevice();
    // With three sub-meshes, index 5 draws sub-mesh 2 and index -1 draws sub-mesh 0. The range
    // also depends on whether tessellation is active, so it is worked out at draw time.
    const DrawBuffersRange range = SubMeshDrawRange(
        subMeshes[size_t(std::clamp(subsetIndex, 0, int(subMeshes.size()) - 1))], TessellationActive(device));
    if (range.indexCount == 0 && range.vertexCount == 0)
        return;
    device.DrawBuffers(buffers.indexBuffer, buffers.streams, buffers.streamCount, &range, 1, buffers.vertexDeclaration,
                       channels);
}

// One draw of a batch as the mesh drawing sees it; data null for an entry
// that only its renderer can draw.
struct MeshBatchEntry
{
    // These three pointers are borrowed: the node queue or RenderBatch's local array, the property
    // sheet's owner and the batch must outlive the entry.
    const MeshRenderData* data;
    const ShaderPropertySheet* sheet;
    const QueuedDraw* draw;
    // 0 means the entry is not part of a static batch.
    int32_t staticBatchKey;
};

// The matrix is set first because neither path below sets one. An entry without data goes through
// its renderer's own Render, which also takes care of its property sheet.
void DrawEntryAlone(GfxDevice& device, const MeshBatchEntry& entry, const ChannelAssigns& channels)
{
    device.SetWorldMatrixAndType(entry.draw->worldMatrix, entry.draw->transformType);
    if (entry.data == nullptr)
    {
        entry.draw->renderer->Render(entry.draw->subsetIndex, channels);
        return;
    }
    ApplyRendererSheet(entry.sheet);
    DrawMeshRenderData(*entry.data, entry.draw->subsetIndex, channels);
}

// The batched drawing reads one interleaved stream and binds no default
// streams, so meshes of several streams or with additional streams are
// drawn on their own.
bool MergeableEntry(const MeshBatchEntry& entry)
{
    // Streams count from 0, so a buffer at index 1 means the mesh has more than one stream.
    return entry.data != nullptr && entry.data->additionalSharedMesh == nullptr &&
           entry.data->rendering->GetVertexBuffer(1) == nullptr;
}

// The geometry and property values the batched drawing needs, made once
// per mesh and per sheet of the batch.
class MeshBatchInputs
{
public:
    // Keyed by the shared data, so renderers of one mesh share a single geometry. Each lives in
    // its own heap object, and its address holds while more meshes are added; the batch nodes keep
    // that address.
    const BatchGeometry& Geometry(const MeshRenderData& data)
    {
        std::unique_ptr<MeshGeometry>& slot = geometries_[data.sharedMesh];
        if (slot == nullptr)
        {
            slot = std::make_unique<MeshGeometry>();
            GetSharedMeshGeometry(*data.sharedMesh, *data.rendering, *slot);
        }
        return slot->geometry;
    }
    // Null when there is no sheet or no active program parameters. The bytes are laid out for the
    // parameters active at first use but stored by sheet alone, so the bound program must stay the
    // same while this object is in use.
    const uint8_t* Values(GfxDevice& device, const ShaderPropertySheet* sheet)
    {
        const GpuProgramParameters* parameters = device.GetActiveParameters();
        if (sheet == nullptr || parameters == nullptr)
            return nullptr;
        std::unique_ptr<dynamic_array<uint8_t>>& slot = values_[sheet];
        if (slot == nullptr)
        {
            slot = std::make_unique<dynamic_array<uint8_t>>(MemLabel::TempAlloc);
            WriteProgramSheetValues(const_cast<GpuProgramParameters&>(*parameters), *sheet, *slot);
        }
        return slot->data();
    }

private:
    std::unordered_map<const SharedMeshData*, std::unique_ptr<MeshGeometry>> geometries_;
    std::unordered_map<const ShaderPropertySheet*, std::unique_ptr<dynamic_array<uint8_t>>> values_;
};

void DrawMeshBatch(const MeshBatchEntry* entries, int count, const ChannelAssigns& channels, bool dynamicBatching,
                   bool sharedSheets)
{
    GfxDevice& device = GetGfxDevice();
    // One static entry is enough to take the batching path, even with dynamic batching off.
    const bool anyStatic =
        std::any_of(entries, entries + count, [](const MeshBatchEntry& e) { return e.staticBatchKey != 0; });
    // Nothing can merge: every entry the way a single node draws.
    if (!dynamicBatching && !anyStatic)
    {
        for (int i = 0; i < count; ++i)
            DrawEntryAlone(device, entries[i], channels);
        return;
    }
    BatchPass pass;
    pass.channels = channels;
    pass.shaderChannelMask = channels.sourceMap;
    pass.dynamicBatching = dynamicBatching;
    pass.sharedProperties = sharedSheets;
    // The nodes in run point to geometry and values owned here, so inputs has to live until the
    // last flush.
    MeshBatchInputs inputs;
    dynamic_array<BatchNode> run(MemLabel::TempAlloc);
    auto flushRun = [&]()
    {
        DrawBatchedNodes(device, pass, run.data(), int(run.size()));
        // Emptying the run keeps nodes already drawn from being drawn again by the next flush.
        run.resize_uninitialized(0);
    };
    for (int i = 0; i < count; ++i)
    {
        const MeshBatchEntry& entry = entries[i];
        if (!MergeableEntry(entry))
        {
            // Flushing first keeps the batch's order: with A and B mergeable, C not and D
            // mergeable, the draws are A and B, then C, then D.
            flushRun();
            DrawEntryAlone(device, entry, channels);
            continue;
        }
        BatchNode node;
        node.mesh = &inputs.Geometry(*entry.data);
        node.staticBatchIndex = entry.staticBatchKey;
        node.subMeshIndex = entry.draw->subsetIndex;
        node.worldMatrix = entry.draw->worldMatrix;
        node.transformFlags = uint32_t(entry.draw->transformType);
        node.propertyValues = inputs.Values(device, entry.sheet);
        run.push_back(node);
    }
    // Draws the nodes gathered since the last lone entry, which nothing in the loop has flushed.
    flushRun();
}
} // namespace

bool MeshRenderer::GetMeshBuffers(const MeshRenderData& data, uint32_t channelMask, MeshBuffers& out)
{
    // Clearing before the tests means each early return leaves out empty.
    out.Clear();
    if (data.sharedMesh == nullptr || data.rendering == nullptr)
        return false;
    const uint32_t vertexCount = data.sharedMesh->m_VertexData.GetVertexCount();
    VertexFormat* format = data.rendering->GetVertexFormat();
    if (format == nullptr || vertexCount == 0 || data.rendering->GetVertexBuffer(0) == nullptr)
        return false;
    out.indexBuffer = data.rendering->GetIndexBuffer();
    AppendMeshStreams(*data.rendering, out);
    uint32_t available = data.sharedMesh->m_VertexData.GetChannelMask();
    VertexFormat* additionalFormat = nullptr;
    // The additional format and channels count only if at least one stream was appended. Otherwise
    // the format stays null, and channels only that mesh has are still treated as missing.
    if (data.additionalSharedMesh != nullptr && data.additionalRendering != nullptr &&
        AppendMeshStreams(*data.additionalRendering, out) > 0)
    {
        additionalFormat = data.additionalRendering->GetVertexFormat();
        available |= data.additionalSharedMesh->m_VertexData.GetChannelMask();
    }
    // Needs the final channel set, so it follows both appends. For a shader mask of 7 and
    // available channels 3, the channel of bit 4 is the one left to a default stream.
    AddDefaultStreamsToMeshBuffers(GetGfxDevice(), out, vertexCount, channelMask, available);
    out.vertexDeclaration = format->GetVertexDeclaration(channelMask, additionalFormat);
    return out.indexBuffer != nullptr || out.streamCount > 0;
}

// No world matrix is set here, unlike in DrawEntryAlone, so the draw uses the one already on the
// device. A node without mesh data draws nothing.
void MeshRenderer::DrawNode(const RenderNodeQueue& queue, int nodeIndex, const ChannelAssigns& channels,
                            int subsetIndex)
{
    const MeshRenderData* data = NodeMeshRenderData(queue, nodeIndex);
    if (data == nullptr)
        return;
    ApplyRendererSheet(queue.nodes[nodeIndex].customProperties);
    DrawMeshRenderData(*data, subsetIndex, channels);
}

void MeshRenderer::DrawNodeBatch(const RenderNodeQueue& queue, const DrawBatch& batch, const ChannelAssigns& channels,
                                 int flag)
{
    std::vector<MeshBatchEntry> entries(size_t(std::max(batch.count, 0)));
    for (int i = 0; i < batch.count; ++i)
    {
        const QueuedDraw& draw = batch.draws[i];
        const RenderNode& node = queue.nodes[draw.nodeIndex];
        // A node without mesh data gets a null data pointer and is later drawn through its
        // renderer.
        entries[size_t(i)] = MeshBatchEntry{NodeMeshRenderData(queue, draw.nodeIndex), node.customProperties, &draw,
                                            node.sharedRenderDataID};
    }
    DrawMeshBatch(entries.data(), batch.count, channels, batch.enableDynamicBatching != 0, flag != 0);
}

void MeshRenderer::RenderBatch(const DrawBatch& batch, const ChannelAssigns& channels)
{
    // Sized up front and never grown, because the entries keep the addresses of its elements. No
    // references are taken, as the data is used only within this call.
    std::vector<MeshRenderData> borrowed(size_t(std::max(batch.count, 0)));
    std::vector<MeshBatchEntry> entries(borrowed.size());
    for (int i = 0; i < batch.count; ++i)
    {
        const QueuedDraw& draw = batch.draws[i];
        MeshBatchEntry& entry = entries[size_t(i)];
        // This fallback stays for a draw whose renderer is of another class or has no mesh, which
        // then goes through its own Render if there is one to call.
        entry = MeshBatchEntry{nullptr, nullptr, &draw, 0};
        const MeshRenderer* renderer = dynamic_cast<const MeshRenderer*>(draw.renderer);
        if (renderer == nullptr || renderer->m_CachedMesh == nullptr)
            continue;
        borrowed[size_t(i)] = renderer->BorrowRenderData();
        entry.data = &borrowed[size_t(i)];
        entry.sheet = renderer->GetCustomProperties();
        entry.staticBatchKey = renderer->GetStaticBatchKey();
    }
    DrawMeshBatch(entries.data(), batch.count, channels, batch.enableDynamicBatching != 0, true);
}

void MeshRenderer::CleanupNode(RenderNodeQueue& queue, int nodeIndex)
{
    RenderNode& node = queue.nodes[nodeIndex];
    // A node that never got data, or was already cleaned up, has nothing to release.
    if (node.rendererDataOffset < 0)
        return;
    MeshRenderData& data = *queue.At<MeshRenderData>(uint32_t(node.rendererDataOffset));
    ThreadSharedObject* held[] = {data.sharedMesh, data.rendering, data.additionalSharedMesh, data.additionalRendering};
    for (ThreadSharedObject* object : held)
        if (object != nullptr)
            object->Release(MemLabel::VertexData);
    // Nulling the pointers and setting the offset to -1 makes a second call return early, so no
    // reference is given back twice. The renderer's ID is kept.
    data = MeshRenderData{nullptr, nullptr, nullptr, nullptr, data.rendererInstanceID};
    node.rendererDataOffset = -1;
}
