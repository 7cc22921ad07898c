// The canvas component: its defaults, the root RectTransform it drives for
// the screen and the camera, its place among the root canvases and in its
// parent's nested list, the lookups through the parent chain, and the UI
// system's frame steps in the player loop's hook slots.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/UI/UISystem.h"
#include "tests/Runtime/UI/UITestSupport.h"

namespace
{
using CanvasTest = UITest;

// Dereferences without a null check, so it is meant for canvases from MakeCanvas, whose object is
// created with a RectTransform.
UI::RectTransform& RectOf(UI::Canvas& canvas)
{
    return *canvas.GetRectTransform();
}

TEST_F(CanvasTest, ANewCanvasRendersInTheWorldWithTheDefaultValues)
{
    // Nothing is set after MakeCanvas, so apart from the mode passed in, the values read below are
    // the component's own defaults.
    UI::Canvas* canvas = MakeCanvas(UI::kWorldSpace);
    EXPECT_EQ(canvas->GetRenderMode(), UI::kWorldSpace);
    EXPECT_EQ(canvas->GetPlaneDistance(), 100.0f);
    EXPECT_EQ(canvas->GetScaleFactor(), 1.0f);
    EXPECT_EQ(canvas->GetReferencePixelsPerUnit(), 100.0f);
    EXPECT_TRUE(canvas->IsRootCanvas());
    EXPECT_TRUE(UI::GetUISystem()->Contains(canvas));
}

// The screen here is 1024 x 768. At scale 2 the size is 1024 / 2 by 768 / 2 = 512 x 384, which the
// local scale of 2 stretches back over the whole screen. The anchored position is the screen's
// centre in pixels and is not divided by the scale; it equals the size here only because the
// factor is 2.
TEST_F(CanvasTest, AnOverlayCanvasAtScaleTwoIsHalfTheScreenTimesTwo)
{
    UI::Canvas* canvas = MakeCanvas(UI::kScreenSpaceOverlay);
    // A unit quaternion (0.36 + 0.64 = 1) that differs from identity, so the last check shows that
    // the canvas overwrites a rotation set from outside.
    RectOf(*canvas).SetLocalRotation(Quaternionf(0, 0.6f, 0, 0.8f));
    // No explicit update follows, so the setter has to be enough for the rect to show the new
    // scale.
    canvas->SetScaleFactor(2);
    const UI::RectTransform& rect = RectOf(*canvas);
    EXPECT_EQ(rect.m_SizeDelta, Vector2f(512, 384));
    EXPECT_EQ(rect.GetLocalScale(), Vector3f(2, 2, 2));
    EXPECT_EQ(rect.m_AnchoredPosition, Vector2f(512, 384));
    EXPECT_EQ(rect.m_AnchorMin, Vector2f(0, 0));
    EXPECT_EQ(rect.m_AnchorMax, Vector2f(0, 0));
    EXPECT_EQ(rect.m_Pivot, Vector2f(0.5f, 0.5f));
    EXPECT_EQ(rect.GetRotation(), Quaternionf::identity());
}

TEST_F(CanvasTest, TheScaleFactorIsClampedAndNaNIgnored)
{
    UI::Canvas* canvas = MakeCanvas(UI::kScreenSpaceOverlay);
    canvas->SetScaleFactor(0);
    EXPECT_FLOAT_EQ(canvas->GetScaleFactor(), 0.0001f);
    canvas->SetScaleFactor(std::nanf(""));
    EXPECT_FLOAT_EQ(canvas->GetScaleFactor(), 0.0001f);
    // The pixels per unit share the scale factor's lower bound: -5 comes out as 0.0001, just as 0
    // did above.
    canvas->SetReferencePixelsPerUnit(-5);
    EXPECT_FLOAT_EQ(canvas->GetReferencePixelsPerUnit(), 0.0001f);
}

TEST_F(CanvasTest, ACameraCanvasIsScaledToThePerspectiveCamerasPlane)
{
    Camera* camera = Get<Camera>(MakeGameObject({"Camera"}));
    camera->SetFov(60);
    UI::Canvas* canvas = MakeCanvas(UI::kScreenSpaceCamera);
    canvas->SetCamera(camera);
    // MakeCanvas updated the rect before the camera was known, so it has to be updated again
    // before scale and position are read.
    UI::Canvas::UpdateCanvasRectTransform(*canvas, true);
    const float height = camera->GetScreenViewportRect().height;
    ASSERT_EQ(height, 768.0f);
    // The visible height at distance d is 2 * d * tan(fov / 2). With the default plane distance of
    // 100 and half of 60 degrees that is about 115.47 units, and spread over 768 pixels it gives a
    // scale of about 0.15035 per canvas unit.
    const float expected = 2.0f * 100.0f * std::tan(30.0f * 3.1415927f / 180.0f) / 768.0f;
    EXPECT_NEAR(RectOf(*canvas).GetLocalScale().x, expected, 1e-7f);
    // The size stays in pixels; the local scale alone fits the canvas to the plane.
    EXPECT_EQ(RectOf(*canvas).m_SizeDelta, Vector2f(1024, 768));
    // Placed on the plane 100 units in front of the camera.
    EXPECT_NEAR(RectOf(*canvas).GetPosition().z, 100.0f, 1e-4f);
}

// The mode asked for is kept apart from the effective one: with no camera set the canvas falls
// back to overlay, so its rect takes the full screen at scale 1.
TEST_F(CanvasTest, ACameraCanvasWithoutItsCameraIsAnOverlay)
{
    UI::Canvas* canvas = MakeCanvas(UI::kScreenSpaceCamera);
    EXPECT_EQ(canvas->GetEffectiveRenderMode(), UI::kScreenSpaceOverlay);
    UI::Canvas::UpdateCanvasRectTransform(*canvas, true);
    EXPECT_EQ(RectOf(*canvas).m_SizeDelta, Vector2f(1024, 768));
    EXPECT_EQ(RectOf(*canvas).GetLocalScale(), Vector3f(1, 1, 1));
}

TEST_F(CanvasTest, OverlayCanvasesDrawInSortingOrderWhateverTheirEnableOrder)
{
    // Each canvas joins the UI system with its order already set.
    auto overlay = [&](int16_t order)
    {
        UI::Canvas* canvas = MakeCanvas(UI::kScreenSpaceOverlay);
        // MakeCanvas returns an enabled canvas that is already in the list. Taking it out while
        // the order changes makes the insertion on enabling decide its place, not the re-sort that
        // SetSortingOrder does on a listed canvas.
        canvas->SetEnabled(false);
        canvas->SetSortingOrder(order);
        canvas->SetEnabled(true);
        return canvas;
    };
    UI::Canvas* five = overlay(5);
    UI::Canvas* minusThree = overlay(-3);
    UI::Canvas* alsoFive = overlay(5);
    // A reference to the live list, not a copy, so the last check sees the order after every later
    // change.
    const dynamic_array<UI::Canvas*>& list = UI::GetUISystem()->GetCanvases();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], minusThree);
    // Equal orders keep the order of enabling: 5, -3, 5 becomes -3, first 5, second 5.
    EXPECT_EQ(list[1], five);
    EXPECT_EQ(list[2], alsoFive);
    EXPECT_EQ(minusThree->GetRenderOrder(), 0);
    EXPECT_EQ(alsoFive->GetRenderOrder(), 2);

    // A canvas enabled later goes before the first with a greater order.
    alsoFive->SetEnabled(false);
    // With the second 5 disabled the list is -3, 5. The 0 goes in before the 5, so its index is 1
    // and the length is 3 again.
    UI::Canvas* zero = overlay(0);
    EXPECT_EQ(UI::GetUISystem()->GetRenderOrder(zero), 1);
    EXPECT_EQ(alsoFive->GetRenderOrder(), 3); // absent: the list's length

    // Changing an order re-sorts the list.
    minusThree->SetSortingOrder(9);
    EXPECT_EQ(list.back(), minusThree);
}

