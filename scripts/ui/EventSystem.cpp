/*
 * Runs the event system's frame: it updates the input modules, chooses one of them and lets it
 * process input. One static pointer names the current event system, and Update does nothing on any
 * other. UpdateModules builds the module list that Update walks, so it has to run before a module
 * can be chosen. Selection changes send deselect and select events through ExecuteEvents, and
 * RaycastAll gathers hits from the active raycasters and sorts them front to back for its callers.
 */
#include "scripts/ui/EventSystem.h"

#include <algorithm>
#include <functional>

#include "scripts/ui/BaseInputModule.h"
#include "scripts/ui/BaseRaycaster.h"
#include "scripts/ui/EventCamera.h"
#include "scripts/ui/ExecuteEvents.h"

namespace KovexEngine::UI
{
namespace
{
EventSystem*& Current()
{
    static EventSystem* current = nullptr;
    return current;
}

void LogError(const std::string& message)
{
    // The log callback may be unset, in which case the message is dropped.
    if (UILog().logError)
        UILog().logError(message);
}
}

EventSystem::EventSystem(UIGameObject& gameObject) : SceneComponent(gameObject) {}

EventSystem::~EventSystem()
{
    // The memory goes with the object: forget it rather than keep a
    // reference to nothing.
    if (Current() == this)
        Current() = nullptr;
}

EventSystem* EventSystem::current()
{
    // A destroyed event system counts as none, so callers need only test for null.
    return Alive(Current()) ? Current() : nullptr;
}

void EventSystem::set_current(EventSystem* eventSystem)
{
    Current() = eventSystem;
}

std::function<int(int)>& EventSystem::sortingLayerValue()
{
    // Until it is replaced through the returned reference, a layer's sort value is its id.
    static std::function<int(int)> value = [](int id) { return id; };
    return value;
}

BaseEventData& EventSystem::baseEventDataCache()
{
    // Made on first need and then reused for selections that bring no event data of their own.
    if (!m_DummyData)
        m_DummyData = std::make_unique<BaseEventData>(this);
    return *m_DummyData;
}

void EventSystem::UpdateModules()
{
    gameObject().GetComponents<BaseInputModule>(m_SystemInputModules);
    // Goes backwards because erasing shifts only the later entries, which have already been
    // checked. Three modules are visited as 2, 1, 0, and an empty list ends before the unsigned
    // index could wrap.
    for (size_t i = m_SystemInputModules.size(); i-- > 0;)
        if (!Alive(m_SystemInputModules[i]) || !m_SystemInputModules[i]->IsActive())
            m_SystemInputModules.erase(m_SystemInputModules.begin() + static_cast<std::ptrdiff_t>(i));
}

void EventSystem::SetSelectedGameObject(UIGameObject* selected, BaseEventData& pointer)
{
    // The handlers called below may try to select something themselves; such a nested call is
    // refused here, so the outer change finishes undisturbed.
    if (m_SelectionGuard)
    {
        LogError("Attempting to select " + (Alive(selected) ? selected->name : std::string("none")) +
                 " while already selecting an object.");
        return;
    }
    m_SelectionGuard = true;
    // Selecting the object that is already selected sends no events, but the guard still has to be
    // released.
    if (SameObject(selected, m_CurrentSelected))
    {
        m_SelectionGuard = false;
        return;
    }
    // The old object is told while it is still the current selection, and the new one only after
    // it has become so. Swapping these steps would show handlers the wrong selection.
    ExecuteEvents::Execute(m_CurrentSelected, pointer, ExecuteEvents::deselectHandler);
    m_CurrentSelected = selected;
    ExecuteEvents::Execute(m_CurrentSelected, pointer, ExecuteEvents::selectHandler);
    m_SelectionGuard = false;
}

void EventSystem::SetSelectedGameObject(UIGameObject* selected)
{
    SetSelectedGameObject(selected, baseEventDataCache());
}

// Negative puts lhs first. The keys run from camera depth, sort order and render order through
// sorting layer, sorting order and depth to distance and index; a later key counts only when all
// earlier ones tie.
int EventSystem::RaycastComparer(const RaycastResult& lhs, const RaycastResult& rhs)
{
    // Called only with unequal values, since a tie would wrongly answer 1.
    auto greaterFirst = [](auto a, auto b) { return a > b ? -1 : 1; };
    if (lhs.module != rhs.module && (Alive(lhs.module) || Alive(rhs.module)))
    {
        const EventCamera* lhsCamera = Alive(lhs.module) ? lhs.module->eventCamera() : nullptr;
        const EventCamera* rhsCamera = Alive(rhs.module) ? rhs.module->eventCamera() : nullptr;
        if (Alive(lhsCamera) && Alive(rhsCamera) && lhsCamera->depth != rhsCamera->depth)
            return greaterFirst(lhsCamera->depth, rhsCamera->depth);
        // A module that is gone counts as priority 0, not as lowest.
        const int lhsSort = Alive(lhs.module) ? lhs.module->sortOrderPriority() : 0;
        const int rhsSort = Alive(rhs.module) ? rhs.module->sortOrderPriority() : 0;
        if (lhsSort != rhsSort)
            return greaterFirst(lhsSort, rhsSort);
        const int lhsRender = Alive(lhs.module) ? lhs.module->renderOrderPriority() : 0;
        const int rhsRender = Alive(rhs.module) ? rhs.module->renderOrderPriority() : 0;
        if (lhsRender != rhsRender)
            return greaterFirst(lhsRender, rhsRender);
    }
    // Different layer ids may map to the same value, and then the comparison moves on to the next
    // key.
    if (lhs.sortingLayer != rhs.sortingLayer)
    {
        const int lhsValue = sortingLayerValue()(lhs.sortingLayer), rhsValue = sortingLayerValue()(rhs.sortingLayer);
        if (lhsValue != rhsValue)
            return greaterFirst(lhsValue, rhsValue);
    }
    if (lhs.sortingOrder != rhs.sortingOrder)
        return greaterFirst(lhs.sortingOrder, rhs.sortingOrder);
    if (lhs.depth != rhs.depth)
        return greaterFirst(lhs.depth, rhs.depth);
    // Smaller wins from here on, unlike the keys above: a hit at distance 2 comes before one at 5.
    if (lhs.distance != rhs.distance)
        return lhs.distance < rhs.distance ? -1 : 1;
    if (lhs.index != rhs.index)
        return lhs.index < rhs.index ? -1 : 1;
    return 0;
}

void EventSystem::RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results)
{
    // The caller's list is emptied first, so it can be reused between casts; each raycaster then
    // appends to it.
    results.clear();
    // By index: a raycaster may enable or disable another while it casts.
    const std::vector<BaseRaycaster*>& raycasters = RaycasterManager::GetRaycasters();
    for (size_t i = 0; i < raycasters.size(); ++i)
    {
        BaseRaycaster* raycaster = raycasters[i];
        if (!Alive(raycaster) || !raycaster->IsActive())
            continue;
        raycaster->Raycast(eventData, results);
    }
    // A merge sort: whatever the comparison answers, it never reads
    // outside the list.
    std::stable_sort(results.begin(), results.end(),
                     [](const RaycastResult& a, const RaycastResult& b) { return RaycastComparer(a, b) < 0; });
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const
{
    if (!Alive(m_CurrentInputModule))
        return false;
    return m_CurrentInputModule->IsPointerOverGameObject(pointerId);
}

std::string EventSystem::ToString() const
{
    std::string text = "Selected: " + (Alive(m_CurrentSelected) ? m_CurrentSelected->name : std::string("none"));
    text += "\n\n\n";
    text += Alive(m_CurrentInputModule) ? m_CurrentInputModule->ToString() : std::string("No module");
    return text;
}

void EventSystem::OnEnable()
{
    // The first one enabled stays current; another enabled later does not take its place.
    if (current() == nullptr)
        Current() = this;
}

void EventSystem::OnDisable()
{
    if (Alive(m_CurrentInputModule))
    {
        m_CurrentInputModule->DeactivateModule();
        m_CurrentInputModule = nullptr;
    }
    // No other event system is promoted here: there is none until one is enabled or set_current is
    // called.
    if (Current() == this)
        Current() = nullptr;
}

void EventSystem::ChangeEventModule(BaseInputModule* module)
{
    if (m_CurrentInputModule == module)
        return;
    // The old module is deactivated before the new one is activated, and m_CurrentInputModule
    // still names the old one during both calls.
    if (Alive(m_CurrentInputModule))
        m_CurrentInputModule->DeactivateModule();
    if (Alive(module))
        module->ActivateModule();
    m_CurrentInputModule = module;
}

void EventSystem::Update()
{
    if (current() != this)
        return;
    // By index, with the size read again each time, so the loop stays in range if an update
    // changes the list.
    for (size_t i = 0; i < m_SystemInputModules.size(); ++i)
        if (Alive(m_SystemInputModules[i]))
            m_SystemInputModules[i]->UpdateModule();
    bool changedModule = false;
    for (BaseInputModule* module : m_SystemInputModules)
    {
        if (Alive(module) && module->IsModuleSupported() && module->ShouldActivateModule())
        {
            if (m_CurrentInputModule != module)
            {
                ChangeEventModule(module);
                changedModule = true;
            }
            // The first module in list order that wants to be active wins. Stopping even when it
            // is already current keeps later modules from taking over.
            break;
        }
    }
    // A destroyed module counts as none, so the next supported one takes over.
    if (!Alive(m_CurrentInputModule))
    {
        // With no current module, the first supported one is taken even if it does not ask to be
        // activated.
        for (BaseInputModule* module : m_SystemInputModules)
        {
            if (Alive(module) && module->IsModuleSupported())
            {
                ChangeEventModule(module);
                changedModule = true;
                break;
            }
        }
    }
    // A module chosen in this frame does not process input until the next one: if frame 1
    // activates it, Process first runs in frame 2, provided it is still the choice.
    if (!changedModule && Alive(m_CurrentInputModule))
        m_CurrentInputModule->Process();
}
}
