// A script object is a MonoBehaviour engine object that belongs to no game
// object: made with a fresh instance ID, bound to its managed class (and,
// for "new", to the instance under construction), reset and awakened.
#include "Runtime/Scripting/ManagedNativeEntries.h"

#include <cstdio>
#include <string>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace
{
// Makes script objects along three routes that meet in one helper: completing an instance scripts
// built with "new", creating by class name, and creating by managed type. The helper produces the
// engine object, binds class and instance, then resets and awakens it, in that order, because the
// awakening needs the binding. A null instance means the caller has none to bind, and the bound
// one is read back from the behaviour at the end. Creation by name logs the reason for each
// refusal, while creation by type returns null silently.
ScriptingObjectPtr CreateScriptObject(ScriptingClassPtr klass, ScriptingObjectPtr instance, bool awake)
{
    auto* behaviour = dynamic_cast<MonoBehaviour*>(
        Object::Produce(kClassMonoBehaviour, 0, MemLabel::BaseObject, kCreateObjectDefault));
    if (behaviour == nullptr)
        return nullptr;
    behaviour->SetClass(klass, instance);
    behaviour->ResetAndAwake(awake);
    return behaviour->GetInstance();
}

// A null managed string becomes an empty one, so a null class name goes through the ordinary
// lookup.
std::string Utf8(ScriptingStringPtr text)
{
    return text != nullptr ? std::string(ScriptingStringToUTF8(text).c_str()) : std::string();
}

// The format must hold exactly one %s and no other conversion. The text is cut at 511 characters
// plus the terminator, so a very long name shortens the message instead of overrunning the buffer.
std::string Formatted(const char* format, const std::string& name)
{
    char text[512];
    std::snprintf(text, sizeof(text), format, name.c_str());
    return text;
}

}

// An instance already bound is left alone; "new" warns and binds it.
void ScriptableObject_CUSTOM_Internal_CreateScriptableObject(ScriptingObjectPtr self)
{
    // A nonzero instance ID marks an instance that already has its engine object; going on would
    // bind it to a second one.
    if (self == nullptr || ScriptingWrapperGetInstanceID(self) != 0)
        return;
    ScriptingClassPtr klass = scripting_object_get_class(self);
    const std::string nameSpace = scripting_class_get_namespace(klass);
    const std::string name = scripting_class_get_name(klass);
    // The dot appears only with a namespace: class Item in Game is reported as "Game.Item", and
    // without a namespace as "Item". The closing "new" always shows the bare name.
    const std::string message =
        nameSpace + (nameSpace.empty() ? "" : ".") + name +
        " must be instantiated using the ScriptableObject.CreateInstance method instead of new " + name + ".";
    WarningString(message.c_str());
    CreateScriptObject(klass, self, true);
}

ScriptingObjectPtr ScriptableObject_CUSTOM_CreateInstance(ScriptingStringPtr className)
{
    const std::string name = Utf8(className);
    ScriptingManager* manager = GetScriptingManagerPtr();
    // No scripting manager is reported the same way as an unknown name.
    MonoScript* script = manager != nullptr ? FindMonoScriptByName(manager->GetScripts(), name.c_str()) : nullptr;
    if (script == nullptr)
    {
        ErrorString(
            Formatted("Instance of %s couldn't be created because there is no script with that name.", name).c_str());
        return nullptr;
    }
    if (script->GetScriptType() != kScriptTypeScriptableObjectDerived)
    {
        ErrorString(
            Formatted("Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.",
                      name)
                .c_str());
        return nullptr;
    }
    // A script can be known by name and kind and still have no managed class, and without one
    // there is nothing to bind.
    if (script->GetScriptClass() == nullptr)
    {
        ErrorString(
            Formatted("Instance of %s couldn't be created. All script needs to successfully compile first!", name)
                .c_str());
        return nullptr;
    }
    return CreateScriptObject(script->GetScriptClass(), nullptr, true);
}

ScriptingObjectPtr ScriptableObject_CUSTOM_CreateInstanceFromType(ScriptingObjectPtr type)
{
    ScriptingClassPtr klass = type != nullptr ? scripting_class_from_system_type(type) : nullptr;
    return klass != nullptr ? CreateScriptObject(klass, nullptr, true) : nullptr;
}
