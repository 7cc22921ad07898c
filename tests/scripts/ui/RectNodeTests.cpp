// The rect geometry the layout relies on: sizes from anchors and size
// delta, placement from a parent edge for every edge and pivot, sizing
// with the anchors kept, and world corners through a chain of parents,
// against numbers worked by hand.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "scripts/ui/RectNode.h"

namespace KovexEngine::UI
{
namespace
{
// Left, bottom, right and top of the child in the parent's lower-left space.
struct Edges
{
    float left, bottom, right, top;
};
Edges EdgesInParent(const RectNode& child)
{
    Vector2 c[4], p[4];
    child.GetWorldCorners(c);
    child.parent()->GetWorldCorners(p);
    return {c[0].x - p[0].x, c[0].y - p[0].y, c[2].x - p[0].x, c[2].y - p[0].y};
}
}

TEST(RectNodeTest, PlacementFromEachParentEdge)
{
    struct Case
    {
        RectNode::Edge edge;
        Vector2 pivot;
        Edges expected; // in a 200 x 100 parent, inset 10, size 30
    };
    const Case cases[] = {
        {RectNode::Edge::Left, {0.5f, 0.5f}, {10, 45, 40, 55}},
        {RectNode::Edge::Left, {0, 1}, {10, 40, 40, 50}}, // the pivot on the other axis counts
        {RectNode::Edge::Right, {0.5f, 0.5f}, {160, 45, 190, 55}},
        {RectNode::Edge::Right, {1, 0}, {160, 50, 190, 60}},
        {RectNode::Edge::Top, {0.5f, 0.5f}, {95, 60, 105, 90}},
        {RectNode::Edge::Top, {0, 1}, {100, 60, 110, 90}},
        {RectNode::Edge::Bottom, {0.5f, 0.25f}, {95, 10, 105, 40}},
    };
    for (const Case& c : cases)
    {
        RectNode parent("parent"), child("child", &parent);
        parent.sizeDelta = {200, 100};
        parent.pivot = {0.3f, 0.8f};
        parent.rootPosition = {-50, 20};
        child.pivot = c.pivot;
        child.sizeDelta = {10, 10};
        child.SetInsetAndSizeFromParentEdge(c.edge, 10, 30);
        const Edges e = EdgesInParent(child);
        EXPECT_FLOAT_EQ(e.left, c.expected.left) << int(c.edge);
        EXPECT_FLOAT_EQ(e.bottom, c.expected.bottom) << int(c.edge);
        EXPECT_FLOAT_EQ(e.right, c.expected.right) << int(c.edge);
        EXPECT_FLOAT_EQ(e.top, c.expected.top) << int(c.edge);
    }
}

TEST(RectNodeTest, StretchedSizeAndSizingWithTheAnchorsKept)
{
    RectNode parent("parent"), child("child", &parent);
    parent.sizeDelta = {200, 100};
    child.anchorMin = {0.25f, 0};
    child.anchorMax = {0.75f, 1};
    child.sizeDelta = {-20, 10};
    EXPECT_FLOAT_EQ(child.size().x, 80);
    EXPECT_FLOAT_EQ(child.size().y, 110);
    child.SetSizeWithCurrentAnchors(0, 150);
    EXPECT_FLOAT_EQ(child.sizeDelta.x, 50);
    EXPECT_FLOAT_EQ(child.size().x, 150);
    EXPECT_EQ(child.anchorMin.x, 0.25f);
    // The pivot stays where the anchors and position put it: centred.
    const Edges e = EdgesInParent(child);
    EXPECT_FLOAT_EQ(e.left, 25);
    EXPECT_FLOAT_EQ(e.right, 175);
    EXPECT_FLOAT_EQ(child.ParentSize().x, 200);
    EXPECT_FLOAT_EQ(parent.ParentSize().x, 0);
}

TEST(RectNodeTest, WorldCornersThroughAChainOfParents)
{
    RectNode root("root"), middle("middle", &root), leaf("leaf", &middle);
    root.rootPosition = {100, 50};
    root.sizeDelta = {400, 300};
    root.pivot = {0, 0}; // root spans 100..500 x 50..350
    middle.anchorMin = middle.anchorMax = {1, 1};
    middle.pivot = {1, 1};
    middle.sizeDelta = {100, 80};
    middle.anchoredPosition = {-10, -20}; // 390..490 x 250..330
    leaf.anchorMin = {0, 0};
    leaf.anchorMax = {1, 0};
    leaf.pivot = {0.5f, 0};
    leaf.sizeDelta = {0, 20};
    leaf.anchoredPosition = {0, 5}; // 390..490 x 255..275
    Vector2 c[4];
    leaf.GetWorldCorners(c);
    EXPECT_FLOAT_EQ(c[0].x, 390);
    EXPECT_FLOAT_EQ(c[0].y, 255);
    EXPECT_FLOAT_EQ(c[1].y, 275);
    EXPECT_FLOAT_EQ(c[2].x, 490);
    EXPECT_FLOAT_EQ(c[3].y, 255);
    const Vector2 local = leaf.WorldToLocal({440, 265});
    EXPECT_FLOAT_EQ(local.x, 0);
    EXPECT_FLOAT_EQ(local.y, 10);
    EXPECT_EQ(leaf.Depth(), 2);
}

namespace
{
struct CountingComponent : UIComponent
{
    void OnRectTransformDimensionsChange() override { ++dimensions; }
    void OnTransformChildrenChanged() override { ++children; }
    void OnTransformParentChanged() override { ++parents; }
    int dimensions = 0, children = 0, parents = 0;
};
}

TEST(RectNodeTest, MessagesOnSizeAndParentChanges)
{
    RectNode a("a"), b("b"), child("child", &a), stretched("stretched", &child);
    stretched.anchorMin = {0, 0};
    stretched.anchorMax = {1, 1};
    stretched.sizeDelta = {0, 0};
    CountingComponent onA, onB, onChild, onStretched;
    a.AddComponent(onA);
    b.AddComponent(onB);
    child.AddComponent(onChild);
    stretched.AddComponent(onStretched);
    child.SetSizeWithCurrentAnchors(0, 50);
    child.SetSizeWithCurrentAnchors(0, 50); // the same size: no message
    EXPECT_EQ(onChild.dimensions, 1);
    EXPECT_EQ(onStretched.dimensions, 1); // its size follows the parent's
    child.SetParent(&b);
    EXPECT_EQ(onA.children, 1);
    EXPECT_EQ(onB.children, 1);
    EXPECT_EQ(onChild.parents, 1);
    EXPECT_EQ(b.children().size(), 1u);
    EXPECT_TRUE(a.children().empty());
    child.SetParent(&b); // no move
    EXPECT_EQ(onB.children, 1);
}

// Whichever of the three nodes carries the components, each is told: the
// moved node before and after, both parents that their children changed.
TEST(RectNodeTest, ParentChangeMessagesReachWhoeverHasComponents)
{
    struct Case
    {
        const char* what;
        bool onMoved, onPrevious, onNext;
    };
    const Case cases[] = {
        {"only the previous parent", false, true, false},
        {"only the new parent", false, false, true},
        {"only the moved node", true, false, false},
        {"nobody", false, false, false},
    };
    for (const Case& c : cases)
    {
        RectNode previous("previous"), next("next"), moved("moved", &previous), stays("stays", &previous);
        CountingComponent onMoved, onPrevious, onNext;
        if (c.onMoved)
            moved.AddComponent(onMoved);
        if (c.onPrevious)
            previous.AddComponent(onPrevious);
        if (c.onNext)
            next.AddComponent(onNext);
        moved.SetParent(&next);
        EXPECT_EQ(onMoved.parents, c.onMoved ? 1 : 0) << c.what;
        EXPECT_EQ(onPrevious.children, c.onPrevious ? 1 : 0) << c.what;
        EXPECT_EQ(onNext.children, c.onNext ? 1 : 0) << c.what;
        EXPECT_EQ(moved.parent(), &next) << c.what;
        ASSERT_EQ(previous.children().size(), 1u) << c.what;
        EXPECT_EQ(previous.children()[0], &stays) << c.what;
        ASSERT_EQ(next.children().size(), 1u) << c.what;
        EXPECT_EQ(next.children()[0], &moved) << c.what;
    }
}

// A tree following the engine's child order moves its nodes quietly, the
// engine having sent its messages already.
TEST(RectNodeTest, SiblingIndexMovesWithoutMessages)
{
    struct Case
    {
        const char* what;
        int from, to;
        const char* order;
    };
    const Case cases[] = {
        {"the last to the front", 3, 0, "dabc"},
        {"the first to the back", 0, 3, "bcda"},
        {"one step down", 1, 2, "acbd"},
        {"where it is", 2, 2, "abcd"},
        {"beyond the end: the last place", 0, 9, "bcda"},
        {"before the start: the first place", 2, -1, "cabd"},
    };
    for (const Case& c : cases)
    {
        RectNode parent("parent"), a("a", &parent), b("b", &parent), cNode("c", &parent), d("d", &parent);
        CountingComponent onParent, onMoved;
        parent.AddComponent(onParent);
        RectNode* moved = parent.children()[static_cast<size_t>(c.from)];
        moved->AddComponent(onMoved);
        moved->SetSiblingIndex(c.to);
        std::string order;
        for (const RectNode* child : parent.children())
            order += child->name;
        EXPECT_EQ(order, c.order) << c.what;
        EXPECT_EQ(onParent.children, 0) << c.what;
        EXPECT_EQ(onMoved.parents, 0) << c.what;
        moved->RemoveComponent(onMoved);
    }
    RectNode orphan("orphan");
    orphan.SetSiblingIndex(3); // no parent: nothing to do
    EXPECT_EQ(orphan.parent(), nullptr);
}

// Children leave one by one from anywhere, as a long list's items do: the
// rest keep their order and their sibling places, and a parent goes with
// holes left in its list.
TEST(RectNodeTest, ManyChildrenLeaveAndTheRestKeepTheirOrder)
{
    constexpr size_t kChildren = 100000;
    RectNode parent("parent");
    std::vector<std::unique_ptr<RectNode>> children;
    children.reserve(kChildren);
    for (size_t i = 0; i < kChildren; ++i)
        children.push_back(std::make_unique<RectNode>("", &parent));

    for (size_t i = 1; i < kChildren; i += 2)
        children[i]->SetParent(nullptr);
    ASSERT_EQ(parent.children().size(), kChildren / 2);
    for (size_t i = 0; i < kChildren / 2; ++i)
        ASSERT_EQ(parent.children()[i], children[2 * i].get()) << i;

    // Places after the holes closed: the last of the rest to the front.
    children[kChildren - 2]->SetSiblingIndex(0);
    EXPECT_EQ(parent.children().front(), children[kChildren - 2].get());
    EXPECT_EQ(parent.children()[1], children[0].get());
    RectNode added("added", &parent);
    EXPECT_EQ(parent.children().back(), &added);

    // The rest leave from the front; the parent still sees each leave.
    for (size_t i = 0; i < kChildren; i += 2)
        children[i]->SetParent(nullptr);
    ASSERT_EQ(parent.children().size(), 1u);
    EXPECT_EQ(parent.children()[0], &added);

    // Destroyed with holes in its list, the parent lets its children go.
    auto holder = std::make_unique<RectNode>("holder");
    RectNode kept("kept", holder.get()), leaving("leaving", holder.get());
    leaving.SetParent(nullptr);
    holder.reset();
    EXPECT_EQ(kept.parent(), nullptr);
    added.SetParent(nullptr);
}

// A node's lists of children and of components are made when their first
// entry comes: whichever comes first, both hold what was added in order, a
// node without them reads empty ones, and a node that goes lets go of both.
TEST(RectNodeTest, ChildrenAndComponentsWhicheverComesFirst)
{
    struct SecondKind : CountingComponent
    {
    };
    for (const bool componentFirst : {true, false})
    {
        const char* what = componentFirst ? "component first" : "child first";
        auto node = std::make_unique<RectNode>("node");
        EXPECT_TRUE(node->children().empty()) << what;
        EXPECT_TRUE(node->components().empty()) << what;
        EXPECT_EQ(node->GetComponent<CountingComponent>(), nullptr) << what;
        CountingComponent stranger;
        node->RemoveComponent(stranger); // never on it: nothing changes
        EXPECT_EQ(stranger.node(), nullptr) << what;

        CountingComponent first;
        SecondKind second;
        RectNode a("a"), b("b");
        if (componentFirst)
            node->AddComponent(first);
        a.SetParent(node.get());
        if (!componentFirst)
            node->AddComponent(first);
        node->AddComponent(second);
        b.SetParent(node.get());
        EXPECT_EQ(first.children, componentFirst ? 2 : 1) << what;
        EXPECT_EQ(second.children, 1) << what;
        ASSERT_EQ(node->children().size(), 2u) << what;
        EXPECT_EQ(node->children()[0], &a) << what;
        EXPECT_EQ(node->children()[1], &b) << what;
        ASSERT_EQ(node->components().size(), 2u) << what;
        EXPECT_EQ(node->components()[0], &first) << what;
        EXPECT_EQ(node->components()[1], &second) << what;
        EXPECT_EQ(node->GetComponent<SecondKind>(), &second) << what;

        node->RemoveComponent(first);
        EXPECT_EQ(first.node(), nullptr) << what;
        a.SetParent(nullptr);
        ASSERT_EQ(node->components().size(), 1u) << what;
        ASSERT_EQ(node->children().size(), 1u) << what;
        EXPECT_EQ(node->children()[0], &b) << what;

        node.reset();
        EXPECT_EQ(b.parent(), nullptr) << what;
        EXPECT_EQ(second.node(), nullptr) << what;
        EXPECT_TRUE(a.children().empty()) << what;
    }
}
}
