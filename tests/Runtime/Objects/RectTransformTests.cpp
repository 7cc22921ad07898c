/*
 * Checks how a RectTransform turns its anchors, pivot, size delta and anchored position into a
 * rectangle and a local position, and how a write to one side carries over to the other. The
 * helpers build transforms whose messages land in a shared call log, so the test that reads the
 * log clears it once its setup is done. Nodes are raw pointers, and each test ends by calling
 * DestroyHierarchy on its root transforms rather than on the children.
 */
#include <gtest/gtest.h>

#include "tests/Runtime/Objects/TransformTestSupport.h"

using Strings = std::vector<std::string>;

namespace
{
UI::RectTransform* MakeRect(const char* name, Transform* parent = nullptr)
{
    // The transform is created without a parent and attached after the cast. Keeping the local
    // position on attachment leaves the default layout values alone, so a new child starts centred
    // in its parent.
    UI::RectTransform* rect = AsRectTransform(MakeListenedTransform(name, nullptr, true));
    if (parent != nullptr)
        rect->SetParent(parent, kLocalPositionStays);
    return rect;
}

// GetRect is relative to the pivot, so x and y are minus the pivot times the size: a centred pivot
// on 100 x 100 gives -50, -50.
void ExpectRect(const Rectf& actual, const Rectf& expected)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.width, expected.width);
    EXPECT_FLOAT_EQ(actual.height, expected.height);
}

// A root RectTransform of 200 x 100 with the pivot at its centre.
UI::RectTransform* MakeCanvas()
{
    UI::RectTransform* canvas = MakeRect("Canvas");
    canvas->SetSizeDelta(Vector2f(200, 100));
    return canvas;
}
}

TEST(RectTransform, LayoutInsideParent)
{
    UI::RectTransform* root = MakeRect("Root");
    ExpectRect(root->GetRect(), Rectf(-50, -50, 100, 100));
    // With no parent rectangle to anchor to, the anchored position becomes the local position
    // unchanged.
    root->SetAnchoredPosition(Vector2f(7, -3));
    EXPECT_EQ(root->GetLocalPosition().x, 7.0f);
    EXPECT_EQ(root->GetLocalPosition().y, -3.0f);
    DestroyHierarchy(root);

    UI::RectTransform* canvas = MakeCanvas();
    UI::RectTransform* child = MakeRect("Child", canvas);
    ExpectRect(child->GetRect(), Rectf(-50, -50, 100, 100));
    EXPECT_EQ(child->GetLocalPosition(), Vector3f(0, 0, 0));

    // Anchors at opposite corners make the size the parent's size plus the size delta, here 200 x
    // 100 plus nothing. The centred pivot then puts the corner at -100, -50 and leaves the local
    // position at zero.
    child->SetAnchorMin(Vector2f(0, 0));
    child->SetAnchorMax(Vector2f(1, 1));
    child->SetSizeDelta(Vector2f(0, 0));
    ExpectRect(child->GetRect(), Rectf(-100, -50, 200, 100));
    EXPECT_EQ(child->GetLocalPosition(), Vector3f(0, 0, 0));
    DestroyHierarchy(canvas);
}

TEST(RectTransform, MovingLocalPositionMovesAnchoredPosition)
{
    UI::RectTransform* canvas = MakeCanvas();
    UI::RectTransform* child = MakeRect("Child", canvas);
    // Default anchors and pivot refer to the canvas centre, so a local x of 10 is an anchored x of
    // 10 too. The field is read directly to see what was stored.
    child->SetLocalPosition(Vector3f(10, 0, 0));
    EXPECT_FLOAT_EQ(child->m_AnchoredPosition.x, 10.0f);
    EXPECT_FLOAT_EQ(child->m_AnchoredPosition.y, 0.0f);
    DestroyHierarchy(canvas);
}

TEST(RectTransform, DimensionMessagesGoDeepestFirst)
{
    UI::RectTransform* canvas = MakeCanvas();
    UI::RectTransform* child = MakeRect("Child", canvas);
    UI::RectTransform* grandchild = MakeRect("Grandchild", child);
    // Stretching both levels passes the canvas's growth down: when its width goes from 200 to 300,
    // child and grandchild widen by 100 as well. With fixed anchors their sizes would stay the
    // same.
    for (UI::RectTransform* stretched : {child, grandchild})
    {
        stretched->SetAnchorMin(Vector2f(0, 0));
        stretched->SetAnchorMax(Vector2f(1, 1));
    }
    CallLog().clear();
    canvas->SetSizeDelta(Vector2f(300, 100));
    Strings dimensions;
    // Other messages can land in the same log, so only the dimension entries are compared, in the
    // order they came.
    for (const std::string& entry : CallLog())
        if (entry.find("OnRectTransformDimensionsChange") != std::string::npos)
            dimensions.push_back(entry);
    EXPECT_EQ(dimensions, (Strings{"Grandchild:OnRectTransformDimensionsChange",
                                   "Child:OnRectTransformDimensionsChange", "Canvas:OnRectTransformDimensionsChange"}));
    DestroyHierarchy(canvas);
}

