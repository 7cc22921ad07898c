// The layout level (tests/support/UIScene) booted with graphics on
// llvmpipe: its row (see UILayoutRowSceneGLES_test.cpp, 116 wide from its
// preferred sizes 30, 50 and 20 with padding 4 and 6 and spacing 3) changed
// as a script changes it, through the managed properties of its group,
// its children's layout elements and its fitter, and through the layout's
// managed statics. Each test boots the level again in this one program,
// so the second runs on a player cleaned up and booted a second time.
#include "platform/zarvik/Zarvik.h"
#include "scripts/ui/UIAssembly.h"
#include "tests/scripts/ui/SceneGLES/LayoutScene.h"

namespace KovexEngine::UI
{
namespace
{
using UILayoutScriptedRowSceneGLESTest = LayoutSceneTest;
using namespace LayoutLevel;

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
}
}
