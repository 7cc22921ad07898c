// A first level with the two kinds of mask on an overlay canvas, for the
// tests that look at and tap what they hold: a camera clearing to grey, an
// event system with a standalone input module, a canvas with a graphic
// raycaster, and two panels side by side in the upper half of the screen.
// The left one is a bare rect with a RectClipMask; its grandchild, a red
// button (an Image and a Button), stretches over it and kChildOverhang
// canvas units beyond each of its edges. The right one is a green Image
// with a Mask; its yellow button grandchild stretches kChildOverhang
// beyond its left, right and bottom edges, its top kMaskBand below the
// panel's, so the panel's own green shows in a band along its top. Between
// each panel and its button, a bare rect (a holder) covers the panel. Positions are fractions
// of the canvas (anchors) but for the overhang and the band, canvas units,
// pixels on an unscaled overlay.
#pragma once

#include <string>
#include <vector>

#include "tests/support/UIScene/ScreenArea.h"
#include "tools/make-engine-data/EngineDataWriter.h"

namespace MaskLevel
{
// The level's objects, for EngineDataDescription::firstLevelScripts; the
// managed runtime must know the engine's and the UI's assemblies and the
// scripting manager open both (ScriptAssemblies()).
std::vector<EngineDataDescription::ScriptedObject> Objects();
std::vector<std::string> ScriptAssemblies();

// Where things are, as fractions of the screen from its bottom left.
using KovexEngine::UI::Testing::Area;
inline constexpr Area kClipPanel{0.1f, 0.55f, 0.45f, 0.8f};
inline constexpr Area kMaskPanel{0.55f, 0.55f, 0.9f, 0.8f};
inline constexpr float kChildOverhang = 20;
inline constexpr float kMaskBand = 12;
// The colours, 8-bit.
using KovexEngine::UI::Testing::Rgb;
inline constexpr Rgb kBackground{64, 64, 64};
inline constexpr Rgb kClipChildColour{200, 40, 40};
inline constexpr Rgb kMaskPanelColour{40, 160, 60};
inline constexpr Rgb kMaskChildColour{230, 200, 40};
// The game objects' names.
inline constexpr const char* kClipPanelName = "Clip Panel";
inline constexpr const char* kClipHolderName = "Clip Holder";
inline constexpr const char* kClipChildName = "Clip Child";
inline constexpr const char* kMaskPanelName = "Mask Panel";
inline constexpr const char* kMaskHolderName = "Mask Holder";
inline constexpr const char* kMaskChildName = "Mask Child";
}
