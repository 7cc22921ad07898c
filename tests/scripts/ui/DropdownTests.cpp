// Drop-downs: the value setter's rules, the caption, the list built from
// the template (items, their names, the selected toggle, the explicit
// navigation between neighbours, the sorting orders), the blocker that
// closes the list, the fade and the delayed destruction, choosing an item,
// and templates that are refused.
#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "scripts/ui/Button.h"
#include "scripts/ui/Dropdown.h"
#include "scripts/ui/Image.h"
#include "scripts/ui/Text.h"
#include "scripts/ui/Toggle.h"
#include "tests/scripts/ui/EventTestScene.h"

namespace KovexEngine::UI::Testing
{
namespace
{
// A drop-down on a canvas with a template: template → content → item
// (a toggle) → label (the item text). The object maker copies these
// shapes, with their rects, the way the engine's clone would.
//
// Rects: the canvas 640 × 480 centred on the origin; the drop-down 160 × 30
// at (0, dropdownY); the template hangs 2 below it, 150 high; the content
// at the template's top is 28 high and holds the 20 high item at its
// middle.
class DropdownTest : public EventSceneTest
{
protected:
    void SetUp() override
    {
        EventSceneTest::SetUp();
        m_SavedClock = TweenFrameClock();
        TweenFrameClock().unscaledDeltaTime = [this] { return input.delta; };
        TweenFrameClock().deltaTime = [this] { return input.delta; };
        Dropdown::isPlaying() = true;
        MakeEventSystem();
        canvas = &MakeCanvas("Canvas");
        canvas->gameObject().hasRect = true;
        canvas->gameObject().rect = {0, 0, 640, 480};
        RectNode& canvasNode = NewNode(canvas->gameObject(), nullptr);
        canvasNode.sizeDelta = {640, 480};
        UIGameObject& go = MakeGraphicObject("Dropdown", canvas->gameObject(), {0, 400, 160, 30});
        dropdownNode = &NewNode(go, &canvasNode);
        dropdownNode->anchoredPosition = {0, 200};
        dropdownNode->sizeDelta = {160, 30};
        templateObject = &Add("Template", &go);
        templateObject->hasRect = true;
        templateNode = &NewNode(*templateObject, dropdownNode);
        PlaceTemplate(*templateNode);
        UIGameObject& content = Add("Content", templateObject);
        content.hasRect = true;
        PlaceContent(NewNode(content, templateNode));
        itemText = &MakeItem(content);
        itemTemplateNode = m_Rects[itemText->parent()];
        PlaceItem(*itemTemplateNode);
        dropdown = &go.AddComponent<Dropdown>();
        dropdown->set_captionText(&NewText(go));
        dropdown->set_template(templateObject);
        dropdown->set_itemText(TextOf(*itemText));
        dropdown->maker.instantiate = [this](UIGameObject& original, UIGameObject* parent)
        { return &Copy(original, parent); };
        dropdown->maker.create = [this](const std::string& name, UIGameObject* parent) { return &Add(name, parent); };
        dropdown->maker.addBlockerGraphic = [this](UIGameObject& blocker)
        {
            graphics.push_back(std::make_unique<Graphic>());
            blocker.AddComponent<GraphicComponent>(*graphics.back());
            return graphics.back().get();
        };
        dropdown->maker.rectOf = [this](UIGameObject& object)
        { return m_Rects.count(&object) != 0 ? m_Rects[&object] : nullptr; };
        dropdown->onValueChanged().AddListener([this](int32_t v) { values.push_back(v); });
        dropdown->Awake(); // the template was set after the first one
        Frame();
    }
    void TearDown() override
    {
        EventSceneTest::TearDown();
        TweenFrameClock() = m_SavedClock;
    }
    RectNode& NewNode(UIGameObject& go, RectNode* parent)
    {
        m_Nodes.push_back(std::make_unique<RectNode>(go.name, parent));
        m_Rects[&go] = m_Nodes.back().get();
        return *m_Nodes.back();
    }
    static void PlaceTemplate(RectNode& node)
    {
        node.anchorMin = {0, 0};
        node.anchorMax = {1, 0};
        node.pivot = {0.5f, 1};
        node.anchoredPosition = {0, -2};
        node.sizeDelta = {0, 150};
    }
    static void PlaceContent(RectNode& node)
    {
        node.anchorMin = {0, 1};
        node.anchorMax = {1, 1};
        node.pivot = {0.5f, 1};
        node.anchoredPosition = {0, 0};
        node.sizeDelta = {0, 28};
    }
    static void PlaceItem(RectNode& node)
    {
        node.anchorMin = {0, 0.5f};
        node.anchorMax = {1, 0.5f};
        node.sizeDelta = {0, 20};
    }
    Text& NewText(UIGameObject& on)
    {
        graphics.push_back(std::make_unique<Text>());
        auto& text = static_cast<Text&>(*graphics.back());
        text.host.gameObject = &on;
        m_Texts[&on] = &text;
        return text;
    }
    Text* TextOf(UIGameObject& go) { return m_Texts.count(&go) != 0 ? m_Texts[&go] : nullptr; }
    // An item: a toggle with a label below it.
    UIGameObject& MakeItem(UIGameObject& parent)
    {
        UIGameObject& item = Add("Item", &parent);
        item.hasRect = true;
        if (m_Rects.count(&parent) != 0)
            PlaceItem(NewNode(item, m_Rects[&parent]));
        item.AddComponent<Toggle>();
        UIGameObject& label = Add("Item Label", &item);
        NewText(label);
        return label;
    }
    UIGameObject& Copy(UIGameObject& original, UIGameObject* parent)
    {
        if (&original == templateObject)
        {
            UIGameObject& list = Add("Template(Clone)", parent);
            list.hasRect = true;
            PlaceTemplate(NewNode(list, templateNode->parent()));
            const CanvasView* canvasOnTemplate = original.GetComponent<CanvasView>();
            CanvasView& copied = list.AddComponent<CanvasView>();
            copied.overrideSorting = canvasOnTemplate->overrideSorting;
            copied.sortingOrder = canvasOnTemplate->sortingOrder;
            list.AddComponent<CanvasGroupView>();
            UIGameObject& content = Add("Content", &list);
            content.hasRect = true;
            PlaceContent(NewNode(content, m_Rects[&list]));
            CopyItem(content);
            return list;
        }
        return CopyItem(*parent);
    }
    UIGameObject& CopyItem(UIGameObject& parent)
    {
        UIGameObject& label = MakeItem(parent);
        UIGameObject& item = *label.parent();
        DropdownItem& part = item.AddComponent<DropdownItem>();
        part.text = TextOf(label);
        part.toggle = item.GetComponent<Toggle>();
        part.rectTransform = m_Rects[&item];
        return item;
    }
    std::string Caption() { return dropdown->captionText()->text(); }

