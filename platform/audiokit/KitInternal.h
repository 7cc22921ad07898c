// The kit's objects behind the public classes, shared by the kit's files.
// Every field is guarded by the owning system's lock.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/audiokit/AudioKit.h"

namespace akit {
// While a system exists the memory hooks stay as they are: what it
// allocated must be freed through the same hooks.
bool AnySystemExists();

// Kit memory through the installed hooks.
void* Allocate(size_t size, FMOD_MEMORY_TYPE type);
void Free(void* ptr, FMOD_MEMORY_TYPE type);

template <class T, class... Args>
T* Create(FMOD_MEMORY_TYPE type, Args&&... args) {
    void* memory = Allocate(sizeof(T), type);
    return memory != nullptr ? new (memory) T(static_cast<Args&&>(args)...) : nullptr;
}

template <class T>
void Destroy(T* object, FMOD_MEMORY_TYPE type) {
    if (object == nullptr) return;
    object->~T();
    Free(object, type);
}

// A float buffer whose storage comes from the kit's memory hooks.
class SampleBuffer {
public:
    SampleBuffer() = default;
    explicit SampleBuffer(FMOD_MEMORY_TYPE type) : m_Type(type) {}
    SampleBuffer(const SampleBuffer&) = delete;
    SampleBuffer& operator=(const SampleBuffer&) = delete;
    ~SampleBuffer() { Free(m_Data, m_Type); }
    // False when the memory could not be had; contents are kept.
    bool Resize(size_t count);
    void Zero();
    float* data() { return m_Data; }
    const float* data() const { return m_Data; }
    size_t size() const { return m_Size; }
    void Swap(SampleBuffer& other) {
        std::swap(m_Data, other.m_Data);
        std::swap(m_Size, other.m_Size);
        std::swap(m_Capacity, other.m_Capacity);
        std::swap(m_Type, other.m_Type);
    }

private:
    float* m_Data = nullptr;
    size_t m_Size = 0;
    size_t m_Capacity = 0;
    FMOD_MEMORY_TYPE m_Type = FMOD_MEMORY_NORMAL;
};

struct SystemImpl;
struct ChannelImpl;
struct ChannelGroupImpl;
struct DSPImpl;

struct ConnectionImpl : FMOD::DSPConnection {
    DSPImpl* input = nullptr;
    DSPImpl* output = nullptr;
    float mix = 1.0f;
};

enum class UnitKind {
    Custom,      // a description's read callback, or pass-through
    GroupMixer,  // sums a channel group's channels and child groups
    Channel,     // renders one channel's voice
    Root,        // what the output takes
    Effect,      // a built-in effect of the kit
};

class KitEffect;

struct DSPImpl : FMOD::DSP {
    SystemImpl* system = nullptr;
    UnitKind kind = UnitKind::Custom;
    FMOD_DSP_DESCRIPTION description{};
    FMOD_DSP_STATE state{};
    std::vector<ConnectionImpl*> inputs;   // owned
    std::vector<ConnectionImpl*> outputs;  // owned by the output unit
    std::vector<float> parameters;
    // A custom unit's parameter records, copied with their texts.
    std::vector<FMOD_DSP_PARAMETERDESC> parameterInfo;
    std::vector<std::string> parameterTexts;
    void* userData = nullptr;
    bool bypass = false;
    bool active = true;
    ChannelGroupImpl* group = nullptr;  // GroupMixer
    ChannelImpl* channel = nullptr;     // Channel
    KitEffect* effect = nullptr;        // Effect, owned
    FMOD_DSP_TYPE effectType = 0;
    // The block last computed and its result.
    uint64_t mixedBlock = UINT64_MAX;
    SampleBuffer buffer{FMOD_MEMORY_DSP_OUTPUTBUFFER};
    SampleBuffer scratch{FMOD_MEMORY_DSP_OUTPUTBUFFER};
};

struct ChannelGroupImpl : FMOD::ChannelGroup {
    SystemImpl* system = nullptr;
    std::string name;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool mute = false;
    bool paused = false;
    ChannelGroupImpl* parent = nullptr;
    std::vector<ChannelGroupImpl*> children;
    std::vector<ChannelImpl*> channels;
    DSPImpl* mixer = nullptr;
    DSPImpl* head = nullptr;
};

struct SoundImpl : FMOD::Sound {
    SystemImpl* system = nullptr;
    FMOD_MODE mode = 0;
    std::atomic<int> openState{FMOD_OPENSTATE_LOADING};
    FMOD_RESULT openResult = FMOD_OK;
    int channels = 0;
    // The rate the sound was made at (what callers see), and the rate of
    // the samples held: a decoded sound is converted to the output's rate
    // once, so that voices at their natural pitch mix it straight.
    int rate = 0;
    int pcmRate = 0;
    uint64_t sourceFrames = 0;
    uint64_t frames = 0;  // held frames
    SampleBuffer pcm{FMOD_MEMORY_SAMPLEDATA};
    uint32_t loopStart = 0;  // held frames
    uint32_t loopEnd = 0;    // inclusive end, held frames

