/*
 * Destroys objects at once after checking that this is allowed, and logs the reason when it
 * refuses. DestroyObjectImmediateChecked sorts by kind: a component is checked, deactivated, taken
 * out of its GameObject and unloaded, while a GameObject goes through DestroyGameObjectHierarchy.
 * That function works in two passes over the tree, the first preparing and counting, the second
 * filling a batch in child-first order. The passes share a list of GameObjects that must survive
 * because they are being activated. Deactivation and destroy callbacks can destroy the very object
 * being handled, so the component path looks it up again after each of them.
 */
#include "Runtime/Objects/Lifecycle/DestroyRules.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Lifecycle/BatchDelete.h"
#include "Runtime/Objects/Lifecycle/ComponentRules.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ObjectScripting.h"
#include "Runtime/Objects/Transform/Transform.h"

using Kovex::Component;
using Kovex::GameObject;

namespace
{
const char* const kDestroyedTwice =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
const char* const kGameObjectActivating = "Cannot destroy GameObject while it is being activated or deactivated.";

void LogError(const char* message, int32_t instanceID)
{
    ReportDebugMessage(message, 0, __FILE__, __LINE__, kLogError, instanceID);
}

// Only compares the pointer and never reads through it, so it may be called with an object that is
// already gone. The caller must have fetched the instance ID while the object was alive.
bool StillExists(Object* object, int32_t instanceID)
{
    return FindInstanceIDInMap(instanceID) == object;
}

Transform* TransformOf(const GameObject& gameObject)
{
    return static_cast<Transform*>(gameObject.GetTransform());
}

void DestroyComponentChecked(Component& component, bool force)
{
    // Read up front, because the component may no longer exist when StillExists needs the ID.
    const int32_t instanceID = component.GetInstanceID();
    // A script behaviour whose OnDisable or OnDestroy destroys it again.
    IObjectScripting* scripting = GetIObjectScripting();
    if (scripting != nullptr && scripting->IsScriptBehaviourDestroying(component))
    {
        LogError(kDestroyedTwice, 0);
        return;
    }
    GameObject* gameObject = component.GetGameObjectPtr();
    // Without a GameObject there is no component list to leave and nobody that could depend on the
    // component, so the remaining checks are skipped.
    if (gameObject == nullptr)
    {
        component.OnBeforeDestroy();
        UnloadAndDestroyObject(&component);
        return;
    }
    if (IsDestroyImmediateDisallowed())
    {
        LogError("Destroying components immediately is not permitted during physics trigger/contact, animation event "
                 "callbacks or OnValidate. You must use Destroy instead.",
                 instanceID);
        return;
    }
    if (gameObject->IsBeingDestroyed())
    {
        LogError(kDestroyedTwice, 0);
        return;
    }
    if (gameObject->IsActivating())
    {
        LogError("Cannot destroy Component while GameObject is being activated or deactivated.",
                 gameObject->GetInstanceID());
        return;
    }
    // Forcing skips the whole of CanRemoveComponent, which means both the Transform refusal and
    // the search for dependents.
    if (!force)
    {
        std::string message;
        if (!CanRemoveComponent(component, &message))
        {
            LogError(message.c_str(), instanceID);
            return;
        }
    }
    // Placed outside the force test, so a RectTransform is refused even when forced.
    if (component.IsDerivedFromClassID(kClassRectTransform))
    {
        char message[512];
        // Output is cut to 511 characters and a terminator, so a very long GameObject name
        // shortens the message instead of overrunning the buffer.
        std::snprintf(message, sizeof(message),
                      "Can't destroy RectTransform component of '%s'. If you want to destroy the game object, please "
                      "call 'Destroy' on the game object instead. Destroying the RectTransform component is not "
                      "allowed.",
                      gameObject->GetName());
        LogError(message, instanceID);
        return;
    }
    if (gameObject->IsActive())
    {
        component.Deactivate(1);
        if (!StillExists(&component, instanceID))
            return;
    }
    component.OnBeforeDestroy();
    // Past this point the component is used again, so a callback that already destroyed it must
    // end the function here.
    if (!StillExists(&component, instanceID))
        return;
    // Looked up this late because the callbacks above may have added or removed components, which
    // would make an earlier index point at another entry.
    const int index = gameObject->FindComponentIndex(&component);
    if (index < 0)
        LogError("Component Removing internal failure", instanceID);
    else
        gameObject->RemoveComponentEntry(index);
    // Comes after the entry is removed, so the GameObject's list does not keep a pointer to a
    // freed component.
    UnloadAndDestroyObject(&component);
}

// Marks the subtree for destruction, parents first; a GameObject being
// activated keeps its subtree out. Counts the objects to delete.
void PrepareHierarchy(GameObject& gameObject, uint32_t& count, dynamic_array<GameObject*>& leftOut)
{
    // Returning before the recursion keeps the whole subtree below this GameObject out of both the
    // preparation and the count.
    if (gameObject.IsActivating())
    {
        LogError(kGameObjectActivating, gameObject.GetInstanceID());
        leftOut.push_back(&gameObject);
        return;
    }
    gameObject.PrepareComponentsForDestroy();
    // One for each component plus one for the GameObject. A parent with 3 components and a child
    // with 2 gives 4 + 3 = 7, the number CollectHierarchy later adds, so both passes must skip the
    // same subtrees.
    count += static_cast<uint32_t>(gameObject.GetComponentCount()) + 1;
    if (Transform* transform = TransformOf(gameObject))
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                PrepareHierarchy(*child, count, leftOut);
}

// Children before their parent; components before their GameObject.
void CollectHierarchy(GameObject& gameObject, BatchDelete& batch, const dynamic_array<GameObject*>& leftOut)
{
    if (std::find(leftOut.begin(), leftOut.end(), &gameObject) != leftOut.end())
    {
        // The survivor is cut loose from its parent, which is about to be deleted. Its own
        // children stay attached, since the function returns without visiting them.
        if (Transform* transform = TransformOf(gameObject))
        {
            transform->RemoveFromParent(true);
            transform->SetParentInternal(nullptr);
        }
        LogError(kGameObjectActivating, gameObject.GetInstanceID());
        return;
    }
    // With children A, B and C and B left out, B is detached at index 1 and C moves down to 1. C
    // was already handled at index 2, so the walk goes on with A at 0; a forward walk would miss
    // C.
    if (Transform* transform = TransformOf(gameObject))
        // Backwards: a left-out child leaves the list while it is walked.
        for (int i = transform->GetChildrenCount() - 1; i >= 0; --i)
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                CollectHierarchy(*child, batch, leftOut);
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        AddToBatchDelete(&gameObject.GetComponentAtIndex(i), batch);
    AddToBatchDelete(&gameObject, batch);
}
}

