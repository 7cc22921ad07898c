// The managed-only logic of the GUI, against numbers worked by hand: the
// layout records' measuring and placing, parameters, scroll groups, the
// style's views and padded size, the skin's style table and its slots'
// fields and accessors, the state-object store, the end of a pass after an
// exception, scaling about a pivot, the scale modes of a drawn texture, the
// repeat button's release, the master event, event equality and hashing,
// and the scroll view and slider rules inside a GUI pass.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Textures/Texture2D.h"
#include "platform/zarvik/DateTime.h"
#include "platform/zarvik/Registry.h"
#include "platform/zarvik/StringText.h"
#include "platform/zarvik/Zarvik.h"
#include "scripts/engine/EngineClasses.h"
#include "scripts/engine/Immediate.h"
#include "scripts/engine/KovexEngineAssembly.h"
#include "scripts/engine/Math/Matrix4x4.h"
#include "tests/scripts/engine/GUI/ScriptGUITestSupport.h"
#include "tests/support/Log/LogCapture.h"

namespace KovexEngine
{
namespace
{
using GUILogicTest = ScriptGUIFixture;

// Boxes an Int32; the overload is picked by the argument's C++ type, and the class of the box
// matters because applying a layout parameter with the wrong boxed type raises. Row therefore
// writes int32_t(spacing), while the width limits go through the float overload below.
ZarvikObject* Boxed(int32_t value)
{
    return zarvik_value_box(zarvik::corlib().int32, &value);
}

// Boxes a Single, the form the width parameters in these tests are given in. A literal such as 60
// has to reach this overload through a float variable or field, as in the Case records; passed
// bare it would be boxed as an Int32.
ZarvikObject* Boxed(float value)
{
    return zarvik_value_box(zarvik::corlib().single, &value);
}

// An item of a fixed size that does not stretch.
GUILayoutItem* Fixed(float width, float height = 10, GUIStyle* style = nullptr)
{
    // Minimum and maximum are the same in both directions, so a group has no room to shrink or
    // grow the item by its limits. Without a style the shared none style is used, which keeps
    // margins out of the sums.
    GUILayoutItem* item =
        NewLayoutItem(width, width, height, height, style != nullptr ? style : GUIStyle_get_none(), nullptr);
    // Cleared after construction, so the result does not depend on what the constructor or the
    // style left there. A test that wants a stretching item sets m_StretchWidth itself afterwards.
    item->m_StretchWidth = item->m_StretchHeight = 0;
    return item;
}

// The order is left, right, top, bottom, with the vertical pair optional. The margin object is a
// view onto the style's own record, so the four setters change the style directly and nothing has
// to be assigned back.
GUIStyle* StyleWithMargins(int left, int right, int top = 0, int bottom = 0)
{
    GUIStyle* style = NewGUIStyle();
    RectOffset* margin = GUIStyle_get_margin(style);
    RectOffset_set_left(margin, left);
    RectOffset_set_right(margin, right);
    RectOffset_set_top(margin, top);
    RectOffset_set_bottom(margin, bottom);
    return style;
}

// Builds a horizontal group with its children in list order, but does not measure it. A caller
// runs LayoutItem_CalcWidth first and LayoutItem_SetHorizontal second, because placing works from
// the minimum, maximum and stretch totals that measuring leaves in the group.
GUILayoutItemGroup* Row(std::initializer_list<GUILayoutItem*> items, int spacing = 0)
{
    GUILayoutItemGroup* row = NewLayoutGroup(GUILayoutItemGroup::zarvik_class);
    row->m_IsVertical = false;
    // Spacing travels as a boxed Int32 parameter, the same way a script's layout options do. With
    // 0 the parameter is left out and the group keeps the spacing it was created with.
    if (spacing != 0)
        LayoutItem_ApplyParams(row, LayoutParams({NewLayoutParam(kParamSpacing, Boxed(int32_t(spacing)))}));
    for (GUILayoutItem* item : items)
        LayoutGroup_Add(row, item);
    return row;
}

// Runs the call and gives the raised managed exception's class name without its namespace, or
// "nothing" when it returns normally. Other C++ exceptions are not caught here, so they reach the
// test framework instead of passing for a managed error.
std::string Raised(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const zarvik::ManagedException& exception)
    {
        return exception.exception()->header.klass->name;
    }
    return "nothing";
}

TEST_F(GUILogicTest, ARowPlacesFixedItemsWithSpacingAndStretchesTheStretchingOne)
{
    struct Case
    {
        int firstStretch;
        float x0, w0, x1, w1;
    };
    // 50 + 4 + 80 = 134 in 200: no stretch leaves the items as they are;
    // a stretching first item gets (196 - 134) = 62 more, so 112, and the
    // second starts at 112 + 4 = 116 (ending at 196: the spacing is taken
    // off once more at the end).
    const Case cases[] = {{0, 0, 50, 54, 80}, {1, 0, 112, 116, 80}};
    for (const Case& c : cases)
    {
        // New items for each case, since measuring and placing write into the records and a width
        // left from the first case would spoil the second.
        GUILayoutItem* first = Fixed(50);
        first->m_StretchWidth = c.firstStretch;
        GUILayoutItem* second = Fixed(80);
        GUILayoutItemGroup* row = Row({first, second}, 4);
        LayoutItem_CalcWidth(row);
        // The measured widths hold the spacing as well as the children, 50 + 4 + 80, and are the
        // same in both cases: a stretch count changes how extra room is shared, not the measured
        // size.
        EXPECT_EQ(row->m_ChildMinWidth, 134);
        EXPECT_EQ(row->m_ChildMaxWidth, 134);
        EXPECT_EQ(row->m_MinWidth, 134);
        LayoutItem_SetHorizontal(row, 0, 200);
        EXPECT_EQ(first->m_Rect.x, c.x0) << c.firstStretch;
        EXPECT_EQ(first->m_Rect.width, c.w0) << c.firstStretch;
        EXPECT_EQ(second->m_Rect.x, c.x1) << c.firstStretch;
        EXPECT_EQ(second->m_Rect.width, c.w1) << c.firstStretch;
    }
}

// Covers the two ways a row hands out room. Beyond the children's maximum the excess is divided by
// stretch count; between the summed minimum and maximum each child moves the same fraction of the
// way through its own range.
TEST_F(GUILogicTest, AFlexibleSpaceTakesItsSharesAndItemsBetweenMinAndMaxGetTheSameFraction)
{
    // Stretch shares 10000 and 1 over 10001 extra pixels: 10000 and 1.
    GUILayoutItem* space = Fixed(0);
    space->m_StretchWidth = 10000;
    GUILayoutItem* item = Fixed(0);
    item->m_StretchWidth = 1;
    GUILayoutItemGroup* row = Row({space, item});
    LayoutItem_CalcWidth(row);
    LayoutItem_SetHorizontal(row, 0, 10001);
    EXPECT_EQ(space->m_Rect.width, 10000);
    EXPECT_EQ(item->m_Rect.width, 1);
    // Children 100 to 200 in 150: each item halfway between its own limits.
    GUILayoutItem* a = NewLayoutItem(40, 80, 10, 10, GUIStyle_get_none(), nullptr);
    GUILayoutItem* b = NewLayoutItem(60, 120, 10, 10, GUIStyle_get_none(), nullptr);
    GUILayoutItemGroup* half = Row({a, b});
    LayoutItem_CalcWidth(half);
    // The fraction is (150 - 100) / (200 - 100) = 0.5. The first item gets 40 + 0.5 * 40 = 60, the
    // second 60 + 0.5 * 60 = 90, and the second starts where the first ends, at 60.
    LayoutItem_SetHorizontal(half, 0, 150);
    EXPECT_EQ(a->m_Rect.width, 60);
    EXPECT_EQ(b->m_Rect.width, 90);
    EXPECT_EQ(b->m_Rect.x, 60);
}

TEST_F(GUILogicTest, MarginsCollapseBetweenNeighboursAndPassOutOfUnstyledColumns)
{
    // Margin right 4 then margin left 6: a gap of 6, not 10.
    GUILayoutItem* a = Fixed(10, 10, StyleWithMargins(0, 4));
    GUILayoutItem* b = Fixed(10, 10, StyleWithMargins(6, 0));
    GUILayoutItemGroup* row = Row({a, b});
    LayoutItem_CalcWidth(row);
    // The width given is exactly what the row needs, 10 + 6 + 10 = 26, so no stretching or
    // shrinking hides the gap. The second item starts at 10 + 6 = 16; margins added together would
    // have put it at 20.
    LayoutItem_SetHorizontal(row, 0, 26);
    EXPECT_EQ(b->m_Rect.x, 16);
    // A column of items with margins left 3 and 5: 3 goes outward and
    // comes off the children's widths.
    GUILayoutItemGroup* column = NewLayoutGroup(GUILayoutItemGroup::zarvik_class);
    LayoutGroup_Add(column, Fixed(20, 10, StyleWithMargins(3, 0)));
    LayoutGroup_Add(column, Fixed(20, 10, StyleWithMargins(5, 0)));
    LayoutItem_CalcWidth(column);
    EXPECT_EQ(RectOffset_get_left(column->m_Margin), 3);
    // With their margins the children take 23 and 25. The column passes the smaller left margin,
    // 3, to its own parent, so that part must not be counted again inside: 25 - 3 = 22.
    EXPECT_EQ(column->m_ChildMinWidth, 25 - 3);
    // A group with no items measures its padding, not its fixed width.
    GUIStyle* padded = NewGUIStyle();
    RectOffset_set_left(GUIStyle_get_padding(padded), 4);
    RectOffset_set_right(GUIStyle_get_padding(padded), 6);
    GUIStyle_set_fixedWidth(padded, 50);
    GUILayoutItemGroup* empty = NewLayoutGroup(GUILayoutItemGroup::zarvik_class);
    // The padding comes from a style applied after creation. Its fixed width of 50 differs from
    // the padding's sum, 4 + 6 = 10, so the expectations below show which of the two was measured.
    LayoutItem_ApplyStyle(empty, padded);
    LayoutItem_CalcWidth(empty);
    EXPECT_EQ(empty->m_MinWidth, 10);
    EXPECT_EQ(empty->m_MaxWidth, 10);
}

TEST_F(GUILogicTest, PositionsRoundHalvesToEven)
{
    // The starts are picked to tell rounding rules apart. Rounding halves away from zero would
    // give 3, 4 and -3, and rounding halves up 3, 4 and -2; the value 2.5 separates half-to-even
    // from both.
    const float starts[] = {2.5f, 3.5f, -2.5f};
    const float rounded[] = {2, 4, -2};
    for (int i = 0; i < 3; ++i)
    {
        GUILayoutItem* item = Fixed(10);
        GUILayoutItemGroup* row = Row({item});
        LayoutItem_CalcWidth(row);
        // The row is as wide as its one unmargined item, so the item's position is the row's start
        // after rounding and nothing else takes part in it.
        LayoutItem_SetHorizontal(row, starts[i], 10);
        EXPECT_EQ(item->m_Rect.x, rounded[i]) << starts[i];
    }
}

// Parameters are applied one after another, and whichever limit comes last wins: it drags the
// other one along when the two would cross, so the minimum does not end up above the maximum.
TEST_F(GUILogicTest, ParametersApplyInOrderAndLimitsStayOrdered)
{
    struct Case
    {
        int firstKind;
        float first;
        int secondKind;
        float second;
        float min, max;
    };
    // In the first row the later maximum of 40 pulls the minimum of 60 down to 40. In the second
    // the later minimum of 60 lifts the maximum of 40 to 60. In the third the fixed width sets
    // both limits to 30, and the minimum of 20 then lowers just one of them, as 20 and 30 are
    // already in order.
    const Case cases[] = {
        {kParamMinWidth, 60, kParamMaxWidth, 40, 40, 40},
        {kParamMaxWidth, 40, kParamMinWidth, 60, 60, 60},
        {kParamFixedWidth, 30, kParamMinWidth, 20, 20, 30},
    };
    for (const Case& c : cases)
    {
        GUILayoutItem* item = NewLayoutItem(0, 0, 0, 0, GUIStyle_get_none(), nullptr);
        LayoutItem_ApplyParams(item, LayoutParams({NewLayoutParam(c.firstKind, Boxed(c.first)),
                                                   NewLayoutParam(c.secondKind, Boxed(c.second))}));
        EXPECT_EQ(item->m_MinWidth, c.min) << c.firstKind << "," << c.secondKind;
        EXPECT_EQ(item->m_MaxWidth, c.max) << c.firstKind << "," << c.secondKind;
    }
    // A wrong boxed type is a cast error, a null entry a null reference.
    GUILayoutItem* item = NewLayoutItem(0, 0, 0, 0, GUIStyle_get_none(), nullptr);
    // The number in the box is not converted: an Int32 where another type is expected raises, even
    // though the value 3 would fit.
    EXPECT_EQ(Raised([&] { LayoutItem_ApplyParams(item, LayoutParams({NewLayoutParam(0, Boxed(int32_t(3)))})); }),
              "InvalidCastException");
    EXPECT_EQ(Raised([&] { LayoutItem_ApplyParams(item, LayoutParams({nullptr})); }), "NullReferenceException");
}

TEST_F(GUILogicTest, AScrollGroupWiderThanItsPlaceAsksForAHorizontalScrollbar)
{
    // The group is created from its runtime class, so the factory hands back the general group
    // type and the cast to the scroll group's record is needed to reach its extra fields.
    GUIScrollItemGroup* scroll =
        reinterpret_cast<GUIScrollItemGroup*>(NewLayoutGroup(GUIScrollItemGroup::zarvik_class));
    GUILayoutItem* content = Fixed(500);
    LayoutGroup_Add(scroll, content);
    LayoutItem_CalcWidth(scroll);
    // Measuring lowers the group's minimum to 32 while its maximum stays at the content's 500.
    // This is what lets a parent make the scroll group narrower than what it holds.
    EXPECT_EQ(scroll->m_MinWidth, 32);
    EXPECT_EQ(scroll->m_MaxWidth, 500);
    // 300 is less than the content's 500, so the children are laid out at their full 500, which is
    // kept as the client width, while the group's own rectangle stays at the 300 it was given.
    LayoutItem_SetHorizontal(scroll, 0, 300);
    EXPECT_TRUE(scroll->m_NeedsHorizontalScrollbar);
    EXPECT_EQ(content->m_Rect.width, 500);
    EXPECT_EQ(scroll->m_Rect.width, 300);
    EXPECT_EQ(scroll->m_ClientWidth, 500);
}

TEST_F(GUILogicTest, AskingForMoreItemsThanRecordedIsAnArgumentError)
{
    Draw(); // a current event for the message
    GUILayoutItemGroup* row = Row({Fixed(1)});
    // Each call hands out the next recorded item and moves the group's cursor on. The first
    // returns the row's one item, whose width reads 0 because the row was not placed; the second
    // has run past the end and raises.
    EXPECT_EQ(LayoutGroup_GetNext(row)->m_Rect.width, 0);
    EXPECT_EQ(Raised([&] { LayoutGroup_GetNext(row); }), "ArgumentException");
    // Creating a group checks that the class is a layout group class; GUIContent is not one, so
    // this raises instead of yielding a record of the wrong shape.
    EXPECT_EQ(Raised([&] { NewLayoutGroup(GUIContent::zarvik_class); }), "ArgumentException");
}

// The managed objects for states, margin and padding are windows onto the native record. The test
// changes one side and reads the other, which fails as soon as a getter or setter works on a copy
// where a view is expected.
TEST_F(GUILogicTest, AStyleHandsOutViewsThatShowItsOwnRecord)
{
    GUIStyle* style = NewGUIStyle();
    GUIStyleState* normal = GUIStyle_get_normal(style);
    // A second read gives the same managed object, so a script may hold on to a style's state and
    // compare it by identity.
    EXPECT_EQ(GUIStyle_get_normal(style), normal);
    // Assigning a state copies its values into the style's own state.
    auto* other = reinterpret_cast<GUIStyleState*>(NewWithDefaultConstructor(GUIStyleState::zarvik_class));
    GUIStyleState_set_textColor(other, Color{0.25f, 0.5f, 0.75f, 1});
    ZarvikObject* state = reinterpret_cast<ZarvikObject*>(other);
    // The setters are called through the runtime, as a script's assignment would be. A managed
    // exception then arrives in error instead of unwinding through the test.
    const ZarvikMethod* setNormal = zarvik_class_get_method_from_name(GUIStyle::zarvik_class, "set_normal", 1);
    void* args[] = {state};
    ZarvikException* error = nullptr;
    zarvik_runtime_invoke(setNormal, style, args, &error);
    ASSERT_EQ(error, nullptr);
    // With the leading colons GUIStyle is the engine's native record; without them it is the
    // managed class in this namespace. The managed object's m_Ptr leads from one to the other.
    auto* native = static_cast<::GUIStyle*>(style->m_Ptr);
    EXPECT_FLOAT_EQ(native->states[0].textColor.g, 0.5f);
    // The state view fetched before the assignment still points into the style's first state, and
    // the assigned object still has a record of its own. Assignment therefore copied the values
    // and did not swap pointers, and later changes to either one do not show in the other.
    EXPECT_EQ(static_cast<::GUIStyleState*>(normal->m_Ptr), &native->states[0]);
    EXPECT_NE(other->m_Ptr, normal->m_Ptr);
    // A margin view shows later values; a null offset assigned raises.
    RectOffset* margin = GUIStyle_get_margin(style);
    native->margin.left = 7;
    EXPECT_EQ(RectOffset_get_left(margin), 7);
    const ZarvikMethod* setPadding = zarvik_class_get_method_from_name(GUIStyle::zarvik_class, "set_padding", 1);
    // A null entry in the argument array is a null reference for the parameter. The error is
    // cleared before the call so that what is checked afterwards can come from this call alone.
    void* none[] = {nullptr};
    error = nullptr;
    zarvik_runtime_invoke(setPadding, style, none, &error);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->header.klass->name, "NullReferenceException");
}

