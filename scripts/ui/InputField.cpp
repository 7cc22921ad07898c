/*
 * Runs a text field's editing: settings, typed-character validation, focus, and the exchange with
 * an on-screen keyboard. Activation is a request: selecting, clicking or submitting sets a flag
 * that LateUpdate turns into an editing session. While a keyboard is in use, LateUpdate also
 * copies its text into m_Text through the validation and ends the session when the keyboard closes
 * or is done. Sessions end in DeactivateInputField, which restores the earlier text after a cancel
 * and tells the end-edit listeners. The platform code, keyboard and composition string come from
 * one services object shared by all fields.
 */
#include "scripts/ui/InputField.h"

#include <algorithm>
#include <cwctype>
#include <locale.h>
#include <wctype.h>

#include "scripts/ui/EventSystem.h"
#include "scripts/ui/FrameTasks.h"
#include "scripts/ui/Graphic.h"

namespace KovexEngine::UI
{
namespace
{
// What an e-mail address's local part may hold besides letters, digits,
// '@' and '.'.
constexpr std::u16string_view kEmailSpecialCharacters = u"!#$%&'*+-/=?^_`{|}~";

bool IsAsciiLetterOrDigit(char16_t ch)
{
    return (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z') || (ch >= u'0' && ch <= u'9');
}

// Letters and their cases as the managed runtime classes them: every
// script's letters, not only the Latin ones, so that a name may be typed
// in any script. The process's own locale may know only ASCII.
locale_t LetterLocale()
{
    // Made once, at the first call, and kept for the life of the process, since creating a locale
    // for each typed character would be wasteful.
    static const locale_t locale = []
    {
        locale_t made = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        return made != static_cast<locale_t>(nullptr) ? made : newlocale(LC_CTYPE_MASK, "C", nullptr);
    }();
    return locale;
}

bool IsLetter(char16_t ch)
{
    return iswalpha_l(static_cast<wint_t>(ch), LetterLocale()) != 0;
}
bool IsLower(char16_t ch)
{
    return iswlower_l(static_cast<wint_t>(ch), LetterLocale()) != 0;
}
bool IsUpper(char16_t ch)
{
    return iswupper_l(static_cast<wint_t>(ch), LetterLocale()) != 0;
}
// A case form outside the 16-bit range leaves the character as it is.
char16_t CaseForm(char16_t ch, wint_t form)
{
    return form <= 0xFFFF ? static_cast<char16_t>(form) : ch;
}

// An index past either end reads the nearest character: in "ab", index 2 gives 'b'. whenEmpty is
// used only when there is no character at all.
char16_t CharAtClamped(const std::u16string& text, int index, char16_t whenEmpty)
{
    if (text.empty())
        return whenEmpty;
    return text[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(text.size()) - 1))];
}
}

InputFieldServices& InputFieldServices::current()
{
    static InputFieldServices services;
    return services;
}

// The tasks run under two owners, the field and the address of m_Blinking, so both are stopped.
// The label's callbacks capture this and must be gone before the field is.
InputField::~InputField()
{
    FrameTasks::StopAll(this);
    FrameTasks::StopAll(&m_Blinking);
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(this);
    StopWatchingLabel();
}

// A label given up no longer calls into the field, which may outlive it.
void InputField::set_textComponent(InputFieldLabel* value)
{
    if (value == m_TextComponent)
        return;
    StopWatchingLabel();
    m_TextComponent = value;
}

// While the keyboard is active and this object is the selected one, the keyboard's text is the
// current one; m_Text catches up in LateUpdate. The two can therefore differ for a while.
std::u16string InputField::text() const
{
    if (InputFieldServices::current().keyboardInUse && m_Keyboard != nullptr && m_Keyboard->active())
        if (EventSystem* system = EventSystem::current();
            system != nullptr && system->currentSelectedGameObject() == &gameObject())
            return m_Keyboard->text();
    return m_Text;
}

