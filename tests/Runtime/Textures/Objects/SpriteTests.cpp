// Sprites: texture coordinates made from the texture, bounds and the UI
// values, copy on write of the geometry, and the stored form.
#include <cmath>

#include "Runtime/Textures/SpriteTransfer.h"
#include "tests/Runtime/Textures/Objects/TextureObjectTestSupport.h"
#include "tests/support/Serialize/SerializeTestSupport.h"

namespace
{
// Supplies sprites, textures and single vertices to the tests. New objects go on the fixture's
// list, and AddVertex writes straight into the sprite's shared geometry without marking the
// coordinates dirty.
class SpriteTest : public TextureObjectTest
{
protected:
    Sprite* MakeSprite()
    {
        Sprite* sprite =
            dynamic_cast<Sprite*>(Object::Produce(Sprite::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        made.push_back(sprite);
        return sprite;
    }
    Texture2D* MakeTexture(int width, int height)
    {
        Texture2D* texture = MakeTexture2D();
        // ASSERT_TRUE returns without a value and so cannot be used in a function that returns a
        // pointer; EXPECT_TRUE can.
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0));
        return texture;
    }
    static void AddVertex(Sprite& sprite, float x, float y)
    {
        SpriteVertex v;
        v.pos = Vector3f(x, y, 0);
        sprite.GetRenderData().GetSharedData().vertices.push_back(v);
    }
    static Vector2f UV(Sprite& sprite, int i) { return sprite.GetRenderData().GetSharedData().vertices[i].uv; }
};

TEST_F(SpriteTest, FreshSpriteDefaults)
{
    Sprite* sprite = MakeSprite();
    EXPECT_EQ(sprite->GetPixelsToUnits(), 100.0f);
    // The transform holds a scale and an offset for x, then the same pair for y. The default of
    // (1, 0, 1, 0) leaves positions unchanged.
    const Vector4f& t = sprite->GetRenderData().uvTransform;
    EXPECT_EQ(t.x, 1);
    EXPECT_EQ(t.y, 0);
    EXPECT_EQ(t.z, 1);
    EXPECT_EQ(t.w, 0);
    // Coordinates start out dirty, so the first Awake that finds a texture computes them.
    EXPECT_TRUE(sprite->GetRenderData().textureCoordinatesDirty);
    // Without a texture there is no size to divide by, and the whole range from 0 to 1 is
    // returned.
    const Vector4f outer = sprite->GetOuterUVs();
    EXPECT_EQ(outer.x, 0);
    EXPECT_EQ(outer.y, 0);
    EXPECT_EQ(outer.z, 1);
    EXPECT_EQ(outer.w, 1);
}

TEST_F(SpriteTest, TextureCoordinatesFollowThePackingRotation)
{
    struct Case
    {
        uint32_t rotation;
        float u, v;
    };
    // Rect and texture rect (0, 0, 256, 256), centred pivot, positions from
    // the pivot mapped to texels by (1, 128, 1, 128): the mirrored coordinate
    // of u is 1 - u. The vertex (0, -64) is texel (128, 64).
    const Case cases[] = {{0, 0.5f, 0.25f}, {1, 0.5f, 0.25f}, {2, 0.5f, 0.75f}, {4, 0.25f, 0.5f}};
    Texture2D* texture = MakeTexture(256, 256);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rotation);
        Sprite* sprite = MakeSprite();
        sprite->SetRect(Rectf(0, 0, 256, 256));
        SpriteRenderData& rd = sprite->GetRenderData();
        rd.texture = PPtr<Texture2D>(texture);
        rd.textureRect = Rectf(0, 0, 256, 256);
        // The rotation is stored in the raw settings starting at bit 2.
        rd.settingsRaw = c.rotation << 2;
        rd.uvTransform = Vector4f(1, 128, 1, 128);
        AddVertex(*sprite, 0, -64);
        sprite->AwakeAfterLoad(0);
        EXPECT_FLOAT_EQ(UV(*sprite, 0).x, c.u);
        EXPECT_FLOAT_EQ(UV(*sprite, 0).y, c.v);
        EXPECT_FALSE(rd.textureCoordinatesDirty);
    }
    // Rotation 1 mirrors u about the rectangle: a vertex off-centre shows it.
    Sprite* mirrored = MakeSprite();
    mirrored->SetRect(Rectf(0, 0, 256, 256));
    mirrored->GetRenderData().texture = PPtr<Texture2D>(texture);
    mirrored->GetRenderData().textureRect = Rectf(0, 0, 256, 256);
    mirrored->GetRenderData().settingsRaw = 1u << 2;
    mirrored->GetRenderData().uvTransform = Vector4f(1, 128, 1, 128);
    // The vertex maps to texel (-64 + 128, -64 + 128) = (64, 64). Its u of 64 / 256 = 0.25 mirrors
    // to 0.75.
    AddVertex(*mirrored, -64, -64);
    mirrored->AwakeAfterLoad(0);
    EXPECT_FLOAT_EQ(UV(*mirrored, 0).x, 0.75f);
}

