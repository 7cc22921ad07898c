/*
 * Connects the stored input field component of the engine to the InputField logic that does the
 * editing. Registration ties the component's class to MakeInputField, which builds the logic and
 * hooks up its events, and to FillInputField, which copies the stored settings in; edits travel
 * back through the event listeners into the stored text. The logic reaches the scene only through
 * adapters defined here: a label over the Text component, a keyboard wrapper, a caret renderer and
 * a table of service functions. Engine objects may die before their adapters, so the adapters test
 * with Alive and fall back to neutral values.
 */
#include "scripts/ui/InputFieldComponents.h"

#include <cmath>
#include <utility>

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/Layout.h"
#include "platform/zarvik/StringText.h"
#include "platform/zarvik/Zarvik.h"
#include "scripts/engine/Canvas.h"
#include "scripts/engine/Rendering.h"
#include "scripts/engine/EngineClasses.h"
#include "scripts/engine/Font.h"
#include "scripts/engine/Input.h"
#include "scripts/engine/Logging.h"
#include "scripts/engine/RectTransform.h"
#include "scripts/engine/Screen.bindings.h"
#include "scripts/engine/Services.h"
#include "scripts/ui/EngineScene.h"
#include "scripts/ui/EngineTextGenerator.h"
#include "scripts/ui/GraphicComponents.h"
#include "scripts/ui/InputFieldCaret.h"
#include "scripts/ui/SelectableComponents.h"
#include "scripts/ui/Text.h"
#include "scripts/ui/ValueEvents.h"

namespace KovexEngine::UI
{
namespace
{
ZarvikString* ManagedText(const std::u16string& text)
{
    // The length is passed in UTF-16 units, so a zero character inside the text doesn't end it,
    // and a character outside the basic plane counts as two.
    return zarvik_string_new_utf16(text.data(), static_cast<int32_t>(text.size()));
}

// The engine's keyboard object, kept from the collector while the field
// holds it.
class EngineKeyboard : public OnScreenKeyboard
{
public:
    explicit EngineKeyboard(TouchScreenKeyboard* keyboard) : m_Handle(zarvik_gchandle_new(keyboard, false)) {}
    ~EngineKeyboard() override { zarvik_gchandle_free(m_Handle); }
    // A copy would free the same collector handle a second time in its destructor, so the wrapper
    // can be neither copied nor assigned.
    EngineKeyboard(const EngineKeyboard&) = delete;
    EngineKeyboard& operator=(const EngineKeyboard&) = delete;

