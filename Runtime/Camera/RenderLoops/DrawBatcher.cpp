/*
 * Collects consecutive compatible draws and hands them to a renderer as one batch. AddRenderer and
 * AddNode send pending sheet values to the device, let SwitchQueue flush the queue if the new draw
 * cannot join it, then queue the draw or issue it at once. Flush draws whatever waits, so a loop
 * has to call it before changing state those draws depend on and after its last draw. The free
 * functions and DrawStateKey serve the same loops: they tell when state differs between objects
 * and set LOD, lighting and transform values on the device.
 */
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"

#include <cmath>
#include <cstring>

#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/RenderObject.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/GfxDevice/Base/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Shaders/ProgramParameterValues.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
const int kDrawQueueCapacity = 128;
// The per-object constants a loop sets on its batcher (the harmonics' seven
// vectors, the two lightmap scale-offsets and a few more): room for them at
// once, so that a loop's first sets do not grow the sheet one by one.
const int kUsualPropertyCount = 16;

// Bit 0 of the source map decides. Draws of a pass without it are not queued but issued one at a
// time.
bool ReadsPositions(const ChannelAssigns& channels)
{
    return (channels.sourceMap & 1u) != 0;
}

// Gives 0 while no build settings are loaded. Flush asks again for each batch, so a changed
// setting takes effect with the next one.
uint8_t DynamicBatchingSetting()
{
    const BuildSettings* settings = GetBuildSettingsIfLoaded();
    return settings != nullptr && settings->enableDynamicBatching ? 1 : 0;
}
} // namespace

DrawBatcher::DrawBatcher(void* context) : ShaderPropertySheet(MemLabel::TempAlloc), m_Context(context)
{
    SetDevice(GetGfxDevice());
    m_Queue.reserve(kDrawQueueCapacity);
    Reserve(kUsualPropertyCount);
}

// Draws still queued are dropped here, not drawn, so Flush has to come first.
DrawBatcher::~DrawBatcher() = default;

// The block pointer belongs to the device, so both change together. Queued draws go to whichever
// device is set when they are flushed.
void DrawBatcher::SetDevice(GfxDevice& device)
{
    m_Device = &device;
    m_BuiltinBlock = &device.GetBuiltinParamValues();
}

// The sheet is emptied once sent, so the next draw sends only values set after this one.
void DrawBatcher::ApplyProperties()
{
    ApplyPropertySheet(*m_Device, *this);
    Clear(true);
}

// Makes the queue ready for a draw. Everything in the queue shares one channel layout and one
// batch kind, since Flush draws it all with m_CurrentChannels and lets the first entry choose the
// renderer. With kinds 1, 1, 2, the third draw flushes the first two as a batch. A draw that
// cannot be queued also flushes, so that it does not overtake those waiting.
void DrawBatcher::SwitchQueue(const ChannelAssigns& channels, int batchKind, bool queueable)
{
    if (m_CurrentChannels == nullptr || !(*m_CurrentChannels == channels) || batchKind != m_CurrentBatchKind ||
        !queueable)
    {
        // Must run before the two assignments below, because the waiting draws still need the old
        // channels.
        Flush();
        // Only the address is kept, so the caller's channels must stay alive until the queue is
        // flushed.
        m_CurrentChannels = &channels;
        m_CurrentBatchKind = batchKind;
    }
}

void DrawBatcher::AddRenderer(BaseRenderer& renderer, const DrawTransform& transform, int subsetIndex,
                              const ChannelAssigns& channels)
{
    ApplyPendingProperties();
    const bool queueable = ReadsPositions(channels) && renderer.CanBatch();
    SwitchQueue(channels, renderer.GetRendererType(), queueable);
    if (queueable)
    {
        // Node index -1 marks a renderer handed in directly, which Flush then draws without
        // consulting the node table.
        m_Queue.push_back(QueuedDraw{transform.worldMatrix, &renderer, -1, subsetIndex, transform.transformType});
        return;
    }
    m_Device->SetWorldMatrixAndType(transform.worldMatrix, transform.transformType);
    renderer.Render(subsetIndex, channels);
}

// A node's own callback takes precedence over its renderer; a node with neither draws nothing.
void DrawBatcher::DrawNodeSingly(int nodeIndex, int subsetIndex, const ChannelAssigns& channels)
{
    const RenderNode& node = m_Nodes->nodes[nodeIndex];
    m_Device->SetWorldMatrixAndType(node.worldMatrix, node.transformType);
    if (node.drawCallback != nullptr)
        node.drawCallback(*m_Nodes, nodeIndex, channels, subsetIndex);
    else if (node.renderer != nullptr)
        node.renderer->Render(subsetIndex, channels);
}

