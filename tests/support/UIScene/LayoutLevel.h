// A first level with the layout components on overlay canvases, for the
// tests that look at what they arranged: a camera clearing to grey, and
// on an unscaled canvas (a canvas unit a pixel) three panels, each a rect
// with both anchors and its pivot at the canvas's bottom left:
//  - a column (a VerticalLayoutGroup: padding 5 left and right, 10 top
//    and bottom, spacing 5, children expanded across, not along) of a
//    red, a green and a blue image whose layout elements prefer heights
//    30, 40 (flexible 1) and 20;
//  - a row (a HorizontalLayoutGroup: padding 4 left, 6 right, 5 top and
//    bottom, spacing 3, children expanded down, not along) whose content
//    size fitter gives it its preferred width, of a yellow, a cyan and a
//    magenta image preferring widths 30, 50 and 20 (the magenta at least
//    10);
//  - a grid (a GridLayoutGroup: three columns, cells 30 by 40, spacing 5
//    by 10, padding 5) of six orange cells.
// Beside them a white label (a Text in the built-in font, size 16, middle
// left) whose content size fitter gives it its preferred width.
// On a second canvas, whose canvas scaler scales with the screen against
// a 480 by 720 reference (match 0.5): a white badge of 100 by 60 units at
// (20, 20) and a pink image of 80 units width at (20, 120) whose aspect
// ratio fitter makes its height half its width.
#pragma once

#include <string>
#include <vector>

#include "tests/support/UIScene/ScreenArea.h"
#include "tools/make-engine-data/EngineDataWriter.h"

namespace LayoutLevel
{
// The level's objects, for EngineDataDescription::firstLevelScripts; the
// managed runtime must know the engine's and the UI's assemblies and the
// scripting manager open both (ScriptAssemblies()), and the text classes
// must be registered.
std::vector<EngineDataDescription::ScriptedObject> Objects();
std::vector<std::string> ScriptAssemblies();

// A panel's place on its canvas, in canvas units from the bottom left.
struct Placement
{
    float x, y, width, height;
};
inline constexpr Placement kColumn{10, 180, 100, 170};
inline constexpr Placement kRow{120, 300, 10, 50}; // the width is the fitter's
inline constexpr Placement kGrid{120, 180, 110, 100};
inline constexpr Placement kBadge{20, 20, 100, 60};
inline constexpr Placement kAspect{20, 120, 80, 10}; // the height is the fitter's
inline constexpr Placement kLabel{10, 120, 20, 30};  // the width is the fitter's
inline constexpr const char* kLabelText = "Layout";

inline constexpr float kScalerReferenceWidth = 480, kScalerReferenceHeight = 720;
inline constexpr float kScalerMatch = 0.5f;
inline constexpr float kAspectRatio = 2;

// The colours, 8-bit.
using KovexEngine::UI::Testing::Rgb;
inline constexpr Rgb kBackground{64, 64, 64};
inline constexpr Rgb kPanelColour{110, 110, 150};
inline constexpr Rgb kRed{200, 40, 40};
inline constexpr Rgb kGreen{40, 160, 60};
inline constexpr Rgb kBlue{40, 80, 200};
inline constexpr Rgb kYellow{230, 200, 40};
inline constexpr Rgb kCyan{40, 200, 200};
inline constexpr Rgb kMagenta{200, 40, 200};
inline constexpr Rgb kCellColour{240, 140, 30};
inline constexpr Rgb kBadgeColour{240, 240, 240};
inline constexpr Rgb kAspectColour{250, 150, 180};
inline constexpr Rgb kLabelColour{255, 255, 255};

// The game objects' names.
inline constexpr const char* kColumnName = "Column";
inline constexpr const char* kRedName = "Red";
inline constexpr const char* kGreenName = "Green";
inline constexpr const char* kBlueName = "Blue";
inline constexpr const char* kRowName = "Row";
inline constexpr const char* kYellowName = "Yellow";
inline constexpr const char* kCyanName = "Cyan";
inline constexpr const char* kMagentaName = "Magenta";
inline constexpr const char* kGridName = "Grid";
inline constexpr int kCellCount = 6;
// "Cell 0" ... "Cell 5".
std::string CellName(int index);
inline constexpr const char* kScaledCanvasName = "Scaled Canvas";
inline constexpr const char* kBadgeName = "Badge";
inline constexpr const char* kAspectName = "Aspect";
inline constexpr const char* kLabelName = "Label";
}
