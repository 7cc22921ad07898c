// What the input field needs of its world besides the scene: the label it
// writes (with the layout of a text in the label's rect: lines and
// per-character cursor positions), the on-screen keyboard, the engine's
// queue of key events, the copy buffer and the IME composition string.
// The managed component binds these to the engine; tests give plain
// stand-ins of their own.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scripts/engine/Math/Color.h"
#include "scripts/engine/Math/Rect.h"

namespace KovexEngine::UI
{
// A text laid out in a rect, in the generator's pixel space: one record
// per line (first character, height, top) and per character (cursor x and
// advance width), with one more for the place after the last character.
struct InputTextLayout
{
    struct Line
    {
        int startCharIdx = 0;
        float height = 0;
        float topY = 0;
    };
    struct Character
    {
        float cursorX = 0;
        float width = 0;
    };
    std::vector<Line> lines;
    std::vector<Character> characters;
    int characterCountVisible = 0;
    Vector2 extents{0, 0}; // the size of the rect laid out in

    // The line holding the character: the first whose next line starts
    // after it, else the last.
    int DetermineCharacterLine(int charPos) const
    {
        const int count = static_cast<int>(lines.size());
        for (int i = 0; i < count - 1; ++i)
            if (lines[static_cast<size_t>(i + 1)].startCharIdx > charPos)
                return i;
        return count - 1;
    }
    int GetLineStartPosition(int line) const
    {
        return lines[static_cast<size_t>(std::clamp(line, 0, static_cast<int>(lines.size()) - 1))].startCharIdx;
    }
    // One past the line's last character.
    int GetLineEndPosition(int line) const
    {
        line = std::max(line, 0);
        return line + 1 < static_cast<int>(lines.size()) ? lines[static_cast<size_t>(line + 1)].startCharIdx
                                                         : characterCountVisible;
    }
    float CursorX(int index) const
    {
        return index >= 0 && index < static_cast<int>(characters.size())
                   ? characters[static_cast<size_t>(index)].cursorX
                   : 0.0f;
    }
    float CharacterWidth(int index) const
    {
        return index >= 0 && index < static_cast<int>(characters.size()) ? characters[static_cast<size_t>(index)].width
                                                                         : 0.0f;
    }
};

// The text component as the field drives it.
class InputFieldLabel
{
public:
    virtual ~InputFieldLabel() = default;
    virtual bool hasFont() const = 0;
    virtual void SetText(const std::u16string& shown) = 0;
    virtual Rect rect() const = 0;
    // The text's colour, which the caret takes unless it has its own.
    virtual Color color() const { return {50.0f / 255, 50.0f / 255, 50.0f / 255, 1}; }
    // The fraction of a pixel by which the label's mesh is shifted when its
    // canvas snaps it (zero without snapping).
    virtual Vector2 meshPixelOffset() const { return {0, 0}; }
    // A screen point in the label's local space, as its canvas maps it.
    virtual Vector2 ScreenToLocal(Vector2 screen) const = 0;
    virtual float pixelsPerUnit() const { return 1; }
    // The display its canvas draws to (0, the main one, without a canvas).
    virtual int targetDisplay() const { return 0; }
    virtual bool HasGlyph(char16_t ch) const = 0;
    // Lays the text out in the label's rect, without clipping at its edges.
    virtual void Layout(const std::u16string& text, InputTextLayout& out) const = 0;
    // The layout of what SetText last gave the label.
    virtual const InputTextLayout& shownLayout() const = 0;
    // Calls the action whenever the text's vertices are marked dirty (a
    // change that redraws it, as a new font size); the key removes it.
    virtual uint64_t RegisterDirtyVerticesCallback(std::function<void()> action) = 0;
    virtual void UnregisterDirtyVerticesCallback(uint64_t key) = 0;
};

// The engine's on-screen keyboard.
class OnScreenKeyboard
{
public:
    struct OpenRequest
    {
        std::u16string text;
        int32_t keyboardType = 0;
        bool autocorrection = false;
        bool multiline = false;
        bool secure = false;
    };
    virtual ~OnScreenKeyboard() = default;
    virtual std::u16string text() const = 0;
    virtual void set_text(const std::u16string& value) = 0;
    virtual bool active() const = 0;
    virtual void set_active(bool value) = 0;
    virtual bool done() const = 0;
    virtual bool wasCanceled() const = 0;
};

// A key event popped from the engine's event queue.
struct KeyEvent
{
    enum Type : int32_t
    {
        KeyDown = 4,
        ValidateCommand = 13,
        ExecuteCommand = 14,
    };
    enum Modifier : int32_t
    {
        Shift = 1,
        Control = 2,
        Alt = 4,
        Command = 8,
    };
    int32_t type = KeyDown;
    int32_t keyCode = 0;
    char16_t character = 0;
    int32_t modifiers = 0;
    std::string commandName;
};

struct InputFieldServices
{
    // Whether text comes from the on-screen keyboard (true on this system).
    bool keyboardInUse = true;
    // The engine's platform code, which decides the shortcut key.
    int platformCode = 8;
    std::function<std::unique_ptr<OnScreenKeyboard>(const OnScreenKeyboard::OpenRequest&)> openKeyboard;
    std::function<void(bool hidden)> setKeyboardHideInput;
    // Pops the next queued event into the record; false when none is left.
    std::function<bool(KeyEvent&)> popEvent;
    std::u16string clipboard;
    std::u16string compositionString;
    std::function<float()> unscaledTime;
    // Where the platform's composition window follows the caret (screen
    // pixels, y from the top), and the height that y is measured in for a
    // canvas's target display.
    std::function<void(Vector2)> setCompositionCursorPos;
    std::function<float(int targetDisplay)> screenHeight;

    static InputFieldServices& current();
};
}
