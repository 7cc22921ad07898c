/*
 * Carries the managed GUI classes' internal calls over to the native IMGUI code. A call turns its
 * managed arguments into native ones, by reading the record pointer in an object's first field or
 * by filling a shared GUIContent, and then works on the current GUIState. Buttons and toggles get
 * their press handling here, and window functions are called back through a managed delegate. The
 * generated call table is included after the functions it names, and a static initialiser enters
 * the registrar that registers it and installs the window caller.
 */
#include "Runtime/IMGUI/Module/IMGUIBindings.h"

#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/IMGUI/Module/GUIClip.h"
#include "Runtime/IMGUI/Module/GUIManager.h"
#include "Runtime/IMGUI/Module/GUIMaterials.h"
#include "Runtime/IMGUI/Module/GUIState.h"
#include "Runtime/IMGUI/Module/GUIStyleDrawing.h"
#include "Runtime/IMGUI/Module/GUIWindows.h"
#include "Runtime/IMGUI/Module/IMGUIScriptingClasses.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Scripting/InternalCallRegistrars.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Textures/Texture.h"

namespace
{
// The hint GUI_DoButton passes when it asks for a control ID. Toggles receive their ID from the
// caller.
constexpr int kButtonHint = 2001146706;

// Reused by each conversion through MonoGUIContentToTempNative, so its contents last until the
// next one. Prefix labels have a buffer of their own and leave this one alone.
GUIContent g_Content;
GUIContent g_PrefixContent;
// Held as UTF-8 and shared by the managed systemCopyBuffer property and the native GetCopyBuffer
// and SetCopyBuffer.
std::string g_CopyBuffer;

// The address of the native record a managed Event, GUIStyle or
// GUIStyleState holds in its first field.
template <class T>
T*& NativeSlot(ScriptingObjectPtr object)
{
    // The first field follows directly after the object header, so the managed classes have to
    // keep their pointer as the first field. The slot is returned by reference so that the Init
    // and Cleanup calls can write it.
    return *reinterpret_cast<T**>(reinterpret_cast<uint8_t*>(object) + sizeof(ZarvikObject));
}

// Accepts a null object and answers null; used where a missing argument is allowed, as with a
// window's style.
template <class T>
T* Native(ScriptingObjectPtr object)
{
    return object != nullptr ? NativeSlot<T>(object) : nullptr;
}

// Raises a managed null reference exception for a null object and also for one whose record is
// missing, before it was initialised or after cleanup cleared it. The raise has to leave this
// function, as the next line dereferences the pointer.
template <class T>
T& Checked(ScriptingObjectPtr object)
{
    T* native = Native<T>(object);
    if (native == nullptr)
        RaiseNullReferenceException("GetRef");
    return *native;
}

// Takes the native style itself, not the managed object: the managed side passes its stored
// pointer, so NativeSlot must not be applied to it.
GUIStyle& StyleArg(void* style)
{
    if (style == nullptr)
        RaiseNullReferenceException("GetRef");
    return *static_cast<GUIStyle*>(style);
}

// A style's native record held in an IntPtr field of a managed record.
GUIStyle& StyleArg(intptr_t style)
{
    return StyleArg(reinterpret_cast<void*>(style));
}

// Copies by length, so zero characters inside the text are kept. A null string becomes an empty
// one.
std::u16string ToUTF16(ScriptingStringPtr string)
{
    if (string == nullptr)
        return std::u16string();
    return std::u16string(zarvik_string_chars(string), size_t(zarvik_string_length(string)));
}

ScriptingStringPtr FromUTF8(const char* text)
{
    return scripting_string_new(text != nullptr ? text : "");
}

// Gives 0, the "no object" ID, for a null wrapper and for one that no longer has a native object
// behind it.
int32_t InstanceIDOfWrapper(ScriptingObjectPtr wrapper)
{
    auto* object = wrapper != nullptr ? static_cast<Object*>(ScriptingWrapperGetCachedPtr(wrapper)) : nullptr;
    return object != nullptr ? object->GetInstanceID() : 0;
}

// Looks only among the objects already in the instance ID map; an ID without an entry there gives
// null.
ScriptingObjectPtr WrapperNoLoad(int32_t instanceID)
{
    Object* object = instanceID != 0 ? FindInstanceIDInMap(instanceID) : nullptr;
    return object != nullptr ? GetOrCreateScriptingWrapper(object) : nullptr;
}

// Overwrites all three fields, because the target is a reused buffer that still holds the previous
// control's content.
void FillContent(GUIContent& native, ScriptingObjectPtr content)
{
    if (content == nullptr)
    {
        // A null content draws as an empty one after the warning; no exception is raised.
        WarningString("GUIContent is null. Use GUIContent.none.");
        native = GUIContent();
        return;
    }
    auto* managed = reinterpret_cast<ManagedGUIContent*>(content);
    native.text = ToUTF16(managed->text);
    native.tooltip = ToUTF16(managed->tooltip);
    native.image = 0;
    // The cast leaves the image at 0 if the wrapped object is gone or is not a Texture.
    if (auto* texture = managed->image != nullptr
                            ? dynamic_cast<Texture*>(static_cast<Object*>(ScriptingWrapperGetCachedPtr(managed->image)))
                            : nullptr)
        native.image = texture->GetInstanceID();
}

// The button's press, release and key handling; drawing with on.
bool DoButtonControl(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style, int id,
                     bool on)
{
    InputEvent& event = *state.currentEvent;
    const Vector2f p = event.mousePosition;
    const bool inside = rect.Contains(p.x, p.y);
    GUISharedState& shared = *state.shared;
    // The type is asked for this control's ID and may differ from the raw type in the event.
    switch (GetEventTypeForControl(event, id))
    {
    case InputEvent::kMouseDown:
        if (inside)
        {
            // Being hot is what lets the later release and drag find their way back to this
            // control.
            shared.hotControl = id;
            event.type = InputEvent::kUsed;
        }
        return false;
    case InputEvent::kMouseUp:
        if (shared.hotControl == id)
        {
            shared.hotControl = 0;
            event.type = InputEvent::kUsed;
            if (inside)
            {
                state.changed = 1;
                return true;
            }
        }
        return false;
    case InputEvent::kMouseDrag:
        // Drags are taken even outside the rectangle, as long as the press began here.
        if (shared.hotControl == id)
            event.type = InputEvent::kUsed;
        return false;
    case InputEvent::kKeyDown:
        // Character 32 is the space, which presses the button that has keyboard focus without
        // making it hot.
        if (event.character == 32 && state.keyboardControl == id)
        {
            event.type = InputEvent::kUsed;
            state.changed = 1;
            return true;
        }
        return false;
    case InputEvent::kRepaint:
        // The on flag affects just the drawing; DoButtonControl itself doesn't change it.
        GUIStyles::DrawForControl(style, state, rect, content, id, on);
        return false;
    default:
        return false;
    }
}

// ---- Event ----
void Event_Init(ScriptingObjectPtr self, int display)
{
    // The record belongs to the managed object from here on and is freed by Event_Cleanup with the
    // same memory label.
    if (self != nullptr)
        NativeSlot<InputEvent>(self) = KOVEX_NEW_ALIGNED(InputEvent, MemLabel::EditorGui, 16)(display);
}
void Event_Cleanup(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return;
    KOVEX_DELETE(NativeSlot<InputEvent>(self), MemLabel::EditorGui);
    // Clearing the slot makes a later use of the object raise in Checked, where a kept pointer
    // would reach freed memory.
    NativeSlot<InputEvent>(self) = nullptr;
}
int Event_get_rawType(ScriptingObjectPtr self)
{
    // The stored type as it is, whereas the type property goes through GetEventType.
    return int(Checked<InputEvent>(self).type);
}
int Event_get_type(ScriptingObjectPtr self)
{
    return GetEventType(Checked<InputEvent>(self));
}
int Event_GetTypeForControl(ScriptingObjectPtr self, int id)
{
    return GetEventTypeForControl(Checked<InputEvent>(self), id);
}
// Vectors, colours and rectangles are returned through a pointer to the caller's storage, here and
// in the other calls with an out argument.
void Event_Internal_GetMousePosition(ScriptingObjectPtr self, Vector2f* out)
{
    *out = Checked<InputEvent>(self).mousePosition;
}
void Event_Internal_GetMouseDelta(ScriptingObjectPtr self, Vector2f* out)
{
    *out = Checked<InputEvent>(self).delta;
}
int Event_get_modifiers(ScriptingObjectPtr self)
{
    return Checked<InputEvent>(self).modifiers;
}
uint16_t Event_get_character(ScriptingObjectPtr self)
{
    return Checked<InputEvent>(self).character;
}
ScriptingStringPtr Event_get_commandName(ScriptingObjectPtr self)
{
    return FromUTF8(Checked<InputEvent>(self).commandName);
}
int Event_get_keyCode(ScriptingObjectPtr self)
{
    return Checked<InputEvent>(self).keyCode;
}
// Takes a raw event record. The event goes to the GUI state of its own display, which need not be
// the current one; before the GUI states exist the call does nothing.
void Event_Internal_SetNativeEvent(void* record)
{
    if (record == nullptr || !GUIStatesExist())
        return;
    auto* event = static_cast<InputEvent*>(record);
    GetGUIState(event->displayIndex).SetEventPointer(event);
}
void Event_set_displayIndex(ScriptingObjectPtr self, int display)
{
    Checked<InputEvent>(self).displayIndex = display;
}
void Event_Use(ScriptingObjectPtr self)
{
    Checked<InputEvent>(self).type = InputEvent::kUsed;
}
// Has the next queued event written into the target's existing record, so the target must already
// be initialised.
bool Event_PopEvent(ScriptingObjectPtr target)
{
    return PopGUIEvent(GetGUIEventManager(), Checked<InputEvent>(target));
}

// ---- GUI, GUILayoutUtility, GUISettings ----
void GUI_INTERNAL_get_color(ColorRGBAf* out)
{
    *out = GetCurrentGUIState().color;
}
void GUI_set_changed(bool changed)
{
    GetCurrentGUIState().changed = changed ? 1 : 0;
}
void GUI_DoLabel(const Rectf* rect, ScriptingObjectPtr content, void* style)
{
    GUIStyles::DrawLabel(StyleArg(style), GetCurrentGUIState(), *rect, MonoGUIContentToTempNative(content));
}
bool GUI_DoButton(const Rectf* rect, ScriptingObjectPtr content, void* style)
{
    GUIState& state = GetCurrentGUIState();
    const GUIContent& native = MonoGUIContentToTempNative(content);
    // The ID is requested on every event, including those the button ignores, so that the controls
    // after it get the same IDs in each pass.
    const int id = state.GetControlID(kButtonHint, kGUIFocusNative, *rect);
    return DoButtonControl(state, *rect, native, StyleArg(style), id, false);
}
bool GUI_DoToggle(const Rectf* rect, int id, bool value, ScriptingObjectPtr content, void* style)
{
    GUIState& state = GetCurrentGUIState();
    // The current value goes in as the on flag for drawing. A completed click returns the
    // opposite: true becomes false, while a release outside returns true unchanged.
    const bool pressed = DoButtonControl(state, *rect, MonoGUIContentToTempNative(content), StyleArg(style), id, value);
    return pressed ? !value : value;
}
// Declares an ordinary window, as the modal flag is passed as false. Function, skin and style may
// be null; DoWindow takes its own handles on them, so the pointers need to last just for this
// call.
void GUI_DoWindow(int id, const Rectf* rect, ScriptingObjectPtr function, ScriptingObjectPtr content,
                  ScriptingObjectPtr style, ScriptingObjectPtr skin, bool forceRect, Rectf* out)
{
    GUIWindowDeclaration declaration;
    declaration.function = function;
    declaration.skin = skin;
    declaration.styleObject = style;
    declaration.style = Native<GUIStyle>(style);
    *out = GUIWindows::DoWindow(GetCurrentGUIState(), id, *rect, declaration, MonoGUIContentToTempNative(content),
                                forceRect, false);
}
// This is the material the GUI clips with; null if there is none.
ScriptingObjectPtr GUI_get_blendMaterial()
{
    Kovex::Material* material = GetGUIClipMaterial();
    return material != nullptr ? WrapperNoLoad(material->GetInstanceID()) : nullptr;
}
ScriptingObjectPtr GUI_get_blitMaterial()
{
    Kovex::Material* material = GetGUIBlitMaterial();
    return material != nullptr ? WrapperNoLoad(material->GetInstanceID()) : nullptr;
}
bool GUI_get_usePageScrollbars()
{
    return true;
}
void GUI_InternalRepaintEditorWindow() {}
void GUILayoutUtility_GetWindowRect(int id, Rectf* out)
{
    *out = GUIWindows::GetWindowRect(GetCurrentGUIState(), id);
}
void GUILayoutUtility_MoveWindow(int id, const Rectf* rect)
{
    GUIWindows::MoveWindow(GetCurrentGUIState(), id, *rect);
}
float GUISettings_Internal_GetCursorFlashSpeed()
{
    return 2.0f;
}

// ---- GUIUtility, GUIClip ----
float GUIUtility_Internal_GetPixelsPerPoint()
{
    return GetCurrentGUIState().pixelsPerPoint;
}
int GUIUtility_GetControlID(int hint, int focus)
{
    return GetCurrentGUIState().GetControlID(hint, focus);
}
int GUIUtility_GetNextControlID2(int hint, int focus, const Rectf* rect)
{
    return GetCurrentGUIState().GetControlID(hint, focus, *rect);
}
// The hot control is in the state shared by all GUI states, while the keyboard control below
// belongs to the current one.
int GUIUtility_Internal_GetHotControl()
{
    return GetGUISharedState().hotControl;
}
void GUIUtility_Internal_SetHotControl(int id)
{
    GetGUISharedState().hotControl = id;
}
int GUIUtility_get_keyboardControl()
{
    return GetCurrentGUIState().keyboardControl;
}
ScriptingStringPtr GUIUtility_get_systemCopyBuffer()
{
    return FromUTF8(g_CopyBuffer.c_str());
}
void GUIUtility_set_systemCopyBuffer(ScriptingStringPtr text)
{
    // Assigned through a C string, so the kept text ends at the first zero character.
    g_CopyBuffer = ICallString(text).GetUTF8().c_str();
}
// The integer argument is ignored, so every value gives the same skin.
ScriptingObjectPtr GUIUtility_Internal_GetDefaultSkin(int)
{
    // Looked up again whenever the kept skin no longer resolves.
    static int32_t skin = 0;
    // An instance ID is kept instead of a pointer, so a destroyed skin is noticed here. A failed
    // lookup leaves 0 and is tried again on the next call.
    if (skin == 0 || FindInstanceIDInMap(skin) == nullptr)
    {
        Object* resource = GetBuiltinResourceManager().GetResource(114, "GameSkin/GameSkin.guiskin");
        skin = resource != nullptr ? resource->GetInstanceID() : 0;
    }
    return WrapperNoLoad(skin);
}
void GUIUtility_Internal_ExitGUI() {}
int GUIUtility_Internal_GetGUIDepth()
{
    return GetCurrentGUIState().guiDepth;
}
void GUIUtility_set_mouseUsed(bool used)
{
    GetCurrentGUIState().mouseUsed = used ? 1 : 0;
}
// Has to be matched by a GUIClip_Pop on the same GUI state.
void GUIClip_Push(const Rectf* rect, const Vector2f* scrollOffset, const Vector2f* renderOffset, bool resetOffset)
{
    GUIState& state = GetCurrentGUIState();
    Vector2f scroll = *scrollOffset; // adjusted in a local copy only
    GUIClip::Push(state, *state.currentEvent, *rect, scroll, *renderOffset, resetOffset);
}
void GUIClip_Pop()
{
    GUIState& state = GetCurrentGUIState();
    GUIClip::Pop(state, *state.currentEvent);
}
// The point is both input and result.
void GUIClip_Unclip_Vector2(Vector2f* point)
{
    *point = GUIClip::Unclip(GetCurrentGUIState(), *point);
}
void GUIClip_GetMatrix(Matrix4x4f* out)
{
    *out = GUIClip::GetMatrix(GetCurrentGUIState());
}
void GUIClip_SetMatrix(const Matrix4x4f* matrix)
{
    // The event is passed along with the state, as window hit tests read its pointer position
    // after the matrix changes.
    GUIState& state = GetCurrentGUIState();
    GUIClip::SetMatrix(state, *state.currentEvent, *matrix);
}

// ---- GUIStyleState ----
void GUIStyleState_Init(ScriptingObjectPtr self)
{
    if (self != nullptr)
        NativeSlot<GUIStyleState>(self) = KOVEX_NEW(GUIStyleState, MemLabel::EditorGui)();
}
// Frees the record and clears the slot, as Event_Cleanup does.
void GUIStyleState_Cleanup(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return;
    KOVEX_DELETE(NativeSlot<GUIStyleState>(self), MemLabel::EditorGui);
    NativeSlot<GUIStyleState>(self) = nullptr;
}
// Stores the texture as an instance ID, so the style state doesn't hold the object itself. A null
// texture stores 0, which the getter turns back into null.
void GUIStyleState_SetBackgroundInternal(ScriptingObjectPtr self, ScriptingObjectPtr texture)
{
    Checked<GUIStyleState>(self).background = InstanceIDOfWrapper(texture);
}
ScriptingObjectPtr GUIStyleState_GetBackgroundInternal(ScriptingObjectPtr self)
{
    const int32_t id = Checked<GUIStyleState>(self).background;
    return id != 0 ? ScriptingWrapperForInstanceID(id) : nullptr;
}
// Unlike the ordinary getter, this one answers just with a texture that is already in memory.
ScriptingObjectPtr GUIStyleState_GetBackgroundInternalFromDeserialization(ScriptingObjectPtr self)
{
    return WrapperNoLoad(Checked<GUIStyleState>(self).background);
}
void GUIStyleState_INTERNAL_set_textColor(ScriptingObjectPtr self, const ColorRGBAf* colour)
{
    Checked<GUIStyleState>(self).textColor = *colour;
}

// ---- GUIStyle ----
void GUIStyle_Init(ScriptingObjectPtr self)
{
    if (self != nullptr)
        NativeSlot<GUIStyle>(self) = KOVEX_NEW(GUIStyle, MemLabel::EditorGui)();
}
// The source is checked before anything is allocated, so a null source raises without leaving a
// record behind.
void GUIStyle_InitCopy(ScriptingObjectPtr self, ScriptingObjectPtr other)
{
    const GUIStyle& source = Checked<GUIStyle>(other);
    if (self != nullptr)
        NativeSlot<GUIStyle>(self) = KOVEX_NEW(GUIStyle, MemLabel::EditorGui)(source);
}
void GUIStyle_Cleanup(ScriptingObjectPtr self)
{
    // The managed side calls this once, from its finalizer; the field is
    // left as it is.
    if (self != nullptr)
        KOVEX_DELETE(NativeSlot<GUIStyle>(self), MemLabel::EditorGui);
}
ScriptingStringPtr GUIStyle_get_name(ScriptingObjectPtr self)
{
    return FromUTF8(Checked<GUIStyle>(self).name.c_str());
}
void GUIStyle_set_name(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Checked<GUIStyle>(self).name = ICallString(name).GetUTF8();
}
// Points into the style itself, so writes through it change the style, and it is valid no longer
// than the style's record. An index outside 0 to kStateCount - 1 gives null.
void* GUIStyle_GetStyleStatePtr(ScriptingObjectPtr self, int index)
{
    GUIStyle& style = Checked<GUIStyle>(self);
    return index >= 0 && index < GUIStyle::kStateCount ? &style.states[index] : nullptr;
}
// Copies the state by value, so the style keeps nothing of the source. A bad index or a null
// source changes nothing.
void GUIStyle_AssignStyleState(ScriptingObjectPtr self, int index, void* state)
{
    GUIStyle& style = Checked<GUIStyle>(self);
    if (index >= 0 && index < GUIStyle::kStateCount && state != nullptr)
        style.states[index] = *static_cast<const GUIStyleState*>(state);
}
// The numbering is shared with the managed side: index 2 gives the padding, and anything outside 0
// to 3 gives null. Both calls below depend on it.
RectOffset* OffsetAt(GUIStyle& style, int index)
{
    switch (index)
    {
    case 0:
        return &style.border;
    case 1:
        return &style.margin;
    case 2:
        return &style.padding;
    case 3:
        return &style.overflow;
    default:
        return nullptr;
    }
}
void* GUIStyle_GetRectOffsetPtr(ScriptingObjectPtr self, int index)
{
    return OffsetAt(Checked<GUIStyle>(self), index);
}
// Copies the four edges into the style; a bad index or a null source is ignored.
void GUIStyle_AssignRectOffset(ScriptingObjectPtr self, int index, void* offset)
{
    if (RectOffset* target = OffsetAt(Checked<GUIStyle>(self), index); target != nullptr && offset != nullptr)
        *target = *static_cast<const RectOffset*>(offset);
}
void GUIStyle_SetFontInternal(ScriptingObjectPtr self, ScriptingObjectPtr font)
{
    Checked<GUIStyle>(self).font = InstanceIDOfWrapper(font);
}
ScriptingObjectPtr GUIStyle_GetFontInternal(ScriptingObjectPtr self)
{
    const int32_t id = Checked<GUIStyle>(self).font;
    return id != 0 ? ScriptingWrapperForInstanceID(id) : nullptr;
}
// Finds a font that is already in memory and otherwise answers null.
ScriptingObjectPtr GUIStyle_GetFontInternalDuringLoadingThread(ScriptingObjectPtr self)
{
    return WrapperNoLoad(Checked<GUIStyle>(self).font);
}

// Makes the getter and setter of one plain style field. Name is the managed property and becomes
// part of the function names the call table refers to; Type is what crosses the boundary, with the
// getter converting the field to it.
#define STYLE_PROPERTY(Name, Field, Type)                                                                              \
    Type GUIStyle_get_##Name(ScriptingObjectPtr self)                                                                  \
    {                                                                                                                  \
        return Type(Checked<GUIStyle>(self).Field);                                                                    \
    }                                                                                                                  \
    void GUIStyle_set_##Name(ScriptingObjectPtr self, Type value)                                                      \
    {                                                                                                                  \
        Checked<GUIStyle>(self).Field = value;                                                                         \
    }
// Clipping is the one property here whose field has a different name, textClipping.
STYLE_PROPERTY(imagePosition, imagePosition, int32_t)
STYLE_PROPERTY(alignment, alignment, int32_t)
STYLE_PROPERTY(wordWrap, wordWrap, bool)
STYLE_PROPERTY(clipping, textClipping, int32_t)
STYLE_PROPERTY(fixedWidth, fixedWidth, float)
STYLE_PROPERTY(fixedHeight, fixedHeight, float)
STYLE_PROPERTY(stretchWidth, stretchWidth, bool)
STYLE_PROPERTY(stretchHeight, stretchHeight, bool)
STYLE_PROPERTY(fontSize, fontSize, int32_t)
STYLE_PROPERTY(fontStyle, fontStyle, int32_t)
STYLE_PROPERTY(richText, richText, bool)
#undef STYLE_PROPERTY
void GUIStyle_INTERNAL_get_contentOffset(ScriptingObjectPtr self, Vector2f* out)
{
    *out = Checked<GUIStyle>(self).contentOffset;
}
void GUIStyle_INTERNAL_set_contentOffset(ScriptingObjectPtr self, const Vector2f* value)
{
    Checked<GUIStyle>(self).contentOffset = *value;
}
void GUIStyle_INTERNAL_get_Internal_clipOffset(ScriptingObjectPtr self, Vector2f* out)
{
    *out = Checked<GUIStyle>(self).clipOffset;
}
void GUIStyle_INTERNAL_set_Internal_clipOffset(ScriptingObjectPtr self, const Vector2f* value)
{
    Checked<GUIStyle>(self).clipOffset = *value;
}

float GUIStyle_Internal_GetLineHeight(void* style)
{
    return GUIStyles::GetLineHeight(StyleArg(style));
}

// Read straight from managed memory, so the order and size of the fields must match the managed
// struct. The flags are 32-bit integers for that reason and are turned into bool by comparing with
// 0.
struct Internal_DrawArguments
{
    intptr_t style;
    Rectf rect;
    int32_t isHover, isActive, on, hasKeyboardFocus;
};
// Follows the same layout rule. The selection bounds and both colours come before the flags, so it
// does not extend the struct above.
struct Internal_DrawWithTextSelectionArguments
{
    // The native style's address held as an integer, resolved by the second StyleArg, which raises
    // if it is 0.
    intptr_t style;
    Rectf rect;
    int32_t firstPos, lastPos;
    ColorRGBAf cursorColor, selectionColor;
    int32_t isHover, isActive, on, hasKeyboardFocus, drawSelectionAsComposition;
};

void GUIStyle_Internal_Draw(ScriptingObjectPtr content, const Internal_DrawArguments* arguments)
{
    GUIStyles::Draw(StyleArg(arguments->style), GetCurrentGUIState(), arguments->rect,
                    MonoGUIContentToTempNative(content), arguments->isHover != 0, arguments->isActive != 0,
                    arguments->on != 0, arguments->hasKeyboardFocus != 0);
}
void GUIStyle_Internal_Draw2(void* style, const Rectf* rect, ScriptingObjectPtr content, int id, bool on)
{
    GUIStyles::DrawForControl(StyleArg(style), GetCurrentGUIState(), *rect, MonoGUIContentToTempNative(content), id,
                              on);
}
void GUIStyle_Internal_DrawPrefixLabel(void* style, const Rectf* rect, ScriptingObjectPtr content, int id, bool on)
{
    // Uses its own buffer, so content converted earlier into the shared one is still intact after
    // a prefix label is drawn.
    FillContent(g_PrefixContent, content);
    GUIStyles::DrawForControl(StyleArg(style), GetCurrentGUIState(), *rect, g_PrefixContent, id, on);
}
void GUIStyle_Internal_DrawCursor(void* style, const Rectf* rect, ScriptingObjectPtr content, int index,
                                  const ColorRGBAf* colour)
{
    GUIStyles::DrawCursor(StyleArg(style), GetCurrentGUIState(), *rect, MonoGUIContentToTempNative(content), index,
                          *colour);
}
void GUIStyle_Internal_DrawWithTextSelection(ScriptingObjectPtr content,
                                             const Internal_DrawWithTextSelectionArguments* a)
{
    GUIStyles::DrawWithTextSelection(StyleArg(a->style), GetCurrentGUIState(), a->rect,
                                     MonoGUIContentToTempNative(content), a->isHover != 0, a->isActive != 0, a->on != 0,
                                     a->hasKeyboardFocus != 0, a->drawSelectionAsComposition != 0, a->firstPos,
                                     a->lastPos, a->cursorColor, a->selectionColor);
}
// Answers the time of the last input on the current display.
float GUIStyle_Internal_GetCursorFlashOffset()
{
    return GUIManagerCalls::GetLastInputTime(GetCurrentDisplay());
}
// A null font passes ID 0.
void GUIStyle_SetDefaultFont(ScriptingObjectPtr font)
{
    GUIStyles::SetDefaultFont(InstanceIDOfWrapper(font));
}
void GUIStyle_Internal_GetCursorPixelPosition(void* style, const Rectf* rect, ScriptingObjectPtr content, int index,
                                              Vector2f* out)
{
    *out = GUIStyles::GetCursorPixelPosition(StyleArg(style), GetCurrentGUIState(), *rect,
                                             MonoGUIContentToTempNative(content), index);
}
// The reverse of the pixel position call above: from a point to a character index, with the same
// style, rectangle and content.
int GUIStyle_Internal_GetCursorStringIndex(void* style, const Rectf* rect, ScriptingObjectPtr content,
                                           const Vector2f* point)
{
    return GUIStyles::GetCursorStringIndex(StyleArg(style), GetCurrentGUIState(), *rect,
                                           MonoGUIContentToTempNative(content), *point);
}
int GUIStyle_Internal_GetNumCharactersThatFitWithinWidth(void* style, ScriptingStringPtr text, float width)
{
    return GUIStyles::GetNumCharactersThatFitWithinWidth(StyleArg(style), ToUTF16(text), width);
}
// Measures with the default maximum width and height of 0; the call below passes the caller's
// limits instead, x as the width and y as the height.
void GUIStyle_Internal_CalcSize(void* style, ScriptingObjectPtr content, Vector2f* out)
{
    *out = GUIStyles::CalcSize(StyleArg(style), GetCurrentGUIState(), MonoGUIContentToTempNative(content));
}
void GUIStyle_Internal_CalcSizeWithConstraints(void* style, ScriptingObjectPtr content, const Vector2f* maximum,
                                               Vector2f* out)
{
    *out = GUIStyles::CalcSize(StyleArg(style), GetCurrentGUIState(), MonoGUIContentToTempNative(content), maximum->x,
                               maximum->y);
}
float GUIStyle_Internal_CalcHeight(void* style, ScriptingObjectPtr content, float width)
{
    return GUIStyles::CalcHeight(StyleArg(style), GetCurrentGUIState(), MonoGUIContentToTempNative(content), width);
}
// Both results are written through the caller's pointers, which are dereferenced without a null
// test and so must be valid.
void GUIStyle_Internal_CalcMinMaxWidth(void* style, ScriptingObjectPtr content, float* minimum, float* maximum)
{
    GUIStyles::CalcMinMaxWidth(StyleArg(style), GetCurrentGUIState(), MonoGUIContentToTempNative(content), *minimum,
                               *maximum);
}

// A window's function through the managed GUI.CallWindowDelegate.
void CallWindowDelegate(GUIWindow& window, GUIState& state)
{
    ScriptingMethodPtr method = GetIMGUIScriptingClasses().callWindowDelegate;
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    // The arguments have to follow the parameter order of the managed method: function, ID, skin,
    // forced rectangle, width, height, style. CallWindow has already checked the function handle;
    // skin and style may be 0 and are passed as null.
    invocation.arguments.AddObject(scripting_gchandle_get_target(window.functionHandle));
    invocation.arguments.AddInt(window.id);
    invocation.arguments.AddObject(window.skinHandle != 0 ? scripting_gchandle_get_target(window.skinHandle) : nullptr);
    invocation.arguments.AddBool(window.forceRectOnLayout);
    invocation.arguments.AddFloat(window.rect.width);
    invocation.arguments.AddFloat(window.rect.height);
    invocation.arguments.AddObject(window.styleHandle != 0 ? scripting_gchandle_get_target(window.styleHandle)
                                                           : nullptr);
    // Logging is held back because the exception may turn out to be one the GUI absorbs.
    invocation.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    // The exception is caught into a local variable, so control returns to CallWindow, which still
    // has to close the control list and pop the clip rectangle.
    invocation.Invoke(&exception);
    (void)state;
    if (exception == nullptr)
        return;
    // The managed side decides whether the exception merely ends the GUI pass.
    ScriptingInvocation end("KovexEngine.dll", "KovexEngine", "GUIUtility", "EndGUIFromException");
    bool absorbed = false;
    if (end.method.method != nullptr)
    {
        end.arguments.AddObject(reinterpret_cast<ScriptingObjectPtr>(exception));
        ScriptingExceptionPtr thrown = nullptr;
        // Counts as absorbed only if the method answers true and throws nothing itself. If the
        // method isn't found or fails, the original exception is logged.
        absorbed = end.InvokeBool(&thrown) && thrown == nullptr;
    }
    if (!absorbed)
        LogManagedException(exception, 0);
}

// The calls of the GUI classes, from their tables (scripts/engine/GUI/*.bindings).
#include "Runtime/IMGUI/Module/IMGUIBindings.calls.inc"

void RegisterIMGUIInternalCalls()
{
    // Until this has run, windows are drawn without their functions being called.
    SetGUIWindowFunctionCaller(&CallWindowDelegate);
    RegisterModuleCalls(kIMGUIBindingsCalls);
}

// Initialising this constant enters the registrar during static initialisation; the calls are
// registered when the registrar is run.
const bool s_IMGUICallsEntered = AddInternalCallRegistrar(&RegisterIMGUIInternalCalls);
} // namespace

// The returned reference is to the one shared buffer. A second call overwrites the first result,
// so two contents can't be held at once this way.
GUIContent& MonoGUIContentToTempNative(ScriptingObjectPtr content)
{
    FillContent(g_Content, content);
    return g_Content;
}

// A view of the static table, with nothing copied.
std::span<const ModuleInternalCall> GetIMGUIInternalCalls()
{
    return kIMGUIBindingsCalls;
}

bool IMGUIInternalCallsEntered()
{
    return s_IMGUICallsEntered;
}

const std::string& GetCopyBuffer()
{
    return g_CopyBuffer;
}

// Stores the whole string, but the managed getter reads it as a C string and stops at the first
// zero character.
void SetCopyBuffer(const std::string& text)
{
    g_CopyBuffer = text;
}
