// A first level whose controls' value events hold persistent calls wired to
// other objects, for the tests that tap the controls and see the calls run
// with the raised value: a camera clearing to grey, an event system with a
// standalone input module, an overlay canvas with a graphic raycaster; a
// gauge, an orange image filled horizontally from the left, all of it to
// start with; below it a dark slider bar (an Image and a Slider, 0 to 1,
// at 0) whose fill area covers the bar, with a plain fill image as its
// fill rect; the slider's value event calls the gauge image's fill amount
// setter with the value. Lower down a green marker image, shown, and an
// orange toggle (an Image and a Toggle, on, in no group) whose value event
// calls the marker's GameObject.SetActive with the new state. Positions
// are fractions of the canvas (anchors), so the level fits any screen.
#pragma once

#include <string>
#include <vector>

#include "tests/support/UIScene/ScreenArea.h"
#include "tools/make-engine-data/EngineDataWriter.h"

namespace ValueEventsLevel
{
// The level's objects, for EngineDataDescription::firstLevelScripts; the
// managed runtime must know the engine's and the UI's assemblies and the
// scripting manager open both (ScriptAssemblies()).
std::vector<EngineDataDescription::ScriptedObject> Objects();
std::vector<std::string> ScriptAssemblies();

// Where things are, as fractions of the screen from its bottom left; the
// bar's ends fall on whole pixels of a 240-pixel-wide screen (60 and 180).
using KovexEngine::UI::Testing::Area;
inline constexpr Area kGauge{0.25f, 0.65f, 0.75f, 0.75f};
inline constexpr Area kBar{0.25f, 0.45f, 0.75f, 0.55f};
inline constexpr Area kMarker{0.375f, 0.3f, 0.625f, 0.38f};
inline constexpr Area kToggle{0.375f, 0.1f, 0.625f, 0.2f};
// The colours, 8-bit.
using KovexEngine::UI::Testing::Rgb;
inline constexpr Rgb kBackground{64, 64, 64};
inline constexpr Rgb kGaugeColour{255, 160, 0};
inline constexpr Rgb kBarColour{20, 20, 80};
inline constexpr Rgb kFillColour{90, 90, 200};
inline constexpr Rgb kMarkerColour{20, 220, 60};
inline constexpr Rgb kToggleColour{240, 140, 20};
// The game objects' names.
inline constexpr const char* kGaugeName = "Gauge";
inline constexpr const char* kSliderName = "Slider";
inline constexpr const char* kFillAreaName = "Fill Area";
inline constexpr const char* kFillName = "Fill";
inline constexpr const char* kMarkerName = "Marker";
inline constexpr const char* kToggleName = "Toggle";
}
