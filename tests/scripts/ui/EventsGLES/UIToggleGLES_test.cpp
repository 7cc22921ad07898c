// The canvas-button level booted by the player: its toggle, bound with its
// stored group and check mark, turns on at a tap (the stored field follows
// and the check mark fades in over the frames after) and stays on at the
// next, its group allowing no switching off.
#include "tests/scripts/ui/EventsGLES/UIButtonScene.h"
#include "scripts/ui/Toggle.h"

namespace KovexEngine::UI::Testing
{
namespace
{
TEST_F(UIButtonSceneGLESTest, ATapTurnsTheToggleOnAndItsGroupKeepsItOn)
{
    using CanvasButtonLevel::kCheck;
    using CanvasButtonLevel::kToggle;
    Frame();
    auto* stored = reinterpret_cast<ToggleObject*>(BehaviourOn("Toggle", ToggleObject::zarvik_class));
    ASSERT_NE(stored, nullptr);
    auto* toggle = dynamic_cast<Toggle*>(SelectableOf(stored));
    ASSERT_NE(toggle, nullptr) << "the level's toggle bound to its logic object";
    ASSERT_NE(toggle->group(), nullptr) << "its stored group";
    ASSERT_NE(toggle->graphic, nullptr) << "its stored check mark";
    EXPECT_FALSE(toggle->isOn());
    std::vector<bool> heard;
    toggle->onValueChanged.AddListener([&heard](bool isOn) { heard.push_back(isOn); });

    // The check mark's middle, as fractions of the screen.
    const Area check{kToggle.xMin + (kToggle.xMax - kToggle.xMin) * kCheck.xMin,
                     kToggle.yMin + (kToggle.yMax - kToggle.yMin) * kCheck.yMin,
                     kToggle.xMin + (kToggle.xMax - kToggle.xMin) * kCheck.xMax,
                     kToggle.yMin + (kToggle.yMax - kToggle.yMin) * kCheck.yMax};
    std::vector<uint8_t> off = DrawFrame();
    ASSERT_FALSE(off.empty());
    EXPECT_TRUE(Near(Middle(off, check), CanvasButtonLevel::kToggleColour, 4))
        << "no check mark while off " << Text(Middle(off, check));

    Tap(At(kToggle, 0.5f, 0.5f));
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(stored->m_IsOn) << "the stored field follows";
    EXPECT_EQ(heard, std::vector<bool>{true});
    // The check mark fades in over 0.1 s of unscaled time: three frames of
    // a thirtieth of a second, then one more.
    for (int i = 0; i < 4; ++i)
        Frame();
    std::vector<uint8_t> on = DrawFrame();
    EXPECT_TRUE(Near(Middle(on, check), CanvasButtonLevel::kCheckColour, 4))
        << "the check mark while on " << Text(Middle(on, check));

    Tap(At(kToggle, 0.5f, 0.5f));
    EXPECT_TRUE(toggle->isOn()) << "the group allows no switching off";
    EXPECT_TRUE(stored->m_IsOn);
}
}
}