// A nested canvas is held either in its parent's nested list or in the UI system's list, and the
// override flag moves it between the two.
TEST_F(CanvasTest, ANestedCanvasDrawsInItsParentUnlessItOverridesSorting)
{
    UI::Canvas* root = MakeCanvas(UI::kScreenSpaceOverlay);
    root->SetSortingOrder(7);
    root->SetScaleFactor(3);
    // Made as a world canvas, yet its effective mode below is the root's overlay: a nested
    // canvas's own mode does not count.
    UI::Canvas* nested = MakeCanvas(UI::kWorldSpace, &TransformOf(*root));
    EXPECT_EQ(nested->GetParentCanvas(), root);
    EXPECT_FALSE(UI::GetUISystem()->Contains(nested));
    ASSERT_EQ(root->GetNestedCanvases().size(), 1u);
    EXPECT_EQ(root->GetNestedCanvases()[0], nested);
    EXPECT_EQ(nested->GetRootCanvas(), root);
    EXPECT_EQ(nested->GetEffectiveRenderMode(), UI::kScreenSpaceOverlay);

    // Without override, its own order is ignored and the root's is read.
    nested->SetSortingOrder(-20);
    EXPECT_EQ(nested->GetOwnSortingOrder(), 0);
    EXPECT_EQ(nested->GetSortingOrder(), 7);

    nested->SetOverrideSorting(true);
    EXPECT_TRUE(UI::GetUISystem()->Contains(nested));
    EXPECT_TRUE(root->GetNestedCanvases().empty());
    // Set a second time because the -20 given before the override was dropped and left the own
    // order at 0.
    nested->SetSortingOrder(-20);
    EXPECT_EQ(nested->GetSortingOrder(), -20);
    // The list now holds both canvases, and -20 sorts before the root's 7.
    EXPECT_EQ(UI::GetUISystem()->GetCanvases()[0], nested);
    // Still its parent's for scale, pixel snapping and render mode.
    EXPECT_EQ(nested->GetScaleFactor(), 3.0f);
    EXPECT_EQ(nested->GetEffectiveRenderMode(), UI::kScreenSpaceOverlay);
    EXPECT_EQ(nested->GetSortingRoot(), nested);

    nested->SetOverrideSorting(false);
    EXPECT_FALSE(UI::GetUISystem()->Contains(nested));
    EXPECT_EQ(root->GetNestedCanvases().size(), 1u);
}

