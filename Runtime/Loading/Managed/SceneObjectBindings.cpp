#include "Runtime/Loading/Managed/SceneObjectBindings.h"

#include <string>

#include "Runtime/Loading/LoadSceneOperation.h"
#include "Runtime/Loading/RuntimeSceneManager.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Scripting/InternalCallRegistrars.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace
{
// A null wrapper or a dead object does nothing and raises nothing.
void Object_CUSTOM_DontDestroyOnLoad(ScriptingObjectPtr target)
{
    Object* object = static_cast<Object*>(ScriptingWrapperGetCachedPtr(target));
    if (object != nullptr)
        GetRuntimeSceneManager().DontDestroyOnLoad(*object);
}

// A managed AsyncOperation holds one reference of its operation in its
// first field; null once released.
struct ManagedAsyncOperation : ZarvikObject
{
    AsyncOperation* m_Ptr;
};

// Resolved by name (build index -1) or by build index; an unknown scene is
// reported by the resolution and gives null.
ScriptingObjectPtr SceneManager_CUSTOM_LoadSceneAsyncNameIndexInternal(ScriptingStringPtr sceneName, int buildIndex,
                                                                       bool isAdditive, bool mustCompleteNextFrame)
{
    const std::string name = sceneName != nullptr ? std::string(ScriptingStringToUTF8(sceneName).c_str()) : "";
    RuntimeSceneManager& scenes = GetRuntimeSceneManager();
    ResolvedScene resolved;
    if (!scenes.ResolveScene(name, buildIndex, resolved))
        return nullptr;
    Scene* scene = nullptr;
    LoadSceneOperation* operation =
        scenes.LoadSceneAsync(resolved.path, resolved.levelFile, resolved.sharedAssetsPath, resolved.buildIndex,
                              isAdditive ? LoadSceneOperation::kLoadAdditive : LoadSceneOperation::kLoadSingle,
                              mustCompleteNextFrame, &scene);
    if (buildIndex == -1 && scene != nullptr)
        scene->SetName(name);
    ScriptingClassPtr klass = GetCoreScriptingClasses().asyncOperation;
    auto* managed = klass != nullptr ? static_cast<ManagedAsyncOperation*>(scripting_object_new(klass)) : nullptr;
    if (managed == nullptr)
    {
        operation->Release();
        return nullptr;
    }
    managed->m_Ptr = operation;
    return managed;
}

// The finaliser's release: once, the field cleared.
void AsyncOperation_CUSTOM_InternalDestroy(ScriptingObjectPtr self)
{
    auto* managed = static_cast<ManagedAsyncOperation*>(self);
    if (managed == nullptr || managed->m_Ptr == nullptr)
        return;
    AsyncOperation* operation = managed->m_Ptr;
    managed->m_Ptr = nullptr;
    operation->Release();
}

// SceneManager's calls (SceneManager.bindings), and Object's and
// AsyncOperation's that their tables' "in" lines name here.
#include "Runtime/Loading/Managed/SceneObjectBindings.calls.inc"

void RegisterSceneObjectCalls()
{
    RegisterModuleCalls(kSceneObjectBindingsCalls);
}
}

void RegisterSceneObjectInternalCalls()
{
    static const bool entered = AddInternalCallRegistrar(&RegisterSceneObjectCalls);
    (void)entered;
}
