/*
 * Runs script events whose listeners come from two sources: persistent records, which store a
 * target, a method name, a mode and a constant argument, and delegates added at run time. Invoking
 * an event first turns its persistent records into invokable calls if the event is marked dirty,
 * then lets the call list refresh its snapshot and run it, persistent calls ahead of runtime ones.
 * Two flags drive this: one on the event for the records, one on the list for the snapshot. A
 * record's method is found by name and signature on the target's class, and a record without a
 * match is logged and left out.
 */
#include "scripts/engine/Events.h"

#include <regex>
#include <string>

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/StringText.h"
#include "scripts/engine/EngineClasses.h"
#include "scripts/engine/Logging.h"

namespace KovexEngine
{
namespace
{
// Added to a type name that has no assembly part, so that "Game.Door" is looked up in the
// KovexEngine assembly. It begins with the comma because the lookup splits the text there.
constexpr const char* kEngineAssemblySuffix = ", KovexEngine, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
// Ends with a space because the expected count is appended directly: a two-argument call gives
// "... Expected size is 2".
constexpr const char* kArgumentCountMessage = "Passed argument 'args' is invalid size. Expected size is ";
constexpr const char* kToStringSeparator = " ";

ZarvikObject* AsObject(void* p)
{
    return static_cast<ZarvikObject*>(p);
}

// "Namespace.Name", and "Namespace.Outer+Name" for a nested class, as the
// runtime names types.
std::string FullName(const ZarvikClass* klass)
{
    // The returned name must be freed here, so it is copied into a std::string first. A null name
    // becomes an empty string, because building a std::string from null is undefined.
    char* name = zarvik_type_get_name(&klass->byval_arg);
    std::string out = name != nullptr ? name : "";
    zarvik_free(name);
    return out;
}

// Being noreturn, it lets callers go on using the checked pointer without a branch of their own.
// The message carries the parameter's name.
[[noreturn]] void RaiseArgumentNull(const char* parameter)
{
    ZarvikRaiseException(
        zarvik_exception_from_name_msg(zarvik_get_corlib(), "System", "ArgumentNullException", parameter));
}

// Logs instead of raising, so that a refused persistent call does not stop the remaining records
// of its group from being set up.
void LogEventError(const std::string& text)
{
    Debug_LogError(nullptr, AsObject(zarvik_string_new(text.c_str())), nullptr);
}

// The order matters: the cast to Object is valid only once the type test has passed. A non-null
// reference is not enough, since Object_op_Implicit can still report the engine object as gone.
bool IsEventObjectAlive(ZarvikObject* object)
{
    return object != nullptr && ZarvikIsInst(object, Object::zarvik_class) != nullptr &&
           Object_op_Implicit(nullptr, static_cast<Object*>(object), nullptr);
}

// A class by full name ("Namespace.Name") in the named assembly.
ZarvikClass* FindClass(const std::string& fullName, const std::string& assembly)
{
    ZarvikAssembly* opened = zarvik_domain_assembly_open(zarvik_domain_get(), (assembly + ".dll").c_str());
    ZarvikImage* image = opened != nullptr ? zarvik_assembly_get_image(opened) : nullptr;
    // The core library is taken from the runtime itself, replacing whatever opening "mscorlib.dll"
    // gave.
    if (assembly == "mscorlib")
        image = zarvik_get_corlib();
    if (image == nullptr)
        return nullptr;
    // Splits at the last dot: "A.B.C" gives namespace "A.B" and name "C", and a name without a dot
    // gets an empty namespace.
    const size_t dot = fullName.rfind('.');
    const std::string ns = dot == std::string::npos ? std::string() : fullName.substr(0, dot);
    const std::string name = dot == std::string::npos ? fullName : fullName.substr(dot + 1);
    return zarvik_class_from_name(image, ns.c_str(), name.c_str());
}

// Type.GetType without raising: "Full.Name, Assembly[, ...]".
ZarvikClass* ClassFromAssemblyQualifiedName(const std::string& text)
{
    // Without a comma there is no assembly to search, so the result is null; callers that want a
    // default assembly must append it themselves.
    const size_t comma = text.find(',');
    if (comma == std::string::npos)
        return nullptr;
    auto trim = [](std::string s)
    {
        // Text made up only of spaces leaves b at npos. That is tested before substr, which would
        // throw on such a start position.
        const size_t b = s.find_first_not_of(' ');
        const size_t e = s.find_last_not_of(' ');
        return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
    };
    const std::string fullName = trim(text.substr(0, comma));
    const size_t next = text.find(',', comma + 1);
    const std::string assembly =
        trim(text.substr(comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1));
    if (fullName.empty() || assembly.empty())
        return nullptr;
    return FindClass(fullName, assembly);
}

// Compares class pointers, so an enum does not count as primitive even though it is stored as an
// integer, and neither does a string.
bool IsPrimitive(const ZarvikClass* klass)
{
    const zarvik::Corlib& c = zarvik::corlib();
    for (const ZarvikClass* p : {c.boolean, c.char_class, c.sbyte, c.byte, c.int16, c.uint16, c.int32, c.uint32,
                                 c.int64, c.uint64, c.single, c.double_class, c.intptr, c.uintptr})
        if (klass == p)
            return true;
    return false;
}

// Reference-typed parameters accept a more derived argument type, as the
// default binder does; value-typed ones only their own type.
bool ParameterAccepts(const ZarvikClass* parameter, const ZarvikClass* argument)
{
    if (parameter == argument)
        return true;
    // Both sides must be reference types before assignability counts. An Int32 argument is
    // therefore refused for a Single parameter, and also for an Object parameter, which would need
    // boxing.
    return !zarvik_class_is_valuetype(parameter) && !zarvik_class_is_valuetype(argument) &&
           zarvik_class_is_assignable_from(parameter, argument);
}

ZarvikArray* NewObjectArray(uint32_t length)
{
    return zarvik_array_new(zarvik::corlib().object, length);
}

// Appends to a list held as (array, count), doubling the array when full.
void ListAppend(ZarvikArray*& items, int32_t& count, ZarvikObject* item)
{
    if (items == nullptr || count == zarvik_array_length32(items))
    {
        // Capacity goes 0, 4, 8, 16. A null array goes with a count of zero, so the copy loop
        // below does not touch it.
        ZarvikArray* grown = NewObjectArray(count < 2 ? 4u : static_cast<uint32_t>(count) * 2u);
        for (int32_t i = 0; i < count; ++i)
            zarvik::ArrayAt<ZarvikObject*>(grown, i) = zarvik::ArrayAt<ZarvikObject*>(items, i);
        // The old array is left as it was, and anyone still holding it will not see later appends.
        // Callers must therefore go through the list's field again after an append.
        items = grown;
    }
    zarvik::ArrayAt<ZarvikObject*>(items, count++) = item;
}

// Calls come in two layouts, each with its own Delegate field. Anything that is not an
// InvokableCall is read as a GenericInvokableCall, cached calls included, so a new kind of call
// must derive from one of the two or this cast becomes invalid.
ZarvikDelegate* DelegateOf(BaseInvokableCall* call)
{
    if (ZarvikIsInst(call, InvokableCall::zarvik_class) != nullptr)
        return static_cast<InvokableCall*>(call)->Delegate;
    return static_cast<GenericInvokableCall*>(call)->Delegate;
}

// Each delegate of the invocation list, oldest first, with the argument
// slots of the runtime's invoker; an exception propagates.
void CallDelegate(ZarvikDelegate* d, void** slots)
{
    zarvik::NullCheck(d);
    // Room on the stack for the invocation list. The loop reads through list.items and list.count,
    // not through this buffer directly.
    ZarvikDelegate* buffer[16];
    const zarvik::DelegateList list = zarvik::delegate_invocation_list(d, buffer, 16);
    for (size_t i = 0; i < list.count; ++i)
    {
        ZarvikDelegate* one = list.items[i];
        ZarvikException* raised = nullptr;
        zarvik_runtime_invoke(one->method, one->target, slots, &raised);
        // Raising here leaves the loop, so later delegates of this list do not run. The exception
        // also passes through InvokableCallList_Invoke, so the event's remaining calls are skipped
        // too.
        if (raised != nullptr)
            ZarvikRaiseException(raised);
    }
}

ZarvikString* AssemblyQualifiedName(const ZarvikClass* klass)
{
    const std::string typeName = FullName(klass) + ", " + zarvik_class_get_assemblyname(klass) +
                                 ", Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
    return zarvik_string_new(typeName.c_str());
}

// Shared by the plain and the generic event constructors. It must run before listeners are added
// or the event is invoked, because those paths use m_Calls without a null check.
void InitEventBase(ScriptEventBase* self)
{
    // Starts dirty, so the first invoke builds calls from records that were filled in after
    // construction.
    self->m_CallsDirty = true;
    self->m_Calls = NewInvokableCallList();
    self->m_PersistentCalls = NewPersistentCallGroup();
    // The class is read from the object itself, so a derived event stores its own type name, not
    // that of the base.
    self->m_TypeName = AssemblyQualifiedName(self->klass);
}

// The useful result for the callers here is argumentClass. It is set only for the four modes with
// a constant argument of a built-in type; for other modes it keeps its old value and the return is
// null.
ZarvikClass* CachedClassFor(int32_t mode, ZarvikClass*& argumentClass)
{
    const zarvik::Corlib& c = zarvik::corlib();
    switch (static_cast<PersistentListenerMode>(mode))
    {
    case PersistentListenerMode::Int:
        argumentClass = c.int32;
        break;
    case PersistentListenerMode::Float:
        argumentClass = c.single;
        break;
    case PersistentListenerMode::String:
        argumentClass = c.string;
        break;
    case PersistentListenerMode::Bool:
        argumentClass = c.boolean;
        break;
    default:
        return nullptr;
    }
    return CachedInvokableCall::zarvik_class;
}

// Classes Int32 and String give "System.Int32, System.String"; a count of zero gives empty text.
std::string SignatureText(const ZarvikClass* const* classes, int32_t count)
{
    std::string text;
    for (int32_t i = 0; i < count; ++i)
        text += (i > 0 ? ", " : "") + FullName(classes[i]);
    return text;
}

// Used for the refusal message. Its cases must stay in step with ScriptEventBase_FindMethodByMode,
// or the message would name a different signature from the one searched for.
std::string ModeArgumentText(ScriptEventBase* theEvent, PersistentCall* call, ZarvikClass* objectClass)
{
    const zarvik::Corlib& c = zarvik::corlib();
    switch (static_cast<PersistentListenerMode>(call->m_Mode))
    {
    case PersistentListenerMode::EventDefined:
        // This test has to come before the cast below: a plain ScriptEvent has no argument classes
        // to read.
        if (ZarvikIsInst(theEvent, ScriptEvent::zarvik_class) != nullptr)
            return "";
        {
            auto* generic = static_cast<GenericScriptEvent*>(theEvent);
            return SignatureText(generic->m_ArgumentClasses, generic->m_ArgumentCount);
        }
    case PersistentListenerMode::Void:
        return "";
    case PersistentListenerMode::Object:
        return FullName(objectClass);
    case PersistentListenerMode::Int:
        return FullName(c.int32);
    case PersistentListenerMode::Float:
        return FullName(c.single);
    case PersistentListenerMode::String:
        return FullName(c.string);
    case PersistentListenerMode::Bool:
        return FullName(c.boolean);
    }
    // Reached when the stored mode is none of the known values, which makes the refusal message
    // read "Name(?)".
    return "?";
}
}

// ---------------------------------------------------------------- records

ArgumentCache* NewArgumentCache()
{
    return reinterpret_cast<ArgumentCache*>(zarvik_object_new(ArgumentCache::zarvik_class));
}

void ArgumentCache_TidyAssemblyTypeName(ArgumentCache* self, const ZarvikMethod*)
{
    if (self->m_ObjectArgumentAssemblyTypeName == nullptr ||
        zarvik_string_length(self->m_ObjectArgumentAssemblyTypeName) == 0)
        return;
    // The version, culture and key parts of an assembly-qualified name.
    static const std::regex patterns[] = {std::regex(", Version=[0-9.]+"), std::regex(", Culture=[a-zA-Z-]+"),
                                          std::regex(", PublicKeyToken=[a-zA-Z0-9]+")};
    // Each pattern works on the result of the one before, so the three parts may appear in any
    // order or be absent.
    std::string text = zarvik::Utf8Of(self->m_ObjectArgumentAssemblyTypeName);
    for (const std::regex& pattern : patterns)
        text = std::regex_replace(text, pattern, "");
    self->m_ObjectArgumentAssemblyTypeName = zarvik_string_new(text.c_str());
}

void ArgumentCache_OnBeforeSerialize(ArgumentCache* self, const ZarvikMethod*)
{
    ArgumentCache_TidyAssemblyTypeName(self, nullptr);
}

void ArgumentCache_OnAfterDeserialize(ArgumentCache* self, const ZarvikMethod*)
{
    ArgumentCache_TidyAssemblyTypeName(self, nullptr);
}

// Sets the same defaults as PersistentCall_ctor for records made from native code; keep the two in
// step. The new record is not yet valid, since it has neither a target nor a method name.
PersistentCall* NewPersistentCall()
{
    auto* call = reinterpret_cast<PersistentCall*>(zarvik_object_new(PersistentCall::zarvik_class));
    call->m_Arguments = NewArgumentCache();
    call->m_CallState = static_cast<int32_t>(ScriptEventCallState::OnByDefault);
    return call;
}

// PersistentCallGroup_Initialize tests this before asking for a runtime call, because building the
// call reads the target's class without a check of its own.
bool PersistentCall_IsValid(PersistentCall* self, const ZarvikMethod*)
{
    return IsEventObjectAlive(self->m_Target) && self->m_MethodName != nullptr &&
           zarvik_string_length(self->m_MethodName) > 0;
}

// Never returns null: an empty name, an unknown type, or a type outside the engine's Object
// hierarchy all end up as Object itself.
ZarvikClass* ResolveObjectArgumentClass(ZarvikString* typeName)
{
    ZarvikClass* found = nullptr;
    const std::string text = zarvik::Utf8Of(typeName);
    if (!text.empty())
    {
        // A bare "Game.Door" becomes "Game.Door, KovexEngine, Version=..."; text that already has
        // a comma is used as it stands.
        const std::string engineName = text.find(',') == std::string::npos ? text + kEngineAssemblySuffix : text;
        found = ClassFromAssemblyQualifiedName(engineName);
        if (found == nullptr)
            found = ClassFromAssemblyQualifiedName(text);
    }
    // Only engine-object classes: the cached argument is an engine object.
    if (found == nullptr || !zarvik_class_is_subclass_of(found, Object::zarvik_class, false))
        found = Object::zarvik_class;
    return found;
}

BaseInvokableCall* PersistentCall_GetObjectCall(ZarvikObject*, Object* target, const ZarvikMethod* method,
                                                ArgumentCache* arguments, const ZarvikMethod*)
{
    ZarvikClass* argumentClass = ResolveObjectArgumentClass(arguments->m_ObjectArgumentAssemblyTypeName);
    Object* argument = arguments->m_ObjectArgument;
    // A live argument of the wrong class is replaced with null, so the call is still made. Left in
    // place, it would fail the type check in InvokeGeneric and raise on each invoke.
    if (IsEventObjectAlive(argument) && !zarvik_class_is_assignable_from(argumentClass, argument->klass))
        argument = nullptr;
    return NewCachedInvokableCall(target, method, argumentClass, argument);
}

BaseInvokableCall* PersistentCall_GetRuntimeCall(PersistentCall* self, ScriptEventBase* theEvent, const ZarvikMethod*)
{
    // A record that is switched off, or one without an event, yields no call and no message.
    if (self->m_CallState == static_cast<int32_t>(ScriptEventCallState::Off) || theEvent == nullptr)
        return nullptr;
    // Resolved ahead of the mode switch, because each kind of call below is bound to this method.
    const ZarvikMethod* methodInfo = ScriptEventBase_FindMethod(theEvent, self, nullptr);
    // An Int record for a missing Open on Game.Door logs "Persistent call refused: Game.Door has
    // no method Open(System.Int32) returning nothing".
    if (methodInfo == nullptr)
    {
        // The method name comes from scene data: a name that does not match a
        // method of the target's class with the mode's signature is refused.
        LogEventError(
            "Persistent call refused: " + FullName(self->m_Target->klass) + " has no method " +
            zarvik::Utf8Of(self->m_MethodName) + "(" +
            ModeArgumentText(theEvent, self,
                             ResolveObjectArgumentClass(self->m_Arguments->m_ObjectArgumentAssemblyTypeName)) +
            ") returning nothing");
        return nullptr;
    }
    ArgumentCache* args = self->m_Arguments;
    ZarvikClass* argumentClass = nullptr;
    switch (static_cast<PersistentListenerMode>(self->m_Mode))
    {
    case PersistentListenerMode::EventDefined:
    {
        // The listener receives what the event is invoked with: nothing for a plain ScriptEvent,
        // otherwise arguments of the classes the event was created with.
        if (ZarvikIsInst(theEvent, ScriptEvent::zarvik_class) != nullptr)
            return NewInvokableCall(self->m_Target, methodInfo);
        auto* generic = static_cast<GenericScriptEvent*>(theEvent);
        return NewGenericInvokableCall(self->m_Target, methodInfo, generic->m_ArgumentClasses,
                                       generic->m_ArgumentCount);
    }
    // The listener takes no arguments even if the event has some; BaseInvokableCall_Invoke ignores
    // the argument array for this kind of call.
    case PersistentListenerMode::Void:
        return NewInvokableCall(self->m_Target, methodInfo);
    case PersistentListenerMode::Object:
        return PersistentCall_GetObjectCall(nullptr, self->m_Target, methodInfo, args, nullptr);
    // The constant is boxed when the call is built. A later change to m_IntArgument therefore
    // takes effect only after the event is marked dirty and invoked again; the Float and Bool
    // cases work the same way.
    case PersistentListenerMode::Int:
        CachedClassFor(self->m_Mode, argumentClass);
        return NewCachedInvokableCall(self->m_Target, methodInfo, argumentClass,
                                      zarvik_value_box(argumentClass, &args->m_IntArgument));
    case PersistentListenerMode::Float:
        CachedClassFor(self->m_Mode, argumentClass);
        return NewCachedInvokableCall(self->m_Target, methodInfo, argumentClass,
                                      zarvik_value_box(argumentClass, &args->m_FloatArgument));
    // A string is already an object, so it goes into the cached call without boxing.
    case PersistentListenerMode::String:
        CachedClassFor(self->m_Mode, argumentClass);
        return NewCachedInvokableCall(self->m_Target, methodInfo, argumentClass, AsObject(args->m_StringArgument));
    case PersistentListenerMode::Bool:
        CachedClassFor(self->m_Mode, argumentClass);
        return NewCachedInvokableCall(self->m_Target, methodInfo, argumentClass,
                                      zarvik_value_box(argumentClass, &args->m_BoolArgument));
    }
    // Unknown modes have already returned above, since no method is found for them; this line
    // completes the function for the switch without a default.
    return nullptr;
}

// Starts with an empty array instead of null, because PersistentCallGroup_Add takes its length
// without a null check.
PersistentCallGroup* NewPersistentCallGroup()
{
    auto* group = reinterpret_cast<PersistentCallGroup*>(zarvik_object_new(PersistentCallGroup::zarvik_class));
    group->m_Calls = zarvik_array_new(PersistentCall::zarvik_class, 0);
    return group;
}

// An event that has already built its calls does not notice the new record until
// ScriptEventBase_DirtyPersistentCalls is called on it.
void PersistentCallGroup_Add(PersistentCallGroup* self, PersistentCall* call)
{
    // The array is kept at its exact size, since its length is also the number of records; growing
    // it with spare room would need a separate count.
    const uint32_t n = zarvik_array_length(self->m_Calls);
    ZarvikArray* grown = zarvik_array_new(PersistentCall::zarvik_class, n + 1);
    for (uint32_t i = 0; i < n; ++i)
        zarvik::ArrayAt<PersistentCall*>(grown, i) = zarvik::ArrayAt<PersistentCall*>(self->m_Calls, i);
    zarvik::ArrayAt<PersistentCall*>(grown, n) = call;
    self->m_Calls = grown;
}

void PersistentCallGroup_Initialize(PersistentCallGroup* self, InvokableCallList* list, ScriptEventBase* theEvent,
                                    const ZarvikMethod*)
{
    ZarvikArray* calls = self->m_Calls;
    // A group whose array is null counts as empty.
    const int32_t n = calls != nullptr ? zarvik_array_length32(calls) : 0;
    for (int32_t i = 0; i < n; ++i)
    {
        PersistentCall* call = zarvik::ArrayAt<PersistentCall*>(calls, i);
        // Empty entries and records with a dead target or no method name are passed over without a
        // message, and the loop goes on to the next one.
        if (call == nullptr || !PersistentCall_IsValid(call, nullptr))
            continue;
        // Null means the record is off or was refused, and such a result must not enter the list,
        // where invoking it would fail.
        if (BaseInvokableCall* runtimeCall = PersistentCall_GetRuntimeCall(call, theEvent, nullptr))
            InvokableCallList_AddPersistentInvokableCall(list, runtimeCall, nullptr);
    }
}

// ---------------------------------------------------------------- calls

bool BaseInvokableCall_AllowInvoke(ZarvikObject*, ZarvikDelegate* d, const ZarvikMethod*)
{
    // A null target means a static method, which may run. An engine object must still be alive, so
    // listeners on destroyed objects are skipped quietly; other targets have no such state to
    // check.
    ZarvikObject* target = zarvik::NullCheck(d)->target;
    if (target == nullptr)
        return true;
    if (ZarvikIsInst(target, Object::zarvik_class) != nullptr)
        return Object_op_Implicit(nullptr, static_cast<Object*>(target), nullptr);
    return true;
}

// Null passes here because it is valid for a reference type. For a value type it is caught later,
// just before unboxing in InvokeGeneric.
void BaseInvokableCall_ThrowOnInvalidArg(ZarvikObject* argument, ZarvikClass* expected)
{
    if (argument == nullptr || zarvik_isinst(argument, expected) != nullptr)
        return;
    const std::string message = "Passed argument 'args[0]' is of the wrong type. Type:" + FullName(argument->klass) +
                                " Expected:" + FullName(expected);
    ZarvikRaiseException(zarvik_get_exception_argument(message.c_str()));
}

namespace
{
void InvokeGeneric(GenericInvokableCall* self, ZarvikArray* args)
{
    // The count and classes were fixed when the call was created, and the checks below hold the
    // passed array to them before any pointer reaches the method.
    const int32_t n = self->m_ArgumentCount;
    if (zarvik_array_length32(zarvik::NullCheck(args)) != n)
    {
        const std::string message = kArgumentCountMessage + std::to_string(n);
        ZarvikRaiseException(zarvik_get_exception_argument(message.c_str()));
    }
    // Arguments are checked before the target, so a wrong type raises even when the call would
    // have been skipped for a dead target.
    for (int32_t k = 0; k < n; ++k)
        BaseInvokableCall_ThrowOnInvalidArg(zarvik::ArrayAt<ZarvikObject*>(args, k), self->m_ArgumentClasses[k]);
    if (!BaseInvokableCall_AllowInvoke(nullptr, self->Delegate, nullptr))
        return;
    // One pointer per argument, in the form the runtime's invoker expects: the object itself for a
    // reference type, the address of the data for a value type.
    void* slots[kMaxEventArguments] = {};
    for (int32_t k = 0; k < n; ++k)
    {
        ZarvikObject* element = zarvik::ArrayAt<ZarvikObject*>(args, k);
        ZarvikClass* type = self->m_ArgumentClasses[k];
        if (!zarvik_class_is_valuetype(type))
        {
            slots[k] = ZarvikCastClassOrThrow(element, type);
            continue;
        }
        // A value type has no null form, so a missing box must raise here instead of being read.
        zarvik::NullCheck(element);
        // Unboxing treats the data as this exact class, with no numeric conversion, so the box
        // must match it exactly.
        if (element->klass != type)
        {
            char* message = zarvik_cast_message(element, type);
            ZarvikException* exception = zarvik_get_exception_invalid_cast(message);
            // The text is freed after the exception is built from it and before raising, because
            // control does not come back from the raise.
            zarvik_free(message);
            ZarvikRaiseException(exception);
        }
        // This points inside the box, which the args array keeps referenced while the delegate
        // runs.
        slots[k] = zarvik_object_unbox(element);
    }
    CallDelegate(self->Delegate, slots);
}
}

// Chooses by runtime type: plain calls run without arguments, while cached and generic ones share
// InvokeGeneric. A skipped call with a dead target is not an error.
void BaseInvokableCall_Invoke(BaseInvokableCall* self, ZarvikArray* args, const ZarvikMethod*)
{
    zarvik::NullCheck(self);
    if (ZarvikIsInst(self, InvokableCall::zarvik_class) != nullptr)
    {
        auto* call = static_cast<InvokableCall*>(self);
        if (BaseInvokableCall_AllowInvoke(nullptr, call->Delegate, nullptr))
            CallDelegate(call->Delegate, nullptr);
        return;
    }
    // A cached call swaps the event's arguments for its own one-element array. If a two-argument
    // event runs a cached Int call, the length check compares 1 with 1 and passes.
    if (ZarvikIsInst(self, CachedInvokableCall::zarvik_class) != nullptr)
        args = static_cast<CachedInvokableCall*>(self)->m_Arg1;
    InvokeGeneric(static_cast<GenericInvokableCall*>(self), args);
}

// Compares the target and method pointers, not the delegate object, so a listener can be removed
// through a different delegate bound to the same pair.
bool BaseInvokableCall_Find(BaseInvokableCall* self, ZarvikObject* targetObj, const ZarvikMethod* method,
                            const ZarvikMethod*)
{
    ZarvikDelegate* d = DelegateOf(zarvik::NullCheck(self));
    return d != nullptr && d->target == targetObj && d->method == method;
}

ZarvikDelegate* NewScriptActionDelegate(ZarvikClass* delegateClass, ZarvikObject* target, const ZarvikMethod* method)
{
    return zarvik::NewDelegate(delegateClass, target, method);
}

namespace
{
// The target is checked first, so it is the one reported when both are null. Requiring a target
// keeps static methods out of calls built this way; they can still come in as ready-made
// delegates.
void CheckTargetAndFunction(ZarvikObject* target, const ZarvikMethod* function)
{
    if (target == nullptr)
        RaiseArgumentNull("target");
    if (function == nullptr)
        RaiseArgumentNull("function");
}
}

InvokableCall* NewInvokableCall(ZarvikObject* target, const ZarvikMethod* function)
{
    CheckTargetAndFunction(target, function);
    auto* call = reinterpret_cast<InvokableCall*>(zarvik_object_new(InvokableCall::zarvik_class));
    call->Delegate =
        zarvik_delegate_combine(call->Delegate, NewScriptActionDelegate(ScriptAction::zarvik_class, target, function));
    return call;
}

// Takes the delegate as given, so it may have a null target for a static method or hold several
// entries.
InvokableCall* NewInvokableCallFromAction(ScriptAction* action)
{
    auto* call = reinterpret_cast<InvokableCall*>(zarvik_object_new(InvokableCall::zarvik_class));
    call->Delegate = zarvik_delegate_combine(call->Delegate, action);
    return call;
}

namespace
{
// Counts outside one to three fall into the four-argument class. This is not the range check:
// NewGenericShell does that before an object is created.
ZarvikClass* InvokableCallClass(int32_t count)
{
    switch (count)
    {
    case 1:
        return InvokableCallOf<1>::zarvik_class;
    case 2:
        return InvokableCallOf<2>::zarvik_class;
    case 3:
        return InvokableCallOf<3>::zarvik_class;
    default:
        return InvokableCallOf<4>::zarvik_class;
    }
}

// Must agree with InvokableCallClass on the count. Both creation functions call it after
// NewGenericShell has checked the range.
ZarvikClass* ScriptActionClassOf(int32_t count)
{
    switch (count)
    {
    case 1:
        return ScriptActionOf<1>::zarvik_class;
    case 2:
        return ScriptActionOf<2>::zarvik_class;
    case 3:
        return ScriptActionOf<3>::zarvik_class;
    default:
        return ScriptActionOf<4>::zarvik_class;
    }
}

GenericInvokableCall* NewGenericShell(ZarvikClass* klass, const ZarvikClass* const* argumentClasses, int32_t count)
{
    // Counts such as 0 or 5 raise before anything is allocated, which keeps the copy below and the
    // slots in InvokeGeneric within kMaxEventArguments.
    if (count < 1 || count > kMaxEventArguments)
        ZarvikRaiseException(zarvik_get_exception_argument("an event call takes one to four arguments"));
    auto* call = reinterpret_cast<GenericInvokableCall*>(zarvik_object_new(klass));
    for (int32_t i = 0; i < count; ++i)
        call->m_ArgumentClasses[i] = const_cast<ZarvikClass*>(argumentClasses[i]);
    call->m_ArgumentCount = count;
    return call;
}
}

GenericInvokableCall* NewGenericInvokableCall(ZarvikObject* target, const ZarvikMethod* function,
                                              const ZarvikClass* const* argumentClasses, int32_t count)
{
    CheckTargetAndFunction(target, function);
    GenericInvokableCall* call = NewGenericShell(InvokableCallClass(count), argumentClasses, count);
    call->Delegate = NewScriptActionDelegate(ScriptActionClassOf(count), target, function);
    return call;
}

GenericInvokableCall* NewGenericInvokableCallFromAction(ZarvikDelegate* action,
                                                        const ZarvikClass* const* argumentClasses, int32_t count)
{
    GenericInvokableCall* call = NewGenericShell(InvokableCallClass(count), argumentClasses, count);
    call->Delegate = zarvik_delegate_combine(call->Delegate, action);
    return call;
}

// The argument is stored once and reused for each invoke. It must already be boxed if
// argumentClass is a value type, because InvokeGeneric unboxes it like any other argument.
CachedInvokableCall* NewCachedInvokableCall(Object* target, const ZarvikMethod* function, ZarvikClass* argumentClass,
                                            ZarvikObject* boxedArgument)
{
    ZarvikArray* arg1 = NewObjectArray(1);
    CheckTargetAndFunction(target, function);
    const ZarvikClass* classes[] = {argumentClass};
    auto* call = static_cast<CachedInvokableCall*>(NewGenericShell(CachedInvokableCall::zarvik_class, classes, 1));
    call->m_Arg1 = arg1;
    call->Delegate = NewScriptActionDelegate(ScriptActionClassOf(1), target, function);
    zarvik::ArrayAt<ZarvikObject*>(call->m_Arg1, 0) = boxedArgument;
    return call;
}

// ---------------------------------------------------------------- list

InvokableCallList* NewInvokableCallList()
{
    // Marked for update so that the first invoke builds the snapshot.
    auto* list = reinterpret_cast<InvokableCallList*>(zarvik_object_new(InvokableCallList::zarvik_class));
    list->m_NeedsUpdate = true;
    return list;
}

// Persistent calls are held apart from runtime listeners so that ClearPersistent can drop them
// without losing delegates added by scripts.
void InvokableCallList_AddPersistentInvokableCall(InvokableCallList* self, BaseInvokableCall* call, const ZarvikMethod*)
{
    ListAppend(self->m_PersistentCalls, self->m_PersistentCount, call);
    self->m_NeedsUpdate = true;
}

void InvokableCallList_AddListener(InvokableCallList* self, BaseInvokableCall* call, const ZarvikMethod*)
{
    ListAppend(self->m_RuntimeCalls, self->m_RuntimeCount, call);
    self->m_NeedsUpdate = true;
}

void InvokableCallList_RemoveListener(InvokableCallList* self, ZarvikObject* targetObj, const ZarvikMethod* method,
                                      const ZarvikMethod*)
{
    // Removes every matching call while closing the gaps in place. With A, B, C and a match on B,
    // C moves to index 1 and the count becomes 2. The write index never passes the read index, so
    // no unread entry is overwritten.
    int32_t kept = 0;
    for (int32_t i = 0; i < self->m_RuntimeCount; ++i)
    {
        auto* call = zarvik::ArrayAt<BaseInvokableCall*>(self->m_RuntimeCalls, i);
        if (!BaseInvokableCall_Find(call, targetObj, method, nullptr))
            zarvik::ArrayAt<ZarvikObject*>(self->m_RuntimeCalls, kept++) = call;
    }
    // Clears the tail left over from the move, so the array does not keep removed or duplicated
    // references alive.
    for (int32_t i = kept; i < self->m_RuntimeCount; ++i)
        zarvik::ArrayAt<ZarvikObject*>(self->m_RuntimeCalls, i) = nullptr;
    self->m_RuntimeCount = kept;
    // The snapshot still holds the removed calls until it is rebuilt. A listener removed by an
    // earlier one during the same invoke can therefore still run once.
    self->m_NeedsUpdate = true;
}

// The array itself is kept for reuse; only the references are cleared, so that the collector can
// free the old calls.
void InvokableCallList_ClearPersistent(InvokableCallList* self, const ZarvikMethod*)
{
    for (int32_t i = 0; i < self->m_PersistentCount; ++i)
        zarvik::ArrayAt<ZarvikObject*>(self->m_PersistentCalls, i) = nullptr;
    self->m_PersistentCount = 0;
    self->m_NeedsUpdate = true;
}

void InvokableCallList_Invoke(InvokableCallList* self, ZarvikArray* parameters, const ZarvikMethod*)
{
    if (self->m_NeedsUpdate)
    {
        // Drops old references first, since the new snapshot may be shorter than the last one and
        // would leave stale entries behind its end.
        for (int32_t i = 0; i < self->m_ExecutingCount; ++i)
            zarvik::ArrayAt<ZarvikObject*>(self->m_ExecutingCalls, i) = nullptr;
        self->m_ExecutingCount = 0;
        // Persistent calls go in first, then runtime ones, each group in the order it was added;
        // listeners run in this order.
        for (int32_t i = 0; i < self->m_PersistentCount; ++i)
            ListAppend(self->m_ExecutingCalls, self->m_ExecutingCount,
                       zarvik::ArrayAt<ZarvikObject*>(self->m_PersistentCalls, i));
        for (int32_t i = 0; i < self->m_RuntimeCount; ++i)
            ListAppend(self->m_ExecutingCalls, self->m_ExecutingCount,
                       zarvik::ArrayAt<ZarvikObject*>(self->m_RuntimeCalls, i));
        // Cleared before the walk, so that a listener which adds or removes calls sets it again
        // and the next invoke sees the change.
        self->m_NeedsUpdate = false;
    }
    // The snapshot is walked as it is now: a listener that changes the lists
    // only marks them for the next invoke. An invoke nested in a listener
    // may rebuild the snapshot; the walk then goes on over the new one.
    for (int32_t i = 0; i < self->m_ExecutingCount; ++i)
        BaseInvokableCall_Invoke(zarvik::ArrayAt<BaseInvokableCall*>(self->m_ExecutingCalls, i), parameters, nullptr);
}

// ---------------------------------------------------------------- events

void ScriptEventBase_OnAfterDeserialize(ScriptEventBase* self, const ZarvikMethod*)
{
    // Loading may have replaced the records, so calls built from the old ones are dropped; runtime
    // listeners stay. The type name is recomputed from the object's real class, overwriting the
    // loaded text.
    ScriptEventBase_DirtyPersistentCalls(self, nullptr);
    self->m_TypeName = AssemblyQualifiedName(self->klass);
}

const ZarvikMethod* ScriptEventBase_FindMethod(ScriptEventBase* self, PersistentCall* call, const ZarvikMethod*)
{
    // Used when the record has no argument cache; it matters only for the Object mode, as the
    // other modes ignore this class.
    ZarvikClass* argumentClass = Object::zarvik_class;
    if (call->m_Arguments != nullptr)
        argumentClass = ResolveObjectArgumentClass(call->m_Arguments->m_ObjectArgumentAssemblyTypeName);
    return ScriptEventBase_FindMethodByMode(self, call->m_MethodName, call->m_Target, call->m_Mode, argumentClass,
                                            nullptr);
}

// Turns the mode into a list of parameter classes and leaves the search to
// ScriptEventBase_GetValidMethodInfo. The kind of call built in PersistentCall_GetRuntimeCall must
// match the signature chosen here.
const ZarvikMethod* ScriptEventBase_FindMethodByMode(ScriptEventBase* self, ZarvikString* name, ZarvikObject* listener,
                                                     int32_t mode, ZarvikClass* argumentClass, const ZarvikMethod*)
{
    const zarvik::Corlib& c = zarvik::corlib();
    // Holds the signature for modes with one constant argument. It lives on this stack frame,
    // which is enough because it is only read during the lookup.
    const ZarvikClass* one[1] = {};
    switch (static_cast<PersistentListenerMode>(mode))
    {
    case PersistentListenerMode::EventDefined:
        if (ZarvikIsInst(self, ScriptEvent::zarvik_class) != nullptr)
            return ScriptEventBase_GetValidMethodInfo(listener, name, nullptr, 0);
        {
            auto* generic = static_cast<GenericScriptEvent*>(self);
            return ScriptEventBase_GetValidMethodInfo(listener, name, generic->m_ArgumentClasses,
                                                      generic->m_ArgumentCount);
        }
    // Searches for a method without parameters, whatever arguments the event itself carries.
    case PersistentListenerMode::Void:
        return ScriptEventBase_GetValidMethodInfo(listener, name, nullptr, 0);
    case PersistentListenerMode::Object:
        one[0] = argumentClass != nullptr ? argumentClass : Object::zarvik_class;
        break;
    case PersistentListenerMode::Int:
        one[0] = c.int32;
        break;
    case PersistentListenerMode::Float:
        one[0] = c.single;
        break;
    case PersistentListenerMode::String:
        one[0] = c.string;
        break;
    case PersistentListenerMode::Bool:
        one[0] = c.boolean;
        break;
    default:
        // A stored mode outside the known values finds no method, so the record is refused.
        return nullptr;
    }
    return ScriptEventBase_GetValidMethodInfo(listener, name, one, 1);
}

const ZarvikMethod* ScriptEventBase_GetValidMethodInfo(ZarvikObject* obj, ZarvikString* functionName,
                                                       const ZarvikClass* const* argumentClasses, int32_t count)
{
    const std::string name = zarvik::Utf8Of(functionName);
    ZarvikClass* root = zarvik::corlib().object;
    // Walks from the target's own class up to, but not including, the root object class. A method
    // in a derived class is found before one of the same name in its base, and methods declared on
    // the root object cannot be bound.
    for (ZarvikClass* type = zarvik::NullCheck(obj)->klass; type != nullptr && type != root;
         type = zarvik_class_get_parent(type))
    {
        // The iterator must start at null for each class; it holds the position within one class's
        // methods.
        void* iter = nullptr;
        while (const ZarvikMethod* method = zarvik_class_get_methods(type, &iter))
        {
            // Static methods and methods without code cannot be called on the target, so they are
            // passed over along with other names and parameter counts.
            if (method->name != name || (method->flags & kZarvikMethodStatic) != 0 || method->code == nullptr ||
                method->params.size() != static_cast<size_t>(count))
                continue;
            // Listeners must return nothing. A missing return type is taken as void.
            if (method->return_type != nullptr &&
                zarvik_class_from_type(method->return_type) != zarvik::corlib().void_class)
                continue;
            bool matches = true;
            for (int32_t i = 0; i < count && matches; ++i)
            {
                const ZarvikClass* parameter = zarvik_class_from_type(method->params[i]);
                // Given a Single argument, an overload taking Int32 is rejected because differing
                // value types do not match, and the search continues. A parameter of a base class
                // accepts a derived engine object.
                matches = parameter != nullptr && ParameterAccepts(parameter, argumentClasses[i]) &&
                          IsPrimitive(parameter) == IsPrimitive(argumentClasses[i]);
            }
            if (matches)
                return method;
        }
    }
    return nullptr;
}

// Drops the built calls at once but leaves the rebuild to the next invoke, so several changes in a
// row cost one rebuild. Clearing and marking belong together, because a rebuild appends to
// whatever is still in the list.
void ScriptEventBase_DirtyPersistentCalls(ScriptEventBase* self, const ZarvikMethod*)
{
    InvokableCallList_ClearPersistent(self->m_Calls, nullptr);
    self->m_CallsDirty = true;
}

void ScriptEventBase_RebuildPersistentCallsIfNeeded(ScriptEventBase* self, const ZarvikMethod*)
{
    // The flag keeps a second invoke from adding the same persistent calls again.
    if (!self->m_CallsDirty)
        return;
    PersistentCallGroup_Initialize(self->m_PersistentCalls, self->m_Calls, self, nullptr);
    self->m_CallsDirty = false;
}

void ScriptEventBase_AddCall(ScriptEventBase* self, BaseInvokableCall* call, const ZarvikMethod*)
{
    InvokableCallList_AddListener(self->m_Calls, call, nullptr);
}

void ScriptEventBase_RemoveListener(ScriptEventBase* self, ZarvikObject* targetObj, const ZarvikMethod* method,
                                    const ZarvikMethod*)
{
    InvokableCallList_RemoveListener(self->m_Calls, targetObj, method, nullptr);
}

void ScriptEventBase_Invoke(ScriptEventBase* self, ZarvikArray* parameters, const ZarvikMethod*)
{
    // Must come before the list runs: the rebuild adds the persistent calls and marks the list, so
    // that the snapshot taken next includes them.
    ScriptEventBase_RebuildPersistentCallsIfNeeded(self, nullptr);
    InvokableCallList_Invoke(self->m_Calls, parameters, nullptr);
}

ZarvikString* ScriptEventBase_ToString(ScriptEventBase* self, const ZarvikMethod*)
{
    // The class name appears twice with a space between, as in "Game.DoorEvent Game.DoorEvent".
    const std::string text = FullName(self->klass) + kToStringSeparator + FullName(self->klass);
    return zarvik_string_new(text.c_str());
}

ScriptEvent* NewScriptEvent()
{
    auto* event = reinterpret_cast<ScriptEvent*>(zarvik_object_new(ScriptEvent::zarvik_class));
    // A plain event passes this same empty array on each invoke. Its listeners ignore it: plain
    // calls take no arguments and cached calls use their own.
    event->m_InvokeArray = NewObjectArray(0);
    InitEventBase(event);
    return event;
}

void ScriptEvent_AddListener(ScriptEvent* self, ScriptAction* call, const ZarvikMethod*)
{
    ScriptEventBase_AddCall(self, NewInvokableCallFromAction(call), nullptr);
}

void ScriptEvent_Invoke(ScriptEvent* self, const ZarvikMethod*)
{
    ScriptEventBase_Invoke(self, self->m_InvokeArray, nullptr);
}

namespace
{
void CheckEventArgumentCount(int32_t count)
{
    if (count < 1 || count > kMaxEventArguments)
        ZarvikRaiseException(zarvik_get_exception_argument("an event takes one to four arguments"));
}
}

GenericScriptEvent* NewGenericScriptEvent(const ZarvikClass* const* argumentClasses, int32_t count)
{
    // Checked before the class is chosen, because the last branch below would accept any other
    // count as four.
    CheckEventArgumentCount(count);
    ZarvikClass* klass = count == 1   ? ScriptEventOf<1>::zarvik_class
                         : count == 2 ? ScriptEventOf<2>::zarvik_class
                         : count == 3 ? ScriptEventOf<3>::zarvik_class
                                      : ScriptEventOf<4>::zarvik_class;
    auto* event = reinterpret_cast<GenericScriptEvent*>(zarvik_object_new(klass));
    GenericScriptEvent_ctor(event, argumentClasses, count);
    return event;
}

void GenericScriptEvent_ctor(GenericScriptEvent* self, const ZarvikClass* const* argumentClasses, int32_t count)
{
    // Checked again, since this constructor can also be called directly on an object that did not
    // come from NewGenericScriptEvent.
    CheckEventArgumentCount(count);
    // One array per event, refilled by GenericScriptEvent_Invoke so that invoking does not
    // allocate a new one. Its length must equal m_ArgumentCount, which InvokeGeneric compares it
    // with.
    self->m_InvokeArray = NewObjectArray(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i)
        self->m_ArgumentClasses[i] = const_cast<ZarvikClass*>(argumentClasses[i]);
    self->m_ArgumentCount = count;
    InitEventBase(self);
}

// The event's own argument classes are copied into the call, so later type checks follow the
// event's declaration.
void GenericScriptEvent_AddListener(GenericScriptEvent* self, ZarvikDelegate* call, const ZarvikMethod*)
{
    ScriptEventBase_AddCall(
        self, NewGenericInvokableCallFromAction(call, self->m_ArgumentClasses, self->m_ArgumentCount), nullptr);
}

void GenericScriptEvent_RemoveListener(GenericScriptEvent* self, ZarvikDelegate* call, const ZarvikMethod*)
{
    zarvik::NullCheck(call);
    // Goes by target and method, so each listener bound to that pair is removed, even if it was
    // added more than once.
    ScriptEventBase_RemoveListener(self, call->target, call->method, nullptr);
}

// Value-type arguments must be passed boxed, as the generic calls unbox them. Entries beyond the
// event's own argument count are ignored.
void GenericScriptEvent_Invoke(GenericScriptEvent* self, ZarvikObject* const* arguments, int32_t count)
{
    for (int32_t i = 0; i < count && i < self->m_ArgumentCount; ++i)
        zarvik::ArrayAt<ZarvikObject*>(self->m_InvokeArray, i) = arguments[i];
    ScriptEventBase_Invoke(self, self->m_InvokeArray, nullptr);
}

// ---------------------------------------------------------------- constructors

// What `new` runs for each record, also when the serializer makes one.
void PersistentCall_ctor(PersistentCall* self, const ZarvikMethod*)
{
    // Works on an object that already exists, and sets the same defaults as NewPersistentCall.
    self->m_Arguments = NewArgumentCache();
    self->m_CallState = static_cast<int32_t>(ScriptEventCallState::OnByDefault);
}
void PersistentCallGroup_ctor(PersistentCallGroup* self, const ZarvikMethod*)
{
    self->m_Calls = zarvik_array_new(PersistentCall::zarvik_class, 0);
}

void ScriptEvent_ctor(ScriptEvent* self, const ZarvikMethod*)
{
    self->m_InvokeArray = NewObjectArray(0);
    InitEventBase(self);
}

// ---------------------------------------------------------------- registration

#include "scripts/engine/ArgumentCache.bindings.inc"
#include "scripts/engine/BaseInvokableCall.bindings.inc"
#include "scripts/engine/CachedInvokableCallOf1.bindings.inc"
#include "scripts/engine/InvokableCall.bindings.inc"
#include "scripts/engine/InvokableCallList.bindings.inc"
#include "scripts/engine/InvokableCallOf1.bindings.inc"
#include "scripts/engine/InvokableCallOf2.bindings.inc"
#include "scripts/engine/InvokableCallOf3.bindings.inc"
#include "scripts/engine/InvokableCallOf4.bindings.inc"
#include "scripts/engine/PersistentCall.bindings.inc"
#include "scripts/engine/PersistentCallGroup.bindings.inc"
#include "scripts/engine/ScriptAction.bindings.inc"
#include "scripts/engine/ScriptActionOf1.bindings.inc"
#include "scripts/engine/ScriptActionOf2.bindings.inc"
#include "scripts/engine/ScriptActionOf3.bindings.inc"
#include "scripts/engine/ScriptActionOf4.bindings.inc"
#include "scripts/engine/ScriptEvent.bindings.inc"
#include "scripts/engine/ScriptEventBase.bindings.inc"
#include "scripts/engine/ScriptEventOf1.bindings.inc"
#include "scripts/engine/ScriptEventOf2.bindings.inc"
#include "scripts/engine/ScriptEventOf3.bindings.inc"
#include "scripts/engine/ScriptEventOf4.bindings.inc"

void RegisterEvents(ZarvikImage* image)
{
    // Each class is declared before its methods are registered, here and in the pairs that follow.
    DeclareScriptActionClass(image);
    RegisterScriptActionMethods();
    DeclareScriptActionOf1Class(image);
    RegisterScriptActionOf1Methods();
    DeclareScriptActionOf2Class(image);
    RegisterScriptActionOf2Methods();
    DeclareScriptActionOf3Class(image);
    RegisterScriptActionOf3Methods();
    DeclareScriptActionOf4Class(image);
    RegisterScriptActionOf4Methods();
    DeclareArgumentCacheClass(image);
    RegisterArgumentCacheMethods();
    DeclarePersistentCallClass(image);
    RegisterPersistentCallMethods();
    DeclarePersistentCallGroupClass(image);
    RegisterPersistentCallGroupMethods();
    // The base call class is declared ahead of the plain, generic and cached calls.
    DeclareBaseInvokableCallClass(image);
    RegisterBaseInvokableCallMethods();
    DeclareInvokableCallClass(image);
    RegisterInvokableCallMethods();
    // The generic calls and events: one class per argument count.
    DeclareInvokableCallOf1Class(image);
    RegisterInvokableCallOf1Methods();
    DeclareInvokableCallOf2Class(image);
    RegisterInvokableCallOf2Methods();
    DeclareInvokableCallOf3Class(image);
    RegisterInvokableCallOf3Methods();
    DeclareInvokableCallOf4Class(image);
    RegisterInvokableCallOf4Methods();
    DeclareCachedInvokableCallOf1Class(image);
    RegisterCachedInvokableCallOf1Methods();
    DeclareInvokableCallListClass(image);
    RegisterInvokableCallListMethods();
    // As with the calls, the event base comes first and the events after it; a new class belongs
    // after the ones it builds on.
    DeclareScriptEventBaseClass(image);
    RegisterScriptEventBaseMethods();
    DeclareScriptEventClass(image);
    RegisterScriptEventMethods();
    DeclareScriptEventOf1Class(image);
    RegisterScriptEventOf1Methods();
    DeclareScriptEventOf2Class(image);
    RegisterScriptEventOf2Methods();
    DeclareScriptEventOf3Class(image);
    RegisterScriptEventOf3Methods();
    DeclareScriptEventOf4Class(image);
    RegisterScriptEventOf4Methods();
}
}
