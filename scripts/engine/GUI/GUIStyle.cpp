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

#define STYLE_KEY(name, args) "KovexEngine.GUIStyle::" name "(" args ")"
KOVEX_ICALL(kStyleInit, STYLE_KEY("Init", ""), void (*)(GUIStyle*));
KOVEX_ICALL(kStyleInitCopy, STYLE_KEY("InitCopy", "KovexEngine.GUIStyle"), void (*)(GUIStyle*, GUIStyle*));
KOVEX_ICALL(kStyleCleanup, STYLE_KEY("Cleanup", ""), void (*)(GUIStyle*));
KOVEX_ICALL(kStyleGetFontLoading, STYLE_KEY("GetFontInternalDuringLoadingThread", ""), ZarvikObject* (*)(GUIStyle*));
KOVEX_ICALL(kStyleGetFont, STYLE_KEY("GetFontInternal", ""), ZarvikObject* (*)(GUIStyle*));
KOVEX_ICALL(kStyleSetFont, STYLE_KEY("SetFontInternal", "KovexEngine.Font"), void (*)(GUIStyle*, ZarvikObject*));
KOVEX_ICALL(kStyleSetDefaultFont, STYLE_KEY("SetDefaultFont", "KovexEngine.Font"), void (*)(ZarvikObject*));
KOVEX_ICALL(kStyleGetName, STYLE_KEY("get_name", ""), ZarvikString* (*)(GUIStyle*));
KOVEX_ICALL(kStyleSetName, STYLE_KEY("set_name", "System.String"), void (*)(GUIStyle*, ZarvikString*));
KOVEX_ICALL(kStyleStatePtr, STYLE_KEY("GetStyleStatePtr", "System.Int32"), void* (*)(GUIStyle*, int32_t));
KOVEX_ICALL(kStyleAssignState, STYLE_KEY("AssignStyleState", "System.Int32,System.IntPtr"),
            void (*)(GUIStyle*, int32_t, void*));
KOVEX_ICALL(kStyleOffsetPtr, STYLE_KEY("GetRectOffsetPtr", "System.Int32"), void* (*)(GUIStyle*, int32_t));
KOVEX_ICALL(kStyleAssignOffset, STYLE_KEY("AssignRectOffset", "System.Int32,System.IntPtr"),
            void (*)(GUIStyle*, int32_t, void*));
KOVEX_ICALL(kStyleGetImagePosition, STYLE_KEY("get_imagePosition", ""), int32_t (*)(GUIStyle*));
KOVEX_ICALL(kStyleSetImagePosition, STYLE_KEY("set_imagePosition", "KovexEngine.ImagePosition"),
            void (*)(GUIStyle*, int32_t));
KOVEX_ICALL(kStyleGetAlignment, STYLE_KEY("get_alignment", ""), int32_t (*)(GUIStyle*));
KOVEX_ICALL(kStyleSetAlignment, STYLE_KEY("set_alignment", "KovexEngine.TextAnchor"), void (*)(GUIStyle*, int32_t));
KOVEX_ICALL(kStyleGetWordWrap, STYLE_KEY("get_wordWrap", ""), bool (*)(GUIStyle*));
KOVEX_ICALL(kStyleSetWordWrap, STYLE_KEY("set_wordWrap", "System.Boolean"), void (*)(GUIStyle*, bool));
KOVEX_ICALL(kStyleGetClipping, STYLE_KEY("get_clipping", ""), int32_t (*)(GUIStyle*));
KOVEX_ICALL(kStyleSetClipping, STYLE_KEY("set_clipping", "KovexEngine.TextClipping"), void (*)(GUIStyle*, int32_t));
KOVEX_ICALL(kStyleGetContentOffset, STYLE_KEY("INTERNAL_get_contentOffset", "KovexEngine.Vector2&"),
            void (*)(GUIStyle*, Vector2*));
KOVEX_ICALL(kStyleSetContentOffset, STYLE_KEY("INTERNAL_set_contentOffset", "KovexEngine.Vector2&"),
            void (*)(GUIStyle*, Vector2*));
KOVEX_ICALL(kStyleGetClipOffset, STYLE_KEY("INTERNAL_get_Internal_clipOffset", "KovexEngine.Vector2&"),
            void (*)(GUIStyle*, Vector2*));
KOVEX_ICALL(kStyleSetClipOffset, STYLE_KEY("INTERNAL_set_Internal_clipOffset", "KovexEngine.Vector2&"),
            void (*)(GUIStyle*, Vector2*));
