// A first level with a slider and a scrollbar on an overlay canvas, for
// the tests that press and drag them through the engine's touch input: a camera clearing to
// grey, an event system with a standalone input module, a canvas with a
// graphic raycaster, and a dark slider bar (an Image and a Slider) across
// the middle of the screen, its fill an orange Image in a fill area that
// covers the bar, the fill's rect the slider's fill rect, and a white
// handle, the slider's handle rect, as wide as kHandleWidth and as high as
// the bar, in a slide area that covers the bar too. The slider runs from 0
// to 10 left to right, starting at 2. Below it, a dark green scrollbar
// (an Image and a Scrollbar) whose light blue handle, a quarter of it, is
// the child of a sliding area that covers the bar; the scrollbar starts at
// 0, left to right, without steps. Above them, a vertical scroll view (an
// Image and a ScrollRect, clamped, without inertia) whose viewport covers
// it and holds a purple content twice the view's height, its bottom edge
// on the view's and its top beyond the view's, so that it scrolls down by
// one view's height. Positions are fractions of the canvas (anchors), so
// the level fits any screen.
#pragma once

#include <string>
#include <vector>

#include "tests/support/UIScene/ScreenArea.h"
#include "tools/make-engine-data/EngineDataWriter.h"

namespace SlideControlsLevel
{
// The level's objects, for EngineDataDescription::firstLevelScripts; the
// managed runtime must know the engine's and the UI's assemblies and the
// scripting manager open both (ScriptAssemblies()).
std::vector<EngineDataDescription::ScriptedObject> Objects();
std::vector<std::string> ScriptAssemblies();

// Where things are, as fractions of the screen from its bottom left.
using KovexEngine::UI::Testing::Area;
inline constexpr Area kBar{0.1f, 0.45f, 0.9f, 0.55f};
inline constexpr Area kScrollbar{0.1f, 0.2f, 0.9f, 0.28f};
inline constexpr float kScrollbarSize = 0.25f;
inline constexpr Area kScrollView{0.1f, 0.6f, 0.9f, 0.9f};
inline constexpr float kHandleWidth = 8; // canvas units, pixels on an unscaled overlay
inline constexpr float kMinValue = 0, kMaxValue = 10, kStartValue = 2;
// The colours, 8-bit.
using KovexEngine::UI::Testing::Rgb;
inline constexpr Rgb kBackground{64, 64, 64};
inline constexpr Rgb kBarColour{20, 20, 80};
inline constexpr Rgb kFillColour{255, 160, 0};
inline constexpr Rgb kHandleColour{255, 255, 255};
inline constexpr Rgb kScrollbarColour{0, 60, 0};
inline constexpr Rgb kScrollHandleColour{120, 200, 255};
inline constexpr Rgb kScrollViewColour{0, 0, 0};
inline constexpr Rgb kContentColour{160, 40, 200};
// The game objects' names.
inline constexpr const char* kSliderName = "Slider";
inline constexpr const char* kFillAreaName = "Fill Area";
inline constexpr const char* kFillName = "Fill";
inline constexpr const char* kHandleAreaName = "Handle Slide Area";
inline constexpr const char* kHandleName = "Handle";
inline constexpr const char* kScrollbarName = "Scrollbar";
inline constexpr const char* kSlidingAreaName = "Sliding Area";
inline constexpr const char* kScrollHandleName = "Scroll Handle";
inline constexpr const char* kScrollViewName = "Scroll View";
inline constexpr const char* kViewportName = "Viewport";
inline constexpr const char* kContentName = "Content";
}