    uint64_t ToHeld(uint64_t frame) const {
        return rate > 0 && pcmRate != rate ? frame * static_cast<uint64_t>(pcmRate) / static_cast<uint64_t>(rate)
                                           : frame;
    }
    uint64_t FromHeld(uint64_t frame) const {
        return pcmRate > 0 && pcmRate != rate ? frame * static_cast<uint64_t>(rate) / static_cast<uint64_t>(pcmRate)
                                              : frame;
    }
    void* userData = nullptr;
    bool releaseRequested = false;
    bool loading = false;
    // A stream whose file is still arriving: what has arrived is decoded
    // and played, and decoded again as more comes (System::update).
    bool growing = false;
    uint64_t arrivedBytes = 0;
    std::string streamName;
    FMOD_CREATESOUNDEXINFO streamInfo{};
};

struct ChannelImpl : FMOD::Channel {
    SystemImpl* system = nullptr;
    bool inUse = false;
    bool ended = false;        // stopped or ran out, its end callback not raised yet
    bool endReported = false;  // queued for the end callback
    SoundImpl* sound = nullptr;
    DSPImpl* playedDSP = nullptr;
    DSPImpl* unit = nullptr;
    ChannelGroupImpl* group = nullptr;
    uint64_t startOrder = 0;
    // Source position in frames (fractional while resampled).
    uint64_t position = 0;
    bool paused = false;
    bool mute = false;
    bool loop = false;
    FMOD_MODE mode = 0;
    float volume = 1.0f;
    float frequency = 0.0f;
    float pan = 0.0f;
    int priority = 128;
    uint32_t delayHi[FMOD_DELAYTYPE_MAX] = {};
    uint32_t delayLo[FMOD_DELAYTYPE_MAX] = {};
    FMOD_VECTOR position3D{0, 0, 0};
    FMOD_VECTOR velocity3D{0, 0, 0};
    float minDistance = 1.0f;
    float maxDistance = 10000.0f;
    float panLevel3D = 1.0f;
    float spread = 0.0f;
    float dopplerLevel = 1.0f;
    float coneInside = 360.0f, coneOutside = 360.0f, coneOutsideVolume = 1.0f;
    FMOD_VECTOR coneOrientation{0, 0, 1};
    FMOD_REVERB_CHANNELPROPERTIES reverb{0, 0, 0, nullptr};
    FMOD_CHANNEL_CALLBACK callback = nullptr;
    void* userData = nullptr;
    bool real = false;  // mixed this block
    // Fraction of a held frame past position while the voice is read at
    // another rate than the output's.
    double fraction = 0.0;
};

struct LoadRequest {
    SoundImpl* sound;
    std::string name;
    std::vector<uint8_t> memory;
    bool fromMemory;
    FMOD_CREATESOUNDEXINFO exinfo;
};

struct SystemImpl : FMOD::System {
    std::recursive_mutex lock;
    bool initialized = false;
    FMOD_OUTPUTTYPE output = FMOD_OUTPUTTYPE_AUTODETECT;
    FMOD_OUTPUTTYPE activeOutput = FMOD_OUTPUTTYPE_NOSOUND;
    std::string outputFile;
    int driver = 0;
    FMOD_SPEAKERMODE speakerMode = FMOD_SPEAKERMODE_STEREO;
    unsigned int bufferLength = 1024;
    int bufferCount = 4;
    int rate = 48000;
    FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_PCMFLOAT;
    int maxInputChannels = 8;
    FMOD_DSP_RESAMPLER resampler = FMOD_DSP_RESAMPLER_LINEAR;
    int softwareChannels = 64;
    unsigned int streamBufferSize = 16384;
    FMOD_FILE_OPENCALLBACK fileOpen = nullptr;
    FMOD_FILE_CLOSECALLBACK fileClose = nullptr;
    FMOD_FILE_READCALLBACK fileRead = nullptr;
    FMOD_FILE_SEEKCALLBACK fileSeek = nullptr;
    FMOD_SYSTEM_CALLBACK callback = nullptr;
    FMOD_3D_ROLLOFFCALLBACK rolloff = nullptr;
    float dopplerScale = 1.0f, distanceFactor = 1.0f, rolloffScale = 1.0f;
    FMOD_VECTOR listenerPosition{0, 0, 0}, listenerVelocity{0, 0, 0};
    FMOD_VECTOR listenerForward{0, 0, 1}, listenerUp{0, 1, 0};

