/*
 * Tests a voice in its two states: waiting, when its setters fill a buffer, and bound, when they
 * also reach a kit channel. The fixture loads a short ramp and gives the tests a waiting voice and
 * a paused kit channel made apart from it. SetFMODChannel joins the two, after which a test reads
 * the values back from the channel itself. The buffer keeps what was asked, while the channel gets
 * values brought into range.
 */
#include <gtest/gtest.h>

#include <thread>

#include "tests/Runtime/Audio/AudioTestSupport.h"
#include "tests/support/audio/TestSounds.h"

namespace
{
class VoiceTest : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        Start();
        m_Ramp = testsounds::Ramp(1, 4800);
        SoundResource resource;
        resource.m_Source = WriteSound("ramp.wav", m_Ramp, 48000, 1);
        // Opened without FMOD_NONBLOCKING, so the sound is loaded on return and PlayPaused can
        // play it at once. The 3D mode lets the spread, pan level and distance settings apply to
        // its channels.
        m_Sound = Manager().GetSoundManager()->GetHandle(resource, -1, FMOD_LOOP_OFF | FMOD_3D, 0, nullptr, false);
        ASSERT_EQ(m_Sound.GetLoadState(), SoundHandle::kLoadStateLoaded);
    }

    // A voice made waiting for a channel, bound later by the test.
    SoundChannel Pending()
    {
        SoundChannel voice = SoundChannel::Create(m_Sound, true);
        // The voice is made directly, not through the handle's CreateChannel, so it is linked into
        // its sound's list by hand.
        m_Sound.GetInstance()->m_Channels.PushBack(voice->m_InstanceNode);
        return voice;
    }

    // Takes a kit channel that belongs to no voice until a test hands it to SetFMODChannel. It
    // starts paused, so it does not play on in the meantime.
    FMOD::Channel* PlayPaused()
    {
        FMOD::Channel* channel = nullptr;
        EXPECT_EQ(Manager().GetFMODSystem()->playSound(FMOD_CHANNEL_FREE, m_Sound->GetSound(), true, &channel),
                  FMOD_OK);
        return channel;
    }

    std::vector<float> m_Ramp;
    SoundHandle m_Sound;
};

TEST_F(VoiceTest, BufferedParametersReachTheChannelWhenItIsBound)
{
    SoundChannel voice = Pending();
    voice->setMute(true);
    voice->setPan(0.5f);
    voice->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, 0, 300);
    voice->setPriority(7);
    voice->SetLoop(true);
    voice->set3DSpread(400.0f);
    voice->set3DPanLevel(0.25f);
    const FMOD_VECTOR position{1, 2, 3};
    voice->set3DAttributes(&position, nullptr);
    // Both distances are out of range. The minimum of -1 is raised to 0 and the maximum of -5 is
    // raised to the minimum, so the channel reads 0 and 0 below.
    voice->set3DMinMaxDistance(-1.0f, -5.0f);
    // Comparing with the whole mask asks for every bit in it; a test for nonzero would pass with
    // just one parameter pending.
    EXPECT_EQ(voice->GetBuffer().pendingB & SoundChannelInstance::kPendingAny, SoundChannelInstance::kPendingAny);
    EXPECT_EQ(voice->GetBuffer().spread, 400.0f) << "buffered as given";

    FMOD::Channel* channel = PlayPaused();
    // The channel was played paused. The voice's own flag is cleared before binding, so the
    // channel is expected to run afterwards.
    voice->m_Paused = false;
    voice->SetFMODChannel(channel);
    EXPECT_EQ(voice->GetBuffer().pendingA, 0);
    EXPECT_EQ(voice->GetBuffer().pendingB, 0);
    // Each variable starts at a value other than the one expected, such as 9 for hi and -1 for the
    // distances, so a getter that writes nothing fails its check.
    bool mute = false;
    float pan = 0, spread = 0, level = 0, minimum = -1, maximum = -1;
    int priority = 0;
    unsigned int hi = 9, lo = 0;
    FMOD_VECTOR at{};
    FMOD_MODE mode = 0;
    channel->getMute(&mute);
    channel->getPan(&pan);
    channel->get3DSpread(&spread);
    channel->get3DPanLevel(&level);
    channel->getPriority(&priority);
    channel->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &hi, &lo);
    channel->get3DAttributes(&at, nullptr);
    channel->get3DMinMaxDistance(&minimum, &maximum);
    channel->getMode(&mode);
    EXPECT_TRUE(mute);
    EXPECT_EQ(pan, 0.5f);
    EXPECT_EQ(spread, 360.0f);
    EXPECT_EQ(level, 0.25f);
    EXPECT_EQ(priority, 7);
    EXPECT_EQ(hi, 0u);
    EXPECT_EQ(lo, 300u);
    EXPECT_EQ(at.z, 3.0f);
    EXPECT_EQ(minimum, 0.0f);
    EXPECT_EQ(maximum, 0.0f);
    // The sound was opened with FMOD_LOOP_OFF, so the loop bit can only come from the buffered
    // SetLoop.
    EXPECT_NE(mode & FMOD_LOOP_NORMAL, 0u);
    bool paused = true;
    channel->getPaused(&paused);
    EXPECT_FALSE(paused);
    // The message is built only when the check fails, so front() is not called on an empty log.
    EXPECT_TRUE(m_Log.Empty()) << m_Log.Messages().front();
}

