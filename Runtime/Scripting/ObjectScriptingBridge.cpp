/*
 * Implements the object code's scripting interface on top of MonoBehaviour, MonoScript and the
 * scripting runtime. Queries about an object first cast it to MonoBehaviour and give a neutral
 * answer, such as null, 0, false or an empty string, when it is something else. Other calls assign
 * or copy scripts, walk the managed heap, and attach or detach threads, where a pointer returned
 * by the opening call must be handed back to the closing one. PublishObjectScripting installs the
 * single instance, so it has to run before object code can reach any of this.
 */
#include "Runtime/Scripting/ObjectScriptingBridge.h"

#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectScripting.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptBehaviourRules.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingThreads.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace
{
// Gives null for an object that is not a MonoBehaviour, which the callers use as their type test.
const MonoBehaviour* AsBehaviour(const Object& object)
{
    return dynamic_cast<const MonoBehaviour*>(&object);
}

class ObjectScriptingBridge final : public IObjectScripting
{
public:
    ScriptingGCHandle HoldWrapper(ScriptingObjectPtr wrapper) override { return scripting_gchandle_new(wrapper); }

    void ReleaseWrapper(ScriptingObjectPtr wrapper, ScriptingGCHandle handle) override
    {
        // Done first, while the handle still refers to the wrapper. Scripts that still hold the
        // wrapper then find no native object behind it.
        ScriptingWrapperSetCachedPtr(wrapper, nullptr);
        scripting_gchandle_free(handle);
    }

    int32_t GetWrapperInstanceID(ScriptingObjectPtr wrapper) override { return ScriptingWrapperGetInstanceID(wrapper); }

    void SetWrapperInstanceID(ScriptingObjectPtr wrapper, int32_t instanceID) override
    {
        ScriptingWrapperSetInstanceID(wrapper, instanceID);
    }

    bool IsScriptBehaviour(const Object& object) override { return AsBehaviour(object) != nullptr; }

    bool IsScriptBehaviourDestroying(const Kovex::Component& component) override
    {
        const MonoBehaviour* behaviour = AsBehaviour(component);
        return behaviour != nullptr && behaviour->IsDestroying();
    }

    ScriptingClassPtr GetScriptClass(const Kovex::Component& component) override
    {
        const MonoBehaviour* behaviour = AsBehaviour(component);
        return behaviour != nullptr ? behaviour->GetScriptClass() : nullptr;
    }

    std::string GetScriptClassName(const Kovex::Component& component) override
    {
        const MonoBehaviour* behaviour = AsBehaviour(component);
        return behaviour != nullptr ? behaviour->GetScriptClassName() : std::string();
    }

    std::string GetScriptFullClassName(const Object& object) override
    {
        const MonoBehaviour* behaviour = AsBehaviour(object);
        return behaviour != nullptr ? behaviour->GetScriptFullClassName() : std::string();
    }

    void CopyScript(Kovex::Component& copy, const Kovex::Component& source) override
    {
        MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(&copy);
        if (behaviour == nullptr)
            return;
        // Only the copy is checked at run time, so the source must be a MonoBehaviour whenever the
        // copy is one. The const_cast is there because CopyScriptFrom takes a non-const reference.
        behaviour->CopyScriptFrom(const_cast<MonoBehaviour&>(static_cast<const MonoBehaviour&>(source)));
    }

    void WillUnloadScriptBehaviour(Object& object) override
    {
        if (MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(&object))
            behaviour->WillUnloadScriptableObject();
    }

    void SetScriptReference(Object& object, int32_t scriptInstanceID) override
    {
        if (MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(&object))
            behaviour->SetScriptReference(scriptInstanceID);
    }

    // An object without a script reports 0, the same as a script whose order was never set.
    int GetScriptExecutionOrder(const Object& object) override
    {
        const MonoBehaviour* behaviour = AsBehaviour(object);
        MonoScript* script = behaviour != nullptr ? behaviour->GetScript() : nullptr;
        return script != nullptr ? script->GetExecutionOrder() : 0;
    }

    std::string GetReadScriptFullClassName(const Object& object) override
    {
        const MonoBehaviour* behaviour = AsBehaviour(object);
        const int32_t scriptID = behaviour != nullptr ? behaviour->GetScriptPPtr().GetInstanceID() : 0;
        if (scriptID == 0)
            return "";
        // Looked up in memory or among the objects being loaded, never
        // dereferenced: a dereference here would load while loading.
        const MonoScript* script = dynamic_cast<const MonoScript*>(InstanceIDToObject(scriptID, true));
        return script != nullptr ? script->GetScriptFullClassName() : "";
    }

    // Returns the first match in component order. A behaviour whose class derives from the
    // script's class also counts, and one that has no class yet is passed over.
    Kovex::Component* FindBehaviourOfScript(Kovex::GameObject& gameObject, MonoScript& script) override
    {
        ScriptingClassPtr scriptClass = script.GetScriptClass();
        const dynamic_array<Kovex::ComponentPair>& components = gameObject.GetComponentContainer();
        for (size_t i = 0; i < components.size(); ++i)
        {
            // The stored class id rules out other components before the dynamic_cast is tried.
            if (!IsDerivedFrom(components[i].classID, kClassMonoBehaviour))
                continue;
            MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(components[i].component);
            if (behaviour != nullptr && behaviour->GetClass() != nullptr &&
                scripting_class_is_subclass_of(behaviour->GetClass(), scriptClass))
                return behaviour;
        }
        return nullptr;
    }

    bool CheckScriptBehaviourRules(Kovex::GameObject& gameObject, ScriptingClassPtr scriptClass, ComponentPlan& addList,
                                   ComponentPlan& pending, std::string* error) override
    {
        // The leading :: is needed: without it the name would find this member function, and the
        // call would recurse.
        return ::CheckScriptBehaviourRules(gameObject, scriptClass, addList, pending, error);
    }

    // A script that is passed in wins, and scriptClass is then not looked at. Otherwise the
    // manager's scripts are searched for the class, and a new MonoScript is created only if none
    // is found or there is no manager. The early return for two nulls guarantees that
    // CreateForClass gets a class.
    void AssignScript(Kovex::Component& component, ScriptingClassPtr scriptClass, MonoScript* script) override
    {
        MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(&component);
        if (behaviour == nullptr || (script == nullptr && scriptClass == nullptr))
            return;
        if (script == nullptr)
        {
            ScriptingManager* manager = GetScriptingManagerPtr();
            script = manager != nullptr ? FindMonoScriptForClass(manager->GetScripts(), scriptClass) : nullptr;
        }
        if (script == nullptr)
            script = MonoScript::CreateForClass(scriptClass);
        behaviour->SetScript(script);
    }

    // Null can mean that there is no manager, no script of that name, or a script whose class is
    // not available.
    ScriptingClassPtr FindScriptClassByName(const char* className) override
    {
        ScriptingManager* manager = GetScriptingManagerPtr();
        MonoScript* script = manager != nullptr ? FindMonoScriptByName(manager->GetScripts(), className) : nullptr;
        return script != nullptr ? script->GetScriptClass() : nullptr;
    }

    // Returns the state of the walk, which the WalkHeap calls take and EndHeapWalk must receive
    // last. The report callback and userData are handed to the runtime here, so both must stay
    // valid until the walk ends.
    void* BeginHeapWalk(int budget, LiveWrappersCallback report, void* userData) override
    {
        return scripting_liveness_calculation_begin(GetCoreScriptingClasses().engineObject, budget, report, userData,
                                                    nullptr, nullptr);
    }

    void WalkHeapFromStatics(void* walk) override { scripting_liveness_calculation_from_statics(walk); }

    int32_t GetScriptInstanceID(const Object& object) override
    {
        const MonoBehaviour* behaviour = AsBehaviour(object);
        MonoScript* script = behaviour != nullptr ? behaviour->GetScript() : nullptr;
        return script != nullptr ? script->GetInstanceID() : 0;
    }

    // The object must be a MonoBehaviour, since the cast is not checked. The enumerators of
    // running coroutines are walked as roots of their own; objects that only a coroutine refers to
    // would otherwise be missed.
    void WalkHeapFromScriptBehaviour(Object& object, void* walk) override
    {
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(object);
        scripting_liveness_calculation_from_root(object.GetCachedScriptingObject(), walk);
        CoroutineList& coroutines = behaviour.GetActiveCoroutines();
        // The list is circular with head as a marker that is not a coroutine, so an empty list
        // ends the loop at once.
        for (Coroutine* running = coroutines.head.next; running != &coroutines.head; running = running->next)
            if (running->enumerator != nullptr)
                scripting_liveness_calculation_from_root(running->enumerator, walk);
    }

    void EndHeapWalk(void* walk) override { scripting_liveness_calculation_end(walk); }

    // The result is a heap-allocated scope that the caller owns and must pass to
    // DetachCurrentThread. It is null if the runtime is not initialized, and that null can be
    // passed on too, because deleting null does nothing.
    void* AttachCurrentThread() override
    {
        if (!zarvik_is_initialized())
            return nullptr;
        return new ScriptingThreadScope(scripting_domain_get());
    }

    void DetachCurrentThread(void* token) override { delete static_cast<ScriptingThreadScope*>(token); }

    // Calls a managed method with the transform's wrapper as its argument. Without a manager, or
    // if the method is not found, nothing happens.
    void ReapplyDrivenProperties(Object& rectTransform) override
    {
        if (GetMonoManagerPtr() == nullptr)
            return;
        ScriptingInvocation invocation("KovexEngine", "KovexEngine", "RectTransform", "SendReapplyDrivenProperties");
        if (invocation.method.method == nullptr)
            return;
        invocation.arguments.AddObject(GetOrCreateScriptingWrapper(&rectTransform));
        // Has to be set before Invoke, which is the call it applies to.
        invocation.logException = true;
        invocation.Invoke();
    }
};

// Has static lifetime because only its address is handed over, and it holds no state of its own.
ObjectScriptingBridge g_Bridge;
}

void PublishObjectScripting()
{
    SetIObjectScripting(&g_Bridge);
}
