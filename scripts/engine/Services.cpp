#include "scripts/engine/Services.h"

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"

namespace KovexEngine
{
namespace
{
#define PREFS_KEY(name, args) "KovexEngine.PlayerPrefs::" name "(" args ")"
KOVEX_ICALL(kTrySetInt, PREFS_KEY("TrySetInt", "System.String,System.Int32"), bool (*)(ZarvikString*, int32_t));
KOVEX_ICALL(kTrySetFloat, PREFS_KEY("TrySetFloat", "System.String,System.Single"), bool (*)(ZarvikString*, float));
KOVEX_ICALL(kTrySetString, PREFS_KEY("TrySetSetString", "System.String,System.String"),
            bool (*)(ZarvikString*, ZarvikString*));
KOVEX_ICALL(kGetInt, PREFS_KEY("GetInt", "System.String,System.Int32"), int32_t (*)(ZarvikString*, int32_t));
KOVEX_ICALL(kGetFloat, PREFS_KEY("GetFloat", "System.String,System.Single"), float (*)(ZarvikString*, float));
KOVEX_ICALL(kGetString, PREFS_KEY("GetString", "System.String,System.String"),
            ZarvikString* (*)(ZarvikString*, ZarvikString*));
KOVEX_ICALL(kHasKey, PREFS_KEY("HasKey", "System.String"), bool (*)(ZarvikString*));
KOVEX_ICALL(kDeleteKey, PREFS_KEY("DeleteKey", "System.String"), void (*)(ZarvikString*));
#undef PREFS_KEY

KOVEX_ICALL(kLoadSceneAsyncNameIndexInternal,
            "KovexEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal(System.String,System.Int32,"
            "System.Boolean,System.Boolean)",
            ZarvikObject* (*)(ZarvikString*, int32_t, bool, bool));
KOVEX_ICALL(kAsyncOperationInternalDestroy, "KovexEngine.AsyncOperation::InternalDestroy()", void (*)(ZarvikObject*));

// The operation is not handed to the caller: its reference is let go at
// once rather than when the collector finalises it (the load holds its
// own), and the finaliser then finds nothing to release.
void DropOperation(ZarvikObject* operation)
{
    if (operation != nullptr)
        kAsyncOperationInternalDestroy.Get()(operation);
}

// A refused write: the store keeps what it had, the script hears of it.
[[noreturn]] void RaiseRefused()
{
    auto* exception = reinterpret_cast<PlayerPrefsException*>(zarvik_object_new(PlayerPrefsException::zarvik_class));
    PlayerPrefsException_ctor(exception, zarvik_string_new(kPlayerPrefsRefusedMessage), nullptr);
    ZarvikRaiseException(exception);
}
}

#include "scripts/engine/Random.bindings.inc"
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
    if (!kTrySetInt.Get()(key, value))
        RaiseRefused();
}
void PlayerPrefs_SetFloat(ZarvikObject*, ZarvikString* key, float value, const ZarvikMethod*)
{
    if (!kTrySetFloat.Get()(key, value))
        RaiseRefused();
}
void PlayerPrefs_SetString(ZarvikObject*, ZarvikString* key, ZarvikString* value, const ZarvikMethod*)
{
    if (!kTrySetString.Get()(key, value))
        RaiseRefused();
}
int32_t PlayerPrefs_GetInt(ZarvikObject*, ZarvikString* key, int32_t defaultValue, const ZarvikMethod*)
{
    return kGetInt.Get()(key, defaultValue);
}
float PlayerPrefs_GetFloat(ZarvikObject*, ZarvikString* key, float defaultValue, const ZarvikMethod*)
{
    return kGetFloat.Get()(key, defaultValue);
}
ZarvikString* PlayerPrefs_GetString(ZarvikObject*, ZarvikString* key, ZarvikString* defaultValue, const ZarvikMethod*)
{
    return kGetString.Get()(key, defaultValue);
}
ZarvikString* PlayerPrefs_GetStringOrEmpty(ZarvikObject*, ZarvikString* key, const ZarvikMethod*)
{
    return kGetString.Get()(key, zarvik_string_new(""));
}
bool PlayerPrefs_HasKey(ZarvikObject*, ZarvikString* key, const ZarvikMethod*)
{
    return kHasKey.Get()(key);
}
void PlayerPrefs_DeleteKey(ZarvikObject*, ZarvikString* key, const ZarvikMethod*)
{
    kDeleteKey.Get()(key);
}

// The load completes in the next frame.
void SceneManager_LoadScene(ZarvikObject*, ZarvikString* sceneName, int32_t mode, const ZarvikMethod*)
{
    DropOperation(kLoadSceneAsyncNameIndexInternal.Get()(sceneName, -1, mode == 1, true));
}
void SceneManager_LoadSceneByIndex(ZarvikObject*, int32_t sceneBuildIndex, int32_t mode, const ZarvikMethod*)
{
    DropOperation(kLoadSceneAsyncNameIndexInternal.Get()(nullptr, sceneBuildIndex, mode == 1, true));
}

void RegisterServices(ZarvikImage* image)
{
    DeclareTimeClass(image);
    DeclareRandomClass(image);
    zarvik::ClassDef<PlayerPrefsException>(image, "KovexEngine", "PlayerPrefsException", zarvik::corlib().exception)
        .flags(kZarvikClassSealed)
        .method<&PlayerPrefsException_ctor>(".ctor")
        .done();
    zarvik::ClassDef<ZarvikObject>(image, "KovexEngine", "PlayerPrefs")
        .flags(kZarvikClassSealed)
        .static_method<&PlayerPrefs_SetInt>("SetInt")
        .static_method<&PlayerPrefs_SetFloat>("SetFloat")
        .static_method<&PlayerPrefs_SetString>("SetString")
        .static_method<&PlayerPrefs_GetInt>("GetInt")
        .static_method<&PlayerPrefs_GetFloat>("GetFloat")
        .static_method<&PlayerPrefs_GetString>("GetString")
        .static_method<&PlayerPrefs_GetStringOrEmpty>("GetString")
        .static_method<&PlayerPrefs_HasKey>("HasKey")
        .static_method<&PlayerPrefs_DeleteKey>("DeleteKey")
        .done();
    DeclareSystemInfoClass(image);
    zarvik::register_enum(image, "KovexEngine.SceneManagement", "LoadSceneMode", zarvik::corlib().int32);
    zarvik::ClassDef<ZarvikObject>(image, "KovexEngine.SceneManagement", "SceneManager")
        .static_method<&SceneManager_LoadScene>("LoadScene")
        .static_method<&SceneManager_LoadSceneByIndex>("LoadScene")
        .done();
}
}