void InputField::set_text(const std::u16string& value)
{
    if (value == text())
        return;
    m_Text = value;
    if (m_Keyboard != nullptr)
        m_Keyboard->set_text(m_Text);
    // A shorter text pulls the caret back and drops the selection: with the caret at 5 in "hello",
    // setting "hi" puts both ends at 2.
    if (m_CaretPosition > static_cast<int>(m_Text.size()))
        m_CaretPosition = m_CaretSelectPosition = static_cast<int>(m_Text.size());
    SendOnValueChangedAndUpdateLabel();
}

void InputField::set_contentType(ContentType value)
{
    if (m_ContentType == value)
        return;
    m_ContentType = value;
    // Writes the dependent fields directly, not through their setters, which would turn the
    // content type back into Custom.
    EnforceContentType();
}

void InputField::set_lineType(LineType value)
{
    if (m_LineType == value)
        return;
    m_LineType = value;
    // Standard and Autocorrected leave the line type free, so changing it keeps them. The other
    // content types prescribe a single line and become Custom.
    SetToCustomIfContentTypeIsNot(ContentType::Standard, ContentType::Autocorrected);
}

void InputField::set_inputType(InputType value)
{
    if (m_InputType == value)
        return;
    m_InputType = value;
    // The content type prescribes the input type, so a value set by hand makes the field Custom.
    // The keyboard type and character validation setters follow the same rule.
    SetToCustom();
}

void InputField::set_keyboardType(int32_t value)
{
    if (m_KeyboardType == value)
        return;
    m_KeyboardType = value;
    SetToCustom();
}

void InputField::set_characterValidation(CharacterValidation value)
{
    if (m_CharacterValidation == value)
        return;
    m_CharacterValidation = value;
    SetToCustom();
}

void InputField::set_characterLimit(int value)
{
    // Zero means no limit, and a negative value becomes zero. The stored text is not shortened
    // here; LateUpdate applies the limit when it takes over keyboard text.
    value = std::max(0, value);
    if (m_CharacterLimit == value)
        return;
    m_CharacterLimit = value;
    UpdateLabel();
}

void InputField::set_asteriskChar(char16_t value)
{
    if (m_AsteriskChar == value)
        return;
    m_AsteriskChar = value;
    UpdateLabel();
}

void InputField::set_caretBlinkRate(float value)
{
    if (m_CaretBlinkRate == value)
        return;
    m_CaretBlinkRate = value;
    if (m_AllowInput)
        SetCaretActive();
}

// The stored choice counts only for the platform codes listed; with any other code the answer is
// true whatever was set.
bool InputField::shouldHideMobileInput() const
{
    switch (InputFieldServices::current().platformCode)
    {
    case 8:
    case 11:
    case 22:
    case 23:
    case 31:
        return m_HideMobileInput;
    default:
        return true;
    }
}

int InputField::compositionLength() const
{
    return static_cast<int>(InputFieldServices::current().compositionString.size());
}

// The upper bound is the length itself, not the last index, because a caret may stand behind the
// last character: "abc" allows 0 to 3.
int InputField::ClampPos(int pos) const
{
    return std::clamp(pos, 0, static_cast<int>(text().size()));
}

void InputField::set_caretPositionInternal(int value)
{
    m_CaretPosition = value;
    m_CaretPosition = ClampPos(m_CaretPosition);
}

void InputField::set_caretSelectPositionInternal(int value)
{
    m_CaretSelectPosition = value;
    m_CaretSelectPosition = ClampPos(m_CaretSelectPosition);
}

// Both ends get the same value, which leaves a caret without a selection. During an input
// composition both calls are ignored, so the caret stays where it was.
void InputField::set_caretPosition(int value)
{
    set_selectionAnchorPosition(value);
    set_selectionFocusPosition(value);
}

void InputField::set_selectionAnchorPosition(int value)
{
    if (compositionLength() != 0)
        return;
    set_caretPositionInternal(value);
}

void InputField::set_selectionFocusPosition(int value)
{
    if (compositionLength() != 0)
        return;
    set_caretSelectPositionInternal(value);
}

