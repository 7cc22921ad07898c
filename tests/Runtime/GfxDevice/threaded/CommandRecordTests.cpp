// The threaded device's command records, group by group: each written with
// PutCommand comes back from GetCommand byte for byte behind its id, and
// leaves the stream where the next command starts; every id belongs to one
// group only, so one handler runs it.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <new>
#include <set>
#include <type_traits>
#include <utility>

#include "Runtime/Core/Threads/ThreadedRingBuffer.h"
#include "Runtime/GfxDevice/threaded/CommandRecords.h"
#include "Runtime/GfxDevice/threaded/CommandStreamIO.h"

namespace
{
using namespace gfxstream;

constexpr uint32_t kNextCommand = 0xC0FFEEu;

// Every byte of a record is known: pointers and counts alike are only
// carried, never followed, on the way through the stream.
void FillPattern(uint8_t* bytes, size_t size, uint8_t seed)
{
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7);
}

template <class Command>
Command Sample(uint8_t seed)
{
    Command command{};
    uint8_t bytes[sizeof(Command)];
    FillPattern(bytes, sizeof(Command), seed);
    memcpy(static_cast<void*>(&command), bytes, sizeof(Command));
    return command;
}

// Written after a lone word, so a record of 8-byte values has to find its
// own start; read back the way the worker reads it, into storage that holds
// the same pattern, so the padding a copy may skip compares equal too.
template <class Command>
void ExpectRoundTrip(uint8_t seed)
{
    uint8_t pattern[sizeof(Command)];
    FillPattern(pattern, sizeof(Command), seed);
    Command sent{};
    memcpy(static_cast<void*>(&sent), pattern, sizeof(Command));
    ThreadedRingBuffer stream(ThreadedRingBuffer::kModeThreaded, 4096);
    PutWord(stream, uint32_t(1));
    PutCommand(stream, sent);
    PutWord(stream, kNextCommand);
    stream.SubmitWriteData();

    EXPECT_EQ(GetWord<uint32_t>(stream), 1u);
    EXPECT_EQ(GetWord<uint32_t>(stream), uint32_t(Command::kId));
    alignas(Command) uint8_t received[sizeof(Command)];
    memcpy(received, pattern, sizeof(Command));
    new (received) Command(GetCommand<Command>(stream));
    if constexpr (!std::is_empty_v<Command>)
    {
        EXPECT_EQ(memcmp(received, pattern, sizeof(Command)), 0) << "command " << Command::kId;
    }
    EXPECT_EQ(GetWord<uint32_t>(stream), kNextCommand) << "command " << Command::kId;
}

template <class... Commands>
std::set<uint32_t> RoundTripGroup(CommandGroup<Commands...>*)
{
    uint8_t seed = 1;
    (ExpectRoundTrip<Commands>(seed++), ...);
    const std::set<uint32_t> ids{uint32_t(Commands::kId)...};
    EXPECT_EQ(ids.size(), sizeof...(Commands)) << "an id listed twice in a group";
    return ids;
}

template <class Group>
std::set<uint32_t> RoundTrip()
{
    return RoundTripGroup(static_cast<Group*>(nullptr));
}

TEST(CommandRecordTest, RenderStateRecordsRoundTrip)
{
    RoundTrip<RenderStateCommands>();
}

TEST(CommandRecordTest, TransformRecordsRoundTrip)
{
    RoundTrip<TransformCommands>();
}

TEST(CommandRecordTest, ProgramRecordsRoundTrip)
{
    RoundTrip<ProgramCommands>();
}

TEST(CommandRecordTest, StatsRecordsRoundTrip)
{
    RoundTrip<StatsCommands>();
}

TEST(CommandRecordTest, SharedDataRecordsRoundTrip)
{
    RoundTrip<SharedDataCommands>();
}

TEST(CommandRecordTest, SurfaceRecordsRoundTrip)
{
    RoundTrip<SurfaceCommands>();
}

TEST(CommandRecordTest, TextureRecordsRoundTrip)
{
    RoundTrip<TextureCommands>();
}

TEST(CommandRecordTest, FrameRecordsRoundTrip)
{
    RoundTrip<FrameCommands>();
}

TEST(CommandRecordTest, ImmediateRecordsRoundTrip)
{
    RoundTrip<ImmediateCommands>();
}

TEST(CommandRecordTest, BufferRecordsRoundTrip)
{
    RoundTrip<BufferCommands>();
}

TEST(CommandRecordTest, DisplayListRecordsRoundTrip)
{
    RoundTrip<DisplayListCommands>();
}

TEST(CommandRecordTest, ComputeRecordsRoundTrip)
{
    RoundTrip<ComputeCommands>();
}

TEST(CommandRecordTest, GeometryRecordsRoundTrip)
{
    RoundTrip<GeometryCommands>();
}

