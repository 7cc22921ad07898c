/*
 * Builds an image's mesh from its sprite and its type, fill and aspect settings, and decides by
 * the sprite's alpha whether a point hits the image. Setters mark the image dirty when a value
 * changes; OnPopulateMesh then picks the builder for the type. The builders take positions from
 * the pixel-adjusted rect and texture coordinates from the sprite data, and they read that data
 * without a null check, so OnPopulateMesh must first make sure there is a sprite. The hit test
 * runs the layout backwards, from a point in the rect to a pixel of the sprite.
 */
#include "scripts/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "scripts/engine/Math/Mathf.h"
#include "scripts/ui/PropertyUpdate.h"

namespace KovexEngine::UI
{
namespace
{
float Lerp(float a, float b, float t)
{
    return Mathf_Lerp(nullptr, a, b, t, nullptr);
}
float Clamp01(float value)
{
    return Mathf_Clamp01(nullptr, value, nullptr);
}
// Borders are stored as left, bottom, right, top, so axis i has its low border at i and its high
// border at i + 2.
float AxisValue(const Vector4& v, int i)
{
    return i == 0 ? v.x : i == 1 ? v.y : i == 2 ? v.z : v.w;
}
float& AxisValue(Vector2& v, int i)
{
    return i == 0 ? v.x : v.y;
}
float Size(const Rect& r, int i)
{
    return i == 0 ? r.width : r.height;
}

// Corners go lower left, upper left, upper right, lower right. Indices count from the vertices
// already in the helper, so quads can be added one after another.
void AddRectQuad(VertexHelper& vh, Vector2 posMin, Vector2 posMax, Color32 color, Vector2 uvMin, Vector2 uvMax)
{
    const int start = vh.vertexCount();
    vh.AddVertex({posMin.x, posMin.y, 0}, color, {uvMin.x, uvMin.y});
    vh.AddVertex({posMin.x, posMax.y, 0}, color, {uvMin.x, uvMax.y});
    vh.AddVertex({posMax.x, posMax.y, 0}, color, {uvMax.x, uvMax.y});
    vh.AddVertex({posMax.x, posMin.y, 0}, color, {uvMax.x, uvMin.y});
    vh.AddTriangle(start, start + 1, start + 2);
    vh.AddTriangle(start + 2, start + 3, start);
}

void AddPointsQuad(VertexHelper& vh, const Vector3 (&positions)[4], Color32 color, const Vector3 (&uvs)[4])
{
    const int start = vh.vertexCount();
    for (int i = 0; i < 4; ++i)
        vh.AddVertex(positions[i], color, {uvs[i].x, uvs[i].y});
    vh.AddTriangle(start, start + 1, start + 2);
    vh.AddTriangle(start + 2, start + 3, start);
}

// Cuts a quad along a line from the given corner, where c and s are the cosine and sine of the
// line's angle, and keeps the part on one side; invert keeps the other. For a unit quad, corner 0
// and 30 degrees, corners 1 and 2 both move to (1, 0.577), which leaves the triangle below the
// line. The quad keeps four points, two of which may coincide.
void CutQuadCorners(Vector3 (&q)[4], float c, float s, bool invert, int corner)
{
    const int i0 = corner, i1 = (corner + 1) % 4, i2 = (corner + 2) % 4, i3 = (corner + 3) % 4;
    // From an odd corner the next corner lies across in x, from an even one in y, so the two
    // branches swap the roles of i1 and i3.
    if ((corner & 1) == 1)
    {
        // Dividing by the larger of the two stretches the line to the quad's edge: at 60 degrees c
        // becomes 0.5 / 0.866 = 0.577 and s becomes 1.
        if (s > c)
        {
            c /= s;
            s = 1.0f;
            if (invert)
            {
                q[i1].x = Lerp(q[i0].x, q[i2].x, c);
                q[i2].x = q[i1].x;
            }
        }
        else if (c > s)
        {
            s /= c;
            c = 1.0f;
            if (!invert)
            {
                q[i2].y = Lerp(q[i0].y, q[i2].y, s);
                q[i3].y = q[i2].y;
            }
        }
        else
        {
            c = s = 1.0f;
        }
        if (!invert)
            q[i3].x = Lerp(q[i0].x, q[i2].x, c);
        else
            q[i1].y = Lerp(q[i0].y, q[i2].y, s);
    }
    else
    {
        if (c > s)
        {
            s /= c;
            c = 1.0f;
            if (!invert)
            {
                q[i1].y = Lerp(q[i0].y, q[i2].y, s);
                q[i2].y = q[i1].y;
            }
        }
        else if (s > c)
        {
            c /= s;
            s = 1.0f;
            if (invert)
            {
                q[i2].x = Lerp(q[i0].x, q[i2].x, c);
                q[i3].x = q[i2].x;
            }
        }
        else
        {
            // At 45 degrees the line runs through the opposite corner.
            c = s = 1.0f;
        }
        if (invert)
            q[i3].y = Lerp(q[i0].y, q[i2].y, s);
        else
            q[i1].x = Lerp(q[i0].x, q[i2].x, c);
    }
}

// The pieces of a radial fill: corners 0 and 1 at x0, 2 and 3 at x1;
// corners 0 and 3 at y0, 1 and 2 at y1.
void SetPiece(Vector3 (&q)[4], float x0, float x1, float y0, float y1)
{
    q[0] = {x0, y0, 0};
    q[1] = {x0, y1, 0};
    q[2] = {x1, y1, 0};
    q[3] = {x1, y0, 0};
}

// A property that shapes the mesh: a change remakes the vertices.
template <class T>
void SetShapeValue(Image& image, T& field, T value)
{
    if (SetValue(field, value))
        image.SetVerticesDirty();
}
}

// The fields are set before the base constructor runs, so whatever it calls already sees these
// defaults. The threshold of 1 means that IsRaycastLocationValid skips the alpha test.
void ImageObject_ctor(ImageObject* self, const ZarvikMethod*)
{
    self->m_Type = ImageType::Simple;
    self->m_PreserveAspect = false;
    self->m_FillCenter = true;
    self->m_FillMethod = FillMethod::Radial360;
    self->m_FillAmount = 1.0f;
    self->m_FillClockwise = true;
    self->m_FillOrigin = 0;
    self->m_AlphaHitThreshold = 1.0f;
    MaskableGraphicObject_ctor(self, nullptr);
}

Image::Image(ImageObject& bound)
    : MaskableGraphic(bound), m_Sprite(bound.m_Sprite), m_OverrideSprite(bound.m_OverrideSprite), m_Type(bound.m_Type),
      m_PreserveAspect(bound.m_PreserveAspect), m_FillCenter(bound.m_FillCenter), m_FillMethod(bound.m_FillMethod),
      m_FillAmount(bound.m_FillAmount), m_FillClockwise(bound.m_FillClockwise), m_FillOrigin(bound.m_FillOrigin),
      m_AlphaHitThreshold(bound.m_AlphaHitThreshold)
{
    m_UseLegacyMeshGeneration = false;
}

// The delegated constructor binds to the object first; m_Owned then keeps that object alive as
// long as this Image holds it.
Image::Image(std::shared_ptr<ImageObject> owned) : Image(*owned)
{
    m_Owned = std::move(owned);
}

Image::Image() : Image(MakeUIObject<ImageObject>(&ImageObject_ctor)) {}

// Null covers both a sprite that is missing or destroyed and a host with no way to supply sprite
// data.
const SpriteData* Image::Data(Object* sprite) const
{
    if (!Alive(sprite) || !host.spriteData)
        return nullptr;
    return host.spriteData(sprite);
}

void Image::set_sprite(Object* value)
{
    if (SetReference(m_Sprite, value))
        SetAllDirty();
}

Object* Image::overrideSprite() const
{
    // A destroyed override gives way to the main sprite, with no need to reset it.
    return Alive(m_OverrideSprite) ? m_OverrideSprite : m_Sprite;
}

void Image::set_overrideSprite(Object* value)
{
    if (SetReference(m_OverrideSprite, value))
        SetAllDirty();
}

void Image::set_type(ImageType value)
{
    SetShapeValue(*this, m_Type, value);
}
void Image::set_preserveAspect(bool value)
{
    SetShapeValue(*this, m_PreserveAspect, value);
}
void Image::set_fillCenter(bool value)
{
    SetShapeValue(*this, m_FillCenter, value);
}
void Image::set_fillMethod(FillMethod value)
{
    if (SetValue(m_FillMethod, value))
    {
        SetVerticesDirty();
        // An origin number means something different for each method (an end, an edge or a
        // corner), so it isn't carried over. Setting the same method again keeps the origin.
        m_FillOrigin = 0;
    }
}
void Image::set_fillAmount(float value)
{
    // Clamped before the comparison, so setting 1.5 on a full image changes nothing and causes no
    // rebuild.
    SetShapeValue(*this, m_FillAmount, Clamp01(value));
}
void Image::set_fillClockwise(bool value)
{
    SetShapeValue(*this, m_FillClockwise, value);
}
void Image::set_fillOrigin(int32_t value)
{
    SetShapeValue(*this, m_FillOrigin, value);
}

bool Image::hasBorder() const
{
    const SpriteData* s = Drawn();
    if (s == nullptr)
        return false;
    const Vector4 b = s->border;
    // The sum of squares is above zero as soon as a single side has a border.
    return b.x * b.x + b.y * b.y + b.z * b.z + b.w * b.w > 0.0f;
}

// Sprite pixels per canvas unit: a sprite of 200 pixels per unit on a canvas with reference 100
// gives 2, so 256 pixels become 128 units. The figure comes from m_Sprite even while an override
// is set. Without a live canvas the reference is 100.
float Image::pixelsPerUnit() const
{
    const SpriteData* main = Data(m_Sprite);
    const float spritePixelsPerUnit = main != nullptr ? main->pixelsPerUnit : 100.0f;
    const float reference = (host.canvas.canvas != nullptr && host.canvas.alive) ? host.referencePixelsPerUnit : 100.0f;
    return spritePixelsPerUnit / reference;
}

Object* Image::mainTexture() const
{
    if (const SpriteData* s = Drawn())
        return s->texture;
    if (Object* texture = MaterialTexture())
        return texture;
    return Graphic::mainTexture();
}

void Image::SetNativeSize()
{
    const SpriteData* s = Drawn();
    if (s == nullptr)
        return;
    const float unit = pixelsPerUnit();
    if (host.setSizeAtAnchorMin)
        host.setSizeAtAnchorMin({s->rect.width / unit, s->rect.height / unit});
    SetAllDirty();
}

float Image::preferredWidth() const
{
    const SpriteData* s = Drawn();
    if (s == nullptr)
        return 0.0f;
    // The centre of these types stretches or repeats, so only the sprite's minimum size is asked
    // for, not its full one.
    if (m_Type == ImageType::Sliced || m_Type == ImageType::Tiled)
        return s->minSize.x / pixelsPerUnit();
    return s->rect.width / pixelsPerUnit();
}

float Image::preferredHeight() const
{
    const SpriteData* s = Drawn();
    if (s == nullptr)
        return 0.0f;
    if (m_Type == ImageType::Sliced || m_Type == ImageType::Tiled)
        return s->minSize.y / pixelsPerUnit();
    return s->rect.height / pixelsPerUnit();
}

// Linear fills accept origins 0 and 1, radial ones 0 to 3. Anything else becomes 0 and not the
// nearest valid value: 2 is reset for Horizontal but kept for Radial360.
void Image::CorrectLoadedFill(FillMethod method, int32_t& origin, float& amount)
{
    if (origin < 0)
        origin = 0;
    else if ((method == FillMethod::Horizontal || method == FillMethod::Vertical) && origin > 1)
        origin = 0;
    else if (origin > 3)
        origin = 0;
    amount = std::clamp(amount, 0.0f, 1.0f);
}

// Loaded values don't pass through the setters, so the ranges are restored here.
void Image::OnAfterDeserialize()
{
    CorrectLoadedFill(m_FillMethod, m_FillOrigin, m_FillAmount);
}

// Returns the drawn area as min x, min y, max x, max y, without the sprite's transparent padding.
// The caller must make sure that Drawn() is not null.
Vector4 Image::ComputeDrawRect(bool preserve) const
{
    const SpriteData* s = Drawn();
    const Vector4 padding = s->padding;
    const Vector2 size{s->rect.width, s->rect.height};
    Rect r = GetPixelAdjustedRect();
    const float w = static_cast<float>(Mathf_RoundToInt(nullptr, size.x, nullptr));
    const float h = static_cast<float>(Mathf_RoundToInt(nullptr, size.y, nullptr));
    // Padding as fractions of the sprite: for a width of 100 with 10 left and 20 right they are
    // 0.1 and 0.8, so a rect from 0 to 200 is drawn from 20 to 160.
    const Vector4 f{padding.x / w, padding.y / h, (w - padding.z) / w, (h - padding.w) / h};
    if (preserve && size.x * size.x + size.y * size.y > 0.0f)
    {
        const float spriteRatio = size.x / size.y;
        const float rectRatio = r.width / r.height;
        // The rect shrinks on the side where it has room to spare, and the pivot shares out the
        // gap. A 200 by 100 sprite in a 100 by 100 rect with pivot 0.5 gets height 50, moved up by
        // 25.
        if (spriteRatio > rectRatio)
        {
            const float oldHeight = r.height;
            r.height = r.width * (1.0f / spriteRatio);
            r.y += (oldHeight - r.height) * host.pivot.y;
        }
        else
        {
            const float oldWidth = r.width;
            r.width = r.height * spriteRatio;
            r.x += (oldWidth - r.width) * host.pivot.x;
        }
    }
    return {r.x + r.width * f.x, r.y + r.height * f.y, r.x + r.width * f.z, r.y + r.height * f.w};
}

// Shrinks the two borders of an axis in proportion when together they exceed the rect: 30 and 60
// in a width of 45 become 15 and 30. Borders that fit stay as they are, and a sum of 0 is never
// used as a divisor.
Vector4 Image::FitBordersToRect(Vector4 border, Rect rect)
{
    float* b[4] = {&border.x, &border.y, &border.z, &border.w};
    for (int axis = 0; axis < 2; ++axis)
    {
        const float sum = *b[axis] + *b[axis + 2];
        const float size = Size(rect, axis);
        if (sum != 0.0f && size < sum)
        {
            const float scale = size / sum;
            *b[axis] *= scale;
            *b[axis + 2] *= scale;
        }
    }
    return border;
}

void Image::OnPopulateMesh(VertexHelper& vh)
{
    if (Drawn() == nullptr)
    {
        Graphic::OnPopulateMesh(vh);
        return;
    }
    switch (m_Type)
    {
    case ImageType::Simple:
        BuildSimpleMesh(vh, m_PreserveAspect);
        break;
    case ImageType::Sliced:
        BuildSlicedMesh(vh);
        break;
    case ImageType::Tiled:
        BuildTiledMesh(vh);
        break;
    case ImageType::Filled:
        BuildFilledMesh(vh, m_PreserveAspect);
        break;
    default:
        // A type outside the enum gives an empty mesh.
        vh.Clear();
        break;
    }
}

void Image::BuildSimpleMesh(VertexHelper& vh, bool preserve) const
{
    const Vector4 v = ComputeDrawRect(preserve);
    const Vector4 uv = Drawn()->outerUV;
    const Color32 c = ToColor32(m_Color);
    vh.Clear();
    AddRectQuad(vh, {v.x, v.y}, {v.z, v.w}, c, {uv.x, uv.y}, {uv.z, uv.w});
}

void Image::BuildSlicedMesh(VertexHelper& vh) const
{
    // Without borders there is nothing to slice; the whole sprite is stretched and the aspect
    // setting is not applied.
    if (!hasBorder())
    {
        BuildSimpleMesh(vh, false);
        return;
    }
    const SpriteData* s = Drawn();
    const Vector4 outer = s->outerUV, inner = s->innerUV, padding = s->padding, border = s->border;
    const Rect r = GetPixelAdjustedRect();
    const float ppu = pixelsPerUnit();
    const Vector4 b = FitBordersToRect({border.x / ppu, border.y / ppu, border.z / ppu, border.w / ppu}, r);
    const Vector4 p{padding.x / ppu, padding.y / ppu, padding.z / ppu, padding.w / ppu};
    // Four stops per axis, running from the padding edge over the two border lines to the far
    // padding edge. Width 200 with borders of 20 and no padding gives x stops 0, 20, 180 and 200.
    // The loops combine the x of one stop with the y of another to make nine cells.
    const Vector2 verts[4] = {{p.x + r.x, p.y + r.y},
                              {b.x + r.x, b.y + r.y},
                              {r.width - b.z + r.x, r.height - b.w + r.y},
                              {r.width - p.z + r.x, r.height - p.w + r.y}};
    const Vector2 uvs[4] = {{outer.x, outer.y}, {inner.x, inner.y}, {inner.z, inner.w}, {outer.z, outer.w}};
    const Color32 c = ToColor32(m_Color);
    vh.Clear();
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y)
        {
            // The middle cell is the only one without a border, so a hollow frame leaves out just
            // that one.
            if (!m_FillCenter && x == 1 && y == 1)
                continue;
            AddRectQuad(vh, {verts[x].x, verts[y].y}, {verts[x + 1].x, verts[y + 1].y}, c, {uvs[x].x, uvs[y].y},
                        {uvs[x + 1].x, uvs[y + 1].y});
        }
}

