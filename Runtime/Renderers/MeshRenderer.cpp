/*
 * Resolves a mesh ID to a mesh, registers with it as a user and derives bounds and draw data from
 * the cached pointer. SetSharedMesh and AwakeAfterLoad both lead to UpdateCachedMesh, which swaps
 * the pointer and the registration together. For queued drawing, FillRenderNode uploads pending
 * mesh data, then stores referenced data and callbacks in the node; Render is the direct path,
 * drawing from the mesh itself.
 */
#include "Runtime/Renderers/MeshRenderer.h"

#include <algorithm>

#include "Runtime/Camera/Base/RenderNode.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshDrawing.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Renderers/MeshUserMessages.h"
#include "Runtime/Renderers/RendererTransfer.h"
#include "Runtime/Shaders/ProgramParameterValues.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

template <class TransferFunction>
void MeshRenderer::Transfer(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    transfer.Transfer(m_AdditionalVertexStreams, "m_AdditionalVertexStreams", kMetaInternalNode);
}

MeshRenderer::MeshRenderer(MemLabel label) : Renderer(label, kRendererMesh) {}

void MeshRenderer::CleanupBeforeDestroy()
{
    // The mesh must forget this renderer before it goes, or a later mesh message would be sent to
    // a destroyed object.
    if (m_CachedMesh != nullptr)
        m_CachedMesh->RemoveObjectUser(this);
    m_CachedMesh = nullptr;
    Renderer::CleanupBeforeDestroy();
}

void MeshRenderer::AwakeAfterLoad(int mode)
{
    Renderer::AwakeAfterLoad(mode);
    UpdateCachedMesh();
}

void MeshRenderer::SetSharedMesh(int32_t meshInstanceID)
{
    m_MeshID = meshInstanceID;
    UpdateCachedMesh();
}

void MeshRenderer::UpdateCachedMesh()
{
    PPtr<Mesh> reference;
    reference.SetInstanceID(m_MeshID);
    Mesh* mesh = m_MeshID != 0 ? static_cast<Mesh*>(reference) : nullptr;
    // Stopping here for an unchanged mesh keeps the subsets and avoids registering twice with the
    // same mesh.
    if (mesh == m_CachedMesh)
        return;
    // A new mesh invalidates the static-batch subsets; a first mesh does not.
    if (m_CachedMesh != nullptr)
    {
        // This also runs when the mesh is cleared with ID 0, since the old subset indices mean
        // nothing without the mesh they were made for.
        ClearSubsetIndices();
        m_CachedMesh->RemoveObjectUser(this);
    }
    m_CachedMesh = mesh;
    MarkTransformInfoDirty();
    SetBoundsDirty();
    if (mesh != nullptr)
        mesh->AddObjectUser(this);
}

Mesh* MeshRenderer::GetAdditionalVertexStreams() const
{
    return m_AdditionalVertexStreams;
}

void MeshRenderer::OnMeshChanged()
{
    MarkTransformInfoDirty();
    SetBoundsDirty();
}

void MeshRenderer::OnMeshDeleted()
{
    // The mesh is going away, so there is no RemoveObjectUser. m_MeshID stays, and a later
    // UpdateCachedMesh resolves that ID again.
    m_CachedMesh = nullptr;
}

void MeshRenderer::UpdateLocalAABB()
{
    if (m_CachedMesh == nullptr)
    {
        m_LocalAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        return;
    }
    // Without subset indices the bounds of the whole mesh serve. With them, the box covers just
    // the sub-meshes the materials select.
    if (m_SubsetIndices.empty())
    {
        m_LocalAABB = m_CachedMesh->GetLocalAABB();
        return;
    }
    const int subMeshCount = m_CachedMesh->GetSubMeshCount();
    Vector3f lo(0, 0, 0), hi(0, 0, 0);
    bool any = false;
    for (int i = 0; i < GetMaterialCount(); ++i)
    {
        const int subset = GetSubsetIndex(i);
        // An index the mesh doesn't have is skipped. If none fits, lo and hi stay zero and the
        // result is an empty box at the origin.
        if (subset < 0 || subset >= subMeshCount)
            continue;
        const AABB& box = m_CachedMesh->GetSubMesh(subset).localAABB;
        const Vector3f a = box.m_Center - box.m_Extent, b = box.m_Center + box.m_Extent;
        // The first box seeds both corners, otherwise the origin would be drawn into the union.
        // Boxes spanning 2 to 4 and 6 to 9 on x give 2 to 9, so centre 5.5 and extent 3.5;
        // starting from zero would give 0 to 9.
        if (!any)
        {
            lo = a;
            hi = b;
            any = true;
            continue;
        }
        lo = Vector3f(std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z));
        hi = Vector3f(std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z));
    }
    m_LocalAABB = AABB((hi + lo) * 0.5f, (hi - lo) * 0.5f);
}