TEST(RectTransform, ReparentKeepingWorldPositionKeepsSizeAndPlace)
{
    UI::RectTransform* small = MakeCanvas();
    UI::RectTransform* large = MakeRect("Large");
    large->SetSizeDelta(Vector2f(600, 400));
    large->SetAnchoredPosition(Vector2f(30, 20));
    UI::RectTransform* moved = MakeRect("Moved", small);
    moved->SetAnchorMin(Vector2f(0, 0));
    moved->SetAnchorMax(Vector2f(1, 1));
    moved->SetAnchoredPosition(Vector2f(5, 5));
    const Rectf before = moved->GetRect();
    const Vector3f world = moved->GetPosition();

    // The new parent sits at 30, 20, so staying at 5, 5 in the world takes a local position of
    // -25, -15. Stretched anchors gave 300 x 200 under the 200 x 100 canvas; holding that inside
    // 600 x 400 takes a size delta of -300 x -200.
    EXPECT_TRUE(moved->SetParent(large, kWorldPositionStays));
    EXPECT_FLOAT_EQ(moved->GetRect().width, before.width);
    EXPECT_FLOAT_EQ(moved->GetRect().height, before.height);
    EXPECT_TRUE(CompareApproximately(moved->GetPosition(), world, 1e-4f));
    DestroyHierarchy(small);
    DestroyHierarchy(large);
}

// A setter keeps the stored vector when each component is within the larger
// of 1e-6 of the larger magnitude and 8e-5 of it; one component beyond that
// stores the whole value. Every one of the five setters follows the rule.
TEST(RectTransform, SettersIgnoreChangesWithinTheComponentTolerance)
{
    struct Case
    {
        Vector2f stored;
        Vector2f value;
        bool kept;
    };
    const Case cases[] = {
        {{0, 0}, {5e-5f, 0}, true},           // below the absolute floor of 8e-5
        {{0, 0}, {6e-5f, 6e-5f}, true},       // both components below it
        {{0, 0}, {9e-5f, 0}, false},          // past the floor
        {{0, 0}, {1e-5f, 1e-4f}, false},      // one component past it is enough
        {{1000, 0}, {1000.0005f, 0}, true},   // 1e-6 of 1000 is 0.001
        {{1000, 0}, {1000.002f, 0}, false},   // past the relative tolerance
        {{-1000, 5}, {-1000.0005f, 5}, true}, // magnitudes, not signed values
    };
    using Setter = void (UI::RectTransform::*)(const Vector2f&);
    using Field = Vector2f UI::RectTransform::*;
    // Each setter is paired with the field it writes, so one loop can seed the field and read it
    // back without a getter.
    const std::pair<Setter, Field> members[] = {
        {&UI::RectTransform::SetAnchorMin, &UI::RectTransform::m_AnchorMin},
        {&UI::RectTransform::SetAnchorMax, &UI::RectTransform::m_AnchorMax},
        {&UI::RectTransform::SetAnchoredPosition, &UI::RectTransform::m_AnchoredPosition},
        {&UI::RectTransform::SetSizeDelta, &UI::RectTransform::m_SizeDelta},
        {&UI::RectTransform::SetPivot, &UI::RectTransform::m_Pivot},
    };
    UI::RectTransform* rect = MakeRect("Rect");
    for (const auto& [set, field] : members)
        for (const Case& c : cases)
        {
            // Written straight to the field, because the setter could ignore a starting value
            // close to what the previous case left.
            rect->*field = c.stored;
            (rect->*set)(c.value);
            // The comparison is exact and covers both components: for 1e-5, 1e-4 the x must be
            // stored too, although x alone is within the tolerance.
            const Vector2f expected = c.kept ? c.stored : c.value;
            EXPECT_EQ((rect->*field).x, expected.x) << c.value.x << ", " << c.value.y;
            EXPECT_EQ((rect->*field).y, expected.y) << c.value.x << ", " << c.value.y;
        }
    DestroyHierarchy(rect);
}