void Image::BuildTiledMesh(VertexHelper& vh) const
{
    const SpriteData* s = Drawn();
    const Vector4 outer = s->outerUV, inner = s->innerUV, border = s->border;
    const Vector2 spriteSize{s->rect.width, s->rect.height};
    const Rect r = GetPixelAdjustedRect();
    const float ppu = pixelsPerUnit();
    // A tile is the sprite without its borders, in canvas units: 64 pixels with borders of 16 on
    // both sides and a ratio of 1 give 32.
    float tileW = (spriteSize.x - border.x - border.z) / ppu;
    float tileH = (spriteSize.y - border.y - border.w) / ppu;
    const Vector4 b = FitBordersToRect({border.x / ppu, border.y / ppu, border.z / ppu, border.w / ppu}, r);
    const Vector2 uvMin{inner.x, inner.y}, uvMax{inner.z, inner.w};
    // Measured from the rect's own corner; the quad lambda adds the rect's position.
    const float xMin = b.x, xMax = r.width - b.z, yMin = b.y, yMax = r.height - b.w;
    const Color32 c = ToColor32(m_Color);
    vh.Clear();
    // A tile of no width (borders covering the sprite) spans the centre; a
    // negative one (borders wider than the sprite) would never end the
    // loops and is taken the same way.
    if (tileW <= 0.0f)
        tileW = xMax - xMin;
    if (tileH <= 0.0f)
        tileH = yMax - yMin;
    auto quad = [&](float x0, float y0, float x1, float y1, Vector2 uv0, Vector2 uv1) {
        AddRectQuad(vh, {x0 + r.x, y0 + r.y}, {x1 + r.x, y1 + r.y}, c, uv0, uv1);
    };
    // Empty tiles (a centre of no size) end the loops at once.
    const bool rows = tileH > 0.0f, columns = tileW > 0.0f;

    if (m_FillCenter && rows && columns)
    {
        for (float y1 = yMin; y1 < yMax;)
        {
            float y2 = y1 + tileH;
            float clipV = uvMax.y;
            if (y2 > yMax)
            {
                // The last row shows only part of a tile: a 32 high tile starting at 64 with the
                // limit at 80 takes half of the v range. This must be computed before y2 is cut
                // back, since it divides by the full tile height.
                clipV = uvMin.y + (uvMax.y - uvMin.y) * (yMax - y1) / (y2 - y1);
                y2 = yMax;
            }
            float clipU = uvMax.x;
            for (float x1 = xMin; x1 < xMax;)
            {
                float x2 = x1 + tileW;
                if (x2 > xMax)
                {
                    clipU = uvMin.x + (uvMax.x - uvMin.x) * (xMax - x1) / (x2 - x1);
                    x2 = xMax;
                }
                quad(x1, y1, x2, y2, uvMin, {clipU, clipV});
                x1 = x2;
            }
            y1 = y2;
        }
    }
    // The rest draws only the frame.
    if (!hasBorder())
        return;
    // The left and right edges repeat upwards in step with the centre's rows but keep the border's
    // width.
    if (rows)
        for (float y1 = yMin; y1 < yMax;)
        {
            float y2 = y1 + tileH;
            float clipV = uvMax.y;
            if (y2 > yMax)
            {
                clipV = uvMin.y + (uvMax.y - uvMin.y) * (yMax - y1) / (y2 - y1);
                y2 = yMax;
            }
            quad(0, y1, xMin, y2, {outer.x, uvMin.y}, {uvMin.x, clipV});
            quad(xMax, y1, r.width, y2, {uvMax.x, uvMin.y}, {outer.z, clipV});
            y1 = y2;
        }
    // The bottom and top edges repeat sideways in the same way.
    if (columns)
        for (float x1 = xMin; x1 < xMax;)
        {
            float x2 = x1 + tileW;
            float clipU = uvMax.x;
            if (x2 > xMax)
            {
                clipU = uvMin.x + (uvMax.x - uvMin.x) * (xMax - x1) / (x2 - x1);
                x2 = xMax;
            }
            quad(x1, 0, x2, yMin, {uvMin.x, outer.y}, {clipU, uvMin.y});
            quad(x1, yMax, x2, r.height, {uvMin.x, uvMax.y}, {clipU, outer.w});
            x1 = x2;
        }
    // The four corners are drawn once each and never repeated.
    quad(0, 0, xMin, yMin, {outer.x, outer.y}, {uvMin.x, uvMin.y});
    quad(xMax, 0, r.width, yMin, {uvMax.x, outer.y}, {outer.z, uvMin.y});
    quad(0, yMax, xMin, r.height, {outer.x, uvMax.y}, {uvMin.x, outer.w});
    quad(xMax, yMax, r.width, r.height, {uvMax.x, uvMax.y}, {outer.z, outer.w});
}

