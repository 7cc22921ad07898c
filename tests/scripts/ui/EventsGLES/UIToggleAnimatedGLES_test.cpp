// The canvas-button level booted by the player: an animation writes its
// toggle's stored state and calls the component's hook, and the change goes
// through the toggle as a click's would.
#include "scripts/ui/Graphic.h"
#include "scripts/ui/Toggle.h"
#include "tests/scripts/ui/EventsGLES/UIButtonScene.h"

namespace KovexEngine::UI::Testing
{
namespace
{
// An animation writes the toggle's stored state and then calls the
// component's hook: the change goes through the toggle as a click's
// would, the callback told, the check mark faded in; written off again,
// the group that allows no switching off keeps it on and tells so.
TEST_F(UIButtonSceneGLESTest, AnAnimatedStoredStateGoesThroughTheToggle)
{
    Frame();
    auto* stored = reinterpret_cast<ToggleObject*>(BehaviourOn("Toggle", ToggleObject::zarvik_class));
    ASSERT_NE(stored, nullptr);
    auto* toggle = dynamic_cast<Toggle*>(SelectableOf(stored));
    ASSERT_NE(toggle, nullptr);
    ASSERT_NE(toggle->graphic, nullptr);
    ASSERT_FALSE(toggle->isOn());
    std::vector<bool> heard;
    toggle->onValueChanged.AddListener([&heard](bool isOn) { heard.push_back(isOn); });
    const auto checkAlpha = [toggle] { return toggle->graphic->host.renderer->GetColor().a; };
    EXPECT_FLOAT_EQ(checkAlpha(), 0.0f);

    stored->m_IsOn = true; // as the animation writes it
    Selectable_OnDidApplyAnimationProperties(stored, nullptr);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(stored->m_IsOn);
    EXPECT_EQ(heard, std::vector<bool>{true});
    for (int i = 0; i < 4; ++i)
        Frame();
    EXPECT_FLOAT_EQ(checkAlpha(), 1.0f) << "the check mark faded in";

    stored->m_IsOn = false;
    Selectable_OnDidApplyAnimationProperties(stored, nullptr);
    EXPECT_TRUE(toggle->isOn()) << "the group allows no switching off";
    EXPECT_TRUE(stored->m_IsOn);
    EXPECT_EQ(heard, (std::vector<bool>{true, true}));
}
}
}
