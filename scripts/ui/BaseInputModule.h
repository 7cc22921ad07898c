// Input modules sit on the event system's game object and turn raw input
// into UI events. BaseInputModule keeps the reusable event data, the hover
// bookkeeping along the hierarchy and the move-direction rule;
// PointerInputModule keeps one PointerEventData per pointer and runs
// hover, press, release, click counting, drag and drop.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "scripts/ui/EventData.h"
#include "scripts/ui/UIInput.h"

namespace KovexEngine::UI
{
class BaseInputModule : public SceneComponent
{
public:
    explicit BaseInputModule(UIGameObject& gameObject) : SceneComponent(gameObject) {}

    EventSystem* eventSystem() const { return m_EventSystem; }

    virtual void Process() = 0;
    virtual AxisEventData& GetAxisEventData(float x, float y, float moveDeadZone);
    virtual BaseEventData& GetBaseEventData();
    virtual bool IsPointerOverGameObject(int) const { return false; }
    virtual bool ShouldActivateModule() const { return IsActive(); }
    virtual void DeactivateModule() {}
    virtual void ActivateModule() {}
    virtual void UpdateModule() {}
    virtual bool IsModuleSupported() const { return true; }
    virtual std::string ToString() const { return gameObject().name; }

    void OnEnable() override;
    void OnDisable() override;

    static RaycastResult FindFirstRaycast(const std::vector<RaycastResult>& candidates);
    static MoveDirection DetermineMoveDirection(float x, float y) { return DetermineMoveDirection(x, y, 0.6f); }
    static MoveDirection DetermineMoveDirection(float x, float y, float deadZone);
    static UIGameObject* FindCommonRoot(UIGameObject* g1, UIGameObject* g2);
    void HandlePointerExitAndEnter(PointerEventData& currentPointerData, UIGameObject* newEnterTarget);

protected:
    UIInput& input() const { return UIInput::current(); }
    std::vector<RaycastResult> m_RaycastResultCache;

private:
    std::unique_ptr<AxisEventData> m_AxisEventData;
    std::unique_ptr<BaseEventData> m_BaseEventData;
    EventSystem* m_EventSystem = nullptr;
};

class PointerInputModule : public BaseInputModule
{
public:
    static constexpr int kMouseLeftId = -1;
    static constexpr int kMouseRightId = -2;
    static constexpr int kMouseMiddleId = -3;

    enum class FramePressState : int32_t
    {
        Pressed = 0,
        Released = 1,
        PressedAndReleased = 2,
        NotChanged = 3,
    };
    struct MouseButtonEventData
    {
        FramePressState buttonState = FramePressState::NotChanged;
        PointerEventData* buttonData = nullptr;
        bool PressedThisFrame() const
        {
            return buttonState == FramePressState::Pressed || buttonState == FramePressState::PressedAndReleased;
        }
        bool ReleasedThisFrame() const
        {
            return buttonState == FramePressState::Released || buttonState == FramePressState::PressedAndReleased;
        }
    };
    struct ButtonState
    {
        InputButton button;
        MouseButtonEventData eventData;
    };
    class MouseState
    {
    public:
        ButtonState& GetButtonState(InputButton button);
        void SetButtonState(InputButton button, FramePressState state, PointerEventData* data);

    private:
        std::vector<ButtonState> m_TrackedButtons;
    };

    using BaseInputModule::BaseInputModule;

    virtual MouseState& GetMousePointerEventData() { return GetMousePointerEventData(0); }
    virtual MouseState& GetMousePointerEventData(int id);
    virtual void ProcessMove(PointerEventData& pointerEvent);
    virtual void ProcessDrag(PointerEventData& pointerEvent);

    // False when the id already had data; data is then that entry.
    bool GetPointerData(int id, PointerEventData*& data, bool create);
    void RemovePointerData(const PointerEventData& data);
    PointerEventData* GetLastPointerEventData(int id) const;
    bool IsPointerOverGameObject(int pointerId) const override;
    PointerEventData& GetTouchPointerEventData(const Touch& touch, bool& pressed, bool& released);
    void CopyFromTo(const PointerEventData& from, PointerEventData& to) const;
    FramePressState StateForMouseButton(int buttonId) const;
    static bool ShouldStartDrag(Vector2 pressPos, Vector2 currentPos, float threshold, bool useDragThreshold);
    void ClearSelection();
    void DeselectIfSelectionChanged(UIGameObject* currentOverGo, BaseEventData& pointerEvent);
    std::string ToString() const override;

protected:
    // The press and release steps shared by touches and mouse buttons.
    void ProcessPress(PointerEventData& data, bool pressed, bool released, bool touch);
    // This frame's touches but indirect ones (type 1): each pressed or released,
    // moved and dragged while down, and its data dropped once released.
    void ProcessTouches();

    std::map<int, std::unique_ptr<PointerEventData>> m_PointerData;
    MouseState m_MouseState;
};
}
