// Mixers and the groups audio sources can play into: a mixer group names
// one group of a mixer by its identifier. This player registers no mixer
// asset class, so references to groups never resolve from data; mixers made
// in code run as below.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Objects/NamedObject.h"
#include "platform/audiokit/AudioKit.h"

class AudioMixer;

struct AudioMixerGroupID
{
    uint32_t words[4] = {0, 0, 0, 0};
    bool operator==(const AudioMixerGroupID& other) const
    {
        return words[0] == other.words[0] && words[1] == other.words[1] && words[2] == other.words[2] &&
               words[3] == other.words[3];
    }
};

class AudioMixerGroup : public NamedObject
{
public:
    explicit AudioMixerGroup(MemLabel label) : NamedObject(label) {}
    static const char* GetClassStringStatic() { return "AudioMixerGroup"; }

    AudioMixer* m_AudioMixer = nullptr;
    AudioMixerGroupID m_GroupID;
};

// A compiled mixer: its groups, effects, snapshots and exposed parameters.
// No asset class produces one in this player, so it is built in code.
struct AudioMixerConstant
{
    struct Group
    {
        int32_t parent = -1; // -1 for the master, group 0
        int32_t volumeParameter = -1;
        int32_t pitchParameter = -1;
        bool mute = false;
        bool solo = false;
        bool bypassEffects = false;
        AudioMixerGroupID id;
        std::string name;
    };
    struct Effect
    {
        int32_t type = 1;
        int32_t group = 0;
        int32_t sendTarget = -1;
        int32_t wetParameter = -1;
        int32_t dryReference = -1;
        bool bypass = false;
        std::vector<int32_t> parameters;
    };
    struct Snapshot
    {
        std::vector<float> values; // one per parameter
        int32_t transition = 0;
        std::vector<std::pair<int32_t, int32_t>> overrides; // parameter, transition
    };
    std::vector<Group> groups;
    std::vector<Effect> effects;
    std::vector<Snapshot> snapshots;
    std::vector<std::string> pluginNames; // effect type 1000 + k names string k
    std::vector<int32_t> exposed;
    int ParameterCount() const { return snapshots.empty() ? 0 : static_cast<int>(snapshots[0].values.size()); }
};

enum AudioMixerEffectType : int32_t
{
    kMixerEffectDuckVolume = -5,
    kMixerEffectReceive = -4,
    kMixerEffectSend = -3,
    kMixerEffectEmbeddedFader = -2,
    kMixerEffectFirstPlugin = 1000,
};

enum : uint32_t
{
    kFaderActive = 1u << 0,
    kFaderMeters = 1u << 1,
    kFaderLevelTracking = 1u << 2,
};

// Read and written by the fader units on the mixer thread.
struct AudioMixerFaderState
{
    float targetGain = 1.0f;
    float currentGain = 1.0f;
    float meterCoefficient = 0.0f;
    float peakDecay = 0.0f;
    std::atomic<uint32_t> flags{0};
    uint32_t peakHoldFrames = 0;
    float meanSquare[8] = {};
    float peak[8] = {};
    uint32_t peakAge[8] = {};
    float blockMeanSquare = 0.0f;
    float blockPeak = 0.0f;
    float trackedLevel = 0.0f;
    float levelCoefficient = 0.0f;
    std::atomic<int32_t> holdFrames{0};
};

struct AudioMixerEffectRecord
{
    FMOD::DSP* dsp = nullptr;
    FMOD::DSPConnection* wetConnection = nullptr; // effect to output
    FMOD::DSPConnection* dryConnection = nullptr; // input to output
    std::atomic<float> wetGain{1.0f};
    float* sendBuffer = nullptr;
    size_t sendBufferSamples = 0;
    // Send: where it writes and its level at the end of the last block.
    float* target = nullptr;
    size_t targetSamples = 0;
    float lastSendLevel = 0.0f;
    // Duck Volume: its parameters, envelope and readouts.
    float duck[7] = {};
    float envelope = 0.0f;
    float meterEnvelopeDB = 0.0f;
    float meterGainDB = 0.0f;
    int sampleRate = 48000;
};

class AudioPluginWrapper;

struct AudioMixerRuntime
{
    std::vector<FMOD::ChannelGroup*> groups;
    std::vector<FMOD::DSP*> vuFaders;
    std::vector<std::unique_ptr<AudioMixerFaderState>> faderA, faderB;
    std::vector<std::unique_ptr<AudioMixerEffectRecord>> effects;
    std::vector<bool> muted;
    const AudioMixerConstant* constant = nullptr;
    FMOD::ChannelGroup* muteGroup = nullptr;
    std::vector<std::vector<float>> sendBuffers;
    std::vector<float> startValues, currentValues, lastApplied;
    std::vector<bool> changed;
    std::vector<float> exposedValues;
    std::vector<float> customTarget;
    float transitionPosition = 1.0f;
    float transitionDuration = 0.0f;
    int currentSnapshot = 0;
    bool customTransition = false;
    int sampleRate = 48000;
    // The units of the built-in effects are made from these.
    std::vector<AudioPluginWrapper*> builtIns;

    static AudioMixerRuntime* Create(const AudioMixerConstant& constant, FMOD::System* system, int startSnapshot,
                                     bool suspendEnabled);
    static void Update(const AudioMixerConstant& constant, AudioMixerRuntime& runtime, FMOD::System* system,
                       float deltaTime, float suspendThreshold);
    static void Release(AudioMixerRuntime* runtime, FMOD::System* system);
    static void SetSuspended(AudioMixerRuntime& runtime, bool suspended);
};

// 0 at or below -80 dB.
float MixerGainFromDecibels(float decibels);
// A parameter's value at transition position t of a transition type.
float MixerTransitionValue(int type, float start, float target, float t);

// A mixer object: its constant and the runtime made from it while the kit
// runs.
class AudioMixer : public AudioMixerNode
{
public:
    ~AudioMixer() override;
    bool EnsureRuntime();
    void ReleaseRuntime();
    FMOD::ChannelGroup* GetGroupChannelGroup(const AudioMixerGroupID& group);
    void RouteOutput() override;
    void Wake();
    void UpdateMixer(float deltaTime) override;
    void ReleaseMixerRuntime() override { ReleaseRuntime(); }
    void ApplyMuteSolo();
    void ApplyEffectBypass();
    AudioMixerRuntime* GetRuntime() const { return m_Runtime; }

    std::string m_Name;
    AudioMixerConstant m_Constant;
    int m_StartSnapshot = 0;
    bool m_EnableSuspend = true;
    float m_SuspendThreshold = -80.0f; // dB
    AudioMixerGroup* m_OutputGroup = nullptr;

private:
    AudioMixerRuntime* m_Runtime = nullptr;
};
