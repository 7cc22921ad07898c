// The display half of the input field: the label made from the text (the
// composition spliced in, a password masked, the placeholder shown while
// empty and unfocused), the shown window that keeps the caret in view, and
// the caret's blink.
#include <algorithm>
#include <cmath>

#include "scripts/ui/FrameTasks.h"
#include "scripts/ui/Graphic.h"
#include "scripts/ui/InputField.h"
#include "scripts/ui/PropertyUpdate.h"
#include "scripts/ui/RectNode.h"

namespace KovexEngine::UI
{
// Text goes to the label in two passes: the full string is laid out whole to learn which part
// fits, then just that part is handed over. So m_DrawStart and m_DrawEnd must be settled before
// the string is cut.
void InputField::UpdateLabel()
{
    if (m_TextComponent == nullptr || !m_TextComponent->hasFont() || m_PreventFontCallback)
        return;
    // Blocks re-entry: a call that comes back here while the label is being laid out or set
    // returns at the guard above. Every way out below this point has to clear it, or the label
    // would stop updating.
    m_PreventFontCallback = true;
    std::u16string full = text();
    const std::u16string& composition = InputFieldServices::current().compositionString;
    if (!composition.empty())
    {
        const size_t at = static_cast<size_t>(std::clamp(m_CaretPosition, 0, static_cast<int>(full.size())));
        full = full.substr(0, at) + composition + full.substr(at);
    }
    // One mask character for each UTF-16 unit, composition included, so caret and window indices
    // mean the same in the masked string as in the real one.
    std::u16string processed = m_InputType == InputType::Password ? std::u16string(full.size(), m_AsteriskChar) : full;
    const bool empty = full.empty();
    if (m_Placeholder != nullptr)
    {
        const bool shown = empty && !isFocused();
        if (m_Placeholder->host.setEnabled)
            m_Placeholder->host.setEnabled(shown); // an engine component
        else if (auto* component = dynamic_cast<UIComponent*>(m_Placeholder))
            component->SetEnabled(shown);
        else
            m_Placeholder->host.activeAndEnabled = shown;
    }
    // Without focus the window is opened to the whole text, undoing any scrolling left from
    // editing; the fitting below may still shorten it.
    if (!isFocused())
    {
        m_DrawStart = 0;
        m_DrawEnd = static_cast<int>(m_Text.size());
    }
    if (!empty)
    {
        // Laid out from the masked string, since the widths that decide the window must be those
        // of the characters drawn. The up and down moves read this whole-text layout too.
        m_TextComponent->Layout(processed, m_InputTextCache);
        SetDrawRangeToContainCaretPosition(caretSelectPositionInternal());
        const int length = static_cast<int>(processed.size());
        const int start = std::clamp(m_DrawStart, 0, length);
        processed = processed.substr(static_cast<size_t>(start),
                                     static_cast<size_t>(std::max(0, std::min(m_DrawEnd, length) - start)));
        SetCaretVisible();
    }
    m_TextComponent->SetText(processed);
    MarkGeometryAsDirty();
    m_PreventFontCallback = false;
}

// Indices count in the whole text, with m_DrawEnd exclusive. A single line scrolls by characters
// against the width, the other line types by whole lines against the height. With no lines laid
// out the window stays as it was.
void InputField::SetDrawRangeToContainCaretPosition(int caretPos)
{
    const InputTextLayout& gen = m_InputTextCache;
    if (gen.lines.empty())
        return;
    const Vector2 extents = gen.extents;
    if (m_LineType == LineType::SingleLine)
    {
        m_DrawEnd = std::min(m_DrawEnd, gen.characterCountVisible);
        float width = 0;
        // A caret at the right edge of a scrolled window is anchored again too, so deleting at the
        // end brings earlier text back in. With characters 10 wide, room for 35, the window [0,3)
        // and the caret at 5, the walk back takes characters 4, 3 and 2 (30) and stops at 1 (40),
        // giving [2,5).
        if (caretPos > m_DrawEnd || (caretPos == m_DrawEnd && m_DrawStart > 0))
        {
            // The window ends at the caret and reaches back as far as it fits.
            m_DrawEnd = caretPos;
            m_DrawStart = caretPos;
            for (int i = caretPos - 1; i >= 0; --i)
            {
                if (width + gen.CharacterWidth(i) > extents.x)
                    break;
                width += gen.CharacterWidth(i);
                m_DrawStart = i;
            }
        }
        else
        {
            // A caret left of the window becomes its start. The end is measured anew in either
            // case: from [2,5) with the caret at 1, the same widths give [1,4).
            if (caretPos < m_DrawStart)
                m_DrawStart = caretPos;
            m_DrawEnd = m_DrawStart;
        }
        // Filled out to the right as far as it fits.
        while (m_DrawEnd < gen.characterCountVisible)
        {
            // width still holds what the walk back used, so both directions share one budget.
            width += gen.CharacterWidth(m_DrawEnd);
            if (width > extents.x)
                break;
            ++m_DrawEnd;
        }
        return;
    }
    const int caretLine = gen.DetermineCharacterLine(caretPos);
    int height = static_cast<int>(extents.y);
    // The caret is at or past the end, so its line becomes the last one shown and the window grows
    // upward. With a height of 50 and lines of 20, two lines fit and the third does not.
    if (m_DrawEnd <= caretPos)
    {
        m_DrawEnd = gen.GetLineEndPosition(caretLine);
        for (int i = caretLine; i >= 0; --i)
        {
            height -= static_cast<int>(gen.lines[static_cast<size_t>(i)].height);
            if (height < 0)
                break;
            m_DrawStart = gen.GetLineStartPosition(i);
        }
        return;
    }
    if (caretPos < m_DrawStart)
        m_DrawStart = gen.GetLineStartPosition(caretLine);
    int startLine = gen.DetermineCharacterLine(m_DrawStart);
    int endLine = startLine;
    m_DrawEnd = gen.GetLineEndPosition(endLine);
    height -= static_cast<int>(gen.lines[static_cast<size_t>(endLine)].height);
    const int lineCount = static_cast<int>(gen.lines.size());
    for (;;)
    {
        // Lines are added below first, and above once the last line is in, so a window at the end
        // of the text still fills its height. A line that does not fit whole ends the loop.
        if (endLine < lineCount - 1)
        {
            ++endLine;
            if (height < static_cast<int>(gen.lines[static_cast<size_t>(endLine)].height))
                break;
            m_DrawEnd = gen.GetLineEndPosition(endLine);
            height -= static_cast<int>(gen.lines[static_cast<size_t>(endLine)].height);
        }
        else if (startLine > 0)
        {
            --startLine;
            if (height < static_cast<int>(gen.lines[static_cast<size_t>(startLine)].height))
                break;
            m_DrawStart = gen.GetLineStartPosition(startLine);
            height -= static_cast<int>(gen.lines[static_cast<size_t>(startLine)].height);
        }
        else
        {
            break;
        }
    }
}

void InputField::SetCaretVisible()
{
    if (!m_AllowInput)
        return;
    m_CaretVisible = true;
    const auto& clock = InputFieldServices::current().unscaledTime;
    // A running blink task reads this start time on each frame, so resetting it is enough to put
    // the caret back into its lit half.
    m_BlinkStartTime = clock ? clock() : 0.0f;
    SetCaretActive();
}

void InputField::SetCaretActive()
{
    if (!m_AllowInput)
        return;
    if (m_CaretBlinkRate <= 0)
    {
        m_CaretVisible = true;
        return;
    }
    // One blink task at a time: the flag is set while it runs, and the task clears it on ending so
    // that a later call can start another.
    if (m_Blinking)
        return;
    m_Blinking = true;
    bool first = true;
    FrameTasks::Start(&m_Blinking,
                      [this, first]() mutable
                      {
                          if (first)
                          {
                              // Visible at once; the blinking starts next frame.
                              m_CaretVisible = true;
                              first = false;
                              return true;
                          }
                          if (!m_Blinking || !isFocused() || m_CaretBlinkRate <= 0)
                          {
                              m_Blinking = false;
                              return false;
                          }
                          const auto& clock = InputFieldServices::current().unscaledTime;
                          const float period = 1.0f / m_CaretBlinkRate;
                          const float now = clock ? clock() : 0.0f;
                          // Lit for the first half of each period. At a rate of 2 the period is
                          // 0.5: 0.6 after the start the remainder is 0.1, below 0.25, so it
                          // shows; at 0.8 the remainder is 0.3 and it is hidden.
                          const bool on = std::fmod(now - m_BlinkStartTime, period) < period * 0.5f;
                          if (on != m_CaretVisible)
                          {
                              m_CaretVisible = on;
                              // With a selection OnFillVBO draws the highlight in place of the
                              // caret, so the blink would change nothing in the mesh.
                              if (!hasSelection())
                                  MarkGeometryAsDirty();
                          }
                          return true;
                      });
}
}

