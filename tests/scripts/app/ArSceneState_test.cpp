// The scene controller: the screenshot's PNG written under the persistent
// data path and handed to the album (a refusal reported), distinct names
// for screenshots within one second, the zoom's limits and easing, the jump
// near the end that never seeks before 0, the indicators, and the way back
// to the application.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "scripts/app/ArSceneState.h"
#include "tests/scripts/app/AppTestSupport.h"

namespace AppScripts::Testing
{
namespace
{
namespace fs = std::filesystem;

// The controller's host over a temporary folder of the test's own.
class FolderScene : public SceneControllerHost
{
public:
    // Each test has its own scene and so its own folder, removed with its contents when the scene
    // is destroyed, also after failed checks.
    FolderScene() : folder(MakeTemporaryFolder("ar-scene")) {}
    ~FolderScene() override { fs::remove_all(folder); }
    bool Alive(Object* object) override { return objects.Alive(object); }
    void SetActive(Object* gameObject, bool on) override { active[gameObject] = on; }
    std::vector<uint8_t> CaptureScreenPng() override { return png; }
    std::string PersistentDataPath() override { return folder; }
    bool DirectoryExists(const std::string& path) override { return fs::is_directory(path); }
    // create_directories is true only when it made something; for a folder that already exists it
    // returns false, so that false alone does not mean an error.
    bool CreateDirectory(const std::string& path) override { return fs::create_directories(path); }
    bool FileExists(const std::string& path) override { return fs::exists(path); }
    bool WriteAllBytes(const std::string& path, const std::vector<uint8_t>& bytes) override
    {
        // Truncating means a second write to the same path replaces the first, so distinct names
        // are up to the controller.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A file that could not be opened leaves the stream failed, the write does nothing, and
        // the result is false.
        return static_cast<bool>(out);
    }
    LocalTime Now() override { return now; }

