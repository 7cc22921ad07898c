/*
 * Packs arguments for a script method, runs it through the runtime and finds classes and methods
 * by name. The adders fill parallel slots in the argument list, and the runtime receives only the
 * pointer array. The Invoke overloads end in InvokeWith, the one place where a method is called
 * and a managed exception is caught, stored and logged. The name lookups return null on failure,
 * and a call without a method quietly yields null, so a missing script method needs no special
 * handling by the caller.
 */
#include "Runtime/Scripting/ScriptingInvocation.h"

#include <cstring>
#include <string>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

void ScriptingArgumentList::Clear()
{
    std::memset(this, 0, sizeof(*this));
}

namespace
{
// True for the kinds whose pointer aims at the list's own values array. String, object, struct and
// array slots hold an outside address instead. A new by-value kind needs no change here, but a new
// by-reference kind must be added or copying a list would overwrite its pointer.
bool IsValueArgumentKind(int32_t kind)
{
    return kind != kScriptingArgumentString && kind != kScriptingArgumentObject && kind != kScriptingArgumentStruct &&
           kind != kScriptingArgumentArray;
}
} // namespace

ScriptingArgumentList::ScriptingArgumentList(const ScriptingArgumentList& other)
{
    *this = other;
}

ScriptingArgumentList& ScriptingArgumentList::operator=(const ScriptingArgumentList& other)
{
    if (this == &other)
        return *this;
    std::memcpy(this, &other, sizeof(*this));
    // The raw copy leaves value pointers aimed at the other list's storage, which may die first.
    // With an int in slot 0 and a string in slot 1, pointers[0] is redirected to this list's
    // values[0] while pointers[1] keeps the same managed string.
    for (int32_t i = 0; i < count; ++i)
        if (IsValueArgumentKind(kinds[i]))
            pointers[i] = &values[i];
    return *this;
}

bool ScriptingArgumentList::HasRoom() const
{
    // With 9 arguments stored the tenth still fits; with 10 the call is refused and logged.
    if (count < kScriptingMaxArguments)
        return true;
    ErrorString("A script call takes at most 10 arguments; the extra argument is dropped");
    return false;
}

void ScriptingArgumentList::AddValue(int kind, const void* value, size_t size)
{
    if (!HasRoom())
        return;
    // A slot is 8 bytes and the value may be narrower, so the rest is zeroed first. The size must
    // not exceed 8.
    values[count] = 0;
    std::memcpy(&values[count], value, size);
    pointers[count] = &values[count];
    kinds[count] = kind;
    ++count;
}

void ScriptingArgumentList::AddReference(int kind, void* reference)
{
    if (!HasRoom())
        return;
    // The reference itself is what the runtime expects here, so values[count] stays unused.
    pointers[count] = reference;
    kinds[count] = kind;
    ++count;
}

void ScriptingArgumentList::AddBool(bool value)
{
    AddValue(kScriptingArgumentBool, &value, 1);
}
void ScriptingArgumentList::AddInt(int32_t value)
{
    AddValue(kScriptingArgumentInt, &value, sizeof(value));
}
void ScriptingArgumentList::AddFloat(float value)
{
    AddValue(kScriptingArgumentFloat, &value, sizeof(value));
}
void ScriptingArgumentList::AddEnum(int32_t value)
{
    AddValue(kScriptingArgumentEnum, &value, sizeof(value));
}
void ScriptingArgumentList::AddInt64(int64_t value)
{
    AddValue(kScriptingArgumentInt64, &value, sizeof(value));
}
void ScriptingArgumentList::AddIntPtr(void* value)
{
    // The address of the parameter is passed, so the pointer's own bits land in the slot and the
    // runtime receives the slot's address.
    AddValue(kScriptingArgumentIntPtr, &value, sizeof(value));
}
void ScriptingArgumentList::AddString(const char* utf8)
{
    // Checked before the string is made, so that a full list does not allocate a managed string
    // only to drop it. HasRoom is called here just for its message.
    if (count >= kScriptingMaxArguments)
    {
        HasRoom();
        return;
    }
    AddReference(kScriptingArgumentString, scripting_string_new(utf8));
}
void ScriptingArgumentList::AddObject(ScriptingObjectPtr object)
{
    AddReference(kScriptingArgumentObject, object);
}
void ScriptingArgumentList::AddStruct(void* address)
{
    AddReference(kScriptingArgumentStruct, address);
}
void ScriptingArgumentList::AddArray(ScriptingArrayPtr array)
{
    AddReference(kScriptingArgumentArray, array);
}