    std::u16string text() const override { return Utf16Of(TouchScreenKeyboard_get_text(keyboard(), nullptr)); }
    void set_text(const std::u16string& value) override
    {
        TouchScreenKeyboard_set_text(keyboard(), ManagedText(value), nullptr);
    }
    bool active() const override { return TouchScreenKeyboard_get_active(keyboard(), nullptr); }
    void set_active(bool value) override { TouchScreenKeyboard_set_active(keyboard(), value, nullptr); }
    bool done() const override { return TouchScreenKeyboard_get_done(keyboard(), nullptr); }
    bool wasCanceled() const override { return TouchScreenKeyboard_get_wasCanceled(keyboard(), nullptr); }

private:
    TouchScreenKeyboard* keyboard() const
    {
        return reinterpret_cast<TouchScreenKeyboard*>(zarvik_gchandle_get_target(m_Handle));
    }
    uint32_t m_Handle;
};

// The field's events raise the stored ones with the text, and the text the
// field holds goes back into the stored field, so the next enable reads it.
void ConnectEvents(InputField& field, InputFieldObject& stored)
{
    // Both pointers are captured raw. The field owns the events that hold these listeners, so the
    // logic pointer lasts as long as they do; the stored object must outlive the field.
    InputFieldObject* object = &stored;
    const auto raise = [](GenericScriptEvent* event, const std::u16string& value)
    {
        if (event == nullptr)
            return;
        ZarvikObject* argument = reinterpret_cast<ZarvikObject*>(ManagedText(value));
        GenericScriptEvent_Invoke(event, &argument, 1);
    };
    InputField* logic = &field;
    field.onValueChanged().AddListener(
        [object, logic, raise](const std::u16string& value)
        {
            // Stored before the event is raised, so a script handler that reads the component's
            // text already finds the new one. This happens even when the stored event is null and
            // nothing is raised.
            object->m_Text = ManagedText(logic->text());
            raise(object->m_OnValueChanged, value);
        });
    field.onEndEdit().AddListener(
        [object, logic, raise](const std::u16string& value)
        {
            object->m_Text = ManagedText(logic->text());
            raise(object->m_OnEndEdit, value);
        });
}

// A bound field owns its label, and its caret object's renderer once the
// field has made it.
class BoundInputField : public InputField
{
public:
    BoundInputField(UIGameObject& mirror, InputFieldObject& stored) : InputField(mirror), m_Stored(&stored) {}
    // The body runs before m_Label is destroyed, so the base class lets go of the label while it
    // still exists. Without this, the base destructor would run with a pointer to a freed label.
    ~BoundInputField() override { set_textComponent(nullptr); }
    void UseLabel(TextObject* text)
    {
        // The same component keeps its wrapper, so filling the field again doesn't throw away the
        // label or its layout generator.
        if (m_Label != nullptr && m_Label->component() == text)
            return;
        // Detached before the assignment below, which destroys the old wrapper that the base class
        // would otherwise still point to.
        set_textComponent(nullptr);
        m_Label = text != nullptr ? std::make_unique<EngineTextLabel>(text) : nullptr;
        set_textComponent(m_Label.get());
    }

protected:
    CanvasRendererTarget* CreateCaretObject() override
    {
        if (m_Label == nullptr)
            return nullptr;
        m_Caret = MakeCaretObject(m_Stored, m_Label->component());
        if (!Alive(m_Caret.renderer))
            return nullptr;
        // The white texture is shared by the graphics and is fetched only when none is alive; the
        // caret's mesh is drawn with it.
        if (!Alive(Graphic::whiteTexture()))
            Graphic::whiteTexture() = Texture2D_get_whiteTexture(nullptr, nullptr);
        // This class keeps ownership and the base class gets a bare pointer, which
        // ForgetDestroyedCaret has to clear before the renderer wrapper goes.
        m_CaretRenderer = std::make_unique<EngineCanvasRenderer>(m_Caret.renderer);
        return m_CaretRenderer.get();
    }
    void ForgetDestroyedCaret() override
    {
        // Testing m_CaretRenderer first limits this to a caret made here: a renderer that the
        // owner assigned to caretRenderer leaves it null and is not dropped. After the reset, the
        // field counts as having no caret object, so a new one can be made.
        if (m_CaretRenderer != nullptr && !Alive(m_Caret.renderer))
        {
            caretRenderer = nullptr;
            m_CaretRenderer.reset();
            m_Caret = EngineCaret{};
        }
    }
    Object* caretMaterial() const override { return Canvas_GetDefaultCanvasMaterial(nullptr, nullptr); }
    void AssignPositioningIfNeeded() override
    {
        // Before the caret object exists its rect is null, and FollowLabelRect returns without
        // doing anything.
        if (m_Label != nullptr)
            FollowLabelRect(m_Caret.rect, m_Label->component());
    }

private:
    InputFieldObject* m_Stored;
    std::unique_ptr<EngineTextLabel> m_Label;
    EngineCaret m_Caret;
    std::unique_ptr<EngineCanvasRenderer> m_CaretRenderer;
};

std::unique_ptr<Selectable> MakeInputField(UIGameObject& mirror, SelectableObject& stored)
{
    // Runs for each field made. It assigns the same shared table again, so repeating it does no
    // harm, and the services are in place before the field can use them.
    UseEngineInputFieldServices();
    auto field = std::make_unique<BoundInputField>(mirror, static_cast<InputFieldObject&>(stored));
    // Done once, at creation. In FillInputField a second fill would add the listeners again and
    // raise every script event twice.
    ConnectEvents(*field, static_cast<InputFieldObject&>(stored));
    return field;
}

// The settings are read with the content type first, so that a stored
// field whose settings match its content type keeps them all, and one of
// a custom type takes each as stored.
void FillInputField(SelectableObject& stored, Selectable& logic)
{
    auto& object = static_cast<InputFieldObject&>(stored);
    auto& field = static_cast<BoundInputField&>(logic);
    // A destroyed component is passed as null, so the field never holds a label or placeholder
    // whose engine object was already gone at this point.
    field.UseLabel(Alive(object.m_TextComponent) ? object.m_TextComponent : nullptr);
    field.set_placeholder(Alive(object.m_Placeholder) ? GraphicOf(object.m_Placeholder) : nullptr);
    field.set_contentType(static_cast<InputField::ContentType>(object.m_ContentType));
    field.set_lineType(static_cast<InputField::LineType>(object.m_LineType));
    field.set_inputType(static_cast<InputField::InputType>(object.m_InputType));
    field.set_keyboardType(object.m_KeyboardType);
    field.set_characterValidation(static_cast<InputField::CharacterValidation>(object.m_CharacterValidation));
    field.set_characterLimit(object.m_CharacterLimit);
    field.set_asteriskChar(object.m_AsteriskChar);
    field.set_shouldHideMobileInput(object.m_HideMobileInput);
    field.set_caretColor(object.m_CaretColor);
    // Written after the colour, so the stored flag has the last word whatever setting a colour
    // does to it.
    field.set_customCaretColor(object.m_CustomCaretColor);
    field.set_selectionColor(object.m_SelectionColor);
    field.set_caretBlinkRate(object.m_CaretBlinkRate);
    field.set_caretWidth(object.m_CaretWidth);
    field.set_readOnly(object.m_ReadOnly);
    // The text goes in last, when the label, character limit, line type and validation are all
    // set.
    field.set_text(Utf16Of(object.m_Text));
}

void InputField_LateUpdate(InputFieldObject* self, const ZarvikMethod*)
{
    if (self->m_Peer == nullptr || !Behaviour_get_isActiveAndEnabled(self, nullptr))
        return;
    // The mirrors are brought up to date before the logic runs, because it works from mirrored
    // scene data such as the label's rect.
    SyncMirrors();
    PeerLogic<InputField>(self->m_Peer)->LateUpdate();
}
}

std::u16string Utf16Of(ZarvikString* text)
{
    // A null string reads as empty text, so callers need no check of their own.
    return text != nullptr ? std::u16string(text->chars, size_t(text->length)) : std::u16string();
}

std::string Utf8Of(const std::u16string& text)
{
    // Converts by way of a managed string, so each call allocates one on the collected heap.
    return zarvik::Utf8Of(ManagedText(text));
}

// The label has a layout generator of its own, apart from the Text's cached one, so Layout can
// measure any string without disturbing what is on screen.
EngineTextLabel::EngineTextLabel(TextObject* component)
    : m_Component(component), m_Layout(std::make_unique<EngineTextGenerator>(50))
{
}

EngineTextLabel::~EngineTextLabel() = default;

Text* EngineTextLabel::logic() const
{
    // Looked up on every call and not kept, so a destroyed Text gives null at once. Callers must
    // expect that; they answer with an empty rect, a scale of 1 or the like.
    return Alive(m_Component) ? dynamic_cast<Text*>(GraphicOf(m_Component)) : nullptr;
}

bool EngineTextLabel::hasFont() const
{
    Text* text = logic();
    return text != nullptr && Alive(text->font());
}

void EngineTextLabel::SetText(const std::u16string& shown)
{
    if (Text* text = logic())
        text->set_text(Utf8Of(shown));
}

Rect EngineTextLabel::rect() const
{
    Text* text = logic();
    return text != nullptr ? text->host.rect : Rect{0, 0, 0, 0};
}

Color EngineTextLabel::color() const
{
    Text* text = logic();
    return text != nullptr ? text->m_Color : InputFieldLabel::color();
}

// The fraction of a pixel of the text's anchor point, as its canvas snaps
// it, together with the rect's size to that point.
Vector2 EngineTextLabel::meshPixelOffset() const
{
    Text* text = logic();
    if (text == nullptr)
        return {0, 0};
    const Rect r = text->host.rect;
    const Vector2 pivot = Text::GetTextAnchorPivot(text->fontData().m_Alignment);
    const Vector2 toPivot{r.width * pivot.x, r.height * pivot.y};
    const Vector2 anchor{r.x + toPivot.x, r.y + toPivot.y};
    const Vector2 snapped = text->PixelAdjustPoint(anchor);
    // Example: a rect at {-80.3, -15} sized {160.6, 30} with pivot {0, 1} has its anchor at
    // {-80.3, 15}. If that snaps to {-80, 15}, the sum is {0.3, 30}, and the two lines below
    // reduce it to {0.3, 0}.
    Vector2 offset{snapped.x - anchor.x + toPivot.x, snapped.y - anchor.y + toPivot.y};
    // Subtracts the nearest whole number, leaving a value from -0.5 up to but not including 0.5:
    // 0.7 becomes -0.3, and 0.5 becomes -0.5.
    offset.x -= std::floor(0.5f + offset.x);
    offset.y -= std::floor(0.5f + offset.y);
    return offset;
}

// Through the canvas's camera; an overlay canvas has none.
Vector2 EngineTextLabel::ScreenToLocal(Vector2 screen) const
{
    Vector2 local{0, 0};
    if (!Alive(m_Component))
        return local;
    auto* rect = reinterpret_cast<RectTransform*>(
        ZarvikIsInstSealed(Component_get_transform(m_Component, nullptr), RectTransform::zarvik_class));
    Canvas* canvas = Component_GetComponentInParentT<Canvas>(m_Component);
    Camera* camera = nullptr;
    // Mode 0 is the overlay canvas. The camera stays null for it, and the conversion then takes
    // the screen point as it is.
    if (Alive(canvas) && Canvas_get_renderMode(canvas, nullptr) != 0)
        camera = Canvas_get_worldCamera(canvas, nullptr);
    if (rect != nullptr)
        RectTransformUtility_ScreenPointToLocalPointInRectangle(nullptr, rect, screen, camera, &local, nullptr);
    return local;
}

float EngineTextLabel::pixelsPerUnit() const
{
    Text* text = logic();
    return text != nullptr ? text->pixelsPerUnit() : 1.0f;
}

int EngineTextLabel::targetDisplay() const
{
    if (!Alive(m_Component))
        return 0;
    Canvas* canvas = Component_GetComponentInParentT<Canvas>(m_Component);
    return Alive(canvas) ? Canvas_get_targetDisplay(canvas, nullptr) : 0;
}

namespace
{
// The screen's height; in full screen the target display's own, when the
// display exists.
float ScreenHeightForDisplay(int display)
{
    float height = float(Screen_get_height(nullptr, nullptr));
    ZarvikArray* displays = GetDisplayStatics().displays;
    // The range check covers an index that is negative or past the end. With two displays in full
    // screen, display 1 gives its own rendering height, while display 2 falls back to the
    // screen's.
    if (Screen_get_fullScreen(nullptr, nullptr) && displays != nullptr && display >= 0 &&
        display < int(zarvik_array_length(displays)))
        height = float(Display_get_renderingHeight(zarvik::ArrayAt<Display*>(displays, display), nullptr));
    return height;
}
}

bool EngineTextLabel::HasGlyph(char16_t ch) const
{
    Text* text = logic();
    return text != nullptr && Alive(text->font()) &&
           Font_HasCharacter(reinterpret_cast<Font*>(text->font()), ch, nullptr);
}

void EngineTextLabel::Layout(const std::u16string& shown, InputTextLayout& out) const
{
    Text* text = logic();
    if (text == nullptr)
    {
        // Cleared so that the caller doesn't go on using the layout of an earlier call.
        out = InputTextLayout{};
        return;
    }
    const Rect r = text->host.rect;
    TextGenerationSettings settings = text->GetGenerationSettings({r.width, r.height});
    // Also lays out the lines that don't fit the rect, so the field can find characters beyond the
    // visible part. The settings are a local copy, so the Text itself keeps its own.
    settings.generateOutOfBounds = true;
    m_Layout->Populate(Utf8Of(shown), settings);
    m_Layout->FillLayout(out);
}

const InputTextLayout& EngineTextLabel::shownLayout() const
{
    // Emptied first, so a missing Text or a generator of another type gives an empty layout and
    // not the last one. The returned reference is to this one member, which the next call
    // overwrites.
    m_Shown = InputTextLayout{};
    if (Text* text = logic())
        if (auto* generator = dynamic_cast<EngineTextGenerator*>(&text->cachedTextGenerator()))
            generator->FillLayout(m_Shown);
    return m_Shown;
}

// With the Text's graphic; a text whose engine object is gone is redrawn
// no more.
uint64_t EngineTextLabel::RegisterDirtyVerticesCallback(std::function<void()> action)
{
    Text* text = logic();
    // 0 stands for no registration; any other key has to be kept, since unregistering takes it.
    return text != nullptr ? text->RegisterDirtyVerticesCallback(std::move(action)) : 0;
}

void EngineTextLabel::UnregisterDirtyVerticesCallback(uint64_t key)
{
    if (Text* text = logic())
        text->UnregisterDirtyVerticesCallback(key);
}

std::unique_ptr<OnScreenKeyboard> OpenEngineKeyboard(const OnScreenKeyboard::OpenRequest& request)
{
    TouchScreenKeyboard* keyboard =
        TouchScreenKeyboard_Open(nullptr, ManagedText(request.text), request.keyboardType, request.autocorrection,
                                 request.multiline, request.secure, false, zarvik_string_new(""), nullptr);
    // With no keyboard object the caller gets null, so an EngineKeyboard is never built around
    // nothing.
    if (keyboard == nullptr)
        return nullptr;
    return std::make_unique<EngineKeyboard>(keyboard);
}

void UseEngineInputFieldServices()
{
    InputFieldServices& services = InputFieldServices::current();
    // Also decides how the field edits: InPlaceEditing is the opposite of this flag, so it is
    // false on a mobile platform.
    services.keyboardInUse = Application_get_isMobilePlatform(nullptr, nullptr);
    services.openKeyboard = &OpenEngineKeyboard;
    services.setKeyboardHideInput = [](bool hidden) { TouchScreenKeyboard_set_hideInput(nullptr, hidden, nullptr); };
    services.unscaledTime = [] { return Time_get_unscaledTime(nullptr, nullptr); };
    services.setCompositionCursorPos = [](Vector2 at) { Input_set_compositionCursorPos(nullptr, at, nullptr); };
    services.screenHeight = &ScreenHeightForDisplay;
}

InputField* InputFieldOf(InputFieldObject* component)
{
    // Gives null as well when the component's logic is some other kind of selectable.
    return dynamic_cast<InputField*>(SelectableOf(component));
}

void InputFieldObject_ctor(InputFieldObject* self, const ZarvikMethod*)
{
    // These defaults repeat the member initialisers of InputField, so a new component and new
    // logic agree before any fill; a change to one belongs in the other too.
    self->m_TextComponent = nullptr;
    self->m_Placeholder = nullptr;
    self->m_ContentType = 0;
    self->m_InputType = 0;
    self->m_AsteriskChar = u'*';
    self->m_KeyboardType = 0;
    self->m_LineType = 0;
    self->m_HideMobileInput = false;
    self->m_CharacterValidation = 0;
    self->m_CharacterLimit = 0;
    self->m_OnEndEdit = NewValueEvent<InputFieldEndEditEventObject>();
    self->m_OnValueChanged = NewValueEvent<InputFieldValueChangedEventObject>();
    self->m_CaretColor = {50.0f / 255, 50.0f / 255, 50.0f / 255, 1};
    self->m_CustomCaretColor = false;
    self->m_SelectionColor = {168.0f / 255, 206.0f / 255, 1, 192.0f / 255};
    self->m_Text = zarvik_string_new("");
    self->m_CaretBlinkRate = 0.85f;
    self->m_CaretWidth = 1;
    self->m_ReadOnly = false;
    // The base constructor runs after the fields are set, so anything it triggers sees them
    // initialised.
    SelectableObject_ctor(self, nullptr);
}

#include "scripts/ui/InputField.bindings.inc"
#include "scripts/ui/InputFieldEndEditEvent.bindings.inc"
#include "scripts/ui/InputFieldValueChangedEvent.bindings.inc"

void RegisterInputFieldClass(ZarvikImage* image)
{
    // The field's nested events, which its fields name, before it.
    DeclareEndEditEventClass(image);
    DeclareValueChangedEventClass(image);
    DeclareInputFieldClass(image);
    RegisterInputFieldMethods();
    // Comes after the class is declared, because the factory and fill functions are registered
    // under that class.
    RegisterSelectableKind(InputFieldObject::zarvik_class, {&MakeInputField, &FillInputField});
}
}
