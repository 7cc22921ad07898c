#include "Runtime/Textures/Sprite.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Objects/ProvidedClassFactories.h"
#include "Runtime/Textures/SpriteTransfer.h"

SpriteRenderData::~SpriteRenderData()
{
    if (shared != nullptr)
        shared->Release(MemLabel::Sprites);
}

SharedSpriteRenderData& SpriteRenderData::GetSharedData()
{
    if (shared == nullptr)
        shared = KOVEX_NEW(SharedSpriteRenderData, MemLabel::Sprites)();
    return *shared;
}

void SpriteRenderData::UnshareData()
{
    if (shared == nullptr || shared->GetRefCount() == 1)
        return;
    SharedSpriteRenderData* copy = KOVEX_NEW(SharedSpriteRenderData, MemLabel::Sprites)();
    copy->vertices = shared->vertices;
    copy->indices = shared->indices;
    shared->Release(MemLabel::Sprites);
    shared = copy;
}

void SpriteRenderData::GenerateUVs(bool forced, const Vector2f& pivot, const Rectf& rect)
{
    if (!forced && !textureCoordinatesDirty)
        return;
    Texture2D* tex = texture;
    if (tex == nullptr)
        return;
    UnshareData();
    SharedSpriteRenderData& data = GetSharedData();
    const float W = float(tex->GetGLWidth());
    const float H = float(tex->GetGLHeight());
    const Vector4f& T = uvTransform;
    const int rotation = GetPackingRotation();
    const float L = textureRectOffset.x + textureRect.width + T.y - rect.width * pivot.x;
    const float M = textureRectOffset.y + textureRect.height + T.w - rect.height * pivot.y;
    if (rotation <= 4 && W > 0 && H > 0)
    {
        for (SpriteVertex& v : data.vertices)
        {
            const float x = v.pos.x, y = v.pos.y;
            const float ua = (x * T.x + T.y) / W;
            const float va = (y * T.z + T.w) / H;
            const float um = (L - textureRect.width) / W + (L / W - ua);
            const float vm = (M - textureRect.height) / H + (M / H - va);
            switch (rotation)
            {
            case 0:
                v.uv = Vector2f(ua, va);
                break;
            case 1:
                v.uv = Vector2f(um, va);
                break;
            case 2:
                v.uv = Vector2f(ua, vm);
                break;
            case 3:
                v.uv = Vector2f(um, vm);
                break;
            default:
                v.uv = Vector2f((y * T.x + T.y) / W, (x * T.z + T.w) / H);
                break;
            }
        }
    }
    textureCoordinatesDirty = false;
}

Sprite::Sprite(MemLabel label) : NamedObject(label)
{
    m_RD.GetSharedData();
}

Sprite::~Sprite() = default;

void Sprite::AwakeAfterLoad(int mode)
{
    NamedObject::AwakeAfterLoad(mode);
    const Rectf& t = m_RD.textureRect;
    // An empty texture rectangle would divide by zero: the pivot then sits
    // at the centre.
    Vector2f pivot(0.5f, 0.5f);
    if (t.width != 0)
        pivot.x = ((t.x + t.width * 0.5f + m_Offset.x) - t.x) / t.width;
    if (t.height != 0)
        pivot.y = ((t.y + t.height * 0.5f + m_Offset.y) - t.y) / t.height;
    m_RD.GenerateUVs(false, pivot, m_Rect);
}

AABB Sprite::GetBounds(const Vector2f& offset) const
{
    const float s = m_PixelsToUnits;
    const float halfW = (m_Rect.width / s) * 0.5f, halfH = (m_Rect.height / s) * 0.5f;
    const float minX = -halfW - m_Offset.x / s + offset.x, maxX = halfW - m_Offset.x / s + offset.x;
    const float minY = -halfH - m_Offset.y / s + offset.y, maxY = halfH - m_Offset.y / s + offset.y;
    return AABB(Vector3f((minX + maxX) * 0.5f, (minY + maxY) * 0.5f, 0),
                Vector3f((maxX - minX) * 0.5f, (maxY - minY) * 0.5f, 0.1f));
}

Vector4f Sprite::GetPadding() const
{
    const Rectf& t = m_RD.textureRect;
    const Vector2f& o = m_RD.textureRectOffset;
    return Vector4f(o.x, o.y, m_Rect.width - (o.x + t.width), m_Rect.height - (o.y + t.height));
}

Vector4f Sprite::GetOuterUVs() const
{
    Texture2D* tex = m_RD.texture;
    if (tex == nullptr || tex->GetGLWidth() <= 0 || tex->GetGLHeight() <= 0)
        return Vector4f(0, 0, 1, 1);
    const float W = float(tex->GetGLWidth()), H = float(tex->GetGLHeight());
    const Rectf& t = m_RD.textureRect;
    return Vector4f(t.x / W, t.y / H, (t.x + t.width) / W, (t.y + t.height) / H);
}

Vector4f Sprite::GetInnerUVs() const
{
    Texture2D* tex = m_RD.texture;
    if (tex == nullptr || tex->GetGLWidth() <= 0 || tex->GetGLHeight() <= 0)
        return Vector4f(0, 0, 1, 1);
    const float W = float(tex->GetGLWidth()), H = float(tex->GetGLHeight());
    const Rectf& t = m_RD.textureRect;
    const Vector4f p = GetPadding();
    return Vector4f((t.x + m_Border.x - p.x) / W, (t.y + m_Border.y - p.y) / H,
                    (t.x + t.width - (m_Border.z - p.z)) / W, (t.y + t.height - (m_Border.w - p.w)) / H);
}

void Sprite::MarkAllRenderDataDirty()
{
    dynamic_array<Object*> sprites(MemLabel::TempAlloc);
    Object::FindObjectsOfType(kClassID, sprites);
    for (Object* object : sprites)
        static_cast<Sprite*>(object)->m_RD.textureCoordinatesDirty = true;
}

IMPLEMENT_OBJECT_SERIALIZE(Sprite)
INSTANTIATE_OBJECT_TRANSFER(Sprite)

namespace
{
Object* ProduceSprite(MemLabel label, ObjectCreationMode)
{
    return KOVEX_NEW(Sprite, label)(label);
}
} // namespace

void RegisterSpriteClass()
{
    ProvideClassFactory(Sprite::kClassID, &ProduceSprite, static_cast<int>(sizeof(Sprite)));
}
