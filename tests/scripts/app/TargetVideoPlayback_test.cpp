// The player's state machine over a scripted plugin: loading at the next
// update, ready with its callbacks and autoplay, the frame texture wrapped
// and handed to the target, the quad fitted to the video, the end, stop and
// play from the start, pause held through the poll, suspension, and a file
// URL whose file is missing reported instead of waiting for ever.
#include <gtest/gtest.h>

#include <limits>

#include "tests/scripts/app/AppTestSupport.h"

namespace AppScripts::Testing
{
namespace
{
// Awake and Start have already run on `player` when a test body begins, so it holds its plugin
// slot and has a target with both a mesh and a renderer. Tests then alternate between writing the
// slot's fields, as the plugin would, and calling Update, which is where the player notices them.
class TargetVideoPlaybackTest : public AppScriptsTest
{
protected:
    void SetUp() override
    {
        AppScriptsTest::SetUp();
        surface = scene.objects.Make("surface");
        scene.surfaces[surface].hasMesh = true;
        scene.surfaces[surface].hasRenderer = true;
        player.videoTarget = surface;
        player.Awake();
        player.Start();
    }
    // The cast turns a slot of -1 into a huge index, so this may be called only while the player
    // holds a slot, not after OnDestroy.
    ScriptedSlot& Slot() { return Plugin().slots[static_cast<size_t>(player.slot)]; }
    // The plugin has the video ready with a size and a frame.
    void VideoArrives(int32_t width = 640, int32_t height = 360)
    {
        // `playing` is left alone on purpose: a test that wants to see the Ready state runs an
        // Update before it raises that flag itself.
        Slot().ready = true;
        Slot().width = width;
        Slot().height = height;
        Slot().frameTexture = 0x51;
        Slot().duration = 12.5f;
    }

    // Another player loads clip.mp4 and shows its first frame.
    void ShowFirstFrame(TargetVideoPlayback& other)
    {
        // Load only notes the path, and the first Update hands it to the plugin. After the slot is
        // filled in, one Update lets the poll see the video playing and the next makes the
        // texture, so dropping either of the last two leaves the target without a frame.
        other.Load("clip.mp4");
        other.Update();
        ScriptedSlot& slot = Plugin().slots[static_cast<size_t>(other.slot)];
        slot.ready = slot.playing = true;
        slot.width = 640;
        slot.height = 360;
        slot.frameTexture = 0x60;
        other.Update();
        other.Update();
    }

