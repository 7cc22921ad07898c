/*
 * Draws a set of objects either with a tag-selected sub-shader of a replacement shader or with
 * their shadow-caster passes. The entry points at the end share one path: set up a pass on the
 * stack, collect an entry per accepted material slot, copy the caller's context, start the sort
 * and hand the device a callback that runs Draw afterwards. Entries refer by index to render nodes
 * copied into the pass. The replacement pass issues its draws one at a time, while the depth pass
 * gathers neighbouring entries of equal state into batches.
 */
#include "Runtime/Camera/RenderLoops/ReplacementPasses.h"

#include <cstring>
#include <unordered_map>

#include "Runtime/Camera/Base/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Camera/RenderLoops/ForwardShadowHooks.h"
#include "Runtime/Camera/RenderLoops/PerObjectDraw.h"
#include "Runtime/Camera/RenderLoops/RenderObjectSorting.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
// Copies the raw bits, since a cast would convert the value: 1.0f gives 0x3F800000. For
// non-negative floats the bits order like the values, which lets the sort key use them as an
// integer.
uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// Without a current camera the identity stands in, and the view depth of a point is then its world
// z.
Matrix4x4f CurrentWorldToCamera()
{
    Camera* camera = GetRenderManager().GetCurrentCamera();
    return camera != nullptr ? camera->GetWorldToCameraMatrix() : Matrix4x4f::identity;
}

float ViewZ(const Matrix4x4f& worldToCamera, const Vector3f& p)
{
    return worldToCamera.Get(2, 0) * p.x + worldToCamera.Get(2, 1) * p.y + worldToCamera.Get(2, 2) * p.z +
           worldToCamera.Get(2, 3);
}

// May return null. The callers differ there: the replacement pass falls back to the default
// material, the depth pass drops the slot.
Kovex::Material* MaterialOf(const BaseRenderer& renderer, int index)
{
    PPtr<Kovex::Material> reference;
    reference.SetInstanceID(renderer.GetMaterialID(index));
    return reference;
}

// What both passes collect: the copied nodes (each renderer once), the pass
// context and the view.
template <class Entry>
struct PassData
{
    RenderNodeQueue nodes;
    ShaderPassContext context{MemLabel::TempJobAlloc};
    dynamic_array<Entry> entries{MemLabel::TempJobAlloc};
    Matrix4x4f worldToCamera;
    std::unordered_map<const BaseRenderer*, int> nodeOfRenderer;
    // With exactly 1, DepthPass::Draw flushes before a node whose renderer has static-batch key 0,
    // so that node is not gathered with the ones before it.
    int noDynamicBatching = 0;

    // Returns the renderer's node index, filling the node at the first request, so a renderer with
    // three accepted slots gives three entries that share one node. The lookup leaves tagID out,
    // which works because a pass uses one tag throughout.
    int NodeFor(BaseRenderer& renderer, const VisibleNode* visible, int tagID)
    {
        auto found = nodeOfRenderer.find(&renderer);
        if (found != nodeOfRenderer.end())
            return found->second;
        const int index = renderer.FillRenderNode(nodes, 0, int(nodeOfRenderer.size()), tagID);
        // The culled transform replaces the one FillRenderNode wrote, so the object is drawn where
        // it was culled.
        if (index >= 0 && visible != nullptr)
        {
            nodes.nodes[index].worldMatrix = visible->worldMatrix;
            nodes.nodes[index].transformType = visible->transformType;
        }
        // Failures are stored too: a renderer that gave no node is not filled again for its next
        // slot.
        nodeOfRenderer.emplace(&renderer, index);
        return index;
    }
};

struct ReplacementPass : PassData<ReplacementPassEntry>
{
    Shader* shader = nullptr;
    int32_t tagID = -1;

    void AddEntry(Kovex::Material* material, int slot, BaseRenderer& renderer, const VisibleNode* visible, float depth,
                  float lodFade)
    {
        if (material == nullptr)
            material = Kovex::Material::GetDefaultMaterial();
        const int32_t tagValue = material != nullptr ? material->GetTag(tagID) : -1;
        const Shader* own = material != nullptr ? material->GetShader() : nullptr;
        // Chosen before NodeFor, so a renderer without a matching sub-shader in any slot is not
        // copied.
        const int subShader = GetReplacementSubShaderIndex(own, shader, tagID, tagValue);
        if (subShader < 0)
            return;
        const int node = NodeFor(renderer, visible, tagID);
        if (node < 0)
            return;
        entries.push_back(ReplacementPassEntry{
            MakeReplacementSortKey(subShader, renderer.GetStaticBatchKey(), depth,
                                   material != nullptr ? material->GetInstanceID() : 0),
            node, subShader, shader, slot, lodFade, renderer.GetSortingKey(), renderer.GetSecondaryOrder()});
    }

