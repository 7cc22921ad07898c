// A first level with a slider whose fill is a filled image, for the test
// that sets its value and looks at the drawn fill: a camera clearing to
// grey, an overlay canvas, and a dark slider bar (an Image and a Slider)
// across the middle of the screen with an orange fill Image in a fill area
// that covers the bar, the fill's rect the slider's fill rect, the image
// filled horizontally from the left. The fill rect starts with no width;
// there is no handle. The slider runs from 0 to 1, starting at kStartValue.
// Positions are fractions of the canvas (anchors), so the level fits any
// screen.
#pragma once

#include <string>
#include <vector>

#include "tests/support/UIScene/ScreenArea.h"
#include "tools/make-engine-data/EngineDataWriter.h"

namespace FilledSliderLevel
{
// The level's objects, for EngineDataDescription::firstLevelScripts; the
// managed runtime must know the engine's and the UI's assemblies and the
// scripting manager open both (ScriptAssemblies()).
std::vector<EngineDataDescription::ScriptedObject> Objects();
std::vector<std::string> ScriptAssemblies();

// Where things are, as fractions of the screen from its bottom left.
using KovexEngine::UI::Testing::Area;
inline constexpr Area kBar{0.1f, 0.45f, 0.9f, 0.55f};
inline constexpr float kStartValue = 0.25f;
// The colours, 8-bit.
using KovexEngine::UI::Testing::Rgb;
inline constexpr Rgb kBackground{64, 64, 64};
inline constexpr Rgb kBarColour{20, 20, 80};
inline constexpr Rgb kFillColour{255, 160, 0};
// The game objects' names.
inline constexpr const char* kSliderName = "Slider";
inline constexpr const char* kFillAreaName = "Fill Area";
inline constexpr const char* kFillName = "Fill";
}
