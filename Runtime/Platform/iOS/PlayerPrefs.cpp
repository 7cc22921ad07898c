#include "Runtime/Platform/iOS/PlayerPrefs.h"

#include "Runtime/Platform/iOS/StringConversion.h"
#include "Runtime/Scripting/InternalCallRegistrars.h"
#include "Runtime/Scripting/ScriptingAPI.h"

#include "Runtime/Core/Log/Log.h"
#include "platform/foundation/NSUserDefaults.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace
{
std::string StoredKey(const EngineString& key)
{
    std::string text(key.data(), key.size());
    for (char& c : text)
        if (c == '@')
            c = '_';
    return text;
}

// What an entry costs the store: its key and its value's bytes (a number
// as 8, collections as their parts).
size_t ValueBytes(const Value& value)
{
    if (value.isText())
        return value.text().size();
    if (value.isData())
        return value.bytes().size();
    if (value.isArray())
    {
        size_t total = 0;
        for (const Value& item : value.arrayValue())
            total += ValueBytes(item);
        return total;
    }
    if (value.isDictionary())
    {
        size_t total = 0;
        for (const auto& [key, item] : value.dictionaryValue())
            total += key.size() + ValueBytes(item);
        return total;
    }
    return 8;
}

// A store read from its file may hold more than writes here ever let it
// grow to (a file written by another program, or damaged). Its largest
// entries are dropped, each with a message, until it fits: kept, they would
// make every later write be refused, and the player's settings be lost from
// then on. The store writes itself without them at the next sync.
void FitStoreRead(NSUserDefaults& defaults)
{
    const Value stored = defaults.dictionaryRepresentation();
    size_t total = ValueBytes(stored);
    if (total <= PlayerPrefs::kMaxStoreBytes)
        return;
    std::vector<std::pair<size_t, std::string>> entries;
    for (const auto& [key, item] : stored.dictionaryValue())
        entries.emplace_back(key.size() + ValueBytes(item), key);
    std::sort(entries.begin(), entries.end(), std::greater<>());
    for (const auto& [bytes, key] : entries)
    {
        if (total <= PlayerPrefs::kMaxStoreBytes)
            break;
        defaults.removeObjectForKey(key);
        total -= bytes;
        ErrorString("PlayerPrefs: the stored value of '" + key + "' (" + std::to_string(bytes) +
                    " bytes) was dropped: the preferences hold at most " + std::to_string(PlayerPrefs::kMaxStoreBytes) +
                    " bytes");
    }
}

// The shared store, fitted once each time it is opened from its file. Never
// destroyed: the engine may still write its preferences while it exits.
struct FittedStore
{
    std::mutex lock;
    std::weak_ptr<NSUserDefaults> store;
};

NSUserDefaults& Defaults()
{
    static FittedStore* fitted = new FittedStore;
    std::shared_ptr<NSUserDefaults> defaults = NSUserDefaults::standardUserDefaults();
    std::lock_guard<std::mutex> guard(fitted->lock);
    if (fitted->store.lock() != defaults)
    {
        FitStoreRead(*defaults);
        fitted->store = defaults;
    }
    return *defaults;
}

// A write is refused, and the store keeps what it had, when the key is
// longer than the limit or the store would grow past its size with it.
bool Accepts(const std::string& key, size_t valueBytes)
{
    if (key.size() > PlayerPrefs::kMaxKeyBytes || valueBytes > PlayerPrefs::kMaxStoreBytes)
        return false;
    NSUserDefaults& defaults = Defaults();
    const size_t stored = ValueBytes(defaults.dictionaryRepresentation());
    const Value old = defaults.objectForKey(key);
    const size_t replaced = old.isNull() ? 0 : key.size() + ValueBytes(old);
    return stored - replaced + key.size() + valueBytes <= PlayerPrefs::kMaxStoreBytes;
}

bool PlayerPrefs_TrySetInt(ScriptingStringPtr key, int value)
{
    return PlayerPrefs::SetInt(ICallString(key).ToUTF8(), value);
}
bool PlayerPrefs_TrySetFloat(ScriptingStringPtr key, float value)
{
    return PlayerPrefs::SetFloat(ICallString(key).ToUTF8(), value);
}
bool PlayerPrefs_TrySetSetString(ScriptingStringPtr key, ScriptingStringPtr value)
{
    return PlayerPrefs::SetString(ICallString(key).ToUTF8(), ICallString(value).ToUTF8());
}
int PlayerPrefs_GetInt(ScriptingStringPtr key, int defaultValue)
{
    return PlayerPrefs::GetInt(ICallString(key).ToUTF8(), defaultValue);
}
float PlayerPrefs_GetFloat(ScriptingStringPtr key, float defaultValue)
{
    return PlayerPrefs::GetFloat(ICallString(key).ToUTF8(), defaultValue);
}
ScriptingStringPtr PlayerPrefs_GetString(ScriptingStringPtr key, ScriptingStringPtr defaultValue)
{
    const EngineString value = PlayerPrefs::GetString(ICallString(key).ToUTF8(), ICallString(defaultValue).ToUTF8());
    return scripting_string_new_len(value.data(), static_cast<uint32_t>(value.size()));
}
bool PlayerPrefs_HasKey(ScriptingStringPtr key)
{
    return PlayerPrefs::HasKey(ICallString(key).ToUTF8());
}
void PlayerPrefs_DeleteKey(ScriptingStringPtr key)
{
    PlayerPrefs::DeleteKey(ICallString(key).ToUTF8());
}

#include "Runtime/Platform/iOS/PlayerPrefs.calls.inc"

void RegisterPlayerPrefsInternalCalls()
{
    RegisterModuleCalls(kPlayerPrefsCalls);
}

const bool s_PlayerPrefsCallsEntered = AddInternalCallRegistrar(&RegisterPlayerPrefsInternalCalls);
} // namespace

