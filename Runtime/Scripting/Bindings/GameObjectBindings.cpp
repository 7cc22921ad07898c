// GameObject and Component: creation, the component searches (one request
// with its flags, the fast path of the generic getters, filling a managed
// list), the Transform shortcut, layer, tag, activity and script messages.
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Creation/ScriptedCreation.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Primitives.h"
#include "Runtime/Scripting/Bindings/EngineObjectBindings.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ObjectModelBindings.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace
{
// A managed List<T> as native code fills it: item array, count, version.
struct ManagedListLayout
{
    // The fields must keep this order and these types, because a managed list is reinterpreted as
    // this struct and written through it.
    ZarvikObject header;
    ScriptingArrayPtr items;
    int32_t size;
    int32_t version;
};

// One request as the search functions read it. The defaults describe a search of a single game
// object for all its matches; the entry points then switch on what they need.
struct ComponentSearch
{
    ScriptingClassPtr klass = nullptr;
    int classID = -1; // the engine class, or -1 for a script class
    bool recursive = false;
    // Stops the whole search at the first match, not just the search of one game object.
    bool firstOnly = false;
    bool includeInactive = true;
    // Has an effect only together with recursive.
    bool upwards = false;
};

Kovex::GameObject& SelfGameObject(ScriptingObjectPtr self)
{
    auto* gameObject = dynamic_cast<Kovex::GameObject*>(ScriptingWrapperToObjectChecked(self));
    if (gameObject == nullptr)
        RaiseNullExceptionForObject(self);
    return *gameObject;
}

Kovex::Component& SelfComponent(ScriptingObjectPtr self)
{
    auto* component = dynamic_cast<Kovex::Component*>(ScriptingWrapperToObjectChecked(self));
    if (component == nullptr)
        RaiseNullExceptionForObject(self);
    return *component;
}

// For calls made on a component but carried out on its game object. A component without one raises
// the same exception as a dead wrapper.
Kovex::GameObject& OwnerGameObject(ScriptingObjectPtr self)
{
    Kovex::GameObject* gameObject = SelfComponent(self).GetGameObjectPtr();
    if (gameObject == nullptr)
        RaiseNullExceptionForObject(self);
    return *gameObject;
}

// Turns a managed type into a request and decides how matching works: by engine class ID or by
// script class. The scope flags are left at their defaults for the caller to set.
ComponentSearch SearchFor(ScriptingObjectPtr type)
{
    ComponentSearch search;
    search.klass = scripting_class_from_system_type(type);
    if (search.klass == nullptr)
        RaiseArgumentException("Type cannot be null.");
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    // MonoBehaviour itself is left out, so asking for it goes by engine class ID. Only classes
    // derived from it are script classes, which share that one engine class and need their managed
    // class compared.
    const bool scriptClass = core.monoBehaviour != nullptr && search.klass != core.monoBehaviour &&
                             scripting_class_is_subclass_of(search.klass, core.monoBehaviour);
    search.classID = scriptClass ? -1 : GetEngineClassIDForScriptingClass(search.klass);
    return search;
}

bool Matches(const ComponentSearch& search, Kovex::Component& component)
{
    // With an engine class ID the managed class is not looked at. The script path below rejects
    // components that are not MonoBehaviours and behaviours whose script class is null.
    if (search.classID >= 0)
        return component.IsDerivedFromClassID(search.classID);
    MonoBehaviour* behaviour = IsMonoBehaviour(&component);
    ScriptingClassPtr klass = behaviour != nullptr ? behaviour->GetScriptClass() : nullptr;
    return klass != nullptr && scripting_class_is_subclass_of(klass, search.klass);
}

// Adds the game object's matches; false once the first match is enough.
bool CollectFrom(const ComponentSearch& search, Kovex::GameObject& gameObject, std::vector<Kovex::Component*>& found)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Kovex::Component& component = gameObject.GetComponentAtIndex(i);
        if (!Matches(search, component))
            continue;
        found.push_back(&component);
        // The false travels up through every CollectChildren level, so no further sibling is
        // visited.
        if (search.firstOnly)
            return false;
    }
    return true;
}

