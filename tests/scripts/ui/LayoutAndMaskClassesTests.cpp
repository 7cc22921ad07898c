// The layout, fitter, scaler and mask components as the engine's
// serializer sees them: fields in declaration order with the stored ones
// marked, the constructors' defaults, and the earlier stored names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/zarvik/Zarvik.h"
#include "scripts/engine/EngineClasses.h"
#include "scripts/ui/LayoutAndMaskObjects.h"
#include "scripts/ui/UIAssembly.h"

namespace KovexEngine::UI
{
namespace
{
// "name" for a stored field, "(name)" for a run-time one; own fields only.
std::vector<std::string> ClassFields(const char* className)
{
    ZarvikClass* klass = zarvik_class_from_name(RegisterUIAssembly(), "KovexEngine.UI", className);
    EXPECT_NE(klass, nullptr) << className;
    std::vector<std::string> fields;
    if (klass == nullptr)
        return fields;
    void* iter = nullptr;
    while (ZarvikField* field = zarvik_class_get_fields(klass, &iter))
    {
        const bool stored = zarvik_field_has_attribute(field, GetAttributeClasses().serializeField);
        const std::string name = zarvik_field_get_name(field);
        fields.push_back(stored ? name : "(" + name + ")");
    }
    return fields;
}

template <class T>
T* Constructed(const char* className)
{
    ZarvikClass* klass = zarvik_class_from_name(RegisterUIAssembly(), "KovexEngine.UI", className);
    EXPECT_NE(klass, nullptr) << className;
    auto* instance = reinterpret_cast<T*>(zarvik_object_new(klass));
    ZarvikException* exception = nullptr;
    zarvik_runtime_invoke(zarvik_class_get_method_from_name(klass, ".ctor", 0), instance, nullptr, &exception);
    EXPECT_EQ(exception, nullptr) << className;
    return instance;
}
}

TEST(LayoutAndMaskClassesTest, StoredFieldsComeInDeclarationOrder)
{
    using Names = std::vector<std::string>;
    EXPECT_EQ(ClassFields("LayoutGroup"),
              (Names{"m_Padding", "m_ChildAlignment", "(m_Rect)", "(m_TotalMinSize)", "(m_TotalPreferredSize)",
                     "(m_TotalFlexibleSize)", "(m_RectChildren)", "(m_Peer)"}));
    EXPECT_EQ(ClassFields("LinearLayoutGroup"),
              (Names{"m_Spacing", "m_ChildForceExpandWidth", "m_ChildForceExpandHeight"}));
    EXPECT_TRUE(ClassFields("HorizontalLayoutGroup").empty());
    EXPECT_TRUE(ClassFields("VerticalLayoutGroup").empty());
    EXPECT_EQ(ClassFields("GridLayoutGroup"),
              (Names{"m_StartCorner", "m_StartAxis", "m_CellSize", "m_Spacing", "m_Constraint", "m_ConstraintCount"}));
    EXPECT_EQ(ClassFields("LayoutElement"),
              (Names{"m_ExcludeFromLayout", "m_MinWidth", "m_MinHeight", "m_PreferredWidth", "m_PreferredHeight",
                     "m_FlexibleWidth", "m_FlexibleHeight", "(m_Peer)"}));
    EXPECT_EQ(ClassFields("ContentSizeFitter"), (Names{"m_HorizontalFit", "m_VerticalFit", "(m_Rect)", "(m_Peer)"}));
    EXPECT_EQ(ClassFields("AspectRatioFitter"), (Names{"m_AspectMode", "m_AspectRatio", "(m_Rect)", "(m_Peer)"}));
    EXPECT_EQ(ClassFields("CanvasScaler"),
              (Names{"m_ScaleMode", "m_ReferencePixelsPerUnit", "m_ScaleFactor", "m_ReferenceResolution",
                     "m_ScreenMatchMode", "m_MatchWidthOrHeight", "m_PhysicalUnit", "m_FallbackScreenDpi",
                     "m_DefaultSpriteDpi", "m_DynamicPixelsPerUnit", "(m_Canvas)", "(m_PrevScaleFactor)",
                     "(m_PrevReferencePixelsPerUnit)", "(m_Peer)"}));
    EXPECT_EQ(ClassFields("Mask"), (Names{"m_DrawMaskGraphic", "(m_RectTransform)", "(m_Graphic)",
                                          "(m_MaskWriteMaterial)", "(m_MaskClearMaterial)", "(m_Peer)"}));
    EXPECT_EQ(ClassFields("RectClipMask"), (Names{"(m_RectTransform)", "(m_Peer)"}));
    EXPECT_EQ(ClassFields("MaskableGraphic"), (Names{"m_Maskable", "(m_OnCullChanged)"}));
}

TEST(LayoutAndMaskClassesTest, ConstructorsGiveTheDefaults)
{
    auto* element = Constructed<LayoutElementObject>("LayoutElement");
    EXPECT_FALSE(element->m_ExcludeFromLayout);
    for (float v : {element->m_MinWidth, element->m_MinHeight, element->m_PreferredWidth, element->m_PreferredHeight,
                    element->m_FlexibleWidth, element->m_FlexibleHeight})
        EXPECT_EQ(v, -1.0f);

    auto* scaler = Constructed<CanvasScalerObject>("CanvasScaler");
    EXPECT_EQ(scaler->m_ScaleMode, 0);
    EXPECT_EQ(scaler->m_ReferencePixelsPerUnit, 100.0f);
    EXPECT_EQ(scaler->m_ScaleFactor, 1.0f);
    EXPECT_EQ(scaler->m_ReferenceResolution.x, 800.0f);
    EXPECT_EQ(scaler->m_ReferenceResolution.y, 600.0f);
    EXPECT_EQ(scaler->m_PhysicalUnit, 3);
    EXPECT_EQ(scaler->m_FallbackScreenDpi, 96.0f);
    EXPECT_EQ(scaler->m_DefaultSpriteDpi, 96.0f);
    EXPECT_EQ(scaler->m_DynamicPixelsPerUnit, 1.0f);

    EXPECT_TRUE(Constructed<MaskObject>("Mask")->m_DrawMaskGraphic);
    EXPECT_EQ(Constructed<AspectRatioFitterObject>("AspectRatioFitter")->m_AspectRatio, 1.0f);
    EXPECT_TRUE(Constructed<ImageObject>("Image")->m_Maskable);
    EXPECT_TRUE(Constructed<TextObject>("Text")->m_Maskable);
    EXPECT_TRUE(Constructed<RawImageObject>("RawImage")->m_Maskable);

    // The groups' own defaults (their base makes the padding offset, which
    // needs the engine's GUI side).
    GridLayoutGroupObject grid{};
    GridLayoutGroupObject_ctor(&grid, nullptr);
    EXPECT_EQ(grid.m_CellSize.x, 100.0f);
    EXPECT_EQ(grid.m_CellSize.y, 100.0f);
    EXPECT_EQ(grid.m_ConstraintCount, 2);
    EXPECT_EQ(grid.m_Constraint, 0);
    LinearLayoutGroupObject linear{};
    LinearLayoutGroupObject_ctor(&linear, nullptr);
    EXPECT_TRUE(linear.m_ChildForceExpandWidth);
    EXPECT_TRUE(linear.m_ChildForceExpandHeight);
    EXPECT_EQ(linear.m_Spacing, 0.0f);
}

TEST(LayoutAndMaskClassesTest, EarlierStoredNamesLoadIntoTheFields)
{
    auto has = [](const char* klass, const char* field, const char* former)
    {
        for (const FormerFieldName& name : FormerFieldNames())
            if (std::string(name.className) == klass && std::string(name.field) == field &&
                std::string(name.formerName) == former)
                return true;
        return false;
    };
    EXPECT_TRUE(has("LayoutGroup", "m_ChildAlignment", "m_Alignment"));
    EXPECT_TRUE(has("Mask", "m_DrawMaskGraphic", "m_ShowGraphic"));
}
}