void InputField::EnforceContentType()
{
    struct Fixed
    {
        bool singleLine;
        InputType input;
        int32_t keyboard;
        CharacterValidation validation;
    };
    // The keyboard numbers are passed on unchanged in the request that opens the keyboard.
    Fixed fixed{};
    switch (m_ContentType)
    {
    case ContentType::Standard:
        fixed = {false, InputType::Standard, 0, CharacterValidation::None};
        break;
    case ContentType::Autocorrected:
        fixed = {false, InputType::AutoCorrect, 0, CharacterValidation::None};
        break;
    case ContentType::IntegerNumber:
        fixed = {true, InputType::Standard, 4, CharacterValidation::Integer};
        break;
    case ContentType::DecimalNumber:
        fixed = {true, InputType::Standard, 2, CharacterValidation::Decimal};
        break;
    case ContentType::Alphanumeric:
        fixed = {true, InputType::Standard, 1, CharacterValidation::Alphanumeric};
        break;
    case ContentType::Name:
        fixed = {true, InputType::Standard, 0, CharacterValidation::Name};
        break;
    case ContentType::EmailAddress:
        fixed = {true, InputType::Standard, 7, CharacterValidation::EmailAddress};
        break;
    case ContentType::Password:
        fixed = {true, InputType::Password, 0, CharacterValidation::None};
        break;
    case ContentType::Pin:
        fixed = {true, InputType::Password, 4, CharacterValidation::Integer};
        break;
    default:
        return; // Custom: everything stays as it is
    }
    // Only the single-line types touch the line type; Standard and Autocorrected keep whatever was
    // chosen.
    if (fixed.singleLine)
        m_LineType = LineType::SingleLine;
    m_InputType = fixed.input;
    m_KeyboardType = fixed.keyboard;
    m_CharacterValidation = fixed.validation;
}

// The recursion ends here: set_contentType calls EnforceContentType, which changes nothing for
// Custom.
void InputField::SetToCustom()
{
    if (m_ContentType != ContentType::Custom)
        set_contentType(ContentType::Custom);
}

void InputField::SetToCustomIfContentTypeIsNot(ContentType a, ContentType b)
{
    if (m_ContentType == ContentType::Custom || m_ContentType == a || m_ContentType == b)
        return;
    SetToCustom();
}