// Depth first in child order. A child is entered, with all below it, when
// its own active flag is set or inactive objects are asked for: a child that
// is itself active below an inactive parent is searched.
bool CollectChildren(const ComponentSearch& search, Transform& transform, std::vector<Kovex::Component*>& found)
{
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
    {
        Transform& child = transform.GetChild(i);
        Kovex::GameObject* gameObject = child.GetGameObjectPtr();
        // Skipping a child here skips its whole subtree, as the recursive call is made only for
        // children that pass.
        if (gameObject == nullptr || (!search.includeInactive && !gameObject->IsSelfActive()))
            continue;
        // The child's own components come before those below it. With children A and B, and A1
        // under A, the order is A, A1, B. The || also keeps a finished search from descending.
        if (!CollectFrom(search, *gameObject, found) || !CollectChildren(search, child, found))
            return false;
    }
    return true;
}

// The game object and each parent up to the root; without inactive objects
// one not active in the hierarchy adds nothing, but its parents are visited.
void CollectUpwards(const ComponentSearch& search, Kovex::GameObject& gameObject, std::vector<Kovex::Component*>& found)
{
    // Starts at the game object's own transform, so its components come before those of its
    // parents. A null transform leaves the result empty.
    for (Transform* at = dynamic_cast<Transform*>(gameObject.GetTransform()); at != nullptr; at = at->GetParent())
    {
        Kovex::GameObject* owner = at->GetGameObjectPtr();
        // The continue still steps to the parent. Unlike the downward search, this test applies to
        // the starting game object as well.
        if (owner == nullptr || (!search.includeInactive && !owner->IsActive()))
            continue;
        if (!CollectFrom(search, *owner, found))
            return;
    }
}

// The searched game object itself is always searched towards its children,
// active or not; the flags choose what lies beyond it.
std::vector<Kovex::Component*> RunSearch(const ComponentSearch& search, Kovex::GameObject& gameObject)
{
    std::vector<Kovex::Component*> found;
    // Both flags are needed: upwards without recursive falls through and searches the game object
    // alone.
    if (search.recursive && search.upwards)
    {
        CollectUpwards(search, gameObject, found);
        return found;
    }
    // Leaves early for two reasons: the first match was enough, or the children were not asked
    // for.
    if (!CollectFrom(search, gameObject, found) || !search.recursive)
        return found;
    if (Transform* transform = dynamic_cast<Transform*>(gameObject.GetTransform()))
        CollectChildren(search, *transform, found);
    return found;
}

// The class a component is asked for by name: the named script's class, or
// else the class of the last behaviour of the game object whose script
// class has that name; derived classes then match too.
ScriptingClassPtr ScriptClassNamed(Kovex::GameObject& gameObject, const char* name)
{
    // An empty name would otherwise be compared with the behaviours' script class names.
    if (*name == '\0')
        return nullptr;
    ScriptingManager* manager = GetScriptingManagerPtr();
    // A script that is found but has no class does not end the lookup; the behaviours of the game
    // object are tried next.
    if (MonoScript* script = manager != nullptr ? FindMonoScriptByName(manager->GetScripts(), name) : nullptr)
        if (script->GetScriptClass() != nullptr)
            return script->GetScriptClass();
    ScriptingClassPtr last = nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (MonoBehaviour* behaviour = IsMonoBehaviour(&gameObject.GetComponentAtIndex(i)))
            if (behaviour->GetScriptClassName() == name)
                last = behaviour->GetScriptClass();
    return last;
}

// Takes the request by value, so setting firstOnly does not change the caller's copy. No match
// gives null, not an exception.
ScriptingObjectPtr FirstMatch(ComponentSearch search, Kovex::GameObject& gameObject)
{
    search.firstOnly = true;
    const std::vector<Kovex::Component*> found = RunSearch(search, gameObject);
    return found.empty() ? nullptr : GetOrCreateScriptingWrapper(found.front());
}

