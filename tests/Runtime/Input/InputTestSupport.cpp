/*
 * Builds and dismantles the surroundings of the input tests. A global test environment registers
 * the input classes, then each fixture creates its own managers, publishes them through global
 * pointers and resets the shared touch, sensor, mouse and queue state. Teardown withdraws those
 * pointers before it destroys what they point to. The touch fixture adds a window and a view on
 * top of this.
 */
#include "tests/Runtime/Input/InputTestSupport.h"

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputRegistration.h"
#include "Runtime/Input/SensorStore.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Input/TouchMouseEmulation.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/EngineTouch/EngineTouchView.h"
#include "tests/support/Startup/EngineTestEnvironment.h"

namespace
{
::testing::Environment* const g_InputEnvironment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment(0, &RegisterInputClasses));

class FixedScreen : public ScreenManager
{
public:
    int GetWidth() const override { return kTestScreenWidth; }
    int GetHeight() const override { return kTestScreenHeight; }
};

}

void InputFixture::SetUp()
{
    input =
        dynamic_cast<InputManager*>(Object::Produce(kClassInputManager, 0, MemLabel::BaseObject, kCreateObjectDefault));
    ASSERT_NE(input, nullptr);
    time =
        dynamic_cast<TimeManager*>(Object::Produce(kClassTimeManager, 0, MemLabel::BaseObject, kCreateObjectDefault));
    ASSERT_NE(time, nullptr);
    SetGlobalManager(kInputManager, input);
    SetGlobalManager(kTimeManager, time);
    screen = std::make_unique<FixedScreen>();
    // The screen manager is passed as a plain pointer; the fixture's unique_ptr remains the owner.
    SetScreenManager(screen.get());
    ClearGUIEvents(GetGUIEventManager());
    ResetMouseEmulation();
    ResetSensorStore();
    InitTouchInput();
    // Default hooks replace whatever an earlier test installed, which would otherwise stay in
    // force.
    SetTouchInputShellHooks(TouchInputShellHooks());
}

void InputFixture::TearDown()
{
    ResetTouches();
    ClearGUIEvents(GetGUIEventManager());
    // The global pointer is cleared before the screen is freed, so it does not dangle between
    // tests.
    SetScreenManager(nullptr);
    screen.reset();
    SetGlobalManager(kInputManager, nullptr);
    SetGlobalManager(kTimeManager, nullptr);
    DestroySingleObject(input);
    DestroySingleObject(time);
}

void InputFixture::SetDeltaTime(float seconds)
{
    time->m_ActiveTime.m_DeltaTime = seconds;
}

void TouchFixture::SetUp()
{
    InputFixture::SetUp();
    // Half of the 750 x 1334 screen in each direction, so one point equals two pixels.
    window = std::make_shared<UIWindow>(CGRectMake(0, 0, 375, 667));
    view = std::make_shared<EngineTouchView>(CGRectMake(0, 0, 375, 667));
    window->addSubview(view);
    window->setHidden(false);
}

void TouchFixture::TearDown()
{
    view->removeFromSuperview();
    view.reset();
    window.reset();
    // The base teardown comes last, the reverse of SetUp, so the view and window are released
    // while the managers and the screen still exist.
    InputFixture::TearDown();
}
