// Object: cloning, destruction, lookup by type, name, hide flags, text form
// and the existence test by instance ID.
#include <cstdio>
#include <string>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Creation/ScriptedCreation.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Lifecycle/CloneObject.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/Bindings/EngineObjectBindings.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace
{
// Serves script calls on engine objects by turning the managed wrapper into its native object and
// wrapping any native result again on the way back. Searches share one routine, which collects by
// engine class, filters by hide flags and, for scene searches, by activity, then narrows to the
// managed class asked for. Delayed destruction first silences behaviours when the delay is zero or
// less, then hands the object to the scheduler. Methods that must have an object use the checked
// conversion, while destruction and the text form look the object up and handle a missing one
// themselves.
constexpr uint32_t kHideFlagDontSave = 4;

// A script object (kind 1) lives on no game object by design.
bool IsScriptableObject(const Object& object)
{
    // Both steps can come up empty: the object may be no MonoBehaviour, and a MonoBehaviour may
    // have no script cache. Either case answers false, so a script without a cache is treated as
    // an ordinary component.
    const auto* behaviour = dynamic_cast<const MonoBehaviour*>(&object);
    const MonoScriptCache* cache = behaviour != nullptr ? behaviour->GetScriptCache() : nullptr;
    return cache != nullptr && cache->scriptType == kScriptTypeScriptableObjectDerived;
}

// Mode 0 keeps assets and scene objects, mode 1 scene objects only.
ScriptingArrayPtr FindAllObjectsOfType(ScriptingObjectPtr type, int mode)
{
    ScriptingClassPtr klass = scripting_class_from_system_type(type);
    if (klass == nullptr)
    {
        ErrorString("FindAllObjectsOfType: Invalid Type");
        return nullptr;
    }
    // The native search works on engine class IDs, not managed classes. A negative ID means the
    // type has no engine class behind it, so there is nothing to search for and the caller gets
    // null rather than an empty array.
    const int classID = GetEngineClassIDForScriptingClass(klass);
    if (classID < 0)
    {
        const std::string text =
            std::string("FindAllObjectsOfType: The type has to be derived from KovexEngine.Object. Type is ") +
            scripting_class_get_name(klass) + ".";
        ErrorString(text.c_str());
        return nullptr;
    }
    dynamic_array<Object*> objects;
    Object::FindObjectsOfType(classID, objects, true);
    dynamic_array<ScriptingObjectPtr> kept;
    for (Object* object : objects)
    {
        // This test comes before the mode test, so objects carrying the flag are left out of both
        // kinds of search.
        if ((object->GetHideFlags() & kHideFlagDontSave) != 0)
            continue;
        if (mode == 1)
        {
            if (object->IsPersistent())
                continue;
            if (auto* gameObject = dynamic_cast<Kovex::GameObject*>(object); gameObject && !gameObject->IsActive())
                continue;
            // Script objects must skip the owner test: they have no game object, so the null check
            // below would drop every one of them from scene searches. Other components count only
            // while their game object is active; whether the component itself is enabled is not
            // looked at.
            if (auto* component = dynamic_cast<Kovex::Component*>(object); component && !IsScriptableObject(*object))
            {
                Kovex::GameObject* owner = component->GetGameObjectPtr();
                if (owner == nullptr || !owner->IsActive())
                    continue;
            }
        }
        ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(object);
        // The engine class can be broader than the requested type, since many script classes share
        // MonoBehaviour. The wrapper's managed class decides the final match, and objects that
        // yield no wrapper are left out.
        if (wrapper != nullptr && scripting_class_is_subclass_of(scripting_object_get_class(wrapper), klass))
            kept.push_back(wrapper);
    }
    // The array is made only after filtering, so its length equals the number of matches and it
    // has no null gaps. No match gives an empty array, unlike the null of an invalid type.
    ScriptingArrayPtr result = scripting_array_new(klass, sizeof(ScriptingObjectPtr), kept.size());
    for (size_t i = 0; i < kept.size(); ++i)
        scripting_array_set_element(result, static_cast<int32_t>(i), kept[i]);
    return result;
}

// Components that are not behaviours are passed over, as the cast gives null for them. Children
// are not visited here; the caller does that.
void DisableBehavioursOf(const Kovex::GameObject& gameObject)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (auto* behaviour = dynamic_cast<Behaviour*>(&gameObject.GetComponentAtIndex(i)))
            behaviour->SetEnabled(false);
}

// Destroy with no delay disables at once what would otherwise run until the
// destruction at the end of the frame: a behaviour itself, or every
// behaviour of a game object and of its direct children's game objects.
void DisableBehavioursNow(Object* object)
{
    if (auto* behaviour = dynamic_cast<Behaviour*>(object))
    {
        // A behaviour passed by itself ends here, so its game object and its sibling components
        // stay as they are.
        behaviour->SetEnabled(false);
        return;
    }
    auto* gameObject = dynamic_cast<Kovex::GameObject*>(object);
    if (gameObject == nullptr)
        return;
    DisableBehavioursOf(*gameObject);
    auto* transform = dynamic_cast<Transform*>(gameObject->GetTransform());
    if (transform == nullptr)
        return;
    // Only one level is walked: with A over B over C, destroying A disables the behaviours of A
    // and B here, but not those of C.
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
        if (Kovex::GameObject* child = transform->GetChild(i).GetGameObjectPtr())
            DisableBehavioursOf(*child);
}
}