// Without a list a new array of exactly the matches; with one, its items
// (grown when too short) hold the matches from 0 and null after them.
ScriptingArrayPtr DeliverMatches(const std::vector<Kovex::Component*>& found, ScriptingClassPtr element,
                                 ScriptingObjectPtr list)
{
    // The two modes return differently: the array is the result without a list, while with a list
    // the result is null and the matches are in the list.
    if (list == nullptr)
    {
        ScriptingArrayPtr result = scripting_array_new(element, sizeof(ScriptingObjectPtr), found.size());
        for (size_t i = 0; i < found.size(); ++i)
            scripting_array_set_element(result, static_cast<int32_t>(i), GetOrCreateScriptingWrapper(found[i]));
        return result;
    }
    auto* layout = reinterpret_cast<ManagedListLayout*>(list);
    // An array that is long enough is kept, so a reused list needs no allocation. Length 4 with 6
    // matches gives a new array of 6; length 4 with 2 matches keeps the old one.
    if (layout->items == nullptr || scripting_array_length(layout->items) < found.size())
        layout->items = scripting_array_new(element, sizeof(ScriptingObjectPtr), found.size());
    const uint32_t capacity = scripting_array_length(layout->items);
    // Runs over the whole capacity, not just the matches. With 2 matches in 4 slots, slots 2 and 3
    // become null, so the list no longer keeps earlier wrappers referenced.
    for (uint32_t i = 0; i < capacity; ++i)
        scripting_array_set_element(layout->items, static_cast<int32_t>(i),
                                    i < found.size() ? GetOrCreateScriptingWrapper(found[i]) : nullptr);
    layout->size = static_cast<int32_t>(found.size());
    // A managed list's enumerators compare this number, so an enumeration begun before the refill
    // notices the change.
    ++layout->version;
    return nullptr;
}

// Shared by the GameObject and Component entries. The answer goes through a pointer instead of a
// return value, and self is needed only for the exception.
void FastPath(Kovex::GameObject* gameObject, ScriptingObjectPtr type, void* slot, ScriptingObjectPtr self)
{
    // The result lies one pointer before the address passed in: with 8-byte pointers, slot 0x1008
    // means writing at 0x1000. It is cleared before any check can raise, so the caller finds null
    // there after a failure or a miss.
    ScriptingObjectPtr* result = reinterpret_cast<ScriptingObjectPtr*>(slot) - 1;
    *result = nullptr;
    if (gameObject == nullptr)
        RaiseNullExceptionForObject(self);
    const ComponentSearch search = SearchFor(type);
    // Script classes need the managed class comparison, so they take the general search. Engine
    // classes are asked of the game object directly, without building a vector.
    if (search.classID < 0)
    {
        *result = FirstMatch(search, *gameObject);
        return;
    }
    if (Kovex::Component* component = gameObject->QueryComponentDerivedFrom(search.classID))
        *result = GetOrCreateScriptingWrapper(component);
}

// One game object's receivers: every script behaviour with an instance and
// a method of the name. False when the object is gone after a call.
bool SendToGameObject(Kovex::GameObject& gameObject, const char* method, ScriptingObjectPtr value, bool& found)
{
    // An inactive game object receives nothing but still counts as alive, so a broadcast goes on
    // to its children.
    if (!gameObject.IsActive())
        return true;
    // Read before any script runs, since a receiver may destroy the game object and the reference
    // could then no longer be used.
    const int32_t id = gameObject.GetInstanceID();
    // The count is read again on each pass, because a receiver may add or remove components.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        MonoBehaviour* behaviour = IsMonoBehaviour(&gameObject.GetComponentAtIndex(i));
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
            continue;
        ScriptingMethodPtr target = behaviour->FindMethod(method);
        if (target == nullptr)
            continue;
        found = true;
        behaviour->InvokeMethodOrCoroutineChecked(target, value);
        // Looks the object up by ID without touching the reference. After a false result the
        // caller must not use the game object any more.
        if (InstanceIDToObject(id) == nullptr)
            return false;
        // A message may change the component list: stop at its end.
        if (i >= gameObject.GetComponentCount())
            break;
    }
    return true;
}