// Cuts one piece of a radial fill, turning about the given corner through at most a quarter turn.
// False means that the piece is empty and must not be added. Positions and texture coordinates get
// the same cut, so the picture is trimmed and not squeezed.
bool Image::CutRadialQuad(Vector3 (&positions)[4], Vector3 (&uvs)[4], float fill, bool invert, int corner)
{
    if (fill < 0.001f)
        return false;
    // Going round the quad, odd corners see the two sides swapped, so the side to keep is flipped
    // to hold one direction of turn.
    if ((corner & 1) == 1)
        invert = !invert;
    if (!invert && fill > 0.999f)
        return true;
    float angle = Clamp01(fill);
    // The inverted side is what lies beyond the line, so the angle runs backwards: a fill of 0.25
    // cuts at 67.5 degrees and keeps the 22.5 above it.
    if (invert)
        angle = 1.0f - angle;
    angle *= 1.5707964f;
    const float c = std::cos(angle), s = std::sin(angle);
    CutQuadCorners(positions, c, s, invert, corner);
    CutQuadCorners(uvs, c, s, invert, corner);
    return true;
}

void Image::BuildFilledMesh(VertexHelper& vh, bool preserve) const
{
    // Cleared before the early return, so a fill of almost nothing leaves an empty mesh and not
    // the previous one.
    vh.Clear();
    const float fill = m_FillAmount;
    if (fill < 0.001f)
        return;
    Vector4 v = ComputeDrawRect(preserve);
    const Vector4 outer = Drawn()->outerUV;
    float tx0 = outer.x, ty0 = outer.y, tx1 = outer.z, ty1 = outer.w;
    const Color32 c = ToColor32(m_Color);

    if (m_FillMethod == FillMethod::Horizontal)
    {
        // The rect and the texture range shrink by the same share. With x from 0 to 200, fill 0.25
        // and origin 1, the quad covers 150 to 200 and the last quarter of the u range.
        const float d = (tx1 - tx0) * fill;
        if (m_FillOrigin == 1)
        {
            v.x = v.z - (v.z - v.x) * fill;
            tx0 = tx1 - d;
        }
        else
        {
            v.z = v.x + (v.z - v.x) * fill;
            tx1 = tx0 + d;
        }
    }
    else if (m_FillMethod == FillMethod::Vertical)
    {
        const float d = (ty1 - ty0) * fill;
        if (m_FillOrigin == 1)
        {
            v.y = v.w - (v.w - v.y) * fill;
            ty0 = ty1 - d;
        }
        else
        {
            v.w = v.y + (v.w - v.y) * fill;
            ty1 = ty0 + d;
        }
    }

    Vector3 positions[4], uvs[4];
    SetPiece(positions, v.x, v.z, v.y, v.w);
    SetPiece(uvs, tx0, tx1, ty0, ty1);

    // A full image, and a linear fill already trimmed above, need just this one quad.
    if (fill >= 1.0f || m_FillMethod == FillMethod::Horizontal || m_FillMethod == FillMethod::Vertical)
    {
        AddPointsQuad(vh, positions, c, uvs);
        return;
    }
    const int origin = m_FillOrigin;
    const bool clockwise = m_FillClockwise;
    // Takes fractions of the drawn area and refills both shared arrays. CutRadialQuad changes them
    // in place, so this must run again before each piece.
    auto piece = [&](float fx0, float fx1, float fy0, float fy1)
    {
        SetPiece(positions, Lerp(v.x, v.z, fx0), Lerp(v.x, v.z, fx1), Lerp(v.y, v.w, fy0), Lerp(v.y, v.w, fy1));
        SetPiece(uvs, Lerp(tx0, tx1, fx0), Lerp(tx0, tx1, fx1), Lerp(ty0, ty1, fy0), Lerp(ty0, ty1, fy1));
    };
    if (m_FillMethod == FillMethod::Radial90)
    {
        if (CutRadialQuad(positions, uvs, fill, clockwise, origin))
            AddPointsQuad(vh, positions, c, uvs);
    }
    else if (m_FillMethod == FillMethod::Radial180)
    {
        // Two halves, side by side for origins 0 and 2 and stacked for 1 and 3, each turn about
        // the middle of the same edge. For origin 0 these are corner 3 of the left half and corner
        // 0 of the right, both at the bottom centre.
        for (int side = 0; side < 2; ++side)
        {
            const int even = origin > 1 ? 1 : 0;
            if (origin == 0 || origin == 2)
                side == even ? piece(0.0f, 0.5f, 0.0f, 1.0f) : piece(0.5f, 1.0f, 0.0f, 1.0f);
            else
                side == even ? piece(0.0f, 1.0f, 0.5f, 1.0f) : piece(0.0f, 1.0f, 0.0f, 0.5f);
            // Each half takes up half of the fill: at 0.75 clockwise, side 0 gets 1.5, clamped to
            // full, and side 1 gets 0.5. Anticlockwise the two change places.
            const float amount =
                clockwise ? fill * 2.0f - static_cast<float>(side) : fill * 2.0f - static_cast<float>(1 - side);
            if (CutRadialQuad(positions, uvs, Clamp01(amount), clockwise, (side + origin + 3) % 4))
                AddPointsQuad(vh, positions, c, uvs);
        }
    }
    else if (m_FillMethod == FillMethod::Radial360)
    {
        // Quarters in the order lower left, upper left, upper right, lower right. Corner (q + 2) %
        // 4 of each is the centre of the image, about which the fill turns.
        for (int q = 0; q < 4; ++q)
        {
            const float fx0 = q < 2 ? 0.0f : 0.5f, fx1 = q < 2 ? 0.5f : 1.0f;
            const float fy0 = (q == 0 || q == 3) ? 0.0f : 0.5f, fy1 = (q == 0 || q == 3) ? 0.5f : 1.0f;
            piece(fx0, fx1, fy0, fy1);
            // The origin shifts which quarter is filled first. With origin 0 and a clockwise fill
            // of 0.6, the amounts are 2.4, 1.4, 0.4 and -0.6: two full quarters, one partial and
            // one skipped.
            const int k = (q + origin) % 4;
            const float amount =
                clockwise ? fill * 4.0f - static_cast<float>(k) : fill * 4.0f - static_cast<float>(3 - k);
            if (CutRadialQuad(positions, uvs, Clamp01(amount), clockwise, (q + 2) % 4))
                AddPointsQuad(vh, positions, c, uvs);
        }
    }
}

