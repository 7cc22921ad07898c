// One-frame drawables with no component behind them: their transform is set
// once and they live for one camera render (a camera's lists) or one frame
// (the renderer scene's lists).
#pragma once

#include "Runtime/Camera/Base/BaseRenderer.h"
#include "Runtime/Camera/Base/SceneNode.h"
#include "Runtime/Core/Containers/dynamic_array.h"

class IntermediateRenderer : public BaseRenderer
{
public:
    IntermediateRenderer() : BaseRenderer(kRendererIntermediate) {}

    // Layers 32 and above become 0.
    void Initialize(const Matrix4x4f& worldMatrix, const AABB& localBounds, int32_t materialID, int layer,
                    uint8_t castShadows, bool receiveShadows);

    int GetMaterialCount() const override { return 1; }
    int32_t GetMaterialID(int) const override { return m_Material; }
    int GetSubsetIndex(int materialIndex) const override { return materialIndex; }
    int GetLayer() const override { return m_Layer; }
    void UpdateTransformInfo() override {}
    uint32_t GetLayerMask() const { return 1u << m_Layer; }

private:
    int32_t m_Material = 0;
    int m_Layer = 0;
};

// The intermediate renderers of one camera or of the renderer scene, with
// their culling entries and world bounds at the same index. The lists own
// their renderers, which are made with KOVEX_NEW under MemLabel::Renderer.
struct IntermediateRenderers
{
    dynamic_array<SceneNode> nodes;
    dynamic_array<AABB> bounds;

    int Add(BaseRenderer* renderer);
    // Destroys the renderers from firstIndex on and cuts both arrays there.
    void Clear(size_t firstIndex = 0);
    size_t GetCount() const { return nodes.size(); }

    IntermediateRenderers() = default;
    IntermediateRenderers(const IntermediateRenderers&) = delete;
    IntermediateRenderers& operator=(const IntermediateRenderers&) = delete;
    ~IntermediateRenderers() { Clear(0); }
};
