// The layout level (tests/support/UIScene) booted with graphics on
// llvmpipe: its row (see UILayoutRowSceneGLES_test.cpp, 116 wide from its
// preferred sizes 30, 50 and 20 with padding 4 and 6 and spacing 3) changed
// as a script changes it, through the managed properties of its group,
// its children's layout elements and its fitter, and through the layout's
// managed statics. Each test boots the level again in this one program,
// so the second runs on a player cleaned up and booted a second time.
#include <vector>

#include "platform/zarvik/ObjectCollections.h"
#include "platform/zarvik/Zarvik.h"
#include "scripts/ui/UIAssembly.h"
#include "tests/scripts/ui/SceneGLES/LayoutScene.h"

namespace KovexEngine::UI
{
namespace
{
using UILayoutScriptedRowSceneGLESTest = LayoutSceneTest;
using namespace LayoutLevel;

// The group's rectChildren as a script reads it, through the managed
// getter.
zarvik::ListBase* RectChildrenOf(LayoutGroupObject* group)
{
    ZarvikClass* groupClass = zarvik_class_from_name(RegisterUIAssembly(), "KovexEngine.UI", "LayoutGroup");
    const ZarvikMethod* getter = zarvik_class_get_method_from_name(groupClass, "get_rectChildren", 0);
    EXPECT_NE(getter, nullptr);
    if (getter == nullptr)
        return nullptr;
    ZarvikException* exception = nullptr;
    ZarvikObject* list = zarvik_runtime_invoke(getter, group, nullptr, &exception);
    EXPECT_EQ(exception, nullptr);
    return reinterpret_cast<zarvik::ListBase*>(list);
}

std::vector<ZarvikObject*> ItemsOf(zarvik::ListBase* list)
{
    std::vector<ZarvikObject*> items;
    for (int32_t i = 0; list != nullptr && i < zarvik::ObjectList_get_Count(list); ++i)
        items.push_back(zarvik::ObjectList_get_Item(list, i));
    return items;
}

// A script's changes through the managed properties and statics: the
// spacing set on the row through its class (10: 4 + 30 + 10 + 50 + 10 +
// 20 + 6 = 130 wide) and the cyan one's preferred width (40: 120 wide) are
// laid out by the next frame; the queries answer what the sources report;
// a rebuild asked for now lays the row out at once, and one requested for
// a child by the next frame.
TEST_F(UILayoutScriptedRowSceneGLESTest, ScriptsChangeTheRowThroughItsPropertiesAndTheLayoutFollows)
{
    Frame();
    auto* group = Stored<HorizontalLayoutGroupObject>(kRowName);
    ASSERT_NE(group, nullptr);
    RectTransform* row = RectOn(kRowName);
    ASSERT_NE(row, nullptr);
    EXPECT_FLOAT_EQ(RectTransform_get_sizeDelta(row, nullptr).x, 116);
    EXPECT_FLOAT_EQ(LayoutQueries_PreferredWidthOf(nullptr, row, nullptr), 116);
    EXPECT_FLOAT_EQ(LayoutQueries_PreferredSizeOf(nullptr, row, 0, nullptr), 116);
    EXPECT_FLOAT_EQ(LayoutQueries_PreferredWidthOf(nullptr, RectOn(kCyanName), nullptr), 50)
        << "the element's 50 over the image's own size";
    EXPECT_FLOAT_EQ(LayoutQueries_MinWidthOf(nullptr, RectOn(kMagentaName), nullptr), 10);
    EXPECT_FLOAT_EQ(LayoutQueries_FlexibleHeightOf(nullptr, nullptr, nullptr), 0) << "a null rect yields 0";

    ZarvikClass* rowClass = zarvik_class_from_name(RegisterUIAssembly(), "KovexEngine.UI", "HorizontalLayoutGroup");
    const ZarvikMethod* setSpacing = zarvik_class_get_method_from_name(rowClass, "set_spacing", 1);
    ASSERT_NE(setSpacing, nullptr);
    float spacing = 10;
    void* args[] = {&spacing};
    ZarvikException* exception = nullptr;
    zarvik_runtime_invoke(setSpacing, group, args, &exception);
    ASSERT_EQ(exception, nullptr);
    EXPECT_EQ(group->m_Spacing, 10.0f);
    EXPECT_FLOAT_EQ(RectTransform_get_sizeDelta(row, nullptr).x, 116) << "laid out in the next canvas update";
    Frame();
    EXPECT_FLOAT_EQ(RectTransform_get_sizeDelta(row, nullptr).x, 130);
    ExpectPlacedFromTopLeft(kCyanName, 44, 5, 50, 40);
    ExpectPlacedFromTopLeft(kMagentaName, 104, 5, 20, 40);

    auto* cyan = Stored<LayoutElementObject>(kCyanName);
    ASSERT_NE(cyan, nullptr);
    LayoutElement_set_preferredWidth(cyan, 40, nullptr);
    EXPECT_EQ(LayoutElement_get_preferredWidth(cyan, nullptr), 40.0f);
    Frame();
    EXPECT_FLOAT_EQ(RectTransform_get_sizeDelta(row, nullptr).x, 120);
    ExpectPlacedFromTopLeft(kMagentaName, 94, 5, 20, 40);

    // The stored spacing written directly, then the row rebuilt at once:
    // 4 + 30 + 3 + 40 + 3 + 20 + 6 = 106 before any frame.
    group->m_Spacing = 3;
    LayoutRootRebuilder_RebuildLayoutNow(nullptr, row, nullptr);
    EXPECT_FLOAT_EQ(RectTransform_get_sizeDelta(row, nullptr).x, 106);
    ExpectPlacedFromTopLeft(kMagentaName, 80, 5, 20, 40);

    // Written directly again, and a rebuild requested for a child: the
    // request walks up to the row, laid out by the next frame.
    group->m_Spacing = 0;
    LayoutRootRebuilder_RequestLayoutRebuild(nullptr, RectOn(kYellowName), nullptr);
    Frame();
    EXPECT_FLOAT_EQ(RectTransform_get_sizeDelta(row, nullptr).x, 100);

    // The fitter's horizontal fit set to none: the width stays as it was
    // while the cyan one grows.
    auto* fitter = Stored<ContentSizeFitterObject>(kRowName);
    ASSERT_NE(fitter, nullptr);
    ContentSizeFitter_set_horizontalFit(fitter, 0, nullptr);
    LayoutElement_set_preferredWidth(cyan, 60, nullptr);
    Frame();
    EXPECT_FLOAT_EQ(RectTransform_get_sizeDelta(row, nullptr).x, 100);
}

// The row's sizes as a script reads them off the group: what its last
// layout pass computed (116 wide from 4 + 30 + 3 + 50 + 3 + 20 + 6), its
// priority 0; the same getters through the managed class.
TEST_F(UILayoutScriptedRowSceneGLESTest, AScriptReadsTheGroupsSizesItsLastLayoutComputed)
{
    Frame();
    auto* group = Stored<HorizontalLayoutGroupObject>(kRowName);
    ASSERT_NE(group, nullptr);
    EXPECT_FLOAT_EQ(LayoutGroup_get_preferredWidth(group, nullptr), 116);
    EXPECT_FLOAT_EQ(LayoutGroup_get_preferredWidth(group, nullptr),
                    LayoutQueries_PreferredWidthOf(nullptr, RectOn(kRowName), nullptr));
    EXPECT_FLOAT_EQ(LayoutGroup_get_minWidth(group, nullptr),
                    LayoutQueries_MinWidthOf(nullptr, RectOn(kRowName), nullptr));
    EXPECT_FLOAT_EQ(LayoutGroup_get_preferredHeight(group, nullptr),
                    LayoutQueries_PreferredHeightOf(nullptr, RectOn(kRowName), nullptr));
    EXPECT_FLOAT_EQ(LayoutGroup_get_flexibleWidth(group, nullptr),
                    LayoutQueries_FlexibleWidthOf(nullptr, RectOn(kRowName), nullptr));
    EXPECT_EQ(LayoutGroup_get_layoutPriority(group, nullptr), 0);

    ZarvikClass* rowClass = zarvik_class_from_name(RegisterUIAssembly(), "KovexEngine.UI", "HorizontalLayoutGroup");
    for (const char* getter : {"get_minWidth", "get_preferredWidth", "get_flexibleWidth", "get_minHeight",
                               "get_preferredHeight", "get_flexibleHeight", "get_layoutPriority"})
        EXPECT_NE(zarvik_class_get_method_from_name(rowClass, getter, 0), nullptr) << getter;
    const ZarvikMethod* preferred = zarvik_class_get_method_from_name(rowClass, "get_preferredWidth", 0);
    ASSERT_NE(preferred, nullptr);
    ZarvikException* exception = nullptr;
    ZarvikObject* boxed = zarvik_runtime_invoke(preferred, group, nullptr, &exception);
    ASSERT_EQ(exception, nullptr);
    ASSERT_NE(boxed, nullptr);
    EXPECT_FLOAT_EQ(*static_cast<float*>(zarvik_object_unbox(boxed)), 116);
}

// The row's children taking part, as a script reads them: a list of rect
// transforms made with the group (empty until it gathers), then the
// children of its last gathering in child order, in the same list each
// time: all three; without the magenta one once its element excludes it;
// without the yellow one once its object is inactive.
TEST_F(UILayoutScriptedRowSceneGLESTest, AScriptReadsTheChildrenTheRowLaysOutInOrder)
{
    GameObject* loose = GameObject_New(zarvik_string_new("Loose"));
    ASSERT_NE(GameObject_AddComponentT<RectTransform>(loose), nullptr);
    auto* looseGroup = GameObject_AddComponentT<VerticalLayoutGroupObject>(loose);
    ASSERT_NE(looseGroup, nullptr);
    zarvik::ListBase* empty = RectChildrenOf(looseGroup);
    ASSERT_NE(empty, nullptr) << "the list is made with the group";
    EXPECT_EQ(zarvik::object_list_element(zarvik_object_get_class(empty)), RectTransform::zarvik_class);
    EXPECT_EQ(ItemsOf(empty), std::vector<ZarvikObject*>{});
    Object_Destroy(nullptr, loose, 0, nullptr);

    Frame();
    auto* group = Stored<HorizontalLayoutGroupObject>(kRowName);
    ASSERT_NE(group, nullptr);
    zarvik::ListBase* children = RectChildrenOf(group);
    ASSERT_NE(children, nullptr);
    using Items = std::vector<ZarvikObject*>;
    EXPECT_EQ(ItemsOf(children), (Items{RectOn(kYellowName), RectOn(kCyanName), RectOn(kMagentaName)}));

    auto* magenta = Stored<LayoutElementObject>(kMagentaName);
    ASSERT_NE(magenta, nullptr);
    LayoutElement_set_excludeFromLayout(magenta, true, nullptr);
    Frame();
    EXPECT_FLOAT_EQ(RectTransform_get_sizeDelta(RectOn(kRowName), nullptr).x, 93) << "4 + 30 + 3 + 50 + 6";
    EXPECT_EQ(RectChildrenOf(group), children) << "the same list, refilled";
    EXPECT_EQ(ItemsOf(children), (Items{RectOn(kYellowName), RectOn(kCyanName)}));

    RectTransform* yellow = RectOn(kYellowName);
    GameObject_SetActive(ObjectOn(kYellowName), false, nullptr);
    Frame();
    EXPECT_EQ(ItemsOf(RectChildrenOf(group)), (Items{RectOn(kCyanName)}));
    GameObject_SetActive(Component_get_gameObject(yellow, nullptr), true, nullptr);
    Frame();
}
}
}