// Allows removal when no component on the GameObject requires this one's class, or when another of
// the same kind remains to meet the need. The error text is optional: it is filled for a Transform
// or a needed component and cleared on success.
bool CanRemoveComponent(Component& component, std::string* error)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    const int index = gameObject != nullptr ? gameObject->FindComponentIndex(&component) : -1;
    // A component without a GameObject, or absent from its list, is refused with the error string
    // left as it was.
    if (index < 0)
        return false;
    const int classID = gameObject->GetComponentClassIDAtIndex(index);
    // Compares the exact class, so a RectTransform passes here and is stopped by its own check in
    // DestroyComponentChecked.
    if (classID == kClassTransform)
    {
        if (error != nullptr)
        {
            char message[512];
            std::snprintf(message, sizeof(message),
                          "Can't destroy Transform component of '%s'. If you want to destroy the game object, please "
                          "call 'Destroy' on the game object instead. Destroying the transform component is not "
                          "allowed.",
                          gameObject->GetName());
            *error = message;
        }
        return false;
    }
    std::string dependents;
    bool anyDependent = false;
    int sameKind = 0;
    // Script behaviours are of one kind when they run the same script class.
    IObjectScripting* scripting = GetIObjectScripting();
    const bool script = scripting != nullptr && scripting->IsScriptBehaviour(component);
    ScriptingClassPtr scriptClass = script ? scripting->GetScriptClass(component) : nullptr;
    // The component itself is visited too, so a built-in one always counts 1 in sameKind. A camera
    // beside a flare layer gives a dependent and sameKind 1, hence a refusal; a second camera
    // would make it 2 and permit removal.
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        const int other = gameObject->GetComponentClassIDAtIndex(i);
        const std::vector<int> required = GetRequiredComponentClasses(other);
        if (std::binary_search(required.begin(), required.end(), classID))
        {
            // Kept apart from the list of names, which is built only when the caller wants a
            // message.
            anyDependent = true;
            if (error != nullptr)
            {
                if (!dependents.empty())
                    dependents += ", ";
                dependents += Object::ClassIDToString(other);
            }
        }
        if (script)
        {
            const Component& otherScript = gameObject->GetComponentAtIndex(i);
            // A behaviour whose script class is null matches nothing, not even itself, so sameKind
            // stays 0 for it.
            if (scriptClass != nullptr && scripting->IsScriptBehaviour(otherScript) &&
                scripting->GetScriptClass(otherScript) == scriptClass)
                ++sameKind;
        }
        else if (other == classID)
            ++sameKind;
    }
    if (!anyDependent || sameKind > 1)
    {
        if (error != nullptr)
            error->clear();
        return true;
    }
    if (error != nullptr)
    {
        const std::string kind =
            script ? scripting->GetScriptClassName(component) + " (Script)" : Object::ClassIDToString(classID);
        *error = "Can't remove " + kind + " because " + dependents + " depends on it";
    }
    return false;
}