    void Draw()
    {
        GfxDevice& device = GetGfxDevice();
        DrawBatcher batcher(nullptr);
        batcher.SetNodeTable(&nodes);
        device.SetViewMatrix(worldToCamera);
        Prismel::RuntimeShader* runtime = shader->GetRuntimeShader();
        for (const ReplacementPassEntry& entry : entries)
        {
            const RenderNode& node = nodes.nodes[entry.nodeIndex];
            // A slot may lie beyond the copied node's material count, or the index beyond the
            // shader's sub-shaders; using either would read past the end.
            if (runtime == nullptr || entry.subShaderIndex >= runtime->GetSubShaderCount() ||
                entry.materialIndex >= node.materialCount)
                continue;
            const SharedMaterialData* data = nodes.GetMaterials(entry.nodeIndex)[entry.materialIndex].sharedData;
            ApplyLODFade(device, context, entry.lodFade);
            SetWorldTransformSign(device, (node.transformType & 4) != 0);
            const Prismel::SubShader& sub = runtime->GetSubShader(entry.subShaderIndex);
            for (int p = 0; p < sub.GetPassCount(); ++p)
            {
                // Material keywords are added for this one pass and then taken back, so they do
                // not pile up: context bits 001 with material bits 100 apply as 101 and return to
                // 001.
                const ShaderKeywordSet saved = context.keywords;
                if (data != nullptr)
                {
                    context.keywords.words[0] |= data->keywords.words[0];
                    context.keywords.words[1] |= data->keywords.words[1];
                }
                const ChannelAssigns* channels =
                    sub.GetPass(p)->ApplyPass(data != nullptr ? uint32_t(data->stateKey) : 0,
                                              data != nullptr ? &data->properties : nullptr, context, shader, p);
                context.keywords = saved;
                if (channels != nullptr)
                    batcher.RenderNodeNow(entry.nodeIndex, nodes.GetSubsets(entry.nodeIndex)[entry.materialIndex],
                                          *channels);
            }
        }
    }
};

struct DepthPass : PassData<DepthPassEntry>
{
    ReplacementSettings settings;

    void AddEntry(Kovex::Material* material, int slot, BaseRenderer& renderer, const VisibleNode* visible, float depth,
                  float lodFade)
    {
        // Materials above the opaque queue range are left out. A null material has no caster to
        // offer, so it is dropped.
        if (material == nullptr || material->GetActualRenderQueue() > kQueueOpaqueLast)
            return;
        const int32_t tagValue = material->GetTag(settings.tagID);
        const int subShader =
            GetReplacementSubShaderIndex(material->GetShader(), settings.shader, settings.tagID, tagValue);
        if (subShader < 0)
            return;
        // A null replacement shader in the settings means that the material's own shader supplies
        // the caster pass.
        Shader* shader = settings.shader != nullptr ? settings.shader : material->GetShader();
        int passIndex = -1;
        // Looked up here just to reject entries without a caster before a node is copied; Draw
        // looks the pass up again from the stored sub-shader index.
        if (shader == nullptr || shader->GetShadowCasterPass(subShader, passIndex) == nullptr)
            return;
        const int node = NodeFor(renderer, visible, settings.tagID);
        if (node < 0)
            return;
        entries.push_back(DepthPassEntry{
            MakeReplacementSortKey(subShader, renderer.GetStaticBatchKey(), depth, material->GetInstanceID()), node,
            subShader, shader, slot, lodFade});
    }

