// Images take part in layout and masking as the other maskable graphics
// do: a row sizes image children from their sprites, a content size fitter
// takes an image's preferred size, and an image below a mask draws with
// the mask's stencil test.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "scripts/ui/CanvasUpdateRegistry.h"
#include "scripts/ui/Fitters.h"
#include "scripts/ui/Image.h"
#include "scripts/ui/LayoutElement.h"
#include "scripts/ui/LayoutGroup.h"
#include "scripts/ui/LayoutQueries.h"
#include "scripts/ui/LayoutRebuilder.h"
#include "scripts/ui/Mask.h"
#include "tests/scripts/ui/LayoutTestSupport.h"
#include "tests/scripts/ui/MaskTestSupport.h"

namespace KovexEngine::UI
{
namespace
{
// Builds small rect trees in which images, a layout element and a mask feed the layout code, then
// checks the sizes, materials and meshes that come out. A sprite here is a plain data record
// behind an object's cached pointer, and the image reads it through a function set on its host.
// Changes are queued rather than applied at once, so a test reads its results after
// RebuildLayoutNow or CanvasUpdateRegistry's PerformUpdate. The registry is one shared instance,
// which the fixture resets before and after each test.
struct SpriteObject
{
    explicit SpriteObject(float width, float height) : object{}
    {
        // At 100 pixels per unit an image's preferred size equals its sprite's rect in these
        // tests: a sprite 120 wide reports 120.
        data.rect = {0, 0, width, height};
        data.textureRect = data.rect;
        data.pixelsPerUnit = 100;
        // The pointer leads to this struct's own member, so a copied SpriteObject would still
        // refer to the source's data. The tests keep them as locals that are never copied.
        object.m_CachedPtr = &data;
        static int32_t nextID = 1;
        object.m_InstanceID = nextID++; // engine objects compare by ID
    }
    SpriteData data;
    Object object;
};
const SpriteData* SpriteDataOf(Object* sprite)
{
    // Undoes what the SpriteObject constructor set up; the sprite must be non-null and made by it.
    return static_cast<const SpriteData*>(sprite->m_CachedPtr);
}

class LayoutSourcesTest : public ::testing::Test
{
protected:
    // Work queued by an earlier test would refer to rects and components that no longer exist.
    void SetUp() override { CanvasUpdateRegistry::instance().Reset(); }
    void TearDown() override { CanvasUpdateRegistry::instance().Reset(); }
};
}

TEST_F(LayoutSourcesTest, RowSizesImagesFromTheirSprites)
{
    RectNode row("row");
    row.sizeDelta = {400, 50};
    HorizontalLayoutGroup group;
    row.AddComponent(group);
    // Without force expand the children keep their preferred widths instead of sharing the spare
    // part of the row's 400.
    group.set_childForceExpandWidth(false);
    group.set_spacing(10);
    SpriteObject wide(120, 30), narrow(40, 30);
    RectNode a("a", &row), b("b", &row);
    Image first, second;
    first.m_Sprite = &wide.object;
    second.m_Sprite = &narrow.object;
    for (Image* image : {&first, &second})
        image->host.spriteData = &SpriteDataOf;
    a.AddComponent(first);
    b.AddComponent(second);
    EXPECT_FLOAT_EQ(LayoutQueries::PreferredWidthOf(&a), 120);
    EXPECT_FLOAT_EQ(LayoutQueries::FlexibleWidthOf(&a), 0); // -1 reported: the default stands
    LayoutRootRebuilder::RebuildLayoutNow(&row);
    // The widths plus one gap: 120 + 10 + 40 = 170.
    EXPECT_FLOAT_EQ(group.preferredWidth(), 170);
    EXPECT_FLOAT_EQ(PlaceInParent(a).width, 120);
    // The second child starts after the first and the spacing, 120 + 10 = 130.
    EXPECT_FLOAT_EQ(PlaceInParent(b).x, 130);
    EXPECT_FLOAT_EQ(PlaceInParent(b).width, 40);
}

TEST_F(LayoutSourcesTest, ContentSizeFitterTakesAnImagesPreferredSize)
{
    RectNode parent("parent"), node("image", &parent);
    // Differs from the sprite in both directions, so a fitter that did nothing would fail the
    // checks.
    node.sizeDelta = {10, 10};
    SpriteObject sprite(120, 45);
    Image image;
    image.m_Sprite = &sprite.object;
    image.host.spriteData = &SpriteDataOf;
    ContentSizeFitter fitter;
    node.AddComponent(image);
    node.AddComponent(fitter);
    fitter.set_horizontalFit(ContentSizeFitter::FitMode::Preferred);
    fitter.set_verticalFit(ContentSizeFitter::FitMode::Preferred);
    CanvasUpdateRegistry::instance().PerformUpdate();
    EXPECT_FLOAT_EQ(node.size().x, 120);
    EXPECT_FLOAT_EQ(node.size().y, 45);
}

TEST_F(LayoutSourcesTest, ImageBelowAMaskTestsTheStencil)
{
    TestMaterials materials;
    TestMaterial base("UI base");
    RectNode canvas("canvas");
    canvas.hasCanvas = true;
    MaskRecordingRenderer maskRenderer, imageRenderer;
    RectNode maskNode("mask", &canvas), imageNode("image", &maskNode);
    Image maskImage, image;
    Mask mask;
    maskImage.host.renderer = &maskRenderer;
    image.host.renderer = &imageRenderer;
    for (Image* i : {&maskImage, &image})
        i->host.defaultMaterial = &base;
    maskNode.AddComponent(maskImage);
    maskNode.AddComponent(mask);
    imageNode.AddComponent(image);
    maskImage.OnEnable();
    mask.OnEnable();
    image.OnEnable();
    CanvasUpdateRegistry::instance().PerformUpdate();
    const auto* tested = static_cast<TestMaterial*>(imageRenderer.material);
    // Stops here when the base was left in place, since the base holds no stencil values and the
    // lookups below would say nothing useful.
    ASSERT_NE(tested, &base);
    // One mask above the image gives stencil value 1, and the equal comparison draws the image
    // just where the stencil holds that 1.
    EXPECT_EQ(tested->Value(kStencilProperty), 1);
    EXPECT_EQ(tested->Value(kStencilCompProperty), kCompareEqual);
    // With the mask and both images disabled, no user of a stencil material remains, so the cache
    // must have dropped its entries.
    mask.SetEnabled(false);
    image.SetEnabled(false);
    maskImage.SetEnabled(false);
    EXPECT_TRUE(StencilMaterialCache::entries().empty());
}
}

