// Rect clip masks: the compound rectangle of nested masks, which graphics
// register where, culling of graphics wholly outside while the rest get
// the clip rectangle, and what enabling, disabling and late registration
// hand to the targets.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "scripts/ui/CanvasUpdateRegistry.h"
#include "scripts/ui/RawImage.h"
#include "scripts/ui/MaskableGraphic.h"
#include "scripts/ui/RectClipMask.h"
#include "tests/scripts/ui/MaskTestSupport.h"

namespace KovexEngine::UI
{
namespace
{
// A rect placed by its lower-left corner in its parent's lower-left space.
void Place(RectNode& node, Rect r)
{
    node.anchorMin = node.anchorMax = {0, 0};
    node.pivot = {0, 0};
    node.anchoredPosition = {r.x, r.y};
    node.sizeDelta = {r.width, r.height};
}

struct ClippedGraphic
{
    ClippedGraphic(RectNode* parent, Rect r) : node("graphic", parent)
    {
        Place(node, r);
        graphic.host.renderer = &renderer;
        node.AddComponent(graphic);
        graphic.onCullChanged.push_back([this](bool cull) { cullEvents.push_back(cull); });
    }
    MaskRecordingRenderer renderer; // outlives the graphic
    RectNode node;
    MaskableGraphic graphic;
    std::vector<bool> cullEvents;
};

void ExpectRect(Rect got, Rect expected)
{
    EXPECT_FLOAT_EQ(got.x, expected.x);
    EXPECT_FLOAT_EQ(got.y, expected.y);
    EXPECT_FLOAT_EQ(got.width, expected.width);
    EXPECT_FLOAT_EQ(got.height, expected.height);
}

class RectClipTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CanvasUpdateRegistry::instance().Reset();
        ClipSourceRegistry::instance().Reset();
        canvas.hasCanvas = true;
        canvas.pivot = {0, 0};
        canvas.sizeDelta = {400, 400};
        canvas.rootPosition = {-200, -200}; // canvas space is not world space
    }
    void TearDown() override
    {
        CanvasUpdateRegistry::instance().Reset();
        ClipSourceRegistry::instance().Reset();
    }
    void Frame() { CanvasUpdateRegistry::instance().PerformUpdate(); }

    RectNode canvas{"canvas"};
};
}

TEST(ClipRectMathTest, IntersectionsAndCompoundRectangles)
{
    struct Case
    {
        Rect a, b, expected;
    };
    const Case cases[] = {
        {{0, 0, 100, 100}, {50, 25, 100, 100}, {50, 25, 50, 75}},
        {{0, 0, 100, 100}, {10, 10, 20, 20}, {10, 10, 20, 20}},
        {{0, 0, 100, 100}, {100, 0, 50, 50}, {100, 0, 0, 50}}, // touching: zero width
        {{0, 0, 100, 100}, {150, 0, 50, 50}, {0, 0, 0, 0}},
        {{-50, -50, 20, 20}, {-40, -60, 5, 100}, {-40, -50, 5, 20}},
    };
    for (const Case& c : cases)
        ExpectRect(ClipRectMath::IntersectRects(c.a, c.b), c.expected);
    bool valid = true;
    ExpectRect(ClipRectMath::CompoundClipRect({}, valid), {0, 0, 0, 0});
    EXPECT_FALSE(valid);
}