    // Declared before `player`, which is constructed from it: members are initialised in this
    // order and destroyed in reverse, so the scene outlives the player that refers to it.
    FakeVideoScene scene;
    TargetVideoPlayback player{scene};
    Object* surface = nullptr;
};

TEST_F(TargetVideoPlaybackTest, ALoadedVideoBecomesReadyPlaysAndShowsItsFramesOnTheTarget)
{
    // The slot number is also the first argument in the recorded plugin calls, so "Load 0
    // clip.mp4" reads as slot 0, then the path.
    EXPECT_EQ(player.slot, 0);
    EXPECT_EQ(scene.surfaces[surface].meshFlips, 1) << "the plugin's frames arrive upside down";
    int ready = 0, firstFrames = 0;
    player.onReady.Add([&] { ++ready; });
    player.onFirstFrame.Add([&] { ++firstFrames; });

    player.Load(" clip.mp4 ");
    EXPECT_TRUE(Plugin().CallsOf("Load").empty()) << "the plugin loads at the next update";
    player.Update();
    EXPECT_EQ(Plugin().CallsOf("Load"), std::vector<std::string>{"Load 0 clip.mp4"}) << "the trimmed path";
    EXPECT_EQ(Plugin().CallsOf("SetLoop"), std::vector<std::string>{"SetLoop 0 0"});
    EXPECT_EQ(player.GetState(), VideoState::NotReady);

    VideoArrives();
    player.Update();
    EXPECT_EQ(player.GetState(), VideoState::Ready);
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(Plugin().CallsOf("Play"), std::vector<std::string>{"Play 0"}) << "autoplay from 0, no seek when ready";
    EXPECT_TRUE(Plugin().CallsOf("SeekTo").empty());
    EXPECT_EQ(Plugin().CallsOf("SetVolume"), std::vector<std::string>{"SetVolume 0 1"});

    // The test plays the plugin's part here. The player's own Play call does not move it on from
    // Ready; the poll has to find this flag raised.
    Slot().playing = true;
    Slot().currentTime = 0.25f;
    player.Update(); // the poll sees it playing
    EXPECT_EQ(player.GetState(), VideoState::Playing);
    EXPECT_TRUE(scene.created.empty()) << "the texture is made while playing, from the next update";
    player.Update();
    ASSERT_EQ(scene.created.size(), 1u);
    const CreatedTexture& t = scene.created[0];
    // Packing the fields into vectors compares them in one check and prints them all on a failure.
    // Width, height and handle come from the slot that VideoArrives filled in.
    EXPECT_EQ(
        std::vector<int64_t>({t.width, t.height, t.format, t.mipmap, t.linear, t.handle, t.filterMode, t.wrapMode}),
        std::vector<int64_t>({640, 360, 4, 0, 0, 0x51, 1, 1}));
    EXPECT_EQ(FakeObjects::NameOf(scene.surfaces[surface].rendererTexture), "texture 1");
    EXPECT_EQ(player.GetCurrentTexture(), scene.surfaces[surface].rendererTexture);
    // The slot's 0.25 s times 1000 gives 250 ms; the duration below is 12.5 s, so 12500 ms.
    EXPECT_EQ(player.GetPositionMs(), 250);
    EXPECT_EQ(player.GetDuration(), 12500);
    EXPECT_EQ(firstFrames, 1);

    // A new native handle with the size unchanged must refresh the existing texture and not create
    // another. The update log prints handles in decimal, so 0x52 appears as 82.
    Slot().frameTexture = 0x52;
    Slot().currentTime = 0.5f;
    player.Update();
    EXPECT_EQ(scene.created.size(), 1u) << "one texture, refreshed from each frame";
    EXPECT_EQ(scene.updates.back(), "texture 1 <- 82");
    EXPECT_EQ(player.GetPositionMs(), 500);
    EXPECT_EQ(firstFrames, 1) << "the first-frame callback fires once";
}

TEST_F(TargetVideoPlaybackTest, TheEndIsReportedOnceThenStopAndPlayStartFromTheBeginning)
{
    int ends = 0;
    player.onEnd.Add([&] { ++ends; });
    player.Load("clip.mp4");
    player.Update();
    VideoArrives();
    player.Update();
    Slot().playing = true;
    player.Update();
    ASSERT_EQ(player.GetState(), VideoState::Playing);

    Slot().playing = false;
    Slot().finished = true;
    player.Update();
    EXPECT_EQ(player.GetState(), VideoState::Finished);
    // The slot still says finished on this second update. The end callback belongs to the change
    // into Finished, not to each poll that sees the flag, so the count stays at 1.
    player.Update();
    EXPECT_EQ(ends, 1);

    // Clearing the log lets the next check compare the whole list, which proves the order as well:
    // the seek has to come before the play.
    Plugin().calls.clear();
    player.Play();
    EXPECT_EQ(Plugin().calls, (std::vector<std::string>{"SeekTo 0 0", "Play 0"})) << "from the start";

    // Stands for the plugin running again after the restart: the end flag goes down and the
    // playing flag up, and the poll carries the player from Finished to Playing.
    Slot().finished = false;
    Slot().playing = true;
    player.Update();
    ASSERT_EQ(player.GetState(), VideoState::Playing);
    Plugin().calls.clear();
    // To the plugin a stop is just a pause. The player reports position 0 itself and leaves the
    // rewind to the next Play, which is why no SeekTo is recorded until then.
    player.Stop();
    EXPECT_EQ(player.GetState(), VideoState::Stopped);
    EXPECT_EQ(player.GetPositionMs(), 0);
    EXPECT_EQ(Plugin().calls, std::vector<std::string>{"Pause 0"});
    Slot().playing = false;
    Plugin().calls.clear();
    player.Play();
    EXPECT_EQ(player.GetState(), VideoState::Playing) << "a stopped video plays at once";
    EXPECT_EQ(Plugin().calls, (std::vector<std::string>{"SeekTo 0 0", "Play 0"}))
        << "the restart flag plays from 0 once; the state it leaves is no longer stopped";
}

TEST_F(TargetVideoPlaybackTest, APauseBeforeTheVideoIsReadyHoldsUntilPlayResumes)
{
    player.Load("clip.mp4");
    player.Update();
    // Pausing while still NotReady changes the state at once, although the plugin has nothing to
    // show yet.
    player.Pause();
    EXPECT_EQ(player.GetState(), VideoState::Paused);
    VideoArrives();
    // The slot claims to be playing, which would move an unpaused player to Playing. It makes the
    // check below show that the poll respects the pause.
    Slot().playing = true;
    player.Update();
    EXPECT_EQ(player.GetState(), VideoState::Paused) << "the poll keeps a pause";
    Plugin().calls.clear();
    // From Paused the player sends Resume and no seek, so the plugin carries on from where it was,
    // and the state changes without waiting for a poll.
    player.Play();
    EXPECT_EQ(player.GetState(), VideoState::Playing);
    EXPECT_EQ(Plugin().calls, std::vector<std::string>{"Resume 0"});
}

TEST_F(TargetVideoPlaybackTest, SuspendingStopsAndResumingPlaysFromTheSavedPositionOrPausesAgain)
{
    player.Load("clip.mp4");
    player.Update();
    VideoArrives();
    player.Update();
    Slot().playing = true;
    Slot().currentTime = 3.2f;
    // Two updates are needed: the first moves the state to Playing, and the position is read on an
    // update that starts in that state. 3.2 s then reads as 3200 ms.
    player.Update();
    player.Update();
    ASSERT_EQ(player.GetPositionMs(), 3200);

    // Suspending stops the player, which makes its reported position 0, so the 3200 ms must be
    // saved separately to survive.
    player.OnApplicationPause(true);
    EXPECT_EQ(player.GetState(), VideoState::Stopped);
    EXPECT_EQ(player.savedPositionMs, 3200);
    Slot().playing = false;
    Plugin().calls.clear();
    // The saved 3200 ms goes back to the plugin as 3.2 seconds. This replaces the start from 0
    // that a Play after an ordinary Stop would make.
    player.OnApplicationPause(false);
    EXPECT_EQ(player.GetState(), VideoState::Playing);
    EXPECT_EQ(Plugin().calls, (std::vector<std::string>{"SeekTo 0 3.2", "Play 0"}));

    // Second round: the player is paused when the suspension comes. Resuming must end with a Pause
    // as its last plugin call, and the remembered flag must drop so that it does not pause a later
    // resume.
    player.Pause();
    player.OnApplicationPause(true);
    Plugin().calls.clear();
    player.OnApplicationPause(false);
    EXPECT_EQ(player.GetState(), VideoState::Paused) << "a paused video is paused again after the resume";
    EXPECT_EQ(Plugin().calls.back(), "Pause 0");
    EXPECT_FALSE(player.pausedBeforeSuspend);
}

TEST_F(TargetVideoPlaybackTest, LoadingASecondVideoDestroysTheFirstVideosTexture)
{
    player.Load("first.mp4");
    player.Update();
    VideoArrives();
    player.Update();
    Slot().playing = true;
    player.Update();
    player.Update();
    ASSERT_EQ(FakeObjects::NameOf(player.GetCurrentTexture()), "texture 1");

    // Load gives up the old video in the plugin at once but leaves its texture for the next Update
    // to destroy, so the two are checked on either side of that call.
    player.Load("second.mp4");
    EXPECT_EQ(player.GetState(), VideoState::NotReady);
    // The count covers the whole test. The first Load had no video to replace, so the one Unload
    // belongs to this second Load.
    EXPECT_EQ(Plugin().CallsOf("Unload").size(), 1u);
    player.Update();
    EXPECT_EQ(scene.destroyed, std::vector<std::string>{"texture 1"});
    EXPECT_FALSE(scene.Alive(scene.surfaces[surface].rendererTexture)) << "the target has no valid texture";
    EXPECT_EQ(Plugin().CallsOf("Load").back(), "Load 0 second.mp4");
}

// The plugin deletes a video's frames when it unloads it: a target still
// holding the texture over them would draw black when it is shown again
// (a target found again is drawn before the player's next update).
TEST_F(TargetVideoPlaybackTest, AnUnloadedVideosFramesAreNoLongerOnTheTarget)
{
    // The two kinds of target hold their texture in different places, a renderer or a raw image,
    // and both have to be cleared, so the loop runs the same steps on each.
    Object* image = scene.objects.Make("image");
    scene.surfaces[image].hasRawImage = true;
    for (Object* target : {surface, image})
    {
        SCOPED_TRACE(FakeObjects::NameOf(target));
        // This player lives next to the fixture's, which still holds slot 0. That is why
        // ShowFirstFrame looks up the slot through the player it is given.
        TargetVideoPlayback playback(scene);
        playback.videoTarget = target;
        playback.Start();
        ShowFirstFrame(playback);
        // A reference, not a copy, so the checks after Unload and Update read the target as it is
        // then.
        const FakeSurface& shown = scene.surfaces[target];
        // Without this guard the null checks further down would also pass for a target that had
        // never shown a frame.
        ASSERT_NE(target == image ? shown.rawImageTexture : shown.rendererTexture, nullptr);

        // Lost: stopped and unloaded; found again: the same video loaded.
        playback.Stop();
        playback.Unload();
        EXPECT_EQ(shown.rendererTexture, nullptr);
        EXPECT_EQ(shown.rawImageTexture, nullptr);
        playback.Load("clip.mp4");
        playback.Play();
        playback.Update();
        EXPECT_EQ(shown.rendererTexture, nullptr) << "nothing destroyed is left on the target";
        EXPECT_EQ(shown.rawImageTexture, nullptr);
        // Gives the slot back before the next round starts its own player.
        playback.OnDestroy();
    }
}

TEST_F(TargetVideoPlaybackTest, AFileUrlWhoseFileIsMissingIsReportedAndNothingIsLoaded)
{
    std::vector<std::pair<int32_t, int32_t>> errors;
    player.onError.Add([&](int32_t what, int32_t extra) { errors.push_back({what, extra}); });
    player.Load("file:///pack/gone.mp4");
    // The missing file is found at the update, not in Load, so an error callback can still be
    // added between the two.
    player.Update();
    EXPECT_EQ(player.GetState(), VideoState::Error);
    EXPECT_EQ(errors, (std::vector<std::pair<int32_t, int32_t>>{{kVideoErrorFileMissing, 0}}));
    EXPECT_TRUE(Plugin().CallsOf("Load").empty());
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("/pack/gone.mp4"), std::string::npos) << log.Errors()[0];
    // The path is still set on this update. The Error state has to keep the player from checking,
    // logging and calling back again.
    player.Update();
    EXPECT_EQ(errors.size(), 1u) << "reported once";

