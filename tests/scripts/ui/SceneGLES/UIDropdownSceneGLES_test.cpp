// A first level written by the engine's data writer with a drop-down of
// three options (tests/support/UIScene), booted by the player as the shell
// boots it, graphics on llvmpipe, the engine's and the UI's real
// assemblies. A tap on the drop-down (touches through the engine's touch
// input) opens its list, the engine's copy of its inactive template: one
// item per option laid out from the template's item, at engine rect
// positions worked out by hand below, the chosen option's toggle on, the
// list's canvas sorted above the rest and a blocker canvas just below it,
// the list fading in and out in the engine's canvas group.
// A tap on the second item chooses it: the value, the caption, the stored
// value and one value event; the list goes 0.15 s later and opens again
// after. A tap on the blocker closes the list and changes nothing. Stored
// settings that are wrong (a value beyond the options, a missing option,
// no template) are clamped or refused with a logged error. The open list
// is the screen ui-dropdown-open.png. Opened and closed a hundred times more,
// it holds no more layout nodes than before.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "platform/uikit/UIWindow.h"
#include "platform/zarvik/Zarvik.h"
#include "scripts/engine/Canvas.h"
#include "scripts/engine/RectTransform.h"
#include "scripts/engine/Transform.h"
#include "scripts/ui/CanvasUpdateRegistry.h"
#include "scripts/ui/DropdownComponents.h"
#include "scripts/ui/EngineRectTree.h"
#include "scripts/ui/EventSystem.h"
#include "scripts/ui/InputFieldComponents.h"
#include "scripts/ui/Image.h"
#include "scripts/ui/Text.h"
#include "scripts/ui/Toggle.h"
#include "tests/support/GLESScene/GLESScene.h"
#include "tests/support/UIScene/BootedUILevel.h"
#include "tests/support/UIScene/DropdownLevel.h"
#include "tests/support/UIScene/LevelObjects.h"

namespace KovexEngine::UI
{
namespace
{
using Testing::Named;
using Testing::Stored;

// The drop-down spans rows 252 to 288 of the 360 (0.7 and 0.8 of them),
// columns 24 to 216. The template hangs 2 below it, 150 high: its content
// at the top, 28 high, holds the 20 high item in its middle, so the item
// sits 4 below the content's top and 4 above its bottom (offsets 4 and
// -4). With three options the content becomes 3 x 20 + 4 + 4 = 68 high and
// the list shrinks from 150 to 68: rows 182 to 250. The items stand on the
// content's bottom edge from the top down: anchored 4 + 20 x (2 - i) + 10
// above it, that is 54, 34 and 14, their middles on rows 236, 216 and 196.
constexpr float kListHeight = 68;
constexpr float kItemAnchoredY[] = {54, 34, 14};
constexpr float kItemMiddleRow[] = {236, 216, 196};
constexpr float kDropdownMiddleRow = 270;
constexpr float kBelowListRow = 60;
// The canvases are drawn over black.
constexpr Testing::Rgb kCleared{0, 0, 0};

class UIDropdownSceneGLESTest : public Testing::BootedUILevelTest
{
protected:
    UIDropdownSceneGLESTest()
        : BootedUILevelTest({"ui-dropdown-gles", DropdownLevel::ScriptAssemblies(), &DropdownLevel::Objects,
                             /*textClasses=*/true})
    {
    }
    void SetUp() override
    {
        m_SavedLogError = UILog().logError;
        UILog().logError = [this](const std::string& message) { errors.push_back(message); };
        BootedUILevelTest::SetUp();
    }
    void TearDown() override
    {
        BootedUILevelTest::TearDown();
        UILog().logError = m_SavedLogError;
    }

    // A screen row of the screen's middle column, in the view's points.
    static CGPoint OnRow(float row) { return CGPointMake(kScreenWidth / 2.0f, kScreenHeight - row); }

    // Frames until that much of the engine's time has passed.
    void FramesFor(float seconds)
    {
        for (int frame = 0; frame * (1.0f / 30) <= seconds; ++frame)
            Frame();
    }

