// Which state a style draws in, where image and text go inside the content
// rectangle, how control rectangles round, and the clip matrix.
#include <gtest/gtest.h>

#include "Runtime/IMGUI/Module/GUIState.h"
#include "Runtime/IMGUI/Module/GUIStyleDrawing.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Textures/Texture2D.h"
#include "tests/Runtime/IMGUI/IMGUITestSupport.h"

namespace
{
constexpr int kStyleDisplay = 4;

class GUIStyleTest : public IMGUITest
{
protected:
    // Deletes the textures while the base fixture's clock and time manager still exist. Googletest
    // builds a new fixture for each test, so made starts empty and need not be cleared.
    void TearDown() override
    {
        for (Object* object : made)
            DestroySingleObject(object);
        // The state belongs to the display, not to the fixture, and the flag test ends with
        // enabled at 0. Without this reset the next test would start with a disabled GUI.
        state.enabled = 1;
        IMGUITest::TearDown();
    }
    // Produces a texture just for its instance ID, which is what a style state stores as its
    // background. No pixels are set here, so it serves state selection and not drawing.
    int32_t Background()
    {
        auto* texture = dynamic_cast<Texture2D*>(
            Object::Produce(Texture2D::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        made.push_back(texture);
        return texture->GetInstanceID();
    }
    int StateIndex(const GUIStyle& style, bool hover, bool active, bool on, bool focus)
    {
        // Has to bind a reference: the index comes from pointer subtraction inside style.states,
        // which would be meaningless for a copy.
        const GUIStyleState& chosen = GUIStyles::GetStyleState(style, state, hover, active, on, focus);
        return int(&chosen - style.states);
    }

    GUIState& state = GetGUIState(kStyleDisplay);
    std::vector<Object*> made;
};

TEST_F(GUIStyleTest, TheStateFollowsTheFlagsAndOnlyStatesWithABackgroundCount)
{
    GUIStyle style;
    for (int i : {GUIStyle::kNormal, GUIStyle::kActive, GUIStyle::kFocused, GUIStyle::kOnNormal, GUIStyle::kOnHover})
        style.states[i].background = Background();
    // hover has no background: a hovered control draws normal.
    struct Case
    {
        const char* what;
        bool hover, active, on, focus;
        int enabled;
        int expected;
    };
    // Disabled ignores hover, active and focus, leaving normal or onNormal according to on. The
    // row with on and focus expects onHover although hover is false: onFocused has no background,
    // and onHover is taken ahead of onNormal, which has one too.
    const Case cases[] = {
        {"idle", false, false, false, false, 1, GUIStyle::kNormal},
        {"hover without a background", true, false, false, false, 1, GUIStyle::kNormal},
        {"pressed", true, true, false, false, 1, GUIStyle::kActive},
        {"active needs hover", false, true, false, false, 1, GUIStyle::kNormal},
        {"focused", false, false, false, true, 1, GUIStyle::kFocused},
        {"on and hovered", true, false, true, false, 1, GUIStyle::kOnHover},
        {"on, focused without onFocused", false, false, true, true, 1, GUIStyle::kOnHover},
        {"disabled pressed", true, true, false, true, 0, GUIStyle::kNormal},
        {"disabled on", true, true, true, true, 0, GUIStyle::kOnNormal},
    };
    for (const Case& c : cases)
    {
        state.enabled = c.enabled;
        EXPECT_EQ(StateIndex(style, c.hover, c.active, c.on, c.focus), c.expected) << c.what;
    }
    // On with nothing usable at all falls back to normal.
    GUIStyle bare;
    EXPECT_EQ(StateIndex(bare, true, true, true, true), GUIStyle::kNormal);
}

TEST_F(GUIStyleTest, ImageAndTextArePlacedByImagePositionAndAlignment)
{
    struct Case
    {
        const char* what;
        int imagePosition, alignment;
        Vector2f image, text;
        Rectf expectedImage, expectedText;
    };
    const Rectf content(10, 20, 40, 40);
    // A 100 by 50 image in the 40 by 40 content scales by min(40/100, 40/50) = 0.4 to 40 by 20.
    // The 20 spare pixels move it down by 10 for the middle row and by 20 for the lower one.
    // Beside the image, text starts at 10 + 10 + 1 = 21 and drops (10 - 8) / 2 = 1 to centre on
    // it. Text alone is centred at 20 + (40 - 8) / 2 = 36.
    const Case cases[] = {
        {"image only, shrunk to fit, upper left", 2, 0, {100, 50}, {0, 0}, {10, 20, 40, 20}, {}},
        {"image only, middle row", 2, 3, {100, 50}, {0, 0}, {10, 30, 40, 20}, {}},
        {"image only, lower row", 2, 6, {100, 50}, {0, 0}, {10, 40, 40, 20}, {}},
        {"image left of text, one pixel gap", 0, 0, {10, 10}, {20, 8}, {10, 20, 10, 10}, {21, 21, 20, 8}},
        {"image above text, centred", 1, 1, {10, 10}, {20, 8}, {25, 20, 10, 10}, {20, 30, 20, 8}},
        {"text only, centre", 3, 4, {10, 10}, {20, 8}, {}, {20, 36, 20, 8}},
        {"no image", 0, 0, {0, 0}, {20, 8}, {}, {10, 20, 20, 8}},
    };
    for (const Case& c : cases)
    {
        GUIStyle style;
        style.imagePosition = c.imagePosition;
        style.alignment = c.alignment;
        const GUIStyles::ContentLayout layout = GUIStyles::LayoutContent(style, content, c.image, c.text);
        auto flat = [](const Rectf& r) { return std::vector<float>{r.x, r.y, r.width, r.height}; };
        EXPECT_EQ(flat(layout.image), flat(c.expectedImage)) << c.what;
        EXPECT_EQ(flat(layout.text), flat(c.expectedText)) << c.what;
    }
}

TEST_F(GUIStyleTest, RectanglesRoundToPixelsAndFixedSizesWin)
{
    GUIStyle style;
    // The edges are rounded and the size is their difference: the right edge 40.7 becomes 41, so
    // the width is 41 - 10 = 31, where rounding 30.3 alone would give 30. The bottom edge 30.8
    // becomes 31, giving 31 - 21 = 10.
    const Rectf r = GUIStyles::RoundedRect(style, Rectf(10.4f, 20.6f, 30.3f, 10.2f));
    EXPECT_EQ(std::vector<float>({r.x, r.y, r.width, r.height}), std::vector<float>({10, 21, 31, 10}));
    style.fixedWidth = 50;
    style.fixedHeight = 8;
    const Rectf f = GUIStyles::RoundedRect(style, Rectf(0, 0, 30, 30));
    EXPECT_EQ(std::vector<float>({f.width, f.height}), std::vector<float>({50, 8}));
    // Both fixed: the measured size is the fixed one.
    GUIContent content;
    EXPECT_EQ(GUIStyles::CalcSize(style, state, content), Vector2f(50, 8));
}

TEST_F(GUIStyleTest, TheClipRectangleMapsOntoTheInnerTexelsOfTheClipTexture)
{
    SetGUIClipRect(Rectf(100, 50, 200, 100));
    const Matrix4x4f& m = GetGUIClipMatrix();
    // Applies the scale and offset of each axis. For x, 200 units span 0.875, so the scale is
    // 0.004375 and the offset 0.0625 - 100 * 0.004375 = -0.375.
    auto map = [&](float x, float y) { return Vector2f(m.Get(0, 0) * x + m.Get(0, 3), m.Get(1, 1) * y + m.Get(1, 3)); };
    EXPECT_EQ(map(100, 50), Vector2f(0.0625f, 0.0625f));
    EXPECT_EQ(map(300, 150), Vector2f(0.9375f, 0.9375f)); // texel 15's left edge: 1 - 1/16
    // A zero-width rectangle clips everything horizontally.
    SetGUIClipRect(Rectf(0, 0, 0, 10));
    EXPECT_TRUE(std::isinf(GetGUIClipMatrix().Get(0, 0)));
}
} // namespace
