// The trackable handlers over a recording kit, the scripted plugin and a
// real player: the report that answers the registration is a lost one, a
// found report shows the video surface and plays the target's video from
// the resource pack, a lost one hides everything and leaves the player
// idle; the stop switch, two targets sharing the player, a pack file that
// is missing, and the content handler's two variants.
#include <gtest/gtest.h>

#include "scripts/app/ArOptionsMenu.h"
#include "scripts/app/ArSceneState.h"
#include "scripts/app/TrackableHandlers.h"
#include "tests/scripts/app/AppTestSupport.h"
#include "tests/scripts/app/RecordingArKit.h"

namespace AppScripts::Testing
{
namespace
{
// A target's object: its trackable and its children's renderers and
// colliders by name, each enabled or not.
class FakeTarget : public TargetObjectHost
{
public:
    // `player` is what the handler finds when it searches the scene. It may be null, for a handler
    // that is given its player directly or needs none.
    FakeTarget(FakeObjects& objects, std::string name, TargetVideoPlayback* player)
        : trackable(std::move(name)), m_Objects(objects), m_Player(player)
    {
    }
    // Parts start enabled, so a test that finds them off after Start knows that the handler
    // switched them off. A collider shares its renderer's name but is a component of its own with
    // its own flag.
    void AddChild(const std::string& name, bool collider = false)
    {
        Object* renderer = m_Objects.Make(name + " renderer");
        renderers.push_back({renderer, name});
        enabled[renderer] = true;
        if (collider)
        {
            Object* c = m_Objects.Make(name + " collider");
            colliders.push_back({c, name});
            enabled[c] = true;
        }
    }
    TrackableBehaviourPort* OwnTrackable() override { return &trackable; }
    TargetVideoPlayback* FindScenePlayer() override { return m_Player; }
    // Models an engine object that has been destroyed while the handler still keeps a pointer to
    // it: `playerAlive` can be false with the pointer not null.
    bool PlayerAlive(const TargetVideoPlayback* player) override { return playerAlive && player != nullptr; }
    std::vector<TargetPart> ChildRenderers() override { return renderers; }
    std::vector<TargetPart> ChildColliders() override { return colliders; }
    void SetEnabled(Object* component, bool on) override { enabled[component] = on; }
    // "name:1" for every enabled part, "name:0" for the others, renderers
    // first.
    std::vector<std::string> Shown()
    {
        std::vector<std::string> shown;
        for (const auto& parts : {renderers, colliders})
            for (const TargetPart& part : parts)
                shown.push_back(part.gameObjectName + (enabled[part.component] ? ":1" : ":0"));
        return shown;
    }

    RecordingTrackable trackable;
    std::vector<TargetPart> renderers, colliders;
    std::map<Object*, bool> enabled;
    bool playerAlive = true;

private:
    FakeObjects& m_Objects;
    TargetVideoPlayback* m_Player;
};

using Names = std::vector<std::string>;

// A target with its video surface whose handler plays "song.mp4", started
// once the player holds another video.
struct SongTarget
{
    // The order matters. Starting the handler brings a lost report, which unloads the player, so
    // the video must be loaded after it or its path would be wiped.
    SongTarget(FakeObjects& objects, TargetVideoPlayback& player, const char* loaded) : target(objects, "t", &player)
    {
        target.AddChild(kVideoObjectName);
        handler.videoName = "song.mp4";
        handler.Start();
        player.Load(loaded);
    }
    // Must stay above `handler`, which is built from it. Destruction runs the other way, so the
    // handler can still unregister from a living trackable.
    FakeTarget target;
    TargetVideoTrackableHandler handler{target};
};

class TrackableHandlersTest : public AppScriptsTest
{
protected:
    // These switches are static and outlive a test, so each test starts by setting them to known
    // values, whatever the one before it left behind.
    void SetUp() override
    {
        AppScriptsTest::SetUp();
        ArSceneState::StopVideoOnFound = false;
        TargetVideoTrackableHandler::UseDownloadedResources = true;
        ArOptionsMenu::ExtendedTrackingOn = false;
        TargetZoom::targetScale = 1.0f;
        player.Start();
    }
    void TearDown() override { ArSceneState::StopVideoOnFound = false; }
    ScriptedSlot& Slot() { return Plugin().slots[0]; }