// Turns a point measured from the rect's lower left corner into sprite pixels, undoing the
// stretching or tiling of the type. The data of m_Sprite must exist; IsRaycastLocationValid checks
// that first.
Vector2 Image::MapToSpritePixels(Vector2 local, Rect r) const
{
    const SpriteData* s = Data(m_Sprite);
    const Rect sr = s->rect;
    if (m_Type == ImageType::Simple || m_Type == ImageType::Filled)
        return {local.x * sr.width / r.width, local.y * sr.height / r.height};
    const Vector4 border = s->border;
    const float ppu = pixelsPerUnit();
    const Vector4 b = FitBordersToRect({border.x / ppu, border.y / ppu, border.z / ppu, border.w / ppu}, r);
    for (int i = 0; i < 2; ++i)
    {
        float& value = AxisValue(local, i);
        const float rectSize = Size(r, i), spriteSize = Size(sr, i);
        if (value <= AxisValue(b, i))
            continue;
        // Within the far border the distance to the far edge is kept: 190 in a rect of 200 becomes
        // 54 in a sprite of 64, 10 from the edge in both.
        if (rectSize - value <= AxisValue(b, i + 2))
        {
            value -= rectSize - spriteSize;
            continue;
        }
        if (m_Type == ImageType::Sliced)
        {
            // The stretched centre maps linearly: with borders of 16, 100 in a rect of 200 is
            // halfway and lands on pixel 32 of 64.
            const float t = Mathf_InverseLerp(nullptr, AxisValue(b, i), rectSize - AxisValue(b, i + 2), value, nullptr);
            value = Lerp(AxisValue(border, i), spriteSize - AxisValue(border, i + 2), t);
        }
        else
        {
            // The tiled centre wraps round: in the same setup 100 - 16 = 84, which leaves 20 after
            // two tiles of 32, and the border makes it 36.
            value = Mathf_Repeat(nullptr, value - AxisValue(b, i),
                                 spriteSize - AxisValue(border, i) - AxisValue(border, i + 2), nullptr) +
                    AxisValue(border, i);
        }
    }
    return local;
}

