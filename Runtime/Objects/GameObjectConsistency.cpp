// Load-time repair of a GameObject's component list: duplicates, components
// that failed to load or belong elsewhere, and a missing or doubled
// Transform. Afterwards the GameObject has one Transform, in entry 0.
#include <cstdio>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Lifecycle/AddComponent.h"
#include "Runtime/Objects/Transform/RectTransform.h"

namespace Kovex
{
namespace
{
// Formats with fewer than three placeholders leave the spare arguments unread, which printf
// allows. Text beyond 1023 characters is cut off.
void Report(const GameObject& gameObject, const char* format, const char* a, const char* b = "", const char* c = "")
{
    char message[1024];
    std::snprintf(message, sizeof(message), format, a, b, c);
    ReportDebugMessage(message, 0, __FILE__, __LINE__, kLogError, gameObject.GetInstanceID());
}

// A null component yields 0, so null entries compare equal to one another and the duplicate pass
// leaves at most one of them.
int32_t EntryInstanceID(const ComponentPair& entry)
{
    return entry.component != nullptr ? entry.component->GetInstanceID() : 0;
}

bool IsTransformComponent(const Component* component)
{
    if (component == nullptr)
        return false;
    const int classID = component->GetClassIDBits();
    return classID == kClassTransform || classID == kClassRectTransform;
}
}

// The passes build on each other: duplicates go first, then entries whose object is unavailable,
// then stored class IDs are refreshed, then ownership is settled. The Transform step comes last
// because it compares classes and may add, merge or move entries, which needs a list of valid,
// owned components.
void GameObject::CheckConsistency()
{
    EditorExtension::CheckConsistency();

    // Duplicates.
    for (size_t i = 0; i < m_Components.size(); ++i)
    {
        // The first occurrence stays. After an erase the next entry has moved to j, so j advances
        // just when nothing was removed: instance IDs 5, 7, 5, 5 become 5, 7.
        for (size_t j = i + 1; j < m_Components.size();)
        {
            if (EntryInstanceID(m_Components[j]) == EntryInstanceID(m_Components[i]))
            {
                Report(*this, "Object %s (named '%s') has multiple entries of the same %s component. Removing it!",
                       GetClassName(), GetName(), ClassIDToString(m_Components[i].classID));
                m_Components.erase(m_Components.begin() + j);
            }
            else
            {
                ++j;
            }
        }
    }

    // Components that are not available.
    for (size_t i = 0; i < m_Components.size();)
    {
        const int32_t id = EntryInstanceID(m_Components[i]);
        if (IsObjectAvailable(id))
        {
            ++i;
            continue;
        }
        // Read before the erase, after which position i holds the following entry.
        const int classID = m_Components[i].classID;
        m_Components.erase(m_Components.begin() + i);
        if (classID == 17)
            DestroyObjectWithInstanceID(id);
        else
            Report(*this, "Component %s could not be loaded when loading game object. Cleaning up!",
                   ClassIDToString(classID));
    }

    // The stored ID can differ from the class of the object that was loaded. Queries by class and
    // the add-component checks read the stored one, so it is brought in line with the component.
    for (size_t i = 0; i < m_Components.size(); ++i)
        if (m_Components[i].component != nullptr)
            m_Components[i].classID = m_Components[i].component->GetClassIDBits();

    // Ownership.
    for (size_t i = 0; i < m_Components.size();)
    {
        Component* component = m_Components[i].component;
        if (component == nullptr)
        {
            // With no object to ask, the class ID stored in the entry is all that can name the
            // component.
            Report(*this, "Failed to load component (%s)! Removing it!", ClassIDToString(m_Components[i].classID));
            m_Components.erase(m_Components.begin() + i);
            continue;
        }
        GameObject* owner = component->GetGameObjectPtr();
        if (owner == this)
        {
            ++i;
        }
        else if (owner == nullptr)
        {
            // A component that names no owner is adopted by the GameObject that lists it.
            component->SetGameObjectInternal(this);
            Report(*this, "Component (%s) has a broken GameObject reference. Fixing!", component->GetClassName());
            ++i;
        }
        else
        {
            // The component names another GameObject as its owner, so it is taken out of this list
            // but not destroyed.
            Report(*this, "Failed to load component (%s)! Removing it!", component->GetClassName());
            component->SetHideFlags(61);
            m_Components.erase(m_Components.begin() + i);
        }
    }

    if (!EnsureSingleTransform(false, false))
    {
        if (IsPersistent())
            Report(*this, "%s",
                   "Prefab has multiple Transform components! Removing them automatically would not be safe.");
        else
            Report(*this, "%s", "GameObject has multiple Transform components! Merged into single one.");
    }
}

// Folds surplus Transforms into one and moves that one to entry 0. preferLater lets a later
// Transform of a different class win over a RectTransform found first; force permits merging on a
// persistent object. The result tells whether exactly one Transform was there or had to be added,
// so it is false after a successful merge too.
bool GameObject::EnsureSingleTransform(bool preferLater, bool force)
{
    Transform* kept = nullptr;
    int count = 0;
    bool merged = false;
    for (size_t i = 0; i < m_Components.size();)
    {
        Component* component = m_Components[i].component;
        if (!IsTransformComponent(component))
        {
            ++i;
            continue;
        }
        ++count;
        Transform* found = static_cast<Transform*>(component);
        if (kept == nullptr)
        {
            kept = found;
            ++i;
            continue;
        }
        // Reached at the second Transform, before anything has been merged, so a persistent object
        // keeps its list as it was.
        if (!force && IsPersistent())
            return false;
        Transform* removed;
        // Between equal classes the earlier one stays. Between different classes, Transform then
        // RectTransform keeps the RectTransform; RectTransform then Transform keeps the
        // RectTransform too, unless preferLater is set. Once one merge has happened, further
        // Transforms go into the kept one whatever their class.
        if (found->GetClassIDBits() == kept->GetClassIDBits() || merged)
        {
            MergeTransformInto(*found, *kept, false);
            removed = found;
        }
        else if (kept->GetClassIDBits() == kClassRectTransform && !preferLater)
        {
            MergeTransformInto(*found, *kept, true);
            removed = found;
        }
        else
        {
            MergeTransformInto(*kept, *found, true);
            removed = kept;
            kept = found;
        }
        merged = true;
        // Looked up afresh because the one removed may be the earlier entry rather than the one at
        // i. It leaves the list before it is destroyed, so the list never points to a dead
        // component.
        const int index = FindComponentIndex(removed);
        RemoveComponentEntry(index);
        UnloadAndDestroyObject(removed);
        // Either removal shifts the next unvisited entry to index i.
    }

    if (kept == nullptr)
    {
        ReportDebugMessage("Transform component could not be found on game object. Adding one!", 0, __FILE__, __LINE__,
                           kLogError, GetInstanceID());
        // Made by the add-component path, so that the new Transform awakes
        // like any added one and joins its scene's roots. Its checks are
        // left out: with no Transform there is nothing they could refuse but
        // a generated prefab, which still needs one.
        kept = dynamic_cast<Transform*>(ProduceAndAddComponent(*this, kClassTransform, nullptr, nullptr, nullptr));
        if (kept == nullptr)
            return false;
        // The added Transform counts as the single one, so the caller sees success and reports no
        // doubles.
        count = 1;
    }

    const int index = FindComponentIndex(kept);
    if (index > 0)
    {
        // Copied before the erase, which overwrites the slot. The other entries keep their order:
        // A, T, B becomes T, A, B.
        const ComponentPair entry = m_Components[index];
        m_Components.erase(m_Components.begin() + index);
        m_Components.insert(m_Components.begin(), entry);
    }
    return count == 1;
}
}