ScriptingObjectPtr Object_CUSTOM_Internal_CloneSingle(ScriptingObjectPtr source)
{
    return GetOrCreateScriptingWrapper(CloneObject(ScriptingWrapperToObjectChecked(source)));
}

ScriptingObjectPtr Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingle(ScriptingObjectPtr source,
                                                                          const Vector3f* position,
                                                                          const Quaternionf* rotation)
{
    // Position and rotation arrive by address and are dereferenced without a test, so both must
    // point to valid values.
    return GetOrCreateScriptingWrapper(
        InstantiateObject(ScriptingWrapperToObjectChecked(source), *position, *rotation));
}

void Object_CUSTOM_Destroy(ScriptingObjectPtr object, float delay)
{
    // The player never leaves play mode; the refusal stands for a host that
    // runs scripts outside it.
    if (!IsPlayModeActive())
    {
        ErrorString("Destroy may not be called from edit mode! Use DestroyImmediate instead.\nAlso think twice if you "
                    "really want to destroy something in edit mode. Since this will destroy objects permanently.");
        return;
    }
    // The lookup goes through the instance ID, and an ID that finds no object makes the call a
    // silent no-op.
    Object* native = InstanceIDToObject(ScriptingWrapperGetInstanceID(object));
    if (native == nullptr)
        return;
    // Disabling comes before scheduling. A delay of 0 or -1 stops the behaviours now, while a
    // delay of 2 leaves them enabled and only schedules the destruction.
    if (delay <= 0.0f)
        DisableBehavioursNow(native);
    ScheduleDelayedDestroy(native, delay);
}

void Object_CUSTOM_DestroyImmediate(ScriptingObjectPtr object, bool)
{
    // The assets flag is not passed on: assets are never destroyed from
    // scripts in the player.
    Object* native = static_cast<Object*>(ScriptingWrapperGetCachedPtr(object));
    // A wrapper with no native object is ignored. Nothing is disabled or scheduled on this path,
    // unlike the delayed one.
    if (native != nullptr)
        DestroyObjectImmediateChecked(native, false);
}

ScriptingArrayPtr Object_CUSTOM_FindObjectsOfType(ScriptingObjectPtr type)
{
    return FindAllObjectsOfType(type, 1);
}

ScriptingArrayPtr Object_CUSTOM_FindObjectsOfTypeIncludingAssets(ScriptingObjectPtr type)
{
    return FindAllObjectsOfType(type, 0);
}

ScriptingStringPtr Object_Get_Custom_PropName(ScriptingObjectPtr self)
{
    return scripting_string_new(ScriptingWrapperToObjectChecked(self)->GetName());
}

void Object_Set_Custom_PropName(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Object* object = ScriptingWrapperToObjectChecked(self);
    // The converted string is a temporary that lives until the end of this statement, so its
    // pointer is valid only during the SetName call.
    object->SetName(ScriptingStringToUTF8(name).c_str());
}

int32_t Object_Get_Custom_PropHideFlags(ScriptingObjectPtr self)
{
    return static_cast<int32_t>(ScriptingWrapperToObjectChecked(self)->GetHideFlags());
}

void Object_Set_Custom_PropHideFlags(ScriptingObjectPtr self, int32_t flags)
{
    ScriptingWrapperToObjectChecked(self)->SetHideFlags(static_cast<uint32_t>(flags));
}

ScriptingStringPtr Object_CUSTOM_ToString(ScriptingObjectPtr self)
{
    Object* object = static_cast<Object*>(ScriptingWrapperGetCachedPtr(self));
    // A wrapper without a native object still has a text form, so printing one gives the word null
    // instead of raising an error.
    if (object == nullptr)
        return scripting_string_new("null");
    std::string type;
    // Scripts show their own class name without a prefix. Another object named Cube whose class
    // name is GameObject reads "Cube (KovexEngine.GameObject)".
    if (MonoBehaviour* behaviour = IsMonoBehaviour(object))
        type = behaviour->GetScriptClassName();
    else
        type = std::string("KovexEngine.") + object->GetClassName();
    const std::string text = std::string(object->GetName()) + " (" + type + ")";
    return scripting_string_new(text.c_str());
}

bool Object_CUSTOM_DoesObjectWithInstanceIDExist(int32_t instanceID)
{
    // Zero stands for no object, so it is answered before any lookup.
    if (instanceID == 0)
        return false;
    // An object found by its ID settles the answer at once; availability is asked about only when
    // that lookup finds none.
    return InstanceIDToObject(instanceID) != nullptr || IsObjectAvailable(instanceID);
}