// Works with IDs instead of pointers, since scripts run between the steps. The parent's receivers
// run before the children's, and an object that is gone ends its own branch only.
void BroadcastTo(int32_t gameObjectID, const char* method, ScriptingObjectPtr value, bool& found)
{
    auto* gameObject = dynamic_cast<Kovex::GameObject*>(InstanceIDToObject(gameObjectID));
    if (gameObject == nullptr || !SendToGameObject(*gameObject, method, value, found))
        return;
    Transform* transform = dynamic_cast<Transform*>(gameObject->GetTransform());
    if (transform == nullptr)
        return;
    // The children are listed after the parent's receivers have run, so changes made there count.
    // The list is then fixed while the children's receivers run, and the recursive call drops any
    // child destroyed meanwhile.
    std::vector<int32_t> children;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
        if (Kovex::GameObject* child = transform->GetChild(i).GetGameObjectPtr())
            children.push_back(child->GetInstanceID());
    for (int32_t child : children)
        BroadcastTo(child, method, value, found);
}
}

void GameObject_CUSTOM_Internal_CreateGameObject(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    const EngineString text = ScriptingStringToUTF8(name);
    // A null name converts to the same empty text as an empty one. Passing null separately keeps
    // the two cases apart for the creation function.
    Kovex::GameObject* gameObject = CreateGameObjectWithTransform(name != nullptr ? text.c_str() : nullptr);
    // The managed object already exists here, so it is tied to the new native object instead of a
    // wrapper being created.
    BindScriptingWrapper(self, gameObject);
}

ScriptingObjectPtr GameObject_CUSTOM_CreatePrimitive(int32_t type)
{
    Kovex::GameObject* primitive = CreatePrimitive(type);
    return primitive != nullptr ? GetOrCreateScriptingWrapper(primitive) : nullptr;
}

ScriptingObjectPtr GameObject_CUSTOM_Internal_AddComponentWithType(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    return AddComponentByScriptingType(SelfGameObject(self), type);
}

ScriptingObjectPtr GameObject_CUSTOM_GetComponent(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    return FirstMatch(SearchFor(type), SelfGameObject(self));
}

void GameObject_CUSTOM_GetComponentFastPath(ScriptingObjectPtr self, ScriptingObjectPtr type, void* slot)
{
    // Uses the unchecked cached pointer on purpose of order: a missing object reaches FastPath as
    // null, which clears the result slot before it raises.
    auto* gameObject = dynamic_cast<Kovex::GameObject*>(static_cast<Object*>(ScriptingWrapperGetCachedPtr(self)));
    FastPath(gameObject, type, slot, self);
}

ScriptingObjectPtr GameObject_CUSTOM_GetComponentInChildren(ScriptingObjectPtr self, ScriptingObjectPtr type,
                                                            bool includeInactive)
{
    Kovex::GameObject& gameObject = SelfGameObject(self);
    ComponentSearch search = SearchFor(type);
    search.recursive = true;
    // Concerns the children only; the game object's own components are searched even when it is
    // inactive.
    search.includeInactive = includeInactive;
    return FirstMatch(search, gameObject);
}

ScriptingObjectPtr GameObject_CUSTOM_GetComponentInParent(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    Kovex::GameObject& gameObject = SelfGameObject(self);
    ComponentSearch search = SearchFor(type);
    search.recursive = true;
    // There is no parameter for this: a game object that is not active in the hierarchy
    // contributes nothing, the starting one included.
    search.includeInactive = false;
    search.upwards = true;
    return FirstMatch(search, gameObject);
}

