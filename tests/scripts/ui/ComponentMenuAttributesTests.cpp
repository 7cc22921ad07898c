// Where the UI components are listed in the component menu, and the
// components they need beside them, read back as reflection gives the
// classes' attributes.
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
        if (klass == nullptr)
            continue;
        ZarvikArray* menus = zarvik_class_get_custom_attributes(klass, GetAttributeClasses().componentMenu);
        ASSERT_EQ(zarvik_array_length32(menus), 1) << c.klass;
        ZarvikObject* menu = zarvik::ArrayAt<ZarvikObject*>(menus, 0);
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
        auto* attribute = zarvik::ArrayAt<RequireComponent*>(required, 0);
        ASSERT_NE(attribute->m_Type0, nullptr) << c.klass;
        EXPECT_EQ(zarvik_class_from_system_type(attribute->m_Type0), c.required) << c.klass;
        EXPECT_EQ(attribute->m_Type1, nullptr) << c.klass;
    }
}
}
}