namespace KovexEngine::UI
{
Color InputField::caretColor() const
{
    return m_CustomCaretColor || m_TextComponent == nullptr ? m_CaretColor : m_TextComponent->color();
}

void InputField::set_caretColor(Color value)
{
    if (SetColor(m_CaretColor, value))
        MarkGeometryAsDirty();
}

void InputField::set_customCaretColor(bool value)
{
    if (m_CustomCaretColor == value)
        return;
    m_CustomCaretColor = value;
    MarkGeometryAsDirty();
}

void InputField::set_selectionColor(Color value)
{
    if (SetColor(m_SelectionColor, value))
        MarkGeometryAsDirty();
}

void InputField::set_caretWidth(int value)
{
    if (m_CaretWidth == value)
        return;
    m_CaretWidth = value;
    MarkGeometryAsDirty();
}

void InputField::Rebuild(CanvasUpdate stage)
{
    if (stage == CanvasUpdate::LatePreRender)
        UpdateGeometry();
}

void InputField::UpdateGeometry()
{
    // The on-screen keyboard's own line shows the text unless the field
    // hides it.
    if (!shouldHideMobileInput())
        return;
    ForgetDestroyedCaret();
    // The caret object is made on first need and set up once. If none can be made, this rebuild
    // draws nothing and the next one tries again.
    if (caretRenderer == nullptr && m_TextComponent != nullptr)
    {
        caretRenderer = CreateCaretObject();
        if (caretRenderer != nullptr)
        {
            UseCaretMaterial();
            AssignPositioningIfNeeded();
        }
    }
    if (caretRenderer == nullptr)
        return;
    MeshStreams mesh;
    // This runs without focus as well: the mesh then comes out empty, and setting it takes away
    // the caret or highlight drawn before.
    OnFillVBO(mesh);
    caretRenderer->SetMesh(mesh);
}

void InputField::UseCaretMaterial()
{
    caretRenderer->SetMaterial(caretMaterial(), 0);
    caretRenderer->SetTexture(Graphic::whiteTexture());
}

void InputField::OnFillVBO(MeshStreams& mesh)
{
    VertexHelper vh;
    if (isFocused() && m_TextComponent != nullptr)
    {
        const Vector2 offset = m_TextComponent->meshPixelOffset();
        if (hasSelection())
            GenerateSelectionHighlight(vh, offset);
        else
            GenerateCaret(vh, offset);
    }
    vh.FillMesh(mesh);
}

void InputField::GenerateCaret(VertexHelper& vh, Vector2 offset)
{
    if (!m_CaretVisible)
        return;
    const InputTextLayout& gen = m_TextComponent->shownLayout();
    if (gen.lines.empty())
        return;
    const float p = m_TextComponent->pixelsPerUnit();
    // shownLayout covers just the cut text, so a whole-text position is shifted by the window's
    // start: caret 5 with m_DrawStart 2 is position 3.
    const int pos = std::max(0, caretPositionInternal() - m_DrawStart);
    float x = pos == 0 || pos <= gen.characterCountVisible ? gen.CursorX(pos) : 0.0f;
    x /= p;
    const Rect rect = m_TextComponent->rect();
    x = std::min(x, rect.x + rect.width);
    const int line = gen.DetermineCharacterLine(pos);
    const float top = gen.lines[static_cast<size_t>(line)].topY / p;
    const float height = gen.lines[static_cast<size_t>(line)].height / p;
    const float width = static_cast<float>(m_CaretWidth);
    UIVertex quad[4];
    const Vector2 corners[4] = {{x, top - height}, {x + width, top - height}, {x + width, top}, {x, top}};
    for (int i = 0; i < 4; ++i)
    {
        quad[i].color = ToColor32(caretColor());
        quad[i].position = {corners[i].x + offset.x, corners[i].y + offset.y, 0};
    }
    vh.AddUIVertexQuad(quad);
    const InputFieldServices& services = InputFieldServices::current();
    if (services.setCompositionCursorPos)
    {
        const float screenHeight = services.screenHeight ? services.screenHeight(m_TextComponent->targetDisplay()) : 0;
        services.setCompositionCursorPos({x, screenHeight - top});
    }
}

void InputField::GenerateSelectionHighlight(VertexHelper& vh, Vector2 offset)
{
    int start = std::max(0, caretPositionInternal() - m_DrawStart);
    int end = std::max(0, caretSelectPositionInternal() - m_DrawStart);
    if (start > end)
        std::swap(start, end);
    const InputTextLayout& gen = m_TextComponent->shownLayout();
    if (gen.lines.empty())
        return;
    const float p = m_TextComponent->pixelsPerUnit();
    const Rect rect = m_TextComponent->rect();
    int line = gen.DetermineCharacterLine(start);
    int lineEnd = gen.GetLineEndPosition(line);
    UIVertex vertex;
    vertex.color = ToColor32(m_SelectionColor);
    // One quad for each line of the selection.
    for (int i = start; i < end && i < gen.characterCountVisible; ++i)
    {
        // Skips ahead to the last character of the selection or of its line. For a selection of 2
        // to 8 with a line ending at 5, the first quad is made at i = 4 for characters 2 to 4, the
        // second at i = 7 for 5 to 7.
        if (i + 1 != end && i + 1 != lineEnd)
            continue;
        const size_t lineIndex = static_cast<size_t>(std::min(line, static_cast<int>(gen.lines.size()) - 1));
        const Vector2 a{gen.CursorX(start) / p, gen.lines[lineIndex].topY / p};
        Vector2 b{(gen.CursorX(i) + gen.CharacterWidth(i)) / p, a.y - gen.lines[lineIndex].height / p};
        // A right edge outside the label's rectangle, on either side, is drawn at its right border
        // instead.
        if (b.x > rect.x + rect.width || b.x < rect.x)
            b.x = rect.x + rect.width;
        const int first = vh.vertexCount();
        for (const Vector2 corner : {Vector2{a.x, b.y}, Vector2{b.x, b.y}, Vector2{b.x, a.y}, Vector2{a.x, a.y}})
        {
            vertex.position = {corner.x + offset.x, corner.y + offset.y, 0};
            vh.AddVertex(vertex);
        }
        vh.AddTriangle(first, first + 1, first + 2);
        vh.AddTriangle(first + 2, first + 3, first);
        start = i + 1;
        ++line;
        lineEnd = gen.GetLineEndPosition(line);
    }
}
}