TEST_F(SpriteTest, CoordinatesWaitForTheTextureAndSkipUnknownRotations)
{
    Sprite* sprite = MakeSprite();
    AddVertex(*sprite, 10, 10);
    // The value 7 lies outside the normal range, so it shows whether Awake wrote to the
    // coordinates.
    sprite->GetRenderData().GetSharedData().vertices[0].uv = Vector2f(7, 7);
    sprite->AwakeAfterLoad(0);
    EXPECT_EQ(UV(*sprite, 0).x, 7);
    // The flag must stay set when the texture is missing, or the coordinates would not be computed
    // once it arrives.
    EXPECT_TRUE(sprite->GetRenderData().textureCoordinatesDirty);

    sprite->GetRenderData().texture = PPtr<Texture2D>(MakeTexture(64, 64));
    sprite->GetRenderData().settingsRaw = 5u << 2;
    sprite->AwakeAfterLoad(0);
    EXPECT_EQ(UV(*sprite, 0).x, 7);
    // Rotation 5 has no mapping, so the old coordinates stay, but the flag is cleared and the work
    // is not tried again until something marks the sprite dirty.
    EXPECT_FALSE(sprite->GetRenderData().textureCoordinatesDirty);

    // An empty texture rectangle gives finite coordinates, not NaN.
    Sprite* empty = MakeSprite();
    empty->GetRenderData().texture = PPtr<Texture2D>(MakeTexture(64, 64));
    AddVertex(*empty, 32, 32);
    empty->AwakeAfterLoad(0);
    EXPECT_TRUE(std::isfinite(UV(*empty, 0).x));
    EXPECT_TRUE(std::isfinite(UV(*empty, 0).y));

    Sprite::MarkAllRenderDataDirty();
    // The sprite was clean a few lines above, so the flag can only have been set by the static
    // call.
    EXPECT_TRUE(sprite->GetRenderData().textureCoordinatesDirty);
}

TEST_F(SpriteTest, BoundsAndUIValues)
{
    Sprite* sprite = MakeSprite();
    sprite->SetRect(Rectf(0, 0, 200, 100));
    AABB bounds = sprite->GetBounds();
    EXPECT_FLOAT_EQ(bounds.m_Center.x, 0);
    EXPECT_FLOAT_EQ(bounds.m_Center.y, 0);
    // At 100 pixels to a unit the 200 x 100 rect is 2 x 1 units, and the extents are half of that.
    EXPECT_FLOAT_EQ(bounds.m_Extent.x, 1);
    EXPECT_FLOAT_EQ(bounds.m_Extent.y, 0.5f);
    EXPECT_FLOAT_EQ(bounds.m_Extent.z, 0.1f);
    sprite->SetOffset(Vector2f(50, 0));
    // The offset moves the bounds the opposite way: 50 pixels to the right puts the centre at -50
    // / 100 = -0.5.
    EXPECT_FLOAT_EQ(sprite->GetBounds().m_Center.x, -0.5f);

    // A 40 x 40 rect trimmed to 30 x 20 at (5, 10), inside a 100 x 50 texture.
    sprite->SetRect(Rectf(0, 0, 40, 40));
    sprite->SetBorder(Vector4f(8, 12, 10, 6));
    SpriteRenderData& rd = sprite->GetRenderData();
    rd.texture = PPtr<Texture2D>(MakeTexture(100, 50));
    rd.textureRect = Rectf(20, 10, 30, 20);
    rd.textureRectOffset = Vector2f(5, 10);
    // Padding is what trimming removed, in the order left, bottom, right, top. The right side is
    // 40 - 30 - 5 = 5 and the top is 40 - 20 - 10 = 10.
    const Vector4f padding = sprite->GetPadding();
    EXPECT_FLOAT_EQ(padding.x, 5);
    EXPECT_FLOAT_EQ(padding.y, 10);
    EXPECT_FLOAT_EQ(padding.z, 5);
    EXPECT_FLOAT_EQ(padding.w, 10);
    // The texture rect's edges are divided by the texture size: 20 / 100 and 10 / 50 at the low
    // corner, 50 / 100 and 30 / 50 at the high one.
    const Vector4f outer = sprite->GetOuterUVs();
    EXPECT_FLOAT_EQ(outer.x, 0.2f);
    EXPECT_FLOAT_EQ(outer.y, 0.2f);
    EXPECT_FLOAT_EQ(outer.z, 0.5f);
    EXPECT_FLOAT_EQ(outer.w, 0.6f);
    // Borders are measured from the untrimmed rect, so the padding on each side is subtracted
    // first. The top border of 6 is smaller than the padding of 10, which puts the inner edge at
    // 34 / 50 = 0.68, beyond the outer 0.6; the value is not clamped.
    const Vector4f inner = sprite->GetInnerUVs();
    EXPECT_FLOAT_EQ(inner.x, (20 + 8 - 5) / 100.0f);
    EXPECT_FLOAT_EQ(inner.y, (10 + 12 - 10) / 50.0f);
    EXPECT_FLOAT_EQ(inner.z, (50 - (10 - 5)) / 100.0f);
    EXPECT_FLOAT_EQ(inner.w, (30 - (6 - 10)) / 50.0f);
    // The minimum size is the sum of opposite borders, 8 + 10 across and 12 + 6 upwards.
    EXPECT_EQ(sprite->GetMinSize().x, 18);
    EXPECT_EQ(sprite->GetMinSize().y, 18);
}

