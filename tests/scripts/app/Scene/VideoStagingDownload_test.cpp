// The AR scene's player staging a video from a URL served on the loopback
// interface, in the booted level with its persistent data folder in a
// sandbox of the test's own: the enumerator StageFromUrl returns, started
// on the player through the engine's coroutine scheduler, yields the
// engine's request, writes the downloaded bytes into the staging folder
// under the URL's last segment and hands the file's URL to the plugin; a
// failed request writes and loads nothing. A streaming asset not staged
// yet is read from the data folder's Raw by the engine's request, copied
// beside the staging folder and loaded; a missing one logs the request's
// error. One start of the player a process.
#include "tests/scripts/app/Scene/VideoStagingFixture.h"
#include "tests/scripts/engine/Web/WebTestServer.h"

namespace AppScripts::Testing
{
namespace
{
TEST_F(VideoStagingLevelTest, ADownloadIsStagedAndItsFileUrlHandedToThePlugin)
{
    using namespace KovexEngine;
    TargetVideoPlaybackObject* player = StartedPlayer();
    ASSERT_NE(player, nullptr);
    const std::string persistent = PersistentPath();
    webtest::TestServer server;
    const std::string staged = persistent + "/StagedVideos/data";
    const size_t loadsBefore = Loads().size();

    AppTestLog log;
    ZarvikObject* staging = CallStaging(player, "StageFromUrl", server.url("/data").c_str());
    ASSERT_NE(staging, nullptr);
    MonoBehaviour_StartCoroutine(player, staging, nullptr);
    EXPECT_FALSE(std::filesystem::exists(staged)) << "written once the request is done";
    ASSERT_TRUE(webtest::RunMainLoopUntil(
        [&]
        {
            RunFrames(1);
            return Loads().size() > loadsBefore;
        }));
    EXPECT_EQ(readFile(staged), webtest::Body());
    EXPECT_EQ(Loads().back(), "Load " + std::to_string(PlaybackOf(player).slot) + " file://" + staged);
    EXPECT_TRUE(log.Errors().empty());

    // A failed request: logged, nothing written or loaded.
    ZarvikObject* missing = CallStaging(player, "StageFromUrl", server.url("/missing").c_str());
    MonoBehaviour_StartCoroutine(player, missing, nullptr);
    ASSERT_TRUE(webtest::RunMainLoopUntil(
        [&]
        {
            RunFrames(1);
            return !log.Errors().empty();
        }));
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"not found"});
    EXPECT_FALSE(std::filesystem::exists(persistent + "/StagedVideos/missing"));
    EXPECT_EQ(Loads().size(), loadsBefore + 1);

    // A streaming asset not staged yet: read from the data folder's Raw.
    const std::string raw = zarvik::Utf8Of(Application_get_streamingAssetsPath(nullptr, nullptr));
    std::filesystem::create_directories(raw);
    std::ofstream(raw + "/clip.mp4", std::ios::binary) << "raw clip bytes";
    ZarvikObject* asset = CallStaging(player, "StageFromStreamingAssets", "clip.mp4");
    MonoBehaviour_StartCoroutine(player, asset, nullptr);
    ASSERT_TRUE(webtest::RunMainLoopUntil(
        [&]
        {
            RunFrames(1);
            return Loads().size() > loadsBefore + 1 || log.Errors().size() > 1;
        }));
    EXPECT_EQ(log.Errors().size(), 1u) << log.Errors().back();
    EXPECT_EQ(readFile(persistent + "/clip.mp4"), "raw clip bytes");
    EXPECT_EQ(Loads().back(),
              "Load " + std::to_string(PlaybackOf(player).slot) + " file://" + persistent + "/clip.mp4");

    // Missing from Raw: the request's error is logged, nothing is written.
    ZarvikObject* absent = CallStaging(player, "StageFromStreamingAssets", "absent.mp4");
    MonoBehaviour_StartCoroutine(player, absent, nullptr);
    ASSERT_TRUE(webtest::RunMainLoopUntil(
        [&]
        {
            RunFrames(1);
            return log.Errors().size() > 1;
        }));
    EXPECT_EQ(log.Errors().back(), "The requested URL was not found on this server.");
    EXPECT_FALSE(std::filesystem::exists(persistent + "/absent.mp4"));
    EXPECT_EQ(Loads().size(), loadsBefore + 2);
    webtest::DrainMainQueue();
}
}
}
