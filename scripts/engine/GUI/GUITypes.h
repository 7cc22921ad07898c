// The immediate-mode GUI's managed side: events, contents, styles with
// their states and offsets, the skin, the GUI utility and clip, the layout
// records and the controls. Every native record lives in the engine's GUI
// module; these classes hold its pointer in their first field and reach it
// through internal calls.
#pragma once

#include <cstdint>

#include "platform/zarvik/ManagedCode.h"
#include "scripts/engine/EngineClasses.h"
#include "scripts/engine/Math/Color.h"
#include "scripts/engine/Math/Matrix4x4.h"
#include "scripts/engine/Math/Rect.h"
#include "scripts/engine/Math/Vector2.h"
#include "scripts/engine/Object.h"

namespace KovexEngine
{
// Event type numbers as the GUI code tests them.
enum EventKind : int32_t
{
    kEventMouseDown = 0,
    kEventMouseUp = 1,
    kEventMouseMove = 2,
    kEventMouseDrag = 3,
    kEventKeyDown = 4,
    kEventKeyUp = 5,
    kEventScrollWheel = 6,
    kEventRedraw = 7,
    kEventLayout = 8,
    kEventIgnore = 11,
    kEventUsed = 12,
    kEventValidateCommand = 13,
    kEventExecuteCommand = 14,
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

// ---- GUIContent ----
GUIContent* GUIContent_Temp(ZarvikObject*, ZarvikString* text, const ZarvikMethod* = nullptr);
GUIContent* GUIContent_TempImage(ZarvikObject*, ZarvikObject* image, const ZarvikMethod* = nullptr);
GUIContent* GUIContent_get_none();
void GUIContent_ClearStaticCache(ZarvikObject* = nullptr, const ZarvikMethod* = nullptr);
GUIContent* NewGUIContent(ZarvikString* text);
GUIContent* CopyGUIContent(GUIContent* source);

// ---- RectOffset, GUIStyleState, GUIStyle, GUISettings ----
RectOffset* NewRectOffset();

GUIStyle* NewGUIStyle();
GUIStyle* GUIStyle_get_none(ZarvikObject* = nullptr, const ZarvikMethod* = nullptr);
ZarvikString* GUIStyle_get_name(GUIStyle* self, const ZarvikMethod* = nullptr);
void GUIStyle_set_name(GUIStyle* self, ZarvikString* value, const ZarvikMethod* = nullptr);
GUIStyleState* GUIStyle_get_normal(GUIStyle* self, const ZarvikMethod* = nullptr);
RectOffset* GUIStyle_get_margin(GUIStyle* self, const ZarvikMethod* = nullptr);
RectOffset* GUIStyle_get_padding(GUIStyle* self, const ZarvikMethod* = nullptr);
RectOffset* GUIStyle_get_border(GUIStyle* self, const ZarvikMethod* = nullptr);
float GUIStyle_get_fixedWidth(GUIStyle* self, const ZarvikMethod* = nullptr);
float GUIStyle_get_fixedHeight(GUIStyle* self, const ZarvikMethod* = nullptr);
void GUIStyle_set_fixedWidth(GUIStyle* self, float value, const ZarvikMethod* = nullptr);
void GUIStyle_set_fixedHeight(GUIStyle* self, float value, const ZarvikMethod* = nullptr);
bool GUIStyle_get_stretchWidth(GUIStyle* self, const ZarvikMethod* = nullptr);
bool GUIStyle_get_stretchHeight(GUIStyle* self, const ZarvikMethod* = nullptr);
void GUIStyle_set_stretchWidth(GUIStyle* self, bool value, const ZarvikMethod* = nullptr);
void GUIStyle_set_stretchHeight(GUIStyle* self, bool value, const ZarvikMethod* = nullptr);
bool GUIStyle_get_wordWrap(GUIStyle* self, const ZarvikMethod* = nullptr);
int32_t GUIStyle_get_imagePosition(GUIStyle* self, const ZarvikMethod* = nullptr);
void GUIStyle_SetDefaultFont(ZarvikObject*, ZarvikObject* font, const ZarvikMethod* = nullptr);
void GUIStyle_Draw(GUIStyle* self, Rect position, GUIContent* content, bool isHover, bool isActive, bool on,
                   bool hasKeyboardFocus, const ZarvikMethod* = nullptr);
void GUIStyle_DrawForControl(GUIStyle* self, Rect position, GUIContent* content, int32_t controlID, bool on,
                             const ZarvikMethod* = nullptr);
Vector2 GUIStyle_CalcSize(GUIStyle* self, GUIContent* content, const ZarvikMethod* = nullptr);
Vector2 GUIStyle_CalcSizeWithConstraints(GUIStyle* self, GUIContent* content, Vector2 constraints,
                                         const ZarvikMethod* = nullptr);
float GUIStyle_CalcHeight(GUIStyle* self, GUIContent* content, float width, const ZarvikMethod* = nullptr);
void GUIStyle_CalcMinMaxWidth(GUIStyle* self, GUIContent* content, float* minWidth, float* maxWidth,
                              const ZarvikMethod* = nullptr);
Vector2 GUIStyle_CalcPaddedSize(GUIStyle* self, Vector2 contentSize, const ZarvikMethod* = nullptr);
bool GUIStyle_get_heightDependsOnWidth(GUIStyle* self, const ZarvikMethod* = nullptr);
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
GUIStyle* GUISkin_get_error(ZarvikObject* = nullptr, const ZarvikMethod* = nullptr);
GUIStyle* GUISkin_FindStyle(GUISkin* self, ZarvikString* name, const ZarvikMethod* = nullptr);
GUIStyle* GUISkin_GetStyle(GUISkin* self, ZarvikString* name, const ZarvikMethod* = nullptr);
void GUISkin_MakeCurrent(GUISkin* self, const ZarvikMethod* = nullptr);
void GUISkin_BuildStyleCache(GUISkin* self, const ZarvikMethod* = nullptr);
GUIStyle* GUISkin_Slot(GUISkin* self, int slot);
// A skin object made by scripts: the constructor's fields.
void GUISkin_ctor(GUISkin* self, const ZarvikMethod* = nullptr);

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

// ---- GUILayout ----
GUILayoutParam* GUILayout_Width(ZarvikObject*, float width, const ZarvikMethod* = nullptr);
GUILayoutParam* GUILayout_Height(ZarvikObject*, float height, const ZarvikMethod* = nullptr);
GUILayoutParam* GUILayout_ExpandWidth(ZarvikObject*, bool expand, const ZarvikMethod* = nullptr);
GUILayoutParam* GUILayout_ExpandHeight(ZarvikObject*, bool expand, const ZarvikMethod* = nullptr);
void GUILayout_DoLabel(ZarvikObject*, GUIContent* content, GUIStyle* style, ZarvikArray* params,
                       const ZarvikMethod* = nullptr);
void GUILayout_Label(ZarvikObject*, ZarvikString* text, ZarvikArray* params, const ZarvikMethod* = nullptr);
void GUILayout_BeginHorizontalStyled(ZarvikObject*, GUIContent* content, GUIStyle* style, ZarvikArray* params,
                                     const ZarvikMethod* = nullptr);
void GUILayout_BeginHorizontal(ZarvikObject*, ZarvikArray* params, const ZarvikMethod* = nullptr);
void GUILayout_EndHorizontal(ZarvikObject*, const ZarvikMethod* = nullptr);
void GUILayout_BeginAreaStyled(ZarvikObject*, Rect screenRect, GUIContent* content, GUIStyle* style,
                               const ZarvikMethod* = nullptr);
void GUILayout_BeginArea(ZarvikObject*, Rect screenRect, const ZarvikMethod* = nullptr);
void GUILayout_EndArea(ZarvikObject*, const ZarvikMethod* = nullptr);
Vector2 GUILayout_BeginScrollViewStyled(ZarvikObject*, Vector2 scrollPosition, bool alwaysShowHorizontal,
                                        bool alwaysShowVertical, GUIStyle* horizontalScrollbar,
                                        GUIStyle* verticalScrollbar, GUIStyle* background, ZarvikArray* params,
                                        const ZarvikMethod* = nullptr);
Vector2 GUILayout_BeginScrollView(ZarvikObject*, Vector2 scrollPosition, bool alwaysShowHorizontal,
                                  bool alwaysShowVertical, ZarvikArray* params, const ZarvikMethod* = nullptr);
void GUILayout_EndScrollViewWheel(ZarvikObject*, bool handleScrollWheel, const ZarvikMethod* = nullptr);
void GUILayout_EndScrollView(ZarvikObject*, const ZarvikMethod* = nullptr);
void GUILayout_FlexibleSpace(ZarvikObject*, const ZarvikMethod* = nullptr);

// ---- GUI ----
void GUI_LabelText(ZarvikObject*, Rect position, ZarvikString* text, const ZarvikMethod* = nullptr);
void GUI_LabelTextStyle(ZarvikObject*, Rect position, ZarvikString* text, GUIStyle* style,
                        const ZarvikMethod* = nullptr);
void GUI_BoxText(ZarvikObject*, Rect position, ZarvikString* text, GUIStyle* style, const ZarvikMethod* = nullptr);
bool GUI_Button(ZarvikObject*, Rect position, ZarvikString* text, const ZarvikMethod* = nullptr);
bool GUI_ButtonStyle(ZarvikObject*, Rect position, ZarvikString* text, GUIStyle* style, const ZarvikMethod* = nullptr);
bool GUI_ButtonImage(ZarvikObject*, Rect position, ZarvikObject* image, GUIStyle* style, const ZarvikMethod* = nullptr);
bool GUI_Toggle(ZarvikObject*, Rect position, bool value, GUIContent* content, GUIStyle* style,
                const ZarvikMethod* = nullptr);
bool GUI_ToggleText(ZarvikObject*, Rect position, bool value, ZarvikString* text, GUIStyle* style,
                    const ZarvikMethod* = nullptr);
Rect GUI_Window(ZarvikObject*, int32_t id, Rect clientRect, WindowFunction* function, ZarvikString* text,
                const ZarvikMethod* = nullptr);
GUISkin* GUI_get_skin(ZarvikObject* = nullptr, const ZarvikMethod* = nullptr);
void GUI_DoSetSkin(ZarvikObject*, GUISkin* skin, const ZarvikMethod* = nullptr);
void GUI_set_changed(ZarvikObject*, bool value, const ZarvikMethod* = nullptr);
bool GUI_get_usePageScrollbars(ZarvikObject* = nullptr, const ZarvikMethod* = nullptr);
void GUI_InternalRepaintEditorWindow(ZarvikObject* = nullptr, const ZarvikMethod* = nullptr);
void GUI_Label(ZarvikObject*, Rect position, GUIContent* content, GUIStyle* style, const ZarvikMethod* = nullptr);
void GUI_Box(ZarvikObject*, Rect position, GUIContent* content, GUIStyle* style, const ZarvikMethod* = nullptr);
bool GUI_DoRepeatButton(ZarvikObject*, Rect position, GUIContent* content, GUIStyle* style, int32_t focus,
                        const ZarvikMethod* = nullptr);
void GUI_BeginGroup(ZarvikObject*, Rect position, GUIContent* content, GUIStyle* style, const ZarvikMethod* = nullptr);
// The image in the rectangle by scale mode (0 stretch, 1 crop, 2 fit); an
// aspect of 0 is the image's own.
void GUI_DrawTextureFull(ZarvikObject*, Rect position, Texture* image, int32_t scaleMode, bool alphaBlend,
                         float imageAspect, const ZarvikMethod* = nullptr);
void GUI_DrawTexture(ZarvikObject*, Rect position, Texture* image, const ZarvikMethod* = nullptr);
void GUI_DrawTextureMode(ZarvikObject*, Rect position, Texture* image, int32_t scaleMode,
                         const ZarvikMethod* = nullptr);
void GUI_DrawTextureBlend(ZarvikObject*, Rect position, Texture* image, int32_t scaleMode, bool alphaBlend,
                          const ZarvikMethod* = nullptr);
void GUI_EndGroup(ZarvikObject* = nullptr, const ZarvikMethod* = nullptr);
float GUI_Slider(ZarvikObject*, Rect position, float value, float size, float start, float end, GUIStyle* slider,
                 GUIStyle* thumb, bool horizontal, int32_t id, const ZarvikMethod* = nullptr);
Vector2 GUI_BeginScrollView(ZarvikObject*, Rect position, Vector2 scrollPosition, Rect viewRect,
                            bool alwaysShowHorizontal, bool alwaysShowVertical, GUIStyle* horizontalScrollbar,
                            GUIStyle* verticalScrollbar, GUIStyle* background, const ZarvikMethod* = nullptr);
void GUI_EndScrollView(ZarvikObject*, bool handleScrollWheel, const ZarvikMethod* = nullptr);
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
#include "scripts/engine/GUI/GUIClip.bindings.h"
#include "scripts/engine/GUI/GUILayoutUtility.bindings.h"
#include "scripts/engine/GUI/GUISettings.bindings.h"
#include "scripts/engine/GUI/GUIStyleState.bindings.h"
#include "scripts/engine/GUI/GUIUtility.bindings.h"
#include "scripts/engine/GUI/RectOffset.bindings.h"
