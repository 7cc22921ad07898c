// Rect transforms from script code: the corners of the local rectangle (in
// the rectangle's plane and through the transform), placing against a
// parent edge, sizing with the current anchors, and the driven-properties
// event. The numbers are worked by hand from anchors, pivot and size.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Objects/Lifecycle/AddComponent.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/RectTransform.h"
#include "tests/Runtime/Objects/ObjectTestSupport.h"
#include "tests/scripts/engine/EngineScriptsFixture.h"
#include "tests/support/Log/LogCapture.h"

namespace KovexEngine
{
namespace
{
// Makes rect transforms on real native objects and keeps the objects in a list, so that a test
// needn't destroy what it made.
class RectTransformApiTest : public EngineScriptsTest
{
protected:
    // Returns the script object for the transform of a new, active native object. Activation comes
    // before wrapping, and the object is listed at once so that TearDown finds it even if a later
    // check fails.
    RectTransform* NewRect(const char* name)
    {
        Kovex::GameObject* native = CreateGameObject(name, {"RectTransform"});
        native->Activate();
        made.push_back(native);
        auto* rect = reinterpret_cast<RectTransform*>(GameObject_get_transform(Wrap(native), nullptr));
        // Backs up the cast above: the object must really carry the rect transform class. It is an
        // EXPECT because gtest's ASSERT macros can't be used in a function that returns a value.
        EXPECT_EQ(rect->klass, RectTransform::zarvik_class);
        return rect;
    }
    void TearDown() override
    {
        // Newest first, so a child made after its parent is destroyed before it. The base fixture
        // tears down last, once these objects are gone.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            DestroyObjectImmediateChecked(*it, false);
        EngineScriptsTest::TearDown();
    }
    // In order of creation: back() is the object of the latest NewRect call, which the
    // driven-properties test relies on.
    std::vector<Kovex::GameObject*> made;
};

// Centred anchors, so the rectangle is the size delta around the pivot.
void Place(RectTransform* rect, Vector2 size, Vector2 pivot)
{
    // With both anchors on one point the anchors span nothing, so sizeDelta is the whole size.
    // Every value is set, so calling Place again on the same transform leaves nothing of the
    // earlier call.
    RectTransform_set_anchorMin(rect, Vector2{0.5f, 0.5f}, nullptr);
    RectTransform_set_anchorMax(rect, Vector2{0.5f, 0.5f}, nullptr);
    RectTransform_set_anchoredPosition(rect, Vector2{0.0f, 0.0f}, nullptr);
    RectTransform_set_sizeDelta(rect, size, nullptr);
    RectTransform_set_pivot(rect, pivot, nullptr);
}

// The fill value marks the elements: one that still holds it after a call was not written.
ZarvikArray* Corners(int count, float fill)
{
    ZarvikArray* corners = zarvik_array_new(Vector3::zarvik_class, uintptr_t(count));
    for (int i = 0; i < count; ++i)
        zarvik::ArrayAt<Vector3>(corners, i) = Vector3{fill, fill, fill};
    return corners;
}

// The tolerance leaves room for float rounding in the corners that went through the transform.
void ExpectCorner(ZarvikArray* corners, int index, Vector3 expected)
{
    const Vector3& actual = zarvik::ArrayAt<Vector3>(corners, index);
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << "corner " << index;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << "corner " << index;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << "corner " << index;
}

TEST_F(RectTransformApiTest, LocalCornersRunClockwiseFromTheBottomLeft)
{
    RectTransform* rect = NewRect("Panel");
    Place(rect, Vector2{100, 50}, Vector2{0.5f, 0.5f});
    // The rectangle starts at minus pivot x size: -0.5 x 100 = -50 and -0.5 x 50 = -25.
    const Rect r = RectTransform_get_rect(rect, nullptr);
    EXPECT_FLOAT_EQ(r.x, -50);
    EXPECT_FLOAT_EQ(r.y, -25);
    EXPECT_FLOAT_EQ(r.width, 100);
    EXPECT_FLOAT_EQ(r.height, 50);

    // A longer array is accepted: the first four elements are written and the last two keep their
    // 7s.
    ZarvikArray* six = Corners(6, 7);
    RectTransform_GetLocalCorners(rect, six, nullptr);
    ExpectCorner(six, 0, Vector3{-50, -25, 0});
    ExpectCorner(six, 1, Vector3{-50, 25, 0});
    ExpectCorner(six, 2, Vector3{50, 25, 0});
    ExpectCorner(six, 3, Vector3{50, -25, 0});
    ExpectCorner(six, 4, Vector3{7, 7, 7});
    ExpectCorner(six, 5, Vector3{7, 7, 7});

    // A pivot at the bottom left puts the rectangle above and right of it.
    Place(rect, Vector2{100, 50}, Vector2{0, 0});
    ZarvikArray* four = Corners(4, 0);
    RectTransform_GetLocalCorners(rect, four, nullptr);
    ExpectCorner(four, 0, Vector3{0, 0, 0});
    ExpectCorner(four, 2, Vector3{100, 50, 0});
}

TEST_F(RectTransformApiTest, WorldCornersGoThroughTheTransform)
{
    RectTransform* rect = NewRect("Panel");
    Place(rect, Vector2{100, 50}, Vector2{0.5f, 0.5f});
    // Scale applies before position: the bottom left corner (-50, -25) becomes (-100, -75) and
    // then (-90, -55). The two scales differ, so swapped axes would show.
    Transform_set_position(rect, Vector3{10, 20, 5}, nullptr);
    Transform_set_localScale(rect, Vector3{2, 3, 1}, nullptr);
    ZarvikArray* corners = Corners(4, 0);
    RectTransform_GetWorldCorners(rect, corners, nullptr);
    ExpectCorner(corners, 0, Vector3{10 - 100, 20 - 75, 5});
    ExpectCorner(corners, 1, Vector3{10 - 100, 20 + 75, 5});
    ExpectCorner(corners, 2, Vector3{10 + 100, 20 + 75, 5});
    ExpectCorner(corners, 3, Vector3{10 + 100, 20 - 75, 5});
}

TEST_F(RectTransformApiTest, ShortOrMissingCornerArraysAreLoggedAndLeftAlone)
{
    RectTransform* rect = NewRect("Panel");
    Place(rect, Vector2{100, 50}, Vector2{0.5f, 0.5f});
    for (bool world : {false, true})
    {
        // A new capture for each pass, so the messages of the local pass don't count towards the
        // world pass.
        LogCapture capture;
        ZarvikArray* three = Corners(3, 9);
        (world ? RectTransform_GetWorldCorners : RectTransform_GetLocalCorners)(rect, three, nullptr);
        (world ? RectTransform_GetWorldCorners : RectTransform_GetLocalCorners)(rect, nullptr, nullptr);
        // One message for the short array and one for the null array.
        EXPECT_EQ(capture.Count(world ? "GetWorldCorners" : "GetLocalCorners"), 2u) << "world " << world;
        for (int i = 0; i < 3; ++i)
            ExpectCorner(three, i, Vector3{9, 9, 9});
    }
}

TEST_F(RectTransformApiTest, PlacingAgainstAParentEdgeSetsOneAxisOnly)
{
    // Worked for inset 10 and size 100: left with pivot 0.25 gives 10 + 100 x 0.25 = 35, and right
    // with the same pivot gives -10 - 0.75 x 100 = -85. The anchor is where both anchors must
    // collapse: 0 for a near edge, 1 for a far one.
    struct Case
    {
        int32_t edge;
        float pivot; // on the placed axis
        int axis;
        float anchor;
        float position;
    };
    // Near edges: inset + size x pivot; far edges: -inset - (1 - pivot) x size.
    const Case cases[] = {
        {kRectEdgeLeft, 0.5f, 0, 0, 60},
        {kRectEdgeRight, 0.5f, 0, 1, -60},
        {kRectEdgeLeft, 0.25f, 0, 0, 35},
        {kRectEdgeRight, 0.25f, 0, 1, -85},
        {kRectEdgeTop, 0.5f, 1, 1, -60},
        {kRectEdgeBottom, 0.5f, 1, 0, 60},
        {kRectEdgeBottom, 0.75f, 1, 0, 85},
        {kRectEdgeTop, 0.75f, 1, 1, -35},
        {7, 0.5f, 0, 0, 60}, // outside 0..3: like the left edge
    };
    RectTransform* rect = NewRect("Panel");
    for (const Case& c : cases)
    {
        // Each round starts from the same odd values, different on each axis, so no case can pass
        // on what the one before left behind.
        RectTransform_set_anchorMin(rect, Vector2{0.2f, 0.3f}, nullptr);
        RectTransform_set_anchorMax(rect, Vector2{0.6f, 0.7f}, nullptr);
        RectTransform_set_sizeDelta(rect, Vector2{11, 13}, nullptr);
        RectTransform_set_anchoredPosition(rect, Vector2{17, 19}, nullptr);
        // The pivot under test goes on the placed axis; the other axis stays at 0.5.
        RectTransform_set_pivot(rect, c.axis == 0 ? Vector2{c.pivot, 0.5f} : Vector2{0.5f, c.pivot}, nullptr);

        RectTransform_SetInsetAndSizeFromParentEdge(rect, c.edge, 10, 100, nullptr);

        const Vector2 min = RectTransform_get_anchorMin(rect, nullptr);
        const Vector2 max = RectTransform_get_anchorMax(rect, nullptr);
        const Vector2 size = RectTransform_get_sizeDelta(rect, nullptr);
        const Vector2 position = RectTransform_get_anchoredPosition(rect, nullptr);
        const int other = 1 - c.axis;
        // One row for each axis, holding anchor min, anchor max, size and position. The numbers
        // repeat the starting values set above and have to change with them.
        const float kept[2][4] = {{0.2f, 0.6f, 11, 17}, {0.3f, 0.7f, 13, 19}};
        auto at = [](Vector2 v, int axis) { return axis == 0 ? v.x : v.y; };
        EXPECT_FLOAT_EQ(at(min, c.axis), c.anchor) << "edge " << c.edge << " pivot " << c.pivot;
        EXPECT_FLOAT_EQ(at(max, c.axis), c.anchor) << "edge " << c.edge;
        EXPECT_FLOAT_EQ(at(size, c.axis), 100) << "edge " << c.edge;
        EXPECT_NEAR(at(position, c.axis), c.position, 1e-4f) << "edge " << c.edge << " pivot " << c.pivot;
        EXPECT_FLOAT_EQ(at(min, other), kept[other][0]) << "edge " << c.edge << ": the other axis stays";
        EXPECT_FLOAT_EQ(at(max, other), kept[other][1]) << "edge " << c.edge;
        EXPECT_FLOAT_EQ(at(size, other), kept[other][2]) << "edge " << c.edge;
        EXPECT_FLOAT_EQ(at(position, other), kept[other][3]) << "edge " << c.edge;
    }
}

TEST_F(RectTransformApiTest, SizingWithTheCurrentAnchorsSubtractsTheParentsSpan)
{
    RectTransform* parent = NewRect("Parent");
    Place(parent, Vector2{200, 80}, Vector2{0.5f, 0.5f});
    RectTransform* child = NewRect("Child");
    // The anchors span half of the parent on both axes: 0.25 to 0.75 in x and 0.5 to 1 in y.
    RectTransform_set_anchorMin(child, Vector2{0.25f, 0.5f}, nullptr);
    RectTransform_set_anchorMax(child, Vector2{0.75f, 1.0f}, nullptr);
    RectTransform_set_sizeDelta(child, Vector2{3, 4}, nullptr);

    // Without a rect-transform parent the parent's size is zero.
    RectTransform_SetSizeWithCurrentAnchors(child, 0, 120, nullptr);
    EXPECT_FLOAT_EQ(RectTransform_get_sizeDelta(child, nullptr).x, 120);

    Transform_SetParentKeeping(child, parent, false, nullptr);
    RectTransform_SetSizeWithCurrentAnchors(child, 0, 120, nullptr);
    // The asked size less the anchored share of the parent: 120 - 200 x 0.5 = 20. Height works the
    // same way below: 50 - 80 x 0.5 = 10.
    EXPECT_FLOAT_EQ(RectTransform_get_sizeDelta(child, nullptr).x, 120 - 200 * 0.5f);
    EXPECT_FLOAT_EQ(RectTransform_get_sizeDelta(child, nullptr).y, 4) << "the other axis stays";
    RectTransform_SetSizeWithCurrentAnchors(child, 1, 50, nullptr);
    EXPECT_FLOAT_EQ(RectTransform_get_sizeDelta(child, nullptr).y, 50 - 80 * 0.5f);
    // The way back: 200 x 0.5 from the anchors plus the delta of 20 is 120.
    EXPECT_FLOAT_EQ(RectTransform_get_rect(child, nullptr).width, 120) << "the engine derives the asked width";

    // An axis past y raises from the two-component indexer.
    bool raised = false;
    try
    {
        RectTransform_SetSizeWithCurrentAnchors(child, 2, 50, nullptr);
    }
    catch (const zarvik::ManagedException& exception)
    {
        // The class is compared by identity, so another managed exception leaves the flag false
        // and fails the test just as no exception does.
        raised = exception.exception()->header.klass == zarvik::corlib().index_out_of_range;
    }
    EXPECT_TRUE(raised);
}

// The recorder is a plain function with no object to write to, so its results go here. The test
// clears the list before each stage.
std::vector<RectTransform*> g_Reapplied;
// Shaped like the other static script methods: an unused target first and the method last.
void RecordReapplied(ZarvikObject*, RectTransform* driven, const ZarvikMethod*)
{
    g_Reapplied.push_back(driven);
}

TEST_F(RectTransformApiTest, DrivenPropertiesAreReappliedThroughTheEventWhenItIsSet)
{
    RectTransform* rect = NewRect("Driven");
    g_Reapplied.clear();
    // Raising the event with nobody listening must do nothing, not call through a null delegate.
    RectTransform_SendReapplyDrivenProperties(nullptr, rect, nullptr);
    EXPECT_TRUE(g_Reapplied.empty()) << "no handler: nothing happens";

    // A function-local static, so the recorder class is registered once even if the test body runs
    // again in the same process.
    static const ZarvikMethod* recorder = []
    {
        zarvik::ClassDef<ZarvikObject> klass(zarvik::register_image("Assembly-CSharp.dll"), "", "ReapplyRecorder");
        klass.static_method<&RecordReapplied>("Record");
        // Taken straight after the method is added, so last_method() is the recorder.
        const ZarvikMethod* method = klass.last_method();
        klass.done();
        return method;
    }();
    // The delegate's target is null because the recorder is static.
    auto* handler = reinterpret_cast<ReapplyDrivenProperties*>(
        zarvik::NewDelegate(ReapplyDrivenProperties::zarvik_class, nullptr, recorder));
    RectTransform_add_reapplyDrivenProperties(nullptr, handler, nullptr);
    RectTransform_SendReapplyDrivenProperties(nullptr, rect, nullptr);
    RectTransform_remove_reapplyDrivenProperties(nullptr, handler, nullptr);
    RectTransform_SendReapplyDrivenProperties(nullptr, rect, nullptr);
    EXPECT_EQ(g_Reapplied, std::vector<RectTransform*>{rect}) << "once, while the handler was added";
    // Removing the last handler brings the field back to null, the state the first send was tried
    // in.
    EXPECT_EQ(GetRectTransformStatics().reapplyDrivenProperties, nullptr);

    // The engine asks for it when the rectangle wakes and when it is
    // deactivated.
    g_Reapplied.clear();
    RectTransform_add_reapplyDrivenProperties(nullptr, handler, nullptr);
    // The cast holds because NewRect builds its objects with a RectTransform, and back() is the
    // one made above.
    auto& native = static_cast<UI::RectTransform&>(*made.back()->GetTransform());
    native.AwakeAfterLoad(0);
    made.back()->Deactivate(0);
    // The event is static and outlives the test. Removing the handler here keeps the teardown and
    // later tests from calling it.
    RectTransform_remove_reapplyDrivenProperties(nullptr, handler, nullptr);
    // One entry from waking and one from deactivating, both for the same transform.
    EXPECT_EQ(g_Reapplied, (std::vector<RectTransform*>{rect, rect}));
}
}
}
