// Input as scripts see it, through the engine assembly's managed classes
// over the real internal calls: a finger dragged across the window reaches
// the script as touches (phases, pixel positions with the origin at the
// bottom left, deltas, the 68-byte record copied whole), the mouse scroll
// and composition cursor pass as Vector2, and the on-screen keyboard opens,
// takes text and reports done and cancel.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "Classes/UI/KeyboardDelegate.h"
#include "Runtime/Input/InputBindings.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Platform/iOS/TouchScreenKeyboard.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"

#include "platform/uikit/UIWindow.h"
#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/Input.h"
#include "scripts/engine/KovexEngineAssembly.h"
#include "tests/Runtime/Input/InputTestSupport.h"

namespace KovexEngine
{
namespace
{
// The managed record is the engine's, field for field.
static_assert(offsetof(Touch, m_FingerId) == offsetof(TouchPublic, fingerId));
// ScriptTouches compares the two record types with memcmp, so a field that shifts in just one of
// them has to stop the build here instead of surfacing as an unexplained byte mismatch at run
// time.
static_assert(offsetof(Touch, m_Position) == offsetof(TouchPublic, position));
static_assert(offsetof(Touch, m_RawPosition) == offsetof(TouchPublic, rawPosition));
static_assert(offsetof(Touch, m_PositionDelta) == offsetof(TouchPublic, positionDelta));
static_assert(offsetof(Touch, m_TimeDelta) == offsetof(TouchPublic, timeDelta));
static_assert(offsetof(Touch, m_TapCount) == offsetof(TouchPublic, tapCount));
static_assert(offsetof(Touch, m_Phase) == offsetof(TouchPublic, phase));
static_assert(offsetof(Touch, m_Type) == offsetof(TouchPublic, type));
static_assert(offsetof(Touch, m_Pressure) == offsetof(TouchPublic, force));
static_assert(offsetof(Touch, m_MaximumPossiblePressure) == offsetof(TouchPublic, maximumPossibleForce));
static_assert(offsetof(Touch, m_Radius) == offsetof(TouchPublic, majorRadius));
static_assert(offsetof(Touch, m_RadiusVariance) == offsetof(TouchPublic, majorRadiusTolerance));
static_assert(offsetof(Touch, m_AltitudeAngle) == offsetof(TouchPublic, altitudeAngle));
static_assert(offsetof(Touch, m_AzimuthAngle) == offsetof(TouchPublic, azimuthAngle));
// Equal offsets alone would miss a field appended to one side; equal sizes also let sizeof touch
// serve as the length for reading either record.
static_assert(sizeof(Touch) == sizeof(TouchPublic));

// Brings the scripting runtime up once per process. The work sits in the initialiser of a
// function-local static, so the first test to arrive runs it and later calls fall straight
// through.
void StartScripting()
{
    static const bool started = []
    {
        // The assembly is registered before the runtime is initialised below, and that order is
        // kept even when the initialisation itself is skipped.
        RegisterKovexEngineAssembly();
        (void)InputInternalCallsEntered();
        (void)TouchScreenKeyboardInternalCallsEntered();
        // Another test in the same process may already have started the runtime, in which case it
        // is shared and not initialised a second time.
        if (!zarvik_is_initialized())
        {
            const char* argv[] = {""};
            // The argument count of 1 matches the single empty string in argv. A failure is
            // recorded against whichever test got here first; the lambda still returns true, so
            // the start is not tried again.
            EXPECT_TRUE(InitializeZarvik("", "", 1, argv));
        }
        return true;
    }();
    (void)started;
}

ZarvikString* Text(const char* utf8)
{
    return zarvik_string_new(utf8);
}

// Copies a managed string into a std::string. A null reference becomes "<null>", so a check
// against "" also proves that a real, empty string came back.
std::string FromText(ZarvikString* text)
{
    if (text == nullptr)
        return "<null>";
    char* utf8 = zarvik_string_to_utf8(text);
    std::string result = utf8 != nullptr ? utf8 : "";
    // The converted buffer belongs to the caller, so it is freed here, after result has taken its
    // own copy.
    zarvik_free_utf8(utf8);
    return result;
}

// What a script's frame reads: the touches array, each entry checked
// against GetTouch and the engine's own record, byte for byte.
std::vector<Touch> ScriptTouches()
{
    // Each call of ScriptTouches is one frame: this delivers what the window has queued since the
    // last call. Calling it twice with no event between is therefore how a test sees a touch go
    // from began to stationary.
    DeliverTouchesForFrame();
    ZarvikArray* array = Input_get_touches(nullptr, nullptr);
    const int32_t count = Input_get_touchCount(nullptr, nullptr);
    EXPECT_EQ(static_cast<int32_t>(zarvik_array_length32(array)), count);
    std::vector<Touch> touches;
    for (int32_t i = 0; i < count; ++i)
    {
        Touch touch = zarvik::ArrayAt<Touch>(array, i);
        Touch single = Input_GetTouch(nullptr, i, nullptr);
        TouchPublic engine;
        // The record starts uninitialised and is filled by this call, so it must come before the
        // comparison with engine below.
        EXPECT_TRUE(GetActiveTouch(static_cast<uint32_t>(i), engine));
        // Comparing bytes is stricter than EXPECT_FLOAT_EQ: floats must agree bit for bit, and
        // fields that no test reads by name are covered too.
        EXPECT_EQ(std::memcmp(&touch, &single, sizeof touch), 0) << i;
        EXPECT_EQ(std::memcmp(&touch, &engine, sizeof touch), 0) << i;
        touches.push_back(touch);
    }
    return touches;
}

// Turns the outcome of GetTouch into one string, "Class: message" for a managed exception or
// "nothing" when the call returns, so a single comparison checks both the exception's class and
// its text.
std::string RaisedBy(int32_t index)
{
    try
    {
        Input_GetTouch(nullptr, index, nullptr);
    }
    catch (const zarvik::ManagedException& raised)
    {
        ZarvikException* exception = raised.exception();
        return std::string(exception->header.klass->name) + ": " + FromText(exception->message);
    }
    return "nothing";
}

class ScriptInputTest : public TouchFixture
{
protected:
    void SetUp() override
    {
        TouchFixture::SetUp();
        StartScripting();
    }
};

TEST_F(ScriptInputTest, ADragReachesTheScriptAsTouchesFrameByFrame)
{
    // 375 x 667 points on a 750 x 1334 pixel screen: pixels are points
    // doubled, y counted from the bottom; the raw position stays in points.
    auto finger = window->touchDown(CGPointMake(100, 100));
    std::vector<Touch> frame = ScriptTouches();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(Touch_get_phase(&frame[0], nullptr), kTouchBegan);
    EXPECT_EQ(Touch_get_fingerId(&frame[0], nullptr), 0);
    EXPECT_EQ(Touch_get_tapCount(&frame[0], nullptr), 1);
    EXPECT_FLOAT_EQ(Touch_get_position(&frame[0], nullptr).x, 200.0f);
    // The flip happens in pixels: 1334 - 100 * 2 = 1134.
    EXPECT_FLOAT_EQ(Touch_get_position(&frame[0], nullptr).y, 1134.0f);
    EXPECT_FLOAT_EQ(frame[0].m_RawPosition.x, 100.0f);
    // The raw y is not flipped either; it still counts from the top, as the window's own points
    // do.
    EXPECT_FLOAT_EQ(frame[0].m_RawPosition.y, 100.0f);
    EXPECT_EQ(frame[0].m_Pressure, 1.0f);

    // Still: stationary, no movement.
    frame = ScriptTouches();
    // A fatal assertion, because the lines after it index frame[0].
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(Touch_get_phase(&frame[0], nullptr), kTouchStationary);
    EXPECT_EQ(Touch_get_deltaPosition(&frame[0], nullptr).x, 0.0f);
    EXPECT_EQ(Touch_get_deltaPosition(&frame[0], nullptr).y, 0.0f);

    // Two moves within one frame: one moved touch with their sum, y up.
    window->touchMove(finger, CGPointMake(110, 100));
    window->touchMove(finger, CGPointMake(130, 90));
    frame = ScriptTouches();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(Touch_get_phase(&frame[0], nullptr), kTouchMoved);
    EXPECT_FLOAT_EQ(Touch_get_position(&frame[0], nullptr).x, 260.0f);
    // 1334 - 90 * 2 = 1154. The stop at (110, 100) leaves no touch of its own.
    EXPECT_FLOAT_EQ(Touch_get_position(&frame[0], nullptr).y, 1154.0f);
    // The delta runs from the last delivered frame, not from the last move: 260 - 200 = 60 across
    // and 1154 - 1134 = 20 up.
    EXPECT_FLOAT_EQ(Touch_get_deltaPosition(&frame[0], nullptr).x, 60.0f);
    EXPECT_FLOAT_EQ(Touch_get_deltaPosition(&frame[0], nullptr).y, 20.0f);

    // A second finger joins while the first lifts.
    auto second = window->touchDown(CGPointMake(300, 600));
    window->touchUp(finger);
    frame = ScriptTouches();
    ASSERT_EQ(frame.size(), 2u);
    // A lifted finger is still listed for the frame in which it ends, and keeps its place ahead of
    // the newcomer.
    EXPECT_EQ(Touch_get_phase(&frame[0], nullptr), kTouchEnded);
    EXPECT_EQ(Touch_get_fingerId(&frame[0], nullptr), 0);
    EXPECT_EQ(Touch_get_phase(&frame[1], nullptr), kTouchBegan);
    // Finger 0 is still listed in this frame, so the new finger takes the next id.
    EXPECT_EQ(Touch_get_fingerId(&frame[1], nullptr), 1);
    // 1334 - 600 * 2 = 134, near the bottom of the screen.
    EXPECT_FLOAT_EQ(Touch_get_position(&frame[1], nullptr).y, 134.0f);

    window->touchUp(second);
    frame = ScriptTouches();
    // The first finger was reported as ended one frame ago and is gone, so the second has moved to
    // index 0. An index is a place in this frame's list, not a finger's identity.
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(Touch_get_phase(&frame[0], nullptr), kTouchEnded);
    // Nothing down: an empty array, never null.
    EXPECT_TRUE(ScriptTouches().empty());
    // ScriptTouches builds its vector from the count, so an empty result says nothing about the
    // array reference; it is asked for directly here.
    EXPECT_NE(Input_get_touches(nullptr, nullptr), nullptr);
    EXPECT_TRUE(Input_get_touchSupported(nullptr, nullptr));
}

TEST_F(ScriptInputTest, TouchesOutsideTheFramesAreAnArgumentError)
{
    auto finger = window->touchDown(CGPointMake(10, 10));
    DeliverTouchesForFrame();
    ASSERT_EQ(Input_get_touchCount(nullptr, nullptr), 1);
    // With one touch down the valid range is just 0: -1 lies below it, 1 is the first index past
    // the end, and 1000 is far beyond.
    for (int32_t index : {-1, 1, 1000})
        EXPECT_EQ(RaisedBy(index), "ArgumentException: Index out of bounds.") << index;
    window->touchUp(finger);
}

TEST_F(ScriptInputTest, TheManagedTouchLaysItsFieldsWhereTheEngineDoes)
{
    // The static assertions compare the C++ structs; this table checks the field offsets the
    // runtime holds for the managed class, looked up by name. The names differ between the sides,
    // as with m_Pressure and force.
    const struct
    {
        const char* name;
        size_t offset;
    } fields[] = {
        {"m_FingerId", offsetof(TouchPublic, fingerId)},
        {"m_Position", offsetof(TouchPublic, position)},
        {"m_RawPosition", offsetof(TouchPublic, rawPosition)},
        {"m_PositionDelta", offsetof(TouchPublic, positionDelta)},
        {"m_TimeDelta", offsetof(TouchPublic, timeDelta)},
        {"m_TapCount", offsetof(TouchPublic, tapCount)},
        {"m_Phase", offsetof(TouchPublic, phase)},
        {"m_Type", offsetof(TouchPublic, type)},
        {"m_Pressure", offsetof(TouchPublic, force)},
        {"m_MaximumPossiblePressure", offsetof(TouchPublic, maximumPossibleForce)},
        {"m_Radius", offsetof(TouchPublic, majorRadius)},
        {"m_RadiusVariance", offsetof(TouchPublic, majorRadiusTolerance)},
        {"m_AltitudeAngle", offsetof(TouchPublic, altitudeAngle)},
        {"m_AzimuthAngle", offsetof(TouchPublic, azimuthAngle)},
    };
    // A value's field offsets count the object header a boxed value has.
    const size_t header = sizeof(ZarvikObject);
    for (const auto& field : fields)
    {
        const ZarvikField* found = zarvik_class_get_field_from_name(Touch::zarvik_class, field.name);
        // Stops the test before a null field could reach zarvik_field_get_offset.
        ASSERT_NE(found, nullptr) << field.name;
        // A field at byte 4 of the plain struct is expected at header + 4 here.
        EXPECT_EQ(static_cast<size_t>(zarvik_field_get_offset(found)), header + field.offset) << field.name;
    }
}

TEST_F(ScriptInputTest, ScrollDeltaAndCompositionCursorPassAsVector2)
{
    // The values are exact in binary, so plain equality works, and x and y differ so that swapped
    // components would show.
    input->m_ScrollDelta = Vector2f(1.5f, -3.0f);
    const Vector2 scroll = Input_get_mouseScrollDelta(nullptr, nullptr);
    EXPECT_EQ(scroll.x, 1.5f);
    EXPECT_EQ(scroll.y, -3.0f);
    Input_set_compositionCursorPos(nullptr, {12.0f, 34.5f}, nullptr);
    EXPECT_EQ(input->m_CompositionCursor.x, 12.0f);
    EXPECT_EQ(input->m_CompositionCursor.y, 34.5f);
}

class ScriptKeyboardTest : public ScriptInputTest
{
protected:
    void SetUp() override
    {
        ScriptInputTest::SetUp();
        InstallKeyboardShellCalls();
        // The delegate is reached through a shared Instance(), so it is destroyed before and after
        // each test to keep text, view or flags from carrying over.
        KeyboardDelegate::Destroy();
    }
    void TearDown() override
    {
        KeyboardDelegate::Destroy();
        ScriptInputTest::TearDown();
    }
    // The toolbar's Done and Cancel, as the user taps them.
    static void Tap(UIBarButtonSystemItem which)
    {
        // If no system item matches, nothing is tapped, and the caller notices through its next
        // check of done.
        for (const auto& item : KeyboardDelegate::Instance()->toolbar()->items())
            if (item->isSystemItem() && item->systemItem() == which)
                item->performAction();
    }
};

TEST_F(ScriptKeyboardTest, AScriptsKeyboardTakesTextAndReportsDoneAndCancel)
{
    // The short form: single line, shown text, no alert look, no placeholder.
    TouchScreenKeyboard* keyboard = TouchScreenKeyboard_Open3(nullptr, Text("hello"), 7, true, nullptr);
    ASSERT_NE(keyboard, nullptr);
    ASSERT_NE(keyboard->m_Ptr, nullptr);
    EXPECT_TRUE(TouchScreenKeyboard_get_active(keyboard, nullptr));
    EXPECT_FALSE(TouchScreenKeyboard_get_done(keyboard, nullptr));
    // This reference is used for both keyboards opened in the test, so it relies on the delegate
    // keeping the same text field until Destroy.
    const UITextField& field = *KeyboardDelegate::Instance()->field();
    EXPECT_EQ(field.keyboardType(), 7);
    EXPECT_FALSE(field.isSecureTextEntry());
    EXPECT_EQ(field.placeholder(), "");
    // In the single-line form the edit view is the toolbar; the multi-line test below expects the
    // text view instead.
    EXPECT_EQ(KeyboardDelegate::Instance()->currentEditView(), KeyboardDelegate::Instance()->toolbar());
    EXPECT_EQ(FromText(TouchScreenKeyboard_get_text(keyboard, nullptr)), "hello");
    TouchScreenKeyboard_set_text(keyboard, Text("typed"), nullptr);
    EXPECT_EQ(FromText(TouchScreenKeyboard_get_text(keyboard, nullptr)), "typed");
    Tap(UIBarButtonSystemItemDone);
    EXPECT_TRUE(TouchScreenKeyboard_get_done(keyboard, nullptr));
    EXPECT_FALSE(TouchScreenKeyboard_get_wasCanceled(keyboard, nullptr));
    EXPECT_EQ(FromText(TouchScreenKeyboard_get_text(keyboard, nullptr)), "typed");

    // The full form, secure with a placeholder; cancel reads back the start.
    keyboard = TouchScreenKeyboard_Open(nullptr, Text("start"), 0, false, false, true, false, Text("name"), nullptr);
    // The second open starts afresh: the Done tapped on the earlier keyboard does not show on this
    // one.
    EXPECT_FALSE(TouchScreenKeyboard_get_done(keyboard, nullptr));
    EXPECT_TRUE(field.isSecureTextEntry());
    EXPECT_EQ(field.placeholder(), "name");
    TouchScreenKeyboard_set_text(keyboard, Text("changed"), nullptr);
    Tap(UIBarButtonSystemItemCancel);
    // Cancelling also counts as done, so a script needs wasCanceled to tell the two endings apart.
    EXPECT_TRUE(TouchScreenKeyboard_get_done(keyboard, nullptr));
    EXPECT_TRUE(TouchScreenKeyboard_get_wasCanceled(keyboard, nullptr));
    // The typed "changed" is dropped in favour of the text the keyboard was opened with.
    EXPECT_EQ(FromText(TouchScreenKeyboard_get_text(keyboard, nullptr)), "start");

    // Its finaliser releases the record: then empty and false, sets ignored.
    TouchScreenKeyboard_Finalize(keyboard, nullptr);
    EXPECT_EQ(keyboard->m_Ptr, nullptr);
    EXPECT_FALSE(TouchScreenKeyboard_get_active(keyboard, nullptr));
    EXPECT_FALSE(TouchScreenKeyboard_get_done(keyboard, nullptr));
    EXPECT_FALSE(TouchScreenKeyboard_get_wasCanceled(keyboard, nullptr));
    // The empty string matters: a null would read "<null>" through FromText.
    EXPECT_EQ(FromText(TouchScreenKeyboard_get_text(keyboard, nullptr)), "");
    TouchScreenKeyboard_set_text(keyboard, Text("ignored"), nullptr);
    // A second finalise meets an m_Ptr that is already null and has to pass without effect.
    TouchScreenKeyboard_Finalize(keyboard, nullptr);
}

TEST_F(ScriptKeyboardTest, TheMultiLineFormEditsInTheTextView)
{
    // Open4 takes one flag more than Open3, and setting it selects the multi-line form.
    TouchScreenKeyboard* keyboard = TouchScreenKeyboard_Open4(nullptr, Text("a\nb"), 0, true, true, nullptr);
    EXPECT_EQ(KeyboardDelegate::Instance()->currentEditView(), KeyboardDelegate::Instance()->multilineView());
    // The line break has to survive the trip into the text view and back.
    EXPECT_EQ(FromText(TouchScreenKeyboard_get_text(keyboard, nullptr)), "a\nb");
    TouchScreenKeyboard_Finalize(keyboard, nullptr);
}
}
}