ScriptingArrayPtr GameObject_CUSTOM_GetComponentsInternal(ScriptingObjectPtr self, ScriptingObjectPtr type,
                                                          bool typedResult, bool recursive, bool includeInactive,
                                                          bool reverse, ScriptingObjectPtr list)
{
    Kovex::GameObject& gameObject = SelfGameObject(self);
    ComponentSearch search = SearchFor(type);
    search.recursive = recursive;
    search.includeInactive = includeInactive;
    search.upwards = reverse;
    // The element class matters only when a new array is made, either as the result or to replace
    // a list's array that is too short.
    return DeliverMatches(RunSearch(search, gameObject),
                          typedResult ? search.klass : GetCoreScriptingClasses().component, list);
}

ScriptingObjectPtr GameObject_Get_Custom_PropTransform(ScriptingObjectPtr self)
{
    Kovex::GameObject& gameObject = SelfGameObject(self);
    // The component at index 0 is taken as the Transform, without a search or a type check, so it
    // has to stay first in the list. A game object without components gives null.
    return gameObject.GetComponentCount() > 0 ? GetOrCreateScriptingWrapper(&gameObject.GetComponentAtIndex(0))
                                              : nullptr;
}

int32_t GameObject_Get_Custom_PropLayer(ScriptingObjectPtr self)
{
    return static_cast<int32_t>(SelfGameObject(self).GetLayer());
}

void GameObject_Set_Custom_PropLayer(ScriptingObjectPtr self, int32_t layer)
{
    SelfGameObject(self).SetLayer(static_cast<uint32_t>(layer));
}

void GameObject_CUSTOM_SetActive(ScriptingObjectPtr self, bool active)
{
    SelfGameObject(self).SetActive(active);
}

bool GameObject_Get_Custom_PropActiveSelf(ScriptingObjectPtr self)
{
    return SelfGameObject(self).IsSelfActive();
}

bool GameObject_Get_Custom_PropActiveInHierarchy(ScriptingObjectPtr self)
{
    return SelfGameObject(self).IsActive();
}

ScriptingStringPtr GameObject_Get_Custom_PropTag(ScriptingObjectPtr self)
{
    const int tag = SelfGameObject(self).GetTag();
    TagManager* tags = GetTagManager();
    const std::string name = tags != nullptr ? tags->TagToString(tag) : std::string();
    // An empty name stands for two cases, a missing tag manager and a tag the manager gives no
    // name for; both raise the same exception.
    if (name.empty())
        RaiseKovexException("GameObject has undefined tag!");
    return scripting_string_new(name.c_str());
}

void GameObject_Set_Custom_PropTag(ScriptingObjectPtr self, ScriptingStringPtr tag)
{
    Kovex::GameObject& gameObject = SelfGameObject(self);
    gameObject.SetTag(static_cast<uint16_t>(StringToTagChecked(tag)));
}

void GameObject_CUSTOM_SendMessage(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value, int32_t)
{
    // The options have no effect: a missing receiver is not reported.
    Kovex::GameObject& gameObject = SelfGameObject(self);
    bool found = false;
    SendToGameObject(gameObject, ScriptingStringToUTF8(name).c_str(), value, found);
}

ScriptingObjectPtr Component_Get_Custom_PropTransform(ScriptingObjectPtr self)
{
    Kovex::GameObject* gameObject = SelfComponent(self).GetGameObjectPtr();
    // Checked here instead of through OwnerGameObject, so that this property raises its own
    // message.
    if (gameObject == nullptr)
        RaiseKovexException("The component is not attached to any game object!");
    return gameObject->GetComponentCount() > 0 ? GetOrCreateScriptingWrapper(&gameObject->GetComponentAtIndex(0))
                                               : nullptr;
}

ScriptingObjectPtr Component_Get_Custom_PropGameObject(ScriptingObjectPtr self)
{
    return GetOrCreateScriptingWrapper(SelfComponent(self).GetGameObjectPtr());
}

void Component_CUSTOM_GetComponentFastPath(ScriptingObjectPtr self, ScriptingObjectPtr type, void* slot)
{
    auto* component = dynamic_cast<Kovex::Component*>(static_cast<Object*>(ScriptingWrapperGetCachedPtr(self)));
    // A dead component and one without a game object both arrive as null and raise the same
    // exception.
    FastPath(component != nullptr ? component->GetGameObjectPtr() : nullptr, type, slot, self);
}

