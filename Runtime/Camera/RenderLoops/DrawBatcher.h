// Sits between a render loop and the renderers: consecutive draws that share
// the applied pass and the renderer's batch kind wait in a queue and reach
// the renderer as one batch, so that renderer classes can merge them. The
// batcher is also the sheet of per-object values the loops set between
// draws; they go to the device before the next draw.
#pragma once

#include <cstdint>

#include "Runtime/Camera/Base/BaseRenderer.h"
#include "Runtime/Camera/Base/DrawBatch.h"
#include "Runtime/Camera/Base/RenderNode.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

class GfxDevice;
class Shader;
struct BuiltinShaderParamValues;
struct ShaderPassContext;
struct RenderObject;
namespace Kovex
{
class Material;
}

// What a renderer handed in directly is drawn with: its node data.
struct DrawTransform
{
    Matrix4x4f worldMatrix;
    int32_t transformType;
};

class DrawBatcher : public ShaderPropertySheet
{
public:
    explicit DrawBatcher(void* context);
    ~DrawBatcher() override;

    void AddRenderer(BaseRenderer& renderer, const DrawTransform& transform, int subsetIndex,
                     const ChannelAssigns& channels);
    void AddNode(int nodeIndex, int subsetIndex, const ChannelAssigns& channels);
    void RenderRendererNow(BaseRenderer& renderer, const DrawTransform& transform, int subsetIndex,
                           const ChannelAssigns& channels);
    void RenderNodeNow(int nodeIndex, int subsetIndex, const ChannelAssigns& channels);
    void Flush();
    void ApplyProperties();
    void SetDevice(GfxDevice& device);

    void SetNodeTable(const RenderNodeQueue* nodes) { m_Nodes = nodes; }
    void SetDynamicBatchingAllowed(bool allowed) { m_DynamicBatchingAllowed = allowed; }
    bool HasQueuedDraws() const { return !m_Queue.empty(); }
    GfxDevice& GetDevice() const { return *m_Device; }
    BuiltinShaderParamValues& GetBuiltinBlock() const { return *m_BuiltinBlock; }

private:
    void ApplyPendingProperties()
    {
        if (GetPropertyCount() != 0)
            ApplyProperties();
    }
    void SwitchQueue(const ChannelAssigns& channels, int batchKind, bool queueable);
    void DrawNodeSingly(int nodeIndex, int subsetIndex, const ChannelAssigns& channels);

    BuiltinShaderParamValues* m_BuiltinBlock = nullptr;
    GfxDevice* m_Device = nullptr;
    dynamic_array<QueuedDraw> m_Queue;
    const ChannelAssigns* m_CurrentChannels = nullptr;
    int32_t m_CurrentBatchKind = -1;
    bool m_DynamicBatchingAllowed = true;
    void* m_Context;
    const RenderNodeQueue* m_Nodes = nullptr;
};

// The state compared between consecutive objects to decide when to flush
// the batcher and apply the next object's state.
struct DrawStateKey
{
    const Kovex::Material* material = nullptr;
    const Shader* shader = nullptr;
    intptr_t propertyBlockID = -1; // the custom sheet's address, 0 for none
    uint16_t subShaderIndex = 0xFFFF;
    uint32_t lightmapIndices = 0xFFFFFFFFu;
    float lodFade = -1.0f;

    static void FromRenderObject(DrawStateKey& key, const RenderObject& object);
    // True when the two keys ask for different state.
    static bool Differs(const DrawStateKey& a, const DrawStateKey& b);
};

// Device LOD fade |fade| and the cross-fade or percentage keyword by sign.
void ApplyLODFade(GfxDevice& device, ShaderPassContext& context, float fade);
// -1 in the w of the world-transform parameters for a mirrored object.
void SetWorldTransformSign(GfxDevice& device, bool flip);
// Sets a built-in vector of the device's block by name; false for a name
// the block has no slot for.
bool SetBuiltinVectorByName(GfxDevice& device, const char* name, const Vector4f& value);
bool SetBuiltinMatrixByName(GfxDevice& device, const char* name, const Matrix4x4f& value);

// The spherical-harmonics and lightmap constants the loops set for each
// object, resolved once to their slot in the device's block and their
// property identifier: by name, every set compared strings through the
// whole block.
enum PerObjectVector
{
    kPerObjectSHAr,
    kPerObjectSHAg,
    kPerObjectSHAb,
    kPerObjectSHBr,
    kPerObjectSHBg,
    kPerObjectSHBb,
    kPerObjectSHC,
    kPerObjectLightmapST,
    kPerObjectDynamicLightmapST,
    kPerObjectVectorCount
};
void SetPerObjectVector(GfxDevice& device, PerObjectVector which, const Vector4f& value);
FastPropertyName GetPerObjectVectorProperty(PerObjectVector which);
// The 27 spherical-harmonics coefficients (nine a colour channel, red
// first) as the seven vectors the shaders evaluate them from, in the order
// kPerObjectSHAr..kPerObjectSHC: the constant band folded into the A
// vectors' w, the quadratic terms in the B vectors and SHC.
constexpr int kSHPerObjectVectorCount = 7;
void PackSHPerObjectVectors(const float* coefficients, Vector4f (&vectors)[kSHPerObjectVectorCount]);
