/*
 * Checks how playable nodes are wired, walked and freed, and that a request queue hands over what
 * several threads push into it. Trees are built with Connect, where an input port of -1 appends,
 * and are then read back through ports and weights or walked by a visitor that records the nodes
 * it calls. Refused connections are judged by what the graph looks like afterwards, and mostly by
 * the log text too. Tests with threads join them before the final checks, because totals are
 * settled only then.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "Runtime/Animation/DirectorRequestQueue.h"
#include "Runtime/Animation/Playable.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
class NativeOnly : public Playable
{
public:
    // Lets a test turn a single node into one that needs the main thread and watch the effect on
    // the visitor's summary flag.
    bool CanPrepareOffMainThread() const override { return !mainThreadOnly; }
    bool mainThreadOnly = false;
};

struct Graph
{
    // Owns the nodes on the heap, so growth of the vector moves just the owning pointers, and the
    // raw pointers from Add stay valid until the Graph is destroyed.
    std::vector<std::unique_ptr<NativeOnly>> nodes;
    NativeOnly* Add()
    {
        nodes.push_back(std::make_unique<NativeOnly>());
        return nodes.back().get();
    }
};

void Record(PlayableVisitor& visitor, DirectorFrameData*, Playable* node, Playable*)
{
    // userData is untyped, so this cast has to name the same vector type that Visited stores
    // there.
    static_cast<std::vector<Playable*>*>(visitor.userData)->push_back(node);
}

// Uses a fresh visitor for each walk, so neither nodes nor hash carry over and hashes from
// separate calls can be compared. The hash is read after the walk has finished.
std::vector<Playable*> Visited(Playable* root, bool enterZero, uint64_t* hash = nullptr)
{
    std::vector<Playable*> visited;
    PlayableVisitor visitor;
    visitor.callback = &Record;
    visitor.userData = &visited;
    visitor.enterPlayingZeroWeightInputs = enterZero;
    VisitPlayableTree(visitor, nullptr, root);
    if (hash != nullptr)
        *hash = visitor.topologyHash;
    return visited;
}
}

TEST(PlayableGraph, AppendingInputsMovesToLargerRecordsKeepingPortsAndWeights)
{
    Graph graph;
    Playable* mixer = graph.Add();
    std::vector<Playable*> sources;
    for (int i = 0; i < 70; ++i)
    {
        sources.push_back(graph.Add());
        ASSERT_TRUE(Playable::Connect(sources.back(), mixer, 0, -1));
        // Each append adds one port at the end, so the port just made has index i.
        Playable::SetInputWeight(mixer, i, 0.01f * float(i));
        if (i == 2 || i == 3)
        {
            // With three inputs (i = 2) the record is still class 0; the fourth (i = 3) moves it
            // to class 1.
            EXPECT_EQ(mixer->GetSizeClass(), i - 2);
        }
    }
    EXPECT_EQ(mixer->GetSizeClass(), 4);
    ASSERT_EQ(mixer->GetInputCount(), 70);
    // Checked after the last move, so a source or weight lost in any of the earlier moves shows up
    // here.
    for (int i = 0; i < 70; ++i)
    {
        EXPECT_EQ(mixer->GetInput(i).playable, sources[size_t(i)]);
        EXPECT_FLOAT_EQ(Playable::GetInputWeight(mixer, i), 0.01f * float(i));
    }
    // The mixer was never connected as a source, yet it has one output port.
    EXPECT_EQ(mixer->GetOutputCount(), 1);
}

TEST(PlayableGraph, ConnectionErrorsLeaveTheGraphAsItWas)
{
    Graph graph;
    Playable* a = graph.Add();
    Playable* b = graph.Add();
    Playable* source = graph.Add();
    ASSERT_TRUE(Playable::Connect(source, a, 0, -1));
    {
        LogCapture log;
        // The output is taken: refused, and b's new input is taken back.
        EXPECT_FALSE(Playable::Connect(source, b, 0, -1));
        EXPECT_TRUE(log.Contains("Cannot connect output 0, it is already connected, the tree topology will be "
                                 "invalid. Disconnect it first"));
        EXPECT_EQ(b->GetInputCount(), 0);
        // The third argument is the output port, and source has no output 3. The refusal leaves
        // input 0 of a still fed by source.
        EXPECT_FALSE(Playable::Connect(source, a, 3, 0));
        EXPECT_TRUE(log.Contains("attempting to explicitely set an output connection to a non-existing port"));
        EXPECT_EQ(a->GetInput(0).playable, source);
        // -1 means "append" in Connect, but it is no valid port for DisconnectInput.
        Playable::DisconnectInput(a, -1);
        EXPECT_TRUE(log.Contains("Attempt to disconnect invalid input (-1)"));
    }
    EXPECT_FALSE(Playable::Connect(b, a, 0, 5)); // no such input port
    // A negative weight and a negative port are both ignored, so input 0 keeps the weight 1 it had
    // from being connected. Reading the weight of an invalid port gives -1.
    Playable::SetInputWeight(a, 0, -0.5f);
    Playable::SetInputWeight(a, -1, 0.5f);
    EXPECT_FLOAT_EQ(Playable::GetInputWeight(a, 0), 1.0f);
    EXPECT_FLOAT_EQ(Playable::GetInputWeight(a, -1), -1.0f);

    // Disconnecting clears both ends but keeps the port, so the count stays 1. The output of
    // source is free again, and the connection to b refused earlier now succeeds.
    Playable::DisconnectInput(a, 0);
    EXPECT_EQ(a->GetInputCount(), 1);
    EXPECT_EQ(a->GetInput(0).playable, nullptr);
    EXPECT_EQ(source->GetOutput(0).playable, nullptr);
    EXPECT_TRUE(Playable::Connect(source, b, 0, -1));
}

TEST(PlayableGraph, APlayableCannotFeedItsOwnAncestor)
{
    Graph graph;
    Playable* root = graph.Add();
    Playable* middle = graph.Add();
    Playable* leaf = graph.Add();
    ASSERT_TRUE(Playable::Connect(middle, root, 0, -1));
    ASSERT_TRUE(Playable::Connect(leaf, middle, 0, -1));
    LogCapture log;
    Playable* other = graph.Add();
    ASSERT_TRUE(Playable::Connect(other, leaf, 0, -1));
    // Frees the output of middle. Without this the connections below would be refused as already
    // connected, and the cycle check would not be reached.
    Playable::DisconnectInput(root, 0);
    // The chain is other into leaf into middle, so the targets are a direct input, a deeper one
    // and the node itself.
    for (Playable* target : {leaf, other, middle})
    {
        EXPECT_FALSE(Playable::Connect(middle, target, 0, -1));
        // A refused append must not leave a port behind: leaf keeps its one input from other,
        // middle keeps its one from leaf, and other still has none.
        EXPECT_EQ(target->GetInputCount(), target == middle ? 1 : (target == leaf ? 1 : 0));
    }
    EXPECT_TRUE(log.Contains("cycle"));
    root->SetTime(1.0); // finite: nothing loops
    EXPECT_EQ(Visited(middle, true).size(), 3u);
}

TEST(PlayableGraph, ClearInputsKeepsTheOutputAndItsParent)
{
    Graph graph;
    Playable* parent = graph.Add();
    Playable* node = graph.Add();
    Playable* input = graph.Add();
    ASSERT_TRUE(Playable::Connect(node, parent, 0, -1));
    ASSERT_TRUE(Playable::Connect(input, node, 0, -1));
    Playable::ClearInputs(node);
    // Unlike DisconnectInput, which leaves an empty port, this removes the ports themselves.
    EXPECT_EQ(node->GetInputCount(), 0);
    ASSERT_EQ(node->GetOutputCount(), 1);
    EXPECT_EQ(node->GetOutput(0).playable, parent);
    EXPECT_EQ(input->GetOutput(0).playable, nullptr);
    // The walk finds parent and node; the former input is no longer reached.
    EXPECT_EQ(Visited(parent, false).size(), 2u);
}

// Notes each call it gets and then keeps the forwarding of every node.
class ForwardWatcher : public NativeOnly
{
public:
    struct Call
    {
        const Playable* node;
        void* a;
        void* b;
        // Compares node and both pointers, which lets the test check whole call lists, order
        // included.
        bool operator==(const Call&) const = default;
    };
    explicit ForwardWatcher(std::vector<Call>* calls) : m_Calls(calls) {}
    void ForwardToInputs(void* a, void* b) override
    {
        // Recorded before forwarding, so a node appears in the list ahead of its inputs.
        m_Calls->push_back({this, a, b});
        Playable::ForwardToInputs(a, b);
    }

private:
    // Borrowed from the test, so the vector must outlive every watcher that writes to it.
    std::vector<Call>* m_Calls;
};

TEST(PlayableGraph, ForwardingReachesEveryConnectedInputWithTheSameValues)
{
    std::vector<ForwardWatcher::Call> calls;
    std::vector<std::unique_ptr<ForwardWatcher>> nodes;
    auto add = [&]
    {
        nodes.push_back(std::make_unique<ForwardWatcher>(&calls));
        return nodes.back().get();
    };
    ForwardWatcher* root = add();
    ForwardWatcher* a = add();
    ForwardWatcher* leaf = add();
    ForwardWatcher* b = add();
    ForwardWatcher* gone = add();
    // Inputs of the root: a (weight 0), a port never filled, a port emptied
    // again, and b (paused): weights and play states do not matter here.
    ASSERT_TRUE(Playable::Connect(a, root, 0, -1));
    ASSERT_TRUE(Playable::Connect(nullptr, root, 0, -1));
    ASSERT_TRUE(Playable::Connect(gone, root, 0, -1));
    // The port stays in place when emptied, so b lands on port 3 and the count is 4.
    Playable::DisconnectInput(root, 2);
    ASSERT_TRUE(Playable::Connect(b, root, 0, -1));
    ASSERT_TRUE(Playable::Connect(leaf, a, 0, -1));
    Playable::SetInputWeight(root, 0, 0);
    b->SetPlayState(Playable::kPaused);
    ASSERT_EQ(root->GetInputCount(), 4);

    // Just their addresses matter: two distinct values that must arrive unchanged and in the same
    // order.
    int first = 0, second = 0;
    root->ForwardToInputs(&first, &second);
    // Forwarding goes depth first: leaf, which hangs under a, comes before b, the later input of
    // the root. The two empty ports add nothing.
    const std::vector<ForwardWatcher::Call> expected = {
        {root, &first, &second}, {a, &first, &second}, {leaf, &first, &second}, {b, &first, &second}};
    EXPECT_EQ(calls, expected);

    // A leaf forwards to nothing.
    calls.clear();
    leaf->ForwardToInputs(nullptr, &first);
    EXPECT_EQ(calls, (std::vector<ForwardWatcher::Call>{{leaf, nullptr, &first}}));
}

TEST(PlayableGraph, TraversalFollowsWeightsAndHashesTheWiring)
{
    Graph graph;
    NativeOnly* root = graph.Add();
    NativeOnly* a = graph.Add();
    NativeOnly* b = graph.Add();
    NativeOnly* paused = graph.Add();
    ASSERT_TRUE(Playable::Connect(a, root, 0, -1));
    ASSERT_TRUE(Playable::Connect(b, root, 0, -1));
    ASSERT_TRUE(Playable::Connect(paused, root, 0, -1));
    // Leaves a with its full weight, b playing at weight 0, and the third input paused at weight
    // 0.
    Playable::SetInputWeight(root, 1, 0);
    Playable::SetInputWeight(root, 2, 0);
    paused->SetPlayState(Playable::kPaused);

    uint64_t first = 0, again = 0, reweighted = 0, swapped = 0;
    EXPECT_EQ(Visited(root, false, &first), (std::vector<Playable*>{root, a}));
    // A playing input of weight 0 is entered but not called; a paused one is not entered.
    EXPECT_EQ(Visited(root, true, &again), (std::vector<Playable*>{root, a}));
    EXPECT_EQ(first, again);
    // Going from weight 1 to 0.25 keeps the hash, since the wiring is the same.
    Playable::SetInputWeight(root, 0, 0.25f);
    Visited(root, false, &reweighted);
    EXPECT_EQ(first, reweighted);
    // Both links are cut before either is remade, because an output that is still connected would
    // be refused. The same nodes then sit on exchanged ports, which must change the hash.
    Playable::DisconnectInput(root, 0);
    Playable::DisconnectInput(root, 1);
    ASSERT_TRUE(Playable::Connect(b, root, 0, 0));
    ASSERT_TRUE(Playable::Connect(a, root, 0, 1));
    Visited(root, false, &swapped);
    EXPECT_NE(first, swapped);

    // The walk also works with no callback set, and one main-thread node among the inputs is
    // enough to clear the flag.
    PlayableVisitor visitor;
    b->mainThreadOnly = true;
    VisitPlayableTree(visitor, nullptr, root);
    EXPECT_FALSE(visitor.allOffMainThread);
}

TEST(PlayableGraph, UniqueIdsCountUp)
{
    // Other tests may have drawn ids already, so the check is relative to the first one drawn
    // here.
    const int first = GeneratePlayableUniqueId();
    EXPECT_GE(first, 1);
    EXPECT_EQ(GeneratePlayableUniqueId(), first + 1);
}

TEST(PlayableGraph, NodesAreMadeGrownAndFreedOnManyThreadsAtOnce)
{
    // The pool is shared by the process, so the test compares with this starting point instead of
    // expecting zero.
    const PlayablePoolCounts before = GetPlayablePoolCounts();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            []
            {
                // The Graph dies at the end of each round, so every thread frees its nodes while
                // the others are still allocating.
                for (int round = 0; round < 100; ++round)
                {
                    // Nine inputs take the mixer through classes 0, 1 and 2.
                    Graph graph;
                    Playable* mixer = graph.Add();
                    for (int i = 0; i < 9; ++i)
                        Playable::Connect(graph.Add(), mixer, 0, -1);
                }
            });
    // Refills from this thread while the workers are taking records, so both sides run against
    // each other.
    for (int i = 0; i < 20; ++i)
        RefillPlayableConnectionPool();
    for (std::thread& thread : threads)
        thread.join();
    const PlayablePoolCounts after = GetPlayablePoolCounts();
    for (int c = 0; c < 5; ++c)
    {
        // Each of the five size classes must be back at its starting number, including the smaller
        // records a growing mixer left behind.
        EXPECT_EQ(after.handedOut[c], before.handedOut[c]) << c;
        EXPECT_GE(after.created[c], after.handedOut[c]) << c;
    }
}

TEST(DirectorRequestQueue, TakesTheLastPushedFirst)
{
    DirectorRequestQueue queue;
    int a = 0, b = 0, c = 0;
    for (int* target : {&a, &b, &c})
        queue.Push(target);
    // Pushed as a, b, c and returned as c, b, a. Taking also empties the queue, so the second call
    // finds nothing.
    EXPECT_EQ(queue.TakeAll(), (std::vector<void*>{&c, &b, &a}));
    EXPECT_TRUE(queue.TakeAll().empty());
}

TEST(DirectorRequestQueue, PushesFromManyThreadsAreTakenOnceEach)
{
    constexpr int kThreads = 4, kPushes = 500;
    // Sized once and never resized, so the addresses pushed by the threads stay valid and
    // distinct.
    std::vector<int> targets(kThreads * kPushes);
    DirectorRequestQueue queue;
    std::atomic<int> running{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < kPushes; ++i)
                    queue.Push(&targets[size_t(t * kPushes + i)]);
                // Counted down after the thread's last push, so the loop below keeps taking while
                // any thread may still add something.
                running.fetch_sub(1);
            });
    std::vector<void*> taken;
    while (running.load() > 0)
        for (void* target : queue.TakeAll())
            taken.push_back(target);
    for (std::thread& thread : threads)
        thread.join();
    // Collects what was pushed between the last take in the loop and the end of the threads.
    for (void* target : queue.TakeAll())
        taken.push_back(target);
    EXPECT_EQ(taken.size(), targets.size());
    // The size check shows that none of the 2000 pushes was lost or added; the set, which drops
    // duplicates, shows that none was taken twice.
    EXPECT_EQ(std::set<void*>(taken.begin(), taken.end()).size(), targets.size());
}
