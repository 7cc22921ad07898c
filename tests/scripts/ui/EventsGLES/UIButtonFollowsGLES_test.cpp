// The canvas-button level booted by the player: the event side follows the
// engine's objects as they change.
#include "tests/scripts/ui/EventsGLES/UIButtonScene.h"

namespace KovexEngine::UI::Testing
{
namespace
{
// The event side follows the engine's objects: a button whose game object
// is inactive takes no clicks and takes them again once active; a button
// whose image is destroyed lets the image go (nothing left to tint), and a
// tap where it was hits nothing.
TEST_F(UIButtonSceneGLESTest, TheButtonFollowsItsEngineObject)
{
    using CanvasButtonLevel::kButton;
    Frame();
    Button* button = LoadedButton();
    ASSERT_NE(button, nullptr);
    int clicks = 0;
    button->onClick().AddListener([&clicks] { ++clicks; });
    Kovex::GameObject* object = Named("Button");
    ASSERT_NE(object, nullptr);
    ASSERT_NE(button->targetGraphic(), nullptr) << "the image on the button's object";

    object->SetActive(false);
    Tap(At(kButton, 0.5f, 0.5f));
    EXPECT_EQ(clicks, 0) << "inactive";
    object->SetActive(true);
    Tap(At(kButton, 0.5f, 0.5f));
    EXPECT_EQ(clicks, 1) << "active again";

    ZarvikObject* image = BehaviourOn("Button", ImageObject::zarvik_class);
    ASSERT_NE(image, nullptr);
    Object_DestroyImmediate(nullptr, reinterpret_cast<Object*>(image), false, nullptr);
    EXPECT_EQ(button->targetGraphic(), nullptr) << "the destroyed image let go";
    // With no graphic left nothing is hit: the canvas has no target there.
    Tap(At(kButton, 0.5f, 0.5f));
    EXPECT_EQ(clicks, 1);
}
}
}
