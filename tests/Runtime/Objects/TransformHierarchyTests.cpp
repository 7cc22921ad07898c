/*
 * Checks the transform tree: reparenting, sibling order, removal of children, path lookup, and the
 * messages these send. Transforms made by MakeListenedTransform write their messages to a shared
 * call log, so tests clear it after building their tree and then compare the entries, order
 * included. A child's place in its parent's list and its own parent pointer are separate state:
 * SetParent changes both, while RemoveFromParent and RemoveChild need a SetParentInternal call
 * afterwards to clear the pointer.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Objects/MessageIdentifiers.h"
#include "tests/Runtime/Objects/TransformTestSupport.h"

using Strings = std::vector<std::string>;

namespace
{
// Two roots, A with the chain A, C, G below it and B alone. Members are initialised in declaration
// order, so a parent must be declared before its child. The constructor body runs after them and
// drops the messages of the setup.
struct Family
{
    Transform* a = MakeListenedTransform("A");
    Transform* b = MakeListenedTransform("B");
    Transform* c = MakeListenedTransform("C", a);
    Transform* g = MakeListenedTransform("G", c);
    Family() { CallLog().clear(); }
    ~Family()
    {
        // Only the roots are destroyed, so C has to be under one of them, or already gone, when a
        // test ends.
        DestroyHierarchy(a);
        DestroyHierarchy(b);
    }
};
}

TEST(TransformHierarchy, ReparentSendsMessagesInOrderWithMasks)
{
    struct Case
    {
        unsigned flags;
        const char* ownMask;
        const char* childMask;
    };
    for (const Case& test : {Case{kWorldPositionStays, "0x20", "0x121"}, Case{kLocalPositionStays, "0x2B", "0x12B"}})
    {
        // A new family for each case, so that C starts under A again.
        Family family;
        EXPECT_TRUE(family.c->SetParent(family.b, test.flags));
        // Both transforms hear of the change before it happens; then each gets its change mask
        // followed by the parent message, parent before child. The old parent is told before the
        // new one. In both cases the child's mask is C's own with 0x101 added: 0x20 becomes 0x121
        // and 0x2B becomes 0x12B.
        EXPECT_EQ(CallLog(),
                  (Strings{"C:OnBeforeTransformParentChanged", "G:OnBeforeTransformParentChanged",
                           std::string("C:OnTransformChanged:") + test.ownMask, "C:OnTransformParentChanged",
                           std::string("G:OnTransformChanged:") + test.childMask, "G:OnTransformParentChanged",
                           "A:OnTransformChildrenChanged", "B:OnTransformChildrenChanged"}));
        EXPECT_EQ(family.c->GetParent(), family.b);
        EXPECT_EQ(family.a->GetChildrenCount(), 0);
        ASSERT_EQ(family.b->GetChildrenCount(), 1);
        EXPECT_EQ(&family.b->GetChild(0), family.c);
    }
}

TEST(TransformHierarchy, RefusedOrUnchangedReparentingIsSilent)
{
    Family family;
    // Setting the parent it already has counts as success. Moving A under its own descendant or
    // under itself would close a loop, so it is refused with false.
    EXPECT_TRUE(family.c->SetParent(family.a));
    EXPECT_FALSE(family.a->SetParent(family.g));
    EXPECT_FALSE(family.a->SetParent(family.a));
    EXPECT_TRUE(CallLog().empty());
    EXPECT_EQ(family.a->GetParent(), nullptr);
}

TEST(TransformHierarchy, ReparentingWhileParentDeactivatesIsReported)
{
    Family family;
    TestComponent* component = MakeObject<TestComponent>();
    family.a->GetGameObject().AddComponentInternal(component);
    // Starts as true, so the false expected below also proves that the callback ran.
    bool result = true;
    // The callback runs while A is being deactivated, the moment at which A's children may not be
    // moved away.
    component->onDeactivate = [&](TestComponent&) { result = family.c->SetParent(family.b); };
    LogCapture capture;
    family.a->GetGameObject().Deactivate(0);
    EXPECT_FALSE(result);
    EXPECT_EQ(capture.CountExactly("Cannot change GameObject hierarchy while activating or deactivating the parent."),
              1u);
    EXPECT_EQ(family.c->GetParent(), family.a);
}

TEST(TransformHierarchy, WorldPositionStaysKeepsWorldPlacement)
{
    Family family;
    family.a->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    family.a->SetLocalEulerAngles(Vector3f(0.0f, 90.0f, 0.0f));
    family.a->SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    family.b->SetLocalPosition(Vector3f(-4.0f, 0.0f, 1.0f));
    family.c->SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
    // C lies at 1, 0, 0 in A. Scaled by 2 and turned 90 degrees about y that is 0, 0, -2, and A's
    // position makes it 1, 2, 1 in the world. Under the unrotated B at -4, 0, 1 its local position
    // must become 5, 2, 0.
    const Vector3f position = family.c->GetPosition();
    const Quaternionf rotation = family.c->GetRotation();
    const Vector3f scale = family.c->GetLossyScale();

    family.c->SetParent(family.b, kWorldPositionStays);
    EXPECT_TRUE(CompareApproximately(family.c->GetPosition(), position, 1e-5f));
    EXPECT_TRUE(CompareApproximately(family.c->GetRotation(), rotation, 1e-5f));
    EXPECT_TRUE(CompareApproximately(family.c->GetLossyScale(), scale, 1e-5f));

    const Vector3f local = family.c->GetLocalPosition();
    family.c->SetParent(family.a, kLocalPositionStays);
    // Compared exactly, because in this mode the local position is carried over and not computed
    // again.
    EXPECT_EQ(family.c->GetLocalPosition(), local);
}

TEST(TransformHierarchy, SiblingIndex)
{
    struct Case
    {
        int index;
        Strings order;
    };
    // X starts at 0, so index 0 changes nothing and must stay silent. Index 7 lies past the end
    // and -1 is negative; both put X last.
    for (const Case& test :
         {Case{0, {"X", "Y", "Z"}}, Case{1, {"Y", "X", "Z"}}, Case{7, {"Y", "Z", "X"}}, Case{-1, {"Y", "Z", "X"}}})
    {
        Transform* root = MakeListenedTransform("R");
        Transform* x = MakeListenedTransform("X", root);
        MakeListenedTransform("Y", root);
        MakeListenedTransform("Z", root);
        CallLog().clear();
        x->SetSiblingIndex(test.index, true);
        Strings order;
        for (int i = 0; i < root->GetChildrenCount(); ++i)
            order.push_back(root->GetChild(i).GetGameObject().GetName());
        EXPECT_EQ(order, test.order) << test.index;
        EXPECT_EQ(CallLog().empty(), test.index == 0) << test.index;
        DestroyHierarchy(root);
    }

    Transform* root = MakeListenedTransform("R");
    Transform* only = MakeListenedTransform("Only", root);
    CallLog().clear();
    // An only child is already at index 0, so this is another silent call.
    only->SetSiblingIndex(0, true);
    EXPECT_TRUE(CallLog().empty());
    DestroyHierarchy(root);
}

TEST(TransformHierarchy, RemoveFromParentAnnouncesAndKeepsFather)
{
    Family family;
    family.c->RemoveFromParent(true);
    EXPECT_EQ(family.a->GetChildrenCount(), 0);
    // C has left A's list but still points to A as its parent.
    EXPECT_EQ(family.c->GetParent(), family.a);
    // The same masks as for a move that keeps the world position, but without a new parent to
    // tell.
    EXPECT_EQ(CallLog(),
              (Strings{"C:OnBeforeTransformParentChanged", "G:OnBeforeTransformParentChanged",
                       "C:OnTransformChanged:0x20", "C:OnTransformParentChanged", "G:OnTransformChanged:0x121",
                       "G:OnTransformParentChanged", "A:OnTransformChildrenChanged"}));
    // Clears the leftover parent pointer so that C can be destroyed as a root of its own; A no
    // longer lists it, so the family's destructor does not reach it.
    family.c->SetParentInternal(nullptr);
    DestroyHierarchy(family.c);
}

TEST(TransformHierarchy, QueriesAndPaths)
{
    Family family;
    EXPECT_EQ(&family.g->GetRoot(), family.a);
    // Depth counts the steps up to the root: G to C to A is 2.
    EXPECT_EQ(family.g->GetDepth(), 2);
    EXPECT_EQ(family.a->GetDepth(), 0);
    EXPECT_TRUE(IsSelfOrDescendantOf(family.g, family.a));
    EXPECT_TRUE(IsSelfOrDescendantOf(family.g, family.g));
    EXPECT_FALSE(IsSelfOrDescendantOf(family.a, family.g));
    // The base's own name is left out, so a path relative to itself is empty. B is no ancestor of
    // G, and the path then starts at G's root with the root's name included.
    EXPECT_EQ(family.g->GetPathRelativeTo(family.a), "C/G");
    EXPECT_EQ(family.g->GetPathRelativeTo(family.g), "");
    EXPECT_EQ(family.g->GetPathRelativeTo(family.b), "A/C/G");
}

TEST(TransformHierarchy, FindByPath)
{
    // Root
    //   Twin (no Leaf)
    //   Twin
    //     Leaf
    Transform* root = MakeListenedTransform("Root");
    Transform* first = MakeListenedTransform("Twin", root);
    Transform* second = MakeListenedTransform("Twin", root);
    Transform* leaf = MakeListenedTransform("Leaf", second);

    EXPECT_EQ(root->FindByPath("", false), root);
    // Of two children with the same name the first one wins, unless the rest of the path fails
    // below it: "Twin/Leaf" finds no Leaf in the first Twin and goes on to the second. Names must
    // match in full, so "Tw" finds nothing.
    EXPECT_EQ(root->FindByPath("Twin", false), first);
    EXPECT_EQ(root->FindByPath("Twin/Leaf", false), leaf);
    EXPECT_EQ(root->FindByPath("Tw", false), nullptr);
    EXPECT_EQ(leaf->FindByPath("..", false), second);
    EXPECT_EQ(leaf->FindByPath("../..", false), root);
    EXPECT_EQ(first->FindByPath("../Twin/Leaf", false), leaf);
    // The root has no parent to step up to.
    EXPECT_EQ(root->FindByPath("..", false), nullptr);

    EXPECT_EQ(FindActiveObjectByPath("/Root"), root);
    EXPECT_EQ(FindActiveObjectByPath("/Roo"), nullptr);
    // The first name has to be that of a root, with or without the leading slash; Twin is only a
    // child.
    EXPECT_EQ(FindActiveObjectByPath("/Twin"), nullptr);
    EXPECT_EQ(FindActiveObjectByPath("Root/Twin/Leaf"), leaf);
    // A leading slash makes the search start at the roots instead of at the transform it is called
    // on.
    EXPECT_EQ(first->FindByPath("/Root/Twin/Leaf", false), leaf);
    EXPECT_EQ(FindActiveObjectByPath("/"), nullptr);

    // With true as the second argument the path may not lead through an inactive object; with
    // false it still does.
    second->GetGameObject().Deactivate(0);
    EXPECT_EQ(root->FindByPath("Twin/Leaf", true), nullptr);
    EXPECT_EQ(root->FindByPath("Twin/Leaf", false), leaf);
    DestroyHierarchy(root);
}

TEST(TransformHierarchy, FindByPathStopsAtNestingBound)
{
    // 2001 nested ".." hops from a deep chain would nest beyond the bound.
    Transform* root = MakeListenedTransform("Root");
    Transform* leaf = root;
    for (int i = 0; i < 3; ++i)
        leaf = MakeListenedTransform("N", leaf);
    std::string path;
    // Each "N/.." goes down to the child and back to the root, 4200 steps in all. The names exist
    // throughout, so the null result comes from the bound and not from a missing child.
    for (int i = 0; i < 2100; ++i)
        path += "N/../";
    EXPECT_EQ(leaf->FindByPath("../../..", false), root);
    EXPECT_EQ(root->FindByPath(path.c_str(), false), nullptr);
    DestroyHierarchy(root);
}

TEST(TransformHierarchy, RemovingChildrenKeepsTheOthersInOrder)
{
    struct Case
    {
        std::vector<int> removed; // in this order
        bool readBetween;         // the list read by position after each removal
        Strings left;
    };
    const Case cases[] = {
        {{1, 3, 5}, false, {"0", "2", "4"}}, {{0, 1, 2}, false, {"3", "4", "5"}}, {{5, 4, 3}, false, {"0", "1", "2"}},
        {{0, 5, 2, 3}, false, {"1", "4"}},   {{0, 5, 2, 3}, true, {"1", "4"}},    {{4, 0, 1, 2, 3, 5}, false, {}},
        {{1, 2, 4}, true, {"0", "3", "5"}},
    };
    for (const Case& test : cases)
    {
        Transform* parent = MakeListenedTransform("P");
        std::vector<Transform*> children;
        for (const char* name : {"0", "1", "2", "3", "4", "5"})
            children.push_back(MakeListenedTransform(name, parent));
        // The numbers name the children as created, not their current positions: removing 0, 5, 2,
        // 3 leaves 1 and 4 whatever has shifted in between.
        for (int index : test.removed)
        {
            parent->RemoveChild(children[index]);
            // RemoveChild takes the child out of the list only; its parent pointer is cleared
            // separately.
            children[index]->SetParentInternal(nullptr);
            if (test.readBetween && parent->GetChildrenCount() > 0)
            {
                // A read by position between removals must already skip the child just removed,
                // and must not change the final order: 0, 5, 2, 3 is run with and without it.
                EXPECT_NE(&parent->GetChild(0), children[index]);
            }
        }
        const std::string label = ::testing::PrintToString(test.removed);

        Strings left;
        for (int i = 0; i < parent->GetChildrenCount(); ++i)
        {
            left.push_back(parent->GetChild(i).GetGameObject().GetName());
            // FindChild gives the position of a child, and the child count for a transform that is
            // not one, as checked for the removed ones below.
            EXPECT_EQ(parent->FindChild(&parent->GetChild(i)), size_t(i)) << label;
        }
        EXPECT_EQ(left, test.left) << label;
        for (int index : test.removed)
            EXPECT_EQ(parent->FindChild(children[index]), size_t(parent->GetChildrenCount())) << label;

        // The walks over the children reach the ones left, and only them.
        CallLog().clear();
        parent->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
        Strings announced;
        // Moving the parent also notifies its children. Its own entries start with "P:" and are
        // left out; the rest are cut at the colon, so each remaining child must appear once and in
        // order.
        for (const std::string& entry : CallLog())
            if (entry.rfind("P:", 0) != 0)
                announced.push_back(entry.substr(0, entry.find(':')));
        EXPECT_EQ(announced, test.left) << label;
        for (int index : test.removed)
            EXPECT_EQ(parent->FindByPath(children[index]->GetGameObject().GetName(), false), nullptr) << label;

        // A child that comes goes last; moving it first keeps the others.
        Transform* late = MakeListenedTransform("late", parent);
        // When all six are gone, the new child is first and last at once.
        EXPECT_EQ(&parent->GetChild(parent->GetChildrenCount() - 1), late) << label;
        late->SetSiblingIndex(0, false);
        Strings expected = test.left;
        expected.insert(expected.begin(), "late");
        Strings order;
        for (int i = 0; i < parent->GetChildrenCount(); ++i)
            order.push_back(parent->GetChild(i).GetGameObject().GetName());
        EXPECT_EQ(order, expected) << label;

        // The removed children are roots by now, so destroying the parent would not reach them.
        for (int index : test.removed)
            DestroyHierarchy(children[index]);
        DestroyHierarchy(parent);
    }
}
