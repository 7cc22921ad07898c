// The layout level (tests/support/UIScene) booted with graphics on
// llvmpipe: its label, a Text at (10, 120) whose content size fitter gives
// it its preferred width, the width its string takes in the built-in font
// at size 16. Its glyphs are drawn inside that width, from the left edge
// (it is aligned middle left) to within a few pixels of the right one.
// Its string set twice as long, its layout is asked for again: the label
// is as wide as the longer string by the next frame, about twice as wide.
#include <algorithm>
#include <string>

#include "scripts/ui/GraphicComponents.h"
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
}
}
