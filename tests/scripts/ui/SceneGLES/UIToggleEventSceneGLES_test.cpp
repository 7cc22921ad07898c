// The value-events level booted by the player: the toggle's stored value
// event loads with its one persistent call, the marker's
// GameObject.SetActive bound to the event's value. The toggle starts on and
// the marker shown; a tap turns the toggle off and, through that call,
// hides the marker, which is no longer drawn (the canvases are drawn over
// black); a second tap turns it on and
// shows the marker again.
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "scripts/ui/SelectableComponents.h"
#include "scripts/ui/Toggle.h"
#include "tests/scripts/ui/SceneGLES/ValueEventsScene.h"

namespace KovexEngine::UI
{
namespace
{
using ValueEventsLevel::kMarker;
using ValueEventsLevel::kToggle;
using UIToggleEventSceneGLESTest = ValueEventsSceneTest;

TEST_F(UIToggleEventSceneGLESTest, ATapHidesTheMarkerThroughTheStoredCallAndTheNextShowsIt)
{
    Frame();
    auto* stored = Stored<ToggleObject>(ValueEventsLevel::kToggleName);
    ASSERT_NE(stored, nullptr);
    auto* toggle = dynamic_cast<Toggle*>(SelectableOf(stored));
    ASSERT_NE(toggle, nullptr) << "the level's toggle bound to its logic object";
    Kovex::GameObject* marker = Named(ValueEventsLevel::kMarkerName);
    ASSERT_NE(marker, nullptr);
    ExpectOneCallWithTheValue(stored->onValueChanged, reinterpret_cast<Object*>(GetOrCreateScriptingWrapper(marker)),
                              "SetActive");
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(marker->IsSelfActive());
    EXPECT_TRUE(Near(Middle(DrawFrame(), kMarker), ValueEventsLevel::kMarkerColour)) << "the marker drawn";

    Tap(At(kToggle, 0.5f, 0.5f));
    EXPECT_FALSE(toggle->isOn());
    EXPECT_FALSE(stored->m_IsOn);
    EXPECT_FALSE(marker->IsSelfActive()) << "the stored call ran with false";
    // The canvases are drawn over black: nothing there now.
    EXPECT_TRUE(Near(Middle(DrawFrame(), kMarker), Testing::Rgb{0, 0, 0})) << "the marker hidden";

    Tap(At(kToggle, 0.5f, 0.5f));
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(marker->IsSelfActive()) << "the stored call ran with true";
    EXPECT_TRUE(Near(Middle(DrawFrame(), kMarker), ValueEventsLevel::kMarkerColour));
}
}
}