void MeshRenderer::Render(int subsetIndex, const ChannelAssigns& channels)
{
    if (m_CachedMesh == nullptr)
        return;
    if (const ShaderPropertySheet* sheet = GetCustomProperties())
        ApplySharedPropertySheet(GetGfxDevice(), *sheet);
    DrawMeshRaw(channels, *m_CachedMesh, subsetIndex, GetAdditionalVertexStreams());
}

namespace
{
void UploadIfChanged(Mesh& mesh)
{
    if ((mesh.GetStateBits() & (kMeshVerticesChanged | kMeshIndicesChanged)) != 0)
        mesh.UploadMeshData();
}

// The additional-streams mesh a draw may use: one that covers every vertex
// of the drawn mesh, so the device never reads past its buffers.
Mesh* CoveringStreams(Mesh& mesh, Mesh* additional)
{
    // The drawn mesh itself is refused too, as its streams are already part of the draw.
    if (additional == nullptr || additional == &mesh || additional->GetVertexCount() < mesh.GetVertexCount())
        return nullptr;
    UploadIfChanged(*additional);
    return additional;
}
} // namespace

MeshRenderData MeshRenderer::BorrowRenderData() const
{
    MeshRenderData data{nullptr, nullptr, nullptr, nullptr, GetInstanceID()};
    if (m_CachedMesh == nullptr)
        return data;
    // The upload comes before the pointers are taken, so pending vertex and index changes are in
    // what the caller receives.
    UploadIfChanged(*m_CachedMesh);
    data.sharedMesh = const_cast<SharedMeshData*>(&m_CachedMesh->GetSharedData());
    data.rendering = const_cast<SharedMeshRenderingData*>(&m_CachedMesh->GetRenderingData());
    if (Mesh* additional = CoveringStreams(*m_CachedMesh, GetAdditionalVertexStreams()))
    {
        data.additionalSharedMesh = const_cast<SharedMeshData*>(&additional->GetSharedData());
        data.additionalRendering = const_cast<SharedMeshRenderingData*>(&additional->GetRenderingData());
    }
    return data;
}

int MeshRenderer::FillRenderNode(RenderNodeQueue& queue, int listIndex, int entryIndex, int tagID)
{
    if (m_CachedMesh == nullptr)
        return -1;
    UploadIfChanged(*m_CachedMesh);
    const int index = FillRenderNodeCommon(queue, *this, listIndex, entryIndex, tagID);
    // No node was made, so the function leaves before any bytes or references are taken.
    if (index < 0)
        return index;
    const uint32_t offset = queue.TakeBytes(uint32_t(sizeof(MeshRenderData)));
    RenderNode& node = queue.nodes[index];
    node.rendererType = kRendererMesh;
    node.meshSortKey = GetMeshSortKey();
    node.sharedRenderDataID = GetStaticBatchKey();
    if (offset == RenderNodeQueue::kNoBytes)
        return index; // drawn through the renderer itself
    // The node holds its own references: the meshes may change or go before
    // it is drawn.
    MeshRenderData data = BorrowRenderData();
    // The borrowed pointers give way to acquired ones, one reference per pointer, which
    // CleanupNode releases one by one. The additional pair is acquired only where BorrowRenderData
    // accepted it.
    data.sharedMesh = m_CachedMesh->AcquireSharedMeshData();
    data.rendering = m_CachedMesh->AcquireRenderingData();
    if (data.additionalSharedMesh != nullptr)
    {
        Mesh* additional = GetAdditionalVertexStreams();
        data.additionalSharedMesh = additional->AcquireSharedMeshData();
        data.additionalRendering = additional->AcquireRenderingData();
    }
    *queue.At<MeshRenderData>(offset) = data;
    node.rendererDataOffset = int32_t(offset);
    node.drawCallback = &MeshRenderer::DrawNode;
    node.batchCallback = &MeshRenderer::DrawNodeBatch;
    node.cleanupCallback = &MeshRenderer::CleanupNode;
    return index;
}

int32_t MeshRenderer::GetStaticBatchKey() const
{
    // Subset indices mark a static-batched renderer. Renderers on the same combined mesh get the
    // same key, and 0 means not static-batched.
    return m_CachedMesh != nullptr && !m_SubsetIndices.empty() ? m_CachedMesh->GetInstanceID() : 0;
}

int32_t MeshRenderer::GetMeshSortKey() const
{
    return m_CachedMesh != nullptr ? int32_t(m_CachedMesh->GetMeshID()) : 0;
}

void MeshRenderer::InitializeClass()
{
    RegisterMeshUserMessages<MeshRenderer>();
}

IMPLEMENT_OBJECT_SERIALIZE(MeshRenderer)
INSTANTIATE_OBJECT_TRANSFER(MeshRenderer)