// Without a node table this returns before pending values are sent, so they stay for a later draw.
// The index must be valid in the table set by SetNodeTable, and that table has to remain until the
// flush, which looks the node up again.
void DrawBatcher::AddNode(int nodeIndex, int subsetIndex, const ChannelAssigns& channels)
{
    if (m_Nodes == nullptr)
        return;
    ApplyPendingProperties();
    const RenderNode& node = m_Nodes->nodes[nodeIndex];
    const bool queueable = ReadsPositions(channels) && (node.flags & kRenderNodeCanBatch) != 0;
    SwitchQueue(channels, int(node.rendererType), queueable);
    if (queueable)
    {
        m_Queue.push_back(QueuedDraw{node.worldMatrix, node.renderer, nodeIndex, subsetIndex, node.transformType});
        return;
    }
    DrawNodeSingly(nodeIndex, subsetIndex, channels);
}

// Leaves the queue alone: draws already waiting reach the device after this one unless the caller
// flushes first.
void DrawBatcher::RenderRendererNow(BaseRenderer& renderer, const DrawTransform& transform, int subsetIndex,
                                    const ChannelAssigns& channels)
{
    ApplyPendingProperties();
    m_Device->SetWorldMatrixAndType(transform.worldMatrix, transform.transformType);
    renderer.Render(subsetIndex, channels);
}

void DrawBatcher::RenderNodeNow(int nodeIndex, int subsetIndex, const ChannelAssigns& channels)
{
    if (m_Nodes == nullptr)
        return;
    ApplyPendingProperties();
    DrawNodeSingly(nodeIndex, subsetIndex, channels);
}

void DrawBatcher::Flush()
{
    if (m_Queue.empty())
        return;
    const QueuedDraw& first = m_Queue[0];
    if (m_Queue.size() == 1)
    {
        if (first.nodeIndex >= 0)
            DrawNodeSingly(first.nodeIndex, first.subsetIndex, *m_CurrentChannels);
        else
        {
            m_Device->SetWorldMatrixAndType(first.worldMatrix, first.transformType);
            first.renderer->Render(first.subsetIndex, *m_CurrentChannels);
        }
    }
    else
    {
        // The batch points into m_Queue, so it is valid only during the call below; the queue is
        // emptied right after.
        const DrawBatch batch{m_Queue.data(), int32_t(m_Queue.size()),
                              m_DynamicBatchingAllowed ? DynamicBatchingSetting() : uint8_t(0)};
        if (first.nodeIndex >= 0 && m_Nodes->nodes[first.nodeIndex].batchCallback != nullptr)
            m_Nodes->nodes[first.nodeIndex].batchCallback(*m_Nodes, batch, *m_CurrentChannels, 1);
        else
            first.renderer->RenderBatch(batch, *m_CurrentChannels);
    }
    m_Queue.resize_uninitialized(0);
}

void DrawStateKey::FromRenderObject(DrawStateKey& key, const RenderObject& object)
{
    key.material = object.material;
    key.shader = object.shader;
    const ShaderPropertySheet* block = object.node != nullptr && object.node->renderer != nullptr
                                           ? object.node->renderer->GetCustomProperties()
                                           : nullptr;
    // Sheets are compared by address, not content: two equal sheets count as different state. No
    // sheet gives 0, which still differs from the -1 of a fresh key.
    key.propertyBlockID = reinterpret_cast<intptr_t>(block);
    key.subShaderIndex = object.subShaderIndex;
    key.lightmapIndices = object.lightmapIndices;
    key.lodFade = object.node != nullptr ? object.node->lodFade : 0.0f;
}

namespace
{
int FadeSign(float x)
{
    if (x == 0.0f)
        return 0;
    return x < 0.0f ? -1 : 1;
}
} // namespace

bool DrawStateKey::Differs(const DrawStateKey& a, const DrawStateKey& b)
{
    if (a.material != b.material || a.shader != b.shader || a.subShaderIndex != b.subShaderIndex ||
        a.propertyBlockID != b.propertyBlockID || a.lightmapIndices != b.lightmapIndices)
        return true;
    // The sign picks the keyword in ApplyLODFade, so a change of sign is always a change of state.
    const int sa = FadeSign(a.lodFade), sb = FadeSign(b.lodFade);
    if (sa != sb)
        return true;
    // Negative fades count as different on almost any change, while positive ones are compared in
    // sixteenths: 0.50 and 0.55 both fall in step 8 and can share state, but 0.57 falls in step 9.
    if (sa == -1)
        return std::fabs(a.lodFade - b.lodFade) > 1e-6f;
    return std::floor(16.0f * a.lodFade) != std::floor(16.0f * b.lodFade);
}

