// The loopback calls are declared only with the prototypes asked for.
#define AL_ALEXT_PROTOTYPES 1
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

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
size_t g_OursFrames = 0;
size_t g_PeerFrames = 0;

// Voice i sits on a circle around the listener, 2 to 5 units away.
void VoicePosition(int i, float out[3])
{
    const double angle = 2.0 * M_PI * i / kVoices;
    const double distance = 2.0 + 3.0 * i / kVoices;
    out[0] = static_cast<float>(distance * std::sin(angle));
    out[1] = 0.0f;
    out[2] = static_cast<float>(distance * std::cos(angle));
}

double Energy(const float* samples, size_t count)
{
    double sum = 0.0;
    for (size_t i = 0; i < count; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return sum;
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
        state.ResumeTiming();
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
        for (size_t done = 0; done < kFrames; done += kBlock)
        {
            system->renderOffline(block.data(), kBlock);
            energy += Energy(block.data(), block.size());
        }
        state.PauseTiming();
        g_OursEnergy = energy;
        g_OursFrames = kFrames;
        system->release();
        state.ResumeTiming();
    }
    FMOD::SetOfflineRendering(false);
}

void Mix_OpenAL(benchmark::State& state)
{
    // A loopback device needs no output; without this the library also
    // probes the desktop's sound server, whose client leaves a folder in
    // TMPDIR.
    setenv("ALSOFT_DRIVERS", "null", 0);
    for (auto _ : state)
    {
        state.PauseTiming();
        ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
        if (device == nullptr)
        {
            state.SkipWithError("no loopback device");
            return;
        }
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
        ALCcontext* context = alcCreateContext(device, attributes);
        alcMakeContextCurrent(context);
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        alBufferData(buffer, AL_FORMAT_MONO_FLOAT32, g_Tone.data(), static_cast<ALsizei>(g_Tone.size() * sizeof(float)),
                     kSourceRate);
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        ALuint sources[kVoices];
        alGenSources(kVoices, sources);
        for (int i = 0; i < kVoices; ++i)
        {
            float p[3];
            VoicePosition(i, p);
            alSourcei(sources[i], AL_BUFFER, static_cast<ALint>(buffer));
            alSourcei(sources[i], AL_LOOPING, AL_TRUE);
            alSource3f(sources[i], AL_POSITION, p[0], p[1], -p[2]);
            alSourcef(sources[i], AL_REFERENCE_DISTANCE, 1.0f);
            alSourcef(sources[i], AL_MAX_DISTANCE, 100.0f);
            alSourcef(sources[i], AL_GAIN, 1.0f / kVoices);
        }
        alSourcePlayv(kVoices, sources);
        std::vector<float> block(static_cast<size_t>(kBlock) * 2);
        double energy = 0.0;
        state.ResumeTiming();
        for (size_t done = 0; done < kFrames; done += kBlock)
        {
            alcRenderSamplesSOFT(device, block.data(), static_cast<ALCsizei>(kBlock));
            energy += Energy(block.data(), block.size());
        }
        state.PauseTiming();
        g_PeerEnergy = energy;
        g_PeerFrames = kFrames;
        alDeleteSources(kVoices, sources);
        alDeleteBuffers(1, &buffer);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        alcCloseDevice(device);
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
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Both mixed every frame of the minute, and both put a comparable
    // signal into it (the panning and rolloff laws differ in detail).
    const double ratio = g_PeerEnergy > 0.0 ? g_OursEnergy / g_PeerEnergy : 0.0;
    const bool same = g_OursFrames == kFrames && g_PeerFrames == kFrames && ratio > 0.25 && ratio < 4.0;
    std::printf("same work: %s (%zu and %zu frames; output energy ours / peer %.3f)\n", same ? "yes" : "NO",
                g_OursFrames, g_PeerFrames, ratio);
    benchmark::Shutdown();
    return same ? 0 : 1;
}
