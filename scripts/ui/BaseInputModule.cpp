/*
 * Turns mouse and touch input into pointer events, and axis values into move directions. For each
 * pointer, the frame's position goes through a raycast, and the first live hit is the target that
 * the press, hover and drag steps work on. The pointer data, kept in a map by id, carries press,
 * click and drag state from one frame to the next until a touch is released or the selection is
 * cleared. Handlers called along the way may destroy objects, which is why targets are tested with
 * Alive.
 */
#include "scripts/ui/BaseInputModule.h"

#include <algorithm>
#include <cmath>

#include "scripts/ui/EventSystem.h"
#include "scripts/ui/ExecuteEvents.h"

namespace KovexEngine::UI
{
void BaseInputModule::OnEnable()
{
    m_EventSystem = gameObject().GetComponent<EventSystem>();
    if (m_EventSystem != nullptr)
        m_EventSystem->UpdateModules();
}

void BaseInputModule::OnDisable()
{
    // The event system may be destroyed before this module is disabled, so the kept pointer is
    // tested with Alive rather than against null.
    if (Alive(m_EventSystem))
        m_EventSystem->UpdateModules();
}

AxisEventData& BaseInputModule::GetAxisEventData(float x, float y, float moveDeadZone)
{
    // One object is made on first use and refilled by each later call, so a caller must be done
    // with the returned data before asking again.
    if (!m_AxisEventData)
        m_AxisEventData = std::make_unique<AxisEventData>(m_EventSystem);
    m_AxisEventData->Reset();
    m_AxisEventData->moveVector = {x, y};
    m_AxisEventData->moveDir = DetermineMoveDirection(x, y, moveDeadZone);
    return *m_AxisEventData;
}

BaseEventData& BaseInputModule::GetBaseEventData()
{
    if (!m_BaseEventData)
        m_BaseEventData = std::make_unique<BaseEventData>(m_EventSystem);
    m_BaseEventData->Reset();
    return *m_BaseEventData;
}

RaycastResult BaseInputModule::FindFirstRaycast(const std::vector<RaycastResult>& candidates)
{
    for (const RaycastResult& candidate : candidates)
        if (Alive(candidate.gameObject))
            return candidate;
    return {};
}

MoveDirection BaseInputModule::DetermineMoveDirection(float x, float y, float deadZone)
{
    // Squared lengths are compared, which makes the dead zone a circle. With 0.6, (0.4, 0.4) gives
    // 0.32 < 0.36 and no move, while (0.5, 0.5) gives 0.5 and passes.
    if (x * x + y * y < deadZone * deadZone)
        return MoveDirection::None;
    // Equal magnitudes go to the vertical axis: (0.5, 0.5) is Up and (0.5, -0.5) is Down.
    if (std::fabs(x) > std::fabs(y))
        return x > 0 ? MoveDirection::Right : MoveDirection::Left;
    return y > 0 ? MoveDirection::Up : MoveDirection::Down;
}

UIGameObject* BaseInputModule::FindCommonRoot(UIGameObject* g1, UIGameObject* g2)
{
    if (!Alive(g1) || !Alive(g2))
        return nullptr;
    // Walking up from g1 outside and from g2 inside makes the first match the deepest shared
    // ancestor. Each object counts as its own ancestor, so for a child and its parent the parent
    // is returned.
    for (UIGameObject* t1 = g1; t1 != nullptr; t1 = t1->parent())
        for (UIGameObject* t2 = g2; t2 != nullptr; t2 = t2->parent())
            if (t1 == t2)
                return t1;
    return nullptr;
}

void BaseInputModule::HandlePointerExitAndEnter(PointerEventData& data, UIGameObject* newEnterTarget)
{
    // Without a live old and new target there are no two chains to compare, so everything recorded
    // in hovered gets its exit. This also reaches the surviving ancestors of a destroyed
    // pointerEnter.
    if (!Alive(newEnterTarget) || !Alive(data.pointerEnter))
    {
        // By index: an exit handler may change what is hovered.
        for (size_t i = 0; i < data.hovered.size(); ++i)
            ExecuteEvents::Execute(data.hovered[i], data, ExecuteEvents::pointerExitHandler);
        data.hovered.clear();
        if (!Alive(newEnterTarget))
        {
            data.pointerEnter = nullptr;
            return;
        }
    }
    if (data.pointerEnter == newEnterTarget)
        return;
    // Objects from the common root up stay hovered and get neither event. Moving from A/B/C to A/D
    // exits C, then B, and enters D; moving from C to its parent B only exits C. A destroyed
    // pointerEnter gives no root, so the whole new chain is entered.
    UIGameObject* commonRoot = FindCommonRoot(data.pointerEnter, newEnterTarget);
    if (Alive(data.pointerEnter))
    {
        for (UIGameObject* t = data.pointerEnter; t != nullptr; t = t->parent())
        {
            if (commonRoot != nullptr && t == commonRoot)
                break;
            ExecuteEvents::Execute(t, data, ExecuteEvents::pointerExitHandler);
            std::erase(data.hovered, t);
        }
    }
    data.pointerEnter = newEnterTarget;
    for (UIGameObject* t = newEnterTarget; t != nullptr; t = t->parent())
    {
        if (t == commonRoot)
            break;
        ExecuteEvents::Execute(t, data, ExecuteEvents::pointerEnterHandler);
        data.hovered.push_back(t);
    }
}

PointerInputModule::ButtonState& PointerInputModule::MouseState::GetButtonState(InputButton button)
{
    for (ButtonState& state : m_TrackedButtons)
        if (state.button == button)
            return state;
    // The list grows the first time a button is asked for. That push may move the entries, so a
    // reference from an earlier call must not be kept across it.
    m_TrackedButtons.push_back({button, {}});
    return m_TrackedButtons.back();
}

void PointerInputModule::MouseState::SetButtonState(InputButton button, FramePressState state, PointerEventData* data)
{
    ButtonState& entry = GetButtonState(button);
    entry.eventData.buttonState = state;
    entry.eventData.buttonData = data;
}

bool PointerInputModule::GetPointerData(int id, PointerEventData*& data, bool create)
{
    auto found = m_PointerData.find(id);
    if (found != m_PointerData.end())
    {
        data = found->second.get();
        return false;
    }
    if (!create)
    {
        data = nullptr;
        return false;
    }
    // The map owns the data through unique_ptr, so the raw pointer handed out stays valid while
    // other ids are added, until this id is erased or the map is cleared.
    auto created = std::make_unique<PointerEventData>(eventSystem());
    created->pointerId = id;
    data = created.get();
    m_PointerData.emplace(id, std::move(created));
    return true;
}

void PointerInputModule::RemovePointerData(const PointerEventData& data)
{
    // This destroys the object when the argument is the map's own entry, as in ProcessTouches, so
    // the caller must not use its reference afterwards.
    m_PointerData.erase(data.pointerId);
}

PointerEventData* PointerInputModule::GetLastPointerEventData(int id) const
{
    auto found = m_PointerData.find(id);
    return found == m_PointerData.end() ? nullptr : found->second.get();
}

bool PointerInputModule::IsPointerOverGameObject(int pointerId) const
{
    const PointerEventData* data = GetLastPointerEventData(pointerId);
    return data != nullptr && Alive(data->pointerEnter);
}

PointerEventData& PointerInputModule::GetTouchPointerEventData(const Touch& touch, bool& pressed, bool& released)
{
    PointerEventData* data = nullptr;
    const bool created = GetPointerData(touch.m_FingerId, data, true);
    data->Reset();
    // A finger id without data counts as pressed even when its began phase was not seen, so the
    // press state is set up before a move or release uses it.
    pressed = created || touch.m_Phase == kTouchBegan;
    released = touch.m_Phase == kTouchCanceled || touch.m_Phase == kTouchEnded;
    if (created)
        data->position = touch.m_Position;
    // The delta must be taken before position is overwritten: from (100, 200) to (104, 197) it is
    // (4, -3). On a press it is zero, since an older position says nothing about this contact.
    data->delta =
        pressed ? Vector2{0, 0} : Vector2{touch.m_Position.x - data->position.x, touch.m_Position.y - data->position.y};
    data->position = touch.m_Position;
    data->button = InputButton::Left;
    eventSystem()->RaycastAll(*data, m_RaycastResultCache);
    data->pointerCurrentRaycast = FindFirstRaycast(m_RaycastResultCache);
    m_RaycastResultCache.clear();
    return *data;
}

void PointerInputModule::CopyFromTo(const PointerEventData& from, PointerEventData& to) const
{
    to.position = from.position;
    to.delta = from.delta;
    to.scrollDelta = from.scrollDelta;
    to.pointerCurrentRaycast = from.pointerCurrentRaycast;
    to.pointerEnter = from.pointerEnter;
}

PointerInputModule::FramePressState PointerInputModule::StateForMouseButton(int buttonId) const
{
    const bool down = input().GetMouseButtonDown(buttonId);
    const bool up = input().GetMouseButtonUp(buttonId);
    // Tested first, or a button pressed and released within one frame would be reported as Pressed
    // alone and its release lost.
    if (down && up)
        return FramePressState::PressedAndReleased;
    if (down)
        return FramePressState::Pressed;
    if (up)
        return FramePressState::Released;
    return FramePressState::NotChanged;
}

PointerInputModule::MouseState& PointerInputModule::GetMousePointerEventData(int)
{
    PointerEventData* left = nullptr;
    const bool created = GetPointerData(kMouseLeftId, left, true);
    left->Reset();
    const Vector2 mouse = input().mousePosition();
    if (created)
        left->position = mouse;
    left->delta = {mouse.x - left->position.x, mouse.y - left->position.y};
    left->position = mouse;
    left->scrollDelta = input().mouseScrollDelta();
    left->button = InputButton::Left;
    eventSystem()->RaycastAll(*left, m_RaycastResultCache);
    left->pointerCurrentRaycast = FindFirstRaycast(m_RaycastResultCache);
    m_RaycastResultCache.clear();

    PointerEventData* right = nullptr;
    GetPointerData(kMouseRightId, right, true);
    CopyFromTo(*left, *right);
    right->button = InputButton::Right;
    PointerEventData* middle = nullptr;
    GetPointerData(kMouseMiddleId, middle, true);
    CopyFromTo(*left, *middle);
    middle->button = InputButton::Middle;

    m_MouseState.SetButtonState(InputButton::Left, StateForMouseButton(0), left);
    m_MouseState.SetButtonState(InputButton::Right, StateForMouseButton(1), right);
    m_MouseState.SetButtonState(InputButton::Middle, StateForMouseButton(2), middle);
    return m_MouseState;
}

bool PointerInputModule::ShouldStartDrag(Vector2 pressPos, Vector2 currentPos, float threshold, bool useDragThreshold)
{
    if (!useDragThreshold)
        return true;
    const float dx = pressPos.x - currentPos.x, dy = pressPos.y - currentPos.y;
    // The threshold is inclusive and compared squared: with 10 pixels, an offset of (6, 8) gives
    // 100 >= 100 and starts the drag.
    return dx * dx + dy * dy >= threshold * threshold;
}

void PointerInputModule::ProcessMove(PointerEventData& pointerEvent)
{
    HandlePointerExitAndEnter(pointerEvent, pointerEvent.pointerCurrentRaycast.gameObject);
}

void PointerInputModule::ProcessDrag(PointerEventData& data)
{
    if (!data.IsPointerMoving())
        return;
    if (Alive(data.pointerDrag) && !data.dragging &&
        ShouldStartDrag(data.pressPosition, data.position, static_cast<float>(eventSystem()->pixelDragThreshold()),
                        data.useDragThreshold))
    {
        ExecuteEvents::Execute(data.pointerDrag, data, ExecuteEvents::beginDragHandler);
        data.dragging = true;
    }
    if (data.dragging && Alive(data.pointerDrag))
    {
        // When the dragged object is not the pressed one, the press ends with a pointer-up and can
        // no longer click. When both are the same object, the press stays and may still click on
        // release.
        if (data.pointerPress() != data.pointerDrag)
        {
            ExecuteEvents::Execute(data.pointerPress(), data, ExecuteEvents::pointerUpHandler);
            data.eligibleForClick = false;
            data.set_pointerPress(nullptr);
            data.rawPointerPress = nullptr;
        }
        ExecuteEvents::Execute(data.pointerDrag, data, ExecuteEvents::dragHandler);
    }
}

void PointerInputModule::ProcessTouches()
{
    for (int i = 0; i < input().touchCount(); ++i)
    {
        const Touch touch = input().GetTouch(i);
        if (touch.m_Type == 1)
            continue;
        bool pressed = false, released = false;
        PointerEventData& data = GetTouchPointerEventData(touch, pressed, released);
        ProcessPress(data, pressed, released, true);
        if (!released)
        {
            ProcessMove(data);
            ProcessDrag(data);
        }
        else
        {
            RemovePointerData(data);
        }
    }
}

void PointerInputModule::ProcessPress(PointerEventData& data, bool pressed, bool released, bool touch)
{
    UIGameObject* currentOverGo = data.pointerCurrentRaycast.gameObject;
    // Both flags may be set in one call; the press part then runs first, so the release finds
    // pointerPress and pointerDrag filled in.
    if (pressed)
    {
        data.eligibleForClick = true;
        data.delta = {0, 0};
        data.dragging = false;
        data.useDragThreshold = true;
        data.pressPosition = data.position;
        data.pointerPressRaycast = data.pointerCurrentRaycast;
        // Done before the pointer-down handlers, so a selection made by one of them is not cleared
        // again.
        DeselectIfSelectionChanged(currentOverGo, data);
        if (touch && data.pointerEnter != currentOverGo)
        {
            HandlePointerExitAndEnter(data, currentOverGo);
            data.pointerEnter = currentOverGo;
        }
        UIGameObject* newPressed =
            ExecuteEvents::ExecuteHierarchy(currentOverGo, data, ExecuteEvents::pointerDownHandler);
        if (newPressed == nullptr)
            newPressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(currentOverGo);
        const float time = input().unscaledTime();
        // Compared before set_pointerPress replaces the press. Pressing the same object at 10.0 s
        // and 10.2 s counts 2, while a next press at 10.6 s comes 0.4 s later and starts again at
        // 1.
        if (SameObject(newPressed, data.lastPress()))
            data.clickCount = time - data.clickTime < 0.3f ? data.clickCount + 1 : 1;
        else
            data.clickCount = 1;
        data.set_pointerPress(newPressed);
        data.rawPointerPress = currentOverGo;
        data.clickTime = time;
        data.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(currentOverGo);
        if (Alive(data.pointerDrag))
            ExecuteEvents::Execute(data.pointerDrag, data, ExecuteEvents::initializePotentialDrag);
    }
    if (released)
    {
        ExecuteEvents::Execute(data.pointerPress(), data, ExecuteEvents::pointerUpHandler);
        UIGameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(currentOverGo);
        // A click needs the handler under the pointer now to be the one pressed, and the press not
        // cancelled by a drag. Otherwise a running drag is dropped on what lies under the pointer.
        if (SameObject(data.pointerPress(), clickHandler) && data.eligibleForClick)
            ExecuteEvents::Execute(data.pointerPress(), data, ExecuteEvents::pointerClickHandler);
        else if (Alive(data.pointerDrag) && data.dragging)
            ExecuteEvents::ExecuteHierarchy(currentOverGo, data, ExecuteEvents::dropHandler);
        data.eligibleForClick = false;
        data.set_pointerPress(nullptr);
        data.rawPointerPress = nullptr;
        if (Alive(data.pointerDrag) && data.dragging)
            ExecuteEvents::Execute(data.pointerDrag, data, ExecuteEvents::endDragHandler);
        data.dragging = false;
        data.pointerDrag = nullptr;
        if (touch)
        {
            ExecuteEvents::ExecuteHierarchy(data.pointerEnter, data, ExecuteEvents::pointerExitHandler);
            data.pointerEnter = nullptr;
        }
        else if (currentOverGo != data.pointerEnter)
        {
            // Two calls instead of one: the first exits everything hovered, the second enters the
            // new object's whole chain, so shared ancestors get both events too.
            HandlePointerExitAndEnter(data, nullptr);
            HandlePointerExitAndEnter(data, currentOverGo);
        }
    }
}

void PointerInputModule::DeselectIfSelectionChanged(UIGameObject* currentOverGo, BaseEventData& pointerEvent)
{
    UIGameObject* selectTarget = ExecuteEvents::GetEventHandler<ISelectHandler>(currentOverGo);
    if (!SameObject(selectTarget, eventSystem()->currentSelectedGameObject()))
        eventSystem()->SetSelectedGameObject(nullptr, pointerEvent);
}

void PointerInputModule::ClearSelection()
{
    BaseEventData& data = GetBaseEventData();
    // The exits need the pointer data, so they are sent before the map is cleared; after that,
    // pointers taken from GetPointerData are no longer valid.
    for (auto& [id, pointer] : m_PointerData)
        HandlePointerExitAndEnter(*pointer, nullptr);
    m_PointerData.clear();
    if (Alive(eventSystem()))
        eventSystem()->SetSelectedGameObject(nullptr, data);
}

std::string PointerInputModule::ToString() const
{
    std::string text = "Pointer input module of type: " + std::string(typeid(*this).name()) + "\n";
    for (const auto& [id, pointer] : m_PointerData)
        text += "Pointer: " + std::to_string(id) + "\n" + pointer->ToString() + "\n";
    return text;
}
}