    static std::string ParentNameOf(RectTransform* rect)
    {
        Transform* parent = Transform_get_parent(rect, nullptr);
        return Alive(parent) ? Utf8Of(Utf16Of(Object_get_name(parent, nullptr))) : std::string();
    }

    static RectTransform* EngineRectOf(Kovex::GameObject* gameObject)
    {
        auto* managed = reinterpret_cast<GameObject*>(GetOrCreateScriptingWrapper(gameObject));
        return reinterpret_cast<RectTransform*>(
            ZarvikIsInstSealed(GameObject_get_transform(managed, nullptr), RectTransform::zarvik_class));
    }

    static int SortingOrderOf(Kovex::GameObject* gameObject)
    {
        auto* managed = reinterpret_cast<GameObject*>(GetOrCreateScriptingWrapper(gameObject));
        Canvas* canvas = GameObject_GetComponentT<Canvas>(managed);
        return Alive(canvas) ? Canvas_get_sortingOrder(canvas, nullptr) : -1;
    }

    static float GroupAlphaOf(Kovex::GameObject* gameObject)
    {
        auto* managed = reinterpret_cast<GameObject*>(GetOrCreateScriptingWrapper(gameObject));
        CanvasGroup* group = GameObject_GetComponentT<CanvasGroup>(managed);
        return Alive(group) ? CanvasGroup_get_alpha(group, nullptr) : -1;
    }