    CanvasView* canvas = nullptr;
    RectNode* dropdownNode = nullptr;
    RectNode* templateNode = nullptr;
    RectNode* itemTemplateNode = nullptr;
    UIGameObject* templateObject = nullptr;
    UIGameObject* itemText = nullptr;
    Dropdown* dropdown = nullptr;
    std::vector<int32_t> values;

private:
    TweenClock m_SavedClock;
    std::map<const UIGameObject*, Text*> m_Texts;
    std::map<const UIGameObject*, RectNode*> m_Rects;
    std::deque<std::unique_ptr<RectNode>> m_Nodes;

protected:
    RectNode* RectOf(UIGameObject& go) { return m_Rects.count(&go) != 0 ? m_Rects[&go] : nullptr; }
};

TEST_F(DropdownTest, TheValueIsClampedAndOnlyChangesAreTold)
{
    dropdown->AddOptions(std::vector<std::string>{"A", "B", "C"});
    dropdown->set_value(7);
    EXPECT_EQ(dropdown->value(), 2);
    EXPECT_EQ(values, (std::vector<int32_t>{2}));
    EXPECT_EQ(Caption(), "C");
    dropdown->set_value(2);
    EXPECT_EQ(values.size(), 1u);
    dropdown->set_value(-4);
    EXPECT_EQ(dropdown->value(), 0);
    // While editing, the same value is stored and told again.
    Dropdown::isPlaying() = false;
    dropdown->set_value(0);
    EXPECT_EQ(values, (std::vector<int32_t>{2, 0, 0}));
}

TEST_F(DropdownTest, ClearingTheOptionsEmptiesTheCaption)
{
    Image image;
    dropdown->set_captionImage(&image);
    Object sprite{};
    sprite.m_CachedPtr = &sprite;
    dropdown->AddOptions(std::vector<Dropdown::OptionData>{{"A", &sprite}});
    EXPECT_EQ(Caption(), "A");
    EXPECT_TRUE(image.enabled);
    dropdown->ClearOptions();
    EXPECT_EQ(Caption(), "");
    EXPECT_FALSE(image.enabled);
    EXPECT_EQ(image.sprite(), nullptr);
}

TEST_F(DropdownTest, ShowBuildsOneItemPerOptionFromTheTemplate)
{
    dropdown->AddOptions(std::vector<std::string>{"A", "B", "C"});
    dropdown->set_value(1);
    dropdown->Show();
    UIGameObject* list = dropdown->listObject();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->name, "Dropdown List");
    EXPECT_FALSE(templateObject->activeSelf());
    // The template got its canvas above everything, and the blocker sits just below it.
    EXPECT_EQ(templateObject->GetComponent<CanvasView>()->sortingOrder, 30000);
    EXPECT_TRUE(templateObject->GetComponent<CanvasView>()->overrideSorting);
    ASSERT_NE(dropdown->blockerObject(), nullptr);
    EXPECT_EQ(dropdown->blockerObject()->GetComponent<CanvasView>()->sortingOrder, 29999);
    EXPECT_EQ(dropdown->blockerObject()->parent(), &canvas->gameObject());