    std::string folder;
    FakeObjects objects;
    std::map<Object*, bool> active;
    // A 1 x 1 PNG's bytes, as the engine's encoder gives them.
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // The clock stands still until a test moves it. The small fields show the zero padding in file
    // names: 9, 5, 7 and 42 become 090507_042.
    LocalTime now{2026, 12, 19, 9, 5, 7, 42};
};

// A missing file reads as empty, so comparing with a non-empty picture also proves that the file
// exists.
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ArSceneStateTest : public AppScriptsTest
{
protected:
    void SetUp() override
    {
        AppScriptsTest::SetUp();
        // The target scale is static and the zoom test changes it, so it starts at 1 for each
        // test.
        TargetZoom::targetScale = 1.0f;
    }
    FolderScene host;
    ArSceneState controller{host};
};

TEST_F(ArSceneStateTest, AScreenshotIsWrittenAsPngAndHandedToTheAlbum)
{
    const std::string path = controller.SaveScreenshot();
    EXPECT_EQ(path, host.folder + "/Screenshots/Screenshot_20261219_090507_042.png");
    EXPECT_EQ(ReadFile(path), host.png);
    // Stops the test here when the album got nothing, because the next line indexes the first
    // entry.
    ASSERT_EQ(Plugin().albumPaths.size(), 1u);
    EXPECT_EQ(Utf8(Plugin().albumPaths[0]), path);
    EXPECT_TRUE(log.Errors().empty());
}

// The first name is already taken when the second is asked for at the same millisecond, so "_2" is
// added. One millisecond later the plain name is free again and gets no suffix.
TEST_F(ArSceneStateTest, ScreenshotsAtTheSameMomentGetDistinctNames)
{
    const std::string first = controller.SaveScreenshot();
    const std::string second = controller.SaveScreenshot();
    host.now.millisecond = 43;
    const std::string third = controller.SaveScreenshot();
    EXPECT_NE(first, second);
    EXPECT_EQ(second, host.folder + "/Screenshots/Screenshot_20261219_090507_042_2.png");
    EXPECT_EQ(third, host.folder + "/Screenshots/Screenshot_20261219_090507_043.png");
    // Three files on disk show that no screenshot overwrote another.
    EXPECT_EQ(std::distance(fs::directory_iterator(host.folder + "/Screenshots"), fs::directory_iterator()), 3);
}

TEST_F(ArSceneStateTest, AnAlbumThatRefusesThePictureIsReported)
{
    // The refusal comes after the file is written, so the path is still returned and only an error
    // line tells of the album.
    Plugin().albumAccepts = false;
    const std::string path = controller.SaveScreenshot();
    EXPECT_TRUE(fs::exists(path)) << "the file stays";
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("album"), std::string::npos);
}

TEST_F(ArSceneStateTest, AScreenThatCannotBeReadWritesNothing)
{
    // No bytes stand for a failed capture. The controller gives up before it creates the folder,
    // so neither an empty file nor an empty folder is left behind.
    host.png.clear();
    EXPECT_EQ(controller.SaveScreenshot(), "");
    EXPECT_FALSE(fs::exists(host.folder + "/Screenshots"));
    EXPECT_TRUE(Plugin().albumPaths.empty());
}

TEST_F(ArSceneStateTest, ZoomStaysWithinItsLimitsAndEasesTheScale)
{
    // Close enough to the limit that one step reaches it; the second ZoomIn shows that the value
    // then stays. 0.6 does the same for the lower limit.
    TargetZoom::targetScale = 2.45f;
    controller.ZoomIn();
    EXPECT_FLOAT_EQ(TargetZoom::targetScale, 2.5f);
    controller.ZoomIn();
    EXPECT_FLOAT_EQ(TargetZoom::targetScale, 2.5f);
    TargetZoom::targetScale = 0.6f;
    controller.ZoomOut();
    EXPECT_FLOAT_EQ(TargetZoom::targetScale, 0.5f);
    controller.ZoomOut();
    EXPECT_FLOAT_EQ(TargetZoom::targetScale, 0.5f);

    struct Scale : TransformHost
    {
        Vector3 GetLocalScale() override { return value; }
        void SetLocalScale(Vector3 v) override { value = v; }
        Vector3 value{1, 1, 1};
    } scale;
    // The zoom object eases one transform, while the scale it aims for is the static that the
    // controller's ZoomIn and ZoomOut change.
    TargetZoom zoom(scale);
    TargetZoom::targetScale = 2.0f;
    zoom.Update(0.05f); // halfway: 1 + (2 - 1) * 0.5
    EXPECT_FLOAT_EQ(scale.value.x, 1.5f);
    EXPECT_FLOAT_EQ(scale.value.z, 1.5f);
    // 0.05 s closed half the gap, so at that rate 0.5 s is a factor of 5 and would overshoot to
    // 1.5 + 0.5 * 5 = 4. Clamped to 1, it lands on 2.
    zoom.Update(0.5f); // the factor clamps to 1
    EXPECT_FLOAT_EQ(scale.value.y, 2.0f);
}

// Brings a real player to the playing state over the scripted plugin, so that the controller's
// calls can be read from the plugin's records.
class PlayingControllerTest : public ArSceneStateTest
{
protected:
    void SetUp() override
    {
        ArSceneStateTest::SetUp();
        player.Start();
        player.Load("clip.mp4");
        player.Update();
        // The slot is made to report a ready, playing 64 x 64 clip by hand. The player learns of
        // it only in the Update that follows.
        ScriptedSlot& slot = Plugin().slots[0];
        slot.ready = slot.playing = true;
        slot.width = 64;
        slot.height = 64;
        player.Update();
        controller.videoPlayback = &player;
    }
    FakeVideoScene scene;
    TargetVideoPlayback player{scene};
};

TEST_F(PlayingControllerTest, SkippingNearTheEndNeverSeeksBeforeTheStart)
{
    // The target is 0.2 s before the end: 10 gives 9.8 and 0.2 gives 0. At 0.15 the difference
    // would be -0.05, which is raised to 0.
    const std::pair<float, const char*> cases[] = {
        {10.0f, "SeekTo 0 9.8"}, {0.2f, "SeekTo 0 0"}, {0.15f, "SeekTo 0 0"}};
    for (const auto& [duration, seek] : cases)
    {
        Plugin().slots[0].duration = duration;
        // Drops the calls of the previous round, so that the comparison holds exactly one seek.
        Plugin().calls.clear();
        controller.SkipToNearEnd();
        EXPECT_EQ(Plugin().calls, std::vector<std::string>{seek}) << duration;
    }
    player.Pause();
    Plugin().calls.clear();
    controller.SkipToNearEnd();
    EXPECT_TRUE(Plugin().calls.empty()) << "only while playing";
}

TEST_F(PlayingControllerTest, TheIndicatorsShowPlayingAndPausedOrFinished)
{
    Object* playing = host.objects.Make("playing");
    Object* paused = host.objects.Make("paused");
    controller.playingIndicator = playing;
    controller.pausedIndicator = paused;
    struct Case
    {
        VideoState state;
        bool playing, paused;
    };
    // The order matters: NotReady comes after Finished, so the paused indicator must be actively
    // switched off and cannot pass merely because it was never on.
    const Case cases[] = {{VideoState::Playing, true, false},  {VideoState::Paused, false, true},
                          {VideoState::Finished, false, true}, {VideoState::NotReady, false, false},
                          {VideoState::Ready, false, false},   {VideoState::Stopped, false, false}};
    for (const Case& c : cases)
    {
        // The state is set directly, without the plugin, so that states hard to reach by playing
        // are covered too.
        player.state = c.state;
        controller.Update();
        EXPECT_EQ(host.active[playing], c.playing) << static_cast<int>(c.state);
        EXPECT_EQ(host.active[paused], c.paused) << static_cast<int>(c.state);
    }
}

TEST_F(ArSceneStateTest, BackToTheApplicationHidesTheEngineWindow)
{
    controller.Awake();
    // Awake publishes the controller through the static pointer by which other scripts reach it.
    EXPECT_EQ(ArSceneState::Instance, &controller);
    controller.BackToApp();
    EXPECT_EQ(Plugin().hideWindowCalls, 1);
    controller.NativeBridgeCheck();
    EXPECT_EQ(Plugin().passThroughCalls, 1);
    controller.SetStopVideoOnFound(true);
    EXPECT_TRUE(ArSceneState::StopVideoOnFound);
    // The flag is static, so it is put back for the tests that follow.
    controller.SetStopVideoOnFound(false);
}
}
}