    // The pixel at a screen column and row.
    static Testing::Rgb PixelAt(const std::vector<uint8_t>& pixels, int x, int row)
    {
        const uint8_t* p = &pixels[(size_t(row) * kScreenWidth + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    static bool Near(Testing::Rgb drawn, Testing::Rgb expected, int tolerance = 12)
    {
        return std::abs(drawn.r - expected.r) <= tolerance && std::abs(drawn.g - expected.g) <= tolerance &&
               std::abs(drawn.b - expected.b) <= tolerance;
    }
    // Dark pixels (text) in the rows around a middle row, right of the
    // check mark.
    static int TextPixelsAround(const std::vector<uint8_t>& pixels, float middleRow)
    {
        int dark = 0;
        for (int row = int(middleRow) - 8; row < int(middleRow) + 8; ++row)
            for (int x = CheckColumn() + 10; x < int(0.9f * kScreenWidth); ++x)
            {
                const Testing::Rgb p = PixelAt(pixels, x, row);
                dark += p.r < 100 && p.g < 100 && p.b < 100;
            }
        return dark;
    }
    // The middle column of the caption's and the items' images.
    static int ImageColumn() { return int(0.9f * kScreenWidth - DropdownLevel::kImageInset); }
    // The check mark's middle column on the item's row.
    static int CheckColumn() { return int(0.1f * kScreenWidth + DropdownLevel::kCheckInset); }

    std::vector<std::string> errors;

private:
    std::function<void(const std::string&)> m_SavedLogError;
};

TEST_F(UIDropdownSceneGLESTest, ATappedDropdownListsItsOptionsAndTakesTheTappedOne)
{
    using DropdownLevel::kOptions;
    Frame();
    auto* stored = Stored<DropdownObject>(DropdownLevel::kDropdownName);
    ASSERT_NE(stored, nullptr);
    Dropdown* dropdown = DropdownOf(stored);
    ASSERT_NE(dropdown, nullptr) << "the level's drop-down bound to its logic object";
    ASSERT_EQ(dropdown->options().size(), 3u) << "its stored options";
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(dropdown->options()[i].text, kOptions[i]);
    ASSERT_NE(dropdown->captionText(), nullptr);
    EXPECT_EQ(dropdown->captionText()->text(), kOptions[0]) << "the caption shows the chosen option";
    auto* caption = Stored<TextObject>(DropdownLevel::kCaptionName);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(Utf8Of(Utf16Of(caption->m_Text)), kOptions[0]) << "in the engine's Text too";
    auto* captionImage = Stored<ImageObject>(DropdownLevel::kCaptionImageName);
    ASSERT_NE(captionImage, nullptr);
    EXPECT_NE(dropdown->captionImage(), nullptr);
    EXPECT_FALSE(Behaviour_get_enabled(captionImage, nullptr)) << "the caption image off: no sprite";
    Kovex::GameObject* listTemplate = Named(DropdownLevel::kTemplateName);
    ASSERT_NE(listTemplate, nullptr);
    EXPECT_FALSE(listTemplate->IsActive()) << "the template stays inactive";
    EXPECT_EQ(Named("Dropdown List"), nullptr);

    const std::vector<uint8_t> closed = DrawFrame();
    ASSERT_EQ(closed.size(), size_t(kScreenWidth) * kScreenHeight * 4);
    EXPECT_TRUE(Near(PixelAt(closed, kScreenWidth / 2, int(kItemMiddleRow[1])), kCleared))
        << "nothing drawn below the closed drop-down";

    std::vector<int32_t> raised;
    const uint64_t listening = dropdown->onValueChanged().AddListener([&raised](int32_t v) { raised.push_back(v); });

    // Opened: one item per option, from the top, named from the option.
    Tap(OnRow(kDropdownMiddleRow));
    Kovex::GameObject* list = Named("Dropdown List");
    ASSERT_NE(list, nullptr) << "a tap opens the list";
    EXPECT_TRUE(list->IsActive());
    EXPECT_FALSE(listTemplate->IsActive()) << "the template is inactive again";
    EXPECT_EQ(RectTransform_get_sizeDelta(EngineRectOf(listTemplate), nullptr).y, DropdownLevel::kTemplateHeight)
        << "and as it was: the copy is laid out, not the template";
    ASSERT_EQ(dropdown->items().size(), 3u);
    RectTransform* listRect = EngineRectOf(list);
    EXPECT_EQ(RectTransform_get_sizeDelta(listRect, nullptr).y, kListHeight) << "the list shrunk to its items";
    EXPECT_EQ(RectTransform_get_anchoredPosition(listRect, nullptr).y, -DropdownLevel::kTemplateGap);
    EXPECT_EQ(RectTransform_get_rect(listRect, nullptr).height, kListHeight);
    EXPECT_EQ(SortingOrderOf(list), 30000) << "the list's canvas above the rest";
    Kovex::GameObject* blocker = Named("Blocker");
    ASSERT_NE(blocker, nullptr);
    EXPECT_EQ(SortingOrderOf(blocker), 29999) << "the blocker just below it";
    EXPECT_EQ(RectTransform_get_rect(EngineRectOf(blocker), nullptr).height, float(kScreenHeight))
        << "covering the canvas";
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(testing::Message() << "item " << i);
        const std::string name = "Item " + std::to_string(i) + ": " + kOptions[i];
        Kovex::GameObject* item = Named(name.c_str());
        ASSERT_NE(item, nullptr) << name;
        RectTransform* rect = EngineRectOf(item);
        EXPECT_EQ(ParentNameOf(rect), DropdownLevel::kContentName) << "in the list's content";
        EXPECT_EQ(RectTransform_get_anchoredPosition(rect, nullptr).y, kItemAnchoredY[i]);
        EXPECT_EQ(RectTransform_get_anchorMin(rect, nullptr).y, 0.0f);
        EXPECT_EQ(RectTransform_get_anchorMax(rect, nullptr).y, 0.0f);
        EXPECT_EQ(RectTransform_get_sizeDelta(rect, nullptr).y, DropdownLevel::kItemHeight);
        EXPECT_FLOAT_EQ(Transform_get_position(rect, nullptr).y, kItemMiddleRow[i]) << "its middle's row";
        auto* toggle = Stored<ToggleObject>(name.c_str());
        ASSERT_NE(toggle, nullptr);
        EXPECT_EQ(toggle->m_IsOn, i == 0) << "only the chosen option's toggle on";
        ASSERT_NE(dropdown->items()[i]->toggle, nullptr);
        EXPECT_EQ(dropdown->items()[i]->toggle->isOn(), i == 0);
        ASSERT_NE(dropdown->items()[i]->text, nullptr);
        EXPECT_EQ(dropdown->items()[i]->text->text(), kOptions[i]) << "its label";
        EXPECT_NE(dropdown->items()[i]->text, dropdown->itemText()) << "the copy's, not the template's";
        ASSERT_NE(dropdown->items()[i]->image, nullptr);
        EXPECT_NE(dropdown->items()[i]->image, dropdown->itemImage());
        EXPECT_FALSE(dropdown->items()[i]->image->IsActive()) << "its image off: no sprite";
    }

    ASSERT_NE(EventSystem::current(), nullptr);
    EXPECT_EQ(EventSystem::current()->currentSelectedGameObject(), &dropdown->items()[0]->gameObject())
        << "the chosen option's item selected";

    // Fading in, in the engine's canvas group: a frame after the click of
    // the 0.15 s fade.
    EXPECT_GT(GroupAlphaOf(list), 0.0f);
    EXPECT_LT(GroupAlphaOf(list), 0.5f);

    // Drawn once faded in: the items in their rows, the check mark on the
    // first only.
    FramesFor(0.2f);
    EXPECT_EQ(GroupAlphaOf(list), 1.0f);
    const std::vector<uint8_t> open = DrawFrame();
    WriteScreenPNG(open, kScreenWidth, kScreenHeight, "ui-dropdown-open.png");
    EXPECT_TRUE(Near(PixelAt(open, ImageColumn(), int(kDropdownMiddleRow)), DropdownLevel::kDropdownColour))
        << "no caption image drawn";
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(testing::Message() << "item " << i);
        EXPECT_TRUE(Near(PixelAt(open, kScreenWidth - 40, int(kItemMiddleRow[i])), DropdownLevel::kItemColour, 30))
            << "the item drawn in its row";
        EXPECT_EQ(Near(PixelAt(open, CheckColumn(), int(kItemMiddleRow[i])), DropdownLevel::kCheckColour, 30), i == 0)
            << "the check mark";
        EXPECT_GT(TextPixelsAround(open, kItemMiddleRow[i]), 20) << "the item's label";
        EXPECT_TRUE(Near(PixelAt(open, ImageColumn(), int(kItemMiddleRow[i])), DropdownLevel::kItemColour, 30))
            << "no item image drawn";
    }
    EXPECT_TRUE(Near(PixelAt(open, kScreenWidth / 2, 184), DropdownLevel::kTemplateColour, 20))
        << "the list's own colour between the last item and its bottom edge";

    // The second item chosen: value, caption, stored value, one event, the
    // drop-down selected (the frame after, the finger's last place, the
    // engine's mouse, hovers over the closing item, which selects it); the
    // list closing refuses a tap on the drop-down and goes 0.15 s later.
    auto finger = m_Window->touchDown(OnRow(kItemMiddleRow[1]));
    Frame();
    m_Window->touchUp(finger);
    Frame();
    EXPECT_EQ(EventSystem::current()->currentSelectedGameObject(), &dropdown->gameObject())
        << "the drop-down selected again";
    Frame();
    EXPECT_EQ(dropdown->value(), 1);
    EXPECT_EQ(stored->m_Value, 1) << "the stored value";
    EXPECT_EQ(raised, std::vector<int32_t>{1}) << "one value event";
    EXPECT_EQ(dropdown->captionText()->text(), kOptions[1]);
    EXPECT_EQ(Utf8Of(Utf16Of(caption->m_Text)), kOptions[1]);
    EXPECT_EQ(Named("Blocker"), nullptr) << "the blocker goes at once";
    EXPECT_NE(dropdown->listObject(), nullptr) << "the list fades out first";
    EXPECT_LT(GroupAlphaOf(list), 1.0f);
    // The choice was made in the second of these three frames, a
    // thirtieth of a second apart; the next tap's frames run 2, 3 and 4
    // thirtieths after it, its click in the middle one, and the list is
    // still there after them (4/30 < 0.15 s); the frame after, 5/30 on,
    // destroys it.
    UIGameObject* closing = dropdown->listObject();
    Tap(OnRow(kDropdownMiddleRow));
    EXPECT_EQ(dropdown->listObject(), closing) << "no new list while the old one closes";
    EXPECT_EQ(dropdown->items().size(), 3u);
    EXPECT_EQ(Named("Blocker"), nullptr);
    EXPECT_NE(Named("Dropdown List"), nullptr) << "the list lives on for 0.15 s of the engine's time";
    Frame();
    EXPECT_EQ(dropdown->listObject(), nullptr);
    EXPECT_EQ(Named("Dropdown List"), nullptr) << "the list's engine object is gone";
    EXPECT_EQ(Named("Item 1: Banana"), nullptr);

    // Open again, the second item on; a tap below the list, on the blocker,
    // closes it and changes nothing.
    Tap(OnRow(kDropdownMiddleRow));
    ASSERT_NE(Named("Dropdown List"), nullptr) << "the list opens again";
    ASSERT_EQ(dropdown->items().size(), 3u);
    EXPECT_FALSE(dropdown->items()[0]->toggle->isOn());
    EXPECT_TRUE(dropdown->items()[1]->toggle->isOn());
    Tap(OnRow(kBelowListRow));
    EXPECT_EQ(Named("Blocker"), nullptr) << "the blocker closes the list";
    FramesFor(0.15f);
    EXPECT_EQ(Named("Dropdown List"), nullptr);
    EXPECT_EQ(dropdown->value(), 1);
    EXPECT_EQ(stored->m_Value, 1);
    EXPECT_EQ(raised, std::vector<int32_t>{1}) << "no event from the blocker";
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());