    const std::vector<DropdownItem*>& items = dropdown->items();
    ASSERT_EQ(items.size(), 3u);
    const char* names[3] = {"Item 0: A", "Item 1: B", "Item 2: C"};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(items[i]->gameObject().name, names[i]);
        EXPECT_EQ(items[i]->toggle->isOn(), i == 1);
        EXPECT_EQ(items[i]->text->text(), std::string(1, char('A' + i)));
    }
    EXPECT_EQ(EventSystem::current()->currentSelectedGameObject(), &items[1]->gameObject());
    // The item template (the content's first child) stays inactive.
    EXPECT_FALSE(items[0]->gameObject().parent()->children()[0]->activeSelf());

    const Navigation& middle = items[1]->toggle->navigation();
    EXPECT_EQ(middle.m_Mode, NavigationMode::Explicit);
    EXPECT_EQ(middle.m_SelectOnUp, items[0]->toggle);
    EXPECT_EQ(middle.m_SelectOnLeft, items[0]->toggle);
    EXPECT_EQ(middle.m_SelectOnDown, items[2]->toggle);
    EXPECT_EQ(middle.m_SelectOnRight, items[2]->toggle);
    EXPECT_EQ(items[0]->toggle->navigation().m_SelectOnUp, nullptr);
    EXPECT_EQ(items[2]->toggle->navigation().m_SelectOnDown, nullptr);

    // The list fades in over 0.15 s of unscaled time; the fade's first step
    // runs at once with the last frame's time, 1/60 s.
    CanvasGroupView* group = list->GetComponent<CanvasGroupView>();
    EXPECT_NEAR(group->alpha, (1.0f / 60) / 0.15f, 1e-4f);
    Frame(0.05f);
    Frame(0.05f);
    Frame(0.05f);
    Frame(0.05f);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    // A second Show while open changes nothing.
    dropdown->Show();
    EXPECT_EQ(dropdown->listObject(), list);
}

