// InputField: a selectable for entering one or several lines of text. Its
// content type fixes line type, input type, keyboard and validation;
// characters are validated one by one as they arrive (from the on-screen
// keyboard, which is in use on this system, or typed in place), the
// character limit is enforced, and the label shows the part of the text
// around the caret, masked for a password. Hardware keys move the caret,
// select, delete and use the clipboard; the copy and cut of a password
// field put nothing on the clipboard.
#pragma once

#include <string>

#include "scripts/ui/CanvasUpdateRegistry.h"
#include "scripts/ui/Graphic.h"
#include "scripts/ui/InputFieldText.h"
#include "scripts/ui/Selectable.h"
#include "scripts/ui/UIEvent.h"

namespace KovexEngine::UI
{
class Graphic;

class InputField : public Selectable,
                   public IUpdateSelectedHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IPointerClickHandler,
                   public ISubmitHandler,
                   public ICanvasElement
{
public:
    enum class ContentType : int32_t
    {
        Standard = 0,
        Autocorrected = 1,
        IntegerNumber = 2,
        DecimalNumber = 3,
        Alphanumeric = 4,
        Name = 5,
        EmailAddress = 6,
        Password = 7,
        Pin = 8,
        Custom = 9,
    };
    enum class InputType : int32_t
    {
        Standard = 0,
        AutoCorrect = 1,
        Password = 2,
    };
    enum class LineType : int32_t
    {
        SingleLine = 0,
        MultiLineSubmit = 1,
        MultiLineNewline = 2,
    };
    enum class CharacterValidation : int32_t
    {
        None = 0,
        Integer = 1,
        Decimal = 2,
        Alphanumeric = 3,
        Name = 4,
        EmailAddress = 5,
    };
    enum class EditState : int32_t
    {
        Continue = 0,
        Finish = 1,
    };
    using EndEditEvent = UIEvent<std::u16string>;
    using ValueChangedEvent = UIEvent<std::u16string>;
    // (text, index, added character) → the character to insert, 0 for none.
    using ValidateInputHandler = std::function<char16_t(const std::u16string&, int, char16_t)>;

    explicit InputField(UIGameObject& gameObject) : Selectable(gameObject) {}

    std::u16string text() const;
    void set_text(const std::u16string& value);
    InputFieldLabel* textComponent() const { return m_TextComponent; }
    void set_textComponent(InputFieldLabel* value);
    Graphic* placeholder() const { return m_Placeholder; }
    void set_placeholder(Graphic* value) { m_Placeholder = value; }
    ContentType contentType() const { return m_ContentType; }
    void set_contentType(ContentType value);
    LineType lineType() const { return m_LineType; }
    void set_lineType(LineType value);
    InputType inputType() const { return m_InputType; }
    void set_inputType(InputType value);
    int32_t keyboardType() const { return m_KeyboardType; }
    void set_keyboardType(int32_t value);
    CharacterValidation characterValidation() const { return m_CharacterValidation; }
    void set_characterValidation(CharacterValidation value);
    int characterLimit() const { return m_CharacterLimit; }
    void set_characterLimit(int value);
    char16_t asteriskChar() const { return m_AsteriskChar; }
    void set_asteriskChar(char16_t value);
    bool readOnly() const { return m_ReadOnly; }
    void set_readOnly(bool value) { m_ReadOnly = value; }
    float caretBlinkRate() const { return m_CaretBlinkRate; }
    void set_caretBlinkRate(float value);
    bool shouldHideMobileInput() const;
    void set_shouldHideMobileInput(bool value) { m_HideMobileInput = value; }
    EndEditEvent& onEndEdit() { return m_OnEndEdit; }
    ValueChangedEvent& onValueChanged() { return m_OnValueChanged; }
    ValidateInputHandler onValidateInput;

    bool isFocused() const { return m_AllowInput; }
    bool wasCanceled() const { return m_WasCanceled; }
    bool multiLine() const { return m_LineType != LineType::SingleLine; }
    bool caretVisible() const { return m_CaretVisible; }
    int caretPosition() const { return caretSelectPositionInternal(); }
    void set_caretPosition(int value);
    int selectionAnchorPosition() const { return caretPositionInternal(); }
    void set_selectionAnchorPosition(int value);
    int selectionFocusPosition() const { return caretSelectPositionInternal(); }
    void set_selectionFocusPosition(int value);
    int drawStart() const { return m_DrawStart; }
    int drawEnd() const { return m_DrawEnd; }
    OnScreenKeyboard* keyboard() const { return m_Keyboard.get(); }
    static std::u16string& clipboard() { return InputFieldServices::current().clipboard; }

    void ActivateInputField();
    void DeactivateInputField();
    void ForceLabelUpdate() { UpdateLabel(); }
    char16_t Validate(const std::u16string& text, int pos, char16_t ch) const;
    void LateUpdate();

    // Editing and navigation.
    EditState KeyPressed(const KeyEvent& event);
    void ProcessEvent(const KeyEvent& event) { KeyPressed(event); }
    virtual void Append(const std::u16string& input);
    virtual void Append(char16_t input);
    std::u16string GetSelectedString() const;
    void SelectAll();
    void MoveTextStart(bool shift);
    void MoveTextEnd(bool shift);

    // Display.
    void UpdateLabel();
    void SetCaretVisible();

    void OnSelect(BaseEventData& eventData) override;
    void OnDeselect(BaseEventData& eventData) override;
    void OnPointerClick(PointerEventData& eventData) override;
    void OnSubmit(BaseEventData& eventData) override;
    void OnPointerDown(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    void OnUpdateSelected(BaseEventData& eventData) override;

    void OnEnable() override;
    void OnDisable() override;
    void StopCoroutines() override;
    ~InputField() override;

    // The canvas renderer of the caret object, which sits behind the label;
    // made by CreateCaretObject on first use, or given by the owner.
    CanvasRendererTarget* caretRenderer = nullptr;
    Color caretColor() const;
    void set_caretColor(Color value);
    void set_customCaretColor(bool value);
    Color selectionColor() const { return m_SelectionColor; }
    void set_selectionColor(Color value);
    int caretWidth() const { return m_CaretWidth; }
    void set_caretWidth(int value);
    // Refills the caret or selection mesh.
    void UpdateGeometry();

    // ICanvasElement: the caret's geometry is rebuilt at LatePreRender.
    void Rebuild(CanvasUpdate stage) override;
    int TransformDepth() const override { return 0; }
    void LayoutComplete() override {}
    void GraphicUpdateComplete() override {}
    bool IsDestroyed() const override { return SceneComponent::IsDestroyed(); }
    bool IsAliveEngineObject() const override { return !SceneComponent::IsDestroyed(); }
    std::string Describe() const override { return gameObject().name; }

protected:
    void ApplyStateVisuals(InteractionState state, bool instant) override;

    // The caret object behind the label, made where the field has a scene to
    // make it in: its renderer, which the field keeps, or none.
    virtual CanvasRendererTarget* CreateCaretObject() { return nullptr; }
    // Drops caretRenderer when the object behind it is gone, which counts
    // as none.
    virtual void ForgetDestroyedCaret() {}
    // The material the caret is drawn with (with the white texture).
    virtual Object* caretMaterial() const { return nullptr; }
    // Keeps the caret object's rect identical to the label's.
    virtual void AssignPositioningIfNeeded() {}

private:
    int compositionLength() const;
    int caretPositionInternal() const { return m_CaretPosition + compositionLength(); }
    int caretSelectPositionInternal() const { return m_CaretSelectPosition + compositionLength(); }
    void set_caretPositionInternal(int value);
    void set_caretSelectPositionInternal(int value);
    int ClampPos(int pos) const;
    bool hasSelection() const { return caretPositionInternal() != caretSelectPositionInternal(); }

    void EnforceContentType();
    void SetToCustom();
    void SetToCustomIfContentTypeIsNot(ContentType a, ContentType b);
    void SendOnValueChanged();
    void SendOnEndEdit();
    void SendOnValueChangedAndUpdateLabel();
    void MarkGeometryAsDirty();
    // While enabled the field redraws its caret and label whenever its
    // text component is redrawn.
    void WatchLabel();
    void StopWatchingLabel();
    void ActivateInputFieldInternal();
    void SetCaretActive();
    void UseCaretMaterial();
    bool InPlaceEditing() const { return !InputFieldServices::current().keyboardInUse; }

    void Insert(char16_t ch);
    void Delete();
    void Backspace();
    void DeleteForward();
    void MoveLeft(bool shift, bool word);
    void MoveRight(bool shift, bool word);
    void MoveUp(bool shift, bool toFirst);
    void MoveDown(bool shift, bool toLast);
    void MoveSelectionEndTo(int target, bool shift);
    void CollapseSelectionTo(int position);
    int FindNextWordBegin() const;
    int FindPrevWordBegin() const;
    bool IsValidChar(char16_t ch) const;
    int LineUpCharacterPosition(int pos, bool toFirst);
    int LineDownCharacterPosition(int pos, bool toLast);
    bool MayDrag(const PointerEventData& eventData) const;
    // Moves the selection towards the pointer while a drag stays outside the text.
    void StartDragOutsideText(const PointerEventData& eventData);
    // The pointer's data while it still drags this field, else none.
    const PointerEventData* DraggingPointer(int pointerId, const EventSystem* system) const;
    int GetCharacterIndexFromPosition(Vector2 pos) const;
    int GetUnclampedCharacterLineFromPosition(Vector2 pos, const InputTextLayout& gen) const;

    void SetDrawRangeToContainCaretPosition(int caretPos);
    void OnFillVBO(MeshStreams& mesh);
    void GenerateCaret(VertexHelper& vh, Vector2 offset);
    void GenerateSelectionHighlight(VertexHelper& vh, Vector2 offset);

    InputFieldLabel* m_TextComponent = nullptr;
    Graphic* m_Placeholder = nullptr;
    ContentType m_ContentType = ContentType::Standard;
    InputType m_InputType = InputType::Standard;
    char16_t m_AsteriskChar = u'*';
    int32_t m_KeyboardType = 0;
    LineType m_LineType = LineType::SingleLine;
    bool m_HideMobileInput = false;
    CharacterValidation m_CharacterValidation = CharacterValidation::None;
    int m_CharacterLimit = 0;
    EndEditEvent m_OnEndEdit;
    ValueChangedEvent m_OnValueChanged;
    std::u16string m_Text;
    Color m_CaretColor{50.0f / 255, 50.0f / 255, 50.0f / 255, 1};
    bool m_CustomCaretColor = false;
    Color m_SelectionColor{168.0f / 255, 206.0f / 255, 1, 192.0f / 255};
    float m_CaretBlinkRate = 0.85f;
    int m_CaretWidth = 1;
    bool m_ReadOnly = false;

    std::unique_ptr<OnScreenKeyboard> m_Keyboard;
    InputTextLayout m_InputTextCache;
    bool m_PreventFontCallback = false;
    InputFieldLabel* m_WatchedLabel = nullptr; // the label the two callbacks below are registered with
    uint64_t m_MarkGeometryCallback = 0, m_UpdateLabelCallback = 0;
    bool m_AllowInput = false;
    bool m_ShouldActivateNextUpdate = false;
    bool m_UpdateDrag = false;
    bool m_DragPositionOutOfBounds = false;
    bool m_CaretVisible = false;
    bool m_Blinking = false;
    float m_BlinkStartTime = 0;
    int m_CaretPosition = 0;
    int m_CaretSelectPosition = 0;
    int m_DrawStart = 0;
    int m_DrawEnd = 0;
    bool m_DragCoroutineRunning = false;
    std::u16string m_TextBeforeEdit;
    bool m_WasCanceled = false;
    bool m_HasDoneFocusTransition = false;
};
}