bool PlayerPrefsInternalCallsEntered()
{
    return s_PlayerPrefsCallsEntered;
}

bool PlayerPrefs::SetInt(const EngineString& key, int value)
{
    const std::string stored = StoredKey(key);
    if (!Accepts(stored, 8))
        return false;
    Defaults().setIntegerForKey(value, stored);
    return true;
}

bool PlayerPrefs::SetFloat(const EngineString& key, float value)
{
    const std::string stored = StoredKey(key);
    if (!Accepts(stored, 8))
        return false;
    Defaults().setFloatForKey(value, stored);
    return true;
}

bool PlayerPrefs::SetString(const EngineString& key, const EngineString& value)
{
    // The platform string ends at the first NUL; bytes that are not UTF-8
    // make none: nothing is stored and the write is refused.
    std::string text = CStringToNSString(value.c_str());
    if (text.empty() && value.c_str()[0] != '\0')
        return false;
    const std::string stored = StoredKey(key);
    if (!Accepts(stored, text.size()))
        return false;
    return Defaults().setObjectForKey(Value(std::move(text)), stored);
}

int PlayerPrefs::GetInt(const EngineString& key, int defaultValue)
{
    const Value stored = Defaults().objectForKey(StoredKey(key));
    // Integers and booleans are the platform's integer-typed numbers.
    if (stored.isInteger() || stored.isBool())
        return static_cast<int32_t>(static_cast<uint32_t>(stored.longLongValue()));
    return defaultValue;
}

float PlayerPrefs::GetFloat(const EngineString& key, float defaultValue)
{
    const Value stored = Defaults().objectForKey(StoredKey(key));
    return stored.isReal() ? stored.floatValue() : defaultValue;
}

EngineString PlayerPrefs::GetString(const EngineString& key, const EngineString& defaultValue)
{
    const Value stored = Defaults().objectForKey(StoredKey(key));
    if (!stored.isText())
        return defaultValue;
    const std::string text = stored.stringValue();
    return EngineString(std::string_view(text));
}

bool PlayerPrefs::HasKey(const EngineString& key)
{
    return !Defaults().objectForKey(StoredKey(key)).isNull();
}

void PlayerPrefs::DeleteKey(const EngineString& key)
{
    Defaults().removeObjectForKey(StoredKey(key));
}

bool PlayerPrefs::Sync()
{
    return Defaults().synchronize();
}

bool PlayerPrefs::GetBool(const EngineString& key, bool defaultValue)
{
    const EngineString value = GetString(key, EngineString());
    const std::string_view text(value.data(), value.size());
    if (text == "yes")
        return true;
    if (text == "no")
        return false;
    return defaultValue;
}

bool PlayerPrefs::SetBool(const EngineString& key, bool value)
{
    return SetString(key, EngineString(value ? "yes" : "no"));
}