TEST_F(GUILogicTest, PaddedSizeAndHeightDependence)
{
    GUIStyle* style = NewGUIStyle();
    RectOffset* padding = GUIStyle_get_padding(style);
    RectOffset_set_left(padding, 2);
    RectOffset_set_right(padding, 3);
    RectOffset_set_top(padding, 1);
    RectOffset_set_bottom(padding, 1);
    // The width is 10.2 + 2 + 3 = 15.2, rounded up to 16 so that the text is not cut off; the
    // height is 3 + 1 + 1 = 5.
    Vector2 size = GUIStyle_CalcPaddedSize(style, Vector2{10.2f, 3});
    EXPECT_EQ(size.x, 16);
    EXPECT_EQ(size.y, 5);
    GUIStyle_set_fixedWidth(style, 40);
    // A fixed width replaces the whole padded width and has no padding added to it, so the result
    // is 40 and not 45. The height is still worked out from the content.
    size = GUIStyle_CalcPaddedSize(style, Vector2{10.2f, 3});
    EXPECT_EQ(size.x, 40);
    EXPECT_EQ(size.y, 5);
    auto* native = static_cast<::GUIStyle*>(style->m_Ptr);
    struct Case
    {
        float fixedHeight;
        bool wordWrap;
        int imagePosition;
        bool depends;
    };
    // Height depends on width when the text wraps, no fixed height is set and the image position
    // is not 2. The first row meets all three conditions and each later row breaks exactly one, so
    // a dropped condition shows up as one failing case.
    const Case cases[] = {{0, true, 0, true}, {0, true, 2, false}, {0, false, 0, false}, {12, true, 0, false}};
    for (const Case& c : cases)
    {
        native->fixedHeight = c.fixedHeight;
        native->wordWrap = c.wordWrap;
        native->imagePosition = c.imagePosition;
        EXPECT_EQ(GUIStyle_get_heightDependsOnWidth(style), c.depends)
            << c.fixedHeight << " " << c.wordWrap << " " << c.imagePosition;
    }
}

