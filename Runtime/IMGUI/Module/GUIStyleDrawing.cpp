/*
 * Draws and measures GUI styles: background, image, text, cursor and selection. Draw is the common
 * path, which rounds the rectangle, skips it when it is out of view, picks a style state, then
 * draws background and content; DrawForControl and DrawLabel work out the flags for it, and
 * DrawWithTextSelection puts the cursor or selection between the two layers. Text for drawing,
 * measuring and cursor lookup comes from GetGenerator, which keeps their wrapping and font in
 * agreement. Clipping is a matrix in the device's shared built-in values, so code that narrows it
 * must put the visible rectangle back afterwards.
 */
#include "Runtime/IMGUI/Module/GUIStyleDrawing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/Base/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/Base/BuiltinShaderParams.h"
#include "Runtime/IMGUI/Module/GUIDrawing.h"
#include "Runtime/IMGUI/Module/GUIState.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextGeneratorCache.h"
#include "Runtime/Text/TextRenderingModule.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"

using TextRenderingPrivate::Font;

namespace
{
// An instance ID rather than a pointer, looked up on each use, so a font that has gone away is
// noticed; 0 means no default is set.
int32_t g_DefaultFont = 0;

// The device's GUI clip matrix: its slot in the device's block of built-in
// values, which the GUI shaders read as "_GUIClipTextureMatrix".
Matrix4x4f& DeviceClipMatrix()
{
    // The slot is looked up by name once, on the first call, and reused after that.
    static const int slot = FindBuiltinMatrixParam("_GUIClipTextureMatrix");
    return GetBuiltinShaderParamValues().matrices[slot];
}

float Round(float v)
{
    // Halves go up, also below zero: 2.5 gives 3 and -0.5 gives 0, where std::round would give -1.
    // Positions therefore round the same way on both sides of the origin.
    return std::floor(v + 0.5f);
}

Texture* ResolveTexture(int32_t instanceID)
{
    // The cast gives null when the ID belongs to an object that is not a texture, so callers need
    // a single null test for unset, gone and wrong type.
    return instanceID != 0 ? dynamic_cast<Texture*>(FindInstanceIDInMap(instanceID)) : nullptr;
}

// A state counts when its background texture can be found. One that sets just a text colour is
// passed over by GetStyleState, except for the normal state it falls back on.
bool Usable(const GUIStyleState& state)
{
    return ResolveTexture(state.background) != nullptr;
}

ColorRGBAf Multiply(const ColorRGBAf& a, const ColorRGBAf& b)
{
    return ColorRGBAf(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

// The result can have a negative size: a width of 10 with 6 of padding on both sides gives -2.
// Callers have to cope with that.
Rectf Shrink(const Rectf& r, const RectOffset& o)
{
    return Rectf(r.x + float(o.left), r.y + float(o.top), r.width - float(o.left + o.right),
                 r.height - float(o.top + o.bottom));
}

Rectf Intersect(const Rectf& a, const Rectf& b)
{
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.GetXMax(), b.GetXMax()), y1 = std::min(a.GetYMax(), b.GetYMax());
    // Rectangles that do not overlap give a size of zero instead of a negative one, which
    // DrawContent tests for.
    return Rectf(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

Vector2f TextureSize(const Texture* texture)
{
    return texture != nullptr ? Vector2f(float(texture->GetDataWidth()), float(texture->GetDataHeight()))
                              : Vector2f(0, 0);
}

Texture* FontTexture(Font* font)
{
    return font != nullptr ? ResolveTexture(font->GetTexture()) : nullptr;
}

void DrawBackground(const GUIStyle& style, GUIState& state, const Rectf& rect, const GUIStyleState& chosen)
{
    // Set before the background is looked up, so the clip matrix matches this display's visible
    // rectangle even when the style has no background to draw.
    SetGUIClipRect(state.clip.visibleRect);
    Texture* background = ResolveTexture(chosen.background);
    if (background == nullptr)
        return;
    ColorRGBAf colour = Multiply(state.color, state.backgroundColor);
    if (state.enabled == 0)
        colour.a *= 0.5f;
    const RectOffset& o = style.overflow;
    // Overflow widens the drawn background beyond the control's rectangle; layout and hit tests
    // keep using the rectangle without it.
    const Rectf grown(rect.x - float(o.left), rect.y - float(o.top), rect.width + float(o.left + o.right),
                      rect.height + float(o.top + o.bottom));
    DrawGUITextureWithBorders(grown, background, style.border, colour);
}

void DrawContent(const GUIStyle& style, GUIState& state, const Rectf& rect, const GUIContent& content,
                 const GUIStyleState& chosen)
{
    ColorRGBAf imageColour = Multiply(state.color, state.contentColor);
    ColorRGBAf textColour = Multiply(chosen.textColor, imageColour);
    if (state.enabled == 0)
    {
        imageColour.a *= 0.5f;
        textColour.a *= 0.5f;
    }
    CachedTextMesh* text = nullptr;
    Vector2f textSize(0, 0);
    // With imagePosition 2 the text is left out, and with 3 the image is. A missing font gives a
    // null mesh and leaves textSize at zero, so the image is laid out as if there were no text.
    if (style.imagePosition != 2 && !content.text.empty())
        if ((text = GUIStyles::GetGenerator(style, state, rect, content, &textColour)) != nullptr)
            textSize = Vector2f(text->bounds.width, text->bounds.height);
    Texture* image = style.imagePosition != 3 ? ResolveTexture(content.image) : nullptr;
    const Rectf contentRect = Shrink(rect, style.padding);
    const GUIStyles::ContentLayout layout = GUIStyles::LayoutContent(style, contentRect, TextureSize(image), textSize);
    bool ownClip = false;
    // A tighter clip is set up just for content that is larger than the padded box; content that
    // fits is drawn under the visible rectangle.
    if (style.textClipping != 0 && (layout.size.x > contentRect.width || layout.size.y > contentRect.height))
    {
        // The clip box moves by both offsets, while LayoutContent moves the content by
        // contentOffset alone. With contentOffset.x at -30 and clipOffset.x at 30 the box stays
        // where it was and the content slides 30 to the left beneath it.
        const Rectf moved(contentRect.x + style.contentOffset.x + style.clipOffset.x,
                          contentRect.y + style.contentOffset.y + style.clipOffset.y, contentRect.width,
                          contentRect.height);
        const Rectf clip = Intersect(moved, state.clip.visibleRect);
        // Nothing would show. Returning here is fine for the clip matrix, which still holds the
        // visible rectangle set by the caller's earlier steps.
        if (clip.width <= 0 || clip.height <= 0)
            return;
        SetGUIClipRect(clip);
        ownClip = true;
    }
    else
        SetGUIClipRect(state.clip.visibleRect);
    if (text != nullptr && layout.text.width > 0)
        DrawGUITextMesh(*text, layout.text, textColour, FontTexture(GUIStyles::GetCurrentFont(style)));
    if (image != nullptr && layout.image.width > 0)
        DrawGUITextureWithBorders(layout.image, image, RectOffset(), imageColour);
    // The matrix outlives this call, so the narrowed clip would otherwise cut off whatever is
    // drawn next.
    if (ownClip)
        SetGUIClipRect(state.clip.visibleRect);
}
} // namespace

// Maps the rectangle onto the inside of the 16 x 16 clip texture, from 1/16 to 15/16, so points
// beyond an edge sample its transparent border. With x 100 and width 200, sx is 0.004375 and the
// offset -0.375: x 100 maps to 0.0625 and x 300 to 0.9375.
void SetGUIClipRect(const Rectf& rect)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float sx = rect.width > 0 ? 0.875f / rect.width : inf;
    const float sy = rect.height > 0 ? 0.875f / rect.height : inf;
    Matrix4x4f m;
    for (float& v : m.m_Data)
        v = 0;
    m.Get(0, 0) = sx;
    m.Get(0, 3) = 0.0625f - rect.x * sx;
    m.Get(1, 1) = sy;
    m.Get(1, 3) = 0.0625f - rect.y * sy;
    m.Get(2, 3) = 1;
    m.Get(3, 3) = 1;
    DeviceClipMatrix() = m;
}

const Matrix4x4f& GetGUIClipMatrix()
{
    return DeviceClipMatrix();
}

namespace GUIStyles
{
const GUIStyleState& GetStyleState(const GUIStyle& style, const GUIState& state, bool isHover, bool isActive, bool on,
                                   bool hasKeyboardFocus)
{
    // The "on" states are laid out in the same order as the plain ones, so one base index serves
    // both sets.
    const int base = on ? GUIStyle::kOnNormal : GUIStyle::kNormal;
    const GUIStyleState& hover = style.states[base + GUIStyle::kHover];
    const GUIStyleState& focused = style.states[base + GUIStyle::kFocused];
    const GUIStyleState& active = style.states[base + GUIStyle::kActive];
    // Later assignments win, so the order of the tests is the priority: hover, then keyboard
    // focus, then active.
    const GUIStyleState* candidate = nullptr;
    if (isHover && Usable(hover))
        candidate = &hover;
    // A focused control whose style has no focused background borrows the hover look, even with
    // the pointer elsewhere.
    if (hasKeyboardFocus)
    {
        if (Usable(focused))
            candidate = &focused;
        else if (Usable(hover))
            candidate = &hover;
    }
    // Pressing alone is not enough: once the pointer leaves the control, the active look goes,
    // though the control may still be hot.
    if (isHover && isActive && Usable(active))
        candidate = &active;
    // A disabled GUI ignores hover, focus and active. The normal state is returned even without a
    // background, because its text colour is still needed.
    if (state.enabled == 0 || candidate == nullptr)
    {
        if (on && Usable(style.states[GUIStyle::kOnNormal]))
            return style.states[GUIStyle::kOnNormal];
        return style.states[GUIStyle::kNormal];
    }
    return *candidate;
}

// Places image and text inside r according to imagePosition: 0 puts the image left of the text, 1
// above it, 2 shows the image alone and 3 the text alone. Any other value lays out nothing.
ContentLayout LayoutContent(const GUIStyle& style, const Rectf& r, Vector2f imageSize, Vector2f textSize)
{
    const int p = style.imagePosition;
    float iw = imageSize.x, ih = imageSize.y;
    const float tw = textSize.x, th = textSize.y;
    if (iw > 0 && ih > 0)
    {
        // The image shrinks to the room the text leaves and is not enlarged. For position 0 in a
        // 100 x 20 box with text 60 wide, a 64 x 32 image gets min(40/64, 20/32) = 0.625 and
        // becomes 40 x 20. Text wider than the box clamps the scale to 0, which hides the image.
        float s = 1;
        if (p == 0)
            s = std::clamp(std::min((r.width - tw) / iw, r.height / ih), 0.0f, 1.0f);
        else if (p == 1)
            s = std::clamp(std::min((r.height - th) / ih, r.width / iw), 0.0f, 1.0f);
        else if (p == 2)
            s = std::min({r.width / iw, r.height / ih, 1.0f});
        iw = Round(iw * s);
        ih = Round(ih * s);
    }
    ContentLayout out;
    switch (p)
    {
    case 0:
        out.size = Vector2f(iw + tw, std::max(ih, th));
        break;
    case 1:
        out.size = Vector2f(std::max(iw, tw), ih + th);
        break;
    case 2:
        out.size = Vector2f(iw, ih);
        break;
    case 3:
        out.size = Vector2f(tw, th);
        break;
    default:
        out.size = Vector2f(0, 0);
        break;
    }
    const int a = style.alignment;
    // Alignments 0 to 8 form a 3 x 3 grid, column from the remainder and row from the quotient.
    // For 5, 5 % 3 = 2 gives 1.0 (right edge) and 5 / 3 = 1 gives 0.5 (middle). Values outside the
    // grid act as top left.
    const float hx = a >= 0 && a <= 8 ? float(a % 3) * 0.5f : 0.0f;
    const float vy = a >= 0 && a <= 8 ? float(a / 3) * 0.5f : 0.0f;
    // Content larger than r makes the slack negative, so centred content sticks out on both sides
    // and right-aligned content on the left.
    const float x = Round(style.contentOffset.x + r.x + hx * (r.width - out.size.x));
    const float y = Round(style.contentOffset.y + r.y + vy * (r.height - out.size.y));
    Rectf image, text;
    switch (p)
    {
    case 0:
        image = Rectf(x, y + (out.size.y - ih) / 2, iw, ih);
        // One unit separates the text from an image on its left; the gap is not part of out.size.
        text = Rectf(iw > 0 ? x + iw + 1 : x, y + (out.size.y - th) / 2, tw, th);
        break;
    case 1:
        image = Rectf(Round(x + (out.size.x - iw) / 2), y, iw, ih);
        text = Rectf(Round(x + (out.size.x - tw) / 2), y + ih, tw, th);
        break;
    case 2:
        image = Rectf(Round(x + (out.size.x - iw) / 2), y, iw, ih);
        break;
    case 3:
        text = Rectf(x, y, tw, th);
        break;
    default:
        break;
    }
    // Parts without width become a default rectangle, so DrawContent can test the width alone to
    // know whether to draw them.
    out.image = image.width > 0 ? image : Rectf();
    out.text = text.width > 0 ? text : Rectf();
    return out;
}

// Rounds the two edges instead of the size, so neighbours meet without a gap. With x 0.4 and width
// 10.3 the right edge 10.7 becomes 11, which is also where a rectangle starting at 10.7 begins. A
// non-zero fixed size replaces the given one first.
Rectf RoundedRect(const GUIStyle& style, const Rectf& rect)
{
    const float width = style.fixedWidth != 0 ? style.fixedWidth : rect.width;
    const float height = style.fixedHeight != 0 ? style.fixedHeight : rect.height;
    const float x = Round(rect.x), y = Round(rect.y);
    return Rectf(x, y, Round(rect.x + width) - x, Round(rect.y + height) - y);
}

void Draw(const GUIStyle& style, GUIState& state, const Rectf& rect, const GUIContent& content, bool isHover,
          bool isActive, bool on, bool hasKeyboardFocus)
{
    const Rectf r = RoundedRect(style, rect);
    const Rectf& visible = state.clip.visibleRect;
    // Tests the vertical range alone; a control off to the side is still drawn and left to the
    // clip.
    if (visible.y > r.GetYMax() || r.y > visible.GetYMax())
        return;
    // The flag is shared by all displays, so clearing it turns off hover for controls drawn
    // through here everywhere. The active look goes with it, because GetStyleState requires hover
    // for that.
    const bool hover = isHover && state.shared->hoverAllowed;
    const GUIStyleState& chosen = GetStyleState(style, state, hover, isActive, on, hasKeyboardFocus);
    DrawBackground(style, state, r, chosen);
    DrawContent(style, state, r, content, chosen);
}

// Works out hover, active and focus for control id from the current event and the shared hot
// control, draws it, then offers its tooltips to the state.
void DrawForControl(const GUIStyle& style, GUIState& state, const Rectf& rect, const GUIContent& content, int id,
                    bool on)
{
    const Vector2f mouse = state.currentEvent->mousePosition;
    const bool inside = rect.Contains(mouse.x, mouse.y);
    const int hot = state.shared->hotControl;
    bool isHover = false;
    const bool hoverInside = inside && state.clip.mouseInsideClip;
    if (hoverInside)
    {
        // Marks that the pointer is over some control, even when another control is hot and this
        // one shows no hover.
        state.mouseUsed = 1;
        // While a control is hot, the others do not light up as the pointer passes over them.
        isHover = id == hot || hot == 0;
    }
    // The clip is not tested here; GetStyleState asks for hover as well, and hover includes the
    // clip test.
    const bool isActive = id == hot && inside && state.enabled != 0;
    const bool focus = id == state.keyboardControl && state.enabled != 0 && state.hasKeyboardFocus != 0;
    Draw(style, state, rect, content, isHover, isActive, on, focus);
    if (!content.tooltip.empty())
    {
        // The hot control keeps its tooltip while the pointer is dragged off it. A control without
        // a tooltip leaves the stored one alone, and a later control under the pointer replaces
        // it.
        if (id == hot || hoverInside)
            state.SetMouseTooltip(content.tooltip);
        if (focus)
            state.SetKeyboardTooltip(content.tooltip);
    }
}

void DrawLabel(const GUIStyle& style, GUIState& state, const Rectf& rect, const GUIContent& content)
{
    // The event type is checked here, unlike in DrawForControl, so labels may be called for any
    // event.
    if (state.currentEvent->type != InputEvent::kRepaint)
        return;
    Draw(style, state, rect, content, false, false, false, false);
    const Vector2f mouse = state.currentEvent->mousePosition;
    if (!content.tooltip.empty() && rect.Contains(mouse.x, mouse.y) &&
        state.clip.visibleRect.Contains(mouse.x, mouse.y))
        state.SetMouseTooltip(content.tooltip);
}

void DrawWithTextSelection(const GUIStyle& style, GUIState& state, const Rectf& rect, const GUIContent& content,
                           bool isHover, bool isActive, bool on, bool hasKeyboardFocus, bool drawAsComposition,
                           int firstSelected, int lastSelected, const ColorRGBAf& cursorColor,
                           const ColorRGBAf& selectionColor)
{
    // Position and size are rounded separately and fixedWidth and fixedHeight are not applied, so
    // the caller passes the size it wants drawn.
    const Rectf r(Round(rect.x), Round(rect.y), Round(rect.width), Round(rect.height));
    const GUIStyleState& chosen = GetStyleState(style, state, isHover, isActive, on, hasKeyboardFocus);
    DrawBackground(style, state, r, chosen);
    // Cursor and selection are drawn after the background and before the content, which keeps the
    // text readable on top of the highlight.
    if (hasKeyboardFocus && state.enabled != 0)
    {
        Rectf content_ = Shrink(r, style.padding);
        const bool clipping = style.textClipping != 0;
        if (clipping)
        {
            // Besides being the clip, content_ gives the left and right limits for the bars of
            // text that spans several lines.
            content_ = Intersect(content_, state.clip.visibleRect);
            content_.x += style.contentOffset.x + style.clipOffset.x;
            content_.y += style.contentOffset.y + style.clipOffset.y;
            SetGUIClipRect(content_);
        }
        const float L = GetLineHeight(style);
        Texture* white = GetBuiltinWhiteTexture();
        // GetCursorPixelPosition adds clipOffset, but LayoutContent places the drawn text without
        // it. Taking it off again lines the cursor up with the glyphs.
        auto pen = [&](int index)
        {
            const Vector2f p = GetCursorPixelPosition(style, state, r, content, index);
            return Vector2f(p.x - style.clipOffset.x, p.y - style.clipOffset.y);
        };
        int first = firstSelected, last = lastSelected;
        // Underlines the text being composed. The bar is 3% of the line height but at least 1
        // thick, and its lower edge sits at 95% of the line: a line height of 20 gives T 1 and D
        // 18, a height of 100 gives T 3 and D 92.
        if (drawAsComposition)
        {
            Vector2f p1 = pen(std::min(first, last)), p2 = pen(std::max(first, last));
            ColorRGBAf colour = Multiply(Multiply(chosen.textColor, state.color), state.contentColor);
            const float T = std::max(0.03f * L, 1.0f);
            const float D = 0.95f * L - T;
            float y = p1.y, x0 = p1.x;
            // One bar per line before the last, running to the right edge; after the first, the
            // bars start at the left edge. The 0.01 keeps a tiny difference in y from adding an
            // extra line.
            while (p2.y - 0.01f > y)
            {
                DrawGUITextureWithBorders(Rectf(x0, y + D, content_.GetXMax() - x0 + 1, T), white, RectOffset(),
                                          colour);
                y += std::ceil(L);
                x0 = content_.x;
            }
            DrawGUITextureWithBorders(Rectf(x0, y + D, p2.x - x0 + 1, T), white, RectOffset(), colour);
            // Collapses the range so the branch below draws a cursor at its end instead of a
            // highlight over the composition.
            first = last;
        }
        if (first == last)
        {
            Vector2f p = pen(first);
            // At the end of text that reaches the right edge the cursor would fall just outside
            // the rectangle, so it is pulled back by one.
            if (size_t(first) == content.text.size() && p.x >= r.GetXMax())
                p.x -= 1;
            DrawGUITextureWithBorders(Rectf(p.x, p.y, 1, L), white, RectOffset(), Multiply(cursorColor, state.color));
        }
        else
        {
            const Vector2f p1 = pen(std::min(first, last)), p2 = pen(std::max(first, last));
            const ColorRGBAf colour = Multiply(selectionColor, state.color);
            if (p1.y == p2.y)
                DrawGUITextureWithBorders(Rectf(p1.x, p1.y, p2.x - p1.x + 1, L), white, RectOffset(), colour);
            else
            {
                // A selection over several lines takes up to three bars: the rest of the first
                // line, a full-width block for the lines between, and the start of the last line.
                // With p1.y 10, p2.y 50 and L 20 the block starts at 30 and is 20 high; for two
                // adjacent lines its height is 0.
                DrawGUITextureWithBorders(Rectf(p1.x, p1.y, content_.GetXMax() - p1.x, L), white, RectOffset(), colour);
                DrawGUITextureWithBorders(Rectf(content_.x, p1.y + L, content_.width, p2.y - p1.y - L), white,
                                          RectOffset(), colour);
                // A selection that ends at the very start of a line has nothing to highlight
                // there, and the extra 1 in the width would leave a sliver.
                if (p2.x != content_.x)
                    DrawGUITextureWithBorders(Rectf(content_.x, p2.y, p2.x - content_.x + 1, L), white, RectOffset(),
                                              colour);
            }
        }
        // Undoes the cursor's clip before DrawContent, which may return early and relies on the
        // visible rectangle being set.
        if (clipping)
            SetGUIClipRect(state.clip.visibleRect);
    }
    DrawContent(style, state, r, content, chosen);
}

int GetNumCharactersThatFitWithinWidth(const GUIStyle& style, const std::u16string& text, float width)
{
    Font* font = GetCurrentFont(style);
    if (font == nullptr)
        return 0;
    // Padding is taken off first, so width is the outer width of the control, as in CalcHeight.
    const float inner = width - float(style.padding.left + style.padding.right);
    return int(CountCharactersThatFit(*font, reinterpret_cast<const uint16_t*>(text.data()), int(text.size()),
                                      style.fontSize, style.fontStyle, inner));
}

// Draws the cursor alone, as a bar one unit wide and one line high. No clip is set here, so the
// one set last applies; a disabled GUI shows no cursor.
void DrawCursor(const GUIStyle& style, GUIState& state, const Rectf& rect, const GUIContent& content, int index,
                const ColorRGBAf& cursorColor)
{
    if (state.enabled == 0)
        return;
    const Vector2f p = GetCursorPixelPosition(style, state, rect, content, index);
    const Vector2f pen(p.x - style.clipOffset.x, p.y - style.clipOffset.y);
    DrawGUITextureWithBorders(Rectf(pen.x, pen.y, 1, GetLineHeight(style)), GetBuiltinWhiteTexture(), RectOffset(),
                              Multiply(cursorColor, state.color));
}

// Tries the style's font, then the default, then the built-in one. An ID that no longer leads to a
// font falls through like an unset one. The result can still be null, which is logged, and callers
// must check for it.
Font* GetCurrentFont(const GUIStyle& style)
{
    if (Font* font = style.font != 0 ? dynamic_cast<Font*>(FindInstanceIDInMap(style.font)) : nullptr)
        return font;
    if (Font* font = g_DefaultFont != 0 ? dynamic_cast<Font*>(FindInstanceIDInMap(g_DefaultFont)) : nullptr)
        return font;
    Font* builtin = GetBuiltinFont();
    if (builtin == nullptr)
        LogString("Couldn't load default font or font material!");
    return builtin;
}

void SetDefaultFont(int32_t fontInstanceID)
{
    g_DefaultFont = fontInstanceID;
}

// Builds the text request from the style and returns the mesh, or null when there is no font or
// when a word-wrapped style shows images alone. The rectangle matters just for the wrap width, so
// without word wrap an empty one will do.
CachedTextMesh* GetGenerator(const GUIStyle& style, GUIState& state, const Rectf& rect, const GUIContent& content,
                             const ColorRGBAf* colour)
{
    if (style.wordWrap && style.imagePosition == 2)
        return nullptr;
    Font* font = GetCurrentFont(style);
    if (font == nullptr)
        return nullptr;
    const Rectf contentRect = Shrink(rect, style.padding);
    float wrap = 0;
    if (style.wordWrap)
    {
        wrap = contentRect.width;
        // An image on the left takes its width from the line. In a 100 x 20 content box a 64 x 32
        // image scales by 0.625 to 40, leaving 60 for the text. The text width cannot enter into
        // the scale here, since it is not known yet.
        if (style.imagePosition == 0)
            if (Texture* image = ResolveTexture(content.image))
            {
                const Vector2f size = TextureSize(image);
                if (size.x > 0 && size.y > 0)
                {
                    const float s =
                        std::clamp(std::min(contentRect.width / size.x, contentRect.height / size.y), 0.0f, 1.0f);
                    wrap -= Round(size.x * s);
                }
            }
    }
    ColorRGBAf c;
    // Callers that measure or look up a cursor pass no colour and get the normal state's text
    // colour, tinted and dimmed as in drawing.
    if (colour != nullptr)
        c = *colour;
    else
    {
        c = Multiply(Multiply(style.states[GUIStyle::kNormal].textColor, state.color), state.contentColor);
        if (state.enabled == 0)
            c.a *= 0.5f;
    }
    TextGeneratorRequest request;
    request.text = reinterpret_cast<const uint16_t*>(content.text.data());
    request.length = int(content.text.size());
    request.font = font;
    request.anchor = style.alignment;
    request.alignment = 3;
    request.richText = style.richText;
    request.pixelCorrect = true;
    request.colour = c.ToColorRGBA32().GetUInt32();
    request.fontSize = style.fontSize;
    // Padding or an image wider than the box would leave a negative width, which is sent as 0.
    request.wrapWidth = wrap > 0 ? wrap : 0;
    request.tabSize = 16;
    request.lineSpacing = 1;
    request.pixelsPerPoint = state.pixelsPerPoint;
    request.fontStyle = style.fontStyle;
    // The leading :: selects the text cache's global function instead of this namespace's function
    // of the same name.
    return ::GetGenerator(request);
}

float GetLineHeight(const GUIStyle& style)
{
    Font* font = GetCurrentFont(style);
    if (font == nullptr)
        return 0;
    // Line spacing scales with the requested size, capped at 500: a font of size 16 with spacing
    // 20 drawn at 32 gives 40. A size of 0 in the style means the font's own size, and a font
    // reporting size 0 skips the division.
    if (style.fontSize != 0 && font->m_FontSize != 0)
        return float(std::min(style.fontSize, 500)) * font->m_LineSpacing / float(font->m_FontSize);
    return font->m_LineSpacing;
}

// Gives the range of widths a layout may choose from. A fixed width sets both ends and is returned
// as it is, without padding.
void CalcMinMaxWidth(const GUIStyle& style, GUIState& state, const GUIContent& content, float& minWidth,
                     float& maxWidth)
{
    if (style.fixedWidth != 0)
    {
        minWidth = maxWidth = style.fixedWidth;
        return;
    }
    // The copy turns wrapping off so that the text is measured at its full width; the caller's
    // style stays untouched.
    GUIStyle unwrapped = style;
    unwrapped.wordWrap = false;
    const ColorRGBAf white(1, 1, 1, 1);
    float w = 0;
    if (!content.text.empty())
        if (CachedTextMesh* text = GetGenerator(unwrapped, state, Rectf(), content, &white))
            w = text->bounds.width;
    maxWidth = w;
    // Text that can wrap may be squeezed to 32, or to its own width if that is smaller.
    minWidth = style.wordWrap ? std::min(w, 32.0f) : w;
    // The image counts at its full width. For wrapping text 100 wide beside a 16-wide image with 4
    // of padding on both sides, the minimum is 32 + 16 + 8 = 56 and the maximum 100 + 16 + 8 =
    // 124.
    if (Texture* image = ResolveTexture(content.image))
    {
        const float g = float(image->GetDataWidth());
        if (style.imagePosition == 2)
            minWidth = maxWidth = g;
        else if (style.imagePosition == 1)
        {
            minWidth = std::max(minWidth, g);
            maxWidth = std::max(maxWidth, g);
        }
        else if (style.imagePosition == 0)
        {
            minWidth += g;
            maxWidth += g;
        }
    }
    minWidth += float(style.padding.left + style.padding.right);
    maxWidth += float(style.padding.left + style.padding.right);
}

float CalcHeight(const GUIStyle& style, GUIState& state, const GUIContent& content, float width)
{
    if (style.fixedHeight != 0)
        return style.fixedHeight;
    Texture* image = ResolveTexture(content.image);
    const float hi = image != nullptr ? float(image->GetDataHeight()) : 0;
    float ht = 0;
    // The text wraps at the given width. The height of 1000 is just a roomy box: it matters for
    // scaling an image at the left, whose width shortens the lines.
    if (!content.text.empty())
        if (CachedTextMesh* text = GetGenerator(style, state, Rectf(0, 0, width, 1000), content))
            ht = text->bounds.height;
    float h = 0;
    switch (style.imagePosition)
    {
    case 0:
        h = std::max(ht, hi);
        break;
    case 1:
        h = hi + ht;
        break;
    case 2:
        h = hi;
        break;
    case 3:
        h = ht;
        break;
    default:
        break;
    }
    return h + float(style.padding.top + style.padding.bottom);
}

// Gives the size the content asks for, shrinking the image to keep within W and H, where 0 or less
// means no limit. The limits apply to the content before padding is added.
Vector2f CalcSize(const GUIStyle& style, GUIState& state, const GUIContent& content, float W, float H)
{
    if (style.fixedWidth != 0 && style.fixedHeight != 0)
        return Vector2f(style.fixedWidth, style.fixedHeight);
    float tw = 0, th = 0, iw = 0, ih = 0;
    if (style.imagePosition != 2 && !content.text.empty())
    {
        GUIStyle unwrapped = style;
        unwrapped.wordWrap = false; // measured in an empty rectangle: never wrapped
        if (CachedTextMesh* text = GetGenerator(unwrapped, state, Rectf(), content))
        {
            tw = text->bounds.width;
            th = text->bounds.height;
        }
    }
    Texture* image = style.imagePosition != 3 ? ResolveTexture(content.image) : nullptr;
    if (image != nullptr)
    {
        iw = float(image->GetDataWidth());
        ih = float(image->GetDataHeight());
    }
    auto scaleToHeight = [&](float height)
    {
        if (ih > 0)
        {
            // iw has to be computed first, while ih still holds the old height, or the image would
            // lose its proportions; scaleToWidth mirrors this.
            iw = iw * height / ih;
            ih = height;
        }
    };
    auto scaleToWidth = [&](float width)
    {
        if (iw > 0)
        {
            ih = ih * width / iw;
            iw = width;
        }
    };
    Vector2f size(0, 0);
    switch (style.imagePosition)
    {
    case 0:
        // Text keeps its size and the image gives way. With W 100, no height limit, text 40 wide
        // and a 120 x 60 image, the image is scaled to the remaining 60 and becomes 60 x 30.
        if (iw > 0)
        {
            if (H > 0 && ih > H)
            {
                if (W > 0 && tw + iw > W)
                {
                    if (H / ih < W / iw)
                        scaleToHeight(H);
                    else
                        scaleToWidth(W - tw);
                }
                else
                    scaleToHeight(H);
            }
            else if (W > 0 && tw + iw > W)
                scaleToWidth(W - tw);
        }
        size = Vector2f(tw + iw, std::max(th, ih));
        break;
    case 1:
        // Stacked, the text takes its share of the height first. With H 100, no width limit, text
        // 20 high and a 160 x 160 image, the image becomes 80 x 80.
        if (ih > 0)
        {
            if (H > 0 && th + ih > H)
            {
                if (W > 0 && iw > W)
                {
                    if (H / ih < W / iw)
                        scaleToHeight(H - th);
                    else
                        scaleToWidth(W);
                }
                else
                    scaleToHeight(H - th);
            }
            else if (W > 0 && iw > W)
                scaleToWidth(W);
        }
        size = Vector2f(std::max(tw, iw), th + ih);
        break;
    case 2:
        size = Vector2f(iw, ih);
        break;
    case 3:
        size = Vector2f(tw, th);
        break;
    default:
        break;
    }
    // Empty content still gets the height of one line, so a control such as an empty text field
    // does not collapse to its padding.
    if (style.imagePosition != 2 && image == nullptr && content.text.empty())
        size.y = GetLineHeight(style);
    // A fixed size already stands for the whole control, so padding is added just to measured
    // sizes.
    size.x = style.fixedWidth != 0 ? style.fixedWidth : size.x + float(style.padding.left + style.padding.right);
    size.y = style.fixedHeight != 0 ? style.fixedHeight : size.y + float(style.padding.top + style.padding.bottom);
    return size;
}

// Uses the same mesh settings and padded box as drawing, then adds both offsets. Callers that want
// the place of the drawn glyphs take clipOffset off again. Without a mesh the answer is (0, 0),
// offsets not included.
Vector2f GetCursorPixelPosition(const GUIStyle& style, GUIState& state, const Rectf& rect, const GUIContent& content,
                                int index)
{
    CachedTextMesh* text = GetGenerator(style, state, rect, content);
    if (text == nullptr)
        return Vector2f(0, 0);
    const Vector2f p = GetCursorPosition(*text, Shrink(rect, style.padding), index);
    return Vector2f(p.x + style.contentOffset.x + style.clipOffset.x, p.y + style.contentOffset.y + style.clipOffset.y);
}

int GetCursorStringIndex(const GUIStyle& style, GUIState& state, const Rectf& rect, const GUIContent& content,
                         const Vector2f& point)
{
    CachedTextMesh* text = GetGenerator(style, state, rect, content);
    if (text == nullptr)
        return 0;
    // The reverse of GetCursorPixelPosition: the offsets come off the point before the lookup, so
    // a position from that function leads back to the same spot in the text.
    const Vector2f local(point.x - (style.contentOffset.x + style.clipOffset.x),
                         point.y - (style.contentOffset.y + style.clipOffset.y));
    return GetCursorIndexAtPosition(*text, Shrink(rect, style.padding), local);
}
} // namespace GUIStyles
