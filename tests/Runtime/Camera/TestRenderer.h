// A renderer for the camera tests: fixed bounds and layer, counts of its
// visibility notifications, and an optional action run when it becomes
// visible (as a script's message handler would).
#pragma once

#include <functional>

#include "Runtime/Camera/Base/BaseRenderer.h"

// The counters and the callback are public so that a test can read and set them directly, while
// bounds and layer go through setters.
class TestRenderer : public BaseRenderer
{
public:
    explicit TestRenderer(const AABB& bounds = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), int layer = 0)
        : BaseRenderer(kRendererMesh), m_Bounds(bounds), m_Layer(layer)
    {
    }

    void Render(int, const ChannelAssigns&) override {}
    int GetLayer() const override { return m_Layer; }
    int GetMaterialCount() const override { return materialCount; }
    int32_t GetMaterialID(int) const override { return 0; }
    // The offset of 10 keeps subset indices apart from material indices, so mixing them up shows:
    // material 2 gives subset 12.
    int GetSubsetIndex(int materialIndex) const override { return materialIndex + 10; }
    // Both boxes take m_Bounds as it is. The world matrix is not applied, so a test that sets one
    // must also give the bounds it expects.
    void UpdateTransformInfo() override
    {
        ++transformUpdates;
        m_WorldAABB = m_Bounds;
        m_LocalAABB = m_Bounds;
    }
    // The count goes up before onVisible runs, so the action already sees this notification
    // counted. An empty std::function would throw if called, hence the test.
    void BecameVisible() override
    {
        BaseRenderer::BecameVisible();
        ++becameVisible;
        if (onVisible)
            onVisible();
    }
    void BecameInvisible() override
    {
        BaseRenderer::BecameInvisible();
        ++becameInvisible;
    }

    void SetBounds(const AABB& bounds)
    {
        m_Bounds = bounds;
        // New bounds reach m_WorldAABB only when UpdateTransformInfo next runs; the flag marks the
        // stored boxes as out of date.
        m_BoundsDirty = 1;
    }
    void SetShadowModes(uint8_t cast, bool receive)
    {
        m_CastShadows = cast;
        m_ReceiveShadows = receive ? 1 : 0;
    }
    void SetLayer(int layer) { m_Layer = layer; }
    void SetWorldMatrix(const Matrix4x4f& matrix) { m_WorldMatrix = matrix; }

    int materialCount = 0;
    int transformUpdates = 0;
    int becameVisible = 0;
    int becameInvisible = 0;
    std::function<void()> onVisible;

private:
    AABB m_Bounds;
    int m_Layer;
};
