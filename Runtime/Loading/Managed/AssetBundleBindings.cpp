#include "Runtime/Loading/Managed/AssetBundleBindings.h"

#include "Runtime/Loading/Bundles/AssetBundleLoadAsset.h"
#include "Runtime/Loading/Objects/AssetBundle.h"
#include "Runtime/Scripting/InternalCallRegistrars.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace
{
// Keeps an object whose wrapper's class is the requested one or derives
// from it; without a requested class nothing matches.
AssetTypeFilter WrapperOfClass(ScriptingObjectPtr type)
{
    ScriptingClassPtr requested = type != nullptr ? scripting_class_from_system_type(type) : nullptr;
    return [requested](Object& object)
    {
        if (requested == nullptr)
            return false;
        ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(&object);
        if (wrapper == nullptr)
            return false;
        ScriptingClassPtr klass = scripting_object_get_class(wrapper);
        return klass == requested || scripting_class_is_subclass_of(klass, requested);
    };
}

// A null wrapper or a bundle already unloaded raises NullReferenceException.
AssetBundle& LiveBundle(ScriptingObjectPtr self)
{
    AssetBundle* bundle = ScriptingObjectToObject<AssetBundle>(self);
    if (bundle == nullptr)
        RaiseNullExceptionForObject(self);
    return *bundle;
}

std::string NameOf(ScriptingStringPtr name)
{
    return name != nullptr ? std::string(ScriptingStringToUTF8(name).c_str()) : std::string();
}

ScriptingObjectPtr AssetBundle_CUSTOM_LoadAsset_Internal(ScriptingObjectPtr self, ScriptingStringPtr name,
                                                         ScriptingObjectPtr type)
{
    AssetBundle& bundle = LiveBundle(self);
    Object* found = LoadAssetFromBundle(bundle, NameOf(name), WrapperOfClass(type));
    return found != nullptr ? GetOrCreateScriptingWrapper(found) : nullptr;
}

ScriptingArrayPtr AssetBundle_CUSTOM_LoadAssetWithSubAssets_Internal(ScriptingObjectPtr self, ScriptingStringPtr name,
                                                                     ScriptingObjectPtr type)
{
    AssetBundle& bundle = LiveBundle(self);
    dynamic_array<Object*> found(MemLabel::TempAlloc);
    LoadAssetWithSubAssetsFromBundle(bundle, NameOf(name), WrapperOfClass(type), found);
    ScriptingArrayPtr array = scripting_array_new(GetCoreScriptingClasses().engineObject, sizeof(ScriptingObjectPtr),
                                                  static_cast<uint32_t>(found.size()));
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < found.size(); ++i)
        scripting_array_set_element(array, static_cast<int32_t>(i), GetOrCreateScriptingWrapper(found[i]));
    return array;
}

// The calls of the managed class's table (scripts/engine/AssetBundle.bindings).
#include "Runtime/Loading/Managed/AssetBundleBindings.calls.inc"

void RegisterCalls()
{
    RegisterModuleCalls(kAssetBundleBindingsCalls);
}
}

void RegisterAssetBundleInternalCalls()
{
    static const bool entered = AddInternalCallRegistrar(&RegisterCalls);
    (void)entered;
}
