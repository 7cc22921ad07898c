// A first level with a slider on an overlay canvas, for the tests that
// press and drag it through the engine's touch input: a camera clearing to
// grey, an event system with a standalone input module, a canvas with a
// graphic raycaster, and a dark slider bar (an Image and a Slider) across
// the middle of the screen, its fill an orange Image in a fill area that
// covers the bar, the fill's rect the slider's fill rect, and a white
// handle, the slider's handle rect, as wide as kHandleWidth and as high as
// the bar, in a slide area that covers the bar too. The slider runs from 0
// to 10 left to right, starting at 2. Positions are fractions of
// the canvas (anchors), so the level fits any screen.
#pragma once

#include <string>
#include <vector>

#include "tools/make-engine-data/EngineDataWriter.h"

namespace SliderLevel
{
// The level's objects, for EngineDataDescription::firstLevelScripts; the
// managed runtime must know the engine's and the UI's assemblies and the
// scripting manager open both (ScriptAssemblies()).
std::vector<EngineDataDescription::ScriptedObject> Objects();
std::vector<std::string> ScriptAssemblies();

// Where things are, as fractions of the screen from its bottom left.
struct Area
{
    float xMin, yMin, xMax, yMax;
};
inline constexpr Area kBar{0.1f, 0.45f, 0.9f, 0.55f};
inline constexpr float kHandleWidth = 8; // canvas units, pixels on an unscaled overlay
inline constexpr float kMinValue = 0, kMaxValue = 10, kStartValue = 2;
// The colours, 8-bit.
struct Rgb
{
    int r, g, b;
};
inline constexpr Rgb kBackground{64, 64, 64};
inline constexpr Rgb kBarColour{20, 20, 80};
inline constexpr Rgb kFillColour{255, 160, 0};
inline constexpr Rgb kHandleColour{255, 255, 255};
// The game objects' names.
inline constexpr const char* kSliderName = "Slider";
inline constexpr const char* kFillAreaName = "Fill Area";
inline constexpr const char* kFillName = "Fill";
inline constexpr const char* kHandleAreaName = "Handle Slide Area";
inline constexpr const char* kHandleName = "Handle";
}
