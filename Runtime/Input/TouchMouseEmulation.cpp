/*
 * Feeds the input manager and the GUI queue with a mouse made out of the delivered touches.
 * EmulateMouseFromTouches sets the buttons from the number of fingers and the position from their
 * average, then QueueEmulatedMouseMotion turns the changes into events. The previous frame's
 * finger count, average and button states are kept between calls, so it has to run once per
 * delivery, after the delivered table is filled.
 */
#include "Runtime/Input/TouchMouseEmulation.h"

#include <limits>

#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Player/ScreenManager.h"

namespace
{
struct EmulationState
{
    int previousMouseTouches = 0;
    // Kept while no finger is down, so the first frame of the next touch measures its movement
    // from the last finger's place.
    Vector2f lastAverage;
    bool wasPressed[2] = {false, false};
};

EmulationState& State()
{
    static EmulationState state;
    return state;
}
}

void EmulateMouseFromTouches(int display)
{
    EmulationState& state = State();
    InputManager* input = GetInputManagerPtr();
    const int mouseTouches = CountMouseTouches();
    bool pressed[3];
    for (int b = 0; b < 3; ++b)
    {
        // The number of fingers picks the buttons: two fingers hold buttons 0 and 1, whichever
        // fingers they are.
        pressed[b] = b < mouseTouches;
        if (input == nullptr)
            continue;
        // Only buttons that fingers held in the last frame are released, so this never clears one
        // it did not press.
        if (pressed[b])
            input->SetKeyState(kMouseButtonKey + b, true);
        else if (b < state.previousMouseTouches)
            input->SetKeyState(kMouseButtonKey + b, false);
    }
    state.previousMouseTouches = mouseTouches;
    const uint32_t count = GetActiveTouchCount();
    Vector2f sum(0.0f, 0.0f);
    for (uint32_t i = 0; i < count; ++i)
    {
        TouchPublic touch;
        // There is no phase check here: a finger that lifts in this frame still counts for the
        // position, so the release happens where it left.
        if (GetActiveTouch(i, touch) && touch.type != 1)
        {
            sum.x += touch.position.x;
            sum.y += touch.position.y;
        }
    }
    if (count > 0 && input != nullptr)
    {
        const Vector2f average(sum.x / static_cast<float>(count), sum.y / static_cast<float>(count));
        input->m_MousePosition = average;
        input->m_MouseDelta = Vector2f(average.x - state.lastAverage.x, average.y - state.lastAverage.y);
        input->m_ScrollDelta = Vector2f(0.0f, 0.0f);
        state.lastAverage = average;
    }
    QueueEmulatedMouseMotion(display, pressed);
}

void QueueEmulatedMouseMotion(int display, const bool pressed[3])
{
    EmulationState& state = State();
    const InputManager* input = GetInputManagerPtr();
    if (input != nullptr)
    {
        const Vector2f& m = input->m_MouseDelta;
        const Vector2f& s = input->m_ScrollDelta;
        const float moved = m.x * m.x + m.y * m.y + s.x * s.x + s.y * s.y;
        // This is a squared length, so the limit is a movement of 0.001 pixels.
        if (static_cast<double>(moved) > 1e-6)
        {
            InputEvent event = MakeEmulatedMouseEvent(display);
            event.type = InputEvent::kMouseMove;
            event.button = 0;
            // A drag needs the button down in the previous frame too; when a first finger lands,
            // the jump to it goes out as a plain move ahead of the button press.
            if (pressed[0] && state.wasPressed[0])
                event.type = InputEvent::kMouseDrag;
            if (pressed[1] && state.wasPressed[1])
            {
                event.type = InputEvent::kMouseDrag;
                event.button = 1;
            }
            QueueGUIEvent(GetGUIEventManager(), event);
        }
    }
    // The movement is queued before this frame's button changes; button 2
    // makes no events.
    for (int b = 0; b < 2; ++b)
        if (pressed[b] != state.wasPressed[b])
        {
            QueueEmulatedMouseButton(display, b, pressed[b]);
            state.wasPressed[b] = pressed[b];
        }
}

void QueueEmulatedMouseButton(int display, int button, bool down)
{
    InputEvent event = MakeEmulatedMouseEvent(display);
    event.button = button;
    event.type = down ? InputEvent::kMouseDown : InputEvent::kMouseUp;
    QueueGUIEvent(GetGUIEventManager(), event);
    if (down)
        return;
    // A release far away, so that no control stays under the pointer.
    InputEvent away(display);
    away.type = InputEvent::kMouseUp;
    away.button = 0;
    const float far = std::numeric_limits<float>::max();
    away.mousePosition = Vector2f(far, far);
    QueueGUIEvent(GetGUIEventManager(), away);
}

// Builds the shared part of move, drag and button events from the input manager's current mouse,
// so position and movement have to be stored there first. On a screen 1600 pixels high, a mouse y
// of 1200 becomes 400 in the event.
InputEvent MakeEmulatedMouseEvent(int display)
{
    InputEvent event(display);
    const InputManager* input = GetInputManagerPtr();
    const ScreenManager* screen = GetScreenManagerPtr();
    const float height = screen != nullptr ? static_cast<float>(screen->GetHeight()) : 0.0f;
    if (input != nullptr)
    {
        // Top-left origin for the GUI; the movement keeps y growing upward.
        event.mousePosition = Vector2f(input->m_MousePosition.x, height - input->m_MousePosition.y);
        event.delta = input->m_MouseDelta;
    }
    event.pressure = 1.0f;
    event.clickCount = 1;
    const int mouseTouches = CountMouseTouches();
    for (int i = 0; i < mouseTouches; ++i)
    {
        const TouchRecord& touch = GetDeliveredTouch(static_cast<uint32_t>(i));
        if (touch.tapCount > event.clickCount)
            event.clickCount = touch.tapCount;
    }
    return event;
}

bool GetMousePresent()
{
    return false;
}

// Forgets held buttons without sending their releases.
void ResetMouseEmulation()
{
    State() = EmulationState();
}
