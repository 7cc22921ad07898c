/*
 * Polls input once per Process call and turns it into events for the selection and for the objects
 * under the pointers. The standalone module serves the selection first, then touches, and the
 * mouse only if there are no touches. The touch module processes touches, or lets the left mouse
 * button play the finger where touch is not supported. In both, UpdateModule keeps the last two
 * mouse positions, whose difference lets ShouldActivateModule notice movement.
 */
#include "scripts/ui/StandaloneInputModule.h"

#include "scripts/ui/Approximately.h"
#include "scripts/ui/EventSystem.h"
#include "scripts/ui/ExecuteEvents.h"

namespace KovexEngine::UI
{
namespace
{
float SquaredLength(Vector2 a, Vector2 b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}
}

// Touches in other phases, such as ended ones, do not count, so a finger just lifted does not
// activate a module.
bool AnyTouchDown(const UIInput& input)
{
    for (int i = 0; i < input.touchCount(); ++i)
    {
        const int phase = input.GetTouch(i).m_Phase;
        if (phase == kTouchBegan || phase == kTouchMoved || phase == kTouchStationary)
            return true;
    }
    return false;
}

void StandaloneInputModule::UpdateModule()
{
    m_LastMousePosition = m_MousePosition;
    m_MousePosition = input().mousePosition();
}

bool StandaloneInputModule::IsModuleSupported() const
{
    return forceModuleActive || input().mousePresent() || input().touchSupported();
}

bool StandaloneInputModule::ShouldActivateModule() const
{
    if (!PointerInputModule::ShouldActivateModule())
        return false;
    const UIInput& in = input();
    return forceModuleActive || in.GetButtonDown(submitButton) || in.GetButtonDown(cancelButton) ||
           !Approximately(in.GetAxisRaw(horizontalAxis), 0) || !Approximately(in.GetAxisRaw(verticalAxis), 0) ||
           SquaredLength(m_MousePosition, m_LastMousePosition) > 0 || in.GetMouseButtonDown(0) || AnyTouchDown(in);
}

void StandaloneInputModule::ActivateModule()
{
    PointerInputModule::ActivateModule();
    m_MousePosition = input().mousePosition();
    // Both positions start equal, so a jump made while the module was inactive does not count as
    // movement.
    m_LastMousePosition = m_MousePosition;
    UIGameObject* toSelect = eventSystem()->currentSelectedGameObject();
    if (!Alive(toSelect))
        toSelect = eventSystem()->firstSelectedGameObject();
    eventSystem()->SetSelectedGameObject(toSelect, GetBaseEventData());
}

void StandaloneInputModule::DeactivateModule()
{
    ClearSelection();
}

void StandaloneInputModule::Process()
{
    // A selected object that uses the update event, as a text field may, keeps the same frame's
    // move and submit from being sent.
    bool usedEvent = SendUpdateEventToSelectedObject();
    if (eventSystem()->sendNavigationEvents())
    {
        if (!usedEvent)
            usedEvent = SendMoveEventToSelectedObject();
        if (!usedEvent)
            SendSubmitEventToSelectedObject();
    }
    // Any touch, even one just ending, leaves the mouse out for this frame.
    if (!ProcessTouchEvents())
        ProcessMouseEvent(0);
}

bool StandaloneInputModule::SendUpdateEventToSelectedObject()
{
    UIGameObject* selected = eventSystem()->currentSelectedGameObject();
    if (!Alive(selected))
        return false;
    BaseEventData& data = GetBaseEventData();
    ExecuteEvents::Execute(selected, data, ExecuteEvents::updateSelectedHandler);
    return data.used();
}

Vector2 StandaloneInputModule::GetRawMoveVector() const
{
    Vector2 move{input().GetAxisRaw(horizontalAxis), input().GetAxisRaw(verticalAxis)};
    auto sign = [](float v) { return v < 0 ? -1.0f : (v > 0 ? 1.0f : 0.0f); };
    // On the frame of the press a smoothed axis may still be small, so it snaps to full strength:
    // -0.3 becomes -1, while 0 stays 0.
    if (input().GetButtonDown(horizontalAxis))
        move.x = sign(move.x);
    if (input().GetButtonDown(verticalAxis))
        move.y = sign(move.y);
    return move;
}

bool StandaloneInputModule::SendMoveEventToSelectedObject()
{
    const float time = input().unscaledTime();
    const Vector2 movement = GetRawMoveVector();
    if (Approximately(movement.x, 0) && Approximately(movement.y, 0))
    {
        // Letting go ends the series, so the next move counts as a first one and waits the long
        // delay before repeating.
        m_ConsecutiveMoveCount = 0;
        return false;
    }
    bool allow = input().GetButtonDown(horizontalAxis) || input().GetButtonDown(verticalAxis);
    // A positive dot product means less than 90 degrees between this move and the last one sent.
    const bool similarDir = movement.x * m_LastMoveVector.x + movement.y * m_LastMoveVector.y > 0;
    if (!allow)
    {
        // With the defaults, a direction held from time 2.0 moves at once, again after 2.5, and
        // then about every 0.1 seconds. A turn to another direction waits only the 0.1 seconds,
        // and a new press does not wait at all.
        if (similarDir && m_ConsecutiveMoveCount == 1)
            allow = time > m_PrevActionTime + repeatDelay;
        else
            allow = time > m_PrevActionTime + 1.0f / inputActionsPerSecond;
    }
    if (!allow)
        return false;
    AxisEventData& data = GetAxisEventData(movement.x, movement.y, 0.6f);
    if (data.moveDir != MoveDirection::None)
    {
        ExecuteEvents::Execute(eventSystem()->currentSelectedGameObject(), data, ExecuteEvents::moveHandler);
        // A change of direction starts the count at 1 again, which brings the long delay back for
        // the new direction.
        m_ConsecutiveMoveCount = similarDir ? m_ConsecutiveMoveCount + 1 : 1;
        m_PrevActionTime = time;
        m_LastMoveVector = movement;
    }
    else
    {
        // The push was too weak to give a direction, so nothing is sent and the series ends; the
        // time and vector of the last move stay.
        m_ConsecutiveMoveCount = 0;
    }
    return data.used();
}

bool StandaloneInputModule::SendSubmitEventToSelectedObject()
{
    UIGameObject* selected = eventSystem()->currentSelectedGameObject();
    if (!Alive(selected))
        return false;
    BaseEventData& data = GetBaseEventData();
    if (input().GetButtonDown(submitButton))
        ExecuteEvents::Execute(selected, data, ExecuteEvents::submitHandler);
    // The selection is read again because the submit handler may have changed it. Both events
    // share the same data, so use by either one is reported.
    if (input().GetButtonDown(cancelButton))
        ExecuteEvents::Execute(eventSystem()->currentSelectedGameObject(), data, ExecuteEvents::cancelHandler);
    return data.used();
}

bool StandaloneInputModule::ProcessTouchEvents()
{
    ProcessTouches();
    // The result tells Process whether to skip the mouse.
    return input().touchCount() > 0;
}

void StandaloneInputModule::ProcessTouchPress(PointerEventData& pointerEvent, bool pressed, bool released)
{
    ProcessPress(pointerEvent, pressed, released, true);
}

void StandaloneInputModule::ProcessMousePress(const MouseButtonEventData& data)
{
    ProcessPress(*data.buttonData, data.PressedThisFrame(), data.ReleasedThisFrame(), false);
}

void StandaloneInputModule::ProcessMouseEvent(int id)
{
    MouseState& state = GetMousePointerEventData(id);
    const MouseButtonEventData left = state.GetButtonState(InputButton::Left).eventData;
    ProcessMousePress(left);
    // Moving is handled for the left button's data alone, as the buttons share one cursor; the
    // other two need just press and drag.
    ProcessMove(*left.buttonData);
    ProcessDrag(*left.buttonData);
    for (InputButton other : {InputButton::Right, InputButton::Middle})
    {
        const MouseButtonEventData data = state.GetButtonState(other).eventData;
        ProcessMousePress(data);
        ProcessDrag(*data.buttonData);
    }
    const Vector2 scroll = left.buttonData->scrollDelta;
    if (!Approximately(scroll.x * scroll.x + scroll.y * scroll.y, 0))
    {
        // The scroll starts from the nearest object that handles it, found from the one under the
        // cursor, so scrolling over a child can reach its parent.
        UIGameObject* target =
            ExecuteEvents::GetEventHandler<IScrollHandler>(left.buttonData->pointerCurrentRaycast.gameObject);
        ExecuteEvents::ExecuteHierarchy(target, *left.buttonData, ExecuteEvents::scrollHandler);
    }
}

void TouchInputModule::UpdateModule()
{
    m_LastMousePosition = m_MousePosition;
    m_MousePosition = input().mousePosition();
}

bool TouchInputModule::IsModuleSupported() const
{
    // A mouse alone is not enough here: without touch support the module counts as supported only
    // when forced.
    return forceModuleActive || input().touchSupported();
}

bool TouchInputModule::UseFakeInput() const
{
    return !input().touchSupported();
}

bool TouchInputModule::ShouldActivateModule() const
{
    if (!PointerInputModule::ShouldActivateModule())
        return false;
    if (forceModuleActive)
        return true;
    // With no touch support, a click or mouse movement stands in for a touch.
    if (UseFakeInput())
        return input().GetMouseButtonDown(0) || SquaredLength(m_MousePosition, m_LastMousePosition) > 0;
    return AnyTouchDown(input());
}

void TouchInputModule::Process()
{
    if (UseFakeInput())
        FakeTouches();
    else
        ProcessTouchEvents();
}

void TouchInputModule::FakeTouches()
{
    const MouseButtonEventData left = GetMousePointerEventData(0).GetButtonState(InputButton::Left).eventData;
    // A finger has no travel before it lands, so the cursor's movement up to the press is dropped.
    // The button data is held by pointer, so this reaches the shared event.
    if (left.PressedThisFrame())
        left.buttonData->delta = {0, 0};
    ProcessTouchPress(*left.buttonData, left.PressedThisFrame(), left.ReleasedThisFrame());
    // A finger does not hover, so moves and drags are passed on only while the button is held.
    if (input().GetMouseButton(0))
    {
        ProcessMove(*left.buttonData);
        ProcessDrag(*left.buttonData);
    }
}

void TouchInputModule::ProcessTouchEvents()
{
    ProcessTouches();
}

std::string TouchInputModule::ToString() const
{
    std::string text = UseFakeInput() ? "Input: Faked\n" : "Input: Touch\n";
    if (UseFakeInput())
    {
        // The left button's pointer may not exist yet, in which case only the heading is returned.
        if (const PointerEventData* data = GetLastPointerEventData(kMouseLeftId))
            text += data->ToString();
        return text;
    }
    for (const auto& [id, pointer] : m_PointerData)
        text += pointer->ToString() + "\n";
    return text;
}
}