KOVEX_ICALL(kStyleGetFixedWidth, STYLE_KEY("get_fixedWidth", ""), float (*)(GUIStyle*));
KOVEX_ICALL(kStyleSetFixedWidth, STYLE_KEY("set_fixedWidth", "System.Single"), void (*)(GUIStyle*, float));
KOVEX_ICALL(kStyleGetFixedHeight, STYLE_KEY("get_fixedHeight", ""), float (*)(GUIStyle*));
KOVEX_ICALL(kStyleSetFixedHeight, STYLE_KEY("set_fixedHeight", "System.Single"), void (*)(GUIStyle*, float));
KOVEX_ICALL(kStyleGetStretchWidth, STYLE_KEY("get_stretchWidth", ""), bool (*)(GUIStyle*));
KOVEX_ICALL(kStyleSetStretchWidth, STYLE_KEY("set_stretchWidth", "System.Boolean"), void (*)(GUIStyle*, bool));
KOVEX_ICALL(kStyleGetStretchHeight, STYLE_KEY("get_stretchHeight", ""), bool (*)(GUIStyle*));
KOVEX_ICALL(kStyleSetStretchHeight, STYLE_KEY("set_stretchHeight", "System.Boolean"), void (*)(GUIStyle*, bool));
KOVEX_ICALL(kStyleGetFontSize, STYLE_KEY("get_fontSize", ""), int32_t (*)(GUIStyle*));
KOVEX_ICALL(kStyleSetFontSize, STYLE_KEY("set_fontSize", "System.Int32"), void (*)(GUIStyle*, int32_t));
KOVEX_ICALL(kStyleGetFontStyle, STYLE_KEY("get_fontStyle", ""), int32_t (*)(GUIStyle*));
KOVEX_ICALL(kStyleSetFontStyle, STYLE_KEY("set_fontStyle", "KovexEngine.FontStyle"), void (*)(GUIStyle*, int32_t));
KOVEX_ICALL(kStyleGetRichText, STYLE_KEY("get_richText", ""), bool (*)(GUIStyle*));
KOVEX_ICALL(kStyleSetRichText, STYLE_KEY("set_richText", "System.Boolean"), void (*)(GUIStyle*, bool));
KOVEX_ICALL(kStyleLineHeight, STYLE_KEY("Internal_GetLineHeight", "System.IntPtr"), float (*)(void*));
KOVEX_ICALL(kStyleDraw, STYLE_KEY("Internal_Draw", "KovexEngine.GUIContent,KovexEngine.Internal_DrawArguments&"),
            void (*)(GUIContent*, void*));
KOVEX_ICALL(kStyleDraw2,
            STYLE_KEY("INTERNAL_CALL_Internal_Draw2",
                      "System.IntPtr,KovexEngine.Rect&,KovexEngine.GUIContent,System.Int32,System.Boolean"),
            void (*)(void*, Rect*, GUIContent*, int32_t, bool));
KOVEX_ICALL(kStyleCalcSize, STYLE_KEY("Internal_CalcSize", "System.IntPtr,KovexEngine.GUIContent,KovexEngine.Vector2&"),
            void (*)(void*, GUIContent*, Vector2*));
KOVEX_ICALL(kStyleCalcSizeWithConstraints,
            STYLE_KEY("INTERNAL_CALL_Internal_CalcSizeWithConstraints",
                      "System.IntPtr,KovexEngine.GUIContent,KovexEngine.Vector2&,KovexEngine.Vector2&"),
            void (*)(void*, GUIContent*, Vector2*, Vector2*));
KOVEX_ICALL(kStyleCalcHeight, STYLE_KEY("Internal_CalcHeight", "System.IntPtr,KovexEngine.GUIContent,System.Single"),
            float (*)(void*, GUIContent*, float));
KOVEX_ICALL(kStyleCalcMinMaxWidth,
            STYLE_KEY("Internal_CalcMinMaxWidth", "System.IntPtr,KovexEngine.GUIContent,System.Single&,System.Single&"),
            void (*)(void*, GUIContent*, float*, float*));
KOVEX_ICALL(kStyleDrawPrefixLabel,
            STYLE_KEY("INTERNAL_CALL_Internal_DrawPrefixLabel",
                      "System.IntPtr,KovexEngine.Rect&,KovexEngine.GUIContent,System.Int32,System.Boolean"),
            void (*)(void*, Rect*, GUIContent*, int32_t, bool));
KOVEX_ICALL(kStyleDrawCursor,
            STYLE_KEY("INTERNAL_CALL_Internal_DrawCursor",
                      "System.IntPtr,KovexEngine.Rect&,KovexEngine.GUIContent,System.Int32,KovexEngine.Color&"),
            void (*)(void*, Rect*, GUIContent*, int32_t, Color*));
KOVEX_ICALL(kStyleDrawWithTextSelection,
            STYLE_KEY("Internal_DrawWithTextSelection",
                      "KovexEngine.GUIContent,KovexEngine.Internal_DrawWithTextSelectionArguments&"),
            void (*)(GUIContent*, void*));