TEST_F(GUILogicTest, ANewSettingsRecordHasTheDefaults)
{
    GUISettings* settings = NewGUISettings();
    EXPECT_EQ(settings->m_CursorColor.r, 1);
    EXPECT_EQ(settings->m_CursorColor.a, 1);
    EXPECT_EQ(settings->m_CursorFlashSpeed, -1);
    EXPECT_EQ(settings->m_SelectionColor.r, 0.5f);
    EXPECT_EQ(settings->m_SelectionColor.b, 1);
    // The field and the property differ: a negative field means that the getter asks the platform,
    // and any script reading the property gets a usable period. The getter is invoked to see that
    // value, since reading m_CursorFlashSpeed directly would give -1.
    const ZarvikMethod* speed = zarvik_class_get_method_from_name(GUISettings::zarvik_class, "get_cursorFlashSpeed", 0);
    auto read = [&]
    {
        ZarvikException* error = nullptr;
        ZarvikObject* boxed = zarvik_runtime_invoke(speed, settings, nullptr, &error);
        return *static_cast<float*>(zarvik_object_unbox(boxed));
    };
    EXPECT_EQ(read(), 2.0f); // the platform's blink period while the field is negative
    settings->m_CursorFlashSpeed = 0.5f;
    EXPECT_EQ(read(), 0.5f);
}

// The skin stores its settings record: a serializable class whose private
// fields are all kept.
TEST_F(GUILogicTest, TheSettingsRecordIsStoredWithAllItsFields)
{
    constexpr uint32_t kSerializableClass = 0x2000;
    EXPECT_NE(zarvik_class_get_flags(GUISettings::zarvik_class) & kSerializableClass, 0u);
    std::vector<std::string> stored;
    void* iter = nullptr;
    // The iterator starts as null and is advanced by the call itself; a null field ends the walk.
    // Just the fields marked for serialization are collected, in the order the class lists them.
    while (ZarvikField* field = zarvik_class_get_fields(GUISettings::zarvik_class, &iter))
        if (zarvik_field_has_attribute(field, GetAttributeClasses().serializeField))
            stored.push_back(zarvik_field_get_name(field));
    const std::vector<std::string> expected = {"m_DoubleClickSelectsWord", "m_TripleClickSelectsLine", "m_CursorColor",
                                               "m_CursorFlashSpeed", "m_SelectionColor"};
    // Comparing whole vectors pins the order and the number of the fields along with their names,
    // so adding, dropping or reordering a stored field has to be matched here.
    EXPECT_EQ(stored, expected);
}

TEST_F(GUILogicTest, TheSkinsTableIgnoresCaseAndCustomStylesHideBuiltInOnes)
{
    Draw();
    GUISkin* skin = TestSkin();
    GUIStyle* label = GUISkin_Slot(skin, kSlotLabel);
    // The slot is registered as "label" and looked up in capitals, so the table's keys must be
    // compared without regard to case.
    EXPECT_EQ(GUISkin_FindStyle(skin, zarvik_string_new("LABEL")), label);
    // A custom style named "button" takes the name in the table; the slot
    // keeps the built-in style.
    GUIStyle* custom = NewGUIStyle();
    GUIStyle_set_name(custom, zarvik_string_new("Button"));
    // The skin's own array is put aside because the second half of the test needs it back, to show
    // that the built-in button can be found again once the custom style is gone.
    ZarvikArray* kept = skin->m_CustomStyles;
    ZarvikArray* styles = zarvik_array_new(GUIStyle::zarvik_class, 1);
    zarvik::ArrayAt<GUIStyle*>(styles, 0) = custom;
    skin->m_CustomStyles = styles;
    // The array was written straight into the field, so the lookup table still describes the old
    // styles until it is rebuilt. Custom styles end up over the built-in ones of the same name,
    // while the slots themselves are not touched.
    GUISkin_BuildStyleCache(skin);
    EXPECT_EQ(GUISkin_FindStyle(skin, zarvik_string_new("button")), custom);
    EXPECT_NE(GUISkin_Slot(skin, kSlotButton), custom);
    skin->m_CustomStyles = kept;
    GUISkin_BuildStyleCache(skin);
    EXPECT_EQ(GUISkin_FindStyle(skin, zarvik_string_new("button")), GUISkin_Slot(skin, kSlotButton));
    // A missing name: a warning and the one error style, with red text.
    LogCapture log;
    GUIStyle* missing = GUISkin_GetStyle(skin, zarvik_string_new("nothing here"));
    EXPECT_EQ(GUISkin_GetStyle(skin, zarvik_string_new("nor here")), missing);
    EXPECT_EQ(missing, GUISkin_get_error());
    EXPECT_EQ(log.Count("nothing here"), 1u);
    const auto* native = static_cast<::GUIStyle*>(missing->m_Ptr);
    EXPECT_EQ(native->states[0].textColor.r, 1);
    EXPECT_EQ(native->states[0].textColor.g, 0);
    EXPECT_TRUE(native->stretchHeight);
}

// The warning names the current event's kind as the EventKind enum shows
// it: "Layout" during a layout pass, not its number.
TEST_F(GUILogicTest, AMissingStylesWarningNamesTheCurrentEventsKind)
{
    GUISkin* skin = TestSkin();
    Object_set_name(skin, zarvik_string_new("panel skin"), nullptr);
    LogCapture log;
    int layoutPasses = 0;
    // The callback runs for every event of a pass, so the ones that are not layout are skipped and
    // the layout ones counted. Each counted run makes one failed lookup, which is why the number
    // of warnings must equal layoutPasses.
    g_OnGUI = [&]
    {
        if (CurrentType() != kEventLayout)
            return;
        ++layoutPasses;
        EXPECT_EQ(GUISkin_GetStyle(skin, zarvik_string_new("missing")), GUISkin_get_error());
    };
    Draw();
    // The callback refers to locals of this test by reference, so it is removed before they go out
    // of scope.
    g_OnGUI = nullptr;
    // Without this check a run that had no layout pass would compare 0 warnings with 0 passes and
    // succeed without testing anything.
    ASSERT_GT(layoutPasses, 0);
    EXPECT_EQ(log.CountExactly("Unable to find style 'missing' in skin 'panel skin' Layout"), size_t(layoutPasses))
        << ::testing::PrintToString(log.Messages());
}

