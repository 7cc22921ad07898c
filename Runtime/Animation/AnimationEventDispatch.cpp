/*
 * Delivers an animation event to the scripts on the owner's game object, or to one installed sink
 * in their place. FireEvent stamps the sender pointers on the event, walks the components and
 * hands each scripted behaviour to CallBehaviour, which finds the method by the event's function
 * name, builds at most one argument from the parameter's class and invokes it. The sender pointers
 * are borrowed for that one dispatch and cleared afterwards, so a script event object gets copies
 * of the state and clip info. A returned enumerator is started as a coroutine on the same
 * behaviour.
 */
#include "Runtime/Animation/AnimationEventDispatch.h"

#include <cstring>

#include "Runtime/Animation/AnimationScriptingClasses.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace
{
// Shared by all owners; null means that events go to the scripts.
AnimationEventSink g_EventSink = nullptr;

// Matches by namespace and name, so a script's own class called "Single" outside System is not
// taken for a float.
bool IsSystemClass(ScriptingClassPtr klass, const char* name)
{
    const char* space = scripting_class_get_namespace(klass);
    return space != nullptr && std::strcmp(space, "System") == 0 &&
           std::strcmp(scripting_class_get_name(klass), name) == 0;
}

// Also reached when the script event object could not be created, since AddEventArgument returns
// false for that too.
void ReportBadSignature(const AnimationEvent& event, MonoBehaviour& behaviour)
{
    ErrorStringObject(FormatString("Failed to call AnimationEvent %s of class %s.\nThe function must have either 0 or "
                                   "1 parameters and the parameter can only be: string, float, int, enum, Object "
                                   "and AnimationEvent.",
                                   event.functionName.c_str(), behaviour.GetScriptClassName().c_str())
                          .c_str(),
                      &behaviour);
}

// The field block of a script AnimationEvent, after the object header.
struct ScriptAnimationEventFields
{
    // Order and sizes must match the script class, because the block is copied over the object's
    // fields in one piece. With 8-byte pointers, functionName sits at 8, floatParameter at 32,
    // stateSender at 48, stateInfo at 56 and clipInfo at 92, and the block is padded to 104 bytes.
    float time;
    ScriptingStringPtr functionName;
    ScriptingStringPtr data;
    ScriptingObjectPtr objectReferenceParameter;
    float floatParameter;
    int32_t intParameter;
    int32_t messageOptions;
    int32_t source;
    ScriptingObjectPtr stateSender;
    // Filled by raw copies of these fixed sizes, so a non-null stateInfo must point to at least 36
    // readable bytes and a non-null clipInfo to at least 8.
    uint8_t stateInfo[36];
    uint8_t clipInfo[8];
};

enum AnimationEventSource : int32_t
{
    kEventSourceNone = 0,
    kEventSourceLegacy = 1,
    kEventSourceAnimator = 2,
};

// Makes the wrapper on first need, so even the type check in PassesAsObjectParameter can create
// one.
ScriptingObjectPtr ObjectParameter(const AnimationEvent& event)
{
    Object* object = event.objectReferenceParameter;
    return object != nullptr ? GetOrCreateScriptingWrapper(object) : nullptr;
}

// Null when the script class is missing or too small for the block.
ScriptingObjectPtr NewScriptAnimationEvent(const AnimationEvent& event)
{
    ScriptingClassPtr klass = GetAnimationScriptingClasses().animationEvent;
    // The size test protects the copy at the end, which writes the whole block behind the object
    // header.
    if (klass == nullptr ||
        size_t(scripting_class_instance_size(klass)) < sizeof(ZarvikObject) + sizeof(ScriptAnimationEventFields))
        return nullptr;
    ScriptingObjectPtr object = scripting_object_new(klass);
    if (object == nullptr)
        return nullptr;
    // Zeroed so that sender fields with no source reach the script as null or zero.
    ScriptAnimationEventFields fields{};
    fields.time = event.time;
    fields.functionName = scripting_string_new(event.functionName.c_str());
    fields.data = scripting_string_new(event.data.c_str());
    fields.objectReferenceParameter = ObjectParameter(event);
    fields.floatParameter = event.floatParameter;
    fields.intParameter = event.intParameter;
    fields.messageOptions = event.messageOptions;
    // A state sender wins when both pointers are set. A stateInfo alone leaves the source at none,
    // though its bytes are still copied.
    fields.source = event.stateSender != nullptr ? kEventSourceLegacy
                    : event.clipInfo != nullptr  ? kEventSourceAnimator
                                                 : kEventSourceNone;
    if (event.stateSender != nullptr)
        fields.stateSender =
            GetOrCreateManagedObjectWithHandle(event.stateSender, GetAnimationScriptingClasses().animationState);
    if (event.stateInfo != nullptr)
        std::memcpy(fields.stateInfo, event.stateInfo, sizeof(fields.stateInfo));
    if (event.clipInfo != nullptr)
        std::memcpy(fields.clipInfo, event.clipInfo, sizeof(fields.clipInfo));
    std::memcpy(reinterpret_cast<char*>(object) + sizeof(ZarvikObject), &fields, sizeof(fields));
    return object;
}

// An Object parameter takes the event's object when there is none or when
// the object's script class is the parameter's class or derives from it.
bool PassesAsObjectParameter(ScriptingClassPtr parameter, const AnimationEvent& event)
{
    ScriptingClassPtr engineObject = GetCoreScriptingClasses().engineObject;
    if (engineObject == nullptr ||
        !(parameter == engineObject || scripting_class_is_subclass_of(parameter, engineObject)))
        return false;
    ScriptingObjectPtr object = ObjectParameter(event);
    // A missing object is accepted and passed as null, whichever engine object class the parameter
    // has.
    if (object == nullptr)
        return true;
    // The object may be of a more derived class than the parameter but not of a more general one,
    // or the method would receive a type it doesn't declare.
    ScriptingClassPtr own = scripting_object_get_class(object);
    return own == parameter || scripting_class_is_subclass_of(own, parameter);
}

// Builds the call's single argument; false when the parameter is of a kind
// an event cannot pass.
bool AddEventArgument(ScriptingInvocation& call, ScriptingMethodPtr method, const AnimationEvent& event)
{
    // Reads parameter 0 without checking the count, so the caller must have made sure that there
    // is exactly one.
    ScriptingClassPtr klass = scripting_type_get_class_or_element_class(scripting_method_get_param(method, 0));
    if (klass == nullptr)
        return false;
    ScriptingClassPtr eventClass = GetAnimationScriptingClasses().animationEvent;
    if (IsSystemClass(klass, "Single"))
        call.arguments.AddFloat(event.floatParameter);
    else if (IsSystemClass(klass, "Int32"))
        call.arguments.AddInt(event.intParameter);
    else if (IsSystemClass(klass, "String"))
        call.arguments.AddString(event.data.c_str());
    else if (eventClass != nullptr && klass == eventClass)
    {
        ScriptingObjectPtr object = NewScriptAnimationEvent(event);
        if (object == nullptr)
            return false;
        call.arguments.AddObject(object);
    }
    else if (PassesAsObjectParameter(klass, event))
        call.arguments.AddObject(ObjectParameter(event));
    else if (scripting_class_is_enum(klass))
        call.arguments.AddEnum(event.intParameter);
    else
        return false;
    return true;
}

void CallBehaviour(AnimationEvent& event, MonoBehaviour& behaviour)
{
    // A behaviour without the method is passed over silently, as another on the same object may
    // have it; if none has it, nothing is logged.
    ScriptingMethodPtr method = behaviour.FindMethod(event.functionName.c_str());
    if (method == nullptr)
        return;
    const int parameters = scripting_method_get_param_count(method);
    ScriptingInvocation call(method);
    call.target = behaviour.GetInstance();
    call.objectInstanceIDContextForException = behaviour.GetInstanceID();
    // The argument is built only for exactly one parameter; a method with none is called as it is.
    if (parameters > 1 || (parameters == 1 && !AddEventArgument(call, method, event)))
    {
        ReportBadSignature(event, behaviour);
        return;
    }
    // FireEvent is still walking this object's components during the call, so immediate
    // destruction is turned off. The old setting is put back, not simply cleared, so that an event
    // fired from inside another leaves the outer one's block in force.
    const bool disallowed = IsDestroyImmediateDisallowed();
    SetDisallowDestroyImmediate(true);
    ScriptingObjectPtr result = call.Invoke();
    SetDisallowDestroyImmediate(disallowed);
    // Only the core enumerator interface: a script's own type of that name
    // is no coroutine.
    if (result != nullptr && ScriptingMethodReturnsEnumerator(method))
        behaviour.StartCoroutineWithEnumerator(result);
}
}

void SetAnimationEventSink(AnimationEventSink sink)
{
    g_EventSink = sink;
}

// Returns true once the event has been dispatched, even if no script had the method. A missing or
// inactive game object gives false and leaves the event untouched.
bool FireEvent(AnimationEvent& event, Kovex::Component& owner, AnimationState* stateSender, const void* stateInfo,
               const void* clipInfo)
{
    Kovex::GameObject* gameObject = owner.GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return false;
    event.stateSender = stateSender;
    event.stateInfo = stateInfo;
    event.clipInfo = clipInfo;
    if (g_EventSink != nullptr)
        g_EventSink(event, owner);
    else
    {
        // The count is read again on each pass because a called script may change the component
        // list.
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            auto* behaviour = dynamic_cast<MonoBehaviour*>(&gameObject->GetComponentAtIndex(i));
            if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
                continue;
            CallBehaviour(event, *behaviour);
        }
    }
    // The event outlives this call but the sender pointers need not, so none may stay behind in
    // it.
    event.stateSender = nullptr;
    event.stateInfo = nullptr;
    event.clipInfo = nullptr;
    return true;
}
