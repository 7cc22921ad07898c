// The layout level (tests/support/UIScene) booted with graphics on
// llvmpipe: its label, a Text at (10, 120) whose content size fitter gives
// it its preferred width, the width its string takes in the built-in font
// at size 16. Its glyphs are drawn inside that width, from the left edge
// (it is aligned middle left) to within a few pixels of the right one.
// Its string set twice as long, its layout is asked for again: the label
// is as wide as the longer string by the next frame, about twice as wide.
#include <algorithm>
#include <string>

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/Behaviour.h"
#include "scripts/ui/GraphicComponents.h"
#include "scripts/ui/LayoutComponents.h"
#include "scripts/ui/Text.h"
#include "tests/scripts/ui/SceneGLES/LayoutScene.h"

namespace KovexEngine::UI
{
namespace
{
using namespace LayoutLevel;

class UILayoutTextFitterSceneGLESTest : public LayoutSceneTest
{
protected:
    // The columns of the label's lit pixels (brighter than the black the
    // frame is drawn over) in its rows: the first and one past the last.
    static std::pair<int, int> LitColumns(const std::vector<uint8_t>& pixels)
    {
        int first = kScreenWidth, end = 0;
        for (int y = int(kLabel.y); y < int(kLabel.y + kLabel.height); ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                if (PixelAt(pixels, x, y)[0] > 128)
                {
                    first = std::min(first, x);
                    end = std::max(end, x + 1);
                }
        return {first, end};
    }
};

TEST_F(UILayoutTextFitterSceneGLESTest, TheLabelIsAsWideAsItsStringAndFollowsIt)
{
    Frame();
    auto* text = dynamic_cast<Text*>(GraphicOf(Stored<TextObject>(kLabelName)));
    ASSERT_NE(text, nullptr);
    RectTransform* rect = RectTransformOf(Component_get_transform(Stored<TextObject>(kLabelName), nullptr));
    ASSERT_NE(rect, nullptr);
    const float width = RectTransform_get_sizeDelta(rect, nullptr).x;
    EXPECT_FLOAT_EQ(width, text->preferredWidth());
    EXPECT_GT(width, 30) << "six glyphs of size 16";
    EXPECT_FLOAT_EQ(RectTransform_get_sizeDelta(rect, nullptr).y, kLabel.height) << "its height left as it was";

    std::vector<uint8_t> drawn = DrawFrame();
    ASSERT_EQ(drawn.size(), size_t(kScreenWidth) * kScreenHeight * 4);
    const auto [first, end] = LitColumns(drawn);
    EXPECT_GE(first, int(kLabel.x));
    EXPECT_LE(first, int(kLabel.x) + 3);
    EXPECT_LE(end, int(kLabel.x + width) + 1);
    EXPECT_GE(end, int(kLabel.x + width) - 4);

    text->set_text(std::string(kLabelText) + kLabelText);
    Frame();
    const float longer = RectTransform_get_sizeDelta(rect, nullptr).x;
    EXPECT_FLOAT_EQ(longer, text->preferredWidth());
    EXPECT_NEAR(longer, 2 * width, 2);
    drawn = DrawFrame();
    EXPECT_LE(LitColumns(drawn).second, int(kLabel.x + longer) + 1);
    EXPECT_GE(LitColumns(drawn).second, int(kLabel.x + longer) - 4);
}

// A script's selector of the preferred width: the source's own property,
// as its class implements the interface (its fourth slot).
float SelectPreferredWidth(ZarvikObject*, LayoutSizeSourceObject* source, const ZarvikMethod*)
{
    const ZarvikMethod* declared = zarvik_interface_method(LayoutSizeSourceObject::zarvik_class, 3, source);
    ZarvikException* thrown = nullptr;
    ZarvikObject* width =
        zarvik_runtime_invoke(zarvik_object_get_virtual_method(source, declared), source, nullptr, &thrown);
    return thrown == nullptr ? *static_cast<float*>(zarvik_object_unbox(width)) : -2;
}

LayoutValueSelector* PreferredWidthSelector()
{
    static const ZarvikMethod* select = []
    {
        zarvik::ClassDef<ZarvikObject> klass(zarvik::register_image("Assembly-CSharp.dll"), "", "WidthSelector");
        klass.static_method<&SelectPreferredWidth>("Select");
        const ZarvikMethod* method = klass.last_method();
        klass.done();
        return method;
    }();
    return reinterpret_cast<LayoutValueSelector*>(
        zarvik::NewDelegate(LayoutValueSelector::zarvik_class, nullptr, select));
}

// The label's rect resolved through a script's selector: a layout element
// given a preferred width of 50 (priority 1) wins over the text's own
// width (priority 0) and is the source; unset (-1) or disabled, it is
// skipped and the text's width stands with the text as the source.
TEST_F(UILayoutTextFitterSceneGLESTest, AScriptResolvesTheLabelsWidthFromItsSources)
{
    Frame();
    auto* textObject = Stored<TextObject>(kLabelName);
    auto* text = dynamic_cast<Text*>(GraphicOf(textObject));
    ASSERT_NE(text, nullptr);
    RectTransform* rect = RectTransformOf(Component_get_transform(textObject, nullptr));
    const float textWidth = text->preferredWidth();
    ASSERT_GT(textWidth, 50) << "six glyphs of size 16";
    EXPECT_FLOAT_EQ(Text_get_preferredWidth(textObject, nullptr), textWidth);
    EXPECT_EQ(Text_get_layoutPriority(textObject, nullptr), 0);

    auto* element = GameObject_AddComponentT<LayoutElementObject>(Component_get_gameObject(rect, nullptr));
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(LayoutElement_get_layoutPriority(element, nullptr), 1);
    LayoutElement_set_preferredWidth(element, 50, nullptr);
    LayoutValueSelector* selector = PreferredWidthSelector();
    LayoutSizeSourceObject* source = nullptr;
    EXPECT_FLOAT_EQ(LayoutQueries_ResolveLayoutValueWithSource(nullptr, rect, selector, 0, &source, nullptr), 50);
    EXPECT_EQ(static_cast<void*>(source), static_cast<void*>(element));
    EXPECT_FLOAT_EQ(LayoutQueries_ResolveLayoutValue(nullptr, rect, selector, 0, nullptr), 50);

    LayoutElement_set_preferredWidth(element, -1, nullptr);
    EXPECT_FLOAT_EQ(LayoutQueries_ResolveLayoutValueWithSource(nullptr, rect, selector, 0, &source, nullptr),
                    textWidth);
    EXPECT_EQ(static_cast<void*>(source), static_cast<void*>(textObject));

    LayoutElement_set_preferredWidth(element, 50, nullptr);
    Behaviour_set_enabled(element, false, nullptr);
    EXPECT_FLOAT_EQ(LayoutQueries_ResolveLayoutValueWithSource(nullptr, rect, selector, 0, &source, nullptr), textWidth)
        << "a disabled element is skipped";
    EXPECT_EQ(static_cast<void*>(source), static_cast<void*>(textObject));

    EXPECT_FLOAT_EQ(LayoutQueries_ResolveLayoutValueWithSource(nullptr, nullptr, selector, 7, &source, nullptr), 0)
        << "a null rect yields 0";
    EXPECT_EQ(source, nullptr);
}
}
}