// Null can mean no method, a thrown exception or a method that returned null; only the exception
// output tells a throw from the rest. That output pointer is written unconditionally and must not
// be null. lastException changes only on a throw, so a later successful call leaves the earlier
// one in place.
ScriptingObjectPtr ScriptingInvocationNoArgs::InvokeWith(void** arguments, ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    if (method.method == nullptr)
        return nullptr;
    ScriptingObjectPtr result = scripting_method_invoke(method.method, target, arguments, exception);
    if (*exception == nullptr)
        return result;
    lastException = *exception;
    if (logException)
        LogManagedException(*exception, objectInstanceIDContextForException, "");
    return nullptr;
}

ScriptingObjectPtr ScriptingInvocationNoArgs::Invoke(ScriptingExceptionPtr* exception)
{
    void* none[1] = {nullptr};
    return InvokeWith(none, exception);
}

ScriptingObjectPtr ScriptingInvocationNoArgs::InvokeChecked()
{
    if (!CheckArguments())
        return nullptr;
    ScriptingExceptionPtr exception = nullptr;
    // The virtual overload is called, so a derived invocation passes its own arguments here.
    return Invoke(&exception);
}

ScriptingObjectPtr ScriptingInvocationNoArgs::Invoke()
{
    ScriptingExceptionPtr exception = nullptr;
    return Invoke(&exception);
}

bool ScriptingInvocationNoArgs::InvokeBool(ScriptingExceptionPtr* exception)
{
    ScriptingObjectPtr result = Invoke(exception);
    // A null result has nothing to unbox, so it reads as false, as does an exception. The method
    // must return a boxed bool, since the type is not checked.
    if (*exception != nullptr || result == nullptr)
        return false;
    return *static_cast<bool*>(scripting_object_unbox(result));
}

int32_t ScriptingInvocationNoArgs::InvokeInt(ScriptingExceptionPtr* exception)
{
    ScriptingObjectPtr result = Invoke(exception);
    // Zero is also a valid result, so a caller that must tell failure apart has to look at the
    // exception.
    if (*exception != nullptr || result == nullptr)
        return 0;
    return *static_cast<int32_t*>(scripting_object_unbox(result));
}

ScriptingInvocation::ScriptingInvocation(ScriptingMethodHandle handle) : ScriptingInvocationNoArgs(handle) {}

ScriptingInvocation::ScriptingInvocation(ScriptingMethodPtr m)
    : ScriptingInvocationNoArgs(scripting_method_handle_from_method(m))
{
}

ScriptingInvocation::ScriptingInvocation(const char* assembly, const char* nameSpace, const char* className,
                                         const char* methodName)
    : ScriptingInvocationNoArgs(
          scripting_method_handle_from_method(GetScriptingMethod(assembly, nameSpace, className, methodName)))
{
}

ScriptingInvocation::ScriptingInvocation(ScriptingClassPtr klass, const char* methodName)
    : ScriptingInvocationNoArgs(
          scripting_method_handle_from_method(scripting_class_get_method_from_name(klass, methodName, -1)))
{
}

