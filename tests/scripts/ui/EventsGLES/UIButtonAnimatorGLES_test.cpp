// The canvas-button level booted by the player, its button's transition set
// to Animation and an Animator on the button's object playing a controller
// whose Idle state goes to Pressed on the trigger "Pressed": a tap on the
// button fires the selectable's triggers on that Animator through the
// engine assembly's Animator calls, the pressed one moves its state machine
// in the player's frame, and the highlighted one is left set once the
// finger is up; the Animator's controller property answers the
// controller. The engine has no stored controller asset, so the test
// makes the controller and the Animator once the level has loaded.
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "tests/Runtime/Animator/AnimatorTestSupport.h"
#include "tests/scripts/ui/EventsGLES/UIButtonScene.h"

namespace KovexEngine::UI::Testing
{
namespace
{
const uint32_t kNormal = Crc("Normal");
const uint32_t kHighlighted = Crc("Highlighted");
const uint32_t kPressed = Crc("Pressed");
const uint32_t kDisabled = Crc("Disabled");

TEST_F(UIButtonSceneGLESTest, ATapFiresTheAnimationTransitionsTriggersOnTheButtonsAnimator)
{
    using CanvasButtonLevel::kButton;
    Frame();
    Button* button = LoadedButton();
    ASSERT_NE(button, nullptr);
    button->set_transition(Selectable::Transition::Animation);

    RegisterAnimatorTestClasses();
    kinetra_test::RecordArena arena;
    ClipPtr idle = MakeLinearClip("Idle", {}, 1, true);
    ClipPtr pressed = MakeLinearClip("Pressed", {}, 1, true);
    auto* controller = dynamic_cast<TestController*>(
        ::Object::Produce(kClassTestController, 0, MemLabel::BaseObject, kCreateObjectDefault));
    ASSERT_NE(controller, nullptr);
    controller->constant = MakeJumpController(arena, false, kPressed, {kNormal, kHighlighted, kDisabled});
    controller->SetClips({idle.get(), pressed.get()});
    Kovex::GameObject* object = Named("Button");
    ASSERT_NE(object, nullptr);
    ::Animator* animator = AddAnimator(static_cast<::Transform*>(object->GetTransform()), nullptr, controller);
    KovexEngine::Animator* scripted = button->animator();
    ASSERT_NE(scripted, nullptr) << "the selectable finds the engine's Animator";
    ZarvikObject* answered =
        reinterpret_cast<ZarvikObject*>(KovexEngine::Animator_get_runtimeAnimatorController(scripted, nullptr));
    ASSERT_NE(answered, nullptr);
    EXPECT_EQ(ScriptingWrapperGetCachedPtr(answered), static_cast<::Object*>(controller));
    auto state = [&]
    {
        ::AnimatorStateInfo info;
        return animator->GetOwnControllerPlayable()->GetStateInfo(0, 0, &info) ? info.shortNameHash : 0;
    };
    auto trigger = [&](uint32_t id)
    {
        bool set = false;
        animator->GetBool(id, &set);
        return set;
    };
    Frame();
    ASSERT_NE(animator->GetOwnControllerPlayable(), nullptr);
    EXPECT_EQ(state(), kIdleState);

    Tap(At(kButton, 0.5f, 0.5f));
    EXPECT_EQ(state(), kJumpState) << "the pressed trigger moved the state machine";
    EXPECT_FALSE(trigger(kPressed)) << "consumed by the transition, and reset";
    EXPECT_TRUE(trigger(kHighlighted)) << "the finger is up over the button";
    EXPECT_FALSE(trigger(kNormal));

    // The Animator stays with the level; the controller goes before the
    // records it was compiled into.
    animator->SetController(nullptr);
    DestroySingleObject(controller);
}
}
}
