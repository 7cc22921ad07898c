// The layout, fitter, scaler and mask components as the engine's
// serializer sees them: fields in declaration order with the stored ones
// marked, the constructors' defaults, and the earlier stored names.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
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
    // The ASSERT macros return void and cannot be used in a function with a result, so a missing
    // class is reported here and then yields an empty list. For classes expected to have no
    // fields, this report is what tells a missing class from an empty one.
    EXPECT_NE(klass, nullptr) << className;
    std::vector<std::string> fields;
    if (klass == nullptr)
        return fields;
    // The iterator must start as null. Each call advances it and returns the next field, and a
    // null field ends the loop, so the list keeps the order in which the runtime gives the fields.
    void* iter = nullptr;
    while (ZarvikField* field = zarvik_class_get_fields(klass, &iter))
    {
        const bool stored = zarvik_field_has_attribute(field, GetAttributeClasses().serializeField);
        const std::string name = zarvik_field_get_name(field);
        fields.push_back(stored ? name : "(" + name + ")");
    }
    return fields;
}

// Creates an object as a script's "new" would: the runtime allocates it, then the parameterless
// constructor is invoked as a separate step, without which the defaults would not be set. T and
// className must name the same class, since the cast is not checked.
template <class T>
T* Constructed(const char* className)
{
    ZarvikClass* klass = zarvik_class_from_name(RegisterUIAssembly(), "KovexEngine.UI", className);
    EXPECT_NE(klass, nullptr) << className;
    auto* instance = reinterpret_cast<T*>(zarvik_object_new(klass));
    // A managed exception comes back through this pointer instead of being thrown into the test,
    // so it has to be checked after the call.
    ZarvikException* exception = nullptr;
    zarvik_runtime_invoke(zarvik_class_get_method_from_name(klass, ".ctor", 0), instance, nullptr, &exception);
    EXPECT_EQ(exception, nullptr) << className;
    return instance;
}
}

// Whole lists are compared, so adding, removing or moving a field, or changing whether it is
// stored, fails here. Inherited fields are not listed: m_Padding appears under LayoutGroup and not
// again under LinearLayoutGroup.
TEST(LayoutAndMaskClassesTest, StoredFieldsComeInDeclarationOrder)
{
    using Names = std::vector<std::string>;
    EXPECT_EQ(ClassFields("LayoutGroup"),
              (Names{"m_Padding", "m_ChildAlignment", "(m_Rect)", "(m_TotalMinSize)", "(m_TotalPreferredSize)",
                     "(m_TotalFlexibleSize)", "(m_RectChildren)", "(m_Peer)"}));
    EXPECT_EQ(ClassFields("LinearLayoutGroup"),
              (Names{"m_Spacing", "m_ChildForceExpandWidth", "m_ChildForceExpandHeight"}));
    // The row and the column declare no fields of their own, so all they store comes from their
    // base classes.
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
    // The floats in this test are compared exactly, which works because values such as -1, 96 and
    // 100 have exact binary forms.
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
    // m_Maskable is declared by MaskableGraphic, so these three checks also show that the
    // constructors of the derived classes apply the base's default.
    EXPECT_TRUE(Constructed<ImageObject>("Image")->m_Maskable);
    EXPECT_TRUE(Constructed<TextObject>("Text")->m_Maskable);
    EXPECT_TRUE(Constructed<RawImageObject>("RawImage")->m_Maskable);

    // The groups' own defaults (their base makes the padding offset, which
    // needs the engine's GUI side).
    GridLayoutGroupObject grid{};
    // The constructor runs directly on a local object, without the runtime allocation and lookup
    // that Constructed goes through.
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
    // Looks for an entry in which class, current field name and former name all match. Wrapping in
    // std::string makes the comparisons go by content; comparing the bare character pointers would
    // compare addresses.
    auto has = [](const char* klass, const char* field, const char* former)
    {
        for (const FormerFieldName& name : FormerFieldNames())
            if (std::string(name.className) == klass && std::string(name.field) == field &&
                std::string(name.formerName) == former)
                return true;
        return false;
    };
    // The current name comes second and the former one third. Only the table of names is read
    // here; no stored data is loaded.
    EXPECT_TRUE(has("LayoutGroup", "m_ChildAlignment", "m_Alignment"));
    EXPECT_TRUE(has("Mask", "m_DrawMaskGraphic", "m_ShowGraphic"));
}
}

