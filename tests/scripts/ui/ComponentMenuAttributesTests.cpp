// Where the UI components are listed in the component menu, the
// components they need beside them and the inspector's tooltips of their
// fields, read back as reflection gives the attributes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/zarvik/StringText.h"
#include "platform/zarvik/Zarvik.h"
#include "scripts/engine/Canvas.h"
#include "scripts/engine/EngineClasses.h"
#include "scripts/engine/RectTransform.h"
#include "scripts/ui/UIAssembly.h"
#include "tests/support/Scripting/ManagedFieldValue.h"

namespace KovexEngine::UI
{
namespace
{
// Takes the image from the registration call itself, so no test has to register first. A missing
// class is recorded as a failure here but still returned as null, and the caller decides whether
// to skip one case or to stop.
ZarvikClass* UIClass(const char* name)
{
    ZarvikClass* klass = zarvik_class_from_name(RegisterUIAssembly(), "KovexEngine.UI", name);
    EXPECT_NE(klass, nullptr) << name;
    return klass;
}

TEST(ComponentMenuAttributesTest, ComponentsAreListedUnderTheirMenuPaths)
{
    struct Case
    {
        const char* klass;
        const char* path;
    };
    const Case cases[] = {
        {"Text", "UI/Text"},
        {"ContentSizeFitter", "Layout/Content Size Fitter"},
        {"AspectRatioFitter", "Layout/Aspect Ratio Fitter"},
        {"CanvasScaler", "Layout/Canvas Scaler"},
    };
    for (const Case& c : cases)
    {
        ZarvikClass* klass = UIClass(c.klass);
        // The failure is already recorded by UIClass, so skipping lets the remaining classes still
        // be checked.
        if (klass == nullptr)
            continue;
        ZarvikArray* menus = zarvik_class_get_custom_attributes(klass, GetAttributeClasses().componentMenu);
        // Element 0 is read next, so a wrong count has to end the test here. It also rules out a
        // second menu entry on the same class.
        ASSERT_EQ(zarvik_array_length32(menus), 1) << c.klass;
        ZarvikObject* menu = zarvik::ArrayAt<ZarvikObject*>(menus, 0);
        // The attribute is a managed object, so its private state is read by field name; renaming
        // the field in the attribute class breaks this line.
        EXPECT_EQ(zarvik::Utf8Of(ManagedFieldValue<ZarvikString*>(menu, "m_MenuPath")), c.path) << c.klass;
        EXPECT_EQ(ManagedFieldValue<int32_t>(menu, "m_Order"), 0) << c.klass;
    }
}

TEST(ComponentMenuAttributesTest, FittersNeedARectAndTheScalerACanvas)
{
    struct Case
    {
        const char* klass;
        ZarvikClass* required;
    };
    const Case cases[] = {
        {"ContentSizeFitter", RectTransform::zarvik_class},
        {"AspectRatioFitter", RectTransform::zarvik_class},
        {"CanvasScaler", Canvas::zarvik_class},
    };
    for (const Case& c : cases)
    {
        ZarvikClass* klass = UIClass(c.klass);
        if (klass == nullptr)
            continue;
        ZarvikArray* required = zarvik_class_get_custom_attributes(klass, GetAttributeClasses().requireComponent);
        ASSERT_EQ(zarvik_array_length32(required), 1) << c.klass;
        // Here the element is read through its struct instead of by field name, so the struct's
        // layout has to match the managed class.
        auto* attribute = zarvik::ArrayAt<RequireComponent*>(required, 0);
        ASSERT_NE(attribute->m_Type0, nullptr) << c.klass;
        // The attribute holds a reflection type object, not a class, so it is turned back into its
        // class before the two pointers are compared.
        EXPECT_EQ(zarvik_class_from_system_type(attribute->m_Type0), c.required) << c.klass;
        // An empty second slot shows that the attribute does not ask for a second component.
        EXPECT_EQ(attribute->m_Type1, nullptr) << c.klass;
    }
}

TEST(ComponentMenuAttributesTest, TheScalersStoredFieldsCarryTheirInspectorAttributes)
{
    struct Case
    {
        const char* field;
        const char* tooltip;
    };
    // The tooltips are compared whole. Neighbouring literals join into one text, so the space that
    // ends a part, as after "scaled up,", belongs to the expected string.
    const Case cases[] = {
        {"m_ScaleMode", "Determines how UI elements in the Canvas are scaled."},
        {"m_ReferencePixelsPerUnit",
         "If a sprite has this 'Pixels Per Unit' setting, then one pixel in the sprite will cover one unit in the UI."},
        {"m_ScaleFactor", "Scales all UI elements in the Canvas by this factor."},
        {"m_ReferenceResolution",
         "The resolution the UI layout is designed for. If the screen resolution is larger, the UI will be scaled up, "
         "and if it's smaller, the UI will be scaled down. This is done in accordance with the Screen Match Mode."},
        {"m_ScreenMatchMode", "A mode used to scale the canvas area if the aspect ratio of the current resolution "
                              "doesn't fit the reference resolution."},
        {"m_MatchWidthOrHeight",
         "Determines if the scaling is using the width or height as reference, or a mix in between."},
        {"m_PhysicalUnit", "The physical unit to specify positions and sizes in."},
        {"m_FallbackScreenDpi", "The DPI to assume if the screen DPI is not known."},
        {"m_DefaultSpriteDpi", "The pixels per inch to use for sprites that have a 'Pixels Per Unit' setting that "
                               "matches the 'Reference Pixels Per Unit' setting."},
        {"m_DynamicPixelsPerUnit",
         "The amount of pixels per unit to use for dynamically created bitmaps in the UI, such as Text."},
    };
    ZarvikClass* scaler = UIClass("CanvasScaler");
    // Each lookup below starts from this class, so without it the test stops instead of skipping a
    // case.
    ASSERT_NE(scaler, nullptr);
    for (const Case& c : cases)
    {
        ZarvikField* field = zarvik_class_get_field_from_name(scaler, c.field);
        // A renamed or removed field stops the test here, before the null would reach the
        // attribute lookup.
        ASSERT_NE(field, nullptr) << c.field;
        ZarvikArray* tooltips = zarvik_field_get_custom_attributes(field, GetAttributeClasses().tooltip);
        ASSERT_EQ(zarvik_array_length32(tooltips), 1) << c.field;
        EXPECT_EQ(
            zarvik::Utf8Of(ManagedFieldValue<ZarvikString*>(zarvik::ArrayAt<ZarvikObject*>(tooltips, 0), "tooltip")),
            c.tooltip)
            << c.field;
        // The tooltip and the mark for storing are separate attributes, and each field in the
        // table must carry both.
        EXPECT_TRUE(zarvik_field_has_attribute(field, GetAttributeClasses().serializeField)) << c.field;
    }
    // The inspector keeps the match between width and height within 0..1.
    ZarvikArray* ranges = zarvik_field_get_custom_attributes(
        zarvik_class_get_field_from_name(scaler, "m_MatchWidthOrHeight"), GetAttributeClasses().range);
    ASSERT_EQ(zarvik_array_length32(ranges), 1);
    // 0 and 1 are exact as floats, so plain equality is enough.
    EXPECT_EQ(ManagedFieldValue<float>(zarvik::ArrayAt<ZarvikObject*>(ranges, 0), "min"), 0.0f);
    EXPECT_EQ(ManagedFieldValue<float>(zarvik::ArrayAt<ZarvikObject*>(ranges, 0), "max"), 1.0f);
    // These three hold state of the running scaler and are expected to have no tooltip, which
    // shows as an array of length 0.
    for (const char* runTime : {"m_Canvas", "m_PrevScaleFactor", "m_PrevReferencePixelsPerUnit"})
        EXPECT_EQ(zarvik_array_length32(zarvik_field_get_custom_attributes(
                      zarvik_class_get_field_from_name(scaler, runTime), GetAttributeClasses().tooltip)),
                  0)
            << runTime;
}
}
}
