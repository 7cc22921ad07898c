// A video-to-texture plugin and application bridge whose answers a test
// scripts, registered under the native names the scripts call. Slots are
// compared as unsigned against 7, as the real plugin does: -1 and anything
// above 7 are ignored, queries answering false, 0 or a null handle. Every
// call is recorded as a line ("Load 0 clip.mp4", "SeekTo 0 1.5").
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace AppScripts::Testing
{
struct ScriptedSlot
{
    bool used = false;
    bool ready = false;
    bool playing = false;
    bool finished = false;
    bool loop = false;
    int32_t width = 0;
    int32_t height = 0;
    float duration = 0;
    float currentTime = 0;
    intptr_t frameTexture = 0;
    std::string loaded;
};

struct ScriptedVideoPlugin
{
    std::array<ScriptedSlot, 8> slots;
    std::vector<std::string> calls;
    // What the bridge answers and saw.
    bool albumAccepts = true;
    std::vector<std::u16string> albumPaths;
    std::vector<std::u16string> resourceNames;
    int hideWindowCalls = 0;
    int passThroughCalls = 0;
    std::string resourceFolder = "/pack";

    // The one instance the native functions use; Reset clears it and
    // registers the functions (again).
    static ScriptedVideoPlugin& Get();
    static void Reset();
    // Only the calls whose line starts with the word.
    std::vector<std::string> CallsOf(const std::string& name) const;
};

std::string Utf8(const std::u16string& text);
}
