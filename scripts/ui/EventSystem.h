// EventSystem: the scene component that turns input into UI events. Each
// frame the current one ticks its input modules, picks the one that
// processes input and lets it run; it holds the selection and changes it
// with deselect and select events; and it raycasts a pointer through every
// active raycaster, sorting the hits into the result order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "scripts/ui/EventData.h"

namespace KovexEngine::UI
{
class BaseInputModule;

class EventSystem : public SceneComponent
{
public:
    explicit EventSystem(UIGameObject& gameObject);
    ~EventSystem() override;

    static EventSystem* current();
    static void set_current(EventSystem* eventSystem);

    bool sendNavigationEvents() const { return m_sendNavigationEvents; }
    void set_sendNavigationEvents(bool value) { m_sendNavigationEvents = value; }
    int pixelDragThreshold() const { return m_DragThreshold; }
    void set_pixelDragThreshold(int value) { m_DragThreshold = value; }
    BaseInputModule* currentInputModule() const { return m_CurrentInputModule; }
    UIGameObject* firstSelectedGameObject() const { return m_FirstSelected; }
    void set_firstSelectedGameObject(UIGameObject* value) { m_FirstSelected = value; }
    UIGameObject* currentSelectedGameObject() const { return m_CurrentSelected; }
    [[deprecated("lastSelectedGameObject is no longer supported")]] UIGameObject* lastSelectedGameObject() const
    {
        return nullptr;
    }
    bool alreadySelecting() const { return m_SelectionGuard; }
    BaseEventData& baseEventDataCache();

    void SetSelectedGameObject(UIGameObject* selected, BaseEventData& pointer);
    void SetSelectedGameObject(UIGameObject* selected);
    void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results);
    bool IsPointerOverGameObject() const { return IsPointerOverGameObject(-1); }
    bool IsPointerOverGameObject(int pointerId) const;
    void UpdateModules();
    std::string ToString() const;

    void OnEnable() override;
    void OnDisable() override;
    void Update();

    // The result order: negative when lhs comes first.
    static int RaycastComparer(const RaycastResult& lhs, const RaycastResult& rhs);
    // The order value of a sorting-layer id (the engine's query).
    static std::function<int(int id)>& sortingLayerValue();

private:
    void ChangeEventModule(BaseInputModule* module);

    UIGameObject* m_FirstSelected = nullptr;
    bool m_sendNavigationEvents = true;
    int m_DragThreshold = 5;

    std::vector<BaseInputModule*> m_SystemInputModules;
    BaseInputModule* m_CurrentInputModule = nullptr;
    UIGameObject* m_CurrentSelected = nullptr;
    bool m_SelectionGuard = false;
    std::unique_ptr<BaseEventData> m_DummyData;
};
}
