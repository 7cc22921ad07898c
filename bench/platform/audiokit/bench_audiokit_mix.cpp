// A minute of 32 looping voices of one tone mixed offline to 48 kHz stereo
// floats in blocks of 1,024 frames: through the audio kit beside the peer's
// loopback device, each voice placed and played alike on both sides. Each
// side's timed mix keeps the energy of every block on each channel; both
// totals must agree, and every block of each side must hold the energy the
// voices give it (the tone's over the block's frames times the voices'
// summed distance gains squared, worked from the tone and the voices'
// places alone), or the run fails.
// The loopback calls are declared only with the prototypes asked for.
#define AL_ALEXT_PROTOTYPES 1
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/RatioReporter.h"
#include "platform/audiokit/AudioKit.h"
#include "tests/support/audio/TestSounds.h"

namespace
{
constexpr int kVoices = 32;
// Sources at the output's rate on both sides: neither resamples, so both
// do the same work per voice and frame.
constexpr int kOutputRate = 48000;
constexpr int kSourceRate = kOutputRate;
constexpr int kSeconds = 60;
constexpr unsigned int kBlock = 1024;
constexpr size_t kFrames = static_cast<size_t>(kOutputRate) * kSeconds;

std::vector<float> g_Tone;
double g_OursEnergy = 0.0;
double g_PeerEnergy = 0.0;
// Each block's energy on the left and the right channel, of each side's
// timed mix.
std::vector<double> g_OursBlocks, g_PeerBlocks;
size_t g_OursFrames = 0;
size_t g_PeerFrames = 0;

// Voice i sits straight ahead of the listener, 2 to 5 units away: each
// side works out its distance rolloff (the same inverse law, clamped) and
// its pan every block. Only straight ahead do the two panning laws give the
// same signal: the kit's balance law plays a centred mono voice at full gain
// on both channels, the peer's constant-power law at the square root of a
// half or so (measured before timing), which the peer's source gain makes
// up for. Anywhere else the two
// mixes are different signals (an earlier circle of voices put out 1.9
// times the peer's energy), which no check could tell from a fault.
void VoicePosition(int i, float out[3])
{
    out[0] = 0.0f;
    out[1] = 0.0f;
    out[2] = static_cast<float>(2.0 + 3.0 * i / kVoices);
}

// Both sides add the same samples with the same gains, in their own order
// and precision.
constexpr double kEnergyTolerance = 1e-3;

// The energy of a block of interleaved stereo frames, its channels' kept
// in blocks (left, then right).
double Energy(const float* samples, size_t count, std::vector<double>& blocks)
{
    double left = 0.0, right = 0.0;
    for (size_t i = 0; i + 1 < count; i += 2)
    {
        left += static_cast<double>(samples[i]) * samples[i];
        right += static_cast<double>(samples[i + 1]) * samples[i + 1];
    }
    blocks.push_back(left);
    blocks.push_back(right);
    return left + right;
}

// The blocks both sides mix in the minute.
constexpr size_t kBlocks = (kFrames + kBlock - 1) / kBlock;

// What each channel of each block holds when every voice plays the tone
// from its first sample at the gain its distance gives (the inverse law
// from 1 unit) on both channels, as the kit's balance law plays a centred
// voice and the peer's source gain makes up for its panning law: the tone's
// energy over the block's frames times the voices' summed gain squared.
std::vector<double> ExpectedBlocks()
{
    double gain = 0.0;
    for (int i = 0; i < kVoices; ++i)
    {
        float p[3];
        VoicePosition(i, p);
        gain += 1.0 / kVoices / std::max(1.0f, p[2]);
    }
    std::vector<double> blocks;
    for (size_t block = 0; block < kBlocks; ++block)
    {
        double tone = 0.0;
        for (size_t frame = block * kBlock; frame < (block + 1) * kBlock; ++frame)
        {
            const double sample = g_Tone[frame % g_Tone.size()];
            tone += sample * sample;
        }
        blocks.push_back(tone * gain * gain);
        blocks.push_back(tone * gain * gain);
    }
    return blocks;
}

// The largest difference of a side's block energies from the expected ones,
// as a share of the expected; 1 when the side has other blocks.
double LargestBlockDifference(const std::vector<double>& blocks, const std::vector<double>& expected)
{
    if (blocks.size() != expected.size())
        return 1.0;
    double largest = 0.0;
    for (size_t i = 0; i < blocks.size(); ++i)
        largest = std::max(largest, std::fabs(blocks[i] - expected[i]) / expected[i]);
    return largest;
}

void Mix_Ours(benchmark::State& state)
{
    FMOD::SetOfflineRendering(true);
    const std::vector<uint8_t> wav = testsounds::WavBytes(g_Tone, kSourceRate, 1);
    for (auto _ : state)
    {
        state.PauseTiming();
        FMOD::System* system = nullptr;
        FMOD::System_Create(&system);
        system->setOutput(FMOD_OUTPUTTYPE_NOSOUND_NRT);
        system->setSoftwareFormat(kOutputRate, FMOD_SOUND_FORMAT_PCMFLOAT, 0, 8, FMOD_DSP_RESAMPLER_LINEAR);
        system->setDSPBufferSize(kBlock, 4);
        system->setSoftwareChannels(kVoices);
        system->init(kVoices, 0, nullptr);
        FMOD_CREATESOUNDEXINFO info{};
        info.cbsize = sizeof(info);
        info.length = static_cast<unsigned int>(wav.size());
        FMOD::Sound* sound = nullptr;
        system->createSound(reinterpret_cast<const char*>(wav.data()), FMOD_OPENMEMORY | FMOD_3D | FMOD_LOOP_NORMAL,
                            &info, &sound);
        for (int i = 0; i < kVoices; ++i)
        {
            FMOD::Channel* channel = nullptr;
            system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel);
            float p[3];
            VoicePosition(i, p);
            const FMOD_VECTOR position{p[0], p[1], p[2]};
            channel->set3DAttributes(&position, nullptr);
            channel->set3DMinMaxDistance(1.0f, 100.0f);
            channel->setVolume(1.0f / kVoices);
            channel->setPaused(false);
        }
        std::vector<float> block(static_cast<size_t>(kBlock) * 2);
        double energy = 0.0;
        std::vector<double> blocks;
        blocks.reserve(2 * kBlocks);
        state.ResumeTiming();
        for (size_t done = 0; done < kFrames; done += kBlock)
        {
            system->renderOffline(block.data(), kBlock);
            energy += Energy(block.data(), block.size(), blocks);
        }
        state.PauseTiming();
        g_OursEnergy = energy;
        g_OursBlocks = std::move(blocks);
        g_OursFrames = kFrames;
        system->release();
        state.ResumeTiming();
    }
    FMOD::SetOfflineRendering(false);
}