TEST_F(DropdownTest, TheListIsSizedToItsItemsAndLaidOutFromTheTop)
{
    dropdown->AddOptions(std::vector<std::string>{"A", "B", "C"});
    dropdown->Show();
    RectNode* list = RectOf(*dropdown->listObject());
    ASSERT_NE(list, nullptr);
    // Item template: rect y -10..10 at local y -14 in a content of y -28..0:
    // offsets 4 below and -4 above, items 20 high. Content 3 × 20 + 4 + 4.
    RectNode& content = *dropdown->items()[0]->rectTransform->parent();
    EXPECT_FLOAT_EQ(content.sizeDelta.y, 68);
    // The list shrinks from 150 to the content's 68.
    EXPECT_FLOAT_EQ(list->sizeDelta.y, 68);
    const float centres[3] = {54, 34, 14}; // 4 + 20 (2 - i) + 10 above the content's bottom
    for (size_t i = 0; i < 3; ++i)
    {
        const RectNode& item = *dropdown->items()[i]->rectTransform;
        EXPECT_FLOAT_EQ(item.anchorMin.y, 0) << i;
        EXPECT_FLOAT_EQ(item.anchorMax.y, 0) << i;
        EXPECT_FLOAT_EQ(item.anchoredPosition.y, centres[i]) << i;
        EXPECT_FLOAT_EQ(item.sizeDelta.y, 20) << i;
    }
    // Inside the canvas: below the drop-down (its bottom at 185), not flipped.
    Vector2 corners[4];
    list->GetWorldCorners(corners);
    EXPECT_FLOAT_EQ(corners[1].y, 183);
    EXPECT_FLOAT_EQ(corners[0].y, 115);
}

TEST_F(DropdownTest, AListThatWouldLeaveTheCanvasAtTheBottomOpensUpwards)
{
    dropdownNode->anchoredPosition = {0, -200}; // spans -215 .. -185
    dropdown->AddOptions(std::vector<std::string>{"A", "B", "C"});
    dropdown->Show();
    RectNode* list = RectOf(*dropdown->listObject());
    ASSERT_NE(list, nullptr);
    // Flipped on y only: above the drop-down, 2 from its top.
    EXPECT_FLOAT_EQ(list->pivot.y, 0);
    EXPECT_FLOAT_EQ(list->pivot.x, 0.5f);
    EXPECT_FLOAT_EQ(list->anchorMin.x, 0);
    EXPECT_FLOAT_EQ(list->anchorMax.x, 1);
    Vector2 corners[4];
    list->GetWorldCorners(corners);
    EXPECT_FLOAT_EQ(corners[0].y, -183);
    EXPECT_FLOAT_EQ(corners[1].y, -115);
    EXPECT_FLOAT_EQ(corners[0].x, -80);
}

TEST_F(DropdownTest, TheBlockerClosesTheListWhichGoesAfterTheFade)
{
    dropdown->AddOptions(std::vector<std::string>{"A", "B"});
    dropdown->Show();
    UIGameObject* list = dropdown->listObject();
    UIGameObject* blocker = dropdown->blockerObject();
    PointerEventData click(EventSystem::current());
    blocker->GetComponent<Button>()->OnPointerClick(click);
    EXPECT_FALSE(blocker->alive());
    EXPECT_EQ(dropdown->blockerObject(), nullptr);
    EXPECT_EQ(EventSystem::current()->currentSelectedGameObject(), &dropdown->gameObject());
    // Closing: shown again only after the list is gone, 0.15 s of real time on.
    dropdown->Show();
    EXPECT_EQ(dropdown->listObject(), list);
    Frame(0.1f);
    EXPECT_TRUE(list->alive());
    Frame(0.1f);
    EXPECT_FALSE(list->alive());
    EXPECT_EQ(dropdown->listObject(), nullptr);
    EXPECT_TRUE(values.empty());
    dropdown->Show();
    EXPECT_NE(dropdown->listObject(), nullptr);
}

TEST_F(DropdownTest, TheClosedListGoesByTheRealClockNotTheFrameClock)
{
    dropdown->AddOptions(std::vector<std::string>{"A", "B"});
    dropdown->Show();
    UIGameObject* list = dropdown->listObject();
    dropdown->Hide();
    Frame(0.01f);
    ASSERT_TRUE(list->alive());
    // A long frame: the real clock passes the fade while the frame clock
    // has moved only a little.
    input.realtime += 0.2f;
    Frame(0.01f);
    EXPECT_FALSE(list->alive());
    EXPECT_EQ(dropdown->listObject(), nullptr);
}