// Checks for a repeated destroy or a forbidden moment are made in DestroyObjectImmediateChecked,
// not here, so a direct caller must make them first.
void DestroyGameObjectHierarchy(GameObject& gameObject)
{
    if (gameObject.IsActive())
        gameObject.Deactivate(2);
    uint32_t count = 0;
    dynamic_array<GameObject*> leftOut(MemLabel::TempAlloc);
    PrepareHierarchy(gameObject, count, leftOut);
    // Only the top Transform is detached from its parent, which lives on; the links further down
    // go away with the objects.
    if (Transform* transform = TransformOf(gameObject))
    {
        transform->RemoveFromParent(true);
        transform->SetParentInternal(nullptr);
    }
    // The count is zero only if the top GameObject was itself left out, as any prepared one adds
    // at least 1.
    if (count == 0)
        return;
    BatchDelete batch = BeginBatchDelete(count);
    CollectHierarchy(gameObject, batch, leftOut);
    CommitBatchDelete(batch);
}

// Accepts null and then does nothing. The force flag matters for components only; a GameObject or
// another object is handled the same with or without it.
void DestroyObjectImmediateChecked(Object* object, bool force)
{
    if (object == nullptr)
        return;
    if (Component* component = dynamic_cast<Component*>(object))
    {
        DestroyComponentChecked(*component, force);
        return;
    }
    if (GameObject* gameObject = dynamic_cast<GameObject*>(object))
    {
        if (IsDestroyImmediateDisallowed())
        {
            LogError("Destroying GameObjects immediately is not permitted during physics trigger/contact, animation "
                     "event callbacks or OnValidate. You must use Destroy instead.",
                     gameObject->GetInstanceID());
            return;
        }
        if (gameObject->IsBeingDestroyed())
        {
            LogError(kDestroyedTwice, 0);
            return;
        }
        Transform* transform = TransformOf(*gameObject);
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        // The direct parent is checked as well, because destroying this GameObject takes it out of
        // that parent's child list.
        if (gameObject->IsActivating() ||
            (parent != nullptr && parent->GetGameObjectPtr() != nullptr && parent->GetGameObject().IsActivating()))
        {
            LogError(kGameObjectActivating, gameObject->GetInstanceID());
            return;
        }
        DestroyGameObjectHierarchy(*gameObject);
        return;
    }
    if (object->IsDerivedFromClassID(kClassAssetBundle))
    {
        LogError("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an "
                 "AssetBundle.",
                 object->GetInstanceID());
        return;
    }
    UnloadAndDestroyObject(object);
}