TEST(CommandRecordTest, EveryIdBelongsToOneGroup)
{
    const std::set<uint32_t> groups[] = {
        RoundTrip<RenderStateCommands>(), RoundTrip<TransformCommands>(),   RoundTrip<ProgramCommands>(),
        RoundTrip<StatsCommands>(),       RoundTrip<SharedDataCommands>(),  RoundTrip<SurfaceCommands>(),
        RoundTrip<TextureCommands>(),     RoundTrip<FrameCommands>(),       RoundTrip<ImmediateCommands>(),
        RoundTrip<BufferCommands>(),      RoundTrip<DisplayListCommands>(), RoundTrip<ComputeCommands>(),
        RoundTrip<GeometryCommands>(),
    };
    static_assert(std::size(groups) == CommandGroups::kCount, "every group listed here");
    std::set<uint32_t> all;
    size_t total = 0;
    for (size_t g = 0; g < std::size(groups); ++g)
    {
        total += groups[g].size();
        all.insert(groups[g].begin(), groups[g].end());
        // The worker's look-up finds the handler of the group (in the same
        // order as here).
        for (uint32_t id : groups[g])
            EXPECT_EQ(CommandGroups::GroupOf(id), g + 1) << "command " << id;
    }
    EXPECT_EQ(all.size(), total) << "an id in two groups";
    // The ids that are never sent have no group, nor have ids out of the
    // range; the geometry-job and batching commands have theirs.
    for (uint32_t id : {10000u, 10002u, 10092u, 10107u, 10112u, 10118u, 10126u, 10148u, 10164u, 0u, 0xFFFFFFFFu})
    {
        EXPECT_EQ(all.count(id), 0u) << id;
        EXPECT_EQ(CommandGroups::GroupOf(id), 0u) << id;
    }
    for (uint32_t id : {10034u, 10035u, 10036u, 10037u, 10038u, 10040u, 10041u})
        EXPECT_NE(CommandGroups::GroupOf(id), 0u) << id;
}

// A record's tail comes after it, where the worker reads it.
TEST(CommandRecordTest, ATailFollowsItsRecord)
{
    ThreadedRingBuffer stream(ThreadedRingBuffer::kModeThreaded, 4096);
    const TextureBinding bindings[2] = {Sample<TextureBinding>(3), Sample<TextureBinding>(9)};
    PutCommand(stream, SetTexturesCmd{1, 2});
    PutRecord(stream, bindings, sizeof(bindings), false);
    PutCommand(stream, SetRenderSurfaceNameCmd{nullptr});
    PutName(stream, "surface");
    // The job tasks and the chunk after them start at 8 even after a word.
    const GeometryJobTask tasks[2] = {Sample<GeometryJobTask>(5), Sample<GeometryJobTask>(11)};
    const GeometryChunkTail chunk = Sample<GeometryChunkTail>(17);
    PutWord(stream, uint32_t(1));
    PutCommand(stream, ScheduleDynamicVBOGeometryJobsCmd{nullptr, 2});
    PutRecord(stream, tasks, sizeof(tasks), true);
    PutRecordOf(stream, chunk, true);
    PutWord(stream, kNextCommand);
    stream.SubmitWriteData();

    ASSERT_EQ(GetWord<uint32_t>(stream), uint32_t(SetTexturesCmd::kId));
    const SetTexturesCmd textures = GetCommand<SetTexturesCmd>(stream);
    EXPECT_EQ(textures.stage, 1);
    ASSERT_EQ(textures.count, 2);
    const void* read = GetRecord(stream, sizeof(TextureBinding) * 2, false);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(memcmp(read, bindings, sizeof(bindings)), 0);
    ASSERT_EQ(GetWord<uint32_t>(stream), uint32_t(SetRenderSurfaceNameCmd::kId));
    EXPECT_EQ(GetCommand<SetRenderSurfaceNameCmd>(stream).value, nullptr);
    dynamic_array<char> scratch;
    EXPECT_STREQ(GetName(stream, scratch), "surface");
    EXPECT_EQ(GetWord<uint32_t>(stream), 1u);
    ASSERT_EQ(GetWord<uint32_t>(stream), uint32_t(ScheduleDynamicVBOGeometryJobsCmd::kId));
    ASSERT_EQ(GetCommand<ScheduleDynamicVBOGeometryJobsCmd>(stream).count, 2);
    const void* readTasks = GetRecord(stream, sizeof(tasks), true);
    ASSERT_NE(readTasks, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(readTasks) % 8, 0u);
    EXPECT_EQ(memcmp(readTasks, tasks, sizeof(tasks)), 0);
    const GeometryChunkTail readChunk = GetRecordOf<GeometryChunkTail>(stream, true);
    EXPECT_EQ(readChunk.topology, chunk.topology);
    EXPECT_EQ(memcmp(&readChunk.chunk, &chunk.chunk, sizeof(chunk.chunk)), 0);
    EXPECT_EQ(GetWord<uint32_t>(stream), kNextCommand);
}
}

// The worker gives a command's room back at once after these ids only, by
// number: the ids the client may wait on the room of (draws, uploads,
// render-surface and state creation, immediate vertices, presents, fences).
TEST(CommandRecordTest, TheWorkerPublishesItsReadPositionAfterTheseIdsOnly)
{
    std::set<uint32_t> expected = {10004, 10027, 10030, 10034, 10036, 10037, 10070, 10080,
                                   10081, 10083, 10130, 10138, 10139, 10142, 10144};
    for (const auto& [first, last] :
         {std::pair{10009u, 10012u}, std::pair{10039u, 10042u}, std::pair{10050u, 10058u}, std::pair{10061u, 10067u},
          std::pair{10073u, 10078u}, std::pair{10101u, 10104u}, std::pair{10113u, 10115u}})
        for (uint32_t id = first; id <= last; ++id)
            expected.insert(id);
    std::set<uint32_t> publishing;
    for (uint32_t id = kGfxCmd_First - 1; id <= kGfxCmd_First + kGfxCmd_Count; ++id)
        if (PublishingCommands::Has(id))
            publishing.insert(id);
    EXPECT_EQ(expected, publishing);
}