    // Opened and closed many times, the list leaves none of its layout
    // nodes behind: the count stays what it was after the first time.
    const size_t held = HeldRectNodeCount();
    constexpr int kCycles = 100;
    for (int i = 0; i < kCycles; ++i)
    {
        Tap(OnRow(kDropdownMiddleRow));
        Tap(OnRow(kBelowListRow));
        FramesFor(0.15f);
    }
    EXPECT_EQ(Named("Dropdown List"), nullptr);
    EXPECT_EQ(HeldRectNodeCount(), held) << "after " << kCycles << " more";
    EXPECT_EQ(dropdown->value(), 1);

    // Wrong stored settings, read on the next enable. A value beyond the
    // options is clamped to the last one, raising nothing.
    const auto reenable = [stored, this]
    {
        Behaviour_set_enabled(stored, false, nullptr);
        Behaviour_set_enabled(stored, true, nullptr);
        Frame();
    };
    stored->m_Value = 7;
    reenable();
    EXPECT_EQ(dropdown->value(), 2);
    EXPECT_EQ(stored->m_Value, 2) << "the stored value clamped too";
    EXPECT_EQ(dropdown->captionText()->text(), kOptions[2]);
    EXPECT_EQ(raised, std::vector<int32_t>{1});

    // A missing option is shown empty, its place kept, with an error.
    ZarvikArray* records = stored->m_Options->options;
    ASSERT_NE(records, nullptr);
    zarvik::ArrayAt<OptionDataObject*>(records, 1) = nullptr;
    reenable();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("option 1 is missing"), std::string::npos) << errors[0];
    ASSERT_EQ(dropdown->options().size(), 3u);
    EXPECT_EQ(dropdown->options()[1].text, "");
    EXPECT_EQ(dropdown->options()[2].text, kOptions[2]);
    Tap(OnRow(kDropdownMiddleRow));
    ASSERT_EQ(dropdown->items().size(), 3u) << "the list still opens";
    EXPECT_EQ(dropdown->items()[1]->text->text(), "");
    EXPECT_NE(Named("Item 1"), nullptr) << "an item without text named without it";
    Tap(OnRow(kBelowListRow));
    FramesFor(0.15f);

    // No template: a tap logs why and opens nothing.
    errors.clear();
    stored->m_Template = nullptr;
    reenable();
    errors.clear();
    Tap(OnRow(kDropdownMiddleRow));
    EXPECT_EQ(Named("Dropdown List"), nullptr);
    EXPECT_EQ(Named("Blocker"), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("template is not assigned"), std::string::npos) << errors[0];
    dropdown->onValueChanged().RemoveListener(listening);
}
}
}
