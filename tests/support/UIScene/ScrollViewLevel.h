// A first level with a vertical scroll view and the scrollbar linked to
// it, on an overlay canvas, for the tests that drag, flick and scroll it
// through the engine's input: a camera clearing to grey, an event system
// with a standalone input module, a canvas with a graphic raycaster, and a
// dark blue scroll view (an Image and a ScrollRect: vertical only, clamped,
// with inertia at the default deceleration rate and a scroll sensitivity
// of kScrollSensitivity) over the middle of the screen. Its viewport, a
// child covering it with a RectClipMask, holds a purple content column
// across the viewport's width, its top on the viewport's top and
// kContentHeight high, four times the view's height, drawn only inside
// the viewport. Beside the viewport, the scroll view's other child is a
// dark green vertical scrollbar (an Image and a Scrollbar, bottom to
// top) kBarWidth wide on the view's right edge, its light blue handle the
// child of a sliding area that covers the bar. The scroll view hides the
// bar when the content fits and otherwise narrows the viewport by the
// bar's width and kBarSpacing. Positions are fractions of the canvas
// (anchors) but for the bar's width and the content's height, canvas
// units, pixels on an unscaled overlay.
#pragma once

#include <string>
#include <vector>

#include "tests/support/UIScene/ScreenArea.h"
#include "tools/make-engine-data/EngineDataWriter.h"

namespace ScrollViewLevel
{
// The level's objects, for EngineDataDescription::firstLevelScripts; the
// managed runtime must know the engine's and the UI's assemblies and the
// scripting manager open both (ScriptAssemblies()).
std::vector<EngineDataDescription::ScriptedObject> Objects();
std::vector<std::string> ScriptAssemblies();

// Where things are, as fractions of the screen from its bottom left.
using KovexEngine::UI::Testing::Area;
inline constexpr Area kScrollView{0.1f, 0.2f, 0.9f, 0.8f};
inline constexpr float kBarWidth = 16;
inline constexpr float kBarSpacing = 4;
inline constexpr float kContentHeight = 864;
inline constexpr float kScrollSensitivity = 12;
// The colours, 8-bit.
using KovexEngine::UI::Testing::Rgb;
inline constexpr Rgb kBackground{64, 64, 64};
inline constexpr Rgb kScrollViewColour{40, 40, 90};
inline constexpr Rgb kContentColour{160, 40, 200};
inline constexpr Rgb kScrollbarColour{0, 60, 0};
inline constexpr Rgb kScrollHandleColour{120, 200, 255};
// The game objects' names.
inline constexpr const char* kScrollViewName = "Scroll View";
inline constexpr const char* kViewportName = "Viewport";
inline constexpr const char* kContentName = "Content";
inline constexpr const char* kScrollbarName = "Scrollbar Vertical";
inline constexpr const char* kSlidingAreaName = "Sliding Area";
inline constexpr const char* kScrollHandleName = "Handle";
}
