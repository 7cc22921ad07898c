/*
 * Rewrites a graphic's triangles to add shadows and outlines, or copies positions into texture
 * coordinates. Shadow and Outline expand the helper into a flat triangle stream, append vertices
 * to it, then clear the helper and load it again from the stream. The property setters write
 * straight into the bound component and ask the graphic for new vertices, which is when the new
 * values take effect.
 */
#include "scripts/ui/MeshEffects.h"

#include <algorithm>

namespace KovexEngine::UI
{
void MeshEffect::ModifyMesh(MeshStreams& mesh)
{
    VertexHelper vh(mesh);
    ModifyMesh(vh);
    vh.FillMesh(mesh);
}

void ShadowObject_ctor(ShadowObject* self, const ZarvikMethod*)
{
    self->m_EffectColor = {0.0f, 0.0f, 0.0f, 0.5f};
    self->m_EffectDistance = {1.0f, -1.0f};
    self->m_UseGraphicAlpha = true;
}

Shadow::Shadow(ShadowObject& bound)
    : m_EffectColor(bound.m_EffectColor), m_EffectDistance(bound.m_EffectDistance),
      m_UseGraphicAlpha(bound.m_UseGraphicAlpha)
{
}

// The references are bound to the object first, then the shared pointer is kept; moving the
// pointer does not move the object, so the references stay valid as long as this effect lives.
Shadow::Shadow(std::shared_ptr<ShadowObject> owned) : Shadow(*owned)
{
    m_Owned = std::move(owned);
}

Shadow::Shadow() : Shadow(MakeUIObject<ShadowObject>(&ShadowObject_ctor)) {}

void Shadow::set_effectColor(Color value)
{
    m_EffectColor = value;
    MarkGraphicDirty();
}

void Shadow::set_effectDistance(Vector2 value)
{
    value.x = std::clamp(value.x, -kMaxEffectDistance, kMaxEffectDistance);
    value.y = std::clamp(value.y, -kMaxEffectDistance, kMaxEffectDistance);
    // The comparison follows the clamp, so with 600 stored, a request for 900 becomes 600 and
    // causes no rebuild.
    if (value.x == m_EffectDistance.x && value.y == m_EffectDistance.y)
        return;
    m_EffectDistance = value;
    MarkGraphicDirty();
}

void Shadow::set_useGraphicAlpha(bool value)
{
    m_UseGraphicAlpha = value;
    MarkGraphicDirty();
}

void Shadow::ApplyShadowInPlace(std::vector<UIVertex>& verts, Color32 color, int start, int end, float x, float y) const
{
    verts.reserve(std::max(verts.capacity(), verts.size() * 2));
    for (int i = start; i < end; ++i)
    {
        // The vertex is taken by value because push_back may move the list's storage.
        UIVertex v = verts[static_cast<size_t>(i)];
        verts.push_back(v);
        v.position.x += x;
        v.position.y += y;
        Color32 shadowColor = color;
        // The source is still at index i here, so its alpha can scale the shadow's: 128 and 128
        // give 16384 / 255, cut to 64.
        if (m_UseGraphicAlpha)
            shadowColor.a = static_cast<uint8_t>(color.a * verts[static_cast<size_t>(i)].color.a / 255);
        v.color = shadowColor;
        verts[static_cast<size_t>(i)] = v;
    }
}

void Shadow::ApplyShadow(std::vector<UIVertex>& verts, Color32 color, int start, int end, float x, float y) const
{
    verts.reserve(std::max(verts.capacity(), verts.size() * 2));
    ApplyShadowInPlace(verts, color, start, end, x, y);
}

void Shadow::ModifyMesh(VertexHelper& vh)
{
    if (!active)
        return;
    PooledList<UIVertex> stream;
    vh.ToTriangleStream(*stream);
    ApplyShadow(*stream, ToColor32(m_EffectColor), 0, static_cast<int>(stream->size()), m_EffectDistance.x,
                m_EffectDistance.y);
    vh.Clear();
    vh.SetFromTriangleStream(*stream);
}

void Outline::ModifyMesh(VertexHelper& vh)
{
    if (!active)
        return;
    PooledList<UIVertex> stream;
    vh.ToTriangleStream(*stream);
    const size_t n = stream->size();
    // Four passes of n vertices each on top of the n sources make five times n.
    stream->reserve(std::max(stream->capacity(), n * 5));
    const Color32 color = ToColor32(m_EffectColor);
    const float x = m_EffectDistance.x, y = m_EffectDistance.y;
    const float offsets[4][2] = {{x, y}, {x, -y}, {-x, y}, {-x, -y}};
    int start = 0;
    for (const auto& offset : offsets)
    {
        // Each pass starts where the previous one appended the untouched sources. With 6 vertices
        // the ranges are 0 to 6, 6 to 12, 12 to 18 and 18 to 24, and the sources end up last, at
        // 24 to 30.
        const int end = static_cast<int>(stream->size());
        ApplyShadowInPlace(*stream, color, start, end, offset[0], offset[1]);
        start = end;
    }
    vh.Clear();
    vh.SetFromTriangleStream(*stream);
}

void PositionAsUV1::ModifyMesh(VertexHelper& vh)
{
    UIVertex v;
    for (int i = 0; i < vh.vertexCount(); ++i)
    {
        // The whole vertex is read and written back, so its other attributes survive.
        vh.ReadVertex(v, i);
        v.uv1 = {v.position.x, v.position.y};
        vh.WriteVertex(v, i);
    }
}
}
