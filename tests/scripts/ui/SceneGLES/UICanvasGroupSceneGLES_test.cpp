// The canvas-group level (tests/support/UIScene) booted with graphics on
// llvmpipe, the engine's and the UI's real assemblies, a 240 x 360 screen.
// The groups are the engine's CanvasGroup components, changed natively and
// announced as the engine announces a changed group.
//
// The held button under the outer group, which does not allow
// interaction, starts in its disabled tint and does not click; the free
// button under the inner group, which ignores its parents, is normal and
// clicks. A tap on the front button clicks it alone; with its group no
// longer blocking raycasts the same tap reaches the backdrop under it, and
// blocking again, the front button. With the outer group not blocking,
// its held button takes no tap while the free button still does, until
// the inner group stops ignoring its parents. With the outer group removed,
// the held button enabled again is usable. The first frame is the screen
// ui-canvas-groups.png.
#include <cstdlib>

#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/UI/CanvasGroup.h"
#include "scripts/ui/Button.h"
#include "scripts/ui/SelectableComponents.h"
#include "scripts/ui/SelectableObjects.h"
#include "tests/support/GLESScene/GLESScene.h"
#include "tests/support/UIScene/BootedUILevel.h"
#include "tests/support/UIScene/CanvasGroupLevel.h"
#include "tests/support/UIScene/LevelObjects.h"

namespace KovexEngine::UI
{
namespace
{
using namespace CanvasGroupLevel;
using Testing::Named;
using Testing::Rgb;
using Testing::Stored;

class UICanvasGroupSceneGLESTest : public Testing::BootedUILevelTest
{
protected:
    UICanvasGroupSceneGLESTest()
        : BootedUILevelTest({"ui-canvas-group-gles", CanvasGroupLevel::ScriptAssemblies(), &CanvasGroupLevel::Objects})
    {
    }

