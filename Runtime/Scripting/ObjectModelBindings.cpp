/*
 * Adds a component to a GameObject from a managed type, and turns a managed tag name into its tag
 * number. An unsuccessful add returns null to the script and leaves a logged text if there is one,
 * while a bad tag name raises an exception.
 */
#include "Runtime/Scripting/ObjectModelBindings.h"

#include <cstdio>
#include <string>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Lifecycle/AddComponent.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

ScriptingObjectPtr AddComponentByScriptingType(Kovex::GameObject& gameObject, ScriptingObjectPtr type)
{
    ScriptingClassPtr klass = scripting_class_from_system_type(type);
    if (klass == nullptr)
    {
        WarningString("AddComponent asking for invalid type");
        return nullptr;
    }

    // Script code run by the add may destroy the GameObject.
    const int32_t gameObjectID = gameObject.GetInstanceID();
    std::string error;
    Kovex::Component* component = nullptr;
    // All script classes share one native class id, so the managed class is passed along to tell
    // them apart. Any other class is matched to a native class by its bare name.
    if (scripting_class_is_subclass_of(klass, GetCoreScriptingClasses().monoBehaviour))
    {
        component = AddComponent(gameObject, kClassMonoBehaviour, klass, &error);
    }
    else
    {
        const char* className = scripting_class_get_name(klass);
        const int classID = Object::StringToClassID(className);
        if (classID < 0)
        {
            char message[1024];
            std::snprintf(message, sizeof(message), "AddComponent asking for \"%s\" which is not a Kovex engine type.",
                          className);
            WarningString(message);
            return nullptr;
        }
        component = AddComponent(gameObject, classID, nullptr, &error);
    }

    if (component != nullptr)
        return GetOrCreateScriptingWrapper(component);
    // The reference may be dead by now, so the object is looked up again by the saved id. If it is
    // gone, the error is logged with id 0.
    const int32_t reportedID = InstanceIDToObject(gameObjectID) != nullptr ? gameObjectID : 0;
    if (!error.empty())
        ReportDebugMessage(error.c_str(), 0, __FILE__, __LINE__, kLogMessage, reportedID);
    return nullptr;
}

int StringToTagChecked(ScriptingStringPtr name)
{
    if (name == nullptr)
        RaiseNullReferenceException("Tag: tag name is null.");
    const EngineString text = ScriptingStringToUTF8(name);
    TagManager* tags = GetTagManager();
    // Without a tag manager the result is -1 as well, so that case raises the same exception as an
    // undefined name.
    const int tag = tags != nullptr ? tags->StringToTag(text.c_str()) : -1;
    if (tag == -1)
        RaiseKovexException("Tag: %s is not defined.", text.c_str());
    return tag;
}