    scene.files.insert("/pack/here.mp4");
    // A new Load leads out of the Error state. The plugin is later given the full URL, not the
    // path that was looked up.
    player.Load("file:///pack/here.mp4");
    EXPECT_EQ(player.GetState(), VideoState::NotReady);
    player.Update();
    EXPECT_EQ(Plugin().CallsOf("Load"), std::vector<std::string>{"Load 0 file:///pack/here.mp4"});
}

TEST_F(TargetVideoPlaybackTest, AnEmptyPathLeavesThePlayerIdle)
{
    // A ready slot would move a polled player to Ready. With no path set, Update has to return
    // before it asks the plugin.
    Slot().ready = true;
    player.Update();
    EXPECT_EQ(player.GetState(), VideoState::NotReady) << "not polled";
    EXPECT_TRUE(Plugin().CallsOf("Load").empty());
}

TEST_F(TargetVideoPlaybackTest, WithoutAFreeSlotEveryCallIsIgnored)
{
    // Marks the slot already held by the fixture's player as well as the free ones, so the next
    // Start finds none.
    for (auto& slot : Plugin().slots)
        slot.used = true;
    TargetVideoPlayback late(scene);
    late.Start();
    EXPECT_EQ(late.slot, -1);
    // The player does not guard its calls against a slot of -1. The number is passed on, and the
    // queries come back as 0 or null.
    late.Load("clip.mp4");
    late.Update();
    EXPECT_EQ(Plugin().CallsOf("Load"), std::vector<std::string>{"Load -1 clip.mp4"}) << "-1 crosses, ignored";
    EXPECT_EQ(late.GetState(), VideoState::NotReady);
    EXPECT_EQ(late.GetVideoWidth(), 0);
    EXPECT_EQ(late.GetDurationMs(), 0);
    EXPECT_EQ(late.UpdateVideoTexture(), nullptr);
}

TEST_F(TargetVideoPlaybackTest, ALoopingVideoIsRepeatedByThePluginAndItsEndIsNeverReported)
{
    int ends = 0;
    player.onEnd.Add([&] { ++ends; });
    player.loop = true;
    player.Load("clip.mp4");
    player.Update();
    EXPECT_EQ(Plugin().CallsOf("SetLoop"), std::vector<std::string>{"SetLoop 0 1"});
    VideoArrives();
    player.Update();
    Slot().playing = true;
    // The drop from 11 s to 0.5 s imitates the plugin jumping back to the start of the loop. The
    // player must follow it without taking the smaller time for an end. The last value, 4 s, gives
    // the 4000 ms checked below.
    for (float time : {3.0f, 11.0f, 0.5f, 4.0f})
    {
        Slot().currentTime = time;
        player.Update();
    }
    EXPECT_EQ(player.GetState(), VideoState::Playing);
    EXPECT_EQ(player.GetPositionMs(), 4000) << "the position wrapped with the plugin's";
    EXPECT_EQ(ends, 0);

    // Should the plugin still report the end, the player starts again.
    Slot().playing = false;
    Slot().finished = true;
    Plugin().calls.clear();
    // Both things happen in one update: the end is reported as for any other video, then the loop
    // setting makes the player seek to 0 and play. The state still reads Finished because no later
    // poll has run.
    player.Update();
    EXPECT_EQ(player.GetState(), VideoState::Finished);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(Plugin().calls, (std::vector<std::string>{"SeekTo 0 0", "Play 0"}));
}

TEST_F(TargetVideoPlaybackTest, TheFirstFrameCallbackFiresOnceInTheBehavioursLifetime)
{
    int firstFrames = 0, late = 0;
    player.onFirstFrame.Add([&] { ++firstFrames; });
    player.Load("first.mp4");
    player.Update();
    VideoArrives();
    player.Update();
    Slot().playing = true;
    player.Update();
    player.Update();
    ASSERT_EQ(firstFrames, 1);
    // Added after the first frame has been announced, so it would catch a version that clears its
    // callbacks after firing but forgets that it has already fired.
    player.onFirstFrame.Add([&] { ++late; });

    player.Load("second.mp4");
    player.Update();
    VideoArrives();
    player.Update();
    Slot().playing = true;
    player.Update();
    player.Update();
    // Proves that the second video really did show a frame; otherwise the unchanged counts below
    // would mean nothing.
    ASSERT_EQ(FakeObjects::NameOf(player.GetCurrentTexture()), "texture 2") << "the second video shows";
    EXPECT_EQ(firstFrames, 1);
    EXPECT_EQ(late, 0) << "loading another video does not re-arm the callback";
}

TEST_F(TargetVideoPlaybackTest, PausedAndStoppedVideosStillReachTheirEnd)
{
    for (const bool stop : {false, true})
    {
        SCOPED_TRACE(stop ? "stopped" : "paused");
        // Puts the scripted plugin back to its start for each round, so the slot flags left by the
        // paused round cannot leak into the stopped one.
        ScriptedVideoPlugin::Reset();
        TargetVideoPlayback held(scene);
        int ends = 0;
        held.onEnd.Add([&] { ++ends; });
        held.Start();
        held.Load("clip.mp4");
        held.Update();
        ScriptedSlot& slot = Plugin().slots[static_cast<size_t>(held.slot)];
        slot.ready = slot.playing = true;
        slot.width = 640;
        slot.height = 360;
        held.Update();
        held.Update();
        ASSERT_EQ(held.GetState(), VideoState::Playing);
        stop ? held.Stop() : held.Pause();
        // The slot is still marked as playing here, so this update shows that neither held state
        // is overwritten by what the plugin says.
        held.Update();
        EXPECT_EQ(held.GetState(), stop ? VideoState::Stopped : VideoState::Paused) << "held by the poll";
        // The end is the one answer that gets through the hold, even with `playing` still true. It
        // also fires the end callback, just as it does from Playing.
        slot.finished = true;
        held.Update();
        EXPECT_EQ(held.GetState(), VideoState::Finished);
        EXPECT_EQ(ends, 1);
    }
}

TEST_F(TargetVideoPlaybackTest, PlayOnAReadyVideoStartsThePluginAndThePollMovesItToPlaying)
{
    player.autoPlay = false;
    player.Load("clip.mp4");
    player.Update();
    VideoArrives();
    player.Update();
    ASSERT_EQ(player.GetState(), VideoState::Ready);
    EXPECT_TRUE(Plugin().CallsOf("Play").empty()) << "no autoplay";
    Plugin().calls.clear();
    // Play behaves differently by state: from Ready it sends the call and waits for the poll,
    // while from Paused or Stopped it sets Playing itself.
    player.Play();
    EXPECT_EQ(Plugin().calls, std::vector<std::string>{"Play 0"}) << "a ready video is not sought";
    EXPECT_EQ(player.GetState(), VideoState::Ready) << "left for the next poll";
    Slot().playing = true;
    player.Update();
    EXPECT_EQ(player.GetState(), VideoState::Playing);
}

TEST_F(TargetVideoPlaybackTest, SuspendingBeforeTheVideoIsReadyResumesAsPlayingWithNothingToPlay)
{
    player.Load("clip.mp4");
    player.Update();
    // No position has been read yet, so 0 is saved and the resume below seeks to 0.
    player.OnApplicationPause(true);
    EXPECT_EQ(player.GetState(), VideoState::Stopped);
    Plugin().calls.clear();
    player.OnApplicationPause(false);
    EXPECT_EQ(player.GetState(), VideoState::Playing);
    EXPECT_EQ(Plugin().calls, (std::vector<std::string>{"SeekTo 0 0", "Play 0"}));

    // The plugin is ready but has no size yet: the update waits without
    // polling, so the state is not moved to Ready.
    Slot().ready = true;
    // Several updates rather than one, so a change that came a frame late would be seen too.
    for (int frame = 0; frame < 3; ++frame)
        player.Update();
    EXPECT_EQ(player.GetState(), VideoState::Playing);
    EXPECT_TRUE(scene.created.empty());
    // A new Load takes the player out of this state, in which it says Playing while it has no size
    // to make a texture with.
    player.Load("second.mp4");
    EXPECT_EQ(player.GetState(), VideoState::NotReady);
}

// What each operation does in each state; the player's state is set
// directly, the plugin answering a duration of 12.5 s.
TEST_F(TargetVideoPlaybackTest, OperationsActOnlyInTheirStates)
{
    struct Case
    {
        // Each row holds the state forced on the player, whether SetVolume and SeekTo reach the
        // plugin in it, and what the three getters then answer.
        VideoState state;
        bool setsVolume, seeks;
        int32_t position, duration, buffer;
    };
    // The stored position is 700 in each row, yet Ready and Stopped answer 0. Stopped still gives
    // the 12500 ms duration but a buffer of 0, while NotReady and Error give 0 for all three.
    const Case cases[] = {
        {VideoState::NotReady, false, false, 0, 0, 0},      {VideoState::Ready, true, false, 0, 12500, -1},
        {VideoState::Finished, true, true, 700, 12500, -1}, {VideoState::Playing, true, true, 700, 12500, -1},
        {VideoState::Paused, true, true, 700, 12500, -1},   {VideoState::Stopped, true, true, 0, 12500, 0},
        {VideoState::Error, false, false, 0, 0, 0},
    };
    VideoArrives();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.state));
        // Setting the state directly skips the transitions, so rows do not depend on each other.
        // The position, volume and call log are reset with it because an earlier row may have
        // changed them.
        player.state = c.state;
        player.positionMs = 700;
        player.volume = 1.0f;
        Plugin().calls.clear();
        player.SetVolume(0.25f);
        // Milliseconds go in and seconds reach the plugin: 1500 becomes 1.5. The position checked
        // below is still 700, since a seek does not change the reported position by itself.
        player.SeekTo(1500);
        EXPECT_EQ(Plugin().CallsOf("SetVolume").size(), c.setsVolume ? 1u : 0u);
        EXPECT_FLOAT_EQ(player.volume, c.setsVolume ? 0.25f : 1.0f) << "an ignored volume is not stored";
        EXPECT_EQ(Plugin().CallsOf("SeekTo"),
                  c.seeks ? std::vector<std::string>{"SeekTo 0 1.5"} : std::vector<std::string>{});
        EXPECT_EQ(player.GetPositionMs(), c.position);
        EXPECT_EQ(player.GetDuration(), c.duration);
        EXPECT_EQ(player.GetBufferPercent(), c.buffer);
    }
}

