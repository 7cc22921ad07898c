/*
 * Follows sounds through the sound manager: opened, shared, played through voices and disposed. A
 * sound moves from the loading list to the loaded list, then to a disposal list that a later
 * update empties, and the tests look into these lists directly. Handles and voices both hold a
 * sound, and all copies of a voice become null when it ends. Non-blocking opens finish in their
 * own time, so those tests run frames until a condition is met. Where the state between two steps
 * matters, the audio manager and the sound manager are updated separately instead of through
 * Frame.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "tests/Runtime/Audio/AudioTestSupport.h"
#include "tests/support/WaitFor.h"
#include "tests/support/audio/TestSounds.h"

namespace
{
class SoundManagerTest : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        Start();
        ASSERT_NE(Manager().GetSoundManager(), nullptr);
        // One second of sound at 48000 Hz, far more than the tests that play it render, so its
        // voices do not run out by themselves.
        m_Ramp = testsounds::Ramp(1, 48000);
        m_Resource.m_Source = WriteSound("ramp.wav", m_Ramp, 48000, 1);
    }

    SoundManager& Sounds() { return *Manager().GetSoundManager(); }

    // Opens the ramp, shareable unless told otherwise. The last argument of GetHandle is false, so
    // a matching shareable sound is reused; tests that need a new one call GetHandle themselves
    // with true.
    SoundHandle Open(FMOD_MODE mode, uint32_t flags = SoundHandle::kFlagShareable, SampleClip* clip = nullptr)
    {
        return Sounds().GetHandle(m_Resource, -1, mode, flags, clip, false);
    }

    // Frames until the sound manager has seen a non-blocking open finish.
    bool LoadInFrames(const SoundHandle& handle)
    {
        // Waits only for the loading state to end, so a failed load also counts as finished. A
        // caller that needs the sound checks for the loaded state itself.
        return WaitFor(
            [&]
            {
                Frame();
                return handle.GetLoadState() != SoundHandle::kLoadStateLoading;
            });
    }

    std::vector<float> m_Ramp;
    SoundResource m_Resource;
};

TEST_F(SoundManagerTest, BlockingOpensAreSharedAndPlayThroughAVoice)
{
    SoundHandle handle = Open(FMOD_LOOP_OFF | FMOD_2D);
    ASSERT_EQ(handle.GetLoadState(), SoundHandle::kLoadStateLoaded);
    EXPECT_EQ(Sounds().m_Loaded.size(), 1u);
    SoundHandle same = Open(FMOD_LOOP_OFF | FMOD_2D);
    EXPECT_EQ(same.GetInstance(), handle.GetInstance()) << "a shareable sound is reused";
    SoundHandle other = Open(FMOD_LOOP_NORMAL | FMOD_2D);
    EXPECT_NE(other.GetInstance(), handle.GetInstance()) << "another mode opens its own";
    // Same file and mode as the first sound, but the last argument forces a new one. It is opened
    // with no flags, so it is not shareable and the open after it still finds the first.
    SoundHandle forced = Sounds().GetHandle(m_Resource, -1, FMOD_LOOP_OFF | FMOD_2D, 0, nullptr, true);
    EXPECT_NE(forced.GetInstance(), handle.GetInstance());
    EXPECT_EQ(Open(FMOD_LOOP_OFF | FMOD_2D).GetInstance(), handle.GetInstance())
        << "an instance that is not shareable is not found";

    SoundChannel voice = handle.CreateChannel(false);
    ASSERT_FALSE(voice.IsNull());
    ASSERT_NE(voice->GetFMODChannel(), nullptr);
    const std::vector<float> out = Render(100);
    // The output is interleaved stereo, so the left sample of frame 50 is at index 100. The exact
    // match shows that the voice began at the first sample and plays one sample a frame at full
    // volume.
    EXPECT_EQ(out[2 * 50], m_Ramp[50]);
}

TEST_F(SoundManagerTest, ANonBlockingSoundStartsItsWaitingVoiceConfiguredOnceLoaded)
{
    SoundHandle handle = Open(FMOD_NONBLOCKING | FMOD_LOOP_OFF | FMOD_2D);
    ASSERT_FALSE(handle.IsNull());
    SoundChannel voice = handle.CreateChannel(false);
    ASSERT_FALSE(voice.IsNull()) << "a voice comes back at once";
    EXPECT_EQ(voice->GetFMODChannel(), nullptr);
    EXPECT_TRUE(voice->IsPending());
    // There is no channel yet, so these settings wait in the voice and are sent when it is bound.
    // The spread of 400 arrives as 360.
    voice->setPan(-1.0f);
    voice->setMute(false);
    voice->set3DSpread(400.0f);
    voice->m_SourceVolume = 0.5f;

    ASSERT_TRUE(LoadInFrames(handle));
    ASSERT_EQ(handle.GetLoadState(), SoundHandle::kLoadStateLoaded);
    // The sound may be seen as loaded in one frame and the voice bound only in the next, so one
    // more frame is allowed.
    if (voice->GetFMODChannel() == nullptr)
        Frame();
    FMOD::Channel* channel = voice->GetFMODChannel();
    ASSERT_NE(channel, nullptr);
    EXPECT_FALSE(voice->IsPending());
    EXPECT_EQ(voice->GetBuffer().pendingB & SoundChannelInstance::kPendingAny, 0);
    float pan = 0.0f, spread = 0.0f, volume = 0.0f;
    channel->getPan(&pan);
    channel->get3DSpread(&spread);
    channel->getVolume(&volume);
    EXPECT_EQ(pan, -1.0f);
    EXPECT_EQ(spread, 360.0f);
    EXPECT_EQ(volume, 0.5f);
    bool paused = true;
    channel->getPaused(&paused);
    EXPECT_FALSE(paused);
    const std::vector<float> out = Render(64);
    // Frame 10 has its left sample at index 20 and its right one at 21. The source volume of 0.5
    // halves the ramp's value.
    EXPECT_EQ(out[2 * 10], m_Ramp[10] * 0.5f);
    EXPECT_EQ(out[2 * 10 + 1], 0.0f) << "panned hard left";
}

TEST_F(SoundManagerTest, VoicesStoppedWhileWaitingNeverStartAndTheSoundIsDisposed)
{
    // Declared before the voices, so it is destroyed after them: the first voice keeps a plain
    // pointer to it.
    TestSource owner;
    SoundHandle handle = Open(FMOD_NONBLOCKING | FMOD_LOOP_OFF);
    SoundChannel first = handle.CreateChannel(false);
    SoundChannel second = handle.CreateChannel(false);
    // Only the first voice gets an owner, so the count of 1 below is its own; the second stops
    // with nobody to tell.
    first->m_Source = &owner;
    first->Stop();
    second->Stop();
    EXPECT_EQ(owner.voicesEnded, 1) << "the owner is told at once";
    // A stopped voice that was waiting is only marked here. It goes away once the sound has
    // finished opening, which the frames below wait for.
    EXPECT_TRUE(first->m_StoppedWhilePending);
    ASSERT_TRUE(WaitFor(
        [&]
        {
            Frame();
            return Sounds().m_Loading.empty();
        }));
    EXPECT_TRUE(Sounds().m_Loaded.empty()) << "disposed instead of kept";
    EXPECT_TRUE(Sounds().m_Disposal.empty());
    // The test never released its handle. Disposing the sound makes it null all the same.
    EXPECT_TRUE(handle.IsNull());
    EXPECT_TRUE(first.IsNull());
    EXPECT_TRUE(second.IsNull());
    EXPECT_TRUE(Sounds().m_Voices.empty());
    int playing = -1;
    Manager().GetFMODSystem()->getChannelsPlaying(&playing);
    EXPECT_EQ(playing, 0) << "no kit channel was ever taken";
}

// A waiting voice that was stopped is dropped when its sound has loaded,
// so it holds the sound no longer: once the voice that did start and the
// last handle go, the sound is destroyed as any other.
TEST_F(SoundManagerTest, AVoiceStoppedWhileWaitingLetsGoOfItsSoundWhenTheOthersStart)
{
    SoundHandle handle = Open(FMOD_NONBLOCKING | FMOD_LOOP_OFF | FMOD_2D);
    SoundChannel stopped = handle.CreateChannel(false);
    SoundChannel started = handle.CreateChannel(false);
    stopped->Stop();
    ASSERT_TRUE(WaitFor(
        [&]
        {
            Frame();
            return started->GetFMODChannel() != nullptr;
        }));
    EXPECT_TRUE(stopped.IsNull()) << "the stopped voice is gone";
    EXPECT_EQ(Sounds().m_Voices.size(), 1u);
    EXPECT_EQ(handle.GetInstance()->GetRecordReferences(), 3) << "the instance, the handle and the started voice";
    started->Stop();
    // The handle goes before the kit's update, so the started voice is the last holder and its end
    // queues the sound. The sound manager's own update then destroys it.
    handle.Release();
    Manager().Update();
    EXPECT_TRUE(started.IsNull());
    EXPECT_EQ(Sounds().m_Disposal.size(), 1u) << "nothing holds the sound any more";
    Sounds().Update();
    EXPECT_TRUE(Sounds().m_Disposal.empty());
    EXPECT_TRUE(Sounds().m_Loaded.empty());
}

TEST_F(SoundManagerTest, TheLastHandleAndVoiceGoingDisposesTheSoundOnTheNextUpdate)
{
    SoundHandle handle = Open(FMOD_LOOP_OFF | FMOD_2D);
    SoundChannel voice = handle.CreateChannel(false);
    // A second reference to the same voice, there to show that the end of the voice clears every
    // copy and not just the one used to stop it.
    SoundChannel copy = voice;
    handle.Release();
    EXPECT_EQ(Sounds().m_Loaded.size(), 1u) << "the voice still holds the sound";
    voice->Stop();
    // The kit's update ends the channel: the voice goes and queues the
    // sound, which the sound manager's update then destroys.
    Manager().Update();
    EXPECT_TRUE(voice.IsNull());
    EXPECT_TRUE(copy.IsNull());
    EXPECT_EQ(Sounds().m_Loaded.size(), 0u);
    EXPECT_EQ(Sounds().m_Disposal.size(), 1u);
    Sounds().Update();
    EXPECT_TRUE(Sounds().m_Disposal.empty());
    // The update looked at one queued sound and kept none, so the sound was destroyed on the first
    // pass.
    EXPECT_EQ(Sounds().m_DisposalVisited, 1u);
    EXPECT_EQ(Sounds().m_DisposalKept, 0u);
}

TEST_F(SoundManagerTest, AVoiceThatRunsOutEndsItsHandlesAndTellsItsOwner)
{
    const std::vector<float> shortRamp = testsounds::Ramp(1, 100);
    SoundResource resource;
    resource.m_Source = WriteSound("short.wav", shortRamp, 48000, 1);
    SoundHandle handle = Sounds().GetHandle(resource, -1, FMOD_LOOP_OFF, 0, nullptr, false);
    TestSource owner;
    SoundChannel voice = handle.CreateChannel(false);
    voice->m_Source = &owner;
    SoundChannel copy = voice;
    // 200 frames run well past the 100 samples of the sound. Mixing alone does not end the voice:
    // the handles clear and the owner is told in the next Frame.
    Render(200);
    EXPECT_FALSE(voice.IsNull()) << "the end comes with the kit's update";
    Frame();
    EXPECT_TRUE(voice.IsNull());
    EXPECT_TRUE(copy.IsNull());
    EXPECT_EQ(owner.voicesEnded, 1);
}

TEST_F(SoundManagerTest, AStreamedClipPlayedTwiceOpensASecondSoundInOneCloneRing)
{
    // The clip lives on the stack and is declared before the handle and voices, so it outlives
    // them.
    TestSampleClip clip(MemLabel::BaseObject);
    // A kit stream can play only once at a time. With kFlagInstancePerVoice the second
    // CreateChannel therefore opens another sound and moves the handle on to it.
    SoundHandle handle = Open(FMOD_CREATESTREAM | FMOD_LOOP_OFF,
                              SoundHandle::kFlagShareable | SoundHandle::kFlagInstancePerVoice, &clip);
    SoundHandle::Instance* first = handle.GetInstance();
    SoundChannel one = handle.CreateChannel(false);
    SoundChannel two = handle.CreateChannel(false);
    ASSERT_FALSE(one.IsNull());
    ASSERT_FALSE(two.IsNull());
    SoundHandle::Instance* second = handle.GetInstance();
    EXPECT_NE(second, first) << "the handle now holds the clone";
    // The clones form a closed ring. With two members each one points to the other, so the whole
    // ring can be reached from either.
    EXPECT_EQ(first->m_CloneNext, second);
    EXPECT_EQ(second->m_CloneNext, first);
    EXPECT_NE(first->m_Sound, second->m_Sound);

    // Registered first, so that the unload has a link to undo; the check of the node below relies
    // on it.
    Sounds().RegisterModifiedClip(clip);
    Sounds().UnloadDynamicClip(clip, handle);
    EXPECT_FALSE(clip.m_ModifiedClipNode.IsLinked());
    EXPECT_TRUE(handle.IsNull()) << "unloading disposes every instance of the ring";
    Frame();
    Frame();
    EXPECT_TRUE(Sounds().m_Disposal.empty());
    EXPECT_TRUE(one.IsNull());
    EXPECT_TRUE(two.IsNull());
}

TEST_F(SoundManagerTest, ASoundDisposedWhileOpeningIsDestroyedOnceItHasOpened)
{
    SoundHandle handle = Open(FMOD_NONBLOCKING | FMOD_LOOP_OFF);
    // The pointer must not be used after the frames below, as they destroy the instance. Dispose
    // clears the handle at once, but the sound stays in the disposal list until its open has
    // finished.
    SoundHandle::Instance* instance = handle.GetInstance();
    instance->Dispose();
    EXPECT_TRUE(handle.IsNull());
    ASSERT_TRUE(WaitFor(
        [&]
        {
            Frame();
            return Sounds().m_Disposal.empty();
        }));
    EXPECT_TRUE(Sounds().m_Loading.empty());
}

TEST_F(SoundManagerTest, SoundInstancesAreMadeOnlyWithSomewhereToPutThem)
{
    EXPECT_EQ(CreateFMODSoundInstance(nullptr, m_Resource.m_Source.c_str(), FMOD_DEFAULT, nullptr, 0, 0, nullptr),
              FMOD_ERR_INVALID_PARAM);
    EXPECT_TRUE(Sounds().m_Loaded.empty());
    // Starts as a marker that is not null, so the null below shows that a failed open clears the
    // result.
    SoundHandle::Instance* instance = reinterpret_cast<SoundHandle::Instance*>(1);
    EXPECT_EQ(
        CreateFMODSoundInstance(&instance, (m_Folder + "/none.wav").c_str(), FMOD_DEFAULT, nullptr, 0, 0, nullptr),
        FMOD_ERR_FILE_NOTFOUND);
    EXPECT_EQ(instance, nullptr);
    // The log covers both calls above, so a count of 1 means that the refused null argument did
    // not log this message.
    EXPECT_EQ(m_Log.Count("Error: Cannot create FMOD::Sound instance for resource"), 1u);
    EXPECT_TRUE(Open(FMOD_DEFAULT, 0, nullptr).IsNull() == false);
}

TEST_F(SoundManagerTest, CompressionFormat7ClipsLoopPastTheEncoderDelay)
{
    TestSampleClip clip(MemLabel::BaseObject);
    clip.compressionFormat = 7;
    clip.lengthSeconds = 1.0f;
    clip.frequency = 44100;
    SoundHandle handle = Open(FMOD_LOOP_NORMAL, 0, &clip);
    unsigned int start = 0, end = 0;
    ASSERT_EQ(handle->GetSound()->getLoopPoints(&start, FMOD_TIMEUNIT_PCM, &end, FMOD_TIMEUNIT_PCM), FMOD_OK);
    EXPECT_EQ(start, 2112u);
    // The end is the start plus the clip's length in samples: 2112 + 1.0 * 44100 = 46212. That
    // still lies within the 48000 samples of the file.
    EXPECT_EQ(end, 46212u);
    TestSampleClip plain(MemLabel::BaseObject);
    // The last argument forces a new sound, so the loop points set for the first clip cannot be
    // the ones read here.
    SoundHandle other = Sounds().GetHandle(m_Resource, -1, FMOD_LOOP_NORMAL, 0, &plain, true);
    other->GetSound()->getLoopPoints(&start, FMOD_TIMEUNIT_PCM, &end, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(start, 0u);
}

TEST_F(SoundManagerTest, PlayingADisposedSoundIsRefused)
{
    SoundHandle handle = Open(FMOD_LOOP_OFF);
    // Taken before the disposal and still usable after it: the sound is only queued, and no update
    // runs in this test to destroy it.
    SoundHandle::Instance* instance = handle.GetInstance();
    Sounds().DisposeSound(*instance);
    EXPECT_TRUE(instance->CreateChannel(handle, false).IsNull());
    EXPECT_EQ(m_Log.Count("Error: Trying to play disposed sound!"), 1u);
}

TEST_F(SoundManagerTest, RunningOutOfVirtualChannelsIsAWarning)
{
    // The fixture has already started a manager with the default count. It is replaced, and the
    // count is set before Start awakens the new one. The base class's SetUp is called because this
    // fixture's own would start the manager too early.
    Stop();
    AudioManagerTest::SetUp();
    Manager().m_VirtualVoiceCount = 1;
    Start();
    m_Resource.m_Source = WriteSound("ramp.wav", m_Ramp, 48000, 1);
    SoundHandle handle = Open(FMOD_LOOP_OFF);
    SoundChannel first = handle.CreateChannel(false);
    SoundChannel second = handle.CreateChannel(false);
    EXPECT_FALSE(first.IsNull());
    // The sound is already loaded, so the second voice has nothing to wait for. With the only
    // virtual channel taken, it comes back null at once.
    EXPECT_TRUE(second.IsNull());
    EXPECT_EQ(m_Log.Count("Ran out of virtual channels. Sound will not be played."), 1u);
}

TEST_F(SoundManagerTest, AWaitingVoiceTheKitCannotStartYetStartsOnceAChannelIsFree)
{
    Stop();
    AudioManagerTest::SetUp();
    Manager().m_VirtualVoiceCount = 1;
    Start();
    m_Resource.m_Source = WriteSound("ramp.wav", m_Ramp, 48000, 1);
    // The sound loops, so it keeps the only channel until it is stopped. The handle is a temporary
    // that goes at the end of this line, which leaves the voice alone to hold the sound.
    SoundChannel playing = Open(FMOD_LOOP_NORMAL | FMOD_2D).CreateChannel(false);
    ASSERT_FALSE(playing.IsNull());

    SoundHandle waiting = Open(FMOD_NONBLOCKING | FMOD_LOOP_OFF | FMOD_2D, 0);
    SoundChannel voice = waiting.CreateChannel(false);
    ASSERT_FALSE(voice.IsNull());
    ASSERT_TRUE(LoadInFrames(waiting));
    // One more frame with the sound loaded gives the voice a chance to start, so the checks below
    // see it held back by the missing channel and not by the load.
    Frame();
    // Unlike a voice asked of a loaded sound, which comes back null, one that was already waiting
    // stays pending and is tried again in later frames.
    EXPECT_TRUE(voice->IsPending()) << "no channel is free while the other voice plays";
    EXPECT_EQ(voice->GetFMODChannel(), nullptr);

    playing->Stop();
    EXPECT_TRUE(WaitFor(
        [&]
        {
            Frame();
            return voice->GetFMODChannel() != nullptr;
        }));
    EXPECT_FALSE(voice->IsPending());
}

// Each of these refuses a call from another thread with its own signature
// and leaves the sounds, voices and clips as they were.
TEST_F(SoundManagerTest, SoundsAndVoicesAreForTheMainThreadOnly)
{
    TestSampleClip clip(MemLabel::BaseObject);
    SoundHandle handle = Open(FMOD_LOOP_OFF | FMOD_2D, SoundHandle::kFlagShareable, &clip);
    SoundHandle::Instance& instance = *handle.GetInstance();
    SoundChannel voice = handle.CreateChannel(true);
    ASSERT_FALSE(voice.IsNull());
    SoundChannelInstance* playing = voice.Get();
    // Changed without calling UpdateVolume, so the channel still reads 1.0. If the UpdateVolume
    // case got through from the other thread, the last check would read 0.5.
    playing->m_SourceVolume = 0.5f;
    float volume = 0.0f;
    ASSERT_EQ(playing->GetFMODChannel()->getVolume(&volume), FMOD_OK);
    ASSERT_EQ(volume, 1.0f);
    // Declared out here so that what the other threads assign can be checked at the end; both must
    // still be null.
    SoundChannel made;
    SoundChannel madeOnInstance;
    struct Case
    {
        const char* signature;
        std::function<void()> call;
    };
    // Each entry pairs a call with the signature expected in its refusal. The calls capture by
    // reference and act on the same sound, voice and clip, so one that got through would show in
    // the checks after the loop.
    const Case cases[] = {
        {"void SoundManager::DisposeSound(SoundHandle::Instance &)", [&] { Sounds().DisposeSound(instance); }},
        {"void SoundManager::UpdateChannels()", [&] { Sounds().UpdateChannels(); }},
        {"void SoundManager::FlushDisposedSounds()", [&] { Sounds().FlushDisposedSounds(); }},
        {"void SoundManager::RegisterModifiedClip(SampleClip &)", [&] { Sounds().RegisterModifiedClip(clip); }},
        {"void SoundManager::UnloadDynamicClip(SampleClip &)", [&] { Sounds().UnloadDynamicClip(clip, handle); }},
        {"void SoundManager::DynamicUnload(SoundHandle::Instance &)", [&] { Sounds().DynamicUnload(instance); }},
        {"void SoundManager::OnExitPlayMode()", [&] { Sounds().OnExitPlayMode(); }},
        {"SoundChannel SoundHandle::CreateChannel(bool)", [&] { made = handle.CreateChannel(false); }},
        {"SoundChannel SoundHandle::Instance::CreateChannel(SoundHandle &, bool)",
         [&] { madeOnInstance = instance.CreateChannel(handle, false); }},
        {"void SoundHandle::Instance::Dispose()", [&] { instance.Dispose(); }},
        {"void SoundHandle::Instance::ReleaseIfNotReferenced()", [&] { instance.ReleaseIfNotReferenced(); }},
        {"void SoundHandle::Instance::UpdateLoadState()", [&] { instance.UpdateLoadState(); }},
        {"void SoundChannelInstance::ApplyBufferedParameters()", [&] { playing->ApplyBufferedParameters(); }},
        {"void SoundChannelInstance::UpdateVolume()", [&] { playing->UpdateVolume(); }},
        {"void SoundChannelInstance::UpdatePitch()", [&] { playing->UpdatePitch(); }},
        {"void SoundChannelInstance::UpdatePauseState()", [&] { playing->UpdatePauseState(); }},
        {"void SoundChannelInstance::Update()", [&] { playing->Update(); }},
    };
    for (const Case& c : cases)
    {
        // Cleared for each case, so that the count of 1 belongs to this call alone.
        m_Log.Clear();
        std::thread other(c.call);
        // Joined before the log is read, so the calls run one at a time and never alongside the
        // checks.
        other.join();
        EXPECT_EQ(m_Log.Count(std::string("Function ") + c.signature + " may only be called from main thread!"), 1u)
            << c.signature;
    }
    // A disposal that got through would show here as the flag, an entry in the disposal list or a
    // sound gone from the loaded list.
    EXPECT_FALSE(instance.m_Disposed);
    EXPECT_EQ(Sounds().m_Disposal.size(), 0u);
    EXPECT_EQ(Sounds().m_Loaded.size(), 1u);
    EXPECT_FALSE(clip.m_ModifiedClipNode.IsLinked());
    EXPECT_EQ(clip.unloads, 0);
    EXPECT_TRUE(made.IsNull());
    EXPECT_TRUE(madeOnInstance.IsNull());
    EXPECT_EQ(handle.GetInstance(), &instance);
    EXPECT_FALSE(voice.IsNull());
    ASSERT_EQ(playing->GetFMODChannel()->getVolume(&volume), FMOD_OK);
    EXPECT_EQ(volume, 1.0f) << "the volume was not sent from the other thread";
}
}
