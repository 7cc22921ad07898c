// Active in the hierarchy: own flag set, not part of a serialized asset,
// parent active. A change is applied to the whole subtree, children first,
// and what became active is awoken only once the subtree is recomputed.
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/PersistentObjectProvider.h"
#include "Runtime/Objects/Transform/RectTransform.h"

namespace Kovex
{
bool GameObject::IsActive() const
{
    // A known answer ends the climb, so repeated queries cost one comparison until
    // ApplyActivationChange clears the cache.
    if (m_IsActiveCached != 255)
        return m_IsActiveCached != 0;
    bool result = m_IsActive && !IsPersistent();
    // Stored before the parent is looked at, because an object without a Transform or a parent
    // returns just below with this as its final answer.
    m_IsActiveCached = result;
    Transform* transform = static_cast<Transform*>(GetTransform());
    if (transform == nullptr || transform->GetParent() == nullptr ||
        transform->GetParent()->GetGameObjectPtr() == nullptr)
        return result;
    if (!result)
    {
        m_IsActiveCached = 0;
        return false;
    }
    // Climbs recursively, and each ancestor asked caches its own answer on the way back, so
    // siblings queried later stop at their shared parent.
    result = transform->GetParent()->GetGameObject().IsActive();
    m_IsActiveCached = result;
    return result;
}

void GameObject::SetActive(bool active)
{
    if (active)
        Activate();
    else
        Deactivate(0);
}

void GameObject::Activate()
{
    if (IsActive())
        return;
    // The flag must be set before the hierarchy is applied, since the new state is computed from
    // it. Under an inactive parent the object stays inactive, but the flag is remembered and takes
    // effect once the parent is activated.
    m_IsActive = true;
    ActivateHierarchy(0);
}

void GameObject::Deactivate(int mode)
{
    if (IsActive())
    {
        m_IsActive = false;
        ActivateHierarchy(mode);
    }
    else
    {
        // Nothing is running, so no callbacks are due. Clearing the flag still matters: it keeps
        // the object inactive when its parent is activated later.
        m_IsActive = false;
    }
}

void GameObject::ActivateHierarchy(int mode)
{
    dynamic_array<Object*> group(MemLabel::TempAlloc);
    ApplyActivationChange(*this, mode, group);
    AwakeObjectGroup(group, kActivateAwakeMode, true);
}

void GameObject::ReapplyActivation()
{
    // A cache of 255 means the state was never computed, so there is no earlier activation to
    // redo.
    if (m_IsActiveCached != 255)
        ActivateHierarchy(0);
}

void GameObject::ApplyActivationChange(GameObject& gameObject, int mode, dynamic_array<Object*>& queue)
{
    // Component callbacks run during the walk and may call back into activation; a second pass
    // over the same object would disturb the one in progress.
    if (gameObject.m_IsActivating)
    {
        ReportDebugMessage("GameObject is already being activated or deactivated.", 0, __FILE__, __LINE__, kLogError,
                           gameObject.GetInstanceID());
        return;
    }
    gameObject.m_IsActivating = true;

    bool changed = true;
    bool nowActive;
    // With no earlier state to compare to, the object counts as changed and its components are
    // notified either way.
    if (gameObject.m_IsActiveCached == 255)
    {
        nowActive = gameObject.IsActive();
    }
    else
    {
        const uint8_t old = gameObject.m_IsActiveCached;
        // Without this reset IsActive would return the old value. Example: the cache is 1 and the
        // parent has just gone inactive; the recomputed state is false, so changed becomes true.
        gameObject.m_IsActiveCached = 255;
        nowActive = gameObject.IsActive();
        changed = (old != 0) != nowActive;
    }

    // The children come after this object's own cache is refreshed, because their IsActive reads
    // it, and before its own components are notified. They are visited even if this object did not
    // change.
    if (Transform* transform = static_cast<Transform*>(gameObject.GetTransform()))
    {
        // Indexed: a child's components may reparent during the walk.
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                ApplyActivationChange(*child, mode, queue);
    }

    if (changed)
    {
        if (nowActive)
        {
            for (size_t i = 0; i < gameObject.m_Components.size(); ++i)
                if (Component* component = gameObject.m_Components[i].component)
                {
                    // The back pointer is set before the component is queued, so that it can reach
                    // its GameObject when it awakes.
                    component->SetGameObjectInternal(&gameObject);
                    queue.push_back(component);
                }
            gameObject.UpdateActiveListMembership();
        }
        else
        {
            for (size_t i = 0; i < gameObject.m_Components.size(); ++i)
                if (Component* component = gameObject.m_Components[i].component)
                    component->Deactivate(mode);
            gameObject.m_ActiveLink.Unlink();
        }
    }
    gameObject.m_IsActivating = false;
}
}
