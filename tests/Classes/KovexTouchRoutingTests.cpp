// Touches on the engine's window reach the engine's touch table and its
// emulated mouse in the next frame, through the engine view.
#include "tests/Classes/ControllerFixture.h"

#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "platform/uikit/UIWindow.h"
#include "platform/zarvik/Layout.h"
#include "platform/zarvik/Zarvik.h"

#include <functional>
#include <string>

namespace
{
using TouchRoutingTest = ControllerTest;

// The managed exception's message a call raises; empty when none.
std::string RaisedMessage(const std::function<void()>& call)
{
    // Just managed exceptions become a message; any other kind escapes and fails the test.
    try
    {
        call();
    }
    catch (const zarvik::ManagedException& raised)
    {
        return std::string(ScriptingStringToUTF8(raised.exception()->message).c_str());
    }
    return "";
}

template <class Call>
Call ResolveInputCall(const char* name)
{
    // The cast trusts the caller's signature, and a wrong one is not detected. A name that does
    // not resolve shows up in the caller's check of the pointers.
    return reinterpret_cast<Call>(zarvik_resolve_icall(name));
}

// Follows one finger over three frames: the press reads as began, the release as ended while the
// touch is still listed, and the frame after that drops it.
TEST_F(TouchRoutingTest, AFingerOnTheEngineWindowIsDeliveredAndHoldsMouseZero)
{
    StartAndShowTheEngine();
    InputManager* input = GetInputManagerPtr();
    ASSERT_NE(input, nullptr);
    ASSERT_EQ(input->m_Axes.size(), 18u) << "the data folder's default axes";

    auto finger = Controller().window()->touchDown({100, 100});
    // The window's touch reaches the table when a frame runs, so each change needs a repaint
    // before it is checked.
    Controller().repaint();
    TouchPublic touch;
    ASSERT_EQ(GetActiveTouchCount(), 1u);
    ASSERT_TRUE(GetActiveTouch(0, touch));
    EXPECT_EQ(touch.phase, kTouchBegan);
    EXPECT_TRUE(input->GetKey(kMouseButtonKey));
    EXPECT_EQ(input->m_MousePosition.x, touch.position.x);

    Controller().window()->touchUp(finger);
    Controller().repaint();
    // The lifted finger keeps its entry for this frame so its ended phase can be read, although
    // the emulated button is already up.
    ASSERT_TRUE(GetActiveTouch(0, touch));
    EXPECT_EQ(touch.phase, kTouchEnded);
    EXPECT_FALSE(input->GetKey(kMouseButtonKey));
    Controller().repaint();
    EXPECT_EQ(GetActiveTouchCount(), 0u);
}

TEST_F(TouchRoutingTest, ScriptsReadKeysButtonsAxesAndTouchesWithTheirChecks)
{
    StartAndShowTheEngine();
    // Registration comes before the lookups, which find the calls by name.
    RegisterAllInternalCalls();
    using IntQuery = bool (*)(int);
    using AxisQuery = float (*)(ZarvikString*);
    using TouchQuery = TouchPublic (*)(int);
    auto getKey = ResolveInputCall<IntQuery>("KovexEngine.Input::GetKeyInt");
    auto getKeyDown = ResolveInputCall<IntQuery>("KovexEngine.Input::GetKeyDownInt");
    auto getKeyUp = ResolveInputCall<IntQuery>("KovexEngine.Input::GetKeyUpInt");
    auto mouseButton = ResolveInputCall<IntQuery>("KovexEngine.Input::GetMouseButton");
    auto getAxis = ResolveInputCall<AxisQuery>("KovexEngine.Input::GetAxis");
    auto getTouch = ResolveInputCall<TouchQuery>("KovexEngine.Input::GetTouch");
    auto touchCount = ResolveInputCall<int (*)()>("KovexEngine.Input::get_touchCount");
    ASSERT_TRUE(getKey && getKeyDown && getKeyUp && mouseButton && getAxis && getTouch && touchCount);

    InputManager& input = GetInputManager();
    const int space = 32;
    // Pressed and released with no frame between. Held, down and up then all read true, so a tap
    // shorter than a frame is not lost to scripts.
    input.SetKeyState(space, true);
    input.SetKeyState(space, false);
    EXPECT_TRUE(getKey(space) && getKeyDown(space) && getKeyUp(space));
    // Key 0 is accepted and reads as not pressed, while 570 and -1 raise.
    EXPECT_FALSE(getKey(0));
    EXPECT_EQ(RaisedMessage([&] { getKey(570); }), "Invalid KeyCode enum.");
    EXPECT_EQ(RaisedMessage([&] { getKeyDown(-1); }), "Invalid KeyCode enum.");
    // Mouse buttons are keys counted from kMouseButtonKey, so button 6 is that key plus 6. It is
    // the last index accepted: 7 raises.
    input.SetKeyState(kMouseButtonKey + 6, true);
    EXPECT_TRUE(mouseButton(6));
    EXPECT_EQ(RaisedMessage([&] { mouseButton(7); }), "Invalid mouse button index.");
    EXPECT_EQ(RaisedMessage([&] { mouseButton(-1); }), "Invalid mouse button index.");
    // Written straight into the first axis, which the lookup by name must then find. 0.25 is exact
    // in a float, so plain equality works.
    input.m_Axes[0].m_Value = 0.25f;
    EXPECT_EQ(getAxis(scripting_string_new("Horizontal")), 0.25f);

    auto finger = Controller().window()->touchDown({50, 60});
    Controller().repaint();
    ASSERT_EQ(touchCount(), 1);
    EXPECT_EQ(getTouch(0).phase, kTouchBegan);
    // With one touch active, index 0 is the sole valid one; both the count itself and a negative
    // index raise.
    EXPECT_EQ(RaisedMessage([&] { getTouch(1); }), "Index out of bounds.");
    EXPECT_EQ(RaisedMessage([&] { getTouch(-1); }), "Index out of bounds.");
    Controller().window()->touchUp(finger);
}
}