KOVEX_ICALL(kStyleCursorFlashOffset, STYLE_KEY("Internal_GetCursorFlashOffset", ""), float (*)());
KOVEX_ICALL(kStyleCursorPixelPosition,
            STYLE_KEY("INTERNAL_CALL_Internal_GetCursorPixelPosition",
                      "System.IntPtr,KovexEngine.Rect&,KovexEngine.GUIContent,System.Int32,KovexEngine.Vector2&"),
            void (*)(void*, Rect*, GUIContent*, int32_t, Vector2*));
KOVEX_ICALL(kStyleCursorStringIndex,
            STYLE_KEY("INTERNAL_CALL_Internal_GetCursorStringIndex",
                      "System.IntPtr,KovexEngine.Rect&,KovexEngine.GUIContent,KovexEngine.Vector2&"),
            int32_t (*)(void*, Rect*, GUIContent*, Vector2*));
KOVEX_ICALL(kStyleCharactersThatFit,
            STYLE_KEY("Internal_GetNumCharactersThatFitWithinWidth", "System.IntPtr,System.String,System.Single"),
            int32_t (*)(void*, ZarvikString*, float));
#undef STYLE_KEY

struct StyleStatics
{
    bool s_DrawKeyboardFocus;
    GUIStyle* s_None;
};

// The record Internal_Draw reads: style, position, then four flags.
struct DrawArguments
{
    void* target;
    Rect position;
    int32_t isHover, isActive, on, hasKeyboardFocus;
};
static_assert(sizeof(DrawArguments) == 40);

// The record Internal_DrawWithTextSelection reads.
struct DrawWithTextSelectionArguments
{
    void* target;
    Rect position;
    int32_t firstPos, lastPos;
    Color cursorColor, selectionColor;
    int32_t isHover, isActive, on, hasKeyboardFocus, drawSelectionAsComposition;
};
static_assert(sizeof(DrawWithTextSelectionArguments) == 88);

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
    self->m_Background = value;
}