    ChannelGroupImpl* master = nullptr;
    DSPImpl* root = nullptr;
    std::vector<ChannelGroupImpl*> groups;
    std::vector<DSPImpl*> units;
    std::vector<SoundImpl*> sounds;
    std::vector<ChannelImpl*> channels;  // the pool, maxchannels long
    uint64_t nextStartOrder = 0;
    uint64_t dspClock = 0;
    uint64_t blockIndex = 0;
    SampleBuffer mixBuffer{FMOD_MEMORY_DSP_OUTPUTBUFFER};

    // Mixer thread.
    std::thread mixerThread;
    std::atomic<bool> mixerStop{false};
    std::FILE* wavFile = nullptr;
    uint64_t wavFrames = 0;
    // The sound device's stream while a device output plays on one.
    FMOD::DeviceWriter deviceWriter;

    // Loading thread for non-blocking opens.
    std::thread loaderThread;
    std::mutex loaderLock;
    std::condition_variable loaderWake;
    std::deque<LoadRequest*> loadQueue;
    bool loaderStop = false;

    int OutputChannels() const { return FMOD_SpeakerModeChannels(speakerMode); }
};

inline SystemImpl* Impl(FMOD::System* s) { return static_cast<SystemImpl*>(s); }
inline SoundImpl* Impl(FMOD::Sound* s) { return static_cast<SoundImpl*>(s); }
inline ChannelImpl* Impl(FMOD::Channel* c) { return static_cast<ChannelImpl*>(c); }
inline ChannelGroupImpl* Impl(FMOD::ChannelGroup* g) { return static_cast<ChannelGroupImpl*>(g); }
inline DSPImpl* Impl(FMOD::DSP* d) { return static_cast<DSPImpl*>(d); }

// DSP graph.
DSPImpl* NewUnit(SystemImpl& system, UnitKind kind, const char* name);
void DeleteUnit(SystemImpl& system, DSPImpl* unit);
ConnectionImpl* Connect(DSPImpl* output, DSPImpl* input);
void Disconnect(DSPImpl* output, DSPImpl* input);
// Mixes one block of frames through the graph into system.mixBuffer.
void MixBlock(SystemImpl& system, unsigned int frames);

// Channel groups.
ChannelGroupImpl* NewGroup(SystemImpl& system, const char* name);
void DetachChannel(ChannelImpl& channel);
void AttachChannel(ChannelImpl& channel, ChannelGroupImpl& group);

// Channels.
// Renders the channel's voice for the block starting at blockStart into out
// (outChannels interleaved); marks it ended when it runs out.
void RenderChannel(SystemImpl& system, ChannelImpl& channel, float* out, unsigned int frames, int outChannels,
                   uint64_t blockStart);
// Mixes a unit played as a voice (its block in played) with the channel's
// gains.
void RenderPlayedUnit(SystemImpl& system, ChannelImpl& channel, const float* played, float* out, unsigned int frames,
                      int outChannels);
void ResetChannel(ChannelImpl& channel);
// Metres per second, in units of the system's distance factor.
constexpr double kSpeedOfSound = 340.0;
// Forgets the voice's place between two source frames.
void ReleaseResampler(ChannelImpl& channel);

// Sounds.
FMOD_RESULT DecodeSound(SystemImpl& system, SoundImpl& sound, const char* name, const uint8_t* memory,
                        size_t memorySize, const FMOD_CREATESOUNDEXINFO* exinfo);
void StartLoader(SystemImpl& system);
void StopLoader(SystemImpl& system);
void FreeSound(SystemImpl& system, SoundImpl* sound);
// Decodes again every growing stream that has had enough new bytes.
void GrowStreams(SystemImpl& system);

// Output.
FMOD_RESULT StartOutput(SystemImpl& system);
void StopOutput(SystemImpl& system);
}
