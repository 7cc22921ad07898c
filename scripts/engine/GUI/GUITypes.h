// The immediate-mode GUI's managed side: events, contents, styles with
// their states and offsets, the skin, the GUI utility and clip, the layout
// records and the controls. Every native record lives in the engine's GUI
// module; these classes hold its pointer in their first field and reach it
// through internal calls.
#pragma once

#include <cstdint>
#include <string>

#include "platform/zarvik/ManagedCode.h"
#include "scripts/engine/EngineClasses.h"
#include "scripts/engine/Math/Color.h"
#include "scripts/engine/Math/Matrix4x4.h"
#include "scripts/engine/Math/Rect.h"
#include "scripts/engine/Math/Vector2.h"
#include "scripts/engine/Object.h"

namespace KovexEngine
{
// Event type numbers as the GUI code tests them, each with the name the
// managed EventKind enum shows it by: one list for both.
#define KOVEX_EVENT_KINDS(X)                                                                                           \
    X(MouseDown, 0)                                                                                                    \
    X(MouseUp, 1)                                                                                                      \
    X(MouseMove, 2)                                                                                                    \
    X(MouseDrag, 3)                                                                                                    \
    X(KeyDown, 4)                                                                                                      \
    X(KeyUp, 5)                                                                                                        \
    X(ScrollWheel, 6)                                                                                                  \
    X(Redraw, 7)                                                                                                       \
    X(Layout, 8)                                                                                                       \
    X(Ignore, 11)                                                                                                      \
    X(Used, 12)                                                                                                        \
    X(ValidateCommand, 13)                                                                                             \
    X(ExecuteCommand, 14)

enum EventKind : int32_t
{
#define KOVEX_EVENT_KIND_CONSTANT(name, value) kEvent##name = value,
    KOVEX_EVENT_KINDS(KOVEX_EVENT_KIND_CONSTANT)
#undef KOVEX_EVENT_KIND_CONSTANT
};

enum FocusTypeValue : int32_t
{
    kFocusNative = 0,
    kFocusKeyboard = 1,
    kFocusPassive = 2,
};

struct Event : ZarvikObject
{
    void* m_Ptr;
    static inline ZarvikClass* zarvik_class;
};

struct GUIContent : ZarvikObject
{
    ZarvikString* m_Text;
    ZarvikObject* m_Image; // a Texture
    ZarvikString* m_Tooltip;
    static inline ZarvikClass* zarvik_class;
};

struct GUIStyle;
struct Texture;

struct RectOffset : ZarvikObject
{
    void* m_Ptr;
    GUIStyle* m_SourceStyle;
    static inline ZarvikClass* zarvik_class;
};

struct GUIStyleState : ZarvikObject
{
    void* m_Ptr;
    GUIStyle* m_SourceStyle;
    ZarvikObject* m_Background; // a Texture2D
    static inline ZarvikClass* zarvik_class;
};

struct GUIStyle : ZarvikObject
{
    void* m_Ptr;
    GUIStyleState *m_Normal, *m_Hover, *m_Active, *m_Focused, *m_OnNormal, *m_OnHover, *m_OnActive, *m_OnFocused;
    RectOffset *m_Border, *m_Padding, *m_Margin, *m_Overflow;
    ZarvikObject* m_FontInternal;
    static inline ZarvikClass* zarvik_class;
};

// The record GUIStyle.Internal_Draw reads: the style's native record, the
// position, then four flags.
struct Internal_DrawArguments
{
    void* target;
    Rect position;
    int32_t isHover, isActive, on, hasKeyboardFocus;
};
static_assert(sizeof(Internal_DrawArguments) == 40);

// The record GUIStyle.Internal_DrawWithTextSelection reads.
struct Internal_DrawWithTextSelectionArguments
{
    void* target;
    Rect position;
    int32_t firstPos, lastPos;
    Color cursorColor, selectionColor;
    int32_t isHover, isActive, on, hasKeyboardFocus, drawSelectionAsComposition;
};
static_assert(sizeof(Internal_DrawWithTextSelectionArguments) == 88);

struct GUISettings : ZarvikObject
{
    bool m_DoubleClickSelectsWord;
    bool m_TripleClickSelectsLine;
    Color m_CursorColor;
    float m_CursorFlashSpeed;
    Color m_SelectionColor;
    static inline ZarvikClass* zarvik_class;
};

// The skin's style table: names and styles in registration order.
struct GUIStyleTable : ZarvikObject
{
    ZarvikArray* m_Keys;
    ZarvikArray* m_Values;
    int32_t m_Count;
    static inline ZarvikClass* zarvik_class;
};

constexpr int kSkinSlotCount = 20;

struct GUISkin : ScriptableObject
{
    Object* m_Font;                    // a Font
    GUIStyle* m_Slots[kSkinSlotCount]; // registered one field per slot
    ZarvikArray* m_CustomStyles;
    GUISettings* m_Settings;
    GUIStyleTable* m_Styles;
    static inline ZarvikClass* zarvik_class;
};

struct GUILayoutParam : ZarvikObject
{
    int32_t m_Kind;
    ZarvikObject* m_Value;
    static inline ZarvikClass* zarvik_class;
};

enum LayoutParamKind : int32_t
{
    kParamFixedWidth = 0,
    kParamFixedHeight = 1,
    kParamMinWidth = 2,
    kParamMaxWidth = 3,
    kParamMinHeight = 4,
    kParamMaxHeight = 5,
    kParamStretchWidth = 6,
    kParamStretchHeight = 7,
    kParamSpacing = 13,
};

struct GUILayoutItem : ZarvikObject
{
    float m_MinWidth, m_MaxWidth, m_MinHeight, m_MaxHeight;
    Rect m_Rect;
    int32_t m_StretchWidth, m_StretchHeight;
    GUIStyle* m_Style;
    static inline ZarvikClass* zarvik_class;
};

struct GUILayoutItemGroup : GUILayoutItem
{
    ZarvikArray* m_Items; // GUILayoutItem[], m_ItemCount used
    int32_t m_ItemCount;
    bool m_IsVertical;
    bool m_LocalOrigin;
    float m_Spacing;
    int32_t m_WindowId;
    int32_t m_Cursor;
    int32_t m_StretchCountX, m_StretchCountY;
    bool m_HeightParamGiven, m_WidthParamGiven;
    float m_ChildMinWidth, m_ChildMaxWidth, m_ChildMinHeight, m_ChildMaxHeight;
    RectOffset* m_Margin;
    static inline ZarvikClass* zarvik_class;
};

struct GUIScrollItemGroup : GUILayoutItemGroup
{
    float m_CalcMinWidth, m_CalcMaxWidth, m_CalcMinHeight, m_CalcMaxHeight;
    float m_ClientWidth, m_ClientHeight;
    bool m_AllowHorizontalScroll, m_AllowVerticalScroll;
    bool m_NeedsHorizontalScrollbar, m_NeedsVerticalScrollbar;
    GUIStyle *m_HorizontalScrollbar, *m_VerticalScrollbar;
    static inline ZarvikClass* zarvik_class;
};

struct GUIWrapItem : GUILayoutItem
{
    GUIContent* m_Content;
    float m_ForcedMinHeight, m_ForcedMaxHeight;
    static inline ZarvikClass* zarvik_class;
};

// A stack of managed objects, innermost on top.
struct GUIObjectStack : ZarvikObject
{
    ZarvikArray* m_Items;
    int32_t m_Count;
    static inline ZarvikClass* zarvik_class;
};

struct GUILayoutCache : ZarvikObject
{
    GUILayoutItemGroup* m_CurrentGroup;
    GUIObjectStack* m_GroupStack;
    GUILayoutItemGroup* m_AreaGroups;
    static inline ZarvikClass* zarvik_class;
};

struct SliderState : ZarvikObject
{
    float m_DragStartPos;
    float m_DragStartValue;
    bool m_IsDragging;
    static inline ZarvikClass* zarvik_class;
};

struct ScrollViewInfo : ZarvikObject
{
    Rect m_Position;
    Rect m_VisibleRect;
    Rect m_ViewRect;
    Vector2 m_ScrollPosition;
    bool m_Apply;
    static inline ZarvikClass* zarvik_class;
};

// GUI.WindowFunction.
struct WindowFunction : ZarvikDelegate
{
    static inline ZarvikClass* zarvik_class;
};

// GUISkin.SkinChangedDelegate.
struct SkinChangedDelegate : ZarvikDelegate
{
    static inline ZarvikClass* zarvik_class;
};

// The skin's enumerator: the table's styles in table order.
struct GUISkinEnumerator : ZarvikObject
{
    GUIStyleTable* m_Table;
    int32_t m_Index;
    static inline ZarvikClass* zarvik_class;
};

// GUIExitException: ends a GUI pass without an error report.
struct GUIExitException : ZarvikException
{
    static inline ZarvikClass* zarvik_class;
};

// ---- object stack ----
GUIObjectStack* NewObjectStack();
void ObjectStack_Push(GUIObjectStack* stack, ZarvikObject* item);
ZarvikObject* ObjectStack_Pop(GUIObjectStack* stack);
ZarvikObject* ObjectStack_Peek(GUIObjectStack* stack);
void ObjectStack_Clear(GUIObjectStack* stack);
// A new object of the class with its no-argument constructor run.
ZarvikObject* NewWithDefaultConstructor(ZarvikClass* klass);

// ---- Event ----
// The current event, or NullReferenceException when there is none.
Event* CurrentEvent();
int32_t CurrentType();
// An event type as the EventKind enum shows it: its member's name, or the
// number for a type the enum does not name.
std::string EventKindText(int32_t type);

// ---- GUIContent ----
GUIContent* NewGUIContent(ZarvikString* text);
GUIContent* CopyGUIContent(GUIContent* source);

// ---- RectOffset, GUIStyleState, GUIStyle, GUISettings ----
RectOffset* NewRectOffset();

GUIStyle* NewGUIStyle();
GUISettings* NewGUISettings();

// ---- GUIUtility, GUIClip ----
// The control's state object of the class, made on first use.
ZarvikObject* GUIUtility_GetControlStateObject(ZarvikObject*, ZarvikClass* type, int32_t controlID);

// ---- GUISkin ----
// The fixed names of the twenty built-in slots, in slot order.
extern const char* const kSkinSlotNames[kSkinSlotCount];
enum SkinSlot
{
    kSlotBox = 0,
    kSlotButton = 1,
    kSlotToggle = 2,
    kSlotLabel = 3,
    kSlotWindow = 6,
    kSlotHorizontalSlider = 7,
    kSlotHorizontalSliderThumb = 8,
    kSlotHorizontalScrollbar = 11,
    kSlotVerticalScrollbar = 15,
    kSlotScrollView = 19,
};
GUISkin* GUISkin_get_current();
GUIStyle* GUISkin_Slot(GUISkin* self, int slot);

// ---- layout records ----
GUILayoutItem* NewLayoutItem(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style,
                             ZarvikArray* params);
GUILayoutItemGroup* NewLayoutGroup(ZarvikClass* type);
GUILayoutParam* NewLayoutParam(int32_t kind, ZarvikObject* value);
void LayoutItem_ApplyStyle(GUILayoutItem* item, GUIStyle* style);
void LayoutItem_ApplyParams(GUILayoutItem* item, ZarvikArray* params);
void LayoutItem_CalcWidth(GUILayoutItem* item);
void LayoutItem_CalcHeight(GUILayoutItem* item);
void LayoutItem_SetHorizontal(GUILayoutItem* item, float x, float width);
void LayoutItem_SetVertical(GUILayoutItem* item, float y, float height);
RectOffset* LayoutItem_get_margin(GUILayoutItem* item);
void LayoutGroup_Add(GUILayoutItemGroup* group, GUILayoutItem* item);
GUILayoutItem* LayoutGroup_GetNext(GUILayoutItemGroup* group);
GUILayoutItem* LayoutGroup_ItemAt(GUILayoutItemGroup* group, int32_t index);

// ---- GUILayoutUtility ----
GUILayoutCache* GUILayoutUtility_Current();
ZarvikArray* LayoutParams(std::initializer_list<GUILayoutParam*> params);

// ---- GUI ----
int32_t GUIHint(int index);
enum GUIHintIndex
{
    kHintBox,
    kHintRepeatButton,
    kHintToggle,
    kHintUnused,
    kHintSlider,
    kHintGroup,
    kHintScrollView,
};

// Lets go of the objects the GUI keeps for the rest of the process (the
// master event, the shared styles and contents, the layout caches, the
// state objects and the current skin), so that a collection after it
// finalises them and frees their native records: for a runtime that goes
// down.
void ReleaseGUIState();
void ReleaseEventState();
void ReleaseStyleState();
void ReleaseSkinState();
void ReleaseLayoutState();
void ReleaseUtilityState();

// Registration, in the order the assembly needs them.
void RegisterGUIEventAndContent(ZarvikImage* image);
void RegisterGUIStyles(ZarvikImage* image);
void RegisterGUIUtility(ZarvikImage* image);
void RegisterGUISkin(ZarvikImage* image);
void RegisterGUILayoutRecords(ZarvikImage* image);
void RegisterGUILayout(ZarvikImage* image);
void RegisterGUIControls(ZarvikImage* image);
void RegisterIMGUIClasses(ZarvikImage* image);
}