namespace
{
GUIStyleState* NewStateView(GUIStyle* style, void* source, bool loading)
{
    auto* state = reinterpret_cast<GUIStyleState*>(zarvik_object_new(GUIStyleState::zarvik_class));
    GUIStyleState_ctorView(state, style, source, nullptr);
    state->m_Background =
        loading ? GUIStyleState_GetBackgroundInternalFromDeserialization(state) : GUIStyleState_get_background(state);
    return state;
}

// ---- GUIStyle ----
void GUIStyle_ctor(GUIStyle* self, const ZarvikMethod*)
{
    kStyleInit.Get()(self);
}
void GUIStyle_ctorCopy(GUIStyle* self, GUIStyle* other, const ZarvikMethod*)
{
    kStyleInitCopy.Get()(self, other);
}
void GUIStyle_cctor(ZarvikObject*, const ZarvikMethod*)
{
    static_cast<StyleStatics*>(GUIStyle::zarvik_class->static_fields)->s_DrawKeyboardFocus = true;
}
void GUIStyle_Finalize(GUIStyle* self, const ZarvikMethod*)
{
    kStyleCleanup.Get()(self);
}
void GUIStyle_InternalOnAfterDeserialize(GUIStyle* self, const ZarvikMethod*)
{
    self->m_FontInternal = kStyleGetFontLoading.Get()(self);
    GUIStyleState** states = &self->m_Normal;
    for (int i = 0; i < 8; ++i)
        states[i] = NewStateView(self, kStyleStatePtr.Get()(self, i), true);
}

// The cached state handle for the property's field, with its native index.
GUIStyleState* StateAt(GUIStyle* self, GUIStyleState* GUIStyle::*field, int32_t index)
{
    zarvik::NullCheck(self);
    if (self->*field == nullptr)
        self->*field = NewStateView(self, kStyleStatePtr.Get()(self, index), false);
    return self->*field;
}
void AssignState(GUIStyle* self, int32_t index, GUIStyleState* value)
{
    kStyleAssignState.Get()(zarvik::NullCheck(self), index, zarvik::NullCheck(value)->m_Ptr);
}
RectOffset* OffsetAt(GUIStyle* self, RectOffset* GUIStyle::*field, int32_t index)
{
    zarvik::NullCheck(self);
    if (self->*field == nullptr)
    {
        auto* offset = reinterpret_cast<RectOffset*>(zarvik_object_new(RectOffset::zarvik_class));
        RectOffset_ctorView(offset, self, kStyleOffsetPtr.Get()(self, index), nullptr);
        self->*field = offset;
    }
    return self->*field;
}
void AssignOffset(GUIStyle* self, int32_t index, RectOffset* value)
{
    kStyleAssignOffset.Get()(zarvik::NullCheck(self), index, zarvik::NullCheck(value)->m_Ptr);
}

#define STATE_PROPERTY(name, field, index)                                                                             \
    GUIStyleState* GUIStyle_get_##name##_(GUIStyle* self, const ZarvikMethod*)                                         \
    {                                                                                                                  \
        return StateAt(self, &GUIStyle::field, index);                                                                 \
    }                                                                                                                  \
    void GUIStyle_set_##name(GUIStyle* self, GUIStyleState* value, const ZarvikMethod*)                                \
    {                                                                                                                  \
        AssignState(self, index, value);                                                                               \
    }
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
    RectOffset* GUIStyle_get_##name##_(GUIStyle* self, const ZarvikMethod*)                                            \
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

#define PLAIN_PROPERTY(name, type, getter, setter)                                                                     \
    type GUIStyle_get_##name##_(GUIStyle* self, const ZarvikMethod*)                                                   \
    {                                                                                                                  \
        return getter.Get()(zarvik::NullCheck(self));                                                                  \
    }                                                                                                                  \
    void GUIStyle_set_##name##_(GUIStyle* self, type value, const ZarvikMethod*)                                       \
    {                                                                                                                  \
        setter.Get()(zarvik::NullCheck(self), value);                                                                  \
    }
PLAIN_PROPERTY(alignment, int32_t, kStyleGetAlignment, kStyleSetAlignment)
PLAIN_PROPERTY(clipping, int32_t, kStyleGetClipping, kStyleSetClipping)
PLAIN_PROPERTY(fontSize, int32_t, kStyleGetFontSize, kStyleSetFontSize)
PLAIN_PROPERTY(fontStyle, int32_t, kStyleGetFontStyle, kStyleSetFontStyle)
PLAIN_PROPERTY(richText, bool, kStyleGetRichText, kStyleSetRichText)
PLAIN_PROPERTY(wordWrapProp, bool, kStyleGetWordWrap, kStyleSetWordWrap)
PLAIN_PROPERTY(imagePositionProp, int32_t, kStyleGetImagePosition, kStyleSetImagePosition)
#undef PLAIN_PROPERTY

Vector2 GUIStyle_get_contentOffset(GUIStyle* self, const ZarvikMethod*)
{
    Vector2 value{};
    kStyleGetContentOffset.Get()(zarvik::NullCheck(self), &value);
    return value;
}
void GUIStyle_set_contentOffset(GUIStyle* self, Vector2 value, const ZarvikMethod*)
{
    kStyleSetContentOffset.Get()(zarvik::NullCheck(self), &value);
}
Vector2 GUIStyle_get_clipOffset(GUIStyle* self, const ZarvikMethod*)
{
    Vector2 value{};
    kStyleGetClipOffset.Get()(zarvik::NullCheck(self), &value);
    return value;
}
void GUIStyle_set_clipOffset(GUIStyle* self, Vector2 value, const ZarvikMethod*)
{
    kStyleSetClipOffset.Get()(zarvik::NullCheck(self), &value);
}
ZarvikObject* GUIStyle_get_font(GUIStyle* self, const ZarvikMethod*)
{
    return kStyleGetFont.Get()(zarvik::NullCheck(self));
}
void GUIStyle_set_font(GUIStyle* self, ZarvikObject* value, const ZarvikMethod*)
{
    kStyleSetFont.Get()(zarvik::NullCheck(self), value);
    self->m_FontInternal = value;
}
float GUIStyle_get_lineHeight(GUIStyle* self, const ZarvikMethod*)
{
    return Mathf_Round(nullptr, kStyleLineHeight.Get()(zarvik::NullCheck(self)->m_Ptr), nullptr);
}

void DrawWithArguments(GUIStyle* self, Rect position, GUIContent* content, bool isHover, bool isActive, bool on,
                       bool hasKeyboardFocus)
{
    DrawArguments arguments{zarvik::NullCheck(self)->m_Ptr, position, isHover, isActive, on, hasKeyboardFocus};
    kStyleDraw.Get()(content, &arguments);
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
void GUIStyle_DrawControl(GUIStyle* self, Rect position, GUIContent* content, int32_t controlID, const ZarvikMethod*)
{
    GUIStyle_DrawForControl(self, position, content, controlID, false);
}

void GUIStyle_DrawImage(GUIStyle* self, Rect position, ZarvikObject* image, bool isHover, bool isActive, bool on,
                        bool hasKeyboardFocus, const ZarvikMethod*)
{
    DrawWithArguments(self, position, GUIContent_TempImage(nullptr, image), isHover, isActive, on, hasKeyboardFocus);
}

// The cursor's colour now: the skin's cursor colour while the blink shows
// it, transparent black while it hides it.
Color CursorColor(GUISettings* settings)
{
    const float period = GUISettings_get_cursorFlashSpeed(settings, nullptr);
    const float t = Time_get_realtimeSinceStartup(nullptr, nullptr) - kStyleCursorFlashOffset.Get()();
    if (period == 0 || std::fmod(t, period) / period < 0.5f)
        return settings->m_CursorColor;
    return Color{0, 0, 0, 0};
}

GUISettings* CurrentSettings()
{
    return zarvik::NullCheck(zarvik::NullCheck(GUI_get_skin())->m_Settings);
}

void GUIStyle_DrawCursor(GUIStyle* self, Rect position, GUIContent* content, int32_t, int32_t character,
                         const ZarvikMethod*)
{
    if (CurrentType() != kEventRedraw)
        return;
    Color color = CursorColor(CurrentSettings());
    kStyleDrawCursor.Get()(zarvik::NullCheck(self)->m_Ptr, &position, content, character, &color);
}

void GUIStyle_DrawWithTextSelectionComposition(GUIStyle* self, Rect position, GUIContent* content, int32_t controlID,
                                               int32_t firstSelectedCharacter, int32_t lastSelectedCharacter,
                                               bool drawSelectionAsComposition, const ZarvikMethod*)
{
    GUISettings* settings = CurrentSettings();
    DrawWithTextSelectionArguments arguments{};
    arguments.target = zarvik::NullCheck(self)->m_Ptr;
    arguments.position = position;
    arguments.firstPos = firstSelectedCharacter;
    arguments.lastPos = lastSelectedCharacter;
    arguments.cursorColor = CursorColor(settings);
    arguments.selectionColor = settings->m_SelectionColor;
    arguments.isHover = Rect_Contains(&position, Event_get_mousePosition(CurrentEvent()), nullptr);
    arguments.isActive = controlID == GUIUtility_get_hotControl();
    arguments.on = 0;
    arguments.hasKeyboardFocus = controlID == GUIUtility_get_keyboardControl() && StyleStatic()->s_DrawKeyboardFocus;
    arguments.drawSelectionAsComposition = drawSelectionAsComposition;
    kStyleDrawWithTextSelection.Get()(content, &arguments);
}

void GUIStyle_DrawWithTextSelection(GUIStyle* self, Rect position, GUIContent* content, int32_t controlID,
                                    int32_t firstSelectedCharacter, int32_t lastSelectedCharacter, const ZarvikMethod*)
{
    GUIStyle_DrawWithTextSelectionComposition(self, position, content, controlID, firstSelectedCharacter,
                                              lastSelectedCharacter, false, nullptr);
}

void GUIStyle_Internal_DrawPrefixLabel(ZarvikObject*, void* style, Rect position, GUIContent* content,
                                       int32_t controlID, bool on, const ZarvikMethod*)
{
    kStyleDrawPrefixLabel.Get()(style, &position, content, controlID, on);
}

float GUIStyle_Internal_GetCursorFlashOffset(ZarvikObject*, const ZarvikMethod*)
{
    return kStyleCursorFlashOffset.Get()();
}

Vector2 GUIStyle_GetCursorPixelPosition(GUIStyle* self, Rect position, GUIContent* content, int32_t cursorStringIndex,
                                        const ZarvikMethod*)
{
    Vector2 result{};
    kStyleCursorPixelPosition.Get()(zarvik::NullCheck(self)->m_Ptr, &position, content, cursorStringIndex, &result);
    return result;
}

int32_t GUIStyle_GetCursorStringIndex(GUIStyle* self, Rect position, GUIContent* content, Vector2 cursorPixelPosition,
                                      const ZarvikMethod*)
{
    return kStyleCursorStringIndex.Get()(zarvik::NullCheck(self)->m_Ptr, &position, content, &cursorPixelPosition);
}

int32_t GUIStyle_GetNumCharactersThatFitWithinWidth(GUIStyle* self, ZarvikString* text, float width,
                                                    const ZarvikMethod*)
{
    return kStyleCharactersThatFit.Get()(zarvik::NullCheck(self)->m_Ptr, text, width);
}

ZarvikString* GUIStyle_ToString(GUIStyle* self, const ZarvikMethod*)
{
    const std::string text = "GUIStyle '" + zarvik::Utf8Of(GUIStyle_get_name(self)) + "'";
    return zarvik_string_new(text.c_str());
}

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

} // namespace

// ---- GUISettings ----
void GUISettings_ctor(GUISettings* self, const ZarvikMethod*)
{
    self->m_DoubleClickSelectsWord = true;
    self->m_TripleClickSelectsLine = true;
    self->m_CursorColor = {1, 1, 1, 1};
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

GUIStyle* NewGUIStyle()
{
    auto* style = reinterpret_cast<GUIStyle*>(zarvik_object_new(GUIStyle::zarvik_class));
    GUIStyle_ctor(style, nullptr);
    return style;
}
GUIStyle* GUIStyle_get_none(ZarvikObject*, const ZarvikMethod*)
{
    StyleStatics* statics = StyleStatic();
    if (statics->s_None == nullptr)
        statics->s_None = NewGUIStyle();
    return statics->s_None;
}
ZarvikString* GUIStyle_get_name(GUIStyle* self, const ZarvikMethod*)
{
    return kStyleGetName.Get()(zarvik::NullCheck(self));
}
void GUIStyle_set_name(GUIStyle* self, ZarvikString* value, const ZarvikMethod*)
{
    kStyleSetName.Get()(zarvik::NullCheck(self), value);
}
GUIStyleState* GUIStyle_get_normal(GUIStyle* self, const ZarvikMethod*)
{
    return StateAt(self, &GUIStyle::m_Normal, 0);
}
RectOffset* GUIStyle_get_margin(GUIStyle* self, const ZarvikMethod*)
{
    return OffsetAt(self, &GUIStyle::m_Margin, 1);
}
RectOffset* GUIStyle_get_padding(GUIStyle* self, const ZarvikMethod*)
{
    return OffsetAt(self, &GUIStyle::m_Padding, 2);
}
RectOffset* GUIStyle_get_border(GUIStyle* self, const ZarvikMethod*)
{
    return OffsetAt(self, &GUIStyle::m_Border, 0);
}
float GUIStyle_get_fixedWidth(GUIStyle* self, const ZarvikMethod*)
{
    return kStyleGetFixedWidth.Get()(zarvik::NullCheck(self));
}
float GUIStyle_get_fixedHeight(GUIStyle* self, const ZarvikMethod*)
{
    return kStyleGetFixedHeight.Get()(zarvik::NullCheck(self));
}
void GUIStyle_set_fixedWidth(GUIStyle* self, float value, const ZarvikMethod*)
{
    kStyleSetFixedWidth.Get()(zarvik::NullCheck(self), value);
}
void GUIStyle_set_fixedHeight(GUIStyle* self, float value, const ZarvikMethod*)
{
    kStyleSetFixedHeight.Get()(zarvik::NullCheck(self), value);
}
bool GUIStyle_get_stretchWidth(GUIStyle* self, const ZarvikMethod*)
{
    return kStyleGetStretchWidth.Get()(zarvik::NullCheck(self));
}
bool GUIStyle_get_stretchHeight(GUIStyle* self, const ZarvikMethod*)
{
    return kStyleGetStretchHeight.Get()(zarvik::NullCheck(self));
}
void GUIStyle_set_stretchWidth(GUIStyle* self, bool value, const ZarvikMethod*)
{
    kStyleSetStretchWidth.Get()(zarvik::NullCheck(self), value);
}
void GUIStyle_set_stretchHeight(GUIStyle* self, bool value, const ZarvikMethod*)
{
    kStyleSetStretchHeight.Get()(zarvik::NullCheck(self), value);
}
bool GUIStyle_get_wordWrap(GUIStyle* self, const ZarvikMethod*)
{
    return kStyleGetWordWrap.Get()(zarvik::NullCheck(self));
}
int32_t GUIStyle_get_imagePosition(GUIStyle* self, const ZarvikMethod*)
{
    return kStyleGetImagePosition.Get()(zarvik::NullCheck(self));
}
void GUIStyle_SetDefaultFont(ZarvikObject*, ZarvikObject* font, const ZarvikMethod*)
{
    kStyleSetDefaultFont.Get()(font);
}
void GUIStyle_Draw(GUIStyle* self, Rect position, GUIContent* content, bool isHover, bool isActive, bool on,
                   bool hasKeyboardFocus, const ZarvikMethod*)
{
    DrawWithArguments(self, position, content, isHover, isActive, on, hasKeyboardFocus);
}
void GUIStyle_DrawForControl(GUIStyle* self, Rect position, GUIContent* content, int32_t controlID, bool on,
                             const ZarvikMethod*)
{
    if (content == nullptr)
    {
        Debug_LogError(nullptr,
                       reinterpret_cast<ZarvikObject*>(zarvik_string_new("Style.Draw may not be called with "
                                                                         "GUIContent that is null.")),
                       nullptr);
        return;
    }
    kStyleDraw2.Get()(zarvik::NullCheck(self)->m_Ptr, &position, content, controlID, on);
}
Vector2 GUIStyle_CalcSize(GUIStyle* self, GUIContent* content, const ZarvikMethod*)
{
    Vector2 size{};
    kStyleCalcSize.Get()(zarvik::NullCheck(self)->m_Ptr, content, &size);
    return size;
}
Vector2 GUIStyle_CalcSizeWithConstraints(GUIStyle* self, GUIContent* content, Vector2 constraints, const ZarvikMethod*)
{
    Vector2 size{};
    kStyleCalcSizeWithConstraints.Get()(zarvik::NullCheck(self)->m_Ptr, content, &constraints, &size);
    return size;
}
float GUIStyle_CalcHeight(GUIStyle* self, GUIContent* content, float width, const ZarvikMethod*)
{
    return kStyleCalcHeight.Get()(zarvik::NullCheck(self)->m_Ptr, content, width);
}
void GUIStyle_CalcMinMaxWidth(GUIStyle* self, GUIContent* content, float* minWidth, float* maxWidth,
                              const ZarvikMethod*)
{
    kStyleCalcMinMaxWidth.Get()(zarvik::NullCheck(self)->m_Ptr, content, minWidth, maxWidth);
}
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
    return GUIStyle_get_fixedHeight(self) == 0.0f && GUIStyle_get_wordWrap(self) &&
           GUIStyle_get_imagePosition(self) != 2;
}
GUISettings* NewGUISettings()
{
    auto* settings = reinterpret_cast<GUISettings*>(zarvik_object_new(GUISettings::zarvik_class));
    GUISettings_ctor(settings, nullptr);
    return settings;
}

void ReleaseStyleState()
{
    StyleStatic()->s_None = nullptr;
}

void RegisterGUIStyles(ZarvikImage* image)
{
    // Declared first: the offset and state classes name the style.
    zarvik::ClassDef<GUIStyle> style(image, "KovexEngine", "GUIStyle");
    DeclareRectOffsetClass(image);
    RegisterRectOffsetMethods();
    DeclareGUIStyleStateClass(image);
    RegisterGUIStyleStateMethods();
    style.field("m_Ptr", &GUIStyle::m_Ptr, kZarvikFieldPrivate)
        .field("m_Normal", &GUIStyle::m_Normal, kZarvikFieldPrivate)
        .field("m_Hover", &GUIStyle::m_Hover, kZarvikFieldPrivate)
        .field("m_Active", &GUIStyle::m_Active, kZarvikFieldPrivate)
        .field("m_Focused", &GUIStyle::m_Focused, kZarvikFieldPrivate)
        .field("m_OnNormal", &GUIStyle::m_OnNormal, kZarvikFieldPrivate)
        .field("m_OnHover", &GUIStyle::m_OnHover, kZarvikFieldPrivate)
        .field("m_OnActive", &GUIStyle::m_OnActive, kZarvikFieldPrivate)
        .field("m_OnFocused", &GUIStyle::m_OnFocused, kZarvikFieldPrivate)
        .field("m_Border", &GUIStyle::m_Border, kZarvikFieldPrivate)
        .field("m_Padding", &GUIStyle::m_Padding, kZarvikFieldPrivate)
        .field("m_Margin", &GUIStyle::m_Margin, kZarvikFieldPrivate)
        .field("m_Overflow", &GUIStyle::m_Overflow, kZarvikFieldPrivate)
        .field("m_FontInternal", &GUIStyle::m_FontInternal, kZarvikFieldPrivate)
        .static_field("s_DrawKeyboardFocus", &StyleStatics::s_DrawKeyboardFocus, kZarvikFieldPrivate)
        .static_field("s_None", &StyleStatics::s_None, kZarvikFieldPrivate)
        .static_method<&GUIStyle_cctor>(".cctor")
        .method<&GUIStyle_ctor>(".ctor")
        .method<&GUIStyle_ctorCopy>(".ctor")
        .virtual_method<&GUIStyle_Finalize>("Finalize")
        .virtual_method<&GUIStyle_ToString>("ToString")
        .method<&GUIStyle_InternalOnAfterDeserialize>("InternalOnAfterDeserialize")
        .static_method<&GUIStyle_get_none>("get_none")
        .static_method<&GUIStyle_SetDefaultFont>("SetDefaultFont")
        .static_method<&GUIStyle_op_Implicit>("op_Implicit")
        .method<&GUIStyle_get_name>("get_name")
        .method<&GUIStyle_set_name>("set_name")
        .method<&GUIStyle_get_normal_>("get_normal")
        .method<&GUIStyle_set_normal>("set_normal")
        .method<&GUIStyle_get_hover_>("get_hover")
        .method<&GUIStyle_set_hover>("set_hover")
        .method<&GUIStyle_get_active_>("get_active")
        .method<&GUIStyle_set_active>("set_active")
        .method<&GUIStyle_get_onNormal_>("get_onNormal")
        .method<&GUIStyle_set_onNormal>("set_onNormal")
        .method<&GUIStyle_get_onHover_>("get_onHover")
        .method<&GUIStyle_set_onHover>("set_onHover")
        .method<&GUIStyle_get_onActive_>("get_onActive")
        .method<&GUIStyle_set_onActive>("set_onActive")
        .method<&GUIStyle_get_focused_>("get_focused")
        .method<&GUIStyle_set_focused>("set_focused")
        .method<&GUIStyle_get_onFocused_>("get_onFocused")
        .method<&GUIStyle_set_onFocused>("set_onFocused")
        .method<&GUIStyle_get_border_>("get_border")
        .method<&GUIStyle_set_border>("set_border")
        .method<&GUIStyle_get_margin_>("get_margin")
        .method<&GUIStyle_set_margin>("set_margin")
        .method<&GUIStyle_get_padding_>("get_padding")
        .method<&GUIStyle_set_padding>("set_padding")
        .method<&GUIStyle_get_overflow_>("get_overflow")
        .method<&GUIStyle_set_overflow>("set_overflow")
        .method<&GUIStyle_get_imagePositionProp_>("get_imagePosition")
        .method<&GUIStyle_set_imagePositionProp_>("set_imagePosition")
        .method<&GUIStyle_get_alignment_>("get_alignment")
        .method<&GUIStyle_set_alignment_>("set_alignment")
        .method<&GUIStyle_get_wordWrapProp_>("get_wordWrap")
        .method<&GUIStyle_set_wordWrapProp_>("set_wordWrap")
        .method<&GUIStyle_get_clipping_>("get_clipping")
        .method<&GUIStyle_set_clipping_>("set_clipping")
        .method<&GUIStyle_get_contentOffset>("get_contentOffset")
        .method<&GUIStyle_set_contentOffset>("set_contentOffset")
        .method<&GUIStyle_get_clipOffset>("get_Internal_clipOffset")
        .method<&GUIStyle_set_clipOffset>("set_Internal_clipOffset")
        .method<&GUIStyle_get_clipOffset>("get_clipOffset")
        .method<&GUIStyle_set_clipOffset>("set_clipOffset")
        .method<&GUIStyle_get_fixedWidth>("get_fixedWidth")
        .method<&GUIStyle_set_fixedWidth>("set_fixedWidth")
        .method<&GUIStyle_get_fixedHeight>("get_fixedHeight")
        .method<&GUIStyle_set_fixedHeight>("set_fixedHeight")
        .method<&GUIStyle_get_stretchWidth>("get_stretchWidth")
        .method<&GUIStyle_set_stretchWidth>("set_stretchWidth")
        .method<&GUIStyle_get_stretchHeight>("get_stretchHeight")
        .method<&GUIStyle_set_stretchHeight>("set_stretchHeight")
        .method<&GUIStyle_get_fontSize_>("get_fontSize")
        .method<&GUIStyle_set_fontSize_>("set_fontSize")
        .method<&GUIStyle_get_fontStyle_>("get_fontStyle")
        .method<&GUIStyle_set_fontStyle_>("set_fontStyle")
        .method<&GUIStyle_get_richText_>("get_richText")
        .method<&GUIStyle_set_richText_>("set_richText")
        .method<&GUIStyle_get_font>("get_font")
        .method<&GUIStyle_set_font>("set_font")
        .method<&GUIStyle_get_lineHeight>("get_lineHeight")
        .method<&GUIStyle_get_heightDependsOnWidth>("get_heightDependsOnWidth")
        .method<&GUIStyle_DrawEmpty>("Draw")
        .method<&GUIStyle_DrawText>("Draw")
        .method<&GUIStyle_DrawImage>("Draw")
        .method<&GUIStyle_Draw>("Draw")
        .method<&GUIStyle_DrawControl>("Draw")
        .method<&GUIStyle_DrawForControl>("Draw")
        .method<&GUIStyle_DrawCursor>("DrawCursor")
        .method<&GUIStyle_DrawWithTextSelection>("DrawWithTextSelection")
        .method<&GUIStyle_DrawWithTextSelectionComposition>("DrawWithTextSelection")
        .static_method<&GUIStyle_Internal_DrawPrefixLabel>("Internal_DrawPrefixLabel")
        .static_method<&GUIStyle_Internal_GetCursorFlashOffset>("Internal_GetCursorFlashOffset")
        .method<&GUIStyle_GetCursorPixelPosition>("GetCursorPixelPosition")
        .method<&GUIStyle_GetCursorStringIndex>("GetCursorStringIndex")
        .method<&GUIStyle_GetNumCharactersThatFitWithinWidth>("GetNumCharactersThatFitWithinWidth")
        .method<&GUIStyle_CalcSize>("CalcSize")
        .method<&GUIStyle_CalcSizeWithConstraints>("CalcSizeWithConstraints")
        .method<&GUIStyle_CalcHeight>("CalcHeight")
        .method<&GUIStyle_CalcMinMaxWidth>("CalcMinMaxWidth")
        .method<&GUIStyle_CalcPaddedSize>("CalcPaddedSize")
        .done();
    DeclareGUISettingsClass(image);
    RegisterGUISettingsMethods();
}
}
