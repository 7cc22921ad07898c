// A first level with buttons under canvas groups on an overlay canvas, for
// the tests that tap them through the engine's input and look at their
// tints: a camera clearing to grey, an event system with a standalone
// input module, a canvas with a graphic raycaster, and two parts.
//
// At the top, a purple backdrop button (an Image and a Button) and, drawn
// over its middle, a blue front button inside a group that blocks
// raycasts: a tap in the middle reaches the front button while the group
// blocks, the backdrop under it when it does not.
//
// Below, an outer group that does not allow interaction holds an orange
// held button and an inner group that ignores its parent groups, which
// holds a green free button. Every button has the default colour block.
// Positions are fractions of their parents (anchors); the areas below are
// worked out on the screen.
#pragma once

#include <string>
#include <vector>

#include "tests/support/UIScene/ScreenArea.h"
#include "tools/make-engine-data/EngineDataWriter.h"

namespace CanvasGroupLevel
{
// The level's objects, for EngineDataDescription::firstLevelScripts; the
// managed runtime must know the engine's and the UI's assemblies and the
// scripting manager open both (ScriptAssemblies()).
std::vector<EngineDataDescription::ScriptedObject> Objects();
std::vector<std::string> ScriptAssemblies();

// Where things are, as fractions of the screen from its bottom left.
using KovexEngine::UI::Testing::Area;
inline constexpr Area kBackdrop{0.1f, 0.65f, 0.9f, 0.9f};
// The front button: the middle half of the backdrop each way.
inline constexpr Area kFront{0.3f, 0.7125f, 0.7f, 0.8375f};
inline constexpr Area kOuterGroup{0.1f, 0.1f, 0.9f, 0.6f};
// The held button: the top 0.45 of the outer group, 0.05 in from its
// sides; the inner group and its free button, the bottom 0.45 the same.
inline constexpr Area kHeld{0.14f, 0.375f, 0.86f, 0.575f};
inline constexpr Area kFree{0.14f, 0.125f, 0.86f, 0.325f};
// The colours, 8-bit.
using KovexEngine::UI::Testing::Rgb;
inline constexpr Rgb kBackground{64, 64, 64};
inline constexpr Rgb kBackdropColour{120, 40, 160};
inline constexpr Rgb kFrontColour{40, 90, 230};
inline constexpr Rgb kHeldColour{240, 140, 20};
inline constexpr Rgb kFreeColour{20, 200, 60};
// The game objects' names.
inline constexpr const char* kBackdropName = "Backdrop";
inline constexpr const char* kBlockingGroupName = "Blocking Group";
inline constexpr const char* kFrontName = "Front Button";
inline constexpr const char* kOuterGroupName = "Outer Group";
inline constexpr const char* kHeldName = "Held Button";
inline constexpr const char* kInnerGroupName = "Inner Group";
inline constexpr const char* kFreeName = "Free Button";
}
