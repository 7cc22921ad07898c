// GUIStyle with its states and offsets, views into the native style record,
// and GUISettings, the text-cursor record every skin carries.
#include <cmath>

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/StringText.h"
#include "scripts/engine/GUI/GUITypes.h"
#include "scripts/engine/ICall.h"
#include "scripts/engine/Logging.h"
#include "scripts/engine/Math/Mathf.h"
#include "scripts/engine/Services.h"

namespace KovexEngine
{
#include "scripts/engine/GUI/GUISettings.bindings.inc"
#include "scripts/engine/GUI/GUIStyleState.bindings.inc"
#include "scripts/engine/GUI/RectOffset.bindings.inc"

namespace
{
// Presents a native style record through handle objects and passes drawing on to native calls.
// State and offset handles are made on first access, point into the style's own record and are
// cached in its fields; after deserialization the eight state handles are made together instead.
// The draw methods that take explicit hover, active and focus flags meet in DrawWithArguments,
// while those that take a control ID use other native calls. Cursor and text-selection drawing
// also read colours and blink timing from the current skin's GUISettings. RegisterGUIStyles has to
// run before objects of these classes are created.
struct StyleStatics
{
    bool s_DrawKeyboardFocus;
    GUIStyle* s_None;
};

StyleStatics* StyleStatic()
{
    return zarvik::Statics<StyleStatics>(GUIStyle::zarvik_class);
}
}

// ---- RectOffset ----
void RectOffset_ctorView(RectOffset* self, GUIStyle* sourceStyle, void* source, const ZarvikMethod*)
{
    self->m_SourceStyle = sourceStyle;
    self->m_Ptr = source;
}
void RectOffset_Finalize(RectOffset* self, const ZarvikMethod*)
{
    // Only an offset without a source style cleans up its native record. Doing it for a view would
    // release memory that is part of the style's record.
    if (self->m_SourceStyle == nullptr)
        RectOffset_Cleanup(self);
}
ZarvikString* RectOffset_ToString(RectOffset* self, const ZarvikMethod*)
{
    const std::string text = "RectOffset (l:" + std::to_string(RectOffset_get_left(self)) +
                             " r:" + std::to_string(RectOffset_get_right(self)) +
                             " t:" + std::to_string(RectOffset_get_top(self)) +
                             " b:" + std::to_string(RectOffset_get_bottom(self)) + ")";
    return zarvik_string_new(text.c_str());
}

// ---- GUIStyleState ----
void GUIStyleState_ctorView(GUIStyleState* self, GUIStyle* sourceStyle, void* source, const ZarvikMethod*)
{
    self->m_SourceStyle = sourceStyle;
    self->m_Ptr = source;
}
void GUIStyleState_Finalize(GUIStyleState* self, const ZarvikMethod*)
{
    if (self->m_SourceStyle == nullptr)
        GUIStyleState_Cleanup(self);
}
void GUIStyleState_set_background(GUIStyleState* self, ZarvikObject* value, const ZarvikMethod*)
{
    GUIStyleState_SetBackgroundInternal(self, value);
    // The handle keeps its own reference to the background beside the native assignment, so both
    // have to be updated together.
    self->m_Background = value;
}

// ---- GUIStyle ----
#include "scripts/engine/GUI/GUIStyle.bindings.inc"

namespace
{
// Builds a view and fills its background reference. The view constructor must run first, because
// the background is fetched through the state and needs its native pointer. While loading, the
// separate deserialization getter is used in place of the normal one.
GUIStyleState* NewStateView(GUIStyle* style, void* source, bool loading)
{
    auto* state = reinterpret_cast<GUIStyleState*>(zarvik_object_new(GUIStyleState::zarvik_class));
    GUIStyleState_ctorView(state, style, source, nullptr);
    state->m_Background =
        loading ? GUIStyleState_GetBackgroundInternalFromDeserialization(state) : GUIStyleState_get_background(state);
    return state;
}

// The cached state handle for the property's field, with its native index.
GUIStyleState* StateAt(GUIStyle* self, GUIStyleState* GUIStyle::*field, int32_t index)
{
    zarvik::NullCheck(self);
    if (self->*field == nullptr)
        self->*field = NewStateView(self, GUIStyle_GetStyleStatePtr(self, index), false);
    return self->*field;
}
// Passes the value's native pointer to the style's native setter. The cached handle in the style's
// field is not replaced, so a later getter call does not return the object that was passed in.
void AssignState(GUIStyle* self, int32_t index, GUIStyleState* value)
{
    GUIStyle_AssignStyleState(self, index, zarvik::NullCheck(value)->m_Ptr);
}
// The offset counterpart of StateAt: the view is created once per field with this style as its
// owner, so its finalizer will not clean up the style's memory.
RectOffset* OffsetAt(GUIStyle* self, RectOffset* GUIStyle::*field, int32_t index)
{
    zarvik::NullCheck(self);
    if (self->*field == nullptr)
    {
        auto* offset = reinterpret_cast<RectOffset*>(zarvik_object_new(RectOffset::zarvik_class));
        RectOffset_ctorView(offset, self, GUIStyle_GetRectOffsetPtr(self, index), nullptr);
        self->*field = offset;
    }
    return self->*field;
}
void AssignOffset(GUIStyle* self, int32_t index, RectOffset* value)
{
    GUIStyle_AssignRectOffset(self, index, zarvik::NullCheck(value)->m_Ptr);
}

void DrawWithArguments(GUIStyle* self, Rect position, GUIContent* content, bool isHover, bool isActive, bool on,
                       bool hasKeyboardFocus)
{
    // The fields are filled by position, so this list must keep the order in which
    // Internal_DrawArguments declares them.
    Internal_DrawArguments arguments{zarvik::NullCheck(self)->m_Ptr, position, isHover, isActive, on, hasKeyboardFocus};
    GUIStyle_Internal_Draw(content, &arguments);
}

// The cursor's colour now: the skin's cursor colour while the blink shows
// it, transparent black while it hides it.
Color CursorColor(GUISettings* settings)
{
    const float period = GUISettings_get_cursorFlashSpeed(settings, nullptr);
    const float t = Time_get_realtimeSinceStartup(nullptr, nullptr) - GUIStyle_Internal_GetCursorFlashOffset();
    // A period of 0 means a steady cursor, and testing it first avoids dividing by zero. Otherwise
    // the cursor shows for the first half of each period: with a period of 2 and t at 5.5, the
    // remainder is 1.5, the ratio 0.75, and the cursor is hidden. At t of 4.5 the ratio is 0.25
    // and it shows. A negative t gives a remainder of zero or less, which also counts as shown.
    if (period == 0 || std::fmod(t, period) / period < 0.5f)
        return settings->m_CursorColor;
    return Color{0, 0, 0, 0};
}

GUISettings* CurrentSettings()
{
    return zarvik::NullCheck(zarvik::NullCheck(GUI_get_skin())->m_Settings);
}
} // namespace

void GUIStyle_cctor(ZarvikObject*, const ZarvikMethod*)
{
    // Keyboard focus is drawn by default; text-selection drawing combines this flag with its own
    // focus test.
    static_cast<StyleStatics*>(GUIStyle::zarvik_class->static_fields)->s_DrawKeyboardFocus = true;
}
void GUIStyle_InternalOnAfterDeserialize(GUIStyle* self, const ZarvikMethod*)
{
    self->m_FontInternal = GUIStyle_GetFontInternalDuringLoadingThread(self);
    // Treats the eight state fields as an array that begins at m_Normal. They must therefore stay
    // adjacent in GUIStyle and in native index order, normal to focused and then onNormal to
    // onFocused; a field inserted between them would be overwritten here.
    GUIStyleState** states = &self->m_Normal;
    for (int i = 0; i < 8; ++i)
        states[i] = NewStateView(self, GUIStyle_GetStyleStatePtr(self, i), true);
}

// Generates a getter and a setter for one state. The index has to name the same native state as
// the field, since the getter caches the view under the field but fetches it by index.
#define STATE_PROPERTY(name, field, index)                                                                             \
    GUIStyleState* GUIStyle_get_##name(GUIStyle* self, const ZarvikMethod*)                                            \
    {                                                                                                                  \
        return StateAt(self, &GUIStyle::field, index);                                                                 \
    }                                                                                                                  \
    void GUIStyle_set_##name(GUIStyle* self, GUIStyleState* value, const ZarvikMethod*)                                \
    {                                                                                                                  \
        AssignState(self, index, value);                                                                               \
    }
// Each "on" state has the index of its plain counterpart plus 4, so hover is 1 and onHover is 5.
// The loading loop uses the same numbering.
STATE_PROPERTY(normal, m_Normal, 0)
STATE_PROPERTY(hover, m_Hover, 1)
STATE_PROPERTY(active, m_Active, 2)
STATE_PROPERTY(focused, m_Focused, 3)
STATE_PROPERTY(onNormal, m_OnNormal, 4)
STATE_PROPERTY(onHover, m_OnHover, 5)
STATE_PROPERTY(onActive, m_OnActive, 6)
STATE_PROPERTY(onFocused, m_OnFocused, 7)
#undef STATE_PROPERTY

#define OFFSET_PROPERTY(name, field, index)                                                                            \
    RectOffset* GUIStyle_get_##name(GUIStyle* self, const ZarvikMethod*)                                               \
    {                                                                                                                  \
        return OffsetAt(self, &GUIStyle::field, index);                                                                \
    }                                                                                                                  \
    void GUIStyle_set_##name(GUIStyle* self, RectOffset* value, const ZarvikMethod*)                                   \
    {                                                                                                                  \
        AssignOffset(self, index, value);                                                                              \
    }
OFFSET_PROPERTY(border, m_Border, 0)
OFFSET_PROPERTY(margin, m_Margin, 1)
OFFSET_PROPERTY(padding, m_Padding, 2)
OFFSET_PROPERTY(overflow, m_Overflow, 3)
#undef OFFSET_PROPERTY

void GUIStyle_set_font(GUIStyle* self, ZarvikObject* value, const ZarvikMethod*)
{
    // The native font and the reference kept in m_FontInternal are set together, so that the
    // object does not fall out of step with its record.
    GUIStyle_SetFontInternal(self, value);
    self->m_FontInternal = value;
}
float GUIStyle_get_lineHeight(GUIStyle* self, const ZarvikMethod*)
{
    return Mathf_Round(nullptr, GUIStyle_Internal_GetLineHeight(self), nullptr);
}

void GUIStyle_Draw(GUIStyle* self, Rect position, GUIContent* content, bool isHover, bool isActive, bool on,
                   bool hasKeyboardFocus, const ZarvikMethod*)
{
    DrawWithArguments(self, position, content, isHover, isActive, on, hasKeyboardFocus);
}
void GUIStyle_DrawText(GUIStyle* self, Rect position, ZarvikString* text, bool isHover, bool isActive, bool on,
                       bool hasKeyboardFocus, const ZarvikMethod*)
{
    DrawWithArguments(self, position, GUIContent_Temp(nullptr, text), isHover, isActive, on, hasKeyboardFocus);
}
void GUIStyle_DrawEmpty(GUIStyle* self, Rect position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus,
                        const ZarvikMethod*)
{
    DrawWithArguments(self, position, GUIContent_get_none(), isHover, isActive, on, hasKeyboardFocus);
}
void GUIStyle_DrawImage(GUIStyle* self, Rect position, ZarvikObject* image, bool isHover, bool isActive, bool on,
                        bool hasKeyboardFocus, const ZarvikMethod*)
{
    DrawWithArguments(self, position, GUIContent_TempImage(nullptr, image), isHover, isActive, on, hasKeyboardFocus);
}
void GUIStyle_DrawForControl(GUIStyle* self, Rect position, GUIContent* content, int32_t controlID, bool on,
                             const ZarvikMethod*)
{
    // Null content is reported and nothing is drawn; the native call is not reached.
    if (content == nullptr)
    {
        Debug_LogError(nullptr,
                       reinterpret_cast<ZarvikObject*>(zarvik_string_new("Style.Draw may not be called with "
                                                                         "GUIContent that is null.")),
                       nullptr);
        return;
    }
    GUIStyle_Internal_Draw2(self, position, content, controlID, on);
}
void GUIStyle_DrawControl(GUIStyle* self, Rect position, GUIContent* content, int32_t controlID, const ZarvikMethod*)
{
    // The shorter form draws the control with its "on" flag off.
    GUIStyle_DrawForControl(self, position, content, controlID, false);
}

void GUIStyle_DrawCursor(GUIStyle* self, Rect position, GUIContent* content, int32_t, int32_t character,
                         const ZarvikMethod*)
{
    // The cursor is drawn only during the redraw event, so calls during input or layout events
    // return before the skin is consulted.
    if (CurrentType() != kEventRedraw)
        return;
    GUIStyle_Internal_DrawCursor(self, position, content, character, CursorColor(CurrentSettings()));
}

// Gathers the record, the selection range, the colours and the control's state into one argument
// block for a single native call. Hover is worked out from the current event's mouse position, and
// active means that this control is the hot one.
void GUIStyle_DrawWithTextSelectionComposition(GUIStyle* self, Rect position, GUIContent* content, int32_t controlID,
                                               int32_t firstSelectedCharacter, int32_t lastSelectedCharacter,
                                               bool drawSelectionAsComposition, const ZarvikMethod*)
{
    GUISettings* settings = CurrentSettings();
    // Value-initialised, so a field not assigned below reaches the native side as zero.
    Internal_DrawWithTextSelectionArguments arguments{};
    arguments.target = zarvik::NullCheck(self)->m_Ptr;
    arguments.position = position;
    arguments.firstPos = firstSelectedCharacter;
    arguments.lastPos = lastSelectedCharacter;
    arguments.cursorColor = CursorColor(settings);
    arguments.selectionColor = settings->m_SelectionColor;
    arguments.isHover = Rect_Contains(&position, Event_get_mousePosition(CurrentEvent()), nullptr);
    arguments.isActive = controlID == GUIUtility_get_hotControl();
    arguments.on = 0;
    // Focus needs both conditions: the control holds the keyboard, and the class-wide flag allows
    // focus to be drawn.
    arguments.hasKeyboardFocus = controlID == GUIUtility_get_keyboardControl() && StyleStatic()->s_DrawKeyboardFocus;
    arguments.drawSelectionAsComposition = drawSelectionAsComposition;
    GUIStyle_Internal_DrawWithTextSelection(content, &arguments);
}

void GUIStyle_DrawWithTextSelection(GUIStyle* self, Rect position, GUIContent* content, int32_t controlID,
                                    int32_t firstSelectedCharacter, int32_t lastSelectedCharacter, const ZarvikMethod*)
{
    GUIStyle_DrawWithTextSelectionComposition(self, position, content, controlID, firstSelectedCharacter,
                                              lastSelectedCharacter, false, nullptr);
}

ZarvikString* GUIStyle_ToString(GUIStyle* self, const ZarvikMethod*)
{
    const std::string text = "GUIStyle '" + zarvik::Utf8Of(GUIStyle_get_name(self)) + "'";
    return zarvik_string_new(text.c_str());
}

// Lets a plain name stand where a style is expected. It resolves through the current skin, so it
// depends on GUISkin_MakeCurrent having run; without a skin it logs an error and returns the
// shared error style. An unknown name gives that style too, through GUISkin_GetStyle.
GUIStyle* GUIStyle_op_Implicit(ZarvikObject*, ZarvikString* name, const ZarvikMethod*)
{
    GUISkin* skin = GUISkin_get_current();
    if (skin == nullptr)
    {
        Debug_LogError(nullptr,
                       reinterpret_cast<ZarvikObject*>(
                           zarvik_string_new("Unable to use a named GUIStyle without a current skin. Most "
                                             "likely you need to move your GUIStyle initialization code to "
                                             "OnGUI")),
                       nullptr);
        return GUISkin_get_error();
    }
    return GUISkin_GetStyle(skin, name);
}

GUIStyle* NewGUIStyle()
{
    auto* style = reinterpret_cast<GUIStyle*>(zarvik_object_new(GUIStyle::zarvik_class));
    GUIStyle_ctor(style, nullptr);
    return style;
}
// One empty style is created on demand and handed to every caller, so modifying it would affect
// all its users.
GUIStyle* GUIStyle_get_none(ZarvikObject*, const ZarvikMethod*)
{
    StyleStatics* statics = StyleStatic();
    if (statics->s_None == nullptr)
        statics->s_None = NewGUIStyle();
    return statics->s_None;
}
// Works out each axis on its own. A non-zero fixed size is returned as it is, without padding or
// rounding; otherwise padding is added and the sum rounded up. Content 50.2 wide with left and
// right padding of 4 gives 58.2 and so 59, while a fixed width of 100 gives exactly 100.
Vector2 GUIStyle_CalcPaddedSize(GUIStyle* self, Vector2 contentSize, const ZarvikMethod*)
{
    RectOffset* padding = GUIStyle_get_padding(self);
    const float fixedWidth = GUIStyle_get_fixedWidth(self);
    const float fixedHeight = GUIStyle_get_fixedHeight(self);
    Vector2 size;
    size.x =
        fixedWidth != 0.0f
            ? fixedWidth
            : std::ceil(contentSize.x + float(RectOffset_get_left(padding)) + float(RectOffset_get_right(padding)));
    size.y =
        fixedHeight != 0.0f
            ? fixedHeight
            : std::ceil(contentSize.y + float(RectOffset_get_top(padding)) + float(RectOffset_get_bottom(padding)));
    return size;
}
bool GUIStyle_get_heightDependsOnWidth(GUIStyle* self, const ZarvikMethod*)
{
    // Width can affect height only if no fixed height overrides it and the text wraps. Image
    // position 2 rules it out as well.
    return GUIStyle_get_fixedHeight(self) == 0.0f && GUIStyle_get_wordWrap(self) &&
           GUIStyle_get_imagePosition(self) != 2;
}

// Drops the shared empty style, which GUIStyle_get_none creates again if asked. The focus flag
// keeps its value.
void ReleaseStyleState()
{
    StyleStatic()->s_None = nullptr;
}

// ---- GUISettings ----
void GUISettings_ctor(GUISettings* self, const ZarvikMethod*)
{
    self->m_DoubleClickSelectsWord = true;
    self->m_TripleClickSelectsLine = true;
    self->m_CursorColor = {1, 1, 1, 1};
    // A negative value means "not set", and GUISettings_get_cursorFlashSpeed then asks the native
    // side. Zero is a real setting and gives a cursor that does not blink.
    self->m_CursorFlashSpeed = -1;
    self->m_SelectionColor = {0.5f, 0.5f, 1, 1};
}
Color GUISettings_get_cursorColor(GUISettings* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->m_CursorColor;
}
Color GUISettings_get_selectionColor(GUISettings* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->m_SelectionColor;
}
float GUISettings_get_cursorFlashSpeed(GUISettings* self, const ZarvikMethod*)
{
    // Read the speed through this getter and not from the field, or the -1 default would enter the
    // blink calculation as a period.
    if (zarvik::NullCheck(self)->m_CursorFlashSpeed >= 0)
        return self->m_CursorFlashSpeed;
    return GUISettings_Internal_GetCursorFlashSpeed();
}

RectOffset* NewRectOffset()
{
    auto* offset = reinterpret_cast<RectOffset*>(zarvik_object_new(RectOffset::zarvik_class));
    RectOffset_ctor(offset, nullptr);
    return offset;
}

GUISettings* NewGUISettings()
{
    auto* settings = reinterpret_cast<GUISettings*>(zarvik_object_new(GUISettings::zarvik_class));
    GUISettings_ctor(settings, nullptr);
    return settings;
}

void RegisterGUIStyles(ZarvikImage* image)
{
    // Made first: the offset and state classes name the style.
    DeclareGUIStyleClassAhead(image);
    DeclareRectOffsetClass(image);
    RegisterRectOffsetMethods();
    DeclareGUIStyleStateClass(image);
    RegisterGUIStyleStateMethods();
    // The full style declaration follows the offset and state classes because its fields hold
    // handles of both types.
    DeclareGUIStyleClass(image);
    RegisterGUIStyleMethods();
    DeclareGUISettingsClass(image);
    RegisterGUISettingsMethods();
}
}
