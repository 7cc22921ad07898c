/*
 * Models managed classes as linked records and connects them to script objects, behaviours and
 * wrappers. A MonoScript carries a class, and a behaviour copies that class when its script is set
 * or bound. Scripts made by CreateScriptObjectForClass go into a process-wide ID list that
 * FindMonoScriptForClass searches. Wrappers are created on first request and cached on their
 * object.
 */
#include "Runtime/Objects/Standins/MonoBehaviourStandin.h"

#include <deque>
#include <vector>

namespace
{
const ScriptingClassStandin* AsClass(ScriptingClassPtr klass)
{
    return static_cast<const ScriptingClassStandin*>(klass);
}

const ScriptingClassStandin kManagedMonoBehaviour{"KovexEngine", "MonoBehaviour", nullptr};

// Instance IDs, so a destroyed script simply stops being found.
std::vector<int32_t>& Scripts()
{
    static std::vector<int32_t> scripts;
    return scripts;
}

// Plays the managed heap: wrappers live as long as the process.
std::deque<ScriptingWrapperStandin>& Wrappers()
{
    // A deque keeps existing elements in place as it grows at the end, which the wrapper pointers
    // cached on objects depend on.
    static std::deque<ScriptingWrapperStandin> wrappers;
    return wrappers;
}
}

ScriptingClassPtr scripting_class_from_system_type(ScriptingSystemTypePtr type)
{
    return type != nullptr ? AsScriptingClass(type->klass) : nullptr;
}

const char* scripting_class_get_name(ScriptingClassPtr klass)
{
    return klass != nullptr ? AsClass(klass)->name : "";
}

const char* scripting_class_get_namespace(ScriptingClassPtr klass)
{
    return klass != nullptr && AsClass(klass)->namespaceName != nullptr ? AsClass(klass)->namespaceName : "";
}

bool scripting_class_is_subclass_of(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    if (base == nullptr)
        return false;
    // The walk starts at klass itself, so a class counts as its own subclass; a null klass ends it
    // at once.
    for (const ScriptingClassStandin* walk = AsClass(klass); walk != nullptr; walk = walk->parent)
        if (walk == AsClass(base))
            return true;
    return false;
}

const CoreScriptingClassesStandin& GetCoreScriptingClassesStandin()
{
    static const CoreScriptingClassesStandin classes{AsScriptingClass(&kManagedMonoBehaviour)};
    return classes;
}

void MonoBehaviour::SetScript(MonoScript* script)
{
    m_Script = script;
    m_Class = script != nullptr ? script->GetClass() : nullptr;
}

void MonoBehaviour::BindScript(int32_t scriptInstanceID, MonoScript* script)
{
    m_Script.SetInstanceID(scriptInstanceID);
    // Without a loaded script the ID is still kept but the class stays null; a later load does not
    // fill it in by itself.
    m_Class = script != nullptr ? script->GetClass() : nullptr;
}

std::string GetScriptClassName(const MonoBehaviour& behaviour)
{
    ScriptingClassPtr klass = behaviour.GetClass();
    if (klass == nullptr)
        return std::string();
    const std::string space = scripting_class_get_namespace(klass);
    const std::string name = scripting_class_get_name(klass);
    // Namespace "Game" and name "Door" give "Game.Door"; an empty namespace gives just "Door",
    // without a leading dot.
    return space.empty() ? name : space + "." + name;
}

MonoScript* FindMonoScriptForClass(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    for (int32_t instanceID : Scripts())
    {
        MonoScript* script = dynamic_cast<MonoScript*>(InstanceIDToObject(instanceID));
        // Classes match by record address, not by name. The first live match in creation order
        // wins.
        if (script != nullptr && script->GetClass() == klass)
            return script;
    }
    return nullptr;
}

MonoScript* CreateScriptObjectForClass(ScriptingClassPtr klass)
{
    MonoScript* script = dynamic_cast<MonoScript*>(
        Object::Produce(kClassMonoScript, 0, MemLabel::BaseObject, kCreateObjectDefault));
    if (script == nullptr)
        return nullptr;
    script->Reset();
    // The class is bound before awakening, and the ID enters the list only afterwards, so a lookup
    // during AwakeAfterLoad does not find this script yet.
    script->SetClass(klass);
    script->AwakeAfterLoad(4);
    Scripts().push_back(script->GetInstanceID());
    return script;
}

void ClearScriptingManagerScripts()
{
    Scripts().clear();
}

ScriptingObjectPtr GetOrCreateScriptingWrapper(Object& object)
{
    if (ScriptingObjectPtr existing = object.GetCachedScriptingObject())
        return existing;
    ScriptingWrapperStandin& wrapper = Wrappers().emplace_back();
    ScriptingWrapperSetInstanceID(&wrapper, object.GetInstanceID());
    // The wrapper refers back to the object by both ID and raw pointer; caching it on the object
    // makes the next call return the same wrapper.
    ScriptingWrapperSetCachedPtr(&wrapper, &object);
    object.SetCachedScriptingObject(&wrapper);
    return &wrapper;
}
