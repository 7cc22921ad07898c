// The engine's player preferences: a small persistent key-value store for
// scripts and the engine, kept entirely in the platform's standard user
// defaults (which write their file atomically, so a crash mid-write leaves
// the previous file whole). Each '@' of a key is stored as '_'. A value
// read as another kind than it was stored as gives the caller's default.
//
// A write answers false, and the store keeps what it had, for a key longer
// than kMaxKeyBytes, a text that is not UTF-8, or when the store (every
// entry's key and value bytes, numbers counting 8, the application's own
// settings included) would grow past kMaxStoreBytes.
#pragma once

#include <cstddef>

#include "Runtime/Core/Strings/EngineString.h"

class PlayerPrefs
{
public:
    static constexpr size_t kMaxKeyBytes = 4096;
    static constexpr size_t kMaxStoreBytes = 1024 * 1024;

    static bool SetInt(const EngineString& key, int value);
    static bool SetFloat(const EngineString& key, float value);
    static bool SetString(const EngineString& key, const EngineString& value);
    static int GetInt(const EngineString& key, int defaultValue = 0);
    static float GetFloat(const EngineString& key, float defaultValue = 0.0f);
    static EngineString GetString(const EngineString& key, const EngineString& defaultValue = EngineString());
    static bool HasKey(const EngineString& key);
    static void DeleteKey(const EngineString& key);
    // Writes the store out; false when its file could not be written (the
    // changes stay for the next try).
    static bool Sync();

    // "yes" and "no" under the key; anything else reads as the default.
    static bool GetBool(const EngineString& key, bool defaultValue = false);
    static bool SetBool(const EngineString& key, bool value);
};

// Whether the managed class's internal calls were entered for registration.
bool PlayerPrefsInternalCallsEntered();
