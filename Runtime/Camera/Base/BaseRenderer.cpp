/*
 * Turns a renderer's current state into a render node that a queue can keep, and draws batches
 * entry by entry for renderer kinds without a merged form. Filling a node first refreshes stale
 * transform data, then copies the renderer's fields, asks the installed probe lookup, and writes
 * materials and subset indices into the queue's byte block. A node that can't be completed is
 * popped again and -1 is returned. References on custom property sheets are counted both for the
 * renderer and for the finished node.
 */
#include "Runtime/Camera/Base/BaseRenderer.h"

#include "Runtime/Camera/Base/DrawBatch.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include "Runtime/Camera/Base/RenderNode.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// Shared by all renderers; while it is null, nodes keep -1 for probe data and index.
ReflectionProbeLookup g_ReflectionProbeLookup = nullptr;

// Gives null for ID 0, for an ID that finds no object and for an object that is not a material.
Kovex::Material* FindMaterial(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return dynamic_cast<Kovex::Material*>(InstanceIDToObject(instanceID));
}
}

void SetReflectionProbeLookup(ReflectionProbeLookup lookup)
{
    g_ReflectionProbeLookup = lookup;
}

BaseRenderer::~BaseRenderer()
{
    // Passing null drops the renderer's reference on its sheet, if it holds one.
    SetCustomProperties(nullptr);
}

void BaseRenderer::SetCustomProperties(ShaderPropertySheet* properties)
{
    if (properties == m_CustomProperties)
        return;
    // The new sheet is referenced before the old one is released, so it can't be destroyed in
    // between if the old sheet was what kept it alive.
    if (properties != nullptr)
        properties->AddRef();
    if (m_CustomProperties != nullptr)
        m_CustomProperties->Release(MemLabel::Renderer);
    m_CustomProperties = properties;
}

void BaseRenderer::RefreshTransformInfoIfDirty()
{
    if (m_TransformInfoDirty == 0 && m_BoundsDirty == 0)
        return;
    UpdateTransformInfo();
    m_TransformInfoDirty = 0;
    m_BoundsDirty = 0;
}

void BaseRenderer::GetWorldAABB(AABB& out)
{
    if (m_TransformInfoDirty != 0 || m_BoundsDirty != 0)
    {
        UpdateTransformInfo();
        m_TransformInfoDirty = 0;
    }
    out = m_WorldAABB;
}

