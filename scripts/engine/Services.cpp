#include "scripts/engine/Services.h"

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/EngineClasses.h"
#include "scripts/engine/ICall.h"

namespace KovexEngine
{
namespace
{
// The operation is not handed to the caller: its reference is let go at
// once rather than when the collector finalises it (the load holds its
// own), and the finaliser then finds nothing to release.
void DropOperation(ZarvikObject* operation)
{
    if (operation != nullptr)
        AsyncOperation_Finalize(static_cast<AsyncOperation*>(operation), nullptr);
}

// A refused write: the store keeps what it had, the script hears of it.
[[noreturn]] void RaiseRefused()
{
    auto* exception = reinterpret_cast<PlayerPrefsException*>(zarvik_object_new(PlayerPrefsException::zarvik_class));
    PlayerPrefsException_ctor(exception, zarvik_string_new(kPlayerPrefsRefusedMessage), nullptr);
    ZarvikRaiseException(exception);
}
}

#include "scripts/engine/LoadSceneMode.bindings.inc"
#include "scripts/engine/PlayerPrefs.bindings.inc"
#include "scripts/engine/PlayerPrefsException.bindings.inc"
#include "scripts/engine/Random.bindings.inc"
#include "scripts/engine/SceneManager.bindings.inc"
#include "scripts/engine/SystemInfo.bindings.inc"
#include "scripts/engine/Time.bindings.inc"

void PlayerPrefsException_ctor(PlayerPrefsException* self, ZarvikString* message, const ZarvikMethod*)
{
    // As System.Exception's constructor with a message: its result code.
    zarvik::NullCheck(self)->message = message;
    self->hresult = static_cast<int32_t>(0x80131500u);
}

void PlayerPrefs_SetInt(ZarvikObject*, ZarvikString* key, int32_t value, const ZarvikMethod*)
{
    if (!PlayerPrefs_TrySetInt(key, value))
        RaiseRefused();
}
void PlayerPrefs_SetFloat(ZarvikObject*, ZarvikString* key, float value, const ZarvikMethod*)
{
    if (!PlayerPrefs_TrySetFloat(key, value))
        RaiseRefused();
}
void PlayerPrefs_SetString(ZarvikObject*, ZarvikString* key, ZarvikString* value, const ZarvikMethod*)
{
    if (!PlayerPrefs_TrySetString(key, value))
        RaiseRefused();
}

// The load completes in the next frame.
void SceneManager_LoadScene(ZarvikObject*, ZarvikString* sceneName, int32_t mode, const ZarvikMethod*)
{
    DropOperation(SceneManager_LoadSceneAsyncNameIndexInternal(sceneName, -1, mode == 1, true));
}
void SceneManager_LoadSceneByIndex(ZarvikObject*, int32_t sceneBuildIndex, int32_t mode, const ZarvikMethod*)
{
    DropOperation(SceneManager_LoadSceneAsyncNameIndexInternal(nullptr, sceneBuildIndex, mode == 1, true));
}

void RegisterServices(ZarvikImage* image)
{
    DeclareTimeClass(image);
    DeclareRandomClass(image);
    DeclarePlayerPrefsExceptionClass(image);
    RegisterPlayerPrefsExceptionMethods();
    DeclarePlayerPrefsClass(image);
    RegisterPlayerPrefsMethods();
    DeclareSystemInfoClass(image);
    DeclareLoadSceneModeClass(image);
    DeclareSceneManagerClass(image);
    RegisterSceneManagerMethods();
}
}