TEST_F(SpriteTest, ChangingSharedGeometryCopiesItFirst)
{
    Sprite* sprite = MakeSprite();
    AddVertex(*sprite, 1, 2);
    SharedSpriteRenderData* held = &sprite->GetRenderData().GetSharedData();
    held->AddRef(); // a render job's reference
    // Two references exist at this point, so the sprite must make a copy for itself and drop its
    // reference to the old block.
    sprite->GetRenderData().UnshareData();
    SharedSpriteRenderData& own = sprite->GetRenderData().GetSharedData();
    EXPECT_NE(&own, held);
    own.vertices[0].pos.x = 9;
    EXPECT_EQ(held->vertices[0].pos.x, 1);
    // Only the test's own reference is left on the old block, so the Release below is the last
    // one.
    EXPECT_EQ(held->GetRefCount(), 1);
    held->Release(MemLabel::Sprites);
}

TEST_F(SpriteTest, StoredFormKeepsGeometryButNotCoordinates)
{
    Sprite* source = MakeSprite();
    source->SetRect(Rectf(1, 2, 30, 40));
    source->SetBorder(Vector4f(1, 2, 3, 4));
    source->SetPixelsToUnits(32);
    SpriteRenderData& rd = source->GetRenderData();
    rd.textureRect = Rectf(3, 4, 5, 6);
    rd.settingsRaw = 0x15;
    AddVertex(*source, 1.5f, 2.5f);
    AddVertex(*source, 3.5f, 4.5f);
    // Coordinates other than zero are set so that reading back 0 proves they are left out of the
    // stream; Awake works them out again from the texture.
    source->GetRenderData().GetSharedData().vertices[0].uv = Vector2f(0.3f, 0.4f);
    for (uint16_t i : {0, 1, 1})
        rd.GetSharedData().indices.push_back(i);

    TypeTree tree;
    BuildTypeTree(*source, tree);
    for (int kind = 0; kind < 3; ++kind)
    {
        SCOPED_TRACE(kind);
        Sprite* read = MakeSprite();
        // A render job still holds the reader's old geometry.
        SharedSpriteRenderData* old = &read->GetRenderData().GetSharedData();
        // The second reference makes the old block shared, so reading must fill a new one. Had it
        // written in place, the two stored vertices would appear in the old block, which has to
        // stay empty.
        old->AddRef();
        if (kind == 0)
            ReadStream(*read, WriteStream(*source));
        else if (kind == 1)
            ReadStreamSwapped(*read, WriteStreamSwapped(*source));
        else
            SafeRead(*read, tree, WriteStream(*source));
        EXPECT_TRUE(old->vertices.empty());
        old->Release(MemLabel::Sprites);

        EXPECT_EQ(read->GetRect(), source->GetRect());
        EXPECT_EQ(read->GetPixelsToUnits(), 32);
        EXPECT_EQ(read->GetBorder().w, 4);
        EXPECT_EQ(read->GetRenderData().textureRect, rd.textureRect);
        EXPECT_EQ(read->GetRenderData().settingsRaw, 0x15u);
        const SharedSpriteRenderData& data = read->GetRenderData().GetSharedData();
        // The counts are asserted before the elements are read, so a short list ends the test
        // instead of being indexed past its end.
        ASSERT_EQ(data.vertices.size(), 2u);
        EXPECT_EQ(data.vertices[1].pos.x, 3.5f);
        EXPECT_EQ(data.vertices[1].pos.y, 4.5f);
        EXPECT_EQ(data.vertices[0].uv.x, 0); // not stored
        ASSERT_EQ(data.indices.size(), 3u);
        EXPECT_EQ(data.indices[2], 1);
    }
}
} // namespace
