// What the object model asks of the scripting layer above it: releasing the
// managed wrappers objects cache, the script behaviours among components,
// and the managed heap's part of unloading. The scripting layer publishes
// its implementation when it starts, binds a wrapper or makes a behaviour;
// before that there is nothing managed to handle, and callers skip the
// work on null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Objects/Lifecycle/ComponentPlan.h"
#include "Runtime/Objects/ScriptingTypes.h"

class MonoScript;
class Object;
namespace Kovex
{
class Component;
class GameObject;
}

class IObjectScripting
{
public:
    // Called with the live wrappers the heap walk finds.
    typedef void (*LiveWrappersCallback)(ScriptingObjectPtr* wrappers, size_t count, void* userData);

    // A handle that keeps the wrapper alive while its object caches it.
    virtual ScriptingGCHandle HoldWrapper(ScriptingObjectPtr wrapper) = 0;
    // Unbinds the wrapper from its object and frees the handle.
    virtual void ReleaseWrapper(ScriptingObjectPtr wrapper, ScriptingGCHandle handle) = 0;
    virtual int32_t GetWrapperInstanceID(ScriptingObjectPtr wrapper) = 0;
    virtual void SetWrapperInstanceID(ScriptingObjectPtr wrapper, int32_t instanceID) = 0;

    // Whether the object is a script behaviour; for any other object the
    // calls below answer false, null or "" and do nothing.
    virtual bool IsScriptBehaviour(const Object& object) = 0;
    virtual bool IsScriptBehaviourDestroying(const Kovex::Component& component) = 0;
    virtual ScriptingClassPtr GetScriptClass(const Kovex::Component& component) = 0;
    virtual std::string GetScriptClassName(const Kovex::Component& component) = 0;
    virtual std::string GetScriptFullClassName(const Object& object) = 0;
    // A copy made by cloning runs its source's script.
    virtual void CopyScript(Kovex::Component& copy, const Kovex::Component& source) = 0;
    virtual void WillUnloadScriptBehaviour(Object& object) = 0;
    // Loading: the script reference as read (applied later), the script's
    // execution order (0 without one), and the full class name (namespace,
    // dot, class) of the script the behaviour's reference names when that
    // script is in memory or among the objects being loaded; it loads
    // nothing ("" without such a script).
    virtual void SetScriptReference(Object& behaviour, int32_t scriptInstanceID) = 0;
    virtual int GetScriptExecutionOrder(const Object& behaviour) = 0;
    virtual std::string GetReadScriptFullClassName(const Object& behaviour) = 0;
    // The first behaviour on the GameObject whose managed class is the
    // script's class or derives from it.
    virtual Kovex::Component* FindBehaviourOfScript(Kovex::GameObject& gameObject, MonoScript& script) = 0;

    // Adding a script behaviour: the script's own rules (its validity, a
    // single instance, the components it requires, planned through
    // AddComponentChecked); a refusal writes the error when one is given.
    virtual bool CheckScriptBehaviourRules(Kovex::GameObject& gameObject, ScriptingClassPtr scriptClass,
                                           ComponentPlan& addList, ComponentPlan& pending, std::string* error) = 0;
    // A new behaviour runs the given script, else the player's script of the
    // class (made for it when the player has none).
    virtual void AssignScript(Kovex::Component& behaviour, ScriptingClassPtr scriptClass, MonoScript* script) = 0;
    // The class of the player's script of that class name; null when none.
    virtual ScriptingClassPtr FindScriptClassByName(const char* className) = 0;

    // The managed heap's walk: wrappers of engine objects reachable from
    // the statics or the given roots are reported to the callback.
    virtual void* BeginHeapWalk(int budget, LiveWrappersCallback report, void* userData) = 0;
    virtual void WalkHeapFromStatics(void* walk) = 0;
    // 0 for a behaviour without a script.
    virtual int32_t GetScriptInstanceID(const Object& behaviour) = 0;
    // From a behaviour's managed object and its running coroutines.
    virtual void WalkHeapFromScriptBehaviour(Object& behaviour, void* walk) = 0;
    virtual void EndHeapWalk(void* walk) = 0;

    // A thread that makes script behaviours (the loading thread) is known
    // to the managed runtime while it runs: attached by the first call, if
    // the runtime runs and it was not attached yet; the token, null when
    // nothing was attached, goes back to the second.
    virtual void* AttachCurrentThread() = 0;
    virtual void DetachCurrentThread(void* token) = 0;

    // The managed RectTransform's reapply-driven-properties event for this
    // rectangle; nothing while the scripting manager is absent.
    virtual void ReapplyDrivenProperties(Object& rectTransform) = 0;

protected:
    ~IObjectScripting() = default;
};

IObjectScripting* GetIObjectScripting();
void SetIObjectScripting(IObjectScripting* scripting);
