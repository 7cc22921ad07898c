// Stand-in for the script side of the engine until the scripting bridge
// exists: managed classes as plain records (namespace, name, parent),
// reflection type objects that name a class, script objects (MonoScript)
// that bind a class, behaviours (MonoBehaviour) that run one, the
// scripting manager's set of scripts and managed wrappers made on demand.
// The real bridge replaces this file.
#pragma once

#include <cstdint>
#include <string>

#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/NamedObject.h"

// Opaque to the object model, as in the AddComponent rules.
typedef void* ScriptingClassPtr;

struct ScriptingClassStandin
{
    const char* namespaceName;
    const char* name;
    const ScriptingClassStandin* parent;
};

// A reflection type object: what a script passes as "a type".
struct ScriptingSystemTypeStandin
{
    const ScriptingClassStandin* klass;
};
typedef const ScriptingSystemTypeStandin* ScriptingSystemTypePtr;

inline ScriptingClassPtr AsScriptingClass(const ScriptingClassStandin* klass)
{
    return const_cast<ScriptingClassStandin*>(klass);
}

// Null for a null type object.
ScriptingClassPtr scripting_class_from_system_type(ScriptingSystemTypePtr type);
const char* scripting_class_get_name(ScriptingClassPtr klass);
const char* scripting_class_get_namespace(ScriptingClassPtr klass);
// True when klass is base or derives from it.
bool scripting_class_is_subclass_of(ScriptingClassPtr klass, ScriptingClassPtr base);

struct CoreScriptingClassesStandin
{
    // The managed KovexEngine.MonoBehaviour.
    ScriptingClassPtr monoBehaviour;
};
const CoreScriptingClassesStandin& GetCoreScriptingClassesStandin();

class MonoScript : public NamedObject
{
public:
    static constexpr int kClassID = kClassMonoScript;
    explicit MonoScript(MemLabel label) : NamedObject(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "MonoScript"; }

    void SetClass(ScriptingClassPtr klass) { m_Class = klass; }
    ScriptingClassPtr GetClass() const { return m_Class; }
    // The script's place in the order behaviours of a group are awoken.
    int GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(int order) { m_ExecutionOrder = order; }

private:
    ScriptingClassPtr m_Class = nullptr;
    int m_ExecutionOrder = 0;
};

class MonoBehaviour : public Behaviour
{
public:
    static constexpr int kClassID = kClassMonoBehaviour;
    explicit MonoBehaviour(MemLabel label) : Behaviour(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "MonoBehaviour"; }

    // No script runs here: there is no update manager to join.
    void AddToManager() override {}
    void RemoveFromManager() override {}

    void SetScript(MonoScript* script);
    // The script by instance ID, which need not be loaded yet; its class
    // when it is at hand.
    void BindScript(int32_t scriptInstanceID, MonoScript* script);
    MonoScript* GetScript() const { return m_Script; }
    // The class of the behaviour's managed object (null without a script).
    ScriptingClassPtr GetClass() const { return m_Class; }

private:
    PPtr<MonoScript> m_Script;
    ScriptingClassPtr m_Class = nullptr;
};

// Class name, or namespace "." class name; "" without a class.
std::string GetScriptClassName(const MonoBehaviour& behaviour);

// The scripting manager's scripts.
MonoScript* FindMonoScriptForClass(ScriptingClassPtr klass);
// Makes a MonoScript for the class, resets it, binds the class, awakens it
// with mode 4 and enters it in the scripting manager's set.
MonoScript* CreateScriptObjectForClass(ScriptingClassPtr klass);
// Forgets every script of the set (tests).
void ClearScriptingManagerScripts();

// The object's managed wrapper, made and bound when missing.
ScriptingObjectPtr GetOrCreateScriptingWrapper(Object& object);
