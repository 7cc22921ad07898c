// One-frame drawables with no component behind them: their transform is set
// once and they live for one camera render (a camera's lists) or one frame
// (the renderer scene's lists).
#pragma once

#include "Runtime/Camera/Base/BaseRenderer.h"
#include "Runtime/Camera/Base/SceneNode.h"
#include "Runtime/Core/Containers/dynamic_array.h"

// A one-frame renderer's shadow modes in one word, as its creators hand
// them on: the cast-shadows mode (0 off, 1 on, 2 two-sided) in the low
// byte, receive shadows in bit 8.
inline uint32_t MakeIntermediateShadowSettings(uint8_t castShadows, bool receiveShadows)
{
    return uint32_t(castShadows) | (receiveShadows ? 0x100u : 0u);
}
inline uint8_t GetIntermediateCastShadows(uint32_t shadowSettings)
{
    return uint8_t(shadowSettings & 0xFF);
}
inline bool GetIntermediateReceiveShadows(uint32_t shadowSettings)
{
    return (shadowSettings & 0x100u) != 0;
}

class IntermediateRenderer : public BaseRenderer
{
public:
    IntermediateRenderer() : BaseRenderer(kRendererIntermediate) {}

    // The lists destroy their renderers through the deleting destructor, so
    // each kind frees its block where it took it: by default a block made
    // with KOVEX_NEW under MemLabel::Renderer; a pooled kind declares its own.
    static void operator delete(void* block);

    // Layers 32 and above become 0.
    void Initialize(const Matrix4x4f& worldMatrix, const AABB& localBounds, int32_t materialID, int layer,
                    uint8_t castShadows, bool receiveShadows);

    int GetMaterialCount() const override { return 1; }
    int32_t GetMaterialID(int) const override { return m_Material; }
    int GetSubsetIndex(int materialIndex) const override { return materialIndex; }
    int GetLayer() const override { return m_Layer; }
    void UpdateTransformInfo() override {}

    // What every one-frame renderer kind answers beside the drawable's
    // operations.
    virtual uint32_t GetLayerMask() const { return 1u << m_Layer; }
    // The instance ID of an asset the renderer draws from; 0 when it draws
    // from buffers handed to it.
    virtual int32_t GetSourceAssetID() const { return 0; }
    // Lets go of what the renderer holds for its draws (their property
    // sheets and ranges); it draws nothing afterwards.
    virtual void ReleaseDrawData() = 0;
    // Told when the asset it draws from changed or moved its bounds; a kind
    // that draws from its own buffers ignores both.
    virtual void OnSourceAssetChanged() {}
    virtual void OnSourceBoundsChanged() {}

private:
    int32_t m_Material = 0;
    int m_Layer = 0;
};

// The intermediate renderers of one camera or of the renderer scene, with
// their culling entries and world bounds at the same index. The lists own
// their renderers and destroy them with their deleting destructors.
struct IntermediateRenderers
{
    dynamic_array<SceneNode> nodes;
    dynamic_array<AABB> bounds;

    int Add(IntermediateRenderer* renderer);
    // Destroys the renderers from firstIndex on and cuts both arrays there.
    void Clear(size_t firstIndex = 0);
    size_t GetCount() const { return nodes.size(); }

    IntermediateRenderers() = default;
    IntermediateRenderers(const IntermediateRenderers&) = delete;
    IntermediateRenderers& operator=(const IntermediateRenderers&) = delete;
    ~IntermediateRenderers() { Clear(0); }
};