// The plugin's seconds as whole milliseconds, toward zero; a time it cannot
// give reads as 0, as when it has nothing to answer, and one beyond the
// range of milliseconds stops at its end.
TEST_F(TargetVideoPlaybackTest, PluginTimesBecomeMillisecondsAndUnusableOnesReadAsZero)
{
    struct Case
    {
        float seconds;
        int32_t ms;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // -0.0015 s is -1.5 ms and is cut to -1, not rounded to -2. 3.0e6 s is 3.0e9 ms, beyond the
    // 32-bit maximum of 2147483647, so it stops there. The largest float is finite and must clamp
    // too: multiplied by 1000 as a float it would become infinity and wrongly read as 0.
    const Case cases[] = {
        {12.5f, 12500},
        {-0.0015f, -1},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {-std::numeric_limits<float>::quiet_NaN(), 0},
        {inf, 0},
        {-inf, 0},
        {3.0e6f, std::numeric_limits<int32_t>::max()},
        {-3.0e6f, std::numeric_limits<int32_t>::min()},
        {std::numeric_limits<float>::max(), std::numeric_limits<int32_t>::max()},
    };
    VideoArrives();
    player.Load("clip.mp4");
    player.Update();
    Slot().playing = true;
    player.Update();
    player.Update();
    ASSERT_EQ(player.GetState(), VideoState::Playing);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        // Position and duration get the same time, so one expected value serves all four getters.
        Slot().duration = c.seconds;
        Slot().currentTime = c.seconds;
        player.Update(); // the position is read while playing
        EXPECT_EQ(player.GetPositionMs(), c.ms);
        EXPECT_EQ(player.GetDuration(), c.ms);
        EXPECT_EQ(player.GetDurationMs(), c.ms);
        EXPECT_EQ(player.GetCurrentPositionMs(), c.ms);
    }
}