// The peer's loopback device at the output's format, its context current.
ALCdevice* OpenPeer(ALCcontext*& context)
{
    // A loopback device needs no output; without this the library also
    // probes the desktop's sound server, whose client leaves a folder in
    // TMPDIR.
    setenv("ALSOFT_DRIVERS", "null", 0);
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (device == nullptr)
        return nullptr;
    const ALCint attributes[] = {ALC_FREQUENCY,
                                 kOutputRate,
                                 ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_MONO_SOURCES,
                                 kVoices,
                                 ALC_HRTF_SOFT,
                                 ALC_FALSE,
                                 0};
    context = alcCreateContext(device, attributes);
    alcMakeContextCurrent(context);
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    return device;
}

void ClosePeer(ALCdevice* device, ALCcontext* context)
{
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
}

// `count` looping voices of the tone at the voices' positions, playing.
void PlayPeerVoices(ALuint buffer, ALuint* sources, int count, float gain)
{
    alGenSources(count, sources);
    for (int i = 0; i < count; ++i)
    {
        float p[3];
        VoicePosition(i, p);
        alSourcei(sources[i], AL_BUFFER, static_cast<ALint>(buffer));
        alSourcei(sources[i], AL_LOOPING, AL_TRUE);
        alSource3f(sources[i], AL_POSITION, p[0], p[1], -p[2]);
        alSourcef(sources[i], AL_REFERENCE_DISTANCE, 1.0f);
        alSourcef(sources[i], AL_MAX_DISTANCE, 100.0f);
        alSourcef(sources[i], AL_GAIN, gain);
    }
    alSourcePlayv(count, sources);
}

ALuint PeerToneBuffer()
{
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO_FLOAT32, g_Tone.data(), static_cast<ALsizei>(g_Tone.size() * sizeof(float)),
                 kSourceRate);
    return buffer;
}

