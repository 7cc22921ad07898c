/*
 * Checks links between lists and nodes in which each side stores where its counterpart sits.
 * Removing an entry moves the last one into the gap, so the counterpart of the moved entry must
 * learn its new index. The tests change links through nodes, through lists and by destroying
 * either, then walk the entries to see that both directions still agree. The last tests send
 * messages along the links and use the order in the shared call log to show how the walk copes
 * with lists that change under it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ObjectLinkList.h"
#include "tests/Runtime/Objects/ObjectTestSupport.h"

namespace
{
// Every entry's counterpart points back at it.
void ExpectConsistent(const ObjectLinkList& list)
{
    for (int i = 0; i < list.GetEntryCount(); ++i)
    {
        const ObjectLinkList::Entry& entry = list.GetEntry(i);
        // An index of -1 marks a peer that is a node; with other values the peer is a list and the
        // index is the place of the matching entry. This must be tested before the cast, since the
        // stored pointer does not tell the type.
        if (entry.peerIndex == -1)
        {
            const ObjectLinkNode* node = static_cast<const ObjectLinkNode*>(entry.peer);
            EXPECT_EQ(node->GetTarget(), &list) << "entry " << i;
            EXPECT_EQ(node->GetIndex(), i) << "entry " << i;
        }
        else
        {
            const ObjectLinkList* peer = static_cast<const ObjectLinkList*>(entry.peer);
            // Stops here on failure, since the next two lines would read past the end of the peer.
            // It leaves only this helper, and the calling test goes on.
            ASSERT_LT(entry.peerIndex, peer->GetEntryCount()) << "entry " << i;
            EXPECT_EQ(peer->GetEntry(entry.peerIndex).peer, &list) << "entry " << i;
            EXPECT_EQ(peer->GetEntry(entry.peerIndex).peerIndex, i) << "entry " << i;
        }
    }
}

// Owners that answer "OnLayersChanged" by recording their label.
struct LinkListFixture : ::testing::Test
{
    void SetUp() override { CallLog().clear(); }
    void TearDown() override
    {
        // Runs after the test body has returned, so the lists and nodes declared there are already
        // gone when their owners are destroyed.
        for (TestComponent* owner : owners)
            DestroySingleObject(owner);
    }
    TestComponent* Owner(const char* label)
    {
        TestComponent* owner = MakeObject<TestComponent>();
        owner->label = label;
        owners.push_back(owner);
        return owner;
    }
    // Plain pointers that the fixture must destroy; the links under test only refer to them.
    std::vector<TestComponent*> owners;
};

TEST_F(LinkListFixture, NodeMovesBetweenListsAndClears)
{
    ObjectLinkList first(Owner("L"));
    ObjectLinkList second(Owner("M"));
    ObjectLinkNode other(Owner("other"));
    ObjectLinkNode node(Owner("node"));
    other.SetTarget(&second);

    node.SetTarget(&first);
    EXPECT_EQ(node.GetTarget(), &first);
    EXPECT_EQ(first.GetEntryCount(), 1);

    // Setting a new target also takes the entry out of the old list, so no Clear is needed in
    // between.
    node.SetTarget(&second);
    EXPECT_EQ(first.GetEntryCount(), 0);
    EXPECT_EQ(second.GetEntryCount(), 2);
    EXPECT_EQ(node.GetIndex(), 1);
    ExpectConsistent(second);

    // The node removed first: the other node keeps a consistent place.
    other.Clear();
    EXPECT_EQ(other.GetTarget(), nullptr);
    EXPECT_EQ(other.GetIndex(), -1);
    // The entry of node was last, at 1, and moved to 0 when other left; its stored index had to
    // follow.
    EXPECT_EQ(node.GetIndex(), 0);
    ExpectConsistent(second);
    node.SetTarget(nullptr);
    EXPECT_EQ(second.GetEntryCount(), 0);
}

TEST_F(LinkListFixture, RemovingTheMiddleEntryMovesTheLastIntoItsPlace)
{
    ObjectLinkList hub(Owner("hub"));
    ObjectLinkList a(Owner("a"));
    ObjectLinkNode b(Owner("b"));
    ObjectLinkList c(Owner("c"));
    ObjectLinkList::AddMutualLink(hub, a);
    b.SetTarget(&hub);
    ObjectLinkList::AddMutualLink(hub, c);
    // hub now holds a, b, c at places 0, 1, 2.
    ExpectConsistent(hub);

    b.Clear(); // the middle entry; c's moves into its place
    EXPECT_EQ(hub.GetEntryCount(), 2);
    EXPECT_EQ(hub.GetEntry(1).peer, &c);
    EXPECT_EQ(c.GetEntry(0).peerIndex, 1);
    ExpectConsistent(hub);
    ExpectConsistent(c);

    // A moved node entry updates the node's index; a mutual link is
    // removed from both sides by its two entries.
    ObjectLinkNode d(Owner("d"));
    d.SetTarget(&hub);
    // Removes only this side. hub goes from a, c, d to d, c, while a still has an entry naming
    // place 0, where d now sits. The next call must drop that entry without touching hub.
    hub.RemoveEntry(0);
    a.RemoveEntry(0);
    EXPECT_EQ(d.GetIndex(), 0);
    ExpectConsistent(hub);
    ExpectConsistent(c);
    EXPECT_EQ(a.GetEntryCount(), 0);
}

TEST_F(LinkListFixture, ClearingRemovesBothSidesAndKeepsOthersConsistent)
{
    // Held by pointer so that the list can be destroyed in the middle of the test.
    auto list = std::make_unique<ObjectLinkList>(Owner("dying"));
    ObjectLinkList other(Owner("other"));
    ObjectLinkList third(Owner("third"));
    ObjectLinkNode node(Owner("node"));
    ObjectLinkList::AddMutualLink(other, third);
    node.SetTarget(list.get());
    ObjectLinkList::AddMutualLink(*list, other);
    ObjectLinkList::AddMutualLink(other, *list); // two links between the same lists
    ObjectLinkList::AddMutualLink(other, third);

    // list holds node, other, other, and other holds third, list, list, third. Clearing must
    // remove two entries from the middle of other, and the two links to third have to survive with
    // correct indices.
    list->Clear();
    EXPECT_EQ(list->GetEntryCount(), 0);
    EXPECT_EQ(node.GetTarget(), nullptr);
    EXPECT_EQ(node.GetIndex(), -1);
    EXPECT_EQ(other.GetEntryCount(), 2);
    ExpectConsistent(other);
    ExpectConsistent(third);

    // Destroying either side (its owner clears it) leaves nothing behind.
    node.SetTarget(&other);
    ObjectLinkList::AddMutualLink(*list, third);
    list.reset();
    EXPECT_EQ(third.GetEntryCount(), 2);
    ExpectConsistent(third);
    ExpectConsistent(other);
    {
        ObjectLinkNode shortLived(Owner("short"));
        // Leaving the scope destroys the node, which must take its entry out of other.
        shortLived.SetTarget(&other);
    }
    // Two links to third and the one to node.
    EXPECT_EQ(other.GetEntryCount(), 3);
    ExpectConsistent(other);
}

TEST_F(LinkListFixture, ListLinkedToItselfStaysConsistent)
{
    ObjectLinkList list(Owner("self"));
    ObjectLinkList other(Owner("other"));
    ObjectLinkList::AddMutualLink(list, other);
    // Linking a list to itself adds two entries that name each other: list is now other, self,
    // self, with 1 and 2 as partners.
    ObjectLinkList::AddMutualLink(list, list);
    ExpectConsistent(list);
    // Unlinking "other" from both sides moves a self entry into place 0.
    list.RemoveEntry(0);
    other.RemoveEntry(0);
    // Entry 2 moved to place 0, so its partner at 1, in the same list, must now name 0 instead of
    // 2.
    ExpectConsistent(list);
    EXPECT_EQ(list.GetEntryCount(), 2);

    ObjectLinkList::AddMutualLink(other, list);
    // Here both ends of a link lie in the list being emptied, so removing one entry also changes
    // the list that the loop is working on.
    list.Clear();
    EXPECT_EQ(list.GetEntryCount(), 0);
    EXPECT_EQ(other.GetEntryCount(), 0);
}

TEST_F(LinkListFixture, SendMessageReachesEveryPeerLastFirst)
{
    ObjectLinkList list(Owner("list"));
    ObjectLinkNode a(Owner("a"));
    ObjectLinkList b(Owner("b"));
    a.SetTarget(&list);
    ObjectLinkList::AddMutualLink(list, b);
    list.SendMessage(kOnLayersChanged);
    // The owner of each peer gets the message, node or list alike; the sending list's own owner
    // does not.
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"b:OnLayersChanged", "a:OnLayersChanged"}));
}

TEST_F(LinkListFixture, HandlerThatClearsTheSendingListEndsTheDelivery)
{
    ObjectLinkList list(Owner("list"));
    std::vector<std::unique_ptr<ObjectLinkNode>> nodes;
    for (const char* label : {"a", "b", "c", "d"})
    {
        nodes.push_back(std::make_unique<ObjectLinkNode>(Owner(label)));
        nodes.back()->SetTarget(&list);
    }
    // "c" removes the node "a" (the first entry); "b" then clears all.
    static_cast<TestComponent*>(nodes[2]->GetOwner())->onMessage = [&](TestComponent&, int) { nodes[0]->Clear(); };
    // Empties the list while SendMessage is still walking it, so the walk must check its position
    // against the current count after each handler.
    static_cast<TestComponent*>(nodes[1]->GetOwner())->onMessage = [&](TestComponent&, int) { list.Clear(); };

    list.SendMessage(kOnLayersChanged);
    // After "c" the last entry ("d") took position 0, so position 1 ("b")
    // is next; after "b" nothing is left.
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"d:OnLayersChanged", "c:OnLayersChanged", "b:OnLayersChanged"}));
    // Clearing from the list's side also resets the nodes, including d, which was moved during the
    // walk.
    for (const std::unique_ptr<ObjectLinkNode>& node : nodes)
        EXPECT_EQ(node->GetTarget(), nullptr);
}
}