TEST_F(TargetVideoPlaybackTest, ARawImageTargetIsFlippedAndShowsTheFrames)
{
    Object* image = scene.objects.Make("image");
    scene.surfaces[image].hasRawImage = true;
    TargetVideoPlayback onImage(scene);
    onImage.videoTarget = image;
    onImage.Awake();
    onImage.Start();
    // The flip is done on whichever component shows the video: the raw image is flipped once and
    // the mesh count stays at 0.
    EXPECT_EQ(scene.surfaces[image].rawImageFlips, 1);
    EXPECT_EQ(scene.surfaces[image].meshFlips, 0);
    ShowFirstFrame(onImage);
    EXPECT_EQ(FakeObjects::NameOf(scene.surfaces[image].rawImageTexture), "texture 1");
}

TEST_F(TargetVideoPlaybackTest, AResizeBeforeTheVideoHasASizeLeavesTheQuadAlone)
{
    // The screen-fit behaviour asks for a resize whenever the screen
    // changes, also while the player waits for the video's size.
    Object* quad = scene.objects.Make("quad");
    scene.scales[quad] = {2, 3, 4};
    player.resizeTarget = quad;
    player.Load("clip.mp4");
    player.Update();
    // Suspending and resuming before the video is ready brings the player to Playing with no size
    // known, the state in which a resize has nothing to compute from.
    player.OnApplicationPause(true);
    player.OnApplicationPause(false);
    ASSERT_EQ(player.GetState(), VideoState::Playing);
    for (const bool fit : {false, true})
    {
        player.fitToScreen = fit;
        // With a size of 0 x 0 the aspect would be 0 / 0, and writing that into the scale would
        // ruin the quad. The old scale has to stay in both modes.
        player.ResizeToVideo();
        const Vector3 s = scene.scales[quad];
        EXPECT_EQ(std::vector<float>({s.x, s.y, s.z}), std::vector<float>({2, 3, 4})) << fit;
    }
}

