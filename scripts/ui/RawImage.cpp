/*
 * Draws one texture as a single quad over the graphic's rectangle. The setters store into the
 * bound object and mark what has to be rebuilt; OnPopulateMesh later reads the texture, rectangle
 * and colour afresh.
 */
#include "scripts/ui/RawImage.h"

#include "scripts/engine/Math/Mathf.h"
#include "scripts/ui/PropertyUpdate.h"

namespace KovexEngine::UI
{
void RawImageObject_ctor(RawImageObject* self, const ZarvikMethod*)
{
    self->m_UVRect = {0.0f, 0.0f, 1.0f, 1.0f};
    MaskableGraphicObject_ctor(self, nullptr);
}

RawImage::RawImage(RawImageObject& bound) : MaskableGraphic(bound), m_Texture(bound.m_Texture), m_UVRect(bound.m_UVRect)
{
    m_UseLegacyMeshGeneration = false;
}

RawImage::RawImage(std::shared_ptr<RawImageObject> owned) : RawImage(*owned)
{
    m_Owned = std::move(owned);
}

RawImage::RawImage() : RawImage(MakeUIObject<RawImageObject>(&RawImageObject_ctor)) {}

void RawImage::set_texture(Object* value)
{
    if (!SetReference(m_Texture, value))
        return;
    // The quad exists only while there is a live texture, so a new texture can change the geometry
    // as well as the material.
    SetVerticesDirty();
    SetMaterialDirty();
}

void RawImage::set_uvRect(Rect value)
{
    if (m_UVRect.x == value.x && m_UVRect.y == value.y && m_UVRect.width == value.width &&
        m_UVRect.height == value.height)
        return;
    m_UVRect = value;
    SetVerticesDirty();
}

Object* RawImage::mainTexture() const
{
    // A destroyed texture counts as none, and the material's texture comes before the base
    // class's.
    if (Alive(m_Texture))
        return m_Texture;
    if (Object* texture = MaterialTexture())
        return texture;
    return Graphic::mainTexture();
}

Vector2 RawImage::NativeSizeFor(int textureWidth, int textureHeight) const
{
    // A texture 256 wide with a UV width of 0.5 gives a native width of 128.
    return {static_cast<float>(Mathf_RoundToInt(nullptr, textureWidth * m_UVRect.width, nullptr)),
            static_cast<float>(Mathf_RoundToInt(nullptr, textureHeight * m_UVRect.height, nullptr))};
}

void RawImage::OnPopulateMesh(VertexHelper& vh)
{
    // Clearing comes first, so that a graphic without a texture ends up with an empty mesh.
    vh.Clear();
    if (!Alive(mainTexture()))
        return;
    const Rect r = GetPixelAdjustedRect();
    const float left = r.x, bottom = r.y, right = r.x + r.width, top = r.y + r.height;
    const Color32 c = ToColor32(m_Color);
    // A UV rectangle with x 0.25 and width 0.5 spans 0.25 to 0.75; a negative width mirrors the
    // picture.
    const float uMin = m_UVRect.x, vMin = m_UVRect.y, uMax = m_UVRect.x + m_UVRect.width,
                vMax = m_UVRect.y + m_UVRect.height;
    vh.AddVertex({left, bottom, 0}, c, {uMin, vMin});
    vh.AddVertex({left, top, 0}, c, {uMin, vMax});
    vh.AddVertex({right, top, 0}, c, {uMax, vMax});
    vh.AddVertex({right, bottom, 0}, c, {uMax, vMin});
    // Both triangles share the diagonal from corner 0 to corner 2 and run the same way round, so
    // they face the same side.
    vh.AddTriangle(0, 1, 2);
    vh.AddTriangle(2, 3, 0);
}
}
