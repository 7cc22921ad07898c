// The data that travels with every UI event: the used flag, the event
// system it belongs to, a navigation move (AxisEventData), and the state
// of one pointer, a mouse button or a touch (PointerEventData). Input
// modules own these objects and reuse them from frame to frame.
#pragma once

#include <string>
#include <vector>

#include "scripts/ui/RaycastResult.h"

namespace KovexEngine::UI
{
class EventSystem;
class EventCamera;

enum class MoveDirection : int32_t
{
    Left = 0,
    Up = 1,
    Right = 2,
    Down = 3,
    None = 4,
};

enum class InputButton : int32_t
{
    Left = 0,
    Right = 1,
    Middle = 2,
};

class AbstractEventData
{
public:
    virtual ~AbstractEventData() = default;
    virtual void Reset() { m_Used = false; }
    virtual void Use() { m_Used = true; }
    virtual bool used() const { return m_Used; }

protected:
    bool m_Used = false;
};

class BaseEventData : public AbstractEventData
{
public:
    explicit BaseEventData(EventSystem* eventSystem) : m_EventSystem(eventSystem) {}
    EventSystem* eventSystem() const { return m_EventSystem; }
    // Asks the event system to select the object, with this data.
    void set_selectedObject(UIGameObject* selected);

private:
    EventSystem* m_EventSystem;
};

class AxisEventData : public BaseEventData
{
public:
    using BaseEventData::BaseEventData;
    Vector2 moveVector{0, 0};
    MoveDirection moveDir = MoveDirection::None;
};

class PointerEventData : public BaseEventData
{
public:
    explicit PointerEventData(EventSystem* eventSystem) : BaseEventData(eventSystem) {}

    UIGameObject* pointerPress() const { return m_PointerPress; }
    // A real change moves the old value to lastPress.
    void set_pointerPress(UIGameObject* value);
    UIGameObject* lastPress() const { return m_LastPress; }

    std::vector<UIGameObject*> hovered;
    UIGameObject* pointerEnter = nullptr;
    UIGameObject* rawPointerPress = nullptr;
    UIGameObject* pointerDrag = nullptr;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    bool eligibleForClick = false;
    int pointerId = -1;
    Vector2 position{0, 0};
    Vector2 delta{0, 0};
    Vector2 pressPosition{0, 0};
    float clickTime = 0;
    int clickCount = 0;
    Vector2 scrollDelta{0, 0};
    bool useDragThreshold = true;
    bool dragging = false;
    InputButton button = InputButton::Left;

    bool IsPointerMoving() const { return delta.x * delta.x + delta.y * delta.y > 0; }
    EventCamera* enterEventCamera() const;
    EventCamera* pressEventCamera() const;
    std::string ToString() const;

private:
    UIGameObject* m_PointerPress = nullptr;
    UIGameObject* m_LastPress = nullptr;
};
}