TEST_F(VoiceTest, BoundSettersClampWhatTheySend)
{
    SoundChannel voice = Pending();
    FMOD::Channel* channel = PlayPaused();
    voice->SetFMODChannel(channel);
    struct Case
    {
        const char* what;
        void (*set)(SoundChannelInstance&);
        float (*read)(FMOD::Channel*);
        float expected;
    };
    const Case cases[] = {
        {"spread above 360", [](SoundChannelInstance& v) { v.set3DSpread(400.0f); },
         [](FMOD::Channel* c)
         {
             float x;
             c->get3DSpread(&x);
             return x;
         },
         360.0f},
        {"spread below 0", [](SoundChannelInstance& v) { v.set3DSpread(-3.0f); },
         [](FMOD::Channel* c)
         {
             float x;
             c->get3DSpread(&x);
             return x;
         },
         0.0f},
        {"pan level above 1", [](SoundChannelInstance& v) { v.set3DPanLevel(2.0f); },
         [](FMOD::Channel* c)
         {
             float x;
             c->get3DPanLevel(&x);
             return x;
         },
         1.0f},
        {"negative minimum", [](SoundChannelInstance& v) { v.set3DMinMaxDistance(-1.0f, -5.0f); },
         [](FMOD::Channel* c)
         {
             float x, y;
             c->get3DMinMaxDistance(&x, &y);
             // Folds both distances into one number: two clamped zeros give 0, while -1 and -5
             // sent as they are would give -51.
             return x + 10.0f * y;
         },
         0.0f},
        {"maximum below minimum", [](SoundChannelInstance& v) { v.set3DMinMaxDistance(4.0f, 2.0f); },
         [](FMOD::Channel* c)
         {
             float x, y;
             c->get3DMinMaxDistance(&x, &y);
             return y;
         },
         4.0f},
    };
    for (const Case& c : cases)
    {
        c.set(*voice.Get());
        EXPECT_EQ(c.read(channel), c.expected) << c.what;
    }
    // The cases run in order on one voice. The second was the last to set the spread, so -3 is
    // left in the buffer although the channel got 0.
    EXPECT_EQ(voice->GetBuffer().spread, -3.0f) << "the buffer keeps what was asked";
}

TEST_F(VoiceTest, VolumeAndPitchAreSentFromTheirParts)
{
    SoundChannel voice = Pending();
    FMOD::Channel* channel = PlayPaused();
    voice->SetFMODChannel(channel);
    EXPECT_EQ(voice->m_BaseFrequency, 48000.0f);
    // Setting these fields sends nothing by itself; UpdateVolume multiplies them. A one-shot gets
    // 0.5 * 0.5 = 0.25, and with m_IsOneShot off the scale is left out, which gives 0.5.
    voice->m_SourceVolume = 0.5f;
    voice->m_OneShotVolumeScale = 0.5f;
    voice->m_IsOneShot = true;
    voice->UpdateVolume();
    float volume = 0;
    channel->getVolume(&volume);
    EXPECT_EQ(volume, 0.25f);
    voice->m_IsOneShot = false;
    voice->UpdateVolume();
    channel->getVolume(&volume);
    EXPECT_EQ(volume, 0.5f);
    // The pitch scales the base frequency taken from the sound: 48000 * 0.5 = 24000.
    voice->m_Pitch = 0.5f;
    voice->UpdatePitch();
    float frequency = 0;
    channel->getFrequency(&frequency);
    EXPECT_EQ(frequency, 24000.0f);
}

TEST_F(VoiceTest, GettersAnswerFromTheBufferOrTheChannel)
{
    SoundChannel voice = Pending();
    voice->setDelay(FMOD_DELAYTYPE_DSPCLOCK_END, 1, 2);
    uint32_t hi = 0, lo = 0;
    EXPECT_EQ(voice->getDelay(FMOD_DELAYTYPE_DSPCLOCK_END, &hi, &lo), FMOD_OK);
    EXPECT_EQ(hi, 1u);
    EXPECT_EQ(lo, 2u);
    // Starts as true, so the false below is known to be written by the call, which succeeds even
    // without a channel.
    bool playing = true;
    EXPECT_EQ(voice->isPlaying(&playing), FMOD_OK);
    EXPECT_FALSE(playing) << "no channel, not playing";
    FMOD_REVERB_CHANNELPROPERTIES reverb{-100, -200, 0, nullptr};
    voice->setReverbProperties(&reverb);
    FMOD_REVERB_CHANNELPROPERTIES read{};
    voice->getReverbProperties(&read);
    EXPECT_EQ(read.Room, -200);
    voice->SetFMODChannel(PlayPaused());
    voice->isPlaying(&playing);
    EXPECT_TRUE(playing);
    voice->getReverbProperties(&read);
    EXPECT_EQ(read.Direct, -100) << "the kit's copy came from the buffer";
}

TEST_F(VoiceTest, VoicesAreForTheMainThreadOnly)
{
    SoundChannel voice = Pending();
    FMOD_RESULT result = FMOD_OK;
    // A marker that is not null and is never followed, so a null afterwards must have come from
    // operator->.
    SoundChannelInstance* seen = reinterpret_cast<SoundChannelInstance*>(1);
    std::thread other(
        [&]
        {
            // Get hands out the instance on this thread too, which lets the call reach the
            // setter's own thread check.
            result = voice.Get()->setPan(1.0f);
            seen = voice.operator->();
        });
    other.join();
    EXPECT_NE(result, FMOD_OK);
    EXPECT_EQ(seen, nullptr);
    EXPECT_EQ(
        m_Log.Count("Function FMOD_RESULT SoundChannelInstance::setPan(float) may only be called from main thread!"),
        1u);
    // One refusal comes from setPan and one from operator->; Get logs none.
    EXPECT_EQ(m_Log.Count("may only be called from main thread!"), 2u);
    EXPECT_EQ(voice->GetBuffer().pan, 0.0f);
}
}