// The quad fitted to a 640 x 360 video (r = 0.5625) from a scale of
// (2, 3, 4), each row worked by hand.
struct ScaleCase
{
    // Chooses which component of the scale is rewritten and which one it is computed from; the
    // other two keep their values.
    int32_t axis;
    Vector3 expected;
};

// The base fixture is already a gtest Test, so only the parameter interface is added, and each
// case gets a newly set up player and scene.
class ScaleAxisTest : public TargetVideoPlaybackTest, public ::testing::WithParamInterface<ScaleCase>
{
};

TEST_P(ScaleAxisTest, TheQuadFollowsTheVideosAspectOnTheChosenAxis)
{
    Object* quad = scene.objects.Make("quad");
    scene.scales[quad] = {2, 3, 4};
    player.resizeTarget = quad;
    player.scaleAxis = GetParam().axis;
    player.Load("clip.mp4");
    player.Update();
    VideoArrives(640, 360);
    player.Update();
    Slot().playing = true;
    player.Update();
    player.Update();
    const Vector3 s = scene.scales[quad];
    EXPECT_FLOAT_EQ(s.x, GetParam().expected.x);
    EXPECT_FLOAT_EQ(s.y, GetParam().expected.y);
    EXPECT_FLOAT_EQ(s.z, GetParam().expected.z);
}

