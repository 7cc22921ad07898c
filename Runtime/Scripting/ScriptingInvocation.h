// Every engine call into script code goes through one invocation record: a
// method found by name, a target, a fixed-size argument list and the
// instance ID of the engine object on whose behalf the call runs. A managed
// exception never escapes: it is logged against that object and the call
// yields null.
#pragma once

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

constexpr int kScriptingMaxArguments = 10;

enum ScriptingArgumentKind
{
    kScriptingArgumentBool = 0,
    kScriptingArgumentInt = 1,
    kScriptingArgumentFloat = 2,
    kScriptingArgumentString = 3,
    kScriptingArgumentObject = 4,
    kScriptingArgumentStruct = 5,
    kScriptingArgumentArray = 6,
    kScriptingArgumentEnum = 7,
    kScriptingArgumentInt64 = 8,
    kScriptingArgumentIntPtr = 9,
};

// At most ten arguments: an adder past the capacity is refused and
// reported, and the list keeps the ten it has. Value arguments point into
// the list's own storage, so a copy points into its own copy.
struct ScriptingArgumentList
{
    uint64_t values[kScriptingMaxArguments];
    void* pointers[kScriptingMaxArguments];
    int32_t kinds[kScriptingMaxArguments];
    int32_t count;

    ScriptingArgumentList() { Clear(); }
    ScriptingArgumentList(const ScriptingArgumentList& other);
    ScriptingArgumentList& operator=(const ScriptingArgumentList& other);
    void Clear();
    int GetCount() const { return count; }
    void AddBool(bool value);
    void AddInt(int32_t value);
    void AddFloat(float value);
    void AddString(const char* utf8);
    void AddObject(ScriptingObjectPtr object);
    void AddStruct(void* address); // the struct must outlive the call
    void AddArray(ScriptingArrayPtr array);
    void AddEnum(int32_t value);
    void AddInt64(int64_t value);
    void AddIntPtr(void* value);

private:
    bool HasRoom() const;
    void AddValue(int kind, const void* value, size_t size);
    void AddReference(int kind, void* reference);
};

class ScriptingInvocationNoArgs
{
public:
    ScriptingInvocationNoArgs() = default;
    explicit ScriptingInvocationNoArgs(ScriptingMethodHandle method) : method(method) {}
    virtual ~ScriptingInvocationNoArgs() = default;

    virtual ScriptingObjectPtr Invoke(ScriptingExceptionPtr* exception);
    virtual bool CheckArguments() { return true; }

    // Null without calling when CheckArguments fails.
    ScriptingObjectPtr InvokeChecked();
    ScriptingObjectPtr Invoke();
    bool InvokeBool(ScriptingExceptionPtr* exception);
    int32_t InvokeInt(ScriptingExceptionPtr* exception);

    ScriptingMethodHandle method;
    ScriptingObjectPtr target = nullptr;
    int32_t objectInstanceIDContextForException = 0;
    bool logException = true;
    ScriptingExceptionPtr lastException = nullptr;

protected:
    ScriptingObjectPtr InvokeWith(void** arguments, ScriptingExceptionPtr* exception);
};

class ScriptingInvocation : public ScriptingInvocationNoArgs
{
public:
    ScriptingInvocation() = default;
    explicit ScriptingInvocation(ScriptingMethodHandle method);
    explicit ScriptingInvocation(ScriptingMethodPtr method);
    // Through GetScriptingMethod; no message when absent.
    ScriptingInvocation(const char* assembly, const char* nameSpace, const char* className, const char* methodName);
    // Any parameter count.
    ScriptingInvocation(ScriptingClassPtr klass, const char* methodName);

    ScriptingObjectPtr Invoke(ScriptingExceptionPtr* exception) override;
    bool CheckArguments() override;
    using ScriptingInvocationNoArgs::Invoke;
    // Drops the arguments beyond the method's parameter count.
    void AdjustArgumentCount();

    ScriptingArgumentList arguments;
};

class Object;
ScriptingObjectPtr InvokeMethodWithObjectArgument(ScriptingMethodHandle method, ScriptingObjectPtr target,
                                                  Object* object);

// The class across the core library and the loaded assemblies (the assembly
// name is not consulted); null when absent.
ScriptingClassPtr GetScriptingClass(const char* assembly, const char* nameSpace, const char* name);
// Logs "Unable to find type [%s]%s.%s" when absent.
ScriptingClassPtr GetScriptingClassChecked(const char* assembly, const char* nameSpace, const char* name);
// Any parameter count, base classes included.
ScriptingMethodPtr GetScriptingMethod(const char* assembly, const char* nameSpace, const char* className,
                                      const char* methodName);
// Logs "Unable to find method %s in [%s]%s.%s" when absent.
ScriptingMethodPtr GetScriptingMethodChecked(const char* assembly, const char* nameSpace, const char* className,
                                             const char* methodName);

ScriptingMethodPtr FindMethodInClassHierarchy(ScriptingClassPtr klass, const char* name, int filter);
ScriptingMethodPtr FindMethodBelowClass(const char* name, ScriptingClassPtr klass, ScriptingClassPtr stopClass);
ScriptingClassPtr SkipGenericClasses(ScriptingClassPtr klass, ScriptingClassPtr stopClass);
