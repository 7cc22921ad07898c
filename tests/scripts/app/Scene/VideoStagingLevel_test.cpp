// The AR scene's player staging videos as scripts reach it, in the booted
// level with its persistent data folder in a sandbox of the test's own:
// the enumerator StageFromStreamingAssets returns, started on the player
// through the engine's coroutine scheduler, hands a copy already staged to
// the plugin as a file URL without a request; a name that would leave the
// data folder is refused; Reset raises NotSupportedException; the static
// DeleteStagedVideos removes the staging folder and leaves the copies of
// streaming assets beside it. One start of the player a process.
#include "tests/scripts/app/Scene/VideoStagingFixture.h"

namespace AppScripts::Testing
{
namespace
{
namespace fs = std::filesystem;

TEST_F(VideoStagingLevelTest, StreamingAssetsStagedLoadRefusedNamesResetAndDeletion)
{
    using namespace KovexEngine;
    TargetVideoPlaybackObject* player = StartedPlayer();
    ASSERT_NE(player, nullptr);
    const std::string persistent = PersistentPath();
    std::ofstream(persistent + "/clip.mp4") << "staged";

    // An already staged copy: loaded in the coroutine's first step.
    AppTestLog log;
    ZarvikObject* staging = CallStaging(player, "StageFromStreamingAssets", "  clip.mp4 ");
    ASSERT_NE(staging, nullptr);
    EXPECT_NE(ZarvikIsInst(staging, zarvik::corlib().ienumerator), nullptr);
    const size_t loadsBefore = Loads().size();
    MonoBehaviour_StartCoroutine(player, staging, nullptr);
    RunFrames(2);
    const std::vector<std::string> loads = Loads();
    ASSERT_EQ(loads.size(), loadsBefore + 1);
    EXPECT_EQ(loads.back(), "Load " + std::to_string(PlaybackOf(player).slot) + " file://" + persistent + "/clip.mp4");
    EXPECT_TRUE(log.Errors().empty());

    // A name that would leave the data folder: refused, nothing loaded.
    ZarvikObject* outside = CallStaging(player, "StageFromStreamingAssets", "../clip.mp4");
    MonoBehaviour_StartCoroutine(player, outside, nullptr);
    RunFrames(2);
    EXPECT_EQ(Loads().size(), loadsBefore + 1);
    EXPECT_EQ(log.Errors(),
              std::vector<std::string>{"refused to stage a streaming asset outside the data folder: ../clip.mp4"});

    // Reset is not supported.
    const ZarvikMethod* reset = zarvik_class_get_method_from_name(zarvik::corlib().ienumerator, "Reset", 0);
    ZarvikException* thrown = nullptr;
    zarvik_runtime_invoke(zarvik_object_get_virtual_method(staging, reset), staging, nullptr, &thrown);
    ASSERT_NE(thrown, nullptr);
    EXPECT_EQ(ExceptionText(thrown), "NotSupportedException: Specified method is not supported.");

    // Disposed before its first step: finished, nothing loaded.
    ZarvikObject* disposed = CallStaging(player, "StageFromStreamingAssets", "clip.mp4");
    const ZarvikMethod* dispose = zarvik_class_get_method_from_name(zarvik::corlib().idisposable, "Dispose", 0);
    const ZarvikMethod* moveNext = zarvik_class_get_method_from_name(zarvik::corlib().ienumerator, "MoveNext", 0);
    thrown = nullptr;
    zarvik_runtime_invoke(zarvik_object_get_virtual_method(disposed, dispose), disposed, nullptr, &thrown);
    ZarvikObject* more =
        zarvik_runtime_invoke(zarvik_object_get_virtual_method(disposed, moveNext), disposed, nullptr, &thrown);
    EXPECT_EQ(thrown, nullptr);
    EXPECT_FALSE(*static_cast<bool*>(zarvik_object_unbox(more)));
    EXPECT_EQ(Loads().size(), loadsBefore + 1);

    // The staging folder goes; the streaming assets' copies stay.
    fs::create_directories(persistent + "/StagedVideos/inner");
    std::ofstream(persistent + "/StagedVideos/song.mp4") << "download";
    std::ofstream(persistent + "/StagedVideos/inner/other.mp4") << "download";
    const ZarvikMethod* deletion =
        zarvik_class_get_method_from_name(TargetVideoPlaybackObject::zarvik_class, "DeleteStagedVideos", 0);
    ASSERT_NE(deletion, nullptr);
    zarvik_runtime_invoke(deletion, nullptr, nullptr, &thrown);
    EXPECT_FALSE(fs::exists(persistent + "/StagedVideos"));
    EXPECT_TRUE(fs::is_regular_file(persistent + "/clip.mp4"));
    zarvik_runtime_invoke(deletion, nullptr, nullptr, &thrown); // no folder: nothing
    EXPECT_TRUE(fs::is_regular_file(persistent + "/clip.mp4"));
}
}
}