    void Draw()
    {
        static const FastPropertyName shadowBias(FastPropertyName::GetID("kovex_LightShadowBias"));
        GfxDevice& device = GetGfxDevice();
        DrawBatcher batcher(nullptr);
        batcher.SetNodeTable(&nodes);
        device.SetViewMatrix(worldToCamera);
        // The casters draw as for a directional light's hard shadow.
        if (const auto setKeywords = GetForwardShadowHooks().setDepthCasterKeywords)
            setKeywords(context);
        // Zeroed on the device and in the pass's own properties, so a bias set earlier for a light
        // does not carry into these draws.
        SetBuiltinVectorByName(device, "kovex_LightShadowBias", Vector4f(0, 0, 0, 0));
        context.properties.SetVector(shadowBias, Vector4f(0, 0, 0, 0), false);
        const SharedMaterialData* previousData = nullptr;
        const ShaderPropertySheet* previousBlock = nullptr;
        const Shader* previousShader = nullptr;
        int previousSubShader = -1;
        float previousFade = -2.0f;
        // Null until a pass has been applied, which makes the first entry set its state whatever
        // the previous values hold.
        const ChannelAssigns* applied = nullptr;
        for (const DepthPassEntry& entry : entries)
        {
            const RenderNode& node = nodes.nodes[entry.nodeIndex];
            if (entry.materialIndex >= node.materialCount)
                continue;
            const SharedMaterialData* data = nodes.GetMaterials(entry.nodeIndex)[entry.materialIndex].sharedData;
            // Property blocks are identified by address, so two blocks with equal contents still
            // count as different.
            DrawStateKey a, b;
            a.shader = entry.shader;
            a.subShaderIndex = uint16_t(entry.subShaderIndex);
            a.lodFade = entry.lodFade;
            a.propertyBlockID = reinterpret_cast<intptr_t>(node.customProperties);
            b.shader = previousShader;
            b.subShaderIndex = uint16_t(previousSubShader);
            b.lodFade = previousFade;
            b.propertyBlockID = reinterpret_cast<intptr_t>(previousBlock);
            if (data != previousData || DrawStateKey::Differs(a, b) || applied == nullptr)
            {
                // Nodes gathered so far belong to the old state, so they must go out before any of
                // it changes.
                batcher.Flush();
                previousData = data;
                previousBlock = node.customProperties;
                previousShader = entry.shader;
                previousSubShader = entry.subShaderIndex;
                previousFade = entry.lodFade;
                ApplyLODFade(device, context, entry.lodFade);
                SetWorldTransformSign(device, (node.transformType & 4) != 0);
                int passIndex = -1;
                Prismel::Pass* pass = entry.shader->GetShadowCasterPass(entry.subShaderIndex, passIndex);
                // Cleared so that a failed lookup does not leave the previous state's channels in
                // use: the entry is skipped, and the next one tries again even if its state is the
                // same.
                applied = nullptr;
                if (pass != nullptr)
                {
                    const ShaderKeywordSet saved = context.keywords;
                    if (data != nullptr)
                    {
                        context.keywords.words[0] |= data->keywords.words[0];
                        context.keywords.words[1] |= data->keywords.words[1];
                    }
                    applied = pass->ApplyPass(data != nullptr ? uint32_t(data->stateKey) : 0,
                                              data != nullptr ? &data->properties : nullptr, context, entry.shader,
                                              passIndex);
                    context.keywords = saved;
                }
            }
            else if (noDynamicBatching == 1 && node.renderer != nullptr && node.renderer->GetStaticBatchKey() == 0)
                batcher.Flush();
            if (applied != nullptr)
                batcher.AddNode(entry.nodeIndex, nodes.GetSubsets(entry.nodeIndex)[entry.materialIndex], *applied);
        }
        // Sends out the last run, which no later state change would flush.
        batcher.Flush();
    }
};

template <class Pass>
void CollectNodes(Pass& pass, const dynamic_array<VisibleNode>& visibleNodes, bool skipShadowsOnly)
{
    // A first guess, not a limit: 100 visible nodes reserve 50 entries for the depth pass and 25
    // for the replacement pass.
    pass.entries.reserve(visibleNodes.size() / (skipShadowsOnly ? 2 : 4));
    for (const VisibleNode& visible : visibleNodes)
    {
        BaseRenderer* renderer = visible.renderer;
        if (renderer == nullptr || (skipShadowsOnly && renderer->GetCastShadows() == 3))
            continue;
        const float depth = ViewZ(pass.worldToCamera, visible.worldAABB.m_Center);
        for (int i = 0; i < renderer->GetMaterialCount(); ++i)
            pass.AddEntry(MaterialOf(*renderer, i), i, *renderer, &visible, depth, visible.lodFade);
    }
}