void ApplyLODFade(GfxDevice& device, ShaderPassContext& context, float fade)
{
    static const int crossFade = ShaderKeywordMap::Create("LOD_FADE_CROSSFADE");
    static const int percentage = ShaderKeywordMap::Create("LOD_FADE_PERCENTAGE");
    device.SetLODFade(std::fabs(fade));
    // Both keywords are cleared first, so at most one is on afterwards and a fade of 0 leaves
    // neither.
    context.keywords.Disable(crossFade);
    context.keywords.Disable(percentage);
    if (fade > 0.0f)
        context.keywords.Enable(crossFade);
    else if (fade < 0.0f)
        context.keywords.Enable(percentage);
}

bool SetBuiltinVectorByName(GfxDevice& device, const char* name, const Vector4f& value)
{
    const int index = FindBuiltinVectorParam(name);
    if (index < 0)
        return false;
    device.GetBuiltinParamValues().vectors[index] = value;
    return true;
}

bool SetBuiltinMatrixByName(GfxDevice& device, const char* name, const Matrix4x4f& value)
{
    const int index = FindBuiltinMatrixParam(name);
    if (index < 0)
        return false;
    device.GetBuiltinParamValues().matrices[index] = value;
    return true;
}

namespace
{
struct PerObjectVectorSlot
{
    int index;
    FastPropertyName property;
};

const PerObjectVectorSlot& GetPerObjectVectorSlot(PerObjectVector which)
{
    static const PerObjectVectorSlot* const slots = []
    {
        // The names must stay in the order of the PerObjectVector enum, whose values index the
        // table.
        static const char* const kNames[kPerObjectVectorCount] = {
            "kovex_SHAr", "kovex_SHAg",       "kovex_SHAb",
            "kovex_SHBr", "kovex_SHBg",       "kovex_SHBb",
            "kovex_SHC",  "kovex_LightmapST", "kovex_DynamicLightmapST"};
        static PerObjectVectorSlot table[kPerObjectVectorCount];
        for (int i = 0; i < kPerObjectVectorCount; ++i)
        {
            const int index = FindBuiltinVectorParam(kNames[i]);
            // A built-in's identifier is its slot under the vector kind, the
            // same at every start of the name registry.
            table[i] = PerObjectVectorSlot{
                index, FastPropertyName(index < 0 ? -1 : int32_t(kShaderPropBuiltinVectorMask | uint32_t(index)))};
        }
        return table;
    }();
    return slots[which];
}
} // namespace

// Writes straight into the device's block, whereas a value set on the batcher under
// GetPerObjectVectorProperty waits for the next draw. A vector without a slot is skipped silently.
void SetPerObjectVector(GfxDevice& device, PerObjectVector which, const Vector4f& value)
{
    const PerObjectVectorSlot& slot = GetPerObjectVectorSlot(which);
    if (slot.index >= 0)
        device.GetBuiltinParamValues().vectors[slot.index] = value;
}

FastPropertyName GetPerObjectVectorProperty(PerObjectVector which)
{
    return GetPerObjectVectorSlot(which).property;
}

void PackSHPerObjectVectors(const float* coefficients, Vector4f (&vectors)[kSHPerObjectVectorCount])
{
    for (int channel = 0; channel < 3; ++channel)
    {
        // Nine coefficients a channel, so green starts at 9 and its last one, 17, goes into SHC.
        const float* b = coefficients + 9 * channel;
        // The b[6] term has the form 3z² - 1. Its -1 joins the constant in w here and its 3 scales
        // the z of the B vector: b[0] = 0.5 and b[6] = 0.1 give a w of 0.4 and a z of 0.3.
        vectors[kPerObjectSHAr + channel] = Vector4f(b[3], b[1], b[2], b[0] - b[6]);
        vectors[kPerObjectSHBr + channel] = Vector4f(b[4], b[5], 3.0f * b[6], b[7]);
    }
    vectors[kPerObjectSHC] = Vector4f(coefficients[8], coefficients[17], coefficients[26], 1.0f);
}

void SetWorldTransformSign(GfxDevice& device, bool flip)
{
    static const int index = FindBuiltinVectorParam("kovex_WorldTransformParams");
    // Only w is written; the other three components keep their values.
    device.GetBuiltinParamValues().vectors[index].w = flip ? -1.0f : 1.0f;
}
