// Five small static classes over engine services: frame time
// (KovexEngine.Time), the engine's shared random numbers (Random), the
// player's persistent preferences (PlayerPrefs, whose refused writes raise
// PlayerPrefsException), device facts (SystemInfo) and scene loading
// (SceneManagement.SceneManager). None keeps managed state of its own.
// Time, Random and SystemInfo are made from their tables (Time.bindings,
// Random.bindings, SystemInfo.bindings).
#pragma once

#include <cstdint>

#include "platform/zarvik/ManagedCode.h"

namespace KovexEngine
{
}

#include "scripts/engine/Random.bindings.h"
#include "scripts/engine/SystemInfo.bindings.h"
#include "scripts/engine/Time.bindings.h"

namespace KovexEngine
{
struct PlayerPrefsException : ZarvikException
{
    static inline ZarvikClass* zarvik_class;
};
void PlayerPrefsException_ctor(PlayerPrefsException* self, ZarvikString* message, const ZarvikMethod*);
inline constexpr const char* kPlayerPrefsRefusedMessage = "Could not store preference value";

void PlayerPrefs_SetInt(ZarvikObject*, ZarvikString* key, int32_t value, const ZarvikMethod*);
void PlayerPrefs_SetFloat(ZarvikObject*, ZarvikString* key, float value, const ZarvikMethod*);
void PlayerPrefs_SetString(ZarvikObject*, ZarvikString* key, ZarvikString* value, const ZarvikMethod*);
int32_t PlayerPrefs_GetInt(ZarvikObject*, ZarvikString* key, int32_t defaultValue, const ZarvikMethod*);
float PlayerPrefs_GetFloat(ZarvikObject*, ZarvikString* key, float defaultValue, const ZarvikMethod*);
ZarvikString* PlayerPrefs_GetString(ZarvikObject*, ZarvikString* key, ZarvikString* defaultValue, const ZarvikMethod*);
ZarvikString* PlayerPrefs_GetStringOrEmpty(ZarvikObject*, ZarvikString* key, const ZarvikMethod*);
bool PlayerPrefs_HasKey(ZarvikObject*, ZarvikString* key, const ZarvikMethod*);
void PlayerPrefs_DeleteKey(ZarvikObject*, ZarvikString* key, const ZarvikMethod*);

// LoadSceneMode: 0 single, 1 additive; any other value loads as single.
void SceneManager_LoadScene(ZarvikObject*, ZarvikString* sceneName, int32_t mode, const ZarvikMethod*);
void SceneManager_LoadSceneByIndex(ZarvikObject*, int32_t sceneBuildIndex, int32_t mode, const ZarvikMethod*);

void RegisterServices(ZarvikImage* image);
}
