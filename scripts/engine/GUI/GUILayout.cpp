// GUILayoutUtility keeps the layout tree of every GUI owner and window;
// GUILayout is the set of layout controls scripts call without rectangles.
#include <unordered_map>

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/GUI/GUITypes.h"
#include "scripts/engine/ICall.h"
#include "scripts/engine/Math/Mathf.h"
#include "scripts/engine/Screen.bindings.h"

namespace KovexEngine
{
GUIWrapItem* NewWrapItem(GUIStyle* style, GUIContent* content, ZarvikArray* params);

namespace
{
// The static fields of the layout utility class, reached by casting its static storage to this
// struct, so the order and types of these members have to match the fields the class is declared
// with.
struct LayoutStatics
{
    GUILayoutCache* s_Current;
    Rect kPlaceholderRect;
    GUIStyle* s_SpacerStyle;
};

ZarvikClass* g_LayoutUtility = nullptr;

LayoutStatics* Layout()
{
    return zarvik::Statics<LayoutStatics>(g_LayoutUtility);
}

// The owners' and the windows' caches, each held by a handle.
std::unordered_map<int32_t, uint32_t>& Caches(bool windows)
{
    // Owner ids and window ids are kept apart, so id 1 can name an owner and a window at once.
    // Both maps are made on first use; ReleaseLayoutState empties but does not delete them.
    static auto* owners = new std::unordered_map<int32_t, uint32_t>();
    static auto* windowCaches = new std::unordered_map<int32_t, uint32_t>();
    return windows ? *windowCaches : *owners;
}

GUILayoutItemGroup* NewGroup()
{
    return NewLayoutGroup(GUILayoutItemGroup::zarvik_class);
}

} // namespace

// The first group goes on the stack as well as into m_CurrentGroup, because PopLayoutGroup pops
// and then peeks: the bottom entry must stay there for the outermost End call to return to.
void GUILayoutCache_ctor(GUILayoutCache* self, const ZarvikMethod*)
{
    self->m_CurrentGroup = NewGroup();
    self->m_GroupStack = NewObjectStack();
    self->m_AreaGroups = NewGroup();
    ObjectStack_Push(self->m_GroupStack, self->m_CurrentGroup);
}

namespace
{
GUILayoutCache* NewCache()
{
    auto* cache = reinterpret_cast<GUILayoutCache*>(zarvik_object_new(GUILayoutCache::zarvik_class));
    GUILayoutCache_ctor(cache, nullptr);
    return cache;
}
} // namespace

#include "scripts/engine/GUI/GUILayout.bindings.inc"
#include "scripts/engine/GUI/GUILayoutCache.bindings.inc"
#include "scripts/engine/GUI/GUILayoutUtility.bindings.inc"

void GUILayoutUtility_cctor(ZarvikObject*, const ZarvikMethod*)
{
    auto* statics = static_cast<LayoutStatics*>(g_LayoutUtility->static_fields);
    statics->s_Current = NewCache();
    // What a control gets while it has no real position, in the layout pass and for used events: a
    // 1 by 1 rectangle at the origin.
    statics->kPlaceholderRect = {0, 0, 1, 1};
}

namespace
{
// Copies references, not contents. Afterwards both caches share one stack and the same groups, but
// m_CurrentGroup is a separate field in each: Begin and End calls move it in s_Current, while the
// stored cache keeps pointing at its top group, ready for the next event.
void CopyCache(GUILayoutCache* into, GUILayoutCache* from)
{
    into->m_CurrentGroup = from->m_CurrentGroup;
    into->m_GroupStack = from->m_GroupStack;
    into->m_AreaGroups = from->m_AreaGroups;
}

// Starts a new tree for a layout pass. The cache and s_Current must both get the same top group,
// stack and area group, since controls record through s_Current while later events find the tree
// again through the cache. Clearing the stack first drops groups that an earlier event left on it.
void BeginFresh(GUILayoutCache* cache, GUILayoutItemGroup* top)
{
    GUILayoutCache* current = Layout()->s_Current;
    cache->m_CurrentGroup = top;
    current->m_CurrentGroup = top;
    ObjectStack_Clear(cache->m_GroupStack);
    ObjectStack_Push(cache->m_GroupStack, top);
    current->m_GroupStack = cache->m_GroupStack;
    GUILayoutItemGroup* areas = NewGroup();
    cache->m_AreaGroups = areas;
    current->m_AreaGroups = areas;
}

float ScreenWidth()
{
    return float(Screen_get_width(nullptr, nullptr)) / GUIUtility_get_pixelsPerPoint();
}

float ScreenHeight()
{
    return float(Screen_get_height(nullptr, nullptr)) / GUIUtility_get_pixelsPerPoint();
}

// CalcWidth can raise the group's own limits to fit its children, so the limits asked for are
// saved first and the result is clamped back to them. An area 200 wide whose children need 260
// leaves CalcWidth with 260 for both limits and is still placed 200 wide. Widths are measured and
// placed before heights because wrapped text only knows its height once its width is set.
void LayoutGroupInRect(GUILayoutItemGroup* group)
{
    const float minWidth = group->m_MinWidth, maxWidth = group->m_MaxWidth;
    LayoutItem_CalcWidth(group);
    LayoutItem_SetHorizontal(group, group->m_Rect.x,
                             Mathf_Clamp(nullptr, group->m_MaxWidth, minWidth, maxWidth, nullptr));
    const float minHeight = group->m_MinHeight, maxHeight = group->m_MaxHeight;
    LayoutItem_CalcHeight(group);
    LayoutItem_SetVertical(group, group->m_Rect.y,
                           Mathf_Clamp(nullptr, group->m_MaxHeight, minHeight, maxHeight, nullptr));
}

void LayoutAreaGroups(GUILayoutItemGroup* areas)
{
    for (int32_t i = 0; i < areas->m_ItemCount; ++i)
    {
        ZarvikObject* item = ZarvikCastClassOrThrow(LayoutGroup_ItemAt(areas, i), GUILayoutItemGroup::zarvik_class);
        LayoutGroupInRect(reinterpret_cast<GUILayoutItemGroup*>(item));
    }
    areas->m_Cursor = 0;
}

// Gives back the group that the layout pass recorded at this position, with its cursor rewound so
// that its children are read from the first one. Controls have to come in the same order in both
// events; a plain item found here raises the mismatch error.
GUILayoutItemGroup* TakeRecordedGroup(GUILayoutItemGroup* from)
{
    GUILayoutItem* item = LayoutGroup_GetNext(from);
    if (item == nullptr || ZarvikIsInstClass(item, GUILayoutItemGroup::zarvik_class) == nullptr)
    {
        const std::string message = "GUILayout: Mismatched LayoutGroup." + std::to_string(CurrentType());
        ZarvikRaiseException(zarvik_get_exception_argument(message.c_str()));
    }
    auto* group = static_cast<GUILayoutItemGroup*>(item);
    group->m_Cursor = 0;
    return group;
}

// In a layout or used event this makes a new group, adds it to the current one and enters it. In
// other events style, params and type are not used: the group comes from the recorded tree with
// its computed rectangle. Either way it ends up on the stack and in m_CurrentGroup, and
// PopLayoutGroup has to undo both.
GUILayoutItemGroup* PushLayoutGroup(GUIStyle* style, ZarvikArray* params, ZarvikClass* type)
{
    GUILayoutCache* current = Layout()->s_Current;
    const int32_t eventType = CurrentType();
    GUILayoutItemGroup* group;
    if (eventType == kEventLayout || eventType == kEventUsed)
    {
        group = NewLayoutGroup(type);
        group->m_Style = style;
        LayoutItem_ApplyStyle(group, style);
        if (params != nullptr)
            LayoutItem_ApplyParams(group, params);
        LayoutGroup_Add(current->m_CurrentGroup, group);
    }
    else
        group = TakeRecordedGroup(current->m_CurrentGroup);
    ObjectStack_Push(current->m_GroupStack, group);
    current->m_CurrentGroup = group;
    return group;
}

// Works like PushLayoutGroup, but the group is recorded under m_AreaGroups, so it takes no room in
// the flow of the surrounding group and LayoutAreaGroups lays it out on its own.
GUILayoutItemGroup* PushLayoutArea(GUIStyle* style, ZarvikClass* type)
{
    GUILayoutCache* current = Layout()->s_Current;
    const int32_t eventType = CurrentType();
    GUILayoutItemGroup* group;
    if (eventType == kEventLayout || eventType == kEventUsed)
    {
        group = NewLayoutGroup(type);
        group->m_Style = style;
        LayoutItem_ApplyStyle(group, style);
        LayoutGroup_Add(current->m_AreaGroups, group);
    }
    else
        group = TakeRecordedGroup(current->m_AreaGroups);
    ObjectStack_Push(current->m_GroupStack, group);
    current->m_CurrentGroup = group;
    return group;
}

// Leaves the innermost group and makes the one below it current. With a top group and a row on the
// stack, popping the row makes the top group current again, so each push needs one matching pop.
void PopLayoutGroup()
{
    CurrentType();
    GUILayoutCache* current = Layout()->s_Current;
    ObjectStack_Pop(current->m_GroupStack);
    current->m_CurrentGroup = reinterpret_cast<GUILayoutItemGroup*>(
        ZarvikCastClassOrThrow(ObjectStack_Peek(current->m_GroupStack), GUILayoutItemGroup::zarvik_class));
}

// The layout pass records an item with these limits and answers with the placeholder. Later events
// ignore the limits and take the next recorded rectangle. A used event neither records an item nor
// moves the cursor.
Rect ReserveSized(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style,
                  ZarvikArray* params)
{
    const int32_t eventType = CurrentType();
    if (eventType == kEventUsed)
        return Layout()->kPlaceholderRect;
    GUILayoutCache* current = Layout()->s_Current;
    if (eventType == kEventLayout)
    {
        LayoutGroup_Add(current->m_CurrentGroup,
                        NewLayoutItem(minWidth, maxWidth, minHeight, maxHeight, style, params));
        return Layout()->kPlaceholderRect;
    }
    return LayoutGroup_GetNext(current->m_CurrentGroup)->m_Rect;
}
}

Rect GUILayoutUtility_GetRectSized(ZarvikObject*, float width, float height, GUIStyle* style, ZarvikArray* params,
                                   const ZarvikMethod*)
{
    return ReserveSized(width, width, height, height, style, params);
}

namespace
{
// The box type has to fit the parameter kind: LayoutItem_ApplyParams casts sizes to single and
// stretch values to int32, and a mismatch makes the cast throw.
ZarvikObject* Boxed(float value)
{
    return zarvik_value_box(zarvik::corlib().single, &value);
}

ZarvikObject* Boxed(int32_t value)
{
    return zarvik_value_box(zarvik::corlib().int32, &value);
}

} // namespace

// ---- GUILayout ----
GUILayoutParam* GUILayout_Width(ZarvikObject*, float width, const ZarvikMethod*)
{
    return NewLayoutParam(kParamFixedWidth, Boxed(width));
}
GUILayoutParam* GUILayout_Height(ZarvikObject*, float height, const ZarvikMethod*)
{
    return NewLayoutParam(kParamFixedHeight, Boxed(height));
}
GUILayoutParam* GUILayout_ExpandWidth(ZarvikObject*, bool expand, const ZarvikMethod*)
{
    return NewLayoutParam(kParamStretchWidth, Boxed(int32_t(expand ? 1 : 0)));
}
GUILayoutParam* GUILayout_ExpandHeight(ZarvikObject*, bool expand, const ZarvikMethod*)
{
    return NewLayoutParam(kParamStretchHeight, Boxed(int32_t(expand ? 1 : 0)));
}

void GUILayout_DoLabel(ZarvikObject*, GUIContent* content, GUIStyle* style, ZarvikArray* params, const ZarvikMethod*)
{
    GUI_Label(nullptr, GUILayoutUtility_GetRect(nullptr, content, style, params), content, style);
}
void GUILayout_Label(ZarvikObject*, ZarvikString* text, ZarvikArray* params, const ZarvikMethod*)
{
    GUILayout_DoLabel(nullptr, GUIContent_Temp(nullptr, text), GUISkin_Slot(GUI_get_skin(), kSlotLabel), params,
                      nullptr);
}

void GUILayout_BeginHorizontalStyled(ZarvikObject*, GUIContent* content, GUIStyle* style, ZarvikArray* params,
                                     const ZarvikMethod*)
{
    GUILayoutItemGroup* group = PushLayoutGroup(style, params, GUILayoutItemGroup::zarvik_class);
    // Groups start out as columns, so the direction is switched right after the push, before the
    // layout of any child depends on it.
    group->m_IsVertical = false;
    if (style != GUIStyle_get_none() || content != GUIContent_get_none())
        GUI_Box(nullptr, group->m_Rect, content, style);
}
void GUILayout_BeginHorizontal(ZarvikObject*, ZarvikArray* params, const ZarvikMethod*)
{
    GUILayout_BeginHorizontalStyled(nullptr, GUIContent_get_none(), GUIStyle_get_none(), params, nullptr);
}
void GUILayout_EndHorizontal(ZarvikObject*, const ZarvikMethod*)
{
    PopLayoutGroup();
}
void GUILayout_BeginAreaStyled(ZarvikObject*, Rect screenRect, GUIContent* content, GUIStyle* style,
                               const ZarvikMethod*)
{
    GUIUtility_CheckInsideGUI();
    GUILayoutItemGroup* group = PushLayoutArea(style, GUILayoutItemGroup::zarvik_class);
    if (CurrentType() == kEventLayout)
    {
        group->m_LocalOrigin = true;
        // Equal limits pin the area to the requested size, as LayoutGroupInRect clamps to them.
        // From m_Rect the layout pass takes just x and y, and then writes the width and height
        // itself.
        group->m_MinWidth = group->m_MaxWidth = screenRect.width;
        group->m_MinHeight = group->m_MaxHeight = screenRect.height;
        const float xMax = group->m_Rect.x + group->m_Rect.width;
        const float yMax = group->m_Rect.y + group->m_Rect.height;
        group->m_Rect = Rect_MinMaxRect(nullptr, screenRect.x, screenRect.y, xMax, yMax, nullptr);
    }
    GUI_BeginGroup(nullptr, group->m_Rect, content, style);
}
void GUILayout_BeginArea(ZarvikObject*, Rect screenRect, const ZarvikMethod*)
{
    GUILayout_BeginAreaStyled(nullptr, screenRect, GUIContent_get_none(), GUIStyle_get_none(), nullptr);
}
void GUILayout_EndArea(ZarvikObject*, const ZarvikMethod*)
{
    GUIUtility_CheckInsideGUI();
    if (CurrentType() == kEventUsed)
        return;
    PopLayoutGroup();
    GUI_EndGroup();
}

Vector2 GUILayout_BeginScrollViewStyled(ZarvikObject*, Vector2 scrollPosition, bool alwaysShowHorizontal,
                                        bool alwaysShowVertical, GUIStyle* horizontalScrollbar,
                                        GUIStyle* verticalScrollbar, GUIStyle* background, ZarvikArray* params,
                                        const ZarvikMethod*)
{
    GUIUtility_CheckInsideGUI();
    auto* group =
        static_cast<GUIScrollItemGroup*>(PushLayoutGroup(background, nullptr, GUIScrollItemGroup::zarvik_class));
    if (CurrentType() == kEventLayout)
    {
        group->m_HorizontalScrollbar = horizontalScrollbar;
        group->m_VerticalScrollbar = verticalScrollbar;
        group->m_LocalOrigin = true;
        group->m_IsVertical = true;
        group->m_StretchWidth = group->m_StretchHeight = 1;
        group->m_NeedsVerticalScrollbar = alwaysShowVertical;
        group->m_NeedsHorizontalScrollbar = alwaysShowHorizontal;
        // Comes after the defaults so that a parameter beats them: a fixed width of 300 sets
        // m_StretchWidth back to 0. This is why the push above is given no parameters.
        LayoutItem_ApplyParams(group, params);
    }
    // The group's rectangle is the visible part, and the client size is the content that scrolls
    // within it. The content starts at 0, 0 because m_LocalOrigin places the children from there.
    return GUI_BeginScrollView(nullptr, group->m_Rect, scrollPosition,
                               Rect{0, 0, group->m_ClientWidth, group->m_ClientHeight}, alwaysShowHorizontal,
                               alwaysShowVertical, horizontalScrollbar, verticalScrollbar, background);
}
Vector2 GUILayout_BeginScrollView(ZarvikObject*, Vector2 scrollPosition, bool alwaysShowHorizontal,
                                  bool alwaysShowVertical, ZarvikArray* params, const ZarvikMethod*)
{
    GUISkin* skin = GUI_get_skin();
    return GUILayout_BeginScrollViewStyled(
        nullptr, scrollPosition, alwaysShowHorizontal, alwaysShowVertical, GUISkin_Slot(skin, kSlotHorizontalScrollbar),
        GUISkin_Slot(skin, kSlotVerticalScrollbar), GUISkin_Slot(skin, kSlotScrollView), params, nullptr);
}
void GUILayout_EndScrollViewWheel(ZarvikObject*, bool handleScrollWheel, const ZarvikMethod*)
{
    PopLayoutGroup();
    GUI_EndScrollView(nullptr, handleScrollWheel);
}
void GUILayout_EndScrollView(ZarvikObject*, const ZarvikMethod*)
{
    GUILayout_EndScrollViewWheel(nullptr, true, nullptr);
}

// Adds an item of no size that takes nearly all the spare room along the current group. The expand
// parameter follows the group's direction, and its weight is raised from 1 to 10000: next to one
// button of weight 1, 10001 spare units split into 10000 for the space and 1 for the button.
void GUILayout_FlexibleSpace(ZarvikObject*, const ZarvikMethod*)
{
    GUIUtility_CheckInsideGUI();
    GUILayoutParam* param = Layout()->s_Current->m_CurrentGroup->m_IsVertical
                                ? GUILayout_ExpandHeight(nullptr, true, nullptr)
                                : GUILayout_ExpandWidth(nullptr, true, nullptr);
    param->m_Value = Boxed(int32_t(10000));
    GUILayoutUtility_GetRectSized(nullptr, 0, 0, GUILayoutUtility_get_spacerStyle(), LayoutParams({param}));
}

ZarvikObject* GUILayoutUtility_CreateGroupOfType(ZarvikObject*, ZarvikObject* type, const ZarvikMethod*)
{
    return NewLayoutGroup(zarvik_class_from_system_type(zarvik::NullCheck(type)));
}

ZarvikArray* LayoutParams(std::initializer_list<GUILayoutParam*> params)
{
    ZarvikArray* array = zarvik_array_new(GUILayoutParam::zarvik_class, params.size());
    int32_t i = 0;
    for (GUILayoutParam* param : params)
        zarvik::ArrayAt<GUILayoutParam*>(array, i++) = param;
    return array;
}

// One shared instance is kept because GroupCalc and GroupSet recognize spacers by comparing style
// pointers; a spacer with another style object would be given margins and spacing like a normal
// control.
GUIStyle* GUILayoutUtility_get_spacerStyle(ZarvikObject*, const ZarvikMethod*)
{
    LayoutStatics* statics = Layout();
    if (statics->s_SpacerStyle == nullptr)
        statics->s_SpacerStyle = NewGUIStyle();
    GUIStyle_set_stretchWidth(statics->s_SpacerStyle, false);
    return statics->s_SpacerStyle;
}

GUILayoutCache* GUILayoutUtility_Current()
{
    return Layout()->s_Current;
}

// Finds or makes the cache for this id and copies it over s_Current, so that the controls that
// follow work on its tree. The handle keeps the cache reachable for the garbage collector between
// events.
GUILayoutCache* GUILayoutUtility_SelectCache(ZarvikObject*, int32_t id, bool isWindow, const ZarvikMethod*)
{
    auto& caches = Caches(isWindow);
    GUILayoutCache* cache = nullptr;
    auto found = caches.find(id);
    if (found != caches.end())
        cache = reinterpret_cast<GUILayoutCache*>(zarvik_gchandle_get_target(found->second));
    if (cache == nullptr)
    {
        cache = NewCache();
        caches[id] = zarvik_gchandle_new(cache, false);
    }
    if (Layout()->s_Current == nullptr)
        Layout()->s_Current = NewCache();
    CopyCache(Layout()->s_Current, cache);
    return cache;
}

// Has to run before an owner's controls. A layout event starts an empty tree; other events go back
// to the top group of the recorded one.
void GUILayoutUtility_Begin(ZarvikObject*, int32_t instanceID, const ZarvikMethod*)
{
    GUILayoutCache* cache = GUILayoutUtility_SelectCache(nullptr, instanceID, false);
    if (CurrentType() == kEventLayout)
        BeginFresh(cache, NewGroup());
    else
        CopyCache(Layout()->s_Current, cache);
}

void GUILayoutUtility_BeginWindow(ZarvikObject*, int32_t windowID, GUIStyle* style, ZarvikArray* params,
                                  const ZarvikMethod*)
{
    GUILayoutCache* cache = GUILayoutUtility_SelectCache(nullptr, windowID, true);
    if (CurrentType() == kEventLayout)
    {
        GUILayoutItemGroup* top = NewGroup();
        top->m_Style = style;
        LayoutItem_ApplyStyle(top, style);
        // An id other than -1 makes GUILayoutUtility_Layout place this group from its own
        // rectangle and limits instead of fitting it to the screen.
        top->m_WindowId = windowID;
        if (params != nullptr)
            LayoutItem_ApplyParams(top, params);
        BeginFresh(cache, top);
    }
    else
        CopyCache(Layout()->s_Current, cache);
}

// Has to run once all groups are left again, as m_CurrentGroup is taken to be the top group. A top
// group with window id -1 gets its maximum size but no more than the screen: with 960 points
// available, 300 stays 300 and 1200 becomes 960. Areas follow separately, since they are not
// children of the top group.
void GUILayoutUtility_Layout(ZarvikObject*, const ZarvikMethod*)
{
    GUILayoutCache* current = Layout()->s_Current;
    GUILayoutItemGroup* top = current->m_CurrentGroup;
    if (top->m_WindowId == -1)
    {
        LayoutItem_CalcWidth(top);
        LayoutItem_SetHorizontal(top, 0, Mathf_Min(nullptr, ScreenWidth(), top->m_MaxWidth, nullptr));
        LayoutItem_CalcHeight(top);
        LayoutItem_SetVertical(top, 0, Mathf_Min(nullptr, ScreenHeight(), top->m_MaxHeight, nullptr));
    }
    else
        LayoutGroupInRect(top);
    LayoutAreaGroups(current->m_AreaGroups);
}

// Differs from GUILayoutUtility_Layout in giving the top group the whole screen, whatever its
// maximum size is and whether or not it belongs to a window.
void GUILayoutUtility_LayoutToScreen(ZarvikObject*, const ZarvikMethod*)
{
    GUILayoutCache* current = Layout()->s_Current;
    GUILayoutItemGroup* top = current->m_CurrentGroup;
    LayoutItem_CalcWidth(top);
    LayoutItem_SetHorizontal(top, 0, ScreenWidth());
    LayoutItem_CalcHeight(top);
    LayoutItem_SetVertical(top, 0, ScreenHeight());
    LayoutAreaGroups(current->m_AreaGroups);
}

Rect GUILayoutUtility_GetRect(ZarvikObject*, GUIContent* content, GUIStyle* style, ZarvikArray* params,
                              const ZarvikMethod*)
{
    GUIUtility_CheckInsideGUI();
    const int32_t eventType = CurrentType();
    if (eventType == kEventUsed)
        return Layout()->kPlaceholderRect;
    GUILayoutCache* current = Layout()->s_Current;
    if (eventType == kEventLayout)
    {
        // The height of wrapped text is unknown until its width is placed, so a wrap item keeps
        // the content and is measured during the layout passes. Other styles can be measured right
        // now.
        if (GUIStyle_get_heightDependsOnWidth(style))
            LayoutGroup_Add(current->m_CurrentGroup, NewWrapItem(style, content, params));
        else
        {
            Vector2 constraints{0, 0};
            if (params != nullptr)
                for (uint32_t i = 0; i < zarvik_array_length(params); ++i)
                {
                    GUILayoutParam* param = zarvik::NullCheck(zarvik::ArrayAt<GUILayoutParam*>(params, i));
                    // Unboxing waits until the kind is known to carry a float; stretch parameters
                    // hold an int32 and would fail the cast.
                    auto value = [&] {
                        return *static_cast<float*>(
                            zarvik_object_unbox(ZarvikCastClassOrThrow(param->m_Value, zarvik::corlib().single)));
                    };
                    if (param->m_Kind == kParamMaxWidth)
                        constraints.x = value();
                    else if (param->m_Kind == kParamMaxHeight)
                        constraints.y = value();
                }
            const Vector2 size = GUIStyle_CalcSizeWithConstraints(style, content, constraints);
            LayoutGroup_Add(current->m_CurrentGroup, NewLayoutItem(size.x, size.x, size.y, size.y, style, params));
        }
        return Layout()->kPlaceholderRect;
    }
    return LayoutGroup_GetNext(current->m_CurrentGroup)->m_Rect;
}

// Handles are freed before the maps are cleared, as the maps hold the only record of them.
// SelectCache makes a new s_Current when it finds it null, so layout can start again afterwards.
void ReleaseLayoutState()
{
    for (bool windows : {false, true})
    {
        for (const auto& entry : Caches(windows))
            zarvik_gchandle_free(entry.second);
        Caches(windows).clear();
    }
    LayoutStatics* statics = Layout();
    statics->s_Current = nullptr;
    statics->s_SpacerStyle = nullptr;
}

void RegisterGUILayout(ZarvikImage* image)
{
    DeclareGUILayoutCacheClass(image);
    RegisterGUILayoutCacheMethods();
    g_LayoutUtility = DeclareGUILayoutUtilityClass(image);
    DeclareGUILayoutClass(image);
}
}