    static ::UI::CanvasGroup* GroupOn(const char* name)
    {
        Kovex::GameObject* object = Named(name);
        return object != nullptr
                   ? dynamic_cast<::UI::CanvasGroup*>(object->QueryComponentExactClassID(::UI::CanvasGroup::kClassID))
                   : nullptr;
    }
    static Button* ButtonOn(const char* name)
    {
        return dynamic_cast<Button*>(SelectableOf(Stored<ButtonObject>(name)));
    }
    // Frames enough for a colour fade of the default 0.1 s to end.
    void Settle()
    {
        for (int i = 0; i < 6; ++i)
            Frame();
    }
};

// The default colour block's disabled tint, 200/255 with alpha 128/255,
// times the image's colour, blended over the black target the frame is
// read back from.
Rgb DisabledOverBlack(Rgb image)
{
    const float tint = 200.0f / 255.0f, alpha = 128.0f / 255.0f;
    const auto channel = [&](int colour) { return int(colour * tint * alpha + 0.5f); };
    return {channel(image.r), channel(image.g), channel(image.b)};
}

::testing::AssertionResult Near(Rgb drawn, Rgb expected)
{
    if (std::abs(drawn.r - expected.r) <= 2 && std::abs(drawn.g - expected.g) <= 2 &&
        std::abs(drawn.b - expected.b) <= 2)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "drawn (" << drawn.r << ", " << drawn.g << ", " << drawn.b
                                         << "), expected (" << expected.r << ", " << expected.g << ", " << expected.b
                                         << ")";
}

TEST_F(UICanvasGroupSceneGLESTest, GroupsDecideWhatTapsReachAndWhatMayBeUsed)
{
    Settle();
    ::UI::CanvasGroup* blocking = GroupOn(kBlockingGroupName);
    ::UI::CanvasGroup* outer = GroupOn(kOuterGroupName);
    ::UI::CanvasGroup* inner = GroupOn(kInnerGroupName);
    ASSERT_TRUE(blocking != nullptr && outer != nullptr && inner != nullptr);
    Button* backdrop = ButtonOn(kBackdropName);
    Button* front = ButtonOn(kFrontName);
    Button* held = ButtonOn(kHeldName);
    Button* free = ButtonOn(kFreeName);
    ASSERT_TRUE(backdrop != nullptr && front != nullptr && held != nullptr && free != nullptr)
        << "the level's buttons bound to their logic objects";
    int backdropClicks = 0, frontClicks = 0, heldClicks = 0, freeClicks = 0;
    backdrop->onClick().AddListener([&] { ++backdropClicks; });
    front->onClick().AddListener([&] { ++frontClicks; });
    held->onClick().AddListener([&] { ++heldClicks; });
    free->onClick().AddListener([&] { ++freeClicks; });

    // From the start: the outer group keeps its held button from use and
    // shows it disabled; the inner group frees its own.
    EXPECT_FALSE(held->IsInteractable());
    EXPECT_TRUE(free->IsInteractable()) << "the inner group ignores the outer one";
    const std::vector<uint8_t> start = DrawFrame();
    ASSERT_EQ(start.size(), size_t(kScreenWidth) * kScreenHeight * 4);
    WriteScreenPNG(start, kScreenWidth, kScreenHeight, "ui-canvas-groups.png");
    // (240, 140, 20) tinted and at half alpha over black: (94, 55, 8).
    EXPECT_TRUE(Near(Middle(start, kHeld), DisabledOverBlack(kHeldColour))) << "the held button";
    EXPECT_TRUE(Near(Middle(start, kHeld), Rgb{94, 55, 8}));
    EXPECT_TRUE(Near(Middle(start, kFree), kFreeColour)) << "the free button in its own colour";
    EXPECT_TRUE(Near(Middle(start, kFront), kFrontColour));
    EXPECT_TRUE(Near(Middle(start, Area{0.1f, 0.65f, 0.2f, 0.9f}), kBackdropColour)) << "the backdrop left of it";

    Tap(At(kHeld, 0.5f, 0.5f));
    Tap(At(kFree, 0.5f, 0.5f));
    Tap(At(kFront, 0.5f, 0.5f));
    EXPECT_EQ(heldClicks, 0) << "a group that does not allow interaction";
    EXPECT_EQ(freeClicks, 1);
    EXPECT_EQ(frontClicks, 1);
    EXPECT_EQ(backdropClicks, 0) << "the front button took the tap";

    // Read at each tap: no notice is needed.
    struct Step
    {
        bool blocks;
        int front, backdrop;
    };
    for (const Step& step : {Step{false, 1, 1}, Step{true, 2, 1}})
    {
        SCOPED_TRACE(testing::Message() << "the front button's group blocks " << step.blocks);
        blocking->SetBlocksRaycasts(step.blocks);
        Tap(At(kFront, 0.5f, 0.5f));
        EXPECT_EQ(frontClicks, step.front);
        EXPECT_EQ(backdropClicks, step.backdrop);
    }

    // The outer group allows interaction: its button is normal and clicks.
    outer->SetInteractable(true);
    outer->NotifyChanged();
    Settle();
    EXPECT_TRUE(held->IsInteractable());
    EXPECT_TRUE(Near(Middle(DrawFrame(), kHeld), kHeldColour));
    Tap(At(kHeld, 0.5f, 0.5f));
    EXPECT_EQ(heldClicks, 1);

    // The outer group stops blocking: not its held button, but the free
    // one under a group that ignores it, takes taps; once the inner group
    // no longer ignores it, neither does.
    outer->SetBlocksRaycasts(false);
    Tap(At(kHeld, 0.5f, 0.5f));
    Tap(At(kFree, 0.5f, 0.5f));
    EXPECT_EQ(heldClicks, 1);
    EXPECT_EQ(freeClicks, 2);
    inner->SetIgnoreParentGroups(false);
    Tap(At(kFree, 0.5f, 0.5f));
    EXPECT_EQ(freeClicks, 2);

    // Blocking again but allowing no interaction: the outer group now
    // disables both buttons, the free one too.
    outer->SetBlocksRaycasts(true);
    outer->SetInteractable(false);
    outer->NotifyChanged();
    Settle();
    EXPECT_FALSE(held->IsInteractable());
    EXPECT_FALSE(free->IsInteractable());
    Tap(At(kFree, 0.5f, 0.5f));
    Tap(At(kHeld, 0.5f, 0.5f));
    EXPECT_EQ(freeClicks, 2);
    EXPECT_EQ(heldClicks, 1);
    Settle();
    const std::vector<uint8_t> disabled = DrawFrame();
    // (20, 200, 60) the same way: (8, 79, 24).
    EXPECT_TRUE(Near(Middle(disabled, kFree), Rgb{8, 79, 24})) << "the free button";
    EXPECT_TRUE(Near(Middle(disabled, kHeld), DisabledOverBlack(kHeldColour))) << "the held button";

    // The outer group removed (its notice goes out while it is still
    // there): the held button enabled again reads the groups as they are
    // now, and the removed group's last flags no longer hold it.
    DestroyObjectImmediateChecked(outer, true);
    ::MonoBehaviour* heldBehaviour = Testing::EngineBehaviourOf(kHeldName, Stored<ButtonObject>(kHeldName));
    ASSERT_NE(heldBehaviour, nullptr);
    heldBehaviour->SetEnabled(false);
    heldBehaviour->SetEnabled(true);
    Settle();
    EXPECT_TRUE(held->IsInteractable());
    EXPECT_TRUE(Near(Middle(DrawFrame(), kHeld), kHeldColour));
    Tap(At(kHeld, 0.5f, 0.5f));
    EXPECT_EQ(heldClicks, 2);
}
}
}
