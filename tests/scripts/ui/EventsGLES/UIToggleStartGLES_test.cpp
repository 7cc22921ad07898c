// The canvas-button level booted by the player: between the toggle's
// enabling and its start (the level's first frame) something else sets
// its check mark's alpha, and the toggle's start shows its own state
// again, at once.
#include "scripts/ui/Graphic.h"
#include "scripts/ui/Toggle.h"
#include "tests/scripts/ui/EventsGLES/UIButtonScene.h"

namespace KovexEngine::UI::Testing
{
namespace
{
TEST_F(UIButtonSceneGLESTest, TheToggleShowsItsStateAgainWhenItStarts)
{
    auto* stored = reinterpret_cast<ToggleObject*>(BehaviourOn("Toggle", ToggleObject::zarvik_class));
    ASSERT_NE(stored, nullptr);
    auto* toggle = dynamic_cast<Toggle*>(SelectableOf(stored));
    ASSERT_NE(toggle, nullptr) << "bound when the level enabled it";
    ASSERT_NE(toggle->graphic, nullptr);
    ASSERT_NE(toggle->graphic->host.renderer, nullptr);
    ASSERT_FALSE(toggle->isOn());
    CanvasRendererTarget& check = *toggle->graphic->host.renderer;
    EXPECT_FLOAT_EQ(check.GetColor().a, 0.0f) << "enabling showed the state";

    check.SetColor({1, 1, 1, 0.5f});
    Frame();
    EXPECT_FLOAT_EQ(check.GetColor().a, 0.0f) << "the start shows it again";
}
}
}
