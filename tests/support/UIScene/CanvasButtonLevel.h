// A first level with a button on an overlay canvas, for the tests that
// press it through the engine's input: a camera clearing to grey, an event
// system with a standalone input module, a canvas with a graphic raycaster,
// a blue button (an Image and a Button) across the middle of the screen,
// and a green marker image above it whose game object starts inactive. The
// button's click event holds one persistent call, GameObject.SetActive(true)
// on the marker, so a click shows the marker. In the bottom right corner an
// orange toggle, off, in the canvas's toggle group (which allows no switching
// off), shows its white check mark (a child image) while it is on.
// Positions are fractions of the canvas (anchors), so the level fits any
// screen.
#pragma once

#include <vector>

#include "tests/support/UIScene/ScreenArea.h"
#include "tools/make-engine-data/EngineDataWriter.h"

namespace CanvasButtonLevel
{
// The level's objects, for EngineDataDescription::firstLevelScripts; the
// managed runtime must know the engine's and the UI's assemblies and the
// scripting manager open both (ScriptAssemblies()).
std::vector<EngineDataDescription::ScriptedObject> Objects();
std::vector<std::string> ScriptAssemblies();

// Where things are, as fractions of the screen from its bottom left.
using KovexEngine::UI::Testing::Area;
inline constexpr Area kButton{0.25f, 0.35f, 0.75f, 0.55f};
inline constexpr Area kMarker{0.25f, 0.7f, 0.75f, 0.9f};
inline constexpr Area kToggle{0.75f, 0.05f, 0.95f, 0.2f};
// The check mark, as fractions of the toggle.
inline constexpr Area kCheck{0.25f, 0.25f, 0.75f, 0.75f};
// The colours, 8-bit.
using KovexEngine::UI::Testing::Rgb;
inline constexpr Rgb kBackground{64, 64, 64};
inline constexpr Rgb kButtonColour{40, 90, 230};
inline constexpr Rgb kMarkerColour{20, 220, 60};
inline constexpr Rgb kToggleColour{240, 140, 20};
inline constexpr Rgb kCheckColour{255, 255, 255};
}