TEST_F(RectClipTest, NestedMasksClipToTheirIntersectionAndCullWhatIsOutside)
{
    RectNode outerNode("outer", &canvas), innerNode("inner", &outerNode);
    Place(outerNode, {20, 20, 200, 100}); // canvas 20..220 x 20..120
    Place(innerNode, {100, 0, 200, 300}); // canvas 120..320 x 20..320
    RectClipMask outer, inner;
    outerNode.AddComponent(outer);
    innerNode.AddComponent(inner);
    outer.OnEnable();
    inner.OnEnable();
    // Positions in the inner mask's space: the clip is inner x 0..100,
    // y 0..100.
    ClippedGraphic inside(&innerNode, {10, 10, 30, 30});
    ClippedGraphic across(&innerNode, {80, 50, 60, 80});
    ClippedGraphic outsideRight(&innerNode, {150, 10, 30, 30});
    ClippedGraphic outsideAbove(&innerNode, {10, 100, 30, 30}); // touches the edge only
    ClippedGraphic outsideTheMasks(&canvas, {300, 300, 10, 10});
    for (ClippedGraphic* g : {&inside, &across, &outsideRight, &outsideAbove, &outsideTheMasks})
        g->graphic.OnEnable();

    // Each graphic below registers with the nearest mask only.
    for (ClippedGraphic* g : {&inside, &across, &outsideRight, &outsideAbove})
        EXPECT_EQ(g->graphic.clipParent(), &inner);
    EXPECT_TRUE(inner.clipTargets().size() == 4 && outer.clipTargets().empty());
    EXPECT_EQ(outsideTheMasks.graphic.clipParent(), nullptr);
    // Registered before the first update: no usable clip yet, so culled.
    EXPECT_TRUE(inside.renderer.culled);

    Frame();
    // Canvas space: outer 20..220 x 20..120, inner 120..320 x 20..320.
    for (ClippedGraphic* g : {&inside, &across, &outsideRight, &outsideAbove})
    {
        EXPECT_TRUE(g->renderer.clipping);
        ExpectRect(g->renderer.clipRect, {120, 20, 100, 100});
    }
    EXPECT_FALSE(inside.renderer.culled);
    EXPECT_FALSE(across.renderer.culled); // partly inside: clipped, not culled
    EXPECT_TRUE(outsideRight.renderer.culled);
    EXPECT_TRUE(outsideAbove.renderer.culled); // touching is not overlapping
    EXPECT_EQ(inside.cullEvents, (std::vector<bool>{true, false}));
    EXPECT_EQ(outsideRight.cullEvents, std::vector<bool>{true});
    EXPECT_FALSE(outsideTheMasks.renderer.clipping);
    EXPECT_EQ(outsideTheMasks.renderer.clipCalls, 0);
    ExpectRect(across.graphic.CanvasSpaceRect(), {200, 70, 60, 80});

    // A graphic that has not moved keeps its flag; once moved it is tested.
    across.renderer.moved = false;
    across.node.anchoredPosition = {150, 50};
    Frame();
    EXPECT_FALSE(across.renderer.culled);
    across.renderer.moved = true;
    Frame();
    EXPECT_TRUE(across.renderer.culled);
    EXPECT_EQ(across.cullEvents, (std::vector<bool>{true, false, true}));
    // The same rectangle again is not handed out again.
    const int calls = inside.renderer.clipCalls;
    Frame();
    EXPECT_EQ(inside.renderer.clipCalls, calls);
}

TEST_F(RectClipTest, InactiveMaskInTheChainIsSkipped)
{
    RectNode top("top", &canvas), middle("middle", &top), bottom("bottom", &middle);
    Place(top, {0, 0, 300, 300});
    Place(middle, {50, 50, 50, 50});
    Place(bottom, {0, 0, 200, 200});
    RectClipMask topMask, middleMask, bottomMask;
    top.AddComponent(topMask);
    middle.AddComponent(middleMask);
    bottom.AddComponent(bottomMask);
    middleMask.enabled = false;
    topMask.OnEnable();
    bottomMask.OnEnable();
    ClippedGraphic g(&middle, {0, 0, 10, 10});
    g.graphic.OnEnable();
    EXPECT_EQ(g.graphic.clipParent(), &topMask); // the middle mask is off
    ClippedGraphic h(&bottom, {0, 0, 10, 10});
    h.graphic.OnEnable();
    Frame();
    // The bottom mask's chain skips the middle one: bottom ∩ top.
    ExpectRect(h.renderer.clipRect, {50, 50, 200, 200});
    ExpectRect(g.renderer.clipRect, {0, 0, 300, 300});
}

TEST_F(RectClipTest, DisablingTheOnlyMaskSwitchesClippingOff)
{
    RectNode maskNode("mask", &canvas);
    Place(maskNode, {0, 0, 100, 100});
    RectClipMask mask;
    maskNode.AddComponent(mask);
    mask.OnEnable();
    ClippedGraphic in(&maskNode, {10, 10, 10, 10}), out(&maskNode, {200, 10, 10, 10});
    in.graphic.OnEnable();
    out.graphic.OnEnable();
    Frame();
    ASSERT_TRUE(in.renderer.clipping);
    ASSERT_TRUE(out.renderer.culled);

    mask.SetEnabled(false);
    EXPECT_FALSE(in.renderer.clipping);
    EXPECT_FALSE(out.renderer.clipping);
    EXPECT_EQ(in.graphic.clipParent(), nullptr);
    EXPECT_TRUE(mask.clipTargets().empty());
    Frame();
    // Nobody unculls what was culled.
    EXPECT_TRUE(out.renderer.culled);
    EXPECT_FALSE(in.renderer.culled);

    // Enabled again, the graphics below find it at once.
    mask.SetEnabled(true);
    EXPECT_EQ(in.graphic.clipParent(), &mask);
    Frame();
    EXPECT_TRUE(in.renderer.clipping);
}

