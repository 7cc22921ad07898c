#include "scripts/engine/Services.h"

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"

namespace KovexEngine
{
namespace
{
#define TIME_KEY(name) "KovexEngine.Time::" name "()"
KOVEX_ICALL(kTime, TIME_KEY("get_time"), float (*)());
KOVEX_ICALL(kDeltaTime, TIME_KEY("get_deltaTime"), float (*)());
KOVEX_ICALL(kUnscaledTime, TIME_KEY("get_unscaledTime"), float (*)());
KOVEX_ICALL(kUnscaledDeltaTime, TIME_KEY("get_unscaledDeltaTime"), float (*)());
KOVEX_ICALL(kTimeScale, TIME_KEY("get_timeScale"), float (*)());
KOVEX_ICALL(kFrameCount, TIME_KEY("get_frameCount"), int32_t (*)());
KOVEX_ICALL(kRealtimeSinceStartup, TIME_KEY("get_realtimeSinceStartup"), float (*)());
#undef TIME_KEY

KOVEX_ICALL(kRange, "KovexEngine.Random::Range(System.Single,System.Single)", float (*)(float, float));
KOVEX_ICALL(kRandomRangeInt, "KovexEngine.Random::RandomRangeInt(System.Int32,System.Int32)",
            int32_t (*)(int32_t, int32_t));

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

KOVEX_ICALL(kGraphicsShaderLevel, "KovexEngine.SystemInfo::get_graphicsShaderLevel()", int32_t (*)());
KOVEX_ICALL(kDeviceModel, "KovexEngine.SystemInfo::get_deviceModel()", ZarvikString* (*)());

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

float Time_get_time(ZarvikObject*, const ZarvikMethod*)
{
    return kTime.Get()();
}
float Time_get_deltaTime(ZarvikObject*, const ZarvikMethod*)
{
    return kDeltaTime.Get()();
}
float Time_get_unscaledTime(ZarvikObject*, const ZarvikMethod*)
{
    return kUnscaledTime.Get()();
}
float Time_get_unscaledDeltaTime(ZarvikObject*, const ZarvikMethod*)
{
    return kUnscaledDeltaTime.Get()();
}
float Time_get_timeScale(ZarvikObject*, const ZarvikMethod*)
{
    return kTimeScale.Get()();
}
int32_t Time_get_frameCount(ZarvikObject*, const ZarvikMethod*)
{
    return kFrameCount.Get()();
}
float Time_get_realtimeSinceStartup(ZarvikObject*, const ZarvikMethod*)
{
    return kRealtimeSinceStartup.Get()();
}

float Random_Range(ZarvikObject*, float min, float max, const ZarvikMethod*)
{
    return kRange.Get()(min, max);
}
int32_t Random_RangeInt(ZarvikObject*, int32_t min, int32_t max, const ZarvikMethod*)
{
    return kRandomRangeInt.Get()(min, max);
}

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

int32_t SystemInfo_get_graphicsShaderLevel(ZarvikObject*, const ZarvikMethod*)
{
    return kGraphicsShaderLevel.Get()();
}
ZarvikString* SystemInfo_get_deviceModel(ZarvikObject*, const ZarvikMethod*)
{
    return kDeviceModel.Get()();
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
    const uint32_t staticClass = kZarvikClassSealed | kZarvikClassAbstract;
    zarvik::ClassDef<ZarvikObject>(image, "KovexEngine", "Time")
        .flags(staticClass)
        .static_method<&Time_get_time>("get_time")
        .static_method<&Time_get_deltaTime>("get_deltaTime")
        .static_method<&Time_get_unscaledTime>("get_unscaledTime")
        .static_method<&Time_get_unscaledDeltaTime>("get_unscaledDeltaTime")
        .static_method<&Time_get_timeScale>("get_timeScale")
        .static_method<&Time_get_frameCount>("get_frameCount")
        .static_method<&Time_get_realtimeSinceStartup>("get_realtimeSinceStartup")
        .done();
    zarvik::ClassDef<ZarvikObject>(image, "KovexEngine", "Random")
        .flags(staticClass)
        .static_method<&Random_Range>("Range")
        .static_method<&Random_RangeInt>("Range")
        .done();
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
    zarvik::ClassDef<ZarvikObject>(image, "KovexEngine", "SystemInfo")
        .flags(kZarvikClassSealed)
        .static_method<&SystemInfo_get_graphicsShaderLevel>("get_graphicsShaderLevel")
        .static_method<&SystemInfo_get_deviceModel>("get_deviceModel")
        .done();
    zarvik::register_enum(image, "KovexEngine.SceneManagement", "LoadSceneMode", zarvik::corlib().int32);
    zarvik::ClassDef<ZarvikObject>(image, "KovexEngine.SceneManagement", "SceneManager")
        .static_method<&SceneManager_LoadScene>("LoadScene")
        .static_method<&SceneManager_LoadSceneByIndex>("LoadScene")
        .done();
}
}
