// Five small static classes over engine services: frame time
// (KovexEngine.Time), the engine's shared random numbers (Random), the
// player's persistent preferences (PlayerPrefs, whose refused writes raise
// PlayerPrefsException), device facts (SystemInfo) and scene loading
// (SceneManagement.SceneManager). None keeps managed state of its own.
// Time, Random, SystemInfo, PlayerPrefs, PlayerPrefsException, SceneManager
// and LoadSceneMode are made from their tables
// (scripts/engine/<Class>.bindings).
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
inline constexpr const char* kPlayerPrefsRefusedMessage = "Could not store preference value";

// The handles of the two classes of no instance whose members are made from
// their tables.
struct PlayerPrefsClass : ZarvikObject
{
    static inline ZarvikClass* zarvik_class;
};
struct SceneManagerClass : ZarvikObject
{
    static inline ZarvikClass* zarvik_class;
};
struct AsyncOperation;

void RegisterServices(ZarvikImage* image);
}

#include "scripts/engine/LoadSceneMode.bindings.h"
#include "scripts/engine/PlayerPrefs.bindings.h"
#include "scripts/engine/PlayerPrefsException.bindings.h"
#include "scripts/engine/SceneManager.bindings.h"