bool Image::IsRaycastLocationValid(Vector2 local) const
{
    // Without an alpha threshold below 1, any point passed in counts as a hit.
    if (m_AlphaHitThreshold >= 1.0f)
        return true;
    const SpriteData* s = Drawn();
    // Without a main sprite there is no rect to map through: the hit counts.
    if (s == nullptr || Data(m_Sprite) == nullptr || !s->sampleAlpha || s->textureWidth <= 0 || s->textureHeight <= 0)
        return true;
    const Rect r = GetPixelAdjustedRect();
    // The point arrives relative to the pivot; this moves it to the rect's lower left corner. With
    // pivot 0.5 and width 200, -40 becomes 60.
    local.x += host.pivot.x * r.width;
    local.y += host.pivot.y * r.height;
    local = MapToSpritePixels(local, r);
    const Rect tr = s->textureRect;
    const Vector2 n{local.x / tr.width, local.y / tr.height};
    // From the sprite's part of the texture to the whole texture: pixel 32 of a 64 wide part that
    // starts at 128 in a 256 wide texture gives u = 160 / 256 = 0.625.
    const float u = Lerp(tr.x, tr.x + tr.width, n.x) / static_cast<float>(s->textureWidth);
    const float v = Lerp(tr.y, tr.y + tr.height, n.y) / static_cast<float>(s->textureHeight);
    try
    {
        return s->sampleAlpha(u, v) >= m_AlphaHitThreshold;
    }
    catch (const UnreadableSpriteTexture& e)
    {
        if (UILog().logErrorFor)
            UILog().logErrorFor(std::string("Using clickAlphaThreshold lower than 1 on Image whose sprite texture "
                                            "cannot be read. ") +
                                    e.what() + " Also make sure to disable sprite packing for this sprite.",
                                &object);
        // If the alpha can't be read the point counts as a hit, so the image still reacts to the
        // pointer.
        return true;
    }
}
}