TEST_F(GUILogicTest, ANewSkinHasOneEmptyCustomStyleAndTwentyStylesOnceBuilt)
{
    LogCapture log;
    // Allocating the object and running its constructor are two steps here, the same two that a
    // script's "new" performs.
    auto* skin = reinterpret_cast<GUISkin*>(zarvik_object_new(GUISkin::zarvik_class));
    GUISkin_ctor(skin);
    // "new" gives the skin an engine object of its own (with the warning
    // that CreateInstance is the way), so lookups on it find its styles.
    auto* native = ScriptingObjectToObject<::MonoBehaviour>(reinterpret_cast<ScriptingObjectPtr>(skin));
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(log.Count("KovexEngine.GUISkin must be instantiated using the ScriptableObject.CreateInstance method "
                        "instead of new GUISkin."),
              1u);
    // A scope guard, because the assertions below return from the test at once when they fail; the
    // destructor still runs then and the native object does not outlive the test.
    struct DestroyAtEnd
    {
        ::MonoBehaviour* object;
        ~DestroyAtEnd() { DestroySingleObject(object); }
    } destroyAtEnd{native};
    ASSERT_NE(skin->m_CustomStyles, nullptr);
    EXPECT_EQ(zarvik_array_length(skin->m_CustomStyles), 1u);
    EXPECT_EQ(zarvik::ArrayAt<GUIStyle*>(skin->m_CustomStyles, 0), nullptr);
    EXPECT_EQ(skin->m_Settings->m_CursorFlashSpeed, -1);
    // The enumerator builds the table: the slots in registration order
    // (1, 2, 3, 4, 7, 5, 6, 8 ... 20), each named after its slot.
    const ZarvikMethod* getEnumerator = zarvik_class_get_method_from_name(GUISkin::zarvik_class, "GetEnumerator", 0);
    ZarvikException* error = nullptr;
    ZarvikObject* enumerator = zarvik_runtime_invoke(getEnumerator, skin, nullptr, &error);
    ASSERT_NE(enumerator, nullptr);
    // The count equals the number of slots, so the one null entry in the custom array was passed
    // over and did not become a table entry.
    EXPECT_EQ(skin->m_Styles->m_Count, kSkinSlotCount);
    const ZarvikMethod* moveNext = zarvik_class_get_method_from_name(enumerator->klass, "MoveNext", 0);
    const ZarvikMethod* current = zarvik_class_get_method_from_name(enumerator->klass, "get_Current", 0);
    // These are the zero-based forms of the registration order: the seventh slot, index 6, comes
    // fifth, ahead of indices 4 and 5. The enumerator follows that order, not the order of the
    // slot array.
    const int order[] = {0, 1, 2, 3, 6, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    int seen = 0;
    // An enumerator starts before its first element, so MoveNext runs before each read of Current,
    // and its false result ends the loop.
    while (*static_cast<bool*>(zarvik_object_unbox(zarvik_runtime_invoke(moveNext, enumerator, nullptr, &error))))
    {
        // Stops the test before order is read past its end, should the enumerator yield more
        // styles than there are slots.
        ASSERT_LT(seen, kSkinSlotCount);
        auto* style = reinterpret_cast<GUIStyle*>(zarvik_runtime_invoke(current, enumerator, nullptr, &error));
        EXPECT_EQ(style, GUISkin_Slot(skin, order[seen]));
        char* name = zarvik_string_to_utf8(GUIStyle_get_name(style));
        EXPECT_STREQ(name, kSkinSlotNames[order[seen]]);
        // The converted text is a buffer owned by the caller, so it is released in every round
        // once the comparison is done.
        zarvik_free_utf8(name);
        ++seen;
    }
    EXPECT_EQ(seen, kSkinSlotCount);
    EXPECT_EQ(GUISkin_FindStyle(skin, zarvik_string_new("Label")), GUISkin_Slot(skin, kSlotLabel));
    EXPECT_EQ(log.Count("GUISkin is NULL"), 0u);
}

std::string Lowered(const char* text)
{
    std::string out = text;
    // std::tolower is defined for unsigned char values and EOF; a plain char can be negative,
    // hence the cast before the call.
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

TEST_F(GUILogicTest, EachSlotIsAStoredFieldAndAPropertyUnderItsStylesName)
{
    auto* skin = reinterpret_cast<GUISkin*>(zarvik_object_new(GUISkin::zarvik_class));
    // The constructor is not run on this object, so the test supplies the custom array itself. It
    // is empty, leaving the slots as the one source of styles.
    skin->m_CustomStyles = zarvik_array_new(GUIStyle::zarvik_class, 0);
    for (int slot = 0; slot < kSkinSlotCount; ++slot)
    {
        // The field and the accessors are named after the slot's style
        // (m_TextField, get_textField for "textfield").
        const std::string name = kSkinSlotNames[slot];
        const ZarvikField* field = nullptr;
        void* iter = nullptr;
        while (const ZarvikField* each = zarvik_class_get_fields(GUISkin::zarvik_class, &iter))
            if (Lowered(zarvik_field_get_name(each)) == "m_" + name)
                field = each;
        ASSERT_NE(field, nullptr) << name;
        // The runtime reaches the field by its registered offset, while the C++ code uses m_Slots.
        // The two must be the same place in the object; otherwise a script or a loaded skin would
        // fill one slot and the GUI would draw with another.
        EXPECT_EQ(zarvik_field_get_offset(field),
                  reinterpret_cast<char*>(&skin->m_Slots[slot]) - reinterpret_cast<char*>(skin))
            << name;
        EXPECT_EQ(field->attributes, std::vector<ZarvikClass*>{GetAttributeClasses().serializeField}) << name;
        const ZarvikMethod *getter = nullptr, *setter = nullptr;
        iter = nullptr;
        // The walk compares lowered names, because the slot names are in lower case while the
        // accessors have capitals inside. A method that does not match leaves the pointers found
        // so far as they are.
        while (const ZarvikMethod* each = zarvik_class_get_methods(GUISkin::zarvik_class, &iter))
        {
            const std::string method = Lowered(zarvik_method_get_name(each));
            getter = method == "get_" + name ? each : getter;
            setter = method == "set_" + name ? each : setter;
        }
        ASSERT_NE(getter, nullptr) << name;
        ASSERT_NE(setter, nullptr) << name;
        GUIStyle* style = NewGUIStyle();
        void* args[] = {style};
        ZarvikException* error = nullptr;
        // A fresh style is set through the property, checked in the slot array and read back
        // through the getter. A setter or getter wired to a neighbouring slot would fail one of
        // these two checks.
        zarvik_runtime_invoke(setter, skin, args, &error);
        ASSERT_EQ(error, nullptr) << name;
        EXPECT_EQ(skin->m_Slots[slot], style) << name;
        EXPECT_EQ(zarvik_runtime_invoke(getter, skin, nullptr, &error), style) << name;
    }
}

TEST_F(GUILogicTest, StateObjectsAreKeptPerIDAndReplacedForAnotherType)
{
    // One object is held per control ID, not per ID and type. Asking for the slider state again
    // returns it, asking for another type under ID 5 replaces it, and going back to the slider
    // type makes a new one: whatever the first had stored is gone.
    ZarvikObject* a = GUIUtility_GetControlStateObject(nullptr, SliderState::zarvik_class, 5);
    EXPECT_EQ(GUIUtility_GetControlStateObject(nullptr, SliderState::zarvik_class, 5), a);
    ZarvikObject* b = GUIUtility_GetControlStateObject(nullptr, ScrollViewInfo::zarvik_class, 5);
    EXPECT_EQ(b->klass, ScrollViewInfo::zarvik_class);
    ZarvikObject* again = GUIUtility_GetControlStateObject(nullptr, SliderState::zarvik_class, 5);
    EXPECT_NE(again, a);
    EXPECT_EQ(again->klass, SliderState::zarvik_class);
}

TEST_F(GUILogicTest, OnlyAGUIExitEndsAPassSilently)
{
    ZarvikClass* utility = zarvik_class_from_name(RegisterKovexEngineAssembly(), "KovexEngine", "GUIUtility");
    ASSERT_NE(utility, nullptr);
    const ZarvikMethod* end = zarvik_class_get_method_from_name(utility, "EndGUIFromException", 1);
    // Returns the method's answer to whether the exception ends the pass quietly. True means the
    // GUI was left on purpose, false that the exception is a real error the caller still has to
    // deal with.
    auto ends = [&](ZarvikObject* exception)
    {
        void* args[] = {exception};
        ZarvikException* error = nullptr;
        ZarvikObject* boxed = zarvik_runtime_invoke(end, nullptr, args, &error);
        return *static_cast<bool*>(zarvik_object_unbox(boxed));
    };
    ZarvikObject* exit = NewWithDefaultConstructor(GUIExitException::zarvik_class);
    auto* wrapping = reinterpret_cast<ZarvikException*>(zarvik_get_exception_argument("outer"));
    // The exit is placed inside an ordinary argument exception, as happens when a call layer wraps
    // what it caught. The answer must still be true, so the method looks at inner exceptions and
    // not just at the outermost class.
    wrapping->inner = reinterpret_cast<ZarvikException*>(exit);
    EXPECT_FALSE(ends(nullptr));
    EXPECT_TRUE(ends(exit));
    EXPECT_TRUE(ends(reinterpret_cast<ZarvikObject*>(wrapping)));
    EXPECT_FALSE(ends(reinterpret_cast<ZarvikObject*>(zarvik_get_exception_argument("plain"))));
}

// Scaling about a pivot leaves the pivot where it is and stretches the
// distance of every other point from it.
TEST_F(GUILogicTest, ScalingAroundAPivotKeepsThePivotInPlace)
{
    ZarvikClass* utility = zarvik_class_from_name(RegisterKovexEngineAssembly(), "KovexEngine", "GUIUtility");
    ASSERT_NE(utility, nullptr);
    const ZarvikMethod* scaleAroundPivot = zarvik_class_get_method_from_name(utility, "ScaleAroundPivot", 2);
    ASSERT_NE(scaleAroundPivot, nullptr);
    struct Case
    {
        Vector2 in;
        Vector3 out;
    };
    std::vector<Case> seen;
    // Inside the pass: an identity GUI matrix and no clip offset.
    g_OnGUI = [&]
    {
        // Scaling is combined with the matrix that is current, so the test starts from identity to
        // make the expected points exact, and puts identity back at the end of the callback so the
        // scale does not reach later drawing.
        GUIClip_SetMatrix(nullptr, Matrix4x4_get_identity(nullptr, nullptr));
        Vector2 factor{2, 2}, pivot{10, 10};
        // Value types are passed to the runtime as pointers to their data and not as boxes, so
        // both vectors must stay alive until the call returns.
        void* args[] = {&factor, &pivot};
        ZarvikException* error = nullptr;
        zarvik_runtime_invoke(scaleAroundPivot, nullptr, args, &error);
        EXPECT_EQ(error, nullptr);
        Matrix4x4 matrix = GUIClip_GetMatrix();
        // The callback runs once for each event of the pass. Clearing here keeps the three points
        // of the last run instead of piling up points from all of them.
        seen.clear();
        for (Vector2 point : {Vector2{10, 10}, Vector2{20, 10}, Vector2{0, 0}})
            seen.push_back({point, Matrix4x4_MultiplyPoint3x4(&matrix, Vector3{point.x, point.y, 0}, nullptr)});
        GUIClip_SetMatrix(nullptr, Matrix4x4_get_identity(nullptr, nullptr));
    };
    Draw();
    // Each result is pivot + (point - pivot) * factor. For (20, 10) that is 10 + 10 * 2 = 30
    // across and 10 + 0 down; for the origin it is 10 - 10 * 2 = -10 in both directions; the
    // pivot's own distance is 0, so it stays.
    const Case expected[] = {{{10, 10}, {10, 10, 0}}, {{20, 10}, {30, 10, 0}}, {{0, 0}, {-10, -10, 0}}};
    ASSERT_EQ(seen.size(), 3u) << "the pass ran";
    for (size_t i = 0; i < seen.size(); ++i)
    {
        EXPECT_EQ(seen[i].out.x, expected[i].out.x) << expected[i].in.x << ", " << expected[i].in.y;
        EXPECT_EQ(seen[i].out.y, expected[i].out.y) << expected[i].in.x << ", " << expected[i].in.y;
    }
}

// An event of the given type and modifiers, the record written directly.
Event* MakeEvent(int type, int modifiers, uint16_t keyCode = 0, Vector2f position = Vector2f(0, 0))
{
    auto* event = reinterpret_cast<Event*>(NewWithDefaultConstructor(Event::zarvik_class));
    // The managed event holds its native record in m_Ptr. Writing there directly lets the tests
    // set types and modifiers by number, without whatever the managed setters would do on the way.
    auto* record = static_cast<InputEvent*>(event->m_Ptr);
    record->type = type;
    record->modifiers = modifiers;
    record->keyCode = keyCode;
    record->mousePosition = position;
    return event;
}

bool Equal(Event* a, Event* b)
{
    // Goes through the managed Equals, so the comparison is the one scripts and collections get
    // and not a C++ comparison of the two pointers.
    const ZarvikMethod* equals = zarvik_class_get_method_from_name(Event::zarvik_class, "Equals", 1);
    void* args[] = {b};
    ZarvikException* error = nullptr;
    return *static_cast<bool*>(zarvik_object_unbox(zarvik_runtime_invoke(equals, a, args, &error)));
}

int32_t Hash(Event* a)
{
    const ZarvikMethod* hash = zarvik_class_get_method_from_name(Event::zarvik_class, "GetHashCode", 0);
    ZarvikException* error = nullptr;
    return *static_cast<int32_t*>(zarvik_object_unbox(zarvik_runtime_invoke(hash, a, nullptr, &error)));
}

// What the GUI handed to the immediate texture drawing.
std::vector<InternalDrawTextureArguments> g_DrawnTextures;
void RecordDrawnTexture(InternalDrawTextureArguments* arguments)
{
    // Stored by value, because the tests look at the arguments after the pass has returned, when
    // the caller's structure is no longer there.
    g_DrawnTextures.push_back(*arguments);
}

// A 200 x 100 image in a 100 x 100 rectangle: fitted it fills the middle
// half of the height, cropped it fills the rectangle with the middle half
// of its width; only the redraw pass draws, and a missing image is logged
// there alone.
TEST_F(GUILogicTest, DrawTextureFitsCropsOrStretchesTheImageOnRedrawOnly)
{
    // The engine's drawing call is pointed at the recorder, so nothing is rendered and the
    // rectangles the GUI worked out can be compared directly.
    zarvik_add_internal_call("KovexEngine.Graphics::DrawTexture", reinterpret_cast<const void*>(&RecordDrawnTexture));
    auto* native =
        dynamic_cast<::Texture2D*>(::Object::Produce(kClassTexture2D, 0, MemLabel::BaseObject, kCreateObjectDefault));
    ASSERT_NE(native, nullptr);
    ASSERT_TRUE(native->InitTexture(200, 100, kTexFormatRGBA32, 0));
    auto* image = reinterpret_cast<Texture*>(GetOrCreateScriptingWrapper(native));
    ZarvikClass* gui = zarvik_class_from_name(RegisterKovexEngineAssembly(), "KovexEngine", "GUI");
    ASSERT_NE(gui, nullptr);
    for (int arguments : {2, 3, 4, 5})
        EXPECT_NE(zarvik_class_get_method_from_name(gui, "DrawTexture", arguments), nullptr) << arguments;
    ZarvikException* error = nullptr;
    ZarvikObject* blendMaterial =
        zarvik_runtime_invoke(zarvik_class_get_method_from_name(gui, "get_blendMaterial", 0), nullptr, nullptr, &error);
    struct Case
    {
        int32_t mode;
        Rect screen, source;
    };
    // The image is twice as wide as it is high and the rectangle is square. Mode 0 stretches it
    // over everything. Mode 1 shows 1 / 2 of the width, centred, so the source runs from 0.25 to
    // 0.75. Mode 2 keeps the full width at a height of 100 / 2 = 50, centred at 20 + (100 - 50) /
    // 2 = 45.
    const Case cases[] = {
        {0, {10, 20, 100, 100}, {0, 0, 1, 1}},
        {1, {10, 20, 100, 100}, {0.25f, 0, 0.5f, 1}},
        {2, {10, 45, 100, 50}, {0, 0, 1, 1}},
    };
    for (const Case& c : cases)
    {
        g_DrawnTextures.clear();
        LogCapture log;
        g_OnGUI = [&]
        {
            // Of these three calls one may draw: the null image gives a warning instead, and mode
            // 3 matches no case. That is why a single record is expected after the redraw.
            GUI_DrawTextureMode(nullptr, Rect{10, 20, 100, 100}, image, c.mode);
            GUI_DrawTextureMode(nullptr, Rect{10, 20, 100, 100}, nullptr, c.mode);
            GUI_DrawTextureMode(nullptr, Rect{10, 20, 100, 100}, image, 3); // no such mode
        };
        // The callback is first run for a mouse move, to show that neither the drawing nor the
        // warning happens outside a redraw.
        Send(Mouse(InputEvent::kMouseMove, 1, 1));
        EXPECT_TRUE(g_DrawnTextures.empty()) << "not a redraw";
        EXPECT_EQ(log.Count("GUI.DrawTexture"), 0u) << "nothing logged off the redraw pass";
        Draw();
        ASSERT_EQ(g_DrawnTextures.size(), 1u) << c.mode;
        const InternalDrawTextureArguments& drawn = g_DrawnTextures[0];
        EXPECT_TRUE(Same(drawn.screenRect, c.screen)) << c.mode << ": " << Show(drawn.screenRect);
        EXPECT_TRUE(Same(drawn.sourceRect, c.source)) << c.mode << ": " << Show(drawn.sourceRect);
        EXPECT_EQ(drawn.texture, image);
        EXPECT_EQ(drawn.leftBorder + drawn.rightBorder + drawn.topBorder + drawn.bottomBorder, 0);
        EXPECT_EQ(reinterpret_cast<ZarvikObject*>(drawn.mat), blendMaterial) << "alpha blended by default";
        EXPECT_EQ(log.Count("null texture passed to GUI.DrawTexture"), 1u);
    }
    g_OnGUI = nullptr;
    DestroySingleObject(native);
}

// A repeat button holds the pointer from its press; the release reports a
// click only over the button.
TEST_F(GUILogicTest, ARepeatButtonReleasedAwayFromItReportsNoClick)
{
    std::vector<std::pair<int, bool>> answers; // event type, result
    g_OnGUI = [&]
    {
        // Read before the button is called, because a control that handles an event uses it up,
        // and its type would then read as used instead of as the press or release.
        const int type = Event_get_type(Event_get_current());
        const bool result = GUI_DoRepeatButton(nullptr, Rect{0, 0, 50, 20}, GUIContent_get_none(),
                                               GUISkin_Slot(GUI_get_skin(), kSlotButton), 0);
        // Layout runs are left out, so the list holds one answer for each event sent and can be
        // compared with the expected sequence entry by entry.
        if (type != kEventLayout)
            answers.push_back({type, result});
    };
    Send(Mouse(InputEvent::kMouseDown, 10, 10));
    // A nonzero hot control means that a control owns the pointer. It must be taken on the press
    // and given up on the release, even when the release is outside the button; otherwise other
    // controls would stay locked out.
    EXPECT_NE(GUIUtility_get_hotControl(), 0) << "held";
    Send(Mouse(InputEvent::kMouseUp, 100, 100));
    EXPECT_EQ(GUIUtility_get_hotControl(), 0) << "let go";
    Send(Mouse(InputEvent::kMouseDown, 10, 10));
    // The point (12, 8) lies inside the 50 x 20 button and differs from the press position, so a
    // click needs just the release to be over the button, not at the same spot.
    Send(Mouse(InputEvent::kMouseUp, 12, 8));
    Send(Mouse(InputEvent::kMouseUp, 12, 8)); // not held any more
    const std::vector<std::pair<int, bool>> expected = {{kEventMouseDown, false},
                                                        {kEventMouseUp, false},
                                                        {kEventMouseDown, false},
                                                        {kEventMouseUp, true},
                                                        {kEventMouseUp, false}};
    EXPECT_EQ(answers, expected);
    g_OnGUI = nullptr;
}

// Each display's pass makes the one master event current, numbered for
// that display.
TEST_F(GUILogicTest, TheMasterEventIsMadeOnceAndTakesEachDisplaysIndex)
{
    Event_Internal_MakeMasterEventCurrent(nullptr, 0);
    Event* master = Event_get_current();
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(static_cast<InputEvent*>(master->m_Ptr)->displayIndex, 0);
    Event_Internal_MakeMasterEventCurrent(nullptr, 1);
    EXPECT_EQ(Event_get_current(), master) << "the same event again";
    EXPECT_EQ(static_cast<InputEvent*>(master->m_Ptr)->displayIndex, 1);
    // Puts the shared event back on display 0, since the same object is current for whatever runs
    // next.
    Event_Internal_MakeMasterEventCurrent(nullptr, 0);
}

TEST_F(GUILogicTest, EventsCompareByTypeModifiersAndKeyOrPosition)
{
    // A pass first: the GUI state a mouse event's type is read through
    // exists, with the pointer inside the screen, so it does not read Ignore.
    Draw();
    EXPECT_TRUE(Equal(MakeEvent(4, 0, 65), MakeEvent(4, 32, 65))); // bit 5 ignored
    EXPECT_FALSE(Equal(MakeEvent(4, 0, 65), MakeEvent(4, 1, 65))); // bit 0 not
    EXPECT_FALSE(Equal(MakeEvent(4, 0, 65), MakeEvent(4, 0, 66)));
    // For a mouse type the position takes the place of the key code: equal positions match, and a
    // difference in y alone is enough to tell the events apart.
    EXPECT_TRUE(Equal(MakeEvent(0, 0, 0, Vector2f(3, 4)), MakeEvent(0, 0, 0, Vector2f(3, 4))));
    EXPECT_FALSE(Equal(MakeEvent(0, 0, 0, Vector2f(3, 4)), MakeEvent(0, 0, 0, Vector2f(3, 5))));
    Event* redraw = MakeEvent(7, 0);
    // Two redraw events are different even with equal fields, as neither a key nor a position
    // describes them; such an event equals just itself.
    EXPECT_FALSE(Equal(redraw, MakeEvent(7, 0)));
    EXPECT_TRUE(Equal(redraw, redraw));
    EXPECT_EQ(Hash(MakeEvent(8, 0)), 37);
    // The hash is 10 * 37 = 370 with the modifiers OR-ed in. Bit 1 is already set in 370, so the
    // result is still 370: modifiers can vanish in the hash, and equal hashes do not mean equal
    // events.
    EXPECT_EQ(Hash(MakeEvent(4, 2, 10)), (10 * 37) | 2);
    Event* used = MakeEvent(4, 0);
    Event_Use(used);
    EXPECT_EQ(Event_get_rawType(used), 12);
}

// Which types count as mouse and as key events; a used event reads 12 both
// ways; popping from an empty queue leaves the event as it was, popping a
// queued one copies it.
TEST_F(GUILogicTest, EventsClassifyByTypeAndPopFromTheQueue)
{
    Draw();
    for (int type : {0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 13, 14})
    {
        Event* event = MakeEvent(type, 0);
        // The bounds are exact: 0 to 3 are mouse events, 4 and 5 key events, and everything from 6
        // on is neither, including the used type 12.
        EXPECT_EQ(Event_get_isMouse(event), type >= 0 && type <= 3) << type;
        EXPECT_EQ(Event_get_isKey(event), type == 4 || type == 5) << type;
    }
    Event* used = MakeEvent(2, 0);
    Event_Use(used);
    EXPECT_EQ(Event_get_type(used), 12);
    EXPECT_EQ(Event_get_rawType(used), 12);

    // Empties the queue of anything the pass or an earlier test left behind, so the first pop
    // really meets an empty queue.
    ClearGUIEvents(GetGUIEventManager());
    Event* target = MakeEvent(4, 3, 65);
    EXPECT_FALSE(Event_PopEvent(nullptr, target));
    EXPECT_EQ(Event_get_rawType(target), 4);
    EXPECT_EQ(Event_get_modifiers(target), 3);
    EXPECT_EQ(Event_get_keyCode(target), 65);
    // The queued drag differs from the target in type and position, so the reads after the pop
    // show that the target's contents were overwritten. The last pop then fails, because popping
    // also took the event out of the queue.
    QueueGUIEvent(GetGUIEventManager(), Mouse(InputEvent::kMouseDrag, 7, 9));
    EXPECT_TRUE(Event_PopEvent(nullptr, target));
    EXPECT_EQ(Event_get_rawType(target), 3);
    EXPECT_EQ(Event_get_mousePosition(target).x, 7.0f);
    EXPECT_FALSE(Event_PopEvent(nullptr, target)) << "the queue is empty again";
}

// Its type by the EventKind member's name, in each of the text's forms.
TEST_F(GUILogicTest, AnEventsTextShowsItsKindByName)
{
    auto textOf = [](Event* event) { return zarvik::Utf8Of(Event_ToString(event, nullptr)); };
    EXPECT_EQ(textOf(MakeEvent(8, 0)), "Layout");
    EXPECT_EQ(textOf(MakeEvent(7, 0)), "Redraw");
    Event* typed = MakeEvent(4, 2, 97);
    static_cast<InputEvent*>(typed->m_Ptr)->character = u'a';
    // The layout of the text depends on the event. A key event with a character has no space after
    // its colons, one without a character has them, and a mouse event gives its position with one
    // decimal. The comparisons are exact, spaces included, since scripts may log or match this
    // text.
    EXPECT_EQ(textOf(typed), "Event:KeyDown   Character:97   Modifiers:2   KeyCode:97");
    EXPECT_EQ(textOf(MakeEvent(5, 0, 13)), "Event: KeyUp   Modifiers: 0   KeyCode: 13");
    EXPECT_EQ(textOf(MakeEvent(3, 1, 0, Vector2f(3, 4))), "Event: MouseDrag   Position: (3.0, 4.0) Modifiers: 1");
    Event* command = MakeEvent(14, 0);
    static_cast<InputEvent*>(command->m_Ptr)->SetCommandName("Copy");
    EXPECT_EQ(textOf(command), "Event: ExecuteCommand  \"Copy\"");
    Event* used = MakeEvent(6, 0);
    Event_Use(used);
    EXPECT_EQ(textOf(used), "Used");

    ZarvikClass* kinds = zarvik_class_from_name(RegisterKovexEngineAssembly(), "KovexEngine", "EventKind");
    ASSERT_NE(kinds, nullptr);
    EXPECT_TRUE(zarvik_class_is_enum(kinds));
    // Looking up a value that has no member gives null, not an empty name or the number, so a
    // caller has to be ready for that.
    EXPECT_STREQ(zarvik_enum_get_name(kinds, 11), "Ignore");
    EXPECT_EQ(zarvik_enum_get_name(kinds, 9), nullptr) << "a native type the enum does not name";
}

// Scripts read an event's type as an EventKind, so it shows by name; the
// control's ID stays an int.
TEST_F(GUILogicTest, AnEventsTypeReadsAsItsKindInScripts)
{
    ZarvikClass* kinds = zarvik_class_from_name(RegisterKovexEngineAssembly(), "KovexEngine", "EventKind");
    ZarvikClass* int32 = zarvik_class_from_name(zarvik_get_corlib(), "System", "Int32");
    for (const char* name : {"get_type", "get_rawType", "GetTypeForControl"})
    {
        // A parameter count of -1 accepts any number of parameters, which lets one loop cover the
        // two getters and the method that takes an ID.
        const ZarvikMethod* method = zarvik_class_get_method_from_name(Event::zarvik_class, name, -1);
        ASSERT_NE(method, nullptr) << name;
        EXPECT_EQ(zarvik_type_get_class_or_element_class(zarvik_method_get_return_type(method)), kinds) << name;
    }
    const ZarvikMethod* forControl = zarvik_class_get_method_from_name(Event::zarvik_class, "GetTypeForControl", 1);
    EXPECT_EQ(zarvik_type_get_class_or_element_class(zarvik_method_get_param(forControl, 0)), int32);

    Draw();
    Event* layout = MakeEvent(8, 0);
    ZarvikException* error = nullptr;
    ZarvikObject* type = zarvik_runtime_invoke(zarvik_class_get_method_from_name(Event::zarvik_class, "get_type", 0),
                                               layout, nullptr, &error);
    ASSERT_EQ(error, nullptr);
    ASSERT_NE(type, nullptr);
    // The boxed result carries the enum's class while its contents are still the plain number 8.
    // The class is what makes the text come out as "Layout" instead of "8".
    EXPECT_EQ(type->klass, kinds);
    EXPECT_EQ(*static_cast<int32_t*>(zarvik_object_unbox(type)), 8);
    EXPECT_EQ(zarvik::Utf8Of(zarvik_object_to_string(type)), "Layout");
    int32_t id = 5;
    void* args[] = {&id};
    // Used up first, so the type seen for a control must change as well: asked for ID 5, the event
    // now reads "Used" and no longer "Layout".
    Event_Use(layout);
    ZarvikObject* forThatControl = zarvik_runtime_invoke(forControl, layout, args, &error);
    ASSERT_EQ(error, nullptr);
    EXPECT_EQ(zarvik::Utf8Of(zarvik_object_to_string(forThatControl)), "Used");
}

// The clock the cursor test turns by hand. It and the colour list are globals because internal
// calls are plain function pointers and cannot carry captured variables.
float g_Now = 0;
std::vector<Color> g_CursorColours;
float TestNow()
{
    return g_Now;
}
float NoFlashOffset()
{
    // Zero puts the start of the blink at time 0, so the phase follows from g_Now and the period
    // alone.
    return 0;
}
void RecordCursor(void*, Rect*, GUIContent*, int32_t, Color* colour)
{
    // The colour is copied out of the pointer, as it is read after the pass. The other arguments
    // do not matter to the test.
    g_CursorColours.push_back(*colour);
}

TEST_F(GUILogicTest, TheCursorBlinksWithTheSkinsPeriodAndIsDrawnOnlyOnRedraw)
{
    // Bodies of our own for the clock, the blink's start and the drawing.
    zarvik_add_internal_call("KovexEngine.Time::get_realtimeSinceStartup", reinterpret_cast<const void*>(&TestNow));
    zarvik_add_internal_call("KovexEngine.GUIStyle::Internal_GetCursorFlashOffset",
                             reinterpret_cast<const void*>(&NoFlashOffset));
    zarvik_add_internal_call("KovexEngine.GUIStyle::INTERNAL_CALL_Internal_DrawCursor",
                             reinterpret_cast<const void*>(&RecordCursor));
    const ZarvikMethod* drawCursor = zarvik_class_get_method_from_name(GUIStyle::zarvik_class, "DrawCursor", 4);
    ASSERT_NE(drawCursor, nullptr);
    GUISettings* settings = TestSkin()->m_Settings;
    // The settings belong to the test skin, which other code uses too, so the period is remembered
    // here and put back at the end.
    const float kept = settings->m_CursorFlashSpeed;
    struct Case
    {
        float period, now;
        bool shown;
    };
    // The cursor shows in the first half of each period. At period 1, 0.49 is still in that half
    // and 0.5 is not, so the boundary belongs to the hidden half; 1.2 is 0.2 into the second
    // period and shows. A period of 0 turns blinking off, and the cursor shows at any time.
    const Case cases[] = {{1, 0.49f, true}, {1, 0.5f, false}, {1, 1.2f, true}, {0, 0.7f, true}};
    for (const Case& c : cases)
    {
        settings->m_CursorFlashSpeed = c.period;
        g_Now = c.now;
        g_CursorColours.clear();
        g_OnGUI = [&]
        {
            Rect rect{0, 0, 50, 20};
            int32_t id = 1, index = 0;
            // The rectangle and the two numbers are passed by address as value types, while the
            // content is an object reference and goes in as it is.
            void* args[] = {&rect, GUIContent_get_none(), &id, &index};
            ZarvikException* error = nullptr;
            zarvik_runtime_invoke(drawCursor, GUISkin_Slot(GUI_get_skin(), kSlotLabel), args, &error);
            EXPECT_EQ(error, nullptr);
        };
        Send(Mouse(InputEvent::kMouseMove, 1, 1)); // not a redraw: nothing drawn
        Send(Mouse(InputEvent::kMouseDown, 1, 1));
        EXPECT_TRUE(g_CursorColours.empty()) << c.now;
        Draw();
        ASSERT_EQ(g_CursorColours.size(), 1u) << c.now;
        // In the hidden half the drawing call is still made, with an alpha of 0. A test that
        // counted calls could not see the blinking, so the colour's alpha is checked.
        EXPECT_EQ(g_CursorColours[0].a, c.shown ? 1.0f : 0.0f) << c.period << " " << c.now;
    }
    settings->m_CursorFlashSpeed = kept;
}

TEST_F(GUILogicTest, AScrollWheelStepMovesTheScrollViewOnTheNextPass)
{
    // A 300 x 500 view in a 200 x 200 viewport: delta y 3 moves it 60 down.
    Vector2 scroll{0, 0};
    // The returned position is fed back in on the next run, as a script does with its own field.
    // Without that the movement caused by the wheel would be lost, since the view takes its
    // position from the argument.
    g_OnGUI = [&]
    {
        GUISkin* skin = GUI_get_skin();
        GUIStyle* horizontal = GUISkin_Slot(skin, kSlotHorizontalScrollbar);
        GUIStyle* vertical = GUISkin_Slot(skin, kSlotVerticalScrollbar);
        scroll = GUI_BeginScrollView(nullptr, Rect{0, 0, 200, 200}, scroll, Rect{0, 0, 300, 500}, false, false,
                                     horizontal, vertical, GUIStyle_get_none());
        GUI_EndScrollView(nullptr, true);
    };
    Draw();
    InputEvent wheel = Mouse(InputEvent::kScrollWheel, 50, 50);
    // A delta of 3 giving 60 means 20 units of scrolling per unit of delta. The content is 500
    // high in a 200 high viewport, so 60 is well inside the range and no clamping takes part.
    wheel.delta = Vector2f(0, 3);
    Send(wheel);
    Draw();
    EXPECT_FLOAT_EQ(scroll.y, 60);
    EXPECT_FLOAT_EQ(scroll.x, 0);
}

// The visible part of the view is the viewport less a scrollbar's thickness
// plus its margin (added, not taken off), and the wheel clamps to it.
TEST_F(GUILogicTest, ScrollbarsNarrowTheVisiblePartByTheirThicknessLessTheirMargin)
{
    // Scrollbars 15 thick with a margin of 2 towards the view.
    GUIStyle* horizontal = NewGUIStyle();
    // A horizontal scrollbar's thickness is its fixed height and its margin towards the view is
    // the top one; for the vertical scrollbar below they are the fixed width and the left margin.
    GUIStyle_set_fixedHeight(horizontal, 15);
    RectOffset_set_top(GUIStyle_get_margin(horizontal), 2);
    GUIStyle* vertical = NewGUIStyle();
    GUIStyle_set_fixedWidth(vertical, 15);
    RectOffset_set_left(GUIStyle_get_margin(vertical), 2);
    Vector2 scroll{0, 0};
    g_OnGUI = [&]
    {
        scroll = GUI_BeginScrollView(nullptr, Rect{0, 0, 200, 200}, scroll, Rect{0, 0, 300, 500}, false, false,
                                     horizontal, vertical, GUIStyle_get_none());
        GUI_EndScrollView(nullptr, true);
    };
    Draw();
    InputEvent wheel = Mouse(InputEvent::kScrollWheel, 50, 50);
    // At 20 units per unit of delta this asks for 200 across and 600 down, past both limits, so
    // the results show the limits themselves: 200 - 15 + 2 = 187 visible, then 300 - 187 = 113 and
    // 500 - 187 = 313.
    wheel.delta = Vector2f(10, 30);
    Send(wheel);
    Draw();
    // Visible 187 x 187 of a 300 x 500 view: the wheel stops at 113 and 313.
    EXPECT_FLOAT_EQ(scroll.x, 113);
    EXPECT_FLOAT_EQ(scroll.y, 313);
    g_OnGUI = nullptr;
}

// Without a drawn horizontal scrollbar the position is clamped into the
// scroll range when the style is none, and forced to 0 otherwise.
TEST_F(GUILogicTest, AHiddenHorizontalScrollbarClampsOrResetsThePosition)
{
    struct Case
    {
        float viewWidth;
        bool noneStyle;
        float given;
        float expected;
    };
    const Case cases[] = {
        {300, true, 150, 100}, // needed but not drawn: clamped to 300 - 200
        {300, true, 40, 40},   // inside the range: kept
        {150, false, 40, 0},   // not needed, a real style: back to 0
    };
    for (const Case& c : cases)
    {
        // A value that no case expects, so a callback that did not run cannot be taken for a
        // correct answer.
        float result = -1;
        g_OnGUI = [&]
        {
            GUISkin* skin = GUI_get_skin();
            GUIStyle* horizontal = c.noneStyle ? GUIStyle_get_none() : GUISkin_Slot(skin, kSlotHorizontalScrollbar);
            // The same position is given on every run and the result is not fed back, so each case
            // shows the effect of a single call. The view is 100 high in a 200 high viewport, so
            // no vertical scrollbar takes room and the horizontal range is exactly 300 - 200 =
            // 100.
            result = GUI_BeginScrollView(nullptr, Rect{0, 0, 200, 200}, Vector2{c.given, 0},
                                         Rect{0, 0, c.viewWidth, 100}, false, false, horizontal,
                                         GUISkin_Slot(skin, kSlotVerticalScrollbar), GUIStyle_get_none())
                         .x;
            GUI_EndScrollView(nullptr, false);
        };
        Draw();
        EXPECT_FLOAT_EQ(result, c.expected) << c.viewWidth << " " << c.noneStyle << " " << c.given;
    }
    g_OnGUI = nullptr;
}

// A press in a scrollbar's trough pages by 0.9 of the visible size at once.
TEST_F(GUILogicTest, APressInAScrollbarsTroughPagesByNineTenthsOfTheVisibleSize)
{
    GUIStyle* trough = NewGUIStyle();
    GUIStyle* thumb = NewGUIStyle();
    float value = 0;
    g_OnGUI = [&]
    {
        // Two pixels a value: the thumb of size 20 covers 0 to 40.
        const int32_t id = GUIUtility_GetControlID(nullptr, GUIHint(kHintSlider), kFocusPassive);
        // The 200 pixel slider spans 0 to 100 and starts with its thumb over pixels 0 to 40. A
        // press at 150 is beyond the thumb, so the value moves up by one page, 0.9 * 20 = 18, and
        // does not jump to the pressed position.
        value = GUI_Slider(nullptr, Rect{0, 0, 200, 15}, value, 20, 0, 100, trough, thumb, true, id);
    };
    ZarvikClass* gui = zarvik_class_from_name(RegisterKovexEngineAssembly(), "KovexEngine", "GUI");
    ASSERT_NE(gui, nullptr);
    // One helper for static getters and setters: without an argument it looks up a method with no
    // parameters, with one a method with a single parameter. A missing method is reported and
    // gives null, which the callers check before unboxing.
    auto read = [&](const char* name, void* argument = nullptr) -> ZarvikObject*
    {
        const ZarvikMethod* method = zarvik_class_get_method_from_name(gui, name, argument != nullptr ? 1 : 0);
        EXPECT_NE(method, nullptr) << name;
        void* args[] = {argument};
        ZarvikException* error = nullptr;
        return method != nullptr ? zarvik_runtime_invoke(method, nullptr, args, &error) : nullptr;
    };
    auto ticks = [&]
    {
        ZarvikObject* boxed = read("get_nextScrollStepTime");
        return boxed != nullptr ? zarvik::date_time_ticks(*static_cast<zarvik::DateTime*>(zarvik_object_unbox(boxed)))
                                : 0;
    };
    // The time at which the press is handled cannot be known exactly, so the clock is read on both
    // sides of it. The next step must then lie between before + a quarter second and after + a
    // quarter second.
    const int64_t before = zarvik::date_time_ticks(SystemClock_get_now(nullptr, nullptr));
    Send(Mouse(InputEvent::kMouseDown, 150, 7));
    const int64_t after = zarvik::date_time_ticks(SystemClock_get_now(nullptr, nullptr));
    EXPECT_FLOAT_EQ(value, 18);
    // The held press steps again a quarter of a second from now, from the
    // side of the thumb it is on.
    constexpr int64_t kQuarter = zarvik::kTicksPerSecond / 4;
    EXPECT_GE(ticks(), before + kQuarter);
    EXPECT_LE(ticks(), after + kQuarter);
    ZarvikObject* side = read("get_scrollTroughSide");
    EXPECT_EQ(side != nullptr ? *static_cast<int32_t*>(zarvik_object_unbox(side)) : 0, 1) << "beyond the thumb";
    // Letting go must not page again: the value stays at 18.
    Send(Mouse(InputEvent::kMouseUp, 150, 7));
    EXPECT_FLOAT_EQ(value, 18);
    int32_t otherSide = -1;
    read("set_scrollTroughSide", &otherSide);
    side = read("get_scrollTroughSide");
    EXPECT_EQ(side != nullptr ? *static_cast<int32_t*>(zarvik_object_unbox(side)) : 0, -1);
    // Ten quarters, 2.5 seconds past the second reading, is a time the press could not have set by
    // itself, so reading it back exactly proves that the setter stored it.
    zarvik::DateTime later = zarvik::date_time_make(after + 10 * kQuarter, zarvik::DateTimeKind::Local);
    read("set_nextScrollStepTime", &later);
    EXPECT_EQ(ticks(), after + 10 * kQuarter);
    g_OnGUI = nullptr;
}
} // namespace
} // namespace KovexEngine