ScriptingObjectPtr ScriptingInvocation::Invoke(ScriptingExceptionPtr* exception)
{
    // No count goes along with the pointers, so the list has to match the method's parameters
    // beforehand; CheckArguments tests that, but this call does not.
    return InvokeWith(arguments.pointers, exception);
}

bool ScriptingInvocation::CheckArguments()
{
    // The null test must precede the parameter count query. Only the number of arguments is
    // compared, not their kinds.
    return ScriptingInvocationNoArgs::CheckArguments() && method.method != nullptr &&
           arguments.GetCount() == scripting_method_get_param_count(method.method);
}

void ScriptingInvocation::AdjustArgumentCount()
{
    if (method.method == nullptr)
        return;
    const int parameters = scripting_method_get_param_count(method.method);
    // Three arguments for a one-parameter method become one. Two arguments for a three-parameter
    // method stay two, and CheckArguments then still fails.
    if (parameters < arguments.count)
        arguments.count = parameters;
}

ScriptingObjectPtr InvokeMethodWithObjectArgument(ScriptingMethodHandle method, ScriptingObjectPtr target,
                                                  Object* object)
{
    ScriptingInvocation invocation(method);
    invocation.target = target;
    invocation.arguments.AddObject(GetOrCreateScriptingWrapper(object));
    invocation.logException = true;
    // The exception is logged with context ID 0, as none is set, and the caller sees only null.
    return invocation.Invoke();
}

ScriptingClassPtr GetScriptingClass(const char* assembly, const char* nameSpace, const char* name)
{
    return FindScriptingClassInAssemblies(assembly, nameSpace, name);
}

ScriptingClassPtr GetScriptingClassChecked(const char* assembly, const char* nameSpace, const char* name)
{
    ScriptingClassPtr klass = GetScriptingClass(assembly, nameSpace, name);
    if (klass == nullptr)
    {
        const std::string message = std::string("Unable to find type [") + assembly + "]" + nameSpace + "." + name;
        ErrorString(message.c_str());
    }
    return klass;
}

ScriptingMethodPtr GetScriptingMethod(const char* assembly, const char* nameSpace, const char* className,
                                      const char* methodName)
{
    ScriptingClassPtr klass = GetScriptingClass(assembly, nameSpace, className);
    return klass != nullptr ? scripting_class_get_method_from_name(klass, methodName, -1) : nullptr;
}

ScriptingMethodPtr GetScriptingMethodChecked(const char* assembly, const char* nameSpace, const char* className,
                                             const char* methodName)
{
    ScriptingMethodPtr method = GetScriptingMethod(assembly, nameSpace, className, methodName);
    // A missing class and a missing method both end here with the same message.
    if (method == nullptr)
    {
        const std::string message =
            std::string("Unable to find method ") + methodName + " in [" + assembly + "]" + nameSpace + "." + className;
        ErrorString(message.c_str());
    }
    return method;
}

ScriptingMethodPtr FindMethodInClassHierarchy(ScriptingClassPtr klass, const char* name, int filter)
{
    return scripting_class_find_method(klass, name, -1, filter);
}

ScriptingMethodPtr FindMethodBelowClass(const char* name, ScriptingClassPtr klass, ScriptingClassPtr stopClass)
{
    // Each step searches a single class, because a search that included base classes could return
    // a method of stopClass or above. The most derived match wins, and a null stopClass lets the
    // walk reach the root.
    for (; klass != nullptr && klass != stopClass; klass = scripting_class_get_parent(klass))
        if (ScriptingMethodPtr found = scripting_class_find_method(klass, name, -1, kScriptingMethodNoBaseClasses))
            return found;
    return nullptr;
}

ScriptingClassPtr SkipGenericClasses(ScriptingClassPtr klass, ScriptingClassPtr stopClass)
{
    // The result can be stopClass itself, even a generic one, or null when the chain ends first.
    while (klass != nullptr && klass != stopClass && scripting_class_is_generic(klass))
        klass = scripting_class_get_parent(klass);
    return klass;
}
