#include "Runtime/Camera/Base/BaseRenderer.h"

#include "Runtime/Camera/Base/RenderNode.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
ReflectionProbeLookup g_ReflectionProbeLookup = nullptr;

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
    SetCustomProperties(nullptr);
}

void BaseRenderer::SetCustomProperties(ShaderPropertySheet* properties)
{
    if (properties == m_CustomProperties)
        return;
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
    const int index = static_cast<int>(queue.nodes.size());
    if (queue.nodes.emplace_back() == nullptr)
        return -1;
    renderer.RefreshTransformInfoIfDirty();

    RenderNode& node = queue.nodes[index];
    node.listIndex = listIndex;
    node.entryIndex = entryIndex;
    node.worldMatrix = renderer.m_WorldMatrix;
    node.transformType = renderer.m_TransformType;
    node.worldAABB = renderer.m_WorldAABB;
    node.lightmapST = renderer.m_LightmapST;
    node.dynamicLightmapST = renderer.m_DynamicLightmapST;
    node.lightmapIndex = renderer.m_LightmapIndex;
    node.dynamicLightmapIndex = renderer.m_DynamicLightmapIndex;
    node.reflectionProbeUsage = renderer.m_ReflectionProbeUsage;
    node.rendererType = renderer.m_RendererType;
    node.renderer = &renderer;
    const int materialCount = renderer.GetMaterialCount() > 0 ? renderer.GetMaterialCount() : 0;
    node.materialCount = materialCount;
    node.customPropertiesStamp =
        renderer.m_CustomProperties != nullptr ? static_cast<int32_t>(renderer.m_CustomProperties->GetHash()) : 0;
    node.meshSortKey = 0;
    node.sharedRenderDataID = 0;
    node.customRenderable = 0;

    node.probeData = -1;
    node.probeIndex = -1;
    if (g_ReflectionProbeLookup != nullptr)
    {
        int64_t data = -1;
        int32_t probe = -1;
        if (g_ReflectionProbeLookup(renderer.m_ProbeAnchor, node.worldAABB, data, probe))
        {
            node.probeData = data;
            node.probeIndex = probe;
        }
    }

    node.flags = (renderer.CanBatch() ? kRenderNodeCanBatch : 0) |
                 (renderer.m_CastShadows == 2 ? kRenderNodeTwoSidedShadows : 0) |
                 (renderer.m_ReceiveShadows != 0 ? kRenderNodeReceiveShadows : 0);

    // Taking bytes may move the block: write through offsets only.
    const uint32_t materialsOffset = queue.TakeBytes(static_cast<uint32_t>(materialCount * sizeof(RenderNodeMaterial)));
    const uint32_t subsetsOffset = queue.TakeBytes(static_cast<uint32_t>(materialCount * sizeof(int32_t)));
    if (materialsOffset == RenderNodeQueue::kNoBytes || subsetsOffset == RenderNodeQueue::kNoBytes)
    {
        queue.nodes.pop_back();
        return -1;
    }
    for (int i = 0; i < materialCount; ++i)
    {
        RenderNodeMaterial entry{nullptr, -1, 0};
        Kovex::Material* material = FindMaterial(renderer.GetMaterialID(i));
        if (material != nullptr)
        {
            entry.sharedData = material->AcquireSharedMaterialData();
            entry.tagValue = material->GetTag(tagID);
        }
        else if (Kovex::Material* fallback = Kovex::Material::GetDefaultMaterial())
        {
            entry.sharedData = fallback->AcquireSharedMaterialData();
        }
        queue.At<RenderNodeMaterial>(materialsOffset)[i] = entry;
        queue.At<int32_t>(subsetsOffset)[i] = renderer.GetSubsetIndex(i);
    }

    RenderNode& filled = queue.nodes[index];
    filled.materialsOffset = materialsOffset;
    filled.subsetsOffset = subsetsOffset;
    filled.rendererDataOffset = -1;
    filled.drawCallback = nullptr;
    filled.batchCallback = nullptr;
    filled.cleanupCallback = nullptr;
    filled.customProperties = renderer.m_CustomProperties;
    if (filled.customProperties != nullptr)
        filled.customProperties->AddRef();
    return index;
}
