// A first level with a drop-down on an overlay canvas, for the tests that
// open it and choose through the engine's touch input: a camera clearing
// to grey, an event system with a standalone input module, a canvas with
// a graphic raycaster, and a light drop-down (an Image and a Dropdown)
// near the top of the screen with a black caption Text and a red caption
// Image, three options with Chinese and Latin texts and no sprites, and
// the first one chosen. Its list
// template, kept inactive, is made as people make one: a dark Image hanging
// below the drop-down, a viewport over it, a content at the viewport's top
// and in it an item (a light Image and a Toggle, on) with a green check
// mark Image, the toggle's graphic, a black label Text, the drop-down's
// item text, and a red Image, its item image. Positions are fractions of the canvas or canvas
// units (pixels on the unscaled overlay), given below.
#pragma once

#include <string>
#include <vector>

#include "tests/support/UIScene/ScreenArea.h"
#include "tools/make-engine-data/EngineDataWriter.h"

namespace DropdownLevel
{
// The level's objects, for EngineDataDescription::firstLevelScripts; the
// managed runtime must know the engine's and the UI's assemblies and the
// scripting manager open both (ScriptAssemblies()). The built-in font must
// be in memory (the writer makes it before the level).
std::vector<EngineDataDescription::ScriptedObject> Objects();
std::vector<std::string> ScriptAssemblies();

// Where the drop-down is, as fractions of the screen from its bottom left.
using KovexEngine::UI::Testing::Area;
inline constexpr Area kDropdown{0.1f, 0.7f, 0.9f, 0.8f};
// The template, in canvas units: as wide as the drop-down, kTemplateGap
// below it and kTemplateHeight high, its pivot at its top; the content at
// the viewport's top, kContentHeight high; the item across the content's
// middle, kItemHeight high.
inline constexpr float kTemplateGap = 2;
inline constexpr float kTemplateHeight = 150;
inline constexpr float kContentHeight = 28;
inline constexpr float kItemHeight = 20;
// The check mark: kCheckSize square, its middle kCheckInset from the item's
// left edge.
inline constexpr float kCheckSize = 12;
inline constexpr float kCheckInset = 10;
// The caption's image and the item's, kImageSize square, their middles
// kImageInset from the right edge; the options have no sprites, so
// neither is shown.
inline constexpr float kImageSize = 12;
inline constexpr float kImageInset = 12;
inline constexpr const char* kOptions[] = {"苹果", "Banana", "樱桃 Cherry"};
// The colours, 8-bit.
using KovexEngine::UI::Testing::Rgb;
inline constexpr Rgb kBackground{64, 64, 64};
inline constexpr Rgb kDropdownColour{230, 230, 230};
inline constexpr Rgb kTemplateColour{30, 30, 90};
inline constexpr Rgb kItemColour{180, 200, 255};
inline constexpr Rgb kCheckColour{0, 200, 0};
inline constexpr Rgb kTextColour{0, 0, 0};
inline constexpr Rgb kImageColour{220, 0, 0};
// The game objects' names.
inline constexpr const char* kDropdownName = "Dropdown";
inline constexpr const char* kCaptionName = "Label";
inline constexpr const char* kCaptionImageName = "Caption Image";
inline constexpr const char* kTemplateName = "Template";
inline constexpr const char* kViewportName = "Viewport";
inline constexpr const char* kContentName = "Content";
inline constexpr const char* kItemName = "Item";
inline constexpr const char* kCheckName = "Item Checkmark";
inline constexpr const char* kItemLabelName = "Item Label";
inline constexpr const char* kItemImageName = "Item Image";
}