#include "scripts/engine/GUI/Event.bindings.h"
#include "scripts/engine/GUI/GUI.bindings.h"
#include "scripts/engine/GUI/GUIClip.bindings.h"
#include "scripts/engine/GUI/GUIContent.bindings.h"
#include "scripts/engine/GUI/GUIExitException.bindings.h"
#include "scripts/engine/GUI/GUILayout.bindings.h"
#include "scripts/engine/GUI/GUILayoutCache.bindings.h"
#include "scripts/engine/GUI/GUILayoutItem.bindings.h"
#include "scripts/engine/GUI/GUILayoutItemGroup.bindings.h"
#include "scripts/engine/GUI/GUILayoutParam.bindings.h"
#include "scripts/engine/GUI/GUILayoutUtility.bindings.h"
#include "scripts/engine/GUI/GUIObjectStack.bindings.h"
#include "scripts/engine/GUI/GUIScrollItemGroup.bindings.h"
#include "scripts/engine/GUI/GUISettings.bindings.h"
#include "scripts/engine/GUI/GUISkin.bindings.h"
#include "scripts/engine/GUI/GUISkinEnumerator.bindings.h"
#include "scripts/engine/GUI/GUIStyle.bindings.h"
#include "scripts/engine/GUI/GUIStyleState.bindings.h"
#include "scripts/engine/GUI/GUIStyleTable.bindings.h"
#include "scripts/engine/GUI/GUIUtility.bindings.h"
#include "scripts/engine/GUI/GUIWrapItem.bindings.h"
#include "scripts/engine/GUI/RectOffset.bindings.h"
#include "scripts/engine/GUI/ScrollViewInfo.bindings.h"
#include "scripts/engine/GUI/SkinChangedDelegate.bindings.h"
#include "scripts/engine/GUI/SliderState.bindings.h"
#include "scripts/engine/GUI/WindowFunction.bindings.h"