    FakeVideoScene scene;
    TargetVideoPlayback player{scene};
};

TEST_F(TrackableHandlersTest, LostAtRegistrationThenFoundPlaysTheTargetsVideoThenLostLeavesThePlayerIdle)
{
    FakeTarget target(scene.objects, "StarCard", nullptr);
    target.AddChild(kVideoObjectName);
    target.AddChild("Frame");
    Object* surface = scene.objects.Make("surface");
    // The player checks that a file URL's file exists, so without this entry the Update below
    // would end in Error instead of a plugin load.
    scene.files.insert("/pack/song.mp4");
    TargetVideoTrackableHandler handler(target);
    handler.videoPlayback = &player;
    handler.videoName = "song.mp4";
    handler.videoSurface = surface;

    // Registration is answered at once with a lost report, before Start returns. That report hides
    // the children and unloads the player.
    handler.Start();
    EXPECT_EQ(target.trackable.calls, Names{"register"});
    EXPECT_FALSE(handler.isTracked);
    EXPECT_EQ(target.Shown(), (Names{"VideoSurface:0", "Frame:0"})) << "the answer to the registration is lost";
    EXPECT_EQ(player.GetState(), VideoState::NotReady);
    EXPECT_EQ(player.videoPath, "");
    EXPECT_TRUE(log.Contains("StarCard lost"));

    // Set away from 1 so that the check after the found report shows the handler resetting it.
    TargetZoom::targetScale = 2.0f;
    target.trackable.SetStatus(2);
    EXPECT_TRUE(handler.isTracked);
    EXPECT_EQ(target.Shown(), (Names{"VideoSurface:1", "Frame:0"})) << "only the video object shows";
    EXPECT_EQ(TargetZoom::targetScale, 1.0f);
    EXPECT_EQ(player.videoTarget, surface);
    // The name is turned into a path in the resource pack and given the file scheme; the recorded
    // resource name below shows that the plugin was asked for it.
    EXPECT_EQ(player.videoPath, "file:///pack/song.mp4");
    ASSERT_EQ(Plugin().resourceNames.size(), 1u);
    EXPECT_EQ(Utf8(Plugin().resourceNames[0]), "song.mp4");
    EXPECT_FALSE(player.loop);
    EXPECT_TRUE(player.autoPlay);
    EXPECT_TRUE(log.Contains("StarCard found"));

    // The found report gave the player a path and its settings. The plugin's Load waits for this
    // update, as with any other video.
    player.Update();
    EXPECT_EQ(Plugin().CallsOf("Load"), Names{"Load 0 file:///pack/song.mp4"});
    Slot().ready = true;
    Slot().width = 320;
    Slot().height = 240;
    player.Update();
    EXPECT_EQ(player.GetState(), VideoState::Ready);
    Slot().playing = true;
    player.Update();
    EXPECT_EQ(player.GetState(), VideoState::Playing);

    target.trackable.SetStatus(3);
    EXPECT_TRUE(handler.isTracked) << "tracked is found too";
    target.trackable.SetStatus(0);
    EXPECT_FALSE(handler.isTracked);
    EXPECT_EQ(target.Shown(), (Names{"VideoSurface:0", "Frame:0"}));
    EXPECT_EQ(player.GetState(), VideoState::NotReady);
    EXPECT_EQ(player.videoPath, "");
    EXPECT_EQ(Plugin().CallsOf("Unload").back(), "Unload 0");
    // The count is taken after the lost report's own Unload. The slot is then marked ready, which
    // would draw a response from a player that still polled.
    const size_t callsBefore = Plugin().calls.size();
    Slot().ready = true;
    player.Update();
    EXPECT_EQ(Plugin().calls.size(), callsBefore) << "the player's update goes idle";
    EXPECT_EQ(player.GetState(), VideoState::NotReady);
}

TEST_F(TrackableHandlersTest, StatusesTwoToFourAreFoundAndEveryOtherIsLost)
{
    FakeTarget target(scene.objects, "t", &player);
    TargetVideoTrackableHandler handler(target);
    handler.Start();
    EXPECT_EQ(handler.videoPlayback, &player) << "the scene's player, found at start";
    // Found and lost alternate up to the last entry, so nearly every row has to change the flag. A
    // handler that ignored a report would fail at once.
    const std::pair<int32_t, bool> cases[] = {{2, true}, {1, false},  {3, true}, {5, false},
                                              {4, true}, {-1, false}, {0, false}};
    for (const auto& [status, found] : cases)
    {
        target.trackable.SetStatus(status);
        EXPECT_EQ(handler.isTracked, found) << status;
    }
}

TEST_F(TrackableHandlersTest, WithTheStopSwitchAFoundTargetUnloadsThePlayerAndShowsNothing)
{
    SongTarget song(scene.objects, player, "other.mp4");
    FakeTarget& target = song.target;
    TargetVideoTrackableHandler& handler = song.handler;
    // Raised after the handler has started, so it affects the found report below and not the
    // registration.
    ArSceneState::StopVideoOnFound = true;
    // Taken after registration, which has logged its own lost line; the comparison below covers
    // the found report alone.
    const size_t logged = log.lines.size();
    target.trackable.SetStatus(2);
    EXPECT_FALSE(handler.isTracked) << "as it was";
    EXPECT_EQ(target.Shown(), Names{"VideoSurface:0"});
    // The path of other.mp4 is gone, so the switch does more than skip the new video: it also
    // unloads the one the player held.
    EXPECT_EQ(player.videoPath, "");
    EXPECT_EQ(player.GetState(), VideoState::NotReady);
    EXPECT_TRUE(Plugin().resourceNames.empty());
    EXPECT_EQ(log.lines.size(), logged) << "nothing logged";
}

TEST_F(TrackableHandlersTest, TwoTargetsShareThePlayerTheSecondRetargetsIt)
{
    FakeTarget first(scene.objects, "first", &player), second(scene.objects, "second", &player);
    Object* firstSurface = scene.objects.Make("first surface");
    Object* secondSurface = scene.objects.Make("second surface");
    TargetVideoTrackableHandler a(first), b(second);
    a.videoName = "a.mp4";
    a.videoSurface = firstSurface;
    b.videoName = "b.mp4";
    b.videoSurface = secondSurface;
    // Without the pack the video's name becomes the player's path unchanged, with neither a folder
    // nor a file scheme.
    TargetVideoTrackableHandler::UseDownloadedResources = false;
    // Both handlers start before either target is found. The lost report that answers a
    // registration unloads the shared player, so starting `b` later would wipe the video of `a`.
    a.Start();
    b.Start();
    first.trackable.SetStatus(2);
    EXPECT_EQ(player.videoPath, "a.mp4") << "the name itself without the pack";
    second.trackable.SetStatus(2);
    EXPECT_EQ(player.videoPath, "b.mp4");
    EXPECT_EQ(player.videoTarget, secondSurface);
    // Both found reports came before any update, so the second path replaced the first while it
    // was still waiting, and a.mp4 does not reach the plugin.
    player.Update();
    EXPECT_EQ(Plugin().CallsOf("Load"), Names{"Load 0 b.mp4"});
}

TEST_F(TrackableHandlersTest, ADestroyedPlayerIsLeftAloneButTheTargetStillShowsAndHides)
{
    SongTarget song(scene.objects, player, "kept.mp4");
    FakeTarget& target = song.target;
    // Switched off after the handler has started, so the registration's lost report still reached
    // the player. That accounts for the single Unload counted at the end.
    song.target.playerAlive = false;
    target.trackable.SetStatus(2);
    EXPECT_TRUE(song.handler.isTracked);
    EXPECT_EQ(target.Shown(), Names{"VideoSurface:1"});
    EXPECT_EQ(player.videoPath, "kept.mp4") << "not touched";
    EXPECT_TRUE(Plugin().resourceNames.empty());
    target.trackable.SetStatus(0);
    EXPECT_EQ(target.Shown(), Names{"VideoSurface:0"});
    EXPECT_EQ(player.videoPath, "kept.mp4");
    EXPECT_EQ(Plugin().CallsOf("Unload").size(), 1u) << "only the unload of the lost report at registration";
}

TEST_F(TrackableHandlersTest, AMissingPackFileIsReportedByThePlayer)
{
    FakeTarget target(scene.objects, "t", &player);
    TargetVideoTrackableHandler handler(target);
    handler.videoName = "absent.mp4";
    handler.Start();
    target.trackable.SetStatus(2);
    EXPECT_EQ(player.videoPath, "file:///pack/absent.mp4") << "the pack's URL, although the file is missing";
    // The handler passes the URL on without checking it. The player finds the file missing here,
    // goes to Error and loads nothing.
    player.Update();
    EXPECT_EQ(player.GetState(), VideoState::Error);
    EXPECT_TRUE(Plugin().CallsOf("Load").empty());
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("absent.mp4"), std::string::npos);
}

TEST_F(TrackableHandlersTest, TheContentHandlerShowsTheVariantExtendedTrackingSelects)
{
    FakeTarget target(scene.objects, "poster", nullptr);
    // Each child gets a collider as well, so Shown lists six entries, three renderers and then
    // three colliders, and the chosen variant must be on in both halves.
    target.AddChild(kNormalContentName, true);
    target.AddChild(kExtendedContentName, true);
    target.AddChild("Other", true);
    TargetContentTrackableHandler handler(target);
    handler.Start();
    EXPECT_EQ(target.Shown(),
              (Names{"Content:0", "ExtendedContent:0", "Other:0", "Content:0", "ExtendedContent:0", "Other:0"}));
    target.trackable.SetStatus(2);
    EXPECT_EQ(target.Shown(),
              (Names{"Content:1", "ExtendedContent:0", "Other:0", "Content:1", "ExtendedContent:0", "Other:0"}));
    // The target is lost before the option changes, so the next found report is what has to pick
    // the extended variant.
    target.trackable.SetStatus(0);
    ArOptionsMenu::ExtendedTrackingOn = true;
    target.trackable.SetStatus(4);
    EXPECT_EQ(target.Shown(),
              (Names{"Content:0", "ExtendedContent:1", "Other:0", "Content:0", "ExtendedContent:1", "Other:0"}));
    // No new status is sent. The handler is still tracked from the report above, and the menu's
    // call alone must turn the extended parts off and the normal ones on.
    ArOptionsMenu::ShowContentVariant(false);
    EXPECT_EQ(target.Shown(),
              (Names{"Content:1", "ExtendedContent:0", "Other:0", "Content:1", "ExtendedContent:0", "Other:0"}))
        << "the menu switches a tracked target's variant";
    ArOptionsMenu::ExtendedTrackingOn = false;
}

TEST_F(TrackableHandlersTest, AHandlerUnregistersWhenItGoes)
{
    FakeTarget target(scene.objects, "t", &player);
    {
        // The inner scope ends the handler's life before the target's, so the list can be read
        // after its destructor has run. A handler left in it would be a dangling pointer at the
        // next status report.
        TargetVideoTrackableHandler handler(target);
        handler.Start();
        EXPECT_EQ(target.trackable.handlers.size(), 1u);
    }
    EXPECT_TRUE(target.trackable.handlers.empty());
}
}
}
