/*
 * Builds a fixed table of key names indexed by key code and answers lookups in both directions.
 * MakeKeyNames fills the table once; KeyToString indexes it directly, while StringToKey searches a
 * map inverted from it. That map lives in a global from BuildKeyNameMap until DestroyKeyNameMap,
 * and a lookup after its destruction builds it again.
 */
#include "Runtime/Input/KeyNames.h"

#include <array>
#include <map>
#include <memory>
#include <mutex>

namespace
{
// The position in the list fixes the code: "up" is third here, so it is key 273. Inserting a name
// would shift the code of every later one.
const char* const kNamedKeys271[] = {"enter",  "equals", "up",  "down",    "right",    "left",
                                     "insert", "home",   "end", "page up", "page down"};
const char* const kNamedKeys300[] = {
    "numlock",      "caps lock", "scroll lock", "right shift", "left shift",  "right ctrl", "left ctrl", "right alt",
    "left alt",     "right cmd", "left cmd",    "left super",  "right super", "alt gr",     "compose",   "help",
    "print screen", "sys req",   "break",       "menu",        "power",       "euro",       "undo"};

std::array<std::string, kKeyCodeCount> MakeKeyNames()
{
    // Codes that no line below fills keep an empty string, such as 37 or the capital letters 65 to
    // 90, so "A" is not a key name while "a" is 97.
    std::array<std::string, kKeyCodeCount> names;
    names[8] = "backspace";
    names[9] = "tab";
    names[12] = "clear";
    names[13] = "return";
    names[19] = "pause";
    names[27] = "escape";
    names[32] = "space";
    for (int c = 33; c <= 64; ++c)
        if (c != 37)
            names[c] = std::string(1, static_cast<char>(c));
    for (int c = 91; c <= 122; ++c)
        names[c] = std::string(1, static_cast<char>(c));
    names[127] = "delete";
    for (int n = 0; n <= 95; ++n)
        names[160 + n] = "world " + std::to_string(n);
    for (int n = 0; n <= 9; ++n)
        names[256 + n] = "[" + std::to_string(n) + "]";
    const char* const keypad[] = {"[.]", "[/]", "[*]", "[-]", "[+]"};
    for (int i = 0; i < 5; ++i)
        names[266 + i] = keypad[i];
    for (int i = 0; i < 11; ++i)
        names[271 + i] = kNamedKeys271[i];
    for (int n = 1; n <= 15; ++n)
        names[281 + n] = "f" + std::to_string(n);
    for (int i = 0; i < 23; ++i)
        names[300 + i] = kNamedKeys300[i];
    for (int b = 0; b <= 6; ++b)
        names[kMouseButtonKey + b] = "mouse " + std::to_string(b);
    for (int b = 0; b < 20; ++b)
        names[kJoystickButtonKey + b] = "joystick button " + std::to_string(b);
    // Controller 2, button 5 gets 350 + 20 + 5 = 375; controller 11, button 19 gets 569, the last
    // index of the table.
    for (int j = 1; j <= 11; ++j)
        for (int b = 0; b < 20; ++b)
            names[350 + 20 * (j - 1) + b] = "joystick " + std::to_string(j) + " button " + std::to_string(b);
    return names;
}

const std::array<std::string, kKeyCodeCount>& KeyNames()
{
    static const std::array<std::string, kKeyCodeCount> names = MakeKeyNames();
    return names;
}

std::mutex g_KeyMapMutex;
std::unique_ptr<std::map<std::string, int>> g_KeyNameMap;
}

void BuildKeyNameMap()
{
    std::lock_guard<std::mutex> lock(g_KeyMapMutex);
    if (g_KeyNameMap != nullptr)
        return;
    auto map = std::make_unique<std::map<std::string, int>>();
    const auto& names = KeyNames();
    // All unnamed codes land on the empty key, each overwriting the one before; StringToKey
    // returns before it could find that entry.
    for (int code = 0; code < kKeyCodeCount; ++code)
        (*map)[names[code]] = code;
    g_KeyNameMap = std::move(map);
}

void DestroyKeyNameMap()
{
    std::lock_guard<std::mutex> lock(g_KeyMapMutex);
    g_KeyNameMap.reset();
}

int StringToKey(const std::string& name)
{
    if (name.empty())
        return 0;
    // Lookups before the class start-up (the data writer, tools) build the
    // map on first use.
    if (g_KeyNameMap == nullptr)
        BuildKeyNameMap();
    const auto found = g_KeyNameMap->find(name);
    return found != g_KeyNameMap->end() ? found->second : 0;
}

std::string KeyToString(int code)
{
    if (code < 0 || code >= kKeyCodeCount)
        return std::string();
    return KeyNames()[code];
}
