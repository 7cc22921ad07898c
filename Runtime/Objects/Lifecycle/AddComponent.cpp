/*
 * Adds components to GameObjects by class or by name, and creates GameObjects with a set of them.
 * An addition runs in two phases: a recursive check builds a plan that includes the required
 * components, then the planned ones are produced in order. A refusal in the check thus comes
 * before any planned component is made. Error texts travel through an optional string, and a null
 * one means that the caller wants no message.
 */
#include "Runtime/Objects/Lifecycle/AddComponent.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <algorithm>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Lifecycle/ComponentRules.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ObjectScripting.h"

// Returns false in each case so that a check can refuse and return in one statement. The text
// replaces what the string held and is cut at 1023 characters.
bool RefuseAddComponent(std::string* error, const char* format, ...)
{
    if (error == nullptr)
        return false;
    char buffer[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    *error = buffer;
    return false;
}

namespace
{
// Falls back to an empty string because the result is passed to %s, which must not get null.
const char* ClassName(int classID)
{
    const char* name = Object::ClassIDToString(classID);
    return name != nullptr ? name : "";
}

// A class without RTTI counts as abstract, so an unknown ID is refused rather than produced.
bool IsAbstract(int classID)
{
    const RTTI* rtti = Object::ClassIDToRTTI(classID);
    return rtti == nullptr || rtti->isAbstract;
}

// The first component of the GameObject whose class derives from classID.
const Kovex::ComponentPair* FindDerived(const Kovex::GameObject& gameObject, int classID)
{
    const dynamic_array<Kovex::ComponentPair>& components = gameObject.GetComponentContainer();
    for (size_t i = 0; i < components.size(); ++i)
        if (IsDerivedFrom(components[i].classID, classID))
            return &components[i];
    return nullptr;
}

bool PendingHasDerived(const ComponentPlan& pending, int classID)
{
    for (size_t i = 0; i < pending.size(); ++i)
        if (IsDerivedFrom(pending[i].classID, classID))
            return true;
    return false;
}

constexpr uint32_t kHideFlagNotEditable = 8;
}

// Checks one class and, recursively, what it requires. pending lists classes as they are entered,
// addList as they are completed, so requirements come first in addList: if A requires B, pending
// is A, B and addList is B, A. After a false result both lists may be partly filled and should be
// discarded.
bool AddComponentChecked(Kovex::GameObject& gameObject, int classID, ScriptingClassPtr scriptClass,
                         ComponentPlan& addList, ComponentPlan& pending, std::string* error)
{
    const char* goName = gameObject.GetName();
    if (gameObject.IsBeingDestroyed())
        return RefuseAddComponent(error, "Can't add component to object that is being destroyed.");
    if (!IsDerivedFrom(classID, kClassComponent))
        return RefuseAddComponent(error, "Can't add component because '%s' is not derived from Component.",
                                  ClassName(classID));

    if (const Kovex::Component* existing = gameObject.FindConflictingComponent(classID))
        return RefuseAddComponent(
            error, "Can't add component '%s' to %s because it conflicts with the existing '%s' derived component!",
            ClassName(classID), goName,
            ClassName(gameObject.GetComponentClassIDAtIndex(gameObject.FindComponentIndex(existing))));
    // The GameObject does not hold the planned components yet, so conflicts among the classes of
    // this one addition have to be looked for in the plan.
    const std::vector<int> conflicts = GetConflictingComponentClasses(classID);
    for (size_t i = 0; i < pending.size(); ++i)
        for (int conflict : conflicts)
            if (IsDerivedFrom(pending[i].classID, conflict))
                return RefuseAddComponent(
                    error, "Can't add component '%s' to %s because it conflicts with the '%s' derived component!",
                    ClassName(classID), goName, ClassName(conflict));

    // A component of a derived class counts as such a component too, unless the class allows
    // several.
    if (FindDerived(gameObject, classID) != nullptr && !ComponentAllowsMultiple(classID))
        return RefuseAddComponent(
            error, "Can't add component '%s' to %s because such a component is already added to the game object!",
            ClassName(classID), goName);
    if (gameObject.IsPersistent() && (gameObject.GetHideFlags() & kHideFlagNotEditable) != 0)
        return RefuseAddComponent(
            error,
            "Can't add component '%s' to %s because the game object is a generated prefab and can only be "
            "modified through an AssetPostprocessor.",
            ClassName(classID), goName);
    if (IsAbstract(classID))
        return RefuseAddComponent(
            error,
            "Cannot add component of type '%s' because it is abstract. Add component of type that is derived "
            "from '%s' instead.",
            ClassName(classID), ClassName(classID));

    // Entered before the requirements are followed, so that two classes that require each other
    // end the recursion: the second finds the first already pending.
    pending.push_back(ComponentPlanEntry{classID, scriptClass});
    for (int required : GetRequiredComponentClasses(classID))
    {
        // A requirement is met by a class derived from it, whether already attached or merely
        // planned.
        if (FindDerived(gameObject, required) != nullptr || PendingHasDerived(pending, required))
            continue;
        // The concrete check runs first because it can name the derived classes that would do; the
        // recursive call would merely say that the class is abstract.
        if (!CheckRequiredClassIsConcrete(gameObject, required, error) ||
            !AddComponentChecked(gameObject, required, nullptr, addList, pending, error))
            return false;
    }
    // Without the scripting layer there is no script whose rules could apply.
    if (classID == kClassMonoBehaviour)
        if (IObjectScripting* scripting = GetIObjectScripting())
            if (!scripting->CheckScriptBehaviourRules(gameObject, scriptClass, addList, pending, error))
                return false;
    addList.push_back(ComponentPlanEntry{classID, scriptClass});
    return true;
}

// An abstract requirement cannot be chosen automatically, so the message offers the derived
// classes, in the form 'X' or 'Y', for the user to add one first.
bool CheckRequiredClassIsConcrete(Kovex::GameObject& gameObject, int classID, std::string* error)
{
    if (!IsAbstract(classID))
        return true;
    if (error == nullptr)
        return false;
    dynamic_array<int32_t> derived(MemLabel::TempAlloc);
    Object::FindAllDerivedClasses(classID, derived, true);
    // Sorted by class ID, so the message does not depend on the order in which the classes were
    // found.
    std::sort(derived.begin(), derived.end());
    std::string list;
    for (size_t i = 0; i < derived.size(); ++i)
    {
        if (!list.empty())
            list += " or ";
        list += std::string("'") + ClassName(derived[i]) + "'";
    }
    return RefuseAddComponent(
        error, "Adding component failed. Add required component of type %s to the game object '%s' first.",
        list.c_str(), gameObject.GetName());
}

// Makes and attaches one component without the rule checks of AddComponentChecked. Null means
// failure or that the component did not survive its own setup; in the latter case no error text is
// set.
Kovex::Component* ProduceAndAddComponent(Kovex::GameObject& gameObject, int classID, ScriptingClassPtr scriptClass,
                                         MonoScript* script, std::string* error)
{
    // Refuses just a second plain Transform. A RectTransform is let through and merged with the
    // existing Transform further down.
    if (classID == kClassTransform && gameObject.QueryComponentExactClassID(kClassTransform) != nullptr)
    {
        RefuseAddComponent(error, "Can't add a %s component because one is already added.", "Transform");
        return nullptr;
    }
    Kovex::Component* component =
        dynamic_cast<Kovex::Component*>(Object::Produce(classID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    if (component == nullptr)
    {
        RefuseAddComponent(error, "Can't add component because the component '%s' can't be produced.",
                           ClassName(classID));
        return nullptr;
    }
    component->Reset();
    gameObject.AddComponentInternal(component);
    // Remembered because the steps below may destroy the component. Looking the ID up and
    // comparing pointers detects that without touching freed memory.
    const int32_t instanceID = component->GetInstanceID();
    // The script's constructor may destroy its own behaviour.
    if (classID == kClassMonoBehaviour)
        if (IObjectScripting* scripting = GetIObjectScripting())
        {
            scripting->AssignScript(*component, scriptClass, script);
            if (InstanceIDToObject(instanceID) != component)
                return nullptr;
        }
    // Runs a second time, now that the component is attached and a script behaviour has its
    // script.
    component->Reset();
    component->ResetToContextDefaults();
    if (classID == kClassTransform || classID == kClassRectTransform)
    {
        // The arguments let the new component win over a Transform of another class and permit the
        // merge on a persistent object. If the classes are equal the older one stays and the new
        // one is destroyed, which the next test catches.
        gameObject.EnsureSingleTransform(true, true);
        if (InstanceIDToObject(instanceID) != component)
            return nullptr;
    }
    MessageData data;
    data.SetData(component, kClassComponent);
    // Sent before the component awakes, so handlers of this message see it attached but not yet
    // awoken.
    gameObject.SendMessage(kOnDidAddComponent, data);
    component->AwakeAfterLoad(4);
    return component;
}

// Returns the component that was asked for: it is planned after its requirements, so the last one
// produced is the result. A required component that fails to be produced does not stop the rest.
Kovex::Component* AddComponent(Kovex::GameObject& gameObject, int classID, ScriptingClassPtr scriptClass,
                               std::string* error)
{
    ComponentPlan addList(MemLabel::TempAlloc);
    ComponentPlan pending(MemLabel::TempAlloc);
    if (!AddComponentChecked(gameObject, classID, scriptClass, addList, pending, error) || addList.empty())
        return nullptr;
    Kovex::Component* last = nullptr;
    for (size_t i = 0; i < addList.size(); ++i)
    {
        // A fresh string for each entry, because a refusal overwrites its target; appending keeps
        // the messages of earlier entries.
        std::string message;
        last = ProduceAndAddComponent(gameObject, addList[i].classID, addList[i].scriptClass, nullptr,
                                      error != nullptr ? &message : nullptr);
        if (error != nullptr && !message.empty())
            *error += message;
    }
    return last;
}

// Engine classes take precedence over scripts of the same name. A name that matches an engine
// class which is not a component is still tried as a script before it is refused.
Kovex::Component* AddComponentByClassName(Kovex::GameObject& gameObject, const char* className, std::string* error)
{
    // The prefix is 12 characters long and optional: "KovexEngine.Camera" is looked up as
    // "Camera".
    if (std::strncmp(className, "KovexEngine.", 12) == 0)
        className += 12;
    const int classID = Object::StringToClassID(className);
    if (classID >= 0 && IsDerivedFrom(classID, kClassComponent))
        return AddComponent(gameObject, classID, nullptr, error);
    IObjectScripting* scripting = GetIObjectScripting();
    if (ScriptingClassPtr scriptClass = scripting != nullptr ? scripting->FindScriptClassByName(className) : nullptr)
        return AddComponent(gameObject, kClassMonoBehaviour, scriptClass, error);
    if (classID < 0)
        RefuseAddComponent(error, "Can't add component because class '%s' doesn't exist!", className);
    else
        RefuseAddComponent(error, "Can't add component because '%s' is not derived from Component.", className);
    return nullptr;
}

void AddComponents(Kovex::GameObject& gameObject, std::initializer_list<const char*> classNames)
{
    for (const char* name : classNames)
    {
        // A null name ends the list, so names after it are not added. A name that fails is
        // reported and the next one is tried.
        if (name == nullptr)
            return;
        std::string error;
        // A null result without text is passed over; it occurs when a script destroys its own
        // behaviour while being assigned.
        if (AddComponentByClassName(gameObject, name, &error) == nullptr && !error.empty())
            ReportDebugMessage(error.c_str(), 0, __FILE__, __LINE__, kLogError, gameObject.GetInstanceID());
    }
}

// The GameObject is named, awoken and, if asked, activated before its components are added, so
// they join an object that is already set up. Null is returned if the object cannot be produced; a
// component that fails does not undo the object.
Kovex::GameObject* CreateGameObjectWithHideFlags(const char* name, bool activate, uint32_t hideFlags,
                                                 std::initializer_list<const char*> classNames)
{
    Kovex::GameObject* gameObject = dynamic_cast<Kovex::GameObject*>(
        Object::Produce(kClassGameObject, 0, MemLabel::BaseObject, kCreateObjectDefault));
    if (gameObject == nullptr)
        return nullptr;
    gameObject->SetHideFlags(hideFlags);
    gameObject->Reset();
    gameObject->SetName(name);
    gameObject->AwakeAfterLoad(4);
    if (activate)
        gameObject->Activate();
    AddComponents(*gameObject, classNames);
    return gameObject;
}

// The common case: activated at once and with no hide flags.
Kovex::GameObject* CreateGameObject(const char* name, std::initializer_list<const char*> classNames)
{
    return CreateGameObjectWithHideFlags(name, true, 0, classNames);
}
