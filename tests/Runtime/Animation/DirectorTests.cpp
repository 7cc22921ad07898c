/*
 * Drives playable graphs through the director and the player loop's hooks, and records what runs.
 * Time is advanced first, then a stage hook prepares and processes the graphs of that stage.
 * Stopped or destroyed graphs stay listed until a removal pass, so tests end with one to leave
 * nothing for the next. The log is shared by all recording playables and is cleared before each
 * sequence under test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Animation/Director.h"
#include "Runtime/Animation/LegacyAnimation.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/Serialize/TypeTreeTestSupport.h"

namespace
{
std::vector<std::string>& DirectorLog()
{
    static std::vector<std::string> log;
    return log;
}

class RecordingPlayable : public Playable
{
public:
    explicit RecordingPlayable(const char* name) : m_Name(name) {}
    void PrepareFrame(const DirectorFrameData& frame) override
    {
        DirectorLog().push_back("prepare " + m_Name + " " + std::to_string(frame.frameID));
    }
    void ProcessFrame(int, const DirectorFrameData& frame, void*) override
    {
        DirectorLog().push_back("process " + m_Name + " " + std::to_string(frame.frameID));
    }

private:
    std::string m_Name;
};

class RecordingPlayer : public DirectorPlayer
{
public:
    RecordingPlayer() : DirectorPlayer(MemLabel::BaseObject) {}
    int GetClassID() const override { return kClassBehaviour; }
    void OnGraphTopologyChanged(DirectorFrame*, Playable*, int) override { ++topologyChanges; }
    int topologyChanges = 0;
};

// Going through the player loop, instead of calling the director, also tests that the director's
// hooks are registered.
void RunStageHook(int hook)
{
    CallPlayerLoopHook(hook, 0);
}
}

TEST(Director, PlayerGraphIsPreparedThenProcessedAtItsStageEachFrame)
{
    ASSERT_NE(GetDirectorManager(), nullptr);
    DirectorLog().clear();
    RecordingPlayable root("root"), input("input"), silent("silent");
    ASSERT_TRUE(Playable::Connect(&input, &root, 0, -1));
    ASSERT_TRUE(Playable::Connect(&silent, &root, 0, -1));
    // Connecting with -1 takes the next input slot, so "silent" is input 1. With weight 0 it must
    // be neither prepared nor processed.
    Playable::SetInputWeight(&root, 1, 0);
    RecordingPlayer player;
    player.Play(&root);
    EXPECT_EQ(root.GetOutput(0).playable, kPlayerMarker);
    DirectorLog().clear();

    for (int frame = 1; frame <= 2; ++frame)
    {
        GetDirectorManager()->AdvanceFrameTime(0.5f, 0.5f, 1);
        RunStageHook(kDirectorBeforeAnimationHook); // another stage: nothing
        RunStageHook(kDirectorUpdateHook);
        const std::string id = std::to_string(frame);
        // The whole graph is prepared, from the root to its inputs, before any node is processed.
        // The frame number rises by one with each time advance.
        EXPECT_EQ(DirectorLog(), (std::vector<std::string>{"prepare root " + id, "prepare input " + id,
                                                           "process root " + id, "process input " + id}));
        DirectorLog().clear();
    }
    EXPECT_DOUBLE_EQ(player.GetTime(), 1.0);
    // Connections made before Play are part of the first graph and do not count as a change.
    EXPECT_EQ(player.topologyChanges, 0);

    // A new input under the root: flagged and told once.
    RecordingPlayable late("late");
    ASSERT_TRUE(Playable::Connect(&late, &root, 0, -1));
    GetDirectorManager()->AdvanceFrameTime(0.5f, 0.5f, 1);
    RunStageHook(kDirectorUpdateHook);
    // The first run after the connection raises the flag. The hook then runs again without a time
    // advance, and the count of 1 shows the player was not told twice.
    EXPECT_EQ(player.GetGraph()->GetFrame().flags, 1u);
    RunStageHook(kDirectorUpdateHook);
    EXPECT_EQ(player.topologyChanges, 1);

    player.Stop();
    EXPECT_EQ(GetDirectorManager()->GetGraphCount(false), 1u); // until the next stage point
    RunStageHook(kDirectorLateUpdateHook);
    EXPECT_EQ(GetDirectorManager()->GetGraphCount(false), 0u);
    DirectorLog().clear();
    RunStageHook(kDirectorUpdateHook);
    EXPECT_TRUE(DirectorLog().empty());
}

TEST(Director, FixedStageGraphsAdvanceByTheFixedStepAndManualOnesNever)
{
    RecordingPlayable fixedRoot("fixed"), manualRoot("manual");
    RecordingPlayer player;
    auto* fixed = KOVEX_NEW_ALIGNED(DirectorGraph, MemLabel::Director, 16)();
    fixed->SetUpdateStage(kStageFixedUpdate);
    fixed->Bind(&fixedRoot, &player, -1);
    fixed->Start();
    auto* manual = KOVEX_NEW_ALIGNED(DirectorGraph, MemLabel::Director, 16)();
    manual->SetTimeUpdateMode(kDirectorManualTime);
    manual->Bind(&manualRoot, &player, -1);
    manual->Start();
    // The argument picks the list of fixed-step graphs or of frame graphs. The manual graph is in
    // neither, so no time advance reaches it.
    EXPECT_EQ(GetDirectorManager()->GetGraphCount(true), 1u);
    EXPECT_EQ(GetDirectorManager()->GetGraphCount(false), 0u);
    for (int step = 0; step < 3; ++step)
        GetDirectorManager()->AdvanceFixedTime(0.02f, 1);
    GetDirectorManager()->AdvanceFrameTime(0.5f, 0.5f, 1);
    // Three steps of 0.02 make 0.06; the frame advance of 0.5 must not be added.
    EXPECT_NEAR(fixed->GetTime(), 0.06, 1e-6);
    EXPECT_EQ(fixed->GetFrame().frameID, 3);
    EXPECT_EQ(manual->GetTime(), 0.0);
    manual->SetTime(4.0);
    EXPECT_EQ(manual->GetTime(), 4.0);
    fixed->Destroy();
    manual->Destroy();
    GetDirectorManager()->ProcessGraphRemovals();
    EXPECT_EQ(GetDirectorManager()->GetGraphCount(true), 0u);
}

TEST(Director, BindingNothingLeavesAGraphThatDoesNothing)
{
    RecordingPlayer player;
    LogCapture log;
    player.Play(nullptr);
    EXPECT_TRUE(log.Contains("The playable you are trying to bind is null."));
    DirectorLog().clear();
    RunStageHook(kDirectorUpdateHook);
    EXPECT_TRUE(DirectorLog().empty());
    // Play made a graph even for null, so it is stopped and removed like any other.
    player.Stop();
    GetDirectorManager()->ProcessGraphRemovals();
}

TEST(Director, APlayerStoresOnlyItsBehaviourFieldsUnderItsOwnName)
{
    RecordingPlayer player;
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0);
    // The qualified name calls DirectorPlayer's own version without virtual dispatch.
    player.DirectorPlayer::VirtualRedirectTransfer(transfer);
    const std::vector<TypeTreeRow> rows = DescribeTree(tree);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].type, "DirectorPlayer");
    std::vector<std::string> fields;
    for (const TypeTreeRow& row : rows)
        if (row.depth == 1)
            fields.push_back(row.name);
    EXPECT_EQ(fields, (std::vector<std::string>{"m_GameObject", "m_Enabled"}));
}

TEST(Director, TheDirectorOutlivesTheAnimationClassesAndFreesThePooledRecordsWhenItGoes)
{
    // Made by the engine's init pass, not with the animation classes.
    ASSERT_NE(GetDirectorManager(), nullptr);
    Animation::CleanupClass();
    EXPECT_NE(GetDirectorManager(), nullptr);
    // Restores the animation classes for the tests that follow.
    Animation::InitializeClass();

    // A node with three inputs moves to a class-1 record; released, the
    // records return to the pool, which the refill then grows.
    {
        std::vector<std::unique_ptr<RecordingPlayable>> nodes;
        nodes.push_back(std::make_unique<RecordingPlayable>("mixer"));
        for (int i = 0; i < 3; ++i)
        {
            nodes.push_back(std::make_unique<RecordingPlayable>("input"));
            ASSERT_TRUE(Playable::Connect(nodes.back().get(), nodes[0].get(), 0, -1));
        }
    }
    RefillPlayableConnectionPool();
    const PlayablePoolCounts pooled = GetPlayablePoolCounts();
    // More created than handed out means idle records exist, so the final comparison has something
    // to detect.
    ASSERT_GT(pooled.created[0], pooled.handedOut[0]);
    DestroyDirectorManager();
    // Counted before a new manager exists, so nothing it does can alter the numbers. Equal counts
    // then mean that every idle record was freed and only those still in use remain.
    const PlayablePoolCounts afterShutDown = GetPlayablePoolCounts();
    CreateDirectorManager();
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(afterShutDown.created[c], afterShutDown.handedOut[c]) << c;
}
