/*
 * Checks the geometry, sizes, property rules and alpha hit tests of the sprite image against
 * numbers worked out by hand. Place wires an image to a sprite description hidden behind an engine
 * object's native pointer, and the host's spriteData callback leads back to it. Mesh then calls
 * the image's populate step directly, with no canvas update or renderer involved, so cases can
 * write the image's fields and build again without marking anything dirty. The fixture owns the
 * placed sprites, because the images hold raw pointers to them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include "scripts/ui/Image.h"
#include "tests/scripts/ui/UITestLog.h"

namespace KovexEngine::UI
{
namespace
{
const int kCanvas = 8;
Object kSheet{};

// A sprite object whose native side is its data.
struct TestSprite
{
    // The object points at this instance's own data member. A copied or moved TestSprite would
    // keep pointing into the old one, which is why the fixture holds each behind a unique_ptr.
    explicit TestSprite(const SpriteData& d) : data(d), object{} { object.m_CachedPtr = &data; }
    SpriteData data;
    Object object;
};
// Undoes what TestSprite's constructor stored; it is valid for those objects alone, since the cast
// is unchecked.
const SpriteData* DataOf(Object* sprite)
{
    return static_cast<const SpriteData*>(sprite->m_CachedPtr);
}

class ImageTest : public ::testing::Test
{
protected:
    void SetUp() override { CanvasUpdateRegistry::instance().Reset(); }
    void TearDown() override { CanvasUpdateRegistry::instance().Reset(); }

    // The image's mesh, built as the graphic's PreRender stage builds it.
    MeshStreams Mesh(Image& image)
    {
        // Starts from an empty helper on each call, so successive meshes of the same image do not
        // accumulate.
        VertexHelper vh;
        image.OnPopulateMesh(vh);
        MeshStreams mesh;
        vh.FillMesh(mesh);
        return mesh;
    }
    void Place(Image& image, const SpriteData& sprite, Rect rect, ImageType type)
    {
        // The description is copied, so later edits to the caller's SpriteData do not reach the
        // image. Holding the copy behind a pointer keeps its address fixed when the vector grows.
        m_Sprites.push_back(std::make_unique<TestSprite>(sprite));
        image.host.rect = rect;
        image.host.canvas = {&kCanvas, true};
        image.host.spriteData = &DataOf;
        // Writes the fields rather than calling setters, so placing an image raises no dirty
        // callbacks; the native size test counts on that.
        image.m_Sprite = &m_Sprites.back()->object;
        image.m_Type = type;
    }
    // The copy that the latest Place made, for changing a sprite after placement. Place must have
    // run first, as the list is otherwise empty.
    SpriteData& PlacedData() { return m_Sprites.back()->data; }
    std::vector<std::unique_ptr<TestSprite>> m_Sprites;
    UITestLog m_Log;
};

// Describes a sprite that fills its whole texture. The border is left, bottom, right, top in
// pixels: 10, 20, 30, 40 on a 100 x 100 sprite gives an inner UV of 0.1, 0.2, 0.7, 0.6.
SpriteData Sprite(float width, float height, Vector4 border = {0, 0, 0, 0})
{
    SpriteData s;
    s.rect = {0, 0, width, height};
    s.textureRect = s.rect;
    s.border = border;
    s.texture = &kSheet;
    s.textureWidth = static_cast<int>(width);
    s.textureHeight = static_cast<int>(height);
    s.innerUV = {border.x / width, border.y / height, (width - border.z) / width, (height - border.w) / height};
    return s;
}

struct QuadCase
{
    float x0, y0, x1, y1, u0, v0, u1, v1;
};
// Quad q of the mesh: corners (min, min), (min, max), (max, max), (max, min).
void ExpectQuadAt(const MeshStreams& mesh, int q, const QuadCase& e)
{
    // Quads share no vertices, so quad 2 starts at vertex 8 and at triangle index 12.
    const size_t s = static_cast<size_t>(q) * 4;
    ASSERT_GE(mesh.vertices.size(), s + 4);
    const float xs[4] = {e.x0, e.x0, e.x1, e.x1}, ys[4] = {e.y0, e.y1, e.y1, e.y0};
    const float us[4] = {e.u0, e.u0, e.u1, e.u1}, vs[4] = {e.v0, e.v1, e.v1, e.v0};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(mesh.vertices[s + i].x, xs[i], 1e-4) << "quad " << q << " corner " << i;
        EXPECT_NEAR(mesh.vertices[s + i].y, ys[i], 1e-4) << "quad " << q << " corner " << i;
        EXPECT_NEAR(mesh.uv0[s + i].x, us[i], 1e-5) << "quad " << q << " corner " << i;
        EXPECT_NEAR(mesh.uv0[s + i].y, vs[i], 1e-5) << "quad " << q << " corner " << i;
    }
    const auto b = static_cast<int32_t>(s);
    EXPECT_EQ(std::vector<int32_t>(mesh.triangles.begin() + q * 6, mesh.triangles.begin() + q * 6 + 6),
              (std::vector<int32_t>{b, b + 1, b + 2, b + 2, b + 3, b}));
}

TEST_F(ImageTest, SimpleMeshesWithPaddingAndPreservedAspect)
{
    const SpriteData square = Sprite(100, 100);
    Image image;
    Place(image, square, {-50, -25, 100, 50}, ImageType::Simple);
    ExpectQuadAt(Mesh(image), 0, {-50, -25, 50, 25, 0, 0, 1, 1});
    image.m_PreserveAspect = true;
    // A square sprite in a 100 x 50 rect shrinks to 50 x 50. The centred pivot splits the spare 50
    // evenly, giving x -25 to 25; with the pivot at 0 below, it all goes to the right.
    ExpectQuadAt(Mesh(image), 0, {-25, -25, 25, 25, 0, 0, 1, 1});
    image.host.pivot = {0, 0};
    ExpectQuadAt(Mesh(image), 0, {-50, -25, 0, 25, 0, 0, 1, 1}); // the pivot keeps its place

    SpriteData padded = Sprite(100, 100);
    // Transparent margins on the left, bottom, right and top pull the quad in, scaled to the rect:
    // x runs from 10 x 2 = 20 to (100 - 30) x 2 = 140, and y from 20 to 100 - 40 = 60.
    padded.padding = {10, 20, 30, 40};
    Image pad;
    Place(pad, padded, {0, 0, 200, 100}, ImageType::Simple);
    ExpectQuadAt(Mesh(pad), 0, {20, 20, 140, 60, 0, 0, 1, 1});
}

TEST_F(ImageTest, SlicedMeshesComeColumnByColumn)
{
    const SpriteData framed = Sprite(100, 100, {10, 20, 30, 40});
    Image image;
    Place(image, framed, {0, 0, 200, 100}, ImageType::Sliced);
    const MeshStreams mesh = Mesh(image);
    // Three columns of three cells make 9 quads of 4 vertices. Cells run bottom to top within a
    // column, so quad 4 is the centre and quad 8 the top-right corner.
    ASSERT_EQ(mesh.vertices.size(), 36u);
    ExpectQuadAt(mesh, 0, {0, 0, 10, 20, 0, 0, 0.1f, 0.2f});
    ExpectQuadAt(mesh, 1, {0, 20, 10, 60, 0, 0.2f, 0.1f, 0.6f});
    ExpectQuadAt(mesh, 2, {0, 60, 10, 100, 0, 0.6f, 0.1f, 1});
    ExpectQuadAt(mesh, 4, {10, 20, 170, 60, 0.1f, 0.2f, 0.7f, 0.6f});
    ExpectQuadAt(mesh, 8, {170, 60, 200, 100, 0.7f, 0.6f, 1, 1});

    image.m_FillCenter = false;
    const MeshStreams hollow = Mesh(image);
    // Leaving out the centre moves later quads down by one, so index 4 is now the top middle cell.
    ASSERT_EQ(hollow.vertices.size(), 32u);
    ExpectQuadAt(hollow, 4, {10, 60, 170, 100, 0.1f, 0.6f, 0.7f, 1});
}

TEST_F(ImageTest, SlicedBordersShrinkToANarrowRect)
{
    const SpriteData framed = Sprite(100, 100, {10, 20, 30, 40});
    Image image;
    Place(image, framed, {0, 0, 20, 100}, ImageType::Sliced);
    const MeshStreams mesh = Mesh(image);
    // Left and right borders need 10 + 30 = 40 units in a width of 20, so both are halved to 5 and
    // 15. The vertical pair needs 60 of 100 and keeps its size. The UVs are unchanged, so the
    // border art is squeezed rather than cropped.
    ExpectQuadAt(mesh, 0, {0, 0, 5, 20, 0, 0, 0.1f, 0.2f});
    ExpectQuadAt(mesh, 3, {5, 0, 5, 20, 0.1f, 0, 0.7f, 0.2f}); // no negative-width centre column
    ExpectQuadAt(mesh, 6, {5, 0, 20, 20, 0.7f, 0, 1, 0.2f});

    // Here the height is too small as well: 20 + 40 = 60 in 30 halves them to 10 and 20. Each axis
    // is scaled on its own.
    const Vector4 fitted = Image::FitBordersToRect({10, 20, 30, 40}, {0, 0, 20, 30});
    EXPECT_FLOAT_EQ(fitted.x, 5);
    EXPECT_FLOAT_EQ(fitted.z, 15);
    EXPECT_FLOAT_EQ(fitted.y, 10);
    EXPECT_FLOAT_EQ(fitted.w, 20);
}

TEST_F(ImageTest, ASlicedImageWithoutBordersIsOneSimpleQuad)
{
    const SpriteData square = Sprite(100, 100);
    Image image;
    Place(image, square, {0, 0, 200, 100}, ImageType::Sliced);
    image.m_PreserveAspect = true;
    const MeshStreams mesh = Mesh(image);
    ASSERT_EQ(mesh.vertices.size(), 4u);
    // The square sprite still fills the 200 wide rect: preserved aspect does not apply to the
    // sliced type, even when it falls back to a plain quad.
    ExpectQuadAt(mesh, 0, {0, 0, 200, 100, 0, 0, 1, 1});
}

TEST_F(ImageTest, TiledMeshesClipTheLastTile)
{
    const SpriteData tile = Sprite(30, 30);
    Image image;
    Place(image, tile, {0, 0, 70, 30}, ImageType::Tiled);
    image.host.referencePixelsPerUnit = 100;
    const MeshStreams mesh = Mesh(image);
    // 70 units hold two whole tiles of 30 and a remainder of 10, which shows 10 / 30 of the
    // sprite's width.
    ASSERT_EQ(mesh.vertices.size(), 12u);
    ExpectQuadAt(mesh, 0, {0, 0, 30, 30, 0, 0, 1, 1});
    ExpectQuadAt(mesh, 1, {30, 0, 60, 30, 0, 0, 1, 1});
    ExpectQuadAt(mesh, 2, {60, 0, 70, 30, 0, 0, 1.0f / 3, 1});

    image.host.rect = {0, 0, 60, 45};
    const MeshStreams rows = Mesh(image);
    // Two columns by two rows. Tiles run left to right before moving up, so quad 2 opens the
    // second row, where 45 - 30 = 15 units show half of the tile.
    ASSERT_EQ(rows.vertices.size(), 16u);
    ExpectQuadAt(rows, 1, {30, 0, 60, 30, 0, 0, 1, 1}); // an exact multiple clips nothing
    ExpectQuadAt(rows, 2, {0, 30, 30, 45, 0, 0, 1, 0.5f});
}

TEST_F(ImageTest, TiledBordersAndATileOfNoWidth)
{
    // Borders cover the whole sprite width: one centre column spans xMin..xMax.
    const SpriteData bordered = Sprite(30, 30, {10, 0, 20, 0});
    Image image;
    Place(image, bordered, {0, 0, 100, 30}, ImageType::Tiled);
    const MeshStreams mesh = Mesh(image);
    // One centre tile followed by eight border pieces. The top and bottom borders are 0 here, yet
    // their pieces are still emitted with no height, which keeps the count at 9 quads.
    ASSERT_EQ(mesh.vertices.size(), 36u);
    const float u0 = 10.0f / 30, u1 = 10.0f / 30; // inner xMin and xMax coincide
    ExpectQuadAt(mesh, 0, {10, 0, 80, 30, u0, 0, u1, 1});
    ExpectQuadAt(mesh, 1, {0, 0, 10, 30, 0, 0, u0, 1});    // left strip
    ExpectQuadAt(mesh, 2, {80, 0, 100, 30, u1, 0, 1, 1});  // right strip
    ExpectQuadAt(mesh, 8, {80, 30, 100, 30, u1, 1, 1, 1}); // top-right corner

    // Borders wider than the sprite: the tiling still ends.
    const SpriteData overgrown = Sprite(30, 30, {20, 0, 20, 0});
    Image wide;
    Place(wide, overgrown, {0, 0, 100, 30}, ImageType::Tiled);
    // The centre would be 30 - 40 = -10 wide; stepping by that would never reach the right edge,
    // so it too must become a single column.
    EXPECT_EQ(Mesh(wide).vertices.size(), 36u);
}

TEST_F(ImageTest, FilledLinearFills)
{
    const SpriteData bar = Sprite(100, 50);
    Image image;
    Place(image, bar, {0, 0, 100, 50}, ImageType::Filled);
    image.m_FillMethod = FillMethod::Horizontal;
    image.m_FillAmount = 0.3f;
    // The filled part cuts position and UV alike, so the picture is revealed rather than squeezed:
    // 0.3 of 100 is 30 units and u 0.3. Origin 1 below reveals it from the right instead.
    ExpectQuadAt(Mesh(image), 0, {0, 0, 30, 50, 0, 0, 0.3f, 1});
    image.m_FillOrigin = 1;
    ExpectQuadAt(Mesh(image), 0, {70, 0, 100, 50, 0.7f, 0, 1, 1});
    image.m_FillMethod = FillMethod::Vertical;
    // Origin 1 is still set and means the top for a vertical fill: 0.3 of 50 is 15 units, so y
    // runs from 35 to 50.
    ExpectQuadAt(Mesh(image), 0, {0, 35, 100, 50, 0, 0.7f, 1, 1});
    image.m_FillAmount = 0.0005f;
    // A sliver this thin yields no geometry at all rather than a degenerate quad.
    EXPECT_TRUE(Mesh(image).vertices.empty());
    for (FillMethod method : {FillMethod::Horizontal, FillMethod::Vertical, FillMethod::Radial90, FillMethod::Radial180,
                              FillMethod::Radial360})
    {
        image.m_FillMethod = method;
        image.m_FillAmount = 1;
        // Origin 2 does not exist for the linear methods, but at a full amount the origin plays no
        // part and each method gives one uncut quad.
        image.m_FillOrigin = 2;
        const MeshStreams full = Mesh(image);
        ASSERT_EQ(full.vertices.size(), 4u) << static_cast<int>(method);
        ExpectQuadAt(full, 0, {0, 0, 100, 50, 0, 0, 1, 1});
    }
}

TEST_F(ImageTest, FilledRadialFills)
{
    const SpriteData bar = Sprite(100, 50);
    Image image;
    Place(image, bar, {0, 0, 100, 50}, ImageType::Filled);
    image.m_FillMethod = FillMethod::Radial360;
    image.m_FillAmount = 0.25f;
    const MeshStreams quarter = Mesh(image);
    ASSERT_EQ(quarter.vertices.size(), 4u);
    // A quarter of the circle covers exactly one quadrant, here the lower left, so it comes out as
    // a single uncut quad. Half a circle below takes two.
    ExpectQuadAt(quarter, 0, {0, 0, 50, 25, 0, 0, 0.5f, 0.5f});

    image.m_FillAmount = 0.5f;
    EXPECT_EQ(Mesh(image).vertices.size(), 8u);

    image.m_FillMethod = FillMethod::Radial90;
    image.m_FillAmount = 0.9995f;
    image.m_FillOrigin = 1;
    // From origin 1 an amount this close to full gives the whole quad, whereas from origin 0 the
    // same amount is still cut.
    ExpectQuadAt(Mesh(image), 0, {0, 0, 100, 50, 0, 0, 1, 1});
    image.m_FillOrigin = 0;
    const MeshStreams cut = Mesh(image);
    ASSERT_EQ(cut.vertices.size(), 4u);
    // The missing share of a quarter turn: 0.0005 x 1.5708 is about 0.000785 radians, which lifts
    // the corner by roughly 0.04 of the 50 units.
    const float angle = (1.0f - 0.9995f) * 1.5707964f;
    EXPECT_NEAR(cut.vertices[3].y, 50 * std::tan(angle), 1e-4) << "the bottom-right corner rises";
    EXPECT_NEAR(cut.uv0[3].y, std::tan(angle), 1e-6);
    EXPECT_FLOAT_EQ(cut.vertices[3].x, 100);

    // Radial180 from the bottom at one half: the left half, uncut.
    image.m_FillMethod = FillMethod::Radial180;
    image.m_FillAmount = 0.5f;
    const MeshStreams half = Mesh(image);
    ASSERT_EQ(half.vertices.size(), 4u);
    ExpectQuadAt(half, 0, {0, 0, 50, 50, 0, 0, 0.5f, 1});
}

TEST_F(ImageTest, CutRadialQuadEdges)
{
    Vector3 p[4] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, uv[4] = {p[0], p[1], p[2], p[3]};
    // The return value says whether there is anything to draw, and the corners are edited in
    // place. Neither this call nor the next moves them, so the third can start from the same unit
    // square.
    EXPECT_FALSE(Image::CutRadialQuad(p, uv, 0.0009f, false, 0));
    EXPECT_TRUE(Image::CutRadialQuad(p, uv, 1.0f, false, 0));
    EXPECT_FLOAT_EQ(p[1].x, 0) << "a fill of 1 never cuts";
    // Half of a quarter turn from corner 0: the cut meets the far corner.
    EXPECT_TRUE(Image::CutRadialQuad(p, uv, 0.5f, false, 0));
    // Half of 90 degrees is a diagonal cut, which slides corner 1 from (0, 1) along the top edge
    // to (1, 1).
    EXPECT_NEAR(p[1].x, 1.0f, 1e-6);
    EXPECT_NEAR(p[1].y, 1.0f, 1e-6);
}

TEST_F(ImageTest, PropertiesStoreOnlyChanges)
{
    Image image;
    // Written to the field so that setting the same method further down counts as no change.
    image.m_FillMethod = FillMethod::Radial360;
    image.set_fillAmount(1.5f);
    EXPECT_EQ(image.fillAmount(), 1.0f);
    EXPECT_FALSE(image.verticesDirty()) << "1.5 clamps to the current 1";
    image.set_fillAmount(-0.2f);
    EXPECT_EQ(image.fillAmount(), 0.0f);
    EXPECT_TRUE(image.verticesDirty());

    image.set_fillOrigin(3);
    image.set_fillMethod(FillMethod::Radial360);
    EXPECT_EQ(image.fillOrigin(), 3) << "the same method keeps the origin";
    image.set_fillMethod(FillMethod::Horizontal);
    // Origins mean different edges or corners in each method, so a real change of method goes back
    // to 0.
    EXPECT_EQ(image.fillOrigin(), 0);
}

TEST_F(ImageTest, LoadedFillDataIsCorrected)
{
    struct Case
    {
        FillMethod method;
        int32_t origin;
        float amount;
        int32_t expectOrigin;
        float expectAmount;
    };
    // Linear methods accept origins 0 and 1, and the radial ones here go up to 3. An origin out of
    // range becomes 0 rather than the nearest valid one, as 4 does for Radial360, while amounts
    // are clamped to 0 to 1.
    const Case cases[] = {
        {FillMethod::Horizontal, -1, 0.5f, 0, 0.5f}, {FillMethod::Horizontal, 2, 2.0f, 0, 1.0f},
        {FillMethod::Vertical, 1, -1.0f, 1, 0.0f},   {FillMethod::Radial90, 3, 0.2f, 3, 0.2f},
        {FillMethod::Radial360, 4, 0.2f, 0, 0.2f},
    };
    for (const Case& c : cases)
    {
        Image image;
        image.m_FillMethod = c.method;
        image.m_FillOrigin = c.origin;
        image.m_FillAmount = c.amount;
        // The fields above were set directly, as loading would leave them, past the checks in the
        // setters.
        image.OnAfterDeserialize();
        EXPECT_EQ(image.m_FillOrigin, c.expectOrigin);
        EXPECT_EQ(image.m_FillAmount, c.expectAmount);
    }
}

// The native size: the sprite's pixels over the image's pixels per unit,
// the anchors pinned; the vertices, the material and the layout dirty.
// Without a sprite nothing changes.
TEST_F(ImageTest, NativeSizeIsTheSpritesPixelsInCanvasUnits)
{
    SpriteData wide = Sprite(64, 32);
    wide.pixelsPerUnit = 200;
    Image image;
    std::vector<Vector2> sizes;
    image.host.setSizeAtAnchorMin = [&sizes](Vector2 size) { sizes.push_back(size); };
    int vertices = 0;
    image.RegisterDirtyVerticesCallback([&vertices] { ++vertices; });
    image.SetNativeSize();
    EXPECT_TRUE(sizes.empty()) << "no sprite";
    EXPECT_EQ(vertices, 0);
    Place(image, wide, {0, 0, 10, 10}, ImageType::Simple);
    image.SetNativeSize();
    ASSERT_EQ(sizes.size(), 1u);
    // 200 sprite pixels per unit over the canvas reference of 100 makes 2 pixels per canvas unit,
    // so 64 x 32 becomes 32 x 16.
    EXPECT_FLOAT_EQ(sizes[0].x, 32.0f);
    EXPECT_FLOAT_EQ(sizes[0].y, 16.0f);
    EXPECT_EQ(vertices, 1);
}

TEST_F(ImageTest, SizesFollowTheSpriteAndTheCanvas)
{
    SpriteData dense = Sprite(100, 60, {10, 10, 10, 10});
    dense.pixelsPerUnit = 200;
    dense.minSize = {20, 30};
    Image image;
    Place(image, dense, {0, 0, 10, 10}, ImageType::Simple);
    EXPECT_FLOAT_EQ(image.pixelsPerUnit(), 2.0f);
    image.host.canvas = {};
    EXPECT_FLOAT_EQ(image.pixelsPerUnit(), 2.0f) << "no canvas counts as a reference of 100";
    image.host.canvas = {&kCanvas, true};
    image.host.referencePixelsPerUnit = 50;
    // Halving the canvas reference doubles the ratio: 200 / 50 = 4.
    EXPECT_FLOAT_EQ(image.pixelsPerUnit(), 4.0f);
    image.host.referencePixelsPerUnit = 100;
    // A simple image asks for the sprite's full size, 100 / 2 by 60 / 2. The sliced type below can
    // stretch its middle, so it asks for the minimum size instead: 20 / 2 by 30 / 2.
    EXPECT_FLOAT_EQ(image.preferredWidth(), 50.0f);
    EXPECT_FLOAT_EQ(image.preferredHeight(), 30.0f);
    image.m_Type = ImageType::Sliced;
    EXPECT_FLOAT_EQ(image.preferredWidth(), 10.0f);
    EXPECT_FLOAT_EQ(image.preferredHeight(), 15.0f);
    EXPECT_TRUE(image.hasBorder());

    Image empty;
    // With no sprite the sizes are 0 and the white texture is drawn.
    EXPECT_EQ(empty.preferredWidth(), 0.0f);
    EXPECT_FALSE(empty.hasBorder());
    EXPECT_EQ(empty.mainTexture(), Graphic::whiteTexture());
}

TEST_F(ImageTest, AlphaHitTesting)
{
    SpriteData ramp = Sprite(4, 4);
    ramp.sampleAlpha = [](float u, float) { return u; }; // alpha rises left to right
    Image image;
    Place(image, ramp, {-2, -2, 4, 4}, ImageType::Simple);
    // The alpha at the left edge is 0, so this hit shows that no sampling decides it.
    EXPECT_TRUE(image.IsRaycastLocationValid({-2, 0})) << "a threshold of 1 switches the test off";
    image.set_alphaHitThreshold(0.5f);
    // Points are relative to the centred pivot: x 0 is 2 of 4 units from the left, alpha 0.5, and
    // equality with the threshold counts as a hit. For -0.4 it is 1.6 / 4 = 0.4.
    EXPECT_TRUE(image.IsRaycastLocationValid({0, 0}));      // alpha 0.5
    EXPECT_FALSE(image.IsRaycastLocationValid({-0.4f, 0})); // alpha 0.4
    EXPECT_TRUE(image.IsRaycastLocationValid({1.5f, 0}));

    // Goes through PlacedData because the image reads the placed copy, not ramp. A texture that
    // cannot be read counts as hit, with the error reported once.
    PlacedData().sampleAlpha = [](float, float) -> float { throw UnreadableSpriteTexture("Texture is not readable"); };
    EXPECT_TRUE(image.IsRaycastLocationValid({0, 0}));
    ASSERT_EQ(m_Log.errors.size(), 1u);
    EXPECT_NE(m_Log.errors[0].find("Texture is not readable"), std::string::npos);
    EXPECT_EQ(m_Log.errorContexts, (std::vector<Object*>{&image.object})) << "logged on the image";
    // Any other failure is not the image's to answer.
    PlacedData().sampleAlpha = [](float, float) -> float { throw std::logic_error("another fault"); };
    EXPECT_THROW(image.IsRaycastLocationValid({0, 0}), std::logic_error);
}

TEST_F(ImageTest, SlicedHitsMapThroughTheBorders)
{
    SpriteData framed = Sprite(100, 100, {10, 0, 30, 0});
    // Starts outside the UV range, so a case that never samples cannot pass by accident. The
    // callback is copied with the sprite but still writes here through its reference.
    float sampledU = -1;
    framed.sampleAlpha = [&](float u, float)
    {
        sampledU = u;
        return 1.0f;
    };
    Image image;
    Place(image, framed, {0, 0, 200, 100}, ImageType::Sliced);
    // With the pivot in the corner, local x is simply the distance from the rect's left edge.
    image.host.pivot = {0, 0};
    image.set_alphaHitThreshold(0.5f);
    struct Case
    {
        float localX, spriteX;
    };
    // Borders map one to one from their own edge: 5 stays 5, and 190 is 10 from the right, so 90.
    // The centre stretches 60 pixels over 160 units: (90 - 10) / 160 is half way, 10 + 30 = 40.
    for (const Case& c : {Case{5, 5}, Case{190, 90}, Case{90, 40}})
    {
        image.IsRaycastLocationValid({c.localX, 50});
        EXPECT_NEAR(sampledU * 100, c.spriteX, 1e-4) << "local x " << c.localX;
    }
    image.m_Type = ImageType::Tiled;
    // 65 wraps to 5 within the second tile, and adding the left border of 10 gives 15.
    image.IsRaycastLocationValid({75, 50}); // 65 past the border, tiles of 60
    EXPECT_NEAR(sampledU * 100, 15, 1e-4);
}
}
}