// Takes one material slot per object, so a renderer may turn up several times and NodeFor gives it
// the same node. Depth is the object's sort distance instead of a view z, and shadows-only
// renderers are not filtered here.
template <class Pass>
void CollectObjects(Pass& pass, const dynamic_array<RenderObject>& objects)
{
    pass.entries.reserve(objects.size() / 2);
    for (const RenderObject& object : objects)
    {
        if (object.node == nullptr || object.node->renderer == nullptr)
            continue;
        BaseRenderer& renderer = *object.node->renderer;
        pass.AddEntry(MaterialOf(renderer, object.materialIndex), object.materialIndex, renderer, object.node,
                      object.sortDistance, object.node->lodFade);
    }
}

template <class Pass>
int DrawPass(void* data)
{
    static_cast<Pass*>(data)->Draw();
    return 0;
}

// The device gets the address of a pass on the calling function's stack, so the pass has to
// outlive the callback. The fence ties the callback to the sort, because Draw must not walk the
// entries while they are being reordered.
void ScheduleReplacement(ReplacementPass& pass, ShaderPassContext& context)
{
    pass.context.CopyFrom(context);
    JobFence sorted;
    SortReplacementEntries(pass.entries, sorted);
    GetGfxDevice().SyncJobThenCall(&DrawPass<ReplacementPass>, &pass, sorted);
}

void ScheduleDepth(DepthPass& pass, ShaderPassContext& context)
{
    // Draw sets caster keywords and a zero bias in this copy, which leaves the caller's context as
    // it was.
    pass.context.CopyFrom(context);
    JobFence sorted;
    SortDepthEntries(pass.entries, sorted);
    GetGfxDevice().SyncJobThenCall(&DrawPass<DepthPass>, &pass, sorted);
}
} // namespace

// Sub-shader 1, batch key 2, depth 1.0 and material ID 6 give 0x08000000 | 0x00100000 | 254 << 9 |
// 3 << 4 = 0x0811FC30. The kept depth bits are sign, exponent and top mantissa bit, so the steps
// are coarse: 1.0 gives 254, 1.5 gives 255, 2.0 gives 256. Negative depths grow with their
// magnitude: -1.0 gives 766, -2.0 gives 768. Larger indices wrap, so sub-shader 32 gets the bits
// of 0, but the entry keeps the full index for drawing.
uint32_t MakeReplacementSortKey(int subShaderIndex, int32_t staticBatchKey, float depth, int32_t materialInstanceID)
{
    return (uint32_t(subShaderIndex & 0x1F) << 27) | (uint32_t(staticBatchKey & 0xFF) << 19) |
           ((FloatBits(depth) >> 22) << 9) | (uint32_t((materialInstanceID >> 1) & 0x1F) << 4);
}

void RenderReplacementFromCullResults(const dynamic_array<VisibleNode>& nodes, Shader& shader, const char* tagName,
                                      ShaderPassContext& context)
{
    ReplacementPass pass;
    pass.shader = &shader;
    // A null or empty tag name gives -1 without a lookup. Shader, tag and view are set before
    // collecting because that step reads them.
    pass.tagID = tagName != nullptr && tagName[0] != 0 ? GetShaderTagID(tagName) : -1;
    pass.worldToCamera = CurrentWorldToCamera();
    CollectNodes(pass, nodes, false);
    ScheduleReplacement(pass, context);
}

void RenderReplacementFromObjects(const dynamic_array<RenderObject>& objects, Shader& shader, const char* tagName,
                                  ShaderPassContext& context)
{
    ReplacementPass pass;
    pass.shader = &shader;
    pass.tagID = tagName != nullptr && tagName[0] != 0 ? GetShaderTagID(tagName) : -1;
    pass.worldToCamera = CurrentWorldToCamera();
    CollectObjects(pass, objects);
    ScheduleReplacement(pass, context);
}

void RenderDepthFromCullResults(const dynamic_array<VisibleNode>& nodes, const ReplacementSettings& settings,
                                int noDynamicBatching, ShaderPassContext& context)
{
    DepthPass pass;
    pass.settings = settings;
    pass.noDynamicBatching = noDynamicBatching;
    pass.worldToCamera = CurrentWorldToCamera();
    CollectNodes(pass, nodes, true);
    ScheduleDepth(pass, context);
}

void RenderDepthFromObjects(const dynamic_array<RenderObject>& objects, const ReplacementSettings& settings,
                            int noDynamicBatching, ShaderPassContext& context)
{
    DepthPass pass;
    pass.settings = settings;
    pass.noDynamicBatching = noDynamicBatching;
    pass.worldToCamera = CurrentWorldToCamera();
    CollectObjects(pass, objects);
    ScheduleDepth(pass, context);
}
