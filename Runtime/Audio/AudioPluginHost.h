// The host of native audio effect plugins: their fixed-layout effect
// definitions become kit DSP descriptions whose callbacks translate the
// kit's calls into the plugin's, and units are made from them for the
// master unit, spatialised sources and mixer effects.
#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "platform/audiokit/AudioKit.h"

struct AudioPluginEffectState;
struct AudioPluginHostState;

typedef int (*AudioEffectCreateCallback)(AudioPluginEffectState* state);
typedef int (*AudioEffectReleaseCallback)(AudioPluginEffectState* state);
typedef int (*AudioEffectResetCallback)(AudioPluginEffectState* state);
typedef int (*AudioEffectProcessCallback)(AudioPluginEffectState* state, float* in, float* out, unsigned int length,
                                          int inChannels, int outChannels);
typedef int (*AudioEffectSetPositionCallback)(AudioPluginEffectState* state, unsigned int position);
typedef int (*AudioEffectSetFloatParameterCallback)(AudioPluginEffectState* state, int index, float value);
typedef int (*AudioEffectGetFloatParameterCallback)(AudioPluginEffectState* state, int index, float* value,
                                                    char* valueText);
typedef int (*AudioEffectGetFloatBufferCallback)(AudioPluginEffectState* state, const char* name, float* buffer,
                                                 int count);
typedef int (*AudioEffectDistanceAttenuationCallback)(AudioPluginEffectState* state, float distance,
                                                      float attenuationIn, float* attenuationOut);

enum : uint64_t
{
    kAudioEffectFlagSideChainTarget = 1u << 0,
    kAudioEffectFlagSpatializer = 1u << 1,
};
enum : uint32_t
{
    kAudioEffectStateFlagUpdated = 1u << 0,
    kAudioEffectStateFlagPlayerPaused = 1u << 1,
    kAudioEffectStateFlagMuted = 1u << 2,
    kAudioEffectStateFlagSideChainTarget = 1u << 3,
};
constexpr uint32_t kAudioPluginHostAPIVersion = 0x10300;

// 64 bytes.
struct AudioEffectParameterDefinition
{
    char name[16];
    char unit[16];
    const char* description;
    float minimum;
    float maximum;
    float defaultValue;
    uint8_t unused[12];
};
static_assert(sizeof(AudioEffectParameterDefinition) == 64, "the plugin's layout");

// 136 bytes, as plugins supply it.
struct AudioEffectDefinition
{
    uint32_t structSize;
    uint32_t parameterStructSize;
    uint32_t apiVersion;
    uint32_t pluginVersion;
    uint32_t channels;
    uint32_t parameterCount;
    uint64_t flags;
    char name[32];
    AudioEffectCreateCallback create;
    AudioEffectReleaseCallback release;
    AudioEffectResetCallback reset;
    AudioEffectProcessCallback process;
    AudioEffectSetPositionCallback setPosition;
    AudioEffectParameterDefinition* parameters;
    AudioEffectSetFloatParameterCallback setFloatParameter;
    AudioEffectGetFloatParameterCallback getFloatParameter;
    AudioEffectGetFloatBufferCallback getFloatBuffer;
};
static_assert(sizeof(AudioEffectDefinition) == 136, "the plugin's layout");

// 152 bytes; matrices identity at creation.
struct AudioSpatializerData
{
    float listenerMatrix[16];
    float sourceMatrix[16];
    float spatialBlend;
    float reverbZoneMix;
    float spread;
    float stereoPan;
    AudioEffectDistanceAttenuationCallback distanceAttenuation;
};
static_assert(sizeof(AudioSpatializerData) == 152, "the plugin's layout");

struct AudioPluginDefinitionRecord;
class AudioPluginWrapper;

// One per unit; the plugin sees the first 80 bytes.
struct AudioPluginEffectState
{
    uint32_t structSize;
    uint32_t sampleRate;
    uint64_t currentDSPTick;
    uint64_t previousDSPTick;
    float* sideChainBuffer;
    void* effectData;
    uint32_t flags;
    uint32_t padding;
    AudioPluginHostState* host;
    AudioSpatializerData* spatializerData;
    uint32_t dspBufferSize;
    uint32_t hostAPIVersion;
    uint64_t pluginReserved;
    // The host's own part.
    AudioPluginEffectState* ringPrevious;
    AudioPluginEffectState* ringNext;
    AudioPluginDefinitionRecord* definition;
    FMOD::DSP* dsp;
    uint8_t reserved[32];
};
static_assert(sizeof(AudioPluginEffectState) == 144, "the host's layout");

// The plugin's definition converted for the kit; shared by the wrapper and
// every state made from it, freed with the last reference.
struct AudioPluginDefinitionRecord
{
    std::atomic<int> references{1};
    FMOD_DSP_DESCRIPTION description{};
    AudioEffectDefinition definition{};
    // The definition's name, which may fill its 32 bytes, terminated.
    char name[sizeof(AudioEffectDefinition::name) + 1] = {};
    dynamic_array<AudioEffectParameterDefinition> parameters;
    dynamic_array<char*> descriptions;
    // The description's parameter records (descriptions shared with the
    // copies above).
    dynamic_array<FMOD_DSP_PARAMETERDESC> kitParameters;
    void Retain() { references.fetch_add(1); }
    void Release();
};

class AudioPluginWrapper
{
public:
    // From a plugin's definition (a ring of states is kept), or from a kit
    // built-in type (units of that type, no states).
    static AudioPluginWrapper* Create(const AudioEffectDefinition& definition, bool makeRing);
    static AudioPluginWrapper* CreateForKitType(FMOD_DSP_TYPE type);
    ~AudioPluginWrapper();

    FMOD::DSP* CreateDSP(FMOD::System* system, void* effectData, float* sideChainBuffer,
                         AudioSpatializerData** spatializerData);
    // Releases every unit made from this wrapper.
    void Destroy();

    const AudioEffectDefinition* GetDefinition() const
    {
        return m_Definition != nullptr ? &m_Definition->definition : nullptr;
    }
    const char* GetName() const;
    bool IsSpatializer() const;
    bool IsSideChainTarget() const;
    int GetUnitCount() const;

    bool m_Failed = false;
    bool m_Keep = false;
    FMOD_DSP_TYPE m_KitType = 0;

private:
    AudioPluginWrapper() = default;
    AudioPluginDefinitionRecord* m_Definition = nullptr;
    AudioPluginEffectState* m_Ring = nullptr; // sentinel
};

// A native plugin library: hands out its effect definitions and their
// count.
typedef int (*AudioPluginGetEffectDefinitions)(AudioEffectDefinition*** definitions);
void RegisterAudioPluginLibrary(AudioPluginGetEffectDefinitions library);
void UnregisterAudioPluginLibrary(AudioPluginGetEffectDefinitions library);

// The plugin state of a unit made by the host, or null.
AudioPluginEffectState* PluginStateOfDSP(FMOD::DSP* dsp);

// 1 - (1 - a)^(1 / b) by fast approximations; 1 when b <= 0.
float FastSmoothingCoefficient(float a, float b);
// 2^y with the fraction's power approximated; y at least -127.
float FastExp2(float y);
