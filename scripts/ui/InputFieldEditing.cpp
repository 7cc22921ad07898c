// The editing half of the input field: key events to edits and caret
// moves, word and line navigation, the clipboard, and selection by
// pointer and drag.
#include <algorithm>

#include "scripts/ui/EventSystem.h"
#include "scripts/ui/FrameTasks.h"
#include "scripts/ui/InputField.h"
#include "scripts/ui/LivePointer.h"
#include "scripts/ui/UIInput.h"

namespace KovexEngine::UI
{
namespace
{
// The word moves stop just after one of these three characters; tabs and line breaks do not end a
// word.
constexpr std::u16string_view kWordSeparators = u" .,";
// The command that selects all; the engine here sends no commands.
constexpr const char* kSelectAllCommand = "SelectAll";

enum KeyCode : int32_t
{
    kBackspace = 8,
    kReturn = 13,
    kEscape = 27,
    kKeyA = 97,
    kKeyC = 99,
    kKeyV = 118,
    kKeyX = 120,
    kDelete = 127,
    kKeypadEnter = 271,
    kUpArrow = 273,
    kDownArrow = 274,
    kRightArrow = 275,
    kLeftArrow = 276,
    kHome = 278,
    kEnd = 279,
};

}

// Turns one key event into an edit or a caret move. Keys handled in the switch return at once;
// whatever breaks out of it is treated as typed text by the code below. Finish tells
// OnUpdateSelected to end the editing.
InputField::EditState InputField::KeyPressed(const KeyEvent& event)
{
    const int platform = InputFieldServices::current().platformCode;
    const bool commandIsShortcut = platform == 0 || platform == 1 || platform == 3;
    const bool ctrl = (event.modifiers & (commandIsShortcut ? KeyEvent::Command : KeyEvent::Control)) != 0;
    const bool shift = (event.modifiers & KeyEvent::Shift) != 0;
    const bool alt = (event.modifiers & KeyEvent::Alt) != 0;
    // With Alt or Shift held as well, the letter keys are no shortcuts and fall through to the
    // character code, so a Ctrl+Alt combination can still type its character.
    const bool ctrlOnly = ctrl && !alt && !shift;
    const bool password = m_InputType == InputType::Password;
    switch (event.keyCode)
    {
    case kBackspace:
        Backspace();
        return EditState::Continue;
    case kDelete:
        DeleteForward();
        return EditState::Continue;
    case kHome:
        MoveTextStart(shift);
        return EditState::Continue;
    case kEnd:
        MoveTextEnd(shift);
        return EditState::Continue;
    case kKeyA:
        if (ctrlOnly)
        {
            SelectAll();
            return EditState::Continue;
        }
        break;
    case kKeyC:
        if (ctrlOnly)
        {
            // A password never reaches the clipboard.
            clipboard() = password ? std::u16string() : GetSelectedString();
            return EditState::Continue;
        }
        break;
    case kKeyV:
        if (ctrlOnly)
        {
            // Pastes from a copy, because each inserted character sends the change event and a
            // listener may set the clipboard while the loop runs.
            Append(std::u16string(clipboard()));
            return EditState::Continue;
        }
        break;
    case kKeyX:
        if (ctrlOnly)
        {
            clipboard() = password ? std::u16string() : GetSelectedString();
            // Delete neither sends the change event nor refreshes the label, so the cut does both
            // itself.
            Delete();
            SendOnValueChanged();
            UpdateLabel();
            return EditState::Continue;
        }
        break;
    case kLeftArrow:
        MoveLeft(shift, ctrl);
        return EditState::Continue;
    case kRightArrow:
        MoveRight(shift, ctrl);
        return EditState::Continue;
    case kUpArrow:
        MoveUp(shift, true);
        return EditState::Continue;
    case kDownArrow:
        MoveDown(shift, true);
        return EditState::Continue;
    case kReturn:
    case kKeypadEnter:
        // With MultiLineNewline the key goes on to the character code and puts a line break into
        // the text; the other line types end the editing here.
        if (m_LineType != LineType::MultiLineNewline)
            return EditState::Finish;
        break;
    case kEscape:
        m_WasCanceled = true;
        return EditState::Finish;
    default:
        break;
    }
    char16_t ch = event.character;
    if (!multiLine() && (ch == u'\t' || ch == u'\n' || ch == u'\r'))
        return EditState::Continue;
    // Typed line breaks are brought to a line feed before they are checked and stored.
    if (ch == u'\r' || ch == 3)
        ch = u'\n';
    if (IsValidChar(ch))
        Append(ch);
    // A key event without a character can still belong to a running composition. The text has not
    // changed, but the label must be made again to show the composition.
    if (ch == 0 && compositionLength() > 0)
        UpdateLabel();
    return EditState::Continue;
}

// Tab and line feed are let through without asking for a glyph, as they need none to be drawn.
// Everything else but code 127 depends on the label's font, so without a label no other character
// is accepted.
bool InputField::IsValidChar(char16_t ch) const
{
    if (ch == 127)
        return false;
    if (ch == u'\t' || ch == u'\n')
        return true;
    return m_TextComponent != nullptr && m_TextComponent->HasGlyph(ch);
}

// Control characters other than tab and the line breaks are dropped. The rest go in one UTF-16
// unit at a time, so each is validated against the text and caret left by the one before, and each
// accepted one sends its own change event.
void InputField::Append(const std::u16string& input)
{
    if (m_ReadOnly || !InPlaceEditing())
        return;
    for (char16_t ch : input)
        if (ch >= u' ' || ch == u'\t' || ch == u'\n' || ch == u'\r')
            Append(ch);
}

void InputField::Append(char16_t input)
{
    if (m_ReadOnly || !InPlaceEditing())
        return;
    // A set onValidateInput replaces the built-in validation rather than adding to it. Either may
    // change the character, and a result of 0 rejects it.
    if (onValidateInput)
        input = onValidateInput(text(), caretPositionInternal(), input);
    else if (m_CharacterValidation != CharacterValidation::None)
        input = Validate(text(), caretPositionInternal(), input);
    if (input == 0)
        return;
    Insert(input);
}

void InputField::Insert(char16_t ch)
{
    if (m_ReadOnly)
        return;
    // The selection goes first, so the limit is checked against what remains. With a limit of 5
    // and two characters of "hello" selected, typing one finds a length of 3 and is accepted; with
    // nothing selected it is dropped without an event.
    Delete();
    if (m_CharacterLimit > 0 && static_cast<int>(text().size()) >= m_CharacterLimit)
        return;
    const int caret = caretPositionInternal();
    m_Text.insert(static_cast<size_t>(std::clamp(m_CaretPosition, 0, static_cast<int>(m_Text.size()))), 1, ch);
    set_caretPositionInternal(caret + 1);
    set_caretSelectPositionInternal(caret + 1);
    // The label is not refreshed here: for typed and pasted text OnUpdateSelected does it once
    // after all events.
    SendOnValueChanged();
}

// Removes the selection and leaves both ends at its lower edge. It sends no event and leaves the
// label alone, so that callers such as Insert can go on editing and report a single change.
void InputField::Delete()
{
    if (m_ReadOnly || !hasSelection())
        return;
    // The positions count a composition the text does not hold.
    const int length = static_cast<int>(m_Text.size());
    // Both ends are cut to the stored length before erasing: with 4 characters and positions 6 and
    // 2, low is 2 and high is 4, so two characters go.
    const int low = std::min(std::min(caretPositionInternal(), caretSelectPositionInternal()), length);
    const int high = std::min(std::max(caretPositionInternal(), caretSelectPositionInternal()), length);
    m_Text.erase(static_cast<size_t>(low), static_cast<size_t>(high - low));
    set_caretPositionInternal(low);
    set_caretSelectPositionInternal(low);
}

void InputField::Backspace()
{
    if (m_ReadOnly)
        return;
    if (hasSelection())
    {
        Delete();
        SendOnValueChangedAndUpdateLabel();
        return;
    }
    const int caret = std::min(caretPositionInternal(), static_cast<int>(m_Text.size()));
    if (caret <= 0)
        return;
    // Takes the character before the caret, then moves both ends back by one so that no selection
    // opens up. At position 0 the method has already returned without an event.
    m_Text.erase(static_cast<size_t>(caret - 1), 1);
    set_caretPositionInternal(caret - 1);
    set_caretSelectPositionInternal(caret - 1);
    SendOnValueChangedAndUpdateLabel();
}

void InputField::DeleteForward()
{
    if (m_ReadOnly)
        return;
    if (hasSelection())
    {
        Delete();
        SendOnValueChangedAndUpdateLabel();
        return;
    }
    const int caret = caretPositionInternal();
    if (caret >= static_cast<int>(m_Text.size()))
        return;
    // The character after the caret goes, so the caret keeps its position.
    m_Text.erase(static_cast<size_t>(caret), 1);
    SendOnValueChangedAndUpdateLabel();
}

std::u16string InputField::GetSelectedString() const
{
    if (!hasSelection())
        return {};
    const std::u16string current = text();
    const int length = static_cast<int>(current.size());
    const int low = std::min(std::min(caretPositionInternal(), caretSelectPositionInternal()), length);
    const int high = std::min(std::max(caretPositionInternal(), caretSelectPositionInternal()), length);
    return current.substr(static_cast<size_t>(low), static_cast<size_t>(high - low));
}

// The caret goes to the end and the moving end to the start, so a following Shift+Right shrinks
// the selection from its left side.
void InputField::SelectAll()
{
    set_caretPositionInternal(static_cast<int>(text().size()));
    set_caretSelectPositionInternal(0);
}

void InputField::MoveTextStart(bool shift)
{
    // With shift the caret stays as the fixed end and the selection stretches to the start;
    // without it both ends go there.
    if (shift)
    {
        set_caretSelectPositionInternal(0);
    }
    else
    {
        set_caretPositionInternal(0);
        set_caretSelectPositionInternal(caretPositionInternal());
    }
    UpdateLabel();
}

void InputField::MoveTextEnd(bool shift)
{
    const int target = static_cast<int>(text().size());
    if (shift)
    {
        set_caretSelectPositionInternal(target);
    }
    else
    {
        set_caretPositionInternal(target);
        set_caretSelectPositionInternal(caretPositionInternal());
    }
    UpdateLabel();
}

int InputField::FindNextWordBegin() const
{
    const std::u16string current = text();
    const int length = static_cast<int>(current.size());
    if (caretSelectPositionInternal() + 1 >= length)
        return length;
    // The search begins one past the moving end, so repeated moves advance. In "one two" from 0 it
    // finds the space at 3 and returns 4; from 4 it finds none and returns the length, 7.
    const size_t found = current.find_first_of(kWordSeparators, static_cast<size_t>(caretSelectPositionInternal() + 1));
    return found == std::u16string::npos ? length : static_cast<int>(found) + 1;
}

int InputField::FindPrevWordBegin() const
{
    if (caretSelectPositionInternal() - 2 < 0)
        return 0;
    // Looks back from two before the moving end, to skip the separator that stands directly in
    // front of a word. In "one two" from 7 it finds the space at 3 and returns 4; from 4 it looks
    // at 0 to 2, finds none and returns 0.
    const size_t found = text().find_last_of(kWordSeparators, static_cast<size_t>(caretSelectPositionInternal() - 2));
    return found == std::u16string::npos ? 0 : static_cast<int>(found) + 1;
}

// The selection's moving end goes to the target; without shift the caret
// comes along, so nothing stays selected.
void InputField::MoveSelectionEndTo(int target, bool shift)
{
    set_caretSelectPositionInternal(target);
    if (!shift)
        set_caretPositionInternal(target);
}

void InputField::CollapseSelectionTo(int position)
{
    set_caretPositionInternal(position);
    set_caretSelectPositionInternal(position);
}

void InputField::MoveLeft(bool shift, bool word)
{
    // Without shift a selection collapses to its left edge and that is the whole move; the caret
    // does not go a further character or word.
    if (hasSelection() && !shift)
    {
        CollapseSelectionTo(std::min(caretPositionInternal(), caretSelectPositionInternal()));
        return;
    }
    const int target = word ? FindPrevWordBegin() : caretSelectPositionInternal() - 1;
    MoveSelectionEndTo(target, shift);
}

void InputField::MoveRight(bool shift, bool word)
{
    if (hasSelection() && !shift)
    {
        CollapseSelectionTo(std::max(caretPositionInternal(), caretSelectPositionInternal()));
        return;
    }
    const int target = word ? FindNextWordBegin() : caretSelectPositionInternal() + 1;
    MoveSelectionEndTo(target, shift);
}

void InputField::MoveUp(bool shift, bool toFirst)
{
    // Unlike the sideways moves this does not return after collapsing: the caret goes on up from
    // the selection's lower edge. In a single-line field up means the start of the text, and down
    // in MoveDown its end.
    if (hasSelection() && !shift)
    {
        CollapseSelectionTo(std::min(caretPositionInternal(), caretSelectPositionInternal()));
    }
    const int target = multiLine() ? LineUpCharacterPosition(caretSelectPositionInternal(), toFirst) : 0;
    MoveSelectionEndTo(target, shift);
}

void InputField::MoveDown(bool shift, bool toLast)
{
    if (hasSelection() && !shift)
    {
        CollapseSelectionTo(std::max(caretPositionInternal(), caretSelectPositionInternal()));
    }
    const int target = multiLine() ? LineDownCharacterPosition(caretSelectPositionInternal(), toLast)
                                   : static_cast<int>(text().size());
    MoveSelectionEndTo(target, shift);
}

// Works on the whole-text layout, so positions need no shift by m_DrawStart, and lines scrolled
// out of view can be reached. UpdateLabel must have laid the text out before.
int InputField::LineUpCharacterPosition(int pos, bool toFirst)
{
    const InputTextLayout& gen = m_InputTextCache;
    if (pos >= gen.characterCountVisible || gen.lines.empty())
        return 0;
    const float x = gen.CursorX(pos);
    const int line = gen.DetermineCharacterLine(pos);
    if (line <= 0)
        return toFirst ? 0 : pos;
    // Takes the first character of the line above that starts at or right of the caret's x. With
    // "ab", a line break and "cdef", characters 10 wide and the caret at 6 (x 30), nothing above
    // reaches that far, so the result is 2, the place of the line break.
    const int end = gen.lines[static_cast<size_t>(line)].startCharIdx;
    for (int i = gen.lines[static_cast<size_t>(line - 1)].startCharIdx; i < end - 1; ++i)
        if (x <= gen.CursorX(i))
            return i;
    return end - 1;
}

int InputField::LineDownCharacterPosition(int pos, bool toLast)
{
    const InputTextLayout& gen = m_InputTextCache;
    if (pos >= gen.characterCountVisible || gen.lines.empty())
        return static_cast<int>(text().size());
    const float x = gen.CursorX(pos);
    const int line = gen.DetermineCharacterLine(pos);
    if (line + 1 >= static_cast<int>(gen.lines.size()))
        return toLast ? static_cast<int>(text().size()) : pos;
    // The same search on the line below, with that line's end as the answer when the line is too
    // short to reach x.
    const int end = gen.GetLineEndPosition(line + 1);
    for (int i = gen.lines[static_cast<size_t>(line + 1)].startCharIdx; i < end; ++i)
        if (x <= gen.CursorX(i))
            return i;
    return end;
}

void InputField::OnUpdateSelected(BaseEventData& eventData)
{
    if (!isFocused())
        return;
    bool consumed = false;
    KeyEvent event;
    const auto& pop = InputFieldServices::current().popEvent;
    // Takes all waiting events in one go. An event that finishes the editing stops the loop and
    // leaves the later ones in the queue.
    while (pop && pop(event))
    {
        if (event.type == KeyEvent::KeyDown)
        {
            consumed = true;
            if (KeyPressed(event) == EditState::Finish)
            {
                DeactivateInputField();
                break;
            }
        }
        else if ((event.type == KeyEvent::ValidateCommand || event.type == KeyEvent::ExecuteCommand) &&
                 event.commandName == kSelectAllCommand)
        {
            SelectAll();
            consumed = true;
        }
    }
    // One refresh covers all the events handled in this call, including typed characters and left
    // or right moves, which do not refresh the label themselves.
    if (consumed)
        UpdateLabel();
    eventData.Use();
}

// Shared by the drag handlers and OnPointerDown. While the field holds a keyboard object, pointer
// presses and drags are ignored.
bool InputField::MayDrag(const PointerEventData& eventData) const
{
    return IsActive() && IsInteractable() && eventData.button == InputButton::Left && m_TextComponent != nullptr &&
           m_Keyboard == nullptr;
}

void InputField::OnBeginDrag(PointerEventData& eventData)
{
    if (MayDrag(eventData))
        m_UpdateDrag = true;
}

void InputField::OnEndDrag(PointerEventData& eventData)
{
    if (MayDrag(eventData))
        m_UpdateDrag = false;
}

void InputField::OnDrag(PointerEventData& eventData)
{
    if (!MayDrag(eventData))
        return;
    const Vector2 local = m_TextComponent->ScreenToLocal(eventData.position);
    // The index found counts in the shown part, so the window's start is added: 3 in a window
    // starting at 2 is 5 in the text. The caret stays where the press put it and acts as the fixed
    // end.
    set_caretSelectPositionInternal(GetCharacterIndexFromPosition(local) + m_DrawStart);
    MarkGeometryAsDirty();
    const Rect r = m_TextComponent->rect();
    // Renewed at each drag event. The running task reads it, and ends once the pointer is back
    // over the text; the second flag keeps further events outside from starting another task.
    m_DragPositionOutOfBounds =
        !(local.x >= r.x && local.x <= r.x + r.width && local.y >= r.y && local.y <= r.y + r.height);
    if (m_DragPositionOutOfBounds && !m_DragCoroutineRunning)
        StartDragOutsideText(eventData);
    eventData.Use();
}

void InputField::StartDragOutsideText(const PointerEventData& eventData)
{
    m_DragCoroutineRunning = true;
    // The first move goes now, at the drag event; each later one waits its
    // interval of game time and finds the pointer's data again (see
    // FindLivePointer). The drag ends with its press in every way: at the
    // end of the drag, and also at a release this field did not hear while
    // disabled, at the end of a touch and with the event system disabled.
    const int pointerId = eventData.pointerId;
    const EventSystem* system = eventData.eventSystem();
    // Copied by value, as the task runs on in later frames and must not hold on to this event's
    // data.
    Vector2 position = eventData.position;
    float waited = 0;
    bool first = true;
    FrameTasks::Start(this,
                      [this, pointerId, system, position, waited, first]() mutable
                      {
                          if (!first)
                          {
                              waited += UIInput::current().deltaTime();
                              // Moves come every 0.1 for several lines and every 0.05 for a single
                              // one. With frames of 0.02 a single line moves on the third frame,
                              // at 0.06; the count then starts again from 0.
                              if (waited < (multiLine() ? 0.1f : 0.05f))
                                  return true;
                              const PointerEventData* pointer =
                                  m_UpdateDrag ? DraggingPointer(pointerId, system) : nullptr;
                              // The pointer is gone or drags something else: clearing the flag
                              // makes the check below end the task in this same step.
                              if (pointer == nullptr)
                                  m_UpdateDrag = false;
                              else
                                  position = pointer->position;
                          }
                          first = false;
                          waited = 0;
                          if (!m_UpdateDrag || !m_DragPositionOutOfBounds)
                          {
                              m_DragCoroutineRunning = false;
                              return false;
                          }
                          const Vector2 at = m_TextComponent->ScreenToLocal(position);
                          const Rect rect = m_TextComponent->rect();
                          // Several lines scroll by the pointer's height, a single line by its
                          // sideways position. The moves pass shift as true, so the selection
                          // grows by one line or character and the caret stays put.
                          if (multiLine())
                          {
                              if (at.y > rect.y + rect.height)
                                  MoveUp(true, true);
                              else if (at.y < rect.y)
                                  MoveDown(true, true);
                          }
                          else if (at.x < rect.x)
                          {
                              MoveLeft(true, false);
                          }
                          else if (at.x > rect.x + rect.width)
                          {
                              MoveRight(true, false);
                          }
                          // Brings the window after the moving end, which is what scrolls the text
                          // under a resting pointer.
                          UpdateLabel();
                          return true;
                      });
}

const PointerEventData* InputField::DraggingPointer(int pointerId, const EventSystem* system) const
{
    const PointerEventData* pointer = FindLivePointer(pointerId, system);
    return pointer != nullptr && pointer->dragging && SameObject(pointer->pointerDrag, &gameObject()) ? pointer
                                                                                                      : nullptr;
}

void InputField::OnPointerDown(PointerEventData& eventData)
{
    if (!MayDrag(eventData))
        return;
    if (EventSystem* system = EventSystem::current())
        system->SetSelectedGameObject(&gameObject(), eventData);
    const bool hadFocus = m_AllowInput;
    Selectable::OnPointerDown(eventData);
    // MayDrag found no keyboard, but the selection above may have opened one since, hence the
    // second look. If none is active, OnSelect takes over and the press places no caret.
    if (InputFieldServices::current().keyboardInUse && (m_Keyboard == nullptr || !m_Keyboard->active()))
    {
        OnSelect(eventData);
        return;
    }
    // A press places the caret just when the field was already taking input. Both ends go to the
    // same index, which drops any selection.
    if (hadFocus)
    {
        const Vector2 pos = m_TextComponent->ScreenToLocal(eventData.position);
        set_caretSelectPositionInternal(GetCharacterIndexFromPosition(pos) + m_DrawStart);
        set_caretPositionInternal(caretSelectPositionInternal());
    }
    UpdateLabel();
    eventData.Use();
}

// Gives -1 above the first line and the number of lines below the last one, so the caller can tell
// both from a hit. Single-line fields answer 0 at any height.
int InputField::GetUnclampedCharacterLineFromPosition(Vector2 pos, const InputTextLayout& gen) const
{
    if (!multiLine())
        return 0;
    const float y = pos.y * m_TextComponent->pixelsPerUnit();
    float lastBottom = 0;
    for (size_t i = 0; i < gen.lines.size(); ++i)
    {
        const float top = gen.lines[i].topY;
        if (y > top)
        {
            // In the gap between two lines the nearer one wins. With the last bottom at -20 and
            // this top at -24, leading is -4 and the border -22: y = -21 belongs to the line
            // before, y = -23 to this one.
            const float leading = top - lastBottom;
            return y > top - 0.5f * leading ? static_cast<int>(i) - 1 : static_cast<int>(i);
        }
        const float bottom = top - gen.lines[i].height;
        if (y > bottom)
            return static_cast<int>(i);
        lastBottom = bottom;
    }
    return static_cast<int>(gen.lines.size());
}

// The result counts in the shown text, so callers add m_DrawStart. Above all lines it is 0, below
// them the number of visible characters.
int InputField::GetCharacterIndexFromPosition(Vector2 pos) const
{
    const InputTextLayout& gen = m_TextComponent->shownLayout();
    if (gen.lines.empty())
        return 0;
    const int line = GetUnclampedCharacterLineFromPosition(pos, gen);
    if (line < 0)
        return 0;
    if (line >= static_cast<int>(gen.lines.size()))
        return gen.characterCountVisible;
    const float p = m_TextComponent->pixelsPerUnit();
    const int end = gen.GetLineEndPosition(line);
    for (int i = gen.lines[static_cast<size_t>(line)].startCharIdx; i < end && i < gen.characterCountVisible; ++i)
    {
        const float cx = gen.CursorX(i) / p;
        const float w = gen.characters[static_cast<size_t>(i)].width / p;
        // Compares the distances to the character's two edges. For one at 10 and 10 wide, x = 14
        // is nearer the left edge and gives i, while 16 passes on to the next. Left of the line
        // the first character matches at once.
        if (pos.x - cx < cx + w - pos.x)
            return i;
    }
    return end;
}
}