// Axes 0 and 1 set y or z from x: 2 * 0.5625 = 1.125. Axes 2 and 3 set x or z from y: 3 / 0.5625 =
// 5.3333. Axes 4 and 5 set x or y from z: 4 * 0.5625 = 2.25. A number outside these, such as 9,
// leaves the scale as it was.
INSTANTIATE_TEST_SUITE_P(Axes, ScaleAxisTest,
                         ::testing::Values(ScaleCase{0, {2, 1.125f, 4}}, ScaleCase{1, {2, 3, 1.125f}},
                                           ScaleCase{2, {5.3333333f, 3, 4}}, ScaleCase{3, {2, 3, 5.3333333f}},
                                           ScaleCase{4, {2.25f, 3, 4}}, ScaleCase{5, {2, 2.25f, 4}},
                                           ScaleCase{9, {2, 3, 4}}));

TEST_F(TargetVideoPlaybackTest, FittingToTheScreenGrowsTheQuadWhenTheVideoIsTallerThanTheScreen)
{
    struct Case
    {
        const char* what;
        Vector2 screen;
        int32_t width, height;
        Vector3 expected;
        // A result, not an input: fitting to the screen picks the axis itself, 0 for a landscape
        // video and 2 for a portrait one.
        int32_t axis;
    };
    // From a scale of (1, 1, 1); r = h / w, sr = H / W, k = sr / r.
    const Case cases[] = {
        // Landscape video 0.75 on a landscape screen 0.5: grows by 0.5 / 0.75, height from width.
        {"landscape on landscape", {800, 400}, 400, 300, {0.6666667f, 0.5f, 0.6666667f}, 0},
        // Landscape video on a portrait screen: no growth, height from width.
        {"landscape on portrait", {400, 800}, 400, 300, {1, 0.75f, 1}, 0},
        // Portrait video 2.5 on a portrait screen 2: grows by 0.8, width from height.
        {"portrait on portrait", {400, 800}, 200, 500, {0.32f, 0.8f, 0.8f}, 2},
    };
    for (const Case& c : cases)
    {
        // With the plugin reset, this round's player gets slot 0, which the code below indexes
        // directly.
        ScriptedVideoPlugin::Reset();
        FakeVideoScene fresh;
        fresh.screen = c.screen;
        TargetVideoPlayback fit(fresh);
        Object* quad = fresh.objects.Make("quad");
        fresh.scales[quad] = {1, 1, 1};
        fit.resizeTarget = quad;
        fit.fitToScreen = true;
        fit.Start();
        fit.Load("clip.mp4");
        fit.Update();
        ScriptedSlot& slot = Plugin().slots[0];
        slot.ready = slot.playing = true;
        slot.width = c.width;
        slot.height = c.height;
        fit.Update();
        // The factor k must be applied once over these updates: applied twice, the first row's x
        // would be 0.4444 and not 0.6667.
        fit.Update();
        const Vector3 s = fresh.scales[quad];
        EXPECT_NEAR(s.x, c.expected.x, 1e-5) << c.what;
        EXPECT_NEAR(s.y, c.expected.y, 1e-5) << c.what;
        EXPECT_NEAR(s.z, c.expected.z, 1e-5) << c.what;
        EXPECT_EQ(fit.scaleAxis, c.axis) << c.what;
    }
}

TEST_F(TargetVideoPlaybackTest, DestructionUnloadsReleasesTheSlotAndItsTextures)
{
    player.Load("clip.mp4");
    player.Update();
    VideoArrives();
    player.Update();
    Slot().playing = true;
    player.Update();
    player.Update();
    // The texture goes during this call. After a Load it would wait for the next Update, but a
    // destroyed player gets no more of those.
    player.OnDestroy();
    EXPECT_EQ(Plugin().CallsOf("Unload").back(), "Unload 0");
    EXPECT_EQ(Plugin().CallsOf("Destroy"), std::vector<std::string>{"Destroy 0"});
    EXPECT_EQ(scene.destroyed, std::vector<std::string>{"texture 1"});
    EXPECT_EQ(player.slot, -1);
    // Reads slot 0 directly because the player's own slot is now -1 and Slot() would index out of
    // range.
    EXPECT_FALSE(Plugin().slots[0].used);
}
}
}