// Returns the character to insert, possibly in another case, or 0 to refuse it. Without a
// validation, or on a field that is not enabled, every character passes unchanged.
char16_t InputField::Validate(const std::u16string& text, int pos, char16_t ch) const
{
    if (m_CharacterValidation == CharacterValidation::None || !enabled())
        return ch;
    const int length = static_cast<int>(text.size());
    switch (m_CharacterValidation)
    {
    case CharacterValidation::Integer:
    case CharacterValidation::Decimal:
    {
        // Nothing goes in front of a sign.
        if (pos == 0 && length > 0 && text[0] == u'-')
            return 0;
        if (ch >= u'0' && ch <= u'9')
            return ch;
        // A sign is accepted at position 0, or when either end of the selection is at 0.
        if (ch == u'-')
            return pos == 0 || caretPositionInternal() == 0 || caretSelectPositionInternal() == 0 ? ch : 0;
        // One decimal point per text: a second one after "1.5" is refused.
        if (ch == u'.' && m_CharacterValidation == CharacterValidation::Decimal)
            return text.find(u'.') == std::u16string::npos ? ch : 0;
        return 0;
    }
    case CharacterValidation::Alphanumeric:
        return IsAsciiLetterOrDigit(ch) ? ch : 0;
    case CharacterValidation::Name:
    {
        // When appending, pos equals the length, so both reads clamp to the last character: for
        // "Ann" at 3, prev and next are both 'n'. In an empty text prev counts as a space, which
        // makes the first letter a capital and refuses a leading space or apostrophe.
        const char16_t prev = CharAtClamped(text, pos, u' ');
        const char16_t next = CharAtClamped(text, pos + 1, u'\n');
        if (IsLetter(ch))
        {
            // Words start with a capital and go on in lower case, but a capital after an
            // apostrophe stays. Typed in order, "o'BRIEN" becomes "O'Brien".
            if (IsLower(ch) && prev == u' ')
                return CaseForm(ch, towupper_l(static_cast<wint_t>(ch), LetterLocale()));
            if (IsUpper(ch) && prev != u' ' && prev != u'\'')
                return CaseForm(ch, towlower_l(static_cast<wint_t>(ch), LetterLocale()));
            return ch;
        }
        // At most one apostrophe per text, and not directly after a space.
        if (ch == u'\'')
            return prev != u' ' && prev != u'\'' && next != u'\'' && text.find(u'\'') == std::u16string::npos ? ch : 0;
        if (ch == u' ')
            return prev != u' ' && prev != u'\'' && next != u' ' && next != u'\'' ? ch : 0;
        return 0;
    }
    case CharacterValidation::EmailAddress:
    {
        if (IsAsciiLetterOrDigit(ch))
            return ch;
        if (ch == u'@')
            return text.find(u'@') == std::u16string::npos ? ch : 0;
        if (kEmailSpecialCharacters.find(ch) != std::u16string_view::npos)
            return ch;
        if (ch == u'.')
        {
            // Two dots may not touch: after "a." another dot is refused, since the clamped read
            // finds the last one.
            const char16_t at = CharAtClamped(text, pos, u' ');
            if (text.empty())
                return at != u'.' ? ch : 0;
            const char16_t after = CharAtClamped(text, pos + 1, u' ');
            return at != u'.' && after != u'.' ? ch : 0;
        }
        return 0;
    }
    default:
        return 0;
    }
}

void InputField::SendOnValueChanged()
{
    m_OnValueChanged.Invoke(text());
}

void InputField::SendOnEndEdit()
{
    m_OnEndEdit.Invoke(m_Text);
}

// Listeners run before the label is refreshed, so a text they change is the one the label ends up
// showing.
void InputField::SendOnValueChangedAndUpdateLabel()
{
    SendOnValueChanged();
    UpdateLabel();
}

void InputField::MarkGeometryAsDirty()
{
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(this);
}

void InputField::WatchLabel()
{
    // Dropping the old registrations first keeps a repeated call from registering twice.
    // m_WatchedLabel remembers where the callbacks live, independently of m_TextComponent.
    StopWatchingLabel();
    if (m_TextComponent == nullptr)
        return;
    m_WatchedLabel = m_TextComponent;
    m_MarkGeometryCallback = m_WatchedLabel->RegisterDirtyVerticesCallback([this] { MarkGeometryAsDirty(); });
    m_UpdateLabelCallback = m_WatchedLabel->RegisterDirtyVerticesCallback([this] { UpdateLabel(); });
}

void InputField::StopWatchingLabel()
{
    // With nothing watched this does nothing, so OnDisable and the destructor may both call it.
    if (m_WatchedLabel == nullptr)
        return;
    m_WatchedLabel->UnregisterDirtyVerticesCallback(m_MarkGeometryCallback);
    m_WatchedLabel->UnregisterDirtyVerticesCallback(m_UpdateLabelCallback);
    m_WatchedLabel = nullptr;
}

void InputField::ActivateInputField()
{
    if (m_TextComponent == nullptr || !m_TextComponent->hasFont() || !IsActive() || !IsInteractable())
        return;
    // A focused field whose keyboard went inactive gets that keyboard back with the current text;
    // no new session is needed for this.
    if (isFocused() && m_Keyboard != nullptr && !m_Keyboard->active())
    {
        m_Keyboard->set_active(true);
        m_Keyboard->set_text(m_Text);
    }
    m_ShouldActivateNextUpdate = true;
}