TEST_F(RectClipTest, LateTargetGetsTheCurrentRectangleAtOnce)
{
    RectNode maskNode("mask", &canvas);
    Place(maskNode, {5, 6, 70, 80});
    RectClipMask mask;
    maskNode.AddComponent(mask);
    mask.OnEnable();
    Frame();
    ClippedGraphic late(&maskNode, {0, 0, 10, 10});
    late.graphic.OnEnable();
    EXPECT_TRUE(late.renderer.clipping);
    ExpectRect(late.renderer.clipRect, {5, 6, 70, 80});
    EXPECT_FALSE(late.renderer.culled);
    EXPECT_TRUE(late.cullEvents.empty());
}

TEST_F(RectClipTest, ZeroCompoundRectangleSendsNoClipRectOnTheFirstUpdate)
{
    RectNode maskNode("mask", &canvas);
    Place(maskNode, {0, 0, 0, 0});
    RectClipMask mask;
    maskNode.AddComponent(mask);
    mask.OnEnable();
    ClippedGraphic g(&maskNode, {0, 0, 10, 10});
    g.graphic.OnEnable();
    const int calls = g.renderer.clipCalls;
    Frame();
    EXPECT_EQ(g.renderer.clipCalls, calls);
    EXPECT_TRUE(g.renderer.culled); // an invalid clip always culls
}

TEST_F(RectClipTest, RaycastsOutsideTheMaskDoNotReachBelow)
{
    RectNode maskNode("mask", &canvas);
    RectClipMask mask;
    maskNode.AddComponent(mask);
    mask.containsScreenPoint = [](Vector2 p, const EventCamera*)
    { return p.x >= 0 && p.x < 100 && p.y >= 0 && p.y < 100; };
    EXPECT_TRUE(mask.IsRaycastLocationValid({50, 50}));
    EXPECT_FALSE(mask.IsRaycastLocationValid({150, 50}));
    mask.enabled = false;
    EXPECT_TRUE(mask.IsRaycastLocationValid({150, 50}));
}
}

namespace KovexEngine::UI
{
TEST_F(RectClipTest, UnmaskableGraphicLeavesItsMaskAtTheNextClipParentUpdate)
{
    RectNode maskNode("mask", &canvas);
    Place(maskNode, {0, 0, 100, 100});
    RectClipMask mask;
    maskNode.AddComponent(mask);
    mask.OnEnable();
    ClippedGraphic g(&maskNode, {0, 0, 10, 10});
    g.graphic.OnEnable();
    Frame();
    g.graphic.set_maskable(false);
    EXPECT_EQ(g.graphic.clipParent(), &mask); // the setter leaves the clip parent
    g.graphic.RecalculateClipping();
    EXPECT_EQ(g.graphic.clipParent(), nullptr);
    EXPECT_FALSE(g.renderer.clipping);
    EXPECT_TRUE(mask.clipTargets().empty());
}
}