namespace KovexEngine::UI
{
namespace
{
class MeshRecordingRenderer : public MaskRecordingRenderer
{
public:
    void SetMesh(const MeshStreams& streams) override
    {
        mesh = streams;
        ++meshes;
    }
    float MeshWidth() const
    {
        // The bounds start inverted so that the first vertex replaces both. A mesh without
        // vertices gives about -2e9, which cannot be mistaken for an expected width.
        float lo = 1e9f, hi = -1e9f;
        for (const Vector3& v : mesh.vertices)
        {
            lo = std::min(lo, v.x);
            hi = std::max(hi, v.x);
        }
        return hi - lo;
    }
    MeshStreams mesh;
    // Counts uploads, so a test can tell a rebuilt mesh from an old one of the same width.
    int meshes = 0;
};
}

TEST_F(LayoutSourcesTest, GraphicsPlacedByTheLayoutRebuildTheirMesh)
{
    RectNode canvas("canvas"), row("row", &canvas);
    canvas.hasCanvas = true;
    row.sizeDelta = {300, 40};
    HorizontalLayoutGroup group;
    row.AddComponent(group);
    group.set_childForceExpandWidth(false);
    MeshRecordingRenderer renderer;
    RectNode cell("cell", &row);
    MaskableGraphic graphic;
    LayoutElement size;
    graphic.host.renderer = &renderer;
    cell.AddComponent(graphic);
    cell.AddComponent(size);
    size.set_preferredWidth(50);
    group.OnEnable();
    graphic.OnEnable();
    CanvasUpdateRegistry::instance().PerformUpdate();
    EXPECT_FLOAT_EQ(renderer.MeshWidth(), 50);

    // A new preferred width: the layout places the cell anew and the cell's
    // graphic, told its size changed, builds a mesh of the new width.
    const int meshes = renderer.meshes;
    size.set_preferredWidth(80);
    CanvasUpdateRegistry::instance().PerformUpdate();
    EXPECT_EQ(renderer.meshes, meshes + 1);
    EXPECT_FLOAT_EQ(renderer.MeshWidth(), 80);
    // Nothing changed: nothing is rebuilt.
    CanvasUpdateRegistry::instance().PerformUpdate();
    EXPECT_EQ(renderer.meshes, meshes + 1);
}

TEST_F(LayoutSourcesTest, ChangesBesideTheLayoutAskForItsRebuild)
{
    RectNode row("row"), other("other");
    row.sizeDelta = {300, 40};
    HorizontalLayoutGroup group;
    row.AddComponent(group);
    // The cell starts under a rect without a layout group, so the update below settles the image
    // before the row has anything to do with it.
    RectNode cell("cell", &other);
    SpriteObject sprite(120, 30), bigger(200, 30);
    Image image;
    image.m_Sprite = &sprite.object;
    image.host.spriteData = &SpriteDataOf;
    cell.AddComponent(image);
    image.OnEnable();
    CanvasUpdateRegistry::instance().PerformUpdate();

    // Moving a rect into the row: the row's children changed.
    const int before = LayoutRootRebuilder::CountInUse();
    cell.SetParent(&row);
    // The new parent queues exactly one rebuild, which holds a rebuilder until the next update.
    EXPECT_EQ(LayoutRootRebuilder::CountInUse(), before + 1);
    CanvasUpdateRegistry::instance().PerformUpdate();
    EXPECT_FLOAT_EQ(PlaceInParent(cell).width, 300); // force expand: the whole row
    // The group still reports the sprite's 120, although force expand placed the cell at 300.
    EXPECT_FLOAT_EQ(group.preferredWidth(), 120);

    // A new sprite changes what the image reports: the row is asked again.
    image.set_sprite(&bigger.object);
    // The update above gave its rebuilder back, so the count is one above the start again, not
    // two.
    EXPECT_EQ(LayoutRootRebuilder::CountInUse(), before + 1);
    CanvasUpdateRegistry::instance().PerformUpdate();
    EXPECT_FLOAT_EQ(group.preferredWidth(), 200);
    // The last update returned the rebuilder; a higher count would mean that one was leaked.
    EXPECT_EQ(LayoutRootRebuilder::CountInUse(), before);
}
}