void InputField::ActivateInputFieldInternal()
{
    // The field must be the selected object before the session starts, because text() reads the
    // keyboard only for the selected one.
    if (EventSystem* system = EventSystem::current(); system != nullptr)
        if (system->currentSelectedGameObject() != &gameObject())
            system->SetSelectedGameObject(&gameObject());
    InputFieldServices& services = InputFieldServices::current();
    if (services.keyboardInUse)
    {
        if (services.setKeyboardHideInput)
            services.setKeyboardHideInput(shouldHideMobileInput());
        OnScreenKeyboard::OpenRequest request;
        request.text = m_Text;
        request.keyboardType = m_KeyboardType;
        request.multiline = multiLine();
        // A password field asks for secure entry and leaves autocorrection at the request's
        // default.
        if (m_InputType == InputType::Password)
            request.secure = true;
        else
            request.autocorrection = m_InputType == InputType::AutoCorrect;
        if (services.openKeyboard)
            m_Keyboard = services.openKeyboard(request);
        // With an on-screen keyboard the caret goes to the end; without one the whole text is
        // selected, so typing replaces it.
        MoveTextEnd(false);
    }
    else
    {
        SelectAll(); // OnFocus
    }
    m_AllowInput = true;
    // This is the text a cancel brings back, so it is taken at the start of each session, along
    // with clearing the previous cancel mark.
    m_TextBeforeEdit = text();
    m_WasCanceled = false;
    SetCaretVisible();
    UpdateLabel();
}

void InputField::DeactivateInputField()
{
    if (!m_AllowInput)
        return;
    m_HasDoneFocusTransition = false;
    // Cleared before any listener runs, so a nested call from one of them returns at the check
    // above.
    m_AllowInput = false;
    if (m_TextComponent != nullptr && IsInteractable())
    {
        // The earlier text is put back before the end-edit event, so its listeners receive the
        // restored text and not the abandoned one.
        if (m_WasCanceled)
            set_text(m_TextBeforeEdit);
        if (m_Keyboard != nullptr)
        {
            m_Keyboard->set_active(false);
            m_Keyboard.reset();
        }
        m_CaretPosition = m_CaretSelectPosition = 0;
        SendOnEndEdit();
    }
    MarkGeometryAsDirty();
}

void InputField::LateUpdate()
{
    if (m_ShouldActivateNextUpdate)
    {
        // Cleared before activating; a request made while the field is already focused is simply
        // dropped.
        m_ShouldActivateNextUpdate = false;
        if (!isFocused())
        {
            ActivateInputFieldInternal();
            return;
        }
    }
    if (!InputFieldServices::current().keyboardInUse || !isFocused())
        return;
    AssignPositioningIfNeeded();
    // A keyboard that closed by itself still holds the last text, which is taken over unless the
    // field is read-only. The cancel mark must be set before OnDeselect, whose deactivation reads
    // it.
    if (m_Keyboard == nullptr || !m_Keyboard->active())
    {
        if (m_Keyboard != nullptr)
        {
            if (!m_ReadOnly)
                set_text(m_Keyboard->text());
            if (m_Keyboard->wasCanceled())
                m_WasCanceled = true;
        }
        BaseEventData none(EventSystem::current());
        OnDeselect(none);
        return;
    }
    const std::u16string val = m_Keyboard->text();
    if (val != m_Text)
    {
        if (m_ReadOnly)
        {
            m_Keyboard->set_text(m_Text);
        }
        else
        {
            // The text is rebuilt from nothing, each character checked against those already
            // accepted. With Integer validation "1a2" becomes "12": 'a' yields 0 and is skipped,
            // and the keyboard is then corrected because its text differs.
            m_Text.clear();
            for (char16_t ch : val)
            {
                // A carriage return and character 3 both count as a line break.
                if (ch == u'\r' || ch == 3)
                    ch = u'\n';
                // A custom validator replaces the built-in validation; the two are not combined.
                if (onValidateInput)
                    ch = onValidateInput(m_Text, static_cast<int>(m_Text.size()), ch);
                else if (m_CharacterValidation != CharacterValidation::None)
                    ch = Validate(m_Text, static_cast<int>(m_Text.size()), ch);
                // Here a line break submits: "ab", a break and "cd" leave "ab", and what follows
                // the break is dropped.
                if (m_LineType == LineType::MultiLineSubmit && ch == u'\n')
                {
                    m_Keyboard->set_text(m_Text);
                    BaseEventData none(EventSystem::current());
                    OnDeselect(none);
                    return;
                }
                if (ch != 0)
                    m_Text.push_back(ch);
            }
            // Cut after validation, so refused characters do not use up the limit: a limit of 3
            // turns "12345" into "123".
            if (m_CharacterLimit > 0 && static_cast<int>(m_Text.size()) > m_CharacterLimit)
                m_Text.resize(static_cast<size_t>(m_CharacterLimit));
            m_CaretPosition = m_CaretSelectPosition = static_cast<int>(m_Text.size());
            if (m_Text != val)
                m_Keyboard->set_text(m_Text);
            SendOnValueChangedAndUpdateLabel();
        }
    }
    if (m_Keyboard->done())
    {
        // As above, the cancel has to be known before OnDeselect ends the session.
        if (m_Keyboard->wasCanceled())
            m_WasCanceled = true;
        BaseEventData none(EventSystem::current());
        OnDeselect(none);
    }
}