TEST_F(DropdownTest, ChoosingAnItemSetsTheValueAndCloses)
{
    dropdown->AddOptions(std::vector<std::string>{"A", "B", "C"});
    dropdown->Show();
    dropdown->items()[2]->toggle->set_isOn(true);
    EXPECT_EQ(dropdown->value(), 2);
    EXPECT_EQ(values, (std::vector<int32_t>{2}));
    EXPECT_EQ(Caption(), "C");
    EXPECT_EQ(dropdown->blockerObject(), nullptr);
    // Cancel on an item closes the list too.
    Frame(0.2f);
    dropdown->Show();
    BaseEventData cancel(EventSystem::current());
    dropdown->items()[0]->OnCancel(cancel);
    EXPECT_EQ(dropdown->blockerObject(), nullptr);
}

TEST_F(DropdownTest, AnInvalidTemplateRefusesToOpenEveryTime)
{
    UIGameObject& elsewhere = Add("Elsewhere", &dropdown->gameObject());
    dropdown->set_itemText(&NewText(elsewhere));
    dropdown->AddOptions(std::vector<std::string>{"A"});
    dropdown->Show();
    EXPECT_EQ(dropdown->listObject(), nullptr);
    EXPECT_FALSE(templateObject->activeSelf());
    ASSERT_EQ(log.errors.size(), 1u);
    dropdown->Show();
    EXPECT_EQ(log.errors.size(), 2u);
    // Mended, it opens.
    dropdown->set_itemText(TextOf(*itemText));
    dropdown->Show();
    EXPECT_NE(dropdown->listObject(), nullptr);

    dropdown->set_template(nullptr);
    Dropdown& other = Add("Other", &canvas->gameObject()).AddComponent<Dropdown>();
    other.Show();
    EXPECT_EQ(log.errors.size(), 3u);
}

// A template taken away or replaced after the list opened once is checked
// again: none refuses to open with an error instead of being used.
TEST_F(DropdownTest, ATemplateTakenAwayAfterOpeningIsCheckedAgain)
{
    dropdown->AddOptions(std::vector<std::string>{"A", "B"});
    dropdown->Show();
    ASSERT_NE(dropdown->listObject(), nullptr);
    dropdown->Hide();
    Frame(0.1f);
    Frame(0.1f);
    ASSERT_EQ(dropdown->listObject(), nullptr);
    dropdown->set_template(nullptr);
    dropdown->Show();
    EXPECT_EQ(dropdown->listObject(), nullptr);
    EXPECT_EQ(dropdown->blockerObject(), nullptr);
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("not assigned"), std::string::npos) << log.errors[0];
    dropdown->set_template(templateObject);
    dropdown->Show();
    EXPECT_NE(dropdown->listObject(), nullptr);
    EXPECT_EQ(dropdown->items().size(), 2u);
    EXPECT_EQ(log.errors.size(), 1u);
}

// A copy of the template without its item part is thrown away with an
// error instead of staying open with nothing to choose and no blocker.
TEST_F(DropdownTest, AListCopyWithoutItsItemIsThrownAway)
{
    UIGameObject* bare = nullptr;
    dropdown->maker.instantiate = [this, &bare](UIGameObject&, UIGameObject* parent)
    {
        bare = &Add("Bare", parent);
        return bare;
    };
    dropdown->AddOptions(std::vector<std::string>{"A"});
    dropdown->Show();
    ASSERT_NE(bare, nullptr);
    EXPECT_FALSE(bare->alive());
    EXPECT_EQ(dropdown->listObject(), nullptr);
    EXPECT_EQ(dropdown->blockerObject(), nullptr);
    EXPECT_FALSE(templateObject->activeSelf());
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("no item"), std::string::npos) << log.errors[0];
}
}
}
