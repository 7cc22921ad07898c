// Drawing and measuring a control's content with a native GUIStyle: the
// state chosen from hover, active, focus and on, the background nine-sliced
// by the border, text laid out through the text generator cache, images
// placed beside or above it, everything clipped against the visible
// rectangle of the current clip entry.
#pragma once

#include <string>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/IMGUI/GUIStyle.h"

struct GUIState;
struct CachedTextMesh;
namespace TextRenderingPrivate
{
class Font;
}

struct GUIContent
{
    std::u16string text;
    std::u16string tooltip;
    int32_t image = 0; // instance ID of a Texture
};

namespace GUIStyles
{
// Which of the eight states a control is drawn in.
const GUIStyleState& GetStyleState(const GUIStyle& style, const GUIState& state, bool isHover, bool isActive, bool on,
                                   bool hasKeyboardFocus);

struct ContentLayout
{
    Rectf image; // width 0: no image
    Rectf text;  // width 0: no text
    Vector2f size;
};
ContentLayout LayoutContent(const GUIStyle& style, const Rectf& contentRect, Vector2f imageSize, Vector2f textSize);
// The control rectangle rounded to whole pixels, fixed sizes applied.
Rectf RoundedRect(const GUIStyle& style, const Rectf& rect);

void Draw(const GUIStyle& style, GUIState& state, const Rectf& rect, const GUIContent& content, bool isHover,
          bool isActive, bool on, bool hasKeyboardFocus);
void DrawForControl(const GUIStyle& style, GUIState& state, const Rectf& rect, const GUIContent& content, int id,
                    bool on);
void DrawLabel(const GUIStyle& style, GUIState& state, const Rectf& rect, const GUIContent& content);
void DrawWithTextSelection(const GUIStyle& style, GUIState& state, const Rectf& rect, const GUIContent& content,
                           bool isHover, bool isActive, bool on, bool hasKeyboardFocus, bool drawAsComposition,
                           int firstSelected, int lastSelected, const ColorRGBAf& cursorColor,
                           const ColorRGBAf& selectionColor);
int GetNumCharactersThatFitWithinWidth(const GUIStyle& style, const std::u16string& text, float width);
void DrawCursor(const GUIStyle& style, GUIState& state, const Rectf& rect, const GUIContent& content, int index,
                const ColorRGBAf& cursorColor);

Vector2f CalcSize(const GUIStyle& style, GUIState& state, const GUIContent& content, float maxWidth = 0,
                  float maxHeight = 0);
float CalcHeight(const GUIStyle& style, GUIState& state, const GUIContent& content, float width);
void CalcMinMaxWidth(const GUIStyle& style, GUIState& state, const GUIContent& content, float& minWidth,
                     float& maxWidth);
float GetLineHeight(const GUIStyle& style);
Vector2f GetCursorPixelPosition(const GUIStyle& style, GUIState& state, const Rectf& rect, const GUIContent& content,
                                int index);
int GetCursorStringIndex(const GUIStyle& style, GUIState& state, const Rectf& rect, const GUIContent& content,
                         const Vector2f& point);

TextRenderingPrivate::Font* GetCurrentFont(const GUIStyle& style);
void SetDefaultFont(int32_t fontInstanceID);
// The cached text of the content for the style in the rectangle, or null.
CachedTextMesh* GetGenerator(const GUIStyle& style, GUIState& state, const Rectf& rect, const GUIContent& content,
                             const ColorRGBAf* colour = nullptr);
} // namespace GUIStyles

// The clip rectangle every GUI draw fades against: sets the device's GUI
// clip matrix, which maps it onto the clip texture's inner texels; the
// matrix last set.
void SetGUIClipRect(const Rectf& rect);
const Matrix4x4f& GetGUIClipMatrix();