namespace KovexEngine::UI
{
// A graphic bound to an engine object sits on the mask tree only to find
// its masks: its rect, depth and activity stay the host's, which the
// engine fills in units of its own rect transform.
TEST_F(RectClipTest, GraphicPlacedInTheMaskTreeKeepsTheHostsRectDepthAndActivity)
{
    RectNode maskNode("mask", &canvas);
    Place(maskNode, {0, 0, 100, 100});
    RectClipMask mask;
    maskNode.AddComponent(mask);
    mask.OnEnable();
    RectNode node("graphic", &maskNode);
    Place(node, {150, 10, 30, 30}); // wholly outside the mask
    MaskRecordingRenderer renderer;
    MaskableGraphic graphic;
    graphic.host.renderer = &renderer;
    graphic.host.rect = {-5, -5, 10, 10};
    graphic.host.transformDepth = 7;
    graphic.PlaceInMaskTree(node);
    graphic.OnEnable();

    EXPECT_EQ(graphic.clipParent(), &mask);
    EXPECT_FALSE(graphic.host.markLayoutForRebuild) << "no layout of the tree's";
    Frame();
    EXPECT_TRUE(renderer.clipping);
    ExpectRect(renderer.clipRect, {0, 0, 100, 100});
    EXPECT_TRUE(renderer.culled) << "culled by its place in the tree";
    graphic.Rebuild(CanvasUpdate::PreRender);
    ExpectRect(graphic.host.rect, {-5, -5, 10, 10});
    EXPECT_EQ(graphic.TransformDepth(), 7);

    // Disabled on the engine's side, the node still active: inactive, it
    // leaves the mask.
    graphic.host.activeAndEnabled = false;
    EXPECT_FALSE(graphic.IsActive());
    graphic.OnDisable();
    EXPECT_EQ(graphic.clipParent(), nullptr);
    EXPECT_TRUE(mask.clipTargets().empty());
}
// A raw image (a video frame, a camera image) is a maskable graphic like
// the sprite image and the text: below a rect mask it registers with it,
// gets its rectangle and is culled wholly outside it.
TEST_F(RectClipTest, RawImagesAreClippedLikeEveryMaskableGraphic)
{
    RectNode maskNode("mask", &canvas), insideNode("inside", &maskNode), outsideNode("outside", &maskNode);
    Place(maskNode, {20, 20, 100, 100});
    Place(insideNode, {10, 10, 200, 50});  // runs out of the mask on the right
    Place(outsideNode, {150, 10, 30, 30}); // wholly outside
    RectClipMask mask;
    maskNode.AddComponent(mask);
    mask.OnEnable();
    MaskRecordingRenderer insideRenderer, outsideRenderer;
    RawImage inside, outside;
    inside.host.renderer = &insideRenderer;
    outside.host.renderer = &outsideRenderer;
    std::vector<MaskableGraphic*> maskables;
    for (Graphic* graphic : std::vector<Graphic*>{&inside, &outside})
        maskables.push_back(dynamic_cast<MaskableGraphic*>(graphic));
    ASSERT_NE(maskables[0], nullptr) << "a raw image takes part in masking and clipping";
    insideNode.AddComponent(*maskables[0]);
    outsideNode.AddComponent(*maskables[1]);
    maskables[0]->OnEnable();
    maskables[1]->OnEnable();
    Frame();

    EXPECT_EQ(maskables[0]->clipParent(), &mask);
    EXPECT_TRUE(insideRenderer.clipping);
    ExpectRect(insideRenderer.clipRect, {20, 20, 100, 100});
    EXPECT_FALSE(insideRenderer.culled);
    EXPECT_TRUE(outsideRenderer.culled);
}
}

namespace KovexEngine::UI
{
// The chain: every active rect mask from the mask's own object up, in
// component order, ending with the first object that carries a canvas.
TEST_F(RectClipTest, TheMaskChainRunsFromTheMaskUpToItsCanvasInComponentOrder)
{
    RectNode outer("outer", &canvas), nested("nested canvas", &outer), inner("inner", &nested);
    nested.hasCanvas = true;
    RectClipMask outerMask, nestedMask, firstOnInner, offOnInner, secondOnInner;
    outer.AddComponent(outerMask);
    nested.AddComponent(nestedMask);
    for (RectClipMask* m : {&firstOnInner, &offOnInner, &secondOnInner})
        inner.AddComponent(*m);
    offOnInner.enabled = false;
    std::vector<RectClipMask*> chain{&outerMask};
    MaskHierarchy::CollectClipMasks(secondOnInner, chain);
    EXPECT_EQ(chain, (std::vector<RectClipMask*>{&firstOnInner, &secondOnInner, &nestedMask}));
    MaskHierarchy::CollectClipMasks(offOnInner, chain);
    EXPECT_EQ(chain, (std::vector<RectClipMask*>{&firstOnInner, &secondOnInner, &nestedMask}))
        << "an inactive mask is not in its own chain";
    MaskHierarchy::CollectClipMasks(outerMask, chain);
    EXPECT_EQ(chain, (std::vector<RectClipMask*>{&outerMask}));
}

// The canvas rectangle: the bottom-left and top-right world corners in the
// canvas's space, which is not the topmost node's.
TEST_F(RectClipTest, CanvasRectIsTheRectsCornersInTheCanvassSpace)
{
    RectNode panel("panel", &canvas), inside("inside", &panel);
    Place(panel, {100, 40, 200, 120});
    Place(inside, {10, 20, 30, 50});
    CanvasRectConverter converter;
    ExpectRect(converter.GetCanvasRect(inside, &canvas), {110, 60, 30, 50});
    ExpectRect(converter.GetCanvasRect(inside, &panel), {10, 20, 30, 50});
    // Without a canvas the corners stay in the topmost node's space.
    ExpectRect(converter.GetCanvasRect(inside, nullptr), {-90, -140, 30, 50});
    RectClipMask mask;
    inside.AddComponent(mask);
    ExpectRect(mask.CanvasSpaceRect(), {110, 60, 30, 50});
}
}