// The gain the peer's panning law gives each channel of a centred voice,
// measured once: the second second of one voice at full gain against the
// tone's own energy over one second (a whole number of its periods). Zero
// when the peer has no loopback device.
float MeasurePeerCentreGain()
{
    ALCcontext* context = nullptr;
    ALCdevice* device = OpenPeer(context);
    if (device == nullptr)
        return 0.0f;
    const ALuint buffer = PeerToneBuffer();
    ALuint source = 0;
    PlayPeerVoices(buffer, &source, 1, 1.0f);
    // Voice 0 sits 2 units away: its rolloff, the same on both sides, is
    // taken out.
    float p[3];
    VoicePosition(0, p);
    const double rolloff = 1.0 / p[2];
    std::vector<float> frames(static_cast<size_t>(kOutputRate) * 2 * 2);
    alcRenderSamplesSOFT(device, frames.data(), kOutputRate);
    alcRenderSamplesSOFT(device, frames.data() + kOutputRate * 2, kOutputRate);
    double left = 0.0, tone = 0.0;
    for (size_t i = 0; i < static_cast<size_t>(kOutputRate); ++i)
    {
        const double sample = frames[(static_cast<size_t>(kOutputRate) + i) * 2];
        left += sample * sample;
        tone += static_cast<double>(g_Tone[i]) * g_Tone[i];
    }
    alDeleteSources(1, &source);
    alDeleteBuffers(1, &buffer);
    ClosePeer(device, context);
    return tone > 0.0 ? static_cast<float>(std::sqrt(left / tone) / rolloff) : 0.0f;
}

float g_PeerCentreGain = 0.0f;

void Mix_OpenAL(benchmark::State& state)
{
    if (g_PeerCentreGain <= 0.0f)
    {
        state.SkipWithError("no loopback device");
        return;
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        ALCcontext* context = nullptr;
        ALCdevice* device = OpenPeer(context);
        if (device == nullptr)
        {
            state.SkipWithError("no loopback device");
            return;
        }
        const ALuint buffer = PeerToneBuffer();
        ALuint sources[kVoices];
        PlayPeerVoices(buffer, sources, kVoices, 1.0f / kVoices / g_PeerCentreGain);
        std::vector<float> block(static_cast<size_t>(kBlock) * 2);
        double energy = 0.0;
        std::vector<double> blocks;
        blocks.reserve(2 * kBlocks);
        state.ResumeTiming();
        for (size_t done = 0; done < kFrames; done += kBlock)
        {
            alcRenderSamplesSOFT(device, block.data(), static_cast<ALCsizei>(kBlock));
            energy += Energy(block.data(), block.size(), blocks);
        }
        state.PauseTiming();
        g_PeerEnergy = energy;
        g_PeerBlocks = std::move(blocks);
        g_PeerFrames = kFrames;
        alDeleteSources(kVoices, sources);
        alDeleteBuffers(1, &buffer);
        ClosePeer(device, context);
        state.ResumeTiming();
    }
}
}

BENCHMARK(Mix_Ours)->Name("Mix32Voices60s/ours")->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(Mix_OpenAL)->Name("Mix32Voices60s/openal")->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    g_Tone = testsounds::Sine(441.0, kSourceRate, 1, kSourceRate, 0.8f);
    g_PeerCentreGain = MeasurePeerCentreGain();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Both mixed every frame of the minute into the same signal, each block
    // of each channel holding the energy the voices give it.
    const double ratio = g_PeerEnergy > 0.0 ? g_OursEnergy / g_PeerEnergy : 0.0;
    const std::vector<double> expected = ExpectedBlocks();
    const double oursOff = LargestBlockDifference(g_OursBlocks, expected);
    const double peerOff = LargestBlockDifference(g_PeerBlocks, expected);
    const bool same = g_OursFrames == kFrames && g_PeerFrames == kFrames && g_OursEnergy > 0.0 &&
                      std::fabs(ratio - 1.0) < kEnergyTolerance && oursOff < kEnergyTolerance &&
                      peerOff < kEnergyTolerance;
    std::printf("same work: %s (%zu and %zu frames; output energy ours / peer %.5f; the peer's centre gain %.4f; "
                "blocks off the voices' energy by at most %.2g ours, %.2g peer)\n",
                same ? "yes" : "NO", g_OursFrames, g_PeerFrames, ratio, g_PeerCentreGain, oursOff, peerOff);
    benchmark::Shutdown();
    return same && !reporter.Failed() ? 0 : 1;
}