ScriptingObjectPtr Component_CUSTOM_GetComponentByName(ScriptingObjectPtr self, ScriptingStringPtr type)
{
    Kovex::GameObject& gameObject = OwnerGameObject(self);
    const EngineString name = ScriptingStringToUTF8(type);
    const int classID = Object::StringToClassID(name.c_str());
    // Engine component names are settled here, so a script with the same name is not considered.
    // Names of engine classes outside the Component family go on to the script lookup.
    if (classID >= 0 && IsDerivedFrom(classID, kClassComponent))
        return GetOrCreateScriptingWrapper(gameObject.QueryComponentDerivedFrom(classID));
    ScriptingClassPtr target = ScriptClassNamed(gameObject, name.c_str());
    if (target == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        MonoBehaviour* behaviour = IsMonoBehaviour(&gameObject.GetComponentAtIndex(i));
        // Stricter than Matches: the behaviour must also have a script instance, not only a script
        // class.
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr || behaviour->GetScriptClass() == nullptr)
            continue;
        // The first behaviour in component order wins, including one of a derived class.
        if (scripting_class_is_subclass_of(behaviour->GetScriptClass(), target))
            return GetOrCreateScriptingWrapper(behaviour);
    }
    return nullptr;
}

void Component_CUSTOM_GetComponentsForListInternal(ScriptingObjectPtr self, ScriptingObjectPtr type,
                                                   ScriptingObjectPtr list)
{
    Kovex::GameObject& gameObject = OwnerGameObject(self);
    // The default flags keep the search to this one game object. The returned value is dropped
    // because the matches are delivered in the list.
    DeliverMatches(RunSearch(SearchFor(type), gameObject), GetCoreScriptingClasses().component, list);
}

bool Component_CUSTOM_CompareTag(ScriptingObjectPtr self, ScriptingStringPtr tag)
{
    Kovex::GameObject& gameObject = OwnerGameObject(self);
    // Compares tag numbers, so the game object's own tag is not turned into text.
    return StringToTagChecked(tag) == gameObject.GetTag();
}

void Component_CUSTOM_SendMessageUpwards(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value,
                                         int32_t)
{
    Kovex::GameObject& gameObject = OwnerGameObject(self);
    const EngineString method = ScriptingStringToUTF8(name);
    // The path to the root is recorded as IDs before any script runs. A receiver that reparents
    // the object therefore does not change who is called.
    std::vector<int32_t> chain;
    for (Transform* t = dynamic_cast<Transform*>(gameObject.GetTransform()); t != nullptr; t = t->GetParent())
        if (t->GetGameObjectPtr() != nullptr)
            chain.push_back(t->GetGameObjectPtr()->GetInstanceID());
    bool found = false;
    // Each ID is looked up just before use, so an ancestor destroyed by an earlier receiver is
    // passed over. The returned flag can be ignored for that reason, and an inactive ancestor does
    // not stop the walk.
    for (int32_t id : chain)
        if (auto* target = dynamic_cast<Kovex::GameObject*>(InstanceIDToObject(id)))
            SendToGameObject(*target, method.c_str(), value, found);
}

void Component_CUSTOM_SendMessage(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value, int32_t)
{
    Kovex::GameObject& gameObject = OwnerGameObject(self);
    bool found = false;
    SendToGameObject(gameObject, ScriptingStringToUTF8(name).c_str(), value, found);
}

void Component_CUSTOM_BroadcastMessage(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value,
                                       int32_t)
{
    Kovex::GameObject& gameObject = OwnerGameObject(self);
    bool found = false;
    // The temporary string lives until the end of this full expression, so the name pointer stays
    // valid through the entire recursion.
    BroadcastTo(gameObject.GetInstanceID(), ScriptingStringToUTF8(name).c_str(), value, found);
}