int BaseRenderer::FillRenderNodeCommon(RenderNodeQueue& queue, BaseRenderer& renderer, int listIndex, int entryIndex,
                                       int tagID)
{
    // The node is addressed by index from here on, and this is also the value returned on success.
    const int index = static_cast<int>(queue.nodes.size());
    // Every field is written below: zeroing the node first was a third of
    // the fill.
    if (!queue.nodes.resize_uninitialized(queue.nodes.size() + 1))
        return -1;
    // Has to run before the copy below, which reads the world matrix, transform type and world
    // bounds straight from the members.
    renderer.RefreshTransformInfoIfDirty();

    // A negative count is treated as 0, so the byte sizes computed from it can't wrap around.
    const int materialCount = renderer.GetMaterialCount() > 0 ? renderer.GetMaterialCount() : 0;
    {
        RenderNode& node = queue.nodes[index];
        node.listIndex = listIndex;
        node.entryIndex = entryIndex;
        node.worldMatrix = renderer.m_WorldMatrix;
        node.transformType = renderer.m_TransformType;
        node.materialCount = materialCount;
        // A stamp of 0 stands for no custom sheet; otherwise it is the sheet's hash at the time of
        // the fill.
        node.customPropertiesStamp =
            renderer.m_CustomProperties != nullptr ? static_cast<int32_t>(renderer.m_CustomProperties->GetHash()) : 0;
        node.meshSortKey = 0;
        node.sharedRenderDataID = 0;
        node.lightmapST = renderer.m_LightmapST;
        node.dynamicLightmapST = renderer.m_DynamicLightmapST;
        node.lightmapIndex = renderer.m_LightmapIndex;
        node.dynamicLightmapIndex = renderer.m_DynamicLightmapIndex;
        node.reflectionProbeUsage = renderer.m_ReflectionProbeUsage;
        node.probeData = -1;
        node.probeIndex = -1;
        node.worldAABB = renderer.m_WorldAABB;
        node.materialsOffset = RenderNodeQueue::kNoBytes;
        node.subsetsOffset = RenderNodeQueue::kNoBytes;
        node.rendererDataOffset = -1;
        node.drawCallback = nullptr;
        node.batchCallback = nullptr;
        node.cleanupCallback = nullptr;
        node.flags = (renderer.CanBatch() ? kRenderNodeCanBatch : 0) |
                     (renderer.m_CastShadows == 2 ? kRenderNodeTwoSidedShadows : 0) |
                     (renderer.m_ReceiveShadows != 0 ? kRenderNodeReceiveShadows : 0);
        node.rendererType = renderer.m_RendererType;
        node.customRenderable = 0;
        node.renderer = &renderer;
        node.renderable = nullptr;
        // Held only once the node is sure to stay.
        node.customProperties = nullptr;
        if (g_ReflectionProbeLookup != nullptr)
        {
            // The lookup writes into locals, so whatever it leaves in them on a false return never
            // reaches the node.
            int64_t data = -1;
            int32_t probe = -1;
            if (g_ReflectionProbeLookup(renderer.m_ProbeAnchor, node.worldAABB, data, probe))
            {
                node.probeData = data;
                node.probeIndex = probe;
            }
        }
    }

    // The subsets follow the materials in one take (16-byte records keep
    // them aligned). Taking bytes may move the block: write through offsets
    // only.
    const uint32_t materialBytes = static_cast<uint32_t>(materialCount * sizeof(RenderNodeMaterial));
    // One block holds both arrays: with 3 materials, 48 bytes of material records come first and
    // 12 bytes of subset indices follow, 60 in all, with the subsets starting 48 bytes in.
    const uint32_t materialsOffset =
        queue.TakeBytes(materialBytes + static_cast<uint32_t>(materialCount * sizeof(int32_t)));
    if (materialsOffset == RenderNodeQueue::kNoBytes)
    {
        queue.nodes.pop_back();
        return -1;
    }
    const uint32_t subsetsOffset = materialsOffset + materialBytes;
    for (int i = 0; i < materialCount; ++i)
    {
        RenderNodeMaterial entry{nullptr, -1, 0};
        Kovex::Material* material = FindMaterial(renderer.GetMaterialID(i));
        Kovex::Material* source = material != nullptr ? material : Kovex::Material::GetDefaultMaterial();
        if (source != nullptr)
        {
            // The queue has to hold the shared data before the entry pointing to it is stored; if
            // it can't, the whole node is given up.
            entry.sharedData = source->PrepareSharedMaterialData();
            if (!queue.HoldMaterialData(entry.sharedData))
            {
                // The node's customProperties is still null here, so popping it leaves no sheet
                // reference behind.
                queue.nodes.pop_back();
                return -1;
            }
        }
        // The default material stands in for the shader only: a missing
        // material has no tags.
        if (material != nullptr)
            entry.tagValue = material->GetTag(tagID);
        // The block is looked up through its offset on each pass instead of through a pointer kept
        // across the loop.
        queue.At<RenderNodeMaterial>(materialsOffset)[i] = entry;
        queue.At<int32_t>(subsetsOffset)[i] = renderer.GetSubsetIndex(i);
    }

    RenderNode& filled = queue.nodes[index];
    filled.materialsOffset = materialsOffset;
    filled.subsetsOffset = subsetsOffset;
    // No failing return follows, so the reference added here always belongs to a node that stays
    // in the queue.
    filled.customProperties = renderer.m_CustomProperties;
    if (filled.customProperties != nullptr)
        filled.customProperties->AddRef();
    return index;
}

void BaseRenderer::RenderBatch(const DrawBatch& batch, const ChannelAssigns& channels)
{
    GfxDevice& device = GetGfxDevice();
    for (int i = 0; i < batch.count; ++i)
    {
        const QueuedDraw& draw = batch.draws[i];
        // Set for each draw, since entries may differ in matrix and transform type; the draw then
        // goes to the entry's own renderer, which need not be this one.
        device.SetWorldMatrixAndType(draw.worldMatrix, draw.transformType);
        draw.renderer->Render(draw.subsetIndex, channels);
    }
}