void InputField::OnSelect(BaseEventData& eventData)
{
    Selectable::OnSelect(eventData);
    // Selecting activates editing on every platform but one.
    if (InputFieldServices::current().platformCode != 31)
        ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& eventData)
{
    // Deactivating first clears m_HasDoneFocusTransition, so a state the base class then applies
    // is no longer forced to Highlighted.
    DeactivateInputField();
    Selectable::OnDeselect(eventData);
}

void InputField::OnPointerClick(PointerEventData& eventData)
{
    if (eventData.button != InputButton::Left)
        return;
    ActivateInputField();
}

void InputField::OnSubmit(BaseEventData&)
{
    // An editing field ignores submit; otherwise the session starts at the next LateUpdate.
    if (!IsActive() || !IsInteractable() || isFocused())
        return;
    m_ShouldActivateNextUpdate = true;
}

void InputField::ApplyStateVisuals(InteractionState state, bool instant)
{
    // The first press is drawn as Pressed and sets the flag; from then on every state is drawn as
    // Highlighted until the field is deactivated.
    if (m_HasDoneFocusTransition)
        state = InteractionState::Highlighted;
    else if (state == InteractionState::Pressed)
        m_HasDoneFocusTransition = true;
    Selectable::ApplyStateVisuals(state, instant);
}

void InputField::OnEnable()
{
    Selectable::OnEnable();
    m_DrawStart = 0;
    m_DrawEnd = static_cast<int>(m_Text.size());
    // Comes before the test of caretRenderer, so that a caret destroyed meanwhile is not used.
    ForgetDestroyedCaret();
    if (caretRenderer != nullptr)
        UseCaretMaterial();
    if (m_TextComponent != nullptr)
    {
        WatchLabel();
        UpdateLabel();
    }
}

void InputField::OnDisable()
{
    // Disabling lets go of the blink, which ends at its next step (the field
    // loses its focus below), and the next activation starts a new one. The
    // drag outside the text runs on until its press ends.
    m_Blinking = false;
    DeactivateInputField();
    StopWatchingLabel();
    // Must follow DeactivateInputField, which can register the field for a rebuild again through
    // MarkGeometryAsDirty.
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(this);
    ForgetDestroyedCaret();
    if (caretRenderer != nullptr)
        caretRenderer->Clear();
    Selectable::OnDisable();
}

// Both coroutines end with the field's object deactivated (or the field
// destroyed).
void InputField::StopCoroutines()
{
    // The address of m_Blinking serves as the blink task's owner, so it can be stopped apart from
    // the field's other tasks. The flags are reset too, since stopped tasks no longer do it
    // themselves.
    FrameTasks::StopAll(&m_Blinking);
    m_Blinking = false;
    FrameTasks::StopAll(this);
    m_DragCoroutineRunning = false;
}
}