namespace KovexEngine::UI
{
namespace
{
// Invokes a managed method of the object's class (or a base) with its
// arguments, each passed by address.
ZarvikObject* Invoke(void* target, const char* className, const char* method, std::vector<void*> args = {})
{
    ZarvikClass* klass = zarvik_class_from_name(RegisterUIAssembly(), "KovexEngine.UI", className);
    // The method is chosen by name and number of parameters, so the size of args has to equal the
    // parameter count: one address for a setter, none for a getter.
    const ZarvikMethod* found = zarvik_class_get_method_from_name(klass, method, static_cast<int>(args.size()));
    EXPECT_NE(found, nullptr) << className << "." << method;
    // After the failure is reported, null is returned, which Unboxed accepts, so the test can go
    // on to its other checks.
    if (found == nullptr)
        return nullptr;
    ZarvikException* exception = nullptr;
    // The runtime reads the arguments through the addresses in the array, so the caller's
    // variables must live until the call returns.
    ZarvikObject* result = zarvik_runtime_invoke(found, target, args.empty() ? nullptr : args.data(), &exception);
    EXPECT_EQ(exception, nullptr) << className << "." << method;
    return result;
}
// Copies the value out of a boxed result. T must be the exact type that was boxed, as the cast is
// not checked. Null gives T{}, that is 0 or false, so callers expect other values, such as 50 or
// true, to make a failed call show up.
template <class T>
T Unboxed(ZarvikObject* boxed)
{
    return boxed != nullptr ? *static_cast<T*>(zarvik_object_unbox(boxed)) : T{};
}
}

// Every layout setting a script can reach: a getter and a setter on the
// managed class, the row and the column finding their linear group's.
TEST(LayoutAndMaskClassesTest, TheLayoutSettingsAreManagedProperties)
{
    // Properties are listed without their prefix; the loop below adds "get_" and "set_". A
    // property on a base class counts too, which is how the row and the column can both list
    // padding and spacing.
    const std::vector<std::pair<const char*, std::vector<const char*>>> classes = {
        {"HorizontalLayoutGroup",
         {"padding", "childAlignment", "spacing", "childForceExpandWidth", "childForceExpandHeight"}},
        {"VerticalLayoutGroup",
         {"padding", "childAlignment", "spacing", "childForceExpandWidth", "childForceExpandHeight"}},
        {"GridLayoutGroup",
         {"padding", "childAlignment", "startCorner", "startAxis", "cellSize", "spacing", "constraint",
          "constraintCount"}},
        {"LayoutElement",
         {"excludeFromLayout", "minWidth", "minHeight", "preferredWidth", "preferredHeight", "flexibleWidth",
          "flexibleHeight"}},
        {"ContentSizeFitter", {"horizontalFit", "verticalFit"}},
        {"AspectRatioFitter", {"aspectMode", "aspectRatio"}},
        {"CanvasScaler",
         {"scaleMode", "referencePixelsPerUnit", "scaleFactor", "referenceResolution", "screenMatchMode",
          "matchWidthOrHeight", "physicalUnit", "fallbackScreenDpi", "defaultSpriteDpi", "dynamicPixelsPerUnit"}},
    };
    for (const auto& [className, properties] : classes)
    {
        ZarvikClass* klass = zarvik_class_from_name(RegisterUIAssembly(), "KovexEngine.UI", className);
        // ASSERT is possible here because a test body returns void. It ends the whole test, so the
        // classes after a missing one are not looked at.
        ASSERT_NE(klass, nullptr) << className;
        for (const char* property : properties)
        {
            SCOPED_TRACE(std::string(className) + "." + property);
            // A getter has to take no parameters and a setter exactly one, since the count is part
            // of the lookup. The joined string is a temporary that lives until the end of the
            // statement, so its c_str() stays valid during the call.
            EXPECT_NE(zarvik_class_get_method_from_name(klass, ("get_" + std::string(property)).c_str(), 0), nullptr);
            EXPECT_NE(zarvik_class_get_method_from_name(klass, ("set_" + std::string(property)).c_str(), 1), nullptr);
        }
    }
    // The number is the parameter count used in the lookup: the width and height queries take one
    // parameter and the size queries two. A method whose signature changes is therefore not found.
    const std::vector<std::tuple<const char*, const char*, int>> statics = {
        {"LayoutRootRebuilder", "RequestLayoutRebuild", 1},
        {"LayoutRootRebuilder", "RebuildLayoutNow", 1},
        {"LayoutQueries", "MinWidthOf", 1},
        {"LayoutQueries", "MinHeightOf", 1},
        {"LayoutQueries", "PreferredWidthOf", 1},
        {"LayoutQueries", "PreferredHeightOf", 1},
        {"LayoutQueries", "FlexibleWidthOf", 1},
        {"LayoutQueries", "FlexibleHeightOf", 1},
        {"LayoutQueries", "MinSizeOf", 2},
        {"LayoutQueries", "PreferredSizeOf", 2},
        {"LayoutQueries", "FlexibleSizeOf", 2},
    };
    for (const auto& [className, method, count] : statics)
    {
        SCOPED_TRACE(std::string(className) + "." + method);
        ZarvikClass* klass = zarvik_class_from_name(RegisterUIAssembly(), "KovexEngine.UI", className);
        ASSERT_NE(klass, nullptr);
        const ZarvikMethod* found = zarvik_class_get_method_from_name(klass, method, count);
        ASSERT_NE(found, nullptr);
        // These methods must be static, so that scripts can call them without an object.
        EXPECT_FALSE(zarvik_method_is_instance(found));
    }
}

// Through the managed methods on components no engine has enabled: each
// value stored as given, the constraint count at least 1 and the
// reference resolution's components kept away from zero.
TEST(LayoutAndMaskClassesTest, TheLayoutPropertiesStoreWhatTheyAreGiven)
{
    auto* element = Constructed<LayoutElementObject>("LayoutElement");
    // The type of this variable matters: the setter receives only its address, so an int here
    // would have its bits read as a float. The same holds for the bool and int32_t variables
    // below.
    float width = 50;
    Invoke(element, "LayoutElement", "set_preferredWidth", {&width});
    // The value is read once from the field and once through the managed getter, so the setter,
    // the native layout and the getter have to agree.
    EXPECT_EQ(element->m_PreferredWidth, 50.0f);
    EXPECT_EQ(Unboxed<float>(Invoke(element, "LayoutElement", "get_preferredWidth")), 50.0f);
    bool exclude = true;
    Invoke(element, "LayoutElement", "set_excludeFromLayout", {&exclude});
    EXPECT_TRUE(Unboxed<bool>(Invoke(element, "LayoutElement", "get_excludeFromLayout")));

    auto* content = Constructed<ContentSizeFitterObject>("ContentSizeFitter");
    int32_t preferred = 2;
    Invoke(content, "ContentSizeFitter", "set_verticalFit", {&preferred});
    EXPECT_EQ(content->m_VerticalFit, 2);
    EXPECT_EQ(Unboxed<int32_t>(Invoke(content, "ContentSizeFitter", "get_verticalFit")), 2);

    auto* aspect = Constructed<AspectRatioFitterObject>("AspectRatioFitter");
    float ratio = 2;
    Invoke(aspect, "AspectRatioFitter", "set_aspectRatio", {&ratio});
    EXPECT_EQ(Unboxed<float>(Invoke(aspect, "AspectRatioFitter", "get_aspectRatio")), 2.0f);

    auto* scaler = Constructed<CanvasScalerObject>("CanvasScaler");
    float match = 0.5f;
    Invoke(scaler, "CanvasScaler", "set_matchWidthOrHeight", {&match});
    EXPECT_EQ(scaler->m_MatchWidthOrHeight, 0.5f);
    // Components closer to zero than 0.00001 move out to that distance and keep their sign: 0
    // becomes 0.00001 and -0.000001 becomes -0.00001. Negative zero becomes positive 0.00001, as
    // it does not compare as less than zero. Components such as 600 and 1920 pass through
    // unchanged.
    const std::vector<std::pair<Vector2, Vector2>> resolutions = {
        {{0, 600}, {0.00001f, 600}}, {{-0.000001f, 600}, {-0.00001f, 600}}, {{1920, -0.0f}, {1920, 0.00001f}}};
    for (const auto& [given, stored] : resolutions)
    {
        // A copy that is not const is needed because arguments are passed as void pointers, and a
        // pointer to the const table entry would not convert.
        Vector2 value = given;
        Invoke(scaler, "CanvasScaler", "set_referenceResolution", {&value});
        const Vector2 read = Unboxed<Vector2>(Invoke(scaler, "CanvasScaler", "get_referenceResolution"));
        EXPECT_EQ(read.x, stored.x);
        EXPECT_EQ(read.y, stored.y);
    }

    GridLayoutGroupObject grid{};
    GridLayoutGroupObject_ctor(&grid, nullptr);
    // Each pair is the value given and the value read back: 0 and -3 are both raised to 1, while 4
    // is kept.
    for (const auto& [given, stored] : std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {-3, 1}, {4, 4}})
    {
        GridLayoutGroup_set_constraintCount(&grid, given, nullptr);
        EXPECT_EQ(GridLayoutGroup_get_constraintCount(&grid, nullptr), stored) << given;
    }
    GridLayoutGroup_set_cellSize(&grid, {40, 30}, nullptr);
    EXPECT_EQ(GridLayoutGroup_get_cellSize(&grid, nullptr).y, 30.0f);
    LinearLayoutGroupObject linear{};
    LinearLayoutGroupObject_ctor(&linear, nullptr);
    // Both values differ from what the constructor sets, 0 and true, so the reads below can
    // succeed only if the setters have stored them.
    LinearLayoutGroup_set_spacing(&linear, 7, nullptr);
    LinearLayoutGroup_set_childForceExpandHeight(&linear, false, nullptr);
    EXPECT_EQ(LinearLayoutGroup_get_spacing(&linear, nullptr), 7.0f);
    EXPECT_FALSE(LinearLayoutGroup_get_childForceExpandHeight(&linear, nullptr));
}
}
