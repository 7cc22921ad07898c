// The mesh effects that rewrite a graphic's geometry after it populated
// its vertex helper: Shadow (an offset, coloured copy of every triangle
// behind the source), Outline (four such copies) and PositionAsUV1 (each
// vertex's position copied into its second texture coordinate).
//
// Each effect keeps its stored fields in their stored order; "mark dirty"
// is the graphic's vertices-dirty request, absent when the effect has no
// graphic beside it.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "scripts/ui/UIObjects.h"
#include "scripts/ui/VertexHelper.h"

namespace KovexEngine::UI
{
class MeshEffect
{
public:
    virtual ~MeshEffect() = default;
    virtual void ModifyMesh(VertexHelper& vh) = 0;
    // The legacy form: through a helper built from the mesh, written back
    // (the helper is given back also when the modification throws).
    virtual void ModifyMesh(MeshStreams& mesh);

    // The behaviour's active-and-enabled state, as the engine reports it.
    bool active = true;
    std::function<void()> graphicSetVerticesDirty;

    void OnEnable() { MarkGraphicDirty(); }
    void OnDisable() { MarkGraphicDirty(); }
    void OnDidApplyAnimationProperties() { MarkGraphicDirty(); }

protected:
    void MarkGraphicDirty()
    {
        if (graphicSetVerticesDirty)
            graphicSetVerticesDirty();
    }
};

class Shadow : public MeshEffect
{
public:
    static constexpr float kMaxEffectDistance = 600.0f;
    Shadow();
    explicit Shadow(ShadowObject& object);

    Color effectColor() const { return m_EffectColor; }
    void set_effectColor(Color value);
    Vector2 effectDistance() const { return m_EffectDistance; }
    void set_effectDistance(Vector2 value);
    bool useGraphicAlpha() const { return m_UseGraphicAlpha; }
    void set_useGraphicAlpha(bool value);

    void ModifyMesh(VertexHelper& vh) override;
    using MeshEffect::ModifyMesh;

    // The copies of verts[start, end) take the sources' places, offset by
    // (x, y) and coloured; the sources are appended unchanged.
    void ApplyShadowInPlace(std::vector<UIVertex>& verts, Color32 color, int start, int end, float x, float y) const;
    void ApplyShadow(std::vector<UIVertex>& verts, Color32 color, int start, int end, float x, float y) const;

    // The stored fields, bound to the component's instance.
    Color& m_EffectColor;
    Vector2& m_EffectDistance;
    bool& m_UseGraphicAlpha;

private:
    explicit Shadow(std::shared_ptr<ShadowObject> owned);
    std::shared_ptr<ShadowObject> m_Owned;
};

class Outline : public Shadow
{
public:
    using Shadow::Shadow;
    void ModifyMesh(VertexHelper& vh) override;
    using MeshEffect::ModifyMesh;
};

class PositionAsUV1 : public MeshEffect
{
public:
    void ModifyMesh(VertexHelper& vh) override;
    using MeshEffect::ModifyMesh;
};
}