TEST_F(CanvasTest, NestedCanvasesSortByOrderThenPlaceInTheParent)
{
    UI::Canvas* root = MakeCanvas(UI::kWorldSpace);
    UI::Canvas* a = MakeCanvas(UI::kWorldSpace, &TransformOf(*root));
    UI::Canvas* b = MakeCanvas(UI::kWorldSpace, &TransformOf(*root));
    a->SetOrderInParent(1);
    b->SetOrderInParent(0);
    EXPECT_TRUE(UI::Canvas::CompareNested(b, a));
    EXPECT_FALSE(UI::Canvas::CompareNested(a, b));
    // Not yet placed: never before, always after.
    a->SetOrderInParent(-1);
    // Compared as plain numbers -1 would come before 0, so both directions are checked: an
    // unplaced canvas must sort last.
    EXPECT_FALSE(UI::Canvas::CompareNested(a, b));
    EXPECT_TRUE(UI::Canvas::CompareNested(b, a));
}

TEST_F(CanvasTest, TheUISystemFillsThePlayerLoopsUIHookSlots)
{
    struct Slot
    {
        int index;
        PlayerLoopHook hook;
    };
    const Slot slots[] = {
        {kUIBeforeRenderHook, &UI::UISystem::EmitWorldSpaceCanvases},
        {kUIBeforeRenderJobsHook, &UI::UISystem::EmitCameraSpaceCanvases},
        {kUIDisplayHook, &UI::UISystem::DrawScreenSpaceOverlay},
        {kUIBatchUpdateHook, &UI::UISystem::UpdateCanvasRectTransforms},
        {kUIBatchSyncHook, &UI::UISystem::PlaceCameraCanvases},
        {kUIWillRenderCanvasesHook, &UI::UISystem::WillRenderCanvases},
    };
    for (const Slot& slot : slots)
        EXPECT_EQ(GetPlayerLoopHooks()[slot.index], slot.hook) << GetPlayerLoopHookName(slot.index);
}

// Slot 16 runs the managed rebuild first: what it sets on a renderer is in
// the canvas records after the same step.
UI::CanvasRenderer* g_Rebuilt = nullptr;
// The callback takes no argument, so the renderer it changes reaches it through the global; with
// none set it does nothing.
void RebuildSetsRed()
{
    if (g_Rebuilt != nullptr)
        g_Rebuilt->SetColor(ColorRGBAf(1, 0, 0, 1));
}

TEST_F(CanvasTest, WillRenderCanvasesRunsTheManagedRebuildBeforeTheRecordsAreSynced)
{
    UI::Canvas* canvas = MakeCanvas(UI::kScreenSpaceOverlay);
    Kovex::Material* material = MakeUIMaterial("UI/Test");
    g_Rebuilt = MakeImage(TransformOf(*canvas), Rectf(0, 0, 10, 10), material);
    UI::SetWillRenderCanvasesCallback(&RebuildSetsRed);
    CallPlayerLoopHook(kUIWillRenderCanvasesHook);
    // Unset before the first ASSERT, which leaves the test early on failure, so that later frames
    // do not call it.
    UI::SetWillRenderCanvasesCallback(nullptr);
    // The build may still be running on jobs, so the records are read only after waiting for it.
    UI::CanvasBatchBuilder::Wait(canvas->GetBatchData());
    const UI::CanvasRenderData& data = canvas->GetRenderData();
    ASSERT_EQ(data.records.size(), 1u);
    EXPECT_EQ(data.records[0].color, ColorRGBAf(1, 0, 0, 1));
    g_Rebuilt = nullptr;
}
} // namespace
