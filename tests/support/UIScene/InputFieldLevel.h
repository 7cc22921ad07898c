// A first level with an input field on an overlay canvas, for the tests
// that type into it through the engine's on-screen keyboard: a camera
// clearing to grey, an event system with a standalone input module, a
// canvas with a graphic raycaster, and a white field (an Image and an
// InputField) across the middle of the screen whose label is a black Text
// child in the built-in font, starting empty, with a light grey
// placeholder Text beside it in the same place. Above it a second white
// field on the UI layer that hides the keyboard's own input line, so it
// draws its own caret (red, two units wide, blinking once a second) and
// selection (opaque blue) behind its black label, with no placeholder.
// Positions are fractions of the canvas (anchors), so the level fits any
// screen.
#pragma once

#include <string>
#include <vector>

#include "tests/support/UIScene/ScreenArea.h"
#include "tools/make-engine-data/EngineDataWriter.h"

namespace InputFieldLevel
{
// The level's objects, for EngineDataDescription::firstLevelScripts; the
// managed runtime must know the engine's and the UI's assemblies and the
// scripting manager open both (ScriptAssemblies()). The built-in font must
// be in memory (the writer makes it before the level).
std::vector<EngineDataDescription::ScriptedObject> Objects();
std::vector<std::string> ScriptAssemblies();

// Where things are, as fractions of the screen from its bottom left.
using KovexEngine::UI::Testing::Area;
inline constexpr Area kField{0.1f, 0.42f, 0.9f, 0.58f};
// The colours, 8-bit.
using KovexEngine::UI::Testing::Rgb;
inline constexpr Rgb kBackground{64, 64, 64};
inline constexpr Rgb kFieldColour{255, 255, 255};
inline constexpr Rgb kTextColour{0, 0, 0};
inline constexpr Rgb kPlaceholderColour{170, 170, 170};
// The game objects' names.
inline constexpr const char* kFieldName = "Field";
inline constexpr const char* kLabelName = "Label";
inline constexpr const char* kPlaceholderName = "Placeholder";
inline constexpr const char* kPlaceholderText = "Your name";

// The field that draws its own caret; its label fills it less the same
// margin as the first field's.
inline constexpr Area kCaretField{0.1f, 0.7f, 0.9f, 0.85f};
inline constexpr float kLabelMargin = 6;
inline constexpr Rgb kCaretColour{255, 0, 0};
inline constexpr Rgb kSelectionColour{0, 0, 255};
inline constexpr int kCaretWidth = 2;
inline constexpr float kCaretBlinkRate = 1;
inline constexpr int kCaretFieldLayer = 5;
inline constexpr int kLabelFontSize = 24;
inline constexpr const char* kCaretFieldName = "CaretField";
inline constexpr const char* kCaretLabelName = "CaretLabel";
}
