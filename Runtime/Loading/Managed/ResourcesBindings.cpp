// Resources as scripts reach them. Load looks the path up in the resource
// manager with backslashes as slashes and in ASCII lower case, and hands out
// the first entry whose wrapper is of the requested type, or the first
// component of that type on an entry that is a game object, its
// dependencies loaded with it; a null type raises, and without a resource
// manager nothing is found. UnloadAsset destroys an asset at once and
// refuses game objects, components and asset bundles, which Destroy and
// AssetBundle.Unload take.
#include "Runtime/Loading/Managed/ResourcesBindings.h"

#include <string>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Loading/LoadOperation.h"
#include "Runtime/Loading/Objects/AssetBundle.h"
#include "Runtime/Loading/ProceduralLoadingHooks.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/ResourceManager.h"
#include "Runtime/Scripting/Bindings/EngineObjectBindings.h"
#include "Runtime/Scripting/InternalCallRegistrars.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace
{
struct ManagedResourcesOperation : ZarvikObject
{
    AsyncOperation* m_Ptr;
};

// The object's wrapper when its class is the requested one or derives
// from it, else null.
ScriptingObjectPtr WrapperIfOfClass(Object* object, ScriptingClassPtr requested)
{
    if (object == nullptr || requested == nullptr)
        return nullptr;
    ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(object);
    if (wrapper == nullptr)
        return nullptr;
    ScriptingClassPtr klass = scripting_object_get_class(wrapper);
    return klass == requested || scripting_class_is_subclass_of(klass, requested) ? wrapper : nullptr;
}

// The container's key of a script's path: "/" for every backslash, ASCII
// lower case.
std::string ContainerPath(ScriptingStringPtr path)
{
    std::string text = path != nullptr ? std::string(ScriptingStringToUTF8(path).c_str()) : std::string();
    for (char& c : text)
    {
        if (c == '\\')
            c = '/';
        else if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return text;
}

// The entry itself when its wrapper is of the class, else the first
// component of the type on it when it is a game object.
ScriptingObjectPtr MatchOfEntry(Object* object, ScriptingObjectPtr type, ScriptingClassPtr requested)
{
    if (ScriptingObjectPtr wrapper = WrapperIfOfClass(object, requested))
        return wrapper;
    if (dynamic_cast<Kovex::GameObject*>(object) == nullptr)
        return nullptr;
    ScriptingObjectPtr gameObject = GetOrCreateScriptingWrapper(object);
    return gameObject != nullptr ? GameObject_CUSTOM_GetComponent(gameObject, type) : nullptr;
}

ScriptingObjectPtr Resources_CUSTOM_Load(ScriptingStringPtr path, ScriptingObjectPtr type)
{
    ScriptingClassPtr requested = type != nullptr ? scripting_class_from_system_type(type) : nullptr;
    if (requested == nullptr)
        RaiseNullReferenceException("(null)");
    ResourceManager* resources = GetResourceManager();
    if (resources == nullptr)
        return nullptr;
    ScriptingObjectPtr match = nullptr;
    const ResourceManager::Range range = resources->GetPathRange(ContainerPath(path));
    for (auto entry = range.first; entry != range.second && match == nullptr; ++entry)
    {
        Object* object = entry->second;
        if (object == nullptr)
            continue;
        resources->CollectDependencies(object->GetInstanceID());
        match = MatchOfEntry(object, type, requested);
    }
    // What was loaded is handed out with its procedural textures generated.
    if (void (*waitForAll)() = GetProceduralLoadingHooks().waitForAll)
        waitForAll();
    return match;
}

// Every live object of the type, hidden and persistent ones too.
ScriptingArrayPtr Resources_CUSTOM_FindObjectsOfTypeAll(ScriptingObjectPtr type)
{
    ScriptingClassPtr klass = type != nullptr ? scripting_class_from_system_type(type) : nullptr;
    if (klass == nullptr)
    {
        ErrorString("FindAllObjectsOfType: Invalid Type");
        return nullptr;
    }
    const int classID = GetEngineClassIDForScriptingClass(klass);
    dynamic_array<ScriptingObjectPtr> kept(MemLabel::TempAlloc);
    if (classID >= 0)
    {
        dynamic_array<Object*> objects(MemLabel::TempAlloc);
        Object::FindObjectsOfType(classID, objects, true);
        for (Object* object : objects)
            if (ScriptingObjectPtr wrapper = WrapperIfOfClass(object, klass))
                kept.push_back(wrapper);
    }
    ScriptingArrayPtr result = scripting_array_new(klass, sizeof(ScriptingObjectPtr), uint32_t(kept.size()));
    for (size_t i = 0; i < kept.size(); ++i)
        scripting_array_set_element(result, int32_t(i), kept[i]);
    return result;
}

void Resources_CUSTOM_UnloadAsset(ScriptingObjectPtr asset)
{
    Object* object = static_cast<Object*>(ScriptingWrapperGetCachedPtr(asset));
    if (object == nullptr)
        return;
    if (dynamic_cast<Kovex::GameObject*>(object) != nullptr || dynamic_cast<Kovex::Component*>(object) != nullptr ||
        dynamic_cast<AssetBundle*>(object) != nullptr)
    {
        ErrorStringObject("UnloadAsset may only be used on individual assets and can not be used on GameObject's / "
                          "Components or AssetBundles",
                          object);
        return;
    }
    // At once: one loaded from a file can be loaded from it again later, one
    // a script made is gone.
    if (object->IsPersistent())
        UnloadAndDestroyObject(object);
    else
        DestroySingleObject(object);
}

ScriptingObjectPtr Resources_CUSTOM_UnloadUnusedAssets()
{
    ScriptingClassPtr klass = GetCoreScriptingClasses().asyncOperation;
    UnloadUnusedAssetsOperation* operation = CreateUnloadUnusedAssetsOperation(true);
    auto* managed = klass != nullptr ? static_cast<ManagedResourcesOperation*>(scripting_object_new(klass)) : nullptr;
    if (managed == nullptr)
    {
        operation->Release();
        return nullptr;
    }
    managed->m_Ptr = operation;
    return managed;
}

// The calls of the managed class's table (scripts/engine/Resources.bindings).
#include "Runtime/Loading/Managed/ResourcesBindings.calls.inc"

void RegisterResourcesCalls()
{
    RegisterModuleCalls(kResourcesBindingsCalls);
}
}

void RegisterResourcesInternalCalls()
{
    static const bool entered = AddInternalCallRegistrar(&RegisterResourcesCalls);
    (void)entered;
}
