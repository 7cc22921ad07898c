/*
 * Builds a mixer's constant into a live graph of kit groups and effect units, drives it each frame
 * and takes it down again. Each frame, Update blends snapshot values, lets exposed values override
 * them and pushes what changed into fader states, connection mixes and unit parameters. The
 * Process functions run on the mixer thread and work on the same fader and effect records, which
 * therefore have to outlive the units. AudioMixer makes the runtime on demand through
 * EnsureRuntime, then routes its output and applies mute, solo and bypass.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Audio/AudioKitCheck.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioMixer.h"
#include "Runtime/Audio/AudioPluginHost.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Text/FormatString.h"

namespace
{
// Marks "no value yet": in lastApplied it makes a parameter count as changed, and in exposedValues
// it means that no override is set.
constexpr float kNegativeInfinity = -std::numeric_limits<float>::infinity();

// Failures inside the runtime go to the console and work goes on.
bool MixerCheck(FMOD_RESULT result, const char* file, int line)
{
    if (result == FMOD_OK)
        return true;
    ConsolePrint("FMOD error in %s line %d: code=%s (%d)\n", file, line, FMODResultText(result),
                 static_cast<int>(result));
    return false;
}
#define MIXER_CHECK(call) MixerCheck((call), __FILE__, __LINE__)

// Valid only for the duck, receive and send units, which are created with an effect record as
// their data. Fader units carry a fader state there, and registered plug-ins are given null.
AudioMixerEffectRecord* RecordOf(AudioPluginEffectState* state)
{
    return static_cast<AudioMixerEffectRecord*>(state->effectData);
}

// Per channel a smoothed mean square and a peak that holds, then decays;
// the block's largest of each is what a level display reads.
void UpdateFaderMeters(AudioMixerFaderState& fader, const float* out, unsigned int length, int channels)
{
    // The meter arrays hold eight channels; further channels pass through the fader but are not
    // measured.
    const int metered = std::min(channels, 8);
    float blockMeanSquare = 0.0f, blockPeak = 0.0f;
    for (int c = 0; c < metered; ++c)
    {
        float meanSquare = fader.meanSquare[c], peak = fader.peak[c];
        uint32_t age = fader.peakAge[c];
        for (unsigned int f = 0; f < length; ++f)
        {
            const float v = out[static_cast<size_t>(f) * static_cast<size_t>(channels) + static_cast<size_t>(c)];
            // The tiny constant keeps the average from sinking into denormal numbers during
            // silence, which are slow to compute with.
            meanSquare += (v * v - meanSquare) * fader.meterCoefficient + 1e-16f;
            // A sample that reaches the peak restarts its hold. Otherwise the age counts up to
            // peakHoldFrames, and only then does the peak shrink by peakDecay per frame.
            if (std::fabs(v) >= peak)
            {
                peak = std::fabs(v);
                age = 0;
            }
            else if (age < fader.peakHoldFrames)
                ++age;
            else
                peak *= fader.peakDecay;
        }
        fader.meanSquare[c] = meanSquare;
        fader.peak[c] = peak;
        fader.peakAge[c] = age;
        blockMeanSquare = std::max(blockMeanSquare, meanSquare);
        blockPeak = std::max(blockPeak, peak);
    }
    fader.blockMeanSquare = blockMeanSquare;
    fader.blockPeak = blockPeak;
}

// The fader of a group; the unit's effect data is the fader state.
int ProcessFader(AudioPluginEffectState* state, float* in, float* out, unsigned int length, int inChannels, int)
{
    AudioMixerFaderState& fader = *static_cast<AudioMixerFaderState*>(state->effectData);
    const uint32_t flags = fader.flags.load(std::memory_order_relaxed);
    const size_t samples = static_cast<size_t>(length) * static_cast<size_t>(inChannels);
    const float target = fader.targetGain;
    // A gain moving back to 1 still ramps, so it does not click.
    if ((flags & kFaderActive) != 0 &&
        (std::fabs(target - 1.0f) >= 0.001f || std::fabs(fader.currentGain - target) >= 0.001f))
    {
        // The gain moves in equal steps and lands on the target with the last frame: from 1.0 to
        // 0.5 over 1000 frames, each step is -0.0005. All channels of a frame share one gain.
        const float step = length > 0 ? (target - fader.currentGain) / static_cast<float>(length) : 0.0f;
        float gain = fader.currentGain;
        for (unsigned int f = 0; f < length; ++f)
        {
            gain += step;
            for (int c = 0; c < inChannels; ++c)
                out[f * inChannels + c] = in[f * inChannels + c] * gain;
        }
        // Set exactly, so that rounding in the steps does not build up from block to block.
        fader.currentGain = target;
    }
    else
    {
        std::memcpy(out, in, samples * sizeof(float));
        // An inactive fader follows its target silently, so switching it on later does not start a
        // ramp from an old gain.
        fader.currentGain = target;
    }
    if ((flags & kFaderMeters) != 0)
        UpdateFaderMeters(fader, out, length, inChannels);
    if ((flags & kFaderLevelTracking) != 0)
    {
        // Follows the power of the loudest channel, smoothed over about 50 ms. Update compares it
        // with the suspend threshold, which is a power as well.
        for (unsigned int f = 0; f < length; ++f)
        {
            float largest = 0.0f;
            for (int c = 0; c < inChannels; ++c)
                largest = std::max(largest, std::fabs(out[f * inChannels + c]));
            fader.trackedLevel += (largest * largest - fader.trackedLevel) * fader.levelCoefficient;
        }
        // Counts the grace period down in frames. Zero allows suspension, and -1, set when the
        // mixer is suspended, is left as it is.
        const int32_t hold = fader.holdFrames.load(std::memory_order_relaxed);
        if (hold > 0)
            fader.holdFrames.store(std::max<int32_t>(0, hold - static_cast<int32_t>(length)),
                                   std::memory_order_relaxed);
    }
    return 0;
}

// Adds what the sends have gathered in its side-chain buffer to its input. Samples beyond the
// buffer's end get the input alone.
int ProcessReceive(AudioPluginEffectState* state, float* in, float* out, unsigned int length, int inChannels, int)
{
    const float* buffer = state->sideChainBuffer;
    const size_t samples = static_cast<size_t>(length) * static_cast<size_t>(inChannels);
    const size_t kept = buffer != nullptr ? std::min(samples, RecordOf(state)->sendBufferSamples) : 0;
    for (size_t i = 0; i < samples; ++i)
        out[i] = in[i] + (i < kept ? buffer[i] : 0.0f);
    return 0;
}

// Passes its input through unchanged and adds a scaled copy to the target's buffer. The level
// ramps from the last block's value to the present one, so a jump from 0 to 1 over 1024 frames
// rises by 1/1024 a frame. It adds and does not overwrite, so several sends can share one target.
int ProcessSend(AudioPluginEffectState* state, float* in, float* out, unsigned int length, int inChannels, int)
{
    AudioMixerEffectRecord& record = *RecordOf(state);
    const size_t samples = static_cast<size_t>(length) * static_cast<size_t>(inChannels);
    std::memcpy(out, in, samples * sizeof(float));
    const float wanted = record.wetGain.load(std::memory_order_relaxed);
    if (record.target != nullptr)
    {
        const float step = length > 0 ? (wanted - record.lastSendLevel) / static_cast<float>(length) : 0.0f;
        float level = record.lastSendLevel;
        // A block longer than the buffer sends only what fits.
        for (unsigned int f = 0; f < length; ++f)
        {
            level += step;
            for (int c = 0; c < inChannels; ++c)
            {
                const size_t i = static_cast<size_t>(f) * inChannels + c;
                if (i < record.targetSamples)
                    record.target[i] += in[i] * level;
            }
        }
    }
    // Kept even without a target, so that the next block starts its ramp from the right level.
    record.lastSendLevel = wanted;
    return 0;
}

// Indexes into AudioMixerEffectRecord::duck. The order has to match the table in DuckParameters,
// whose defaults are copied over by position.
enum DuckParameter
{
    kDuckThreshold,
    kDuckRatio,
    kDuckAttack,
    kDuckRelease,
    kDuckMakeUp,
    kDuckKnee,
    kDuckSideChainMix,
};

// Per-sample smoothing factor that leaves about 1% of a step after the given time. The envelope
// advances once per interleaved sample, so the channel count belongs in the exponent: 0.1 s in
// stereo at 48000 Hz is 9600 steps. A time of 0 gives 1, which follows at once.
float DuckCoefficient(float time, int channels, int sampleRate)
{
    if (time <= 0.0f)
        return 1.0f;
    return 1.0f - std::pow(0.00999999f, 1.0f / (static_cast<float>(channels) * time * static_cast<float>(sampleRate)));
}

// A compressor whose detector hears a mix of the input and the side chain. An envelope follows the
// detector's power, rising at the attack rate and falling at the release rate. Its ratio to the
// threshold sets the gain for each sample, and the envelope carries over between blocks.
int ProcessDuck(AudioPluginEffectState* state, float* in, float* out, unsigned int length, int inChannels, int)
{
    AudioMixerEffectRecord& record = *RecordOf(state);
    const float* d = record.duck;
    const float* sideChain = state->sideChainBuffer;
    const int rate = state->sampleRate != 0 ? static_cast<int>(state->sampleRate) : record.sampleRate;
    const float attack = DuckCoefficient(d[kDuckAttack], inChannels, rate);
    const float release = DuckCoefficient(d[kDuckRelease], inChannels, rate);
    // Decibels of power divide by 10, so a threshold of -10 dB gives a scale of 10, and level is 1
    // exactly at the threshold.
    const float thresholdScale = std::pow(10.0f, -d[kDuckThreshold] / 10.0f);
    const float makeUp = std::pow(10.0f, d[kDuckMakeUp] / 20.0f);
    const float knee = d[kDuckKnee] != 0.0f ? d[kDuckKnee] : 1.0f;
    const float kneeLow = std::pow(10.0f, -d[kDuckKnee] / 10.0f);
    const float kneeHigh = std::pow(10.0f, d[kDuckKnee] / 10.0f);
    // Halved because level is a power and the gain an amplitude. With ratio 2 the exponent is
    // -0.25: a level of 16, about 12 dB over the threshold, gives a gain of 0.5, about 6 dB down.
    // The floor of 0.2 keeps the division away from 0.
    const float exponent = (1.0f / std::max(d[kDuckRatio], 0.2f) - 1.0f) * 0.5f;
    float gain = makeUp;
    const size_t samples = static_cast<size_t>(length) * static_cast<size_t>(inChannels);
    for (size_t i = 0; i < samples; ++i)
    {
        const float side = sideChain != nullptr && i < record.sendBufferSamples ? sideChain[i] : 0.0f;
        const float detector = in[i] + (side - in[i]) * d[kDuckSideChainMix];
        // The small floor keeps the detector's power above 0 in silence.
        const float power = detector * detector + 1e-11f;
        const float coefficient = power > record.envelope ? attack : release;
        record.envelope += (power - record.envelope) * coefficient;
        const float level = record.envelope * thresholdScale;
        gain = makeUp;
        if (level >= kneeLow)
        {
            if (level < kneeHigh)
            {
                // Inside the knee the reduction grows with the square of w, which runs from 0 at
                // the lower edge to twice the knee at the upper edge. There it equals the straight
                // curve, so the gain has no jump. With a knee of 0 both edges are 1 and this
                // branch is never entered.
                const float w = 10.0f * std::log10(level) + d[kDuckKnee];
                gain *= std::pow(10.0f, w * w * (1.0f / std::max(d[kDuckRatio], 0.2f) - 1.0f) * 0.5f * 0.025f / knee);
            }
            else
                gain *= std::pow(level, exponent);
        }
        out[i] = in[i] * gain;
    }
    // Readouts for display: the envelope after the block and the gain of its last sample. The
    // lower bound keeps the logarithm finite.
    record.meterEnvelopeDB = 10.0f * std::log10(std::max(record.envelope, 1e-30f));
    record.meterGainDB = 20.0f * std::log10(std::max(gain, 1e-30f));
    return 0;
}

// Writes into the effect record, which ProcessDuck reads at the start of each block's work. A
// non-zero return reports an index outside the seven parameters.
int SetDuckParameter(AudioPluginEffectState* state, int index, float value)
{
    if (index < 0 || index >= 7)
        return 1;
    RecordOf(state)->duck[index] = value;
    return 0;
}

int GetDuckParameter(AudioPluginEffectState* state, int index, float* value, char*)
{
    if (index < 0 || index >= 7 || value == nullptr)
        return 1;
    *value = RecordOf(state)->duck[index];
    return 0;
}

AudioEffectParameterDefinition DuckParameterDefinition(const char* name, const char* unit, float minimum, float maximum,
                                                       float value, const char* description)
{
    AudioEffectParameterDefinition p;
    std::memset(&p, 0, sizeof(p));
    std::strncpy(p.name, name, sizeof(p.name) - 1);
    std::strncpy(p.unit, unit, sizeof(p.unit) - 1);
    p.description = description;
    p.minimum = minimum;
    p.maximum = maximum;
    p.defaultValue = value;
    return p;
}

// The table is static because the definition keeps a pointer to it; CreateEffectUnit also takes
// the starting values from it.
AudioEffectParameterDefinition* DuckParameters()
{
    static AudioEffectParameterDefinition table[7] = {
        DuckParameterDefinition("Threshold", "dB", -80, 0, -10, "Sidechain threshold above which ducking is applied"),
        DuckParameterDefinition("Ratio", "%", 0.2f, 10, 2, "Ducking ratio"),
        DuckParameterDefinition("Attack Time", "s", 0, 10, 0.1f, "Attack time for sidechain level detector"),
        DuckParameterDefinition("Release Time", "s", 0, 10, 0.3f, "Release time for sidechain level detector"),
        DuckParameterDefinition("Make-up Gain", "dB", -80, 40, 0, "Make-up gain"),
        DuckParameterDefinition("Knee", "dB", 0, 50, 10, "Sharpness of compression curve knee"),
        DuckParameterDefinition("Sidechain Mix", "%", 0, 1, 1,
                                "Sidechain/source mix. If set to 100% the compressor detects level entirely "
                                "from sidechain signal."),
    };
    return table;
}

AudioEffectDefinition BuiltInDefinition(const char* name, AudioEffectProcessCallback process, bool sideChainTarget)
{
    AudioEffectDefinition d;
    std::memset(&d, 0, sizeof(d));
    d.structSize = sizeof(AudioEffectDefinition);
    d.parameterStructSize = sizeof(AudioEffectParameterDefinition);
    d.flags = sideChainTarget ? static_cast<uint64_t>(kAudioEffectFlagSideChainTarget) : 0u;
    std::strncpy(d.name, name, sizeof(d.name) - 1);
    d.process = process;
    return d;
}

// Creates the wrapper of a kind at its first use and returns the same one afterwards. Type -1
// stands for the meter fader, which has no value in AudioMixerEffectType.
// AudioMixerRuntime::Release deletes the wrappers, after the units made from them.
AudioPluginWrapper* BuiltIn(AudioMixerRuntime& runtime, int type)
{
    // One wrapper per built-in kind, kept by the runtime.
    const int slot = type == -1 ? 4 : -type - 2; // -2..-5 → 0..3, VUFader → 4
    if (runtime.builtIns.size() < 5)
        runtime.builtIns.resize(5, nullptr);
    if (runtime.builtIns[slot] != nullptr)
        return runtime.builtIns[slot];
    AudioEffectDefinition d;
    switch (type)
    {
    // The seven must agree with the duck array, the parameter table and the range tests of the two
    // accessors.
    case kMixerEffectDuckVolume:
        d = BuiltInDefinition("Duck Volume", &ProcessDuck, true);
        d.parameterCount = 7;
        d.parameters = DuckParameters();
        d.setFloatParameter = &SetDuckParameter;
        d.getFloatParameter = &GetDuckParameter;
        break;
    case kMixerEffectReceive:
        d = BuiltInDefinition("Receive", &ProcessReceive, true);
        break;
    case kMixerEffectSend:
        d = BuiltInDefinition("Send", &ProcessSend, false);
        break;
    case kMixerEffectEmbeddedFader:
        d = BuiltInDefinition("EmbeddedFader", &ProcessFader, false);
        break;
    default:
        d = BuiltInDefinition("VUFader", &ProcessFader, false);
        break;
    }
    runtime.builtIns[slot] = AudioPluginWrapper::Create(d, true);
    return runtime.builtIns[slot];
}

// Matches by exact name and returns the first hit, or null; the manager's list keeps the wrapper,
// so the caller must not delete it.
AudioPluginWrapper* RegisteredPlugin(const char* name)
{
    for (AudioPluginWrapper* wrapper : GetAudioManager().GetPluginList())
        if (std::strcmp(wrapper->GetName(), name) == 0)
            return wrapper;
    return nullptr;
}

void SetupFader(AudioMixerFaderState& fader, int sampleRate)
{
    // Meters settle in about 300 ms; peaks hold two seconds, then fall by
    // about 20 dB a second.
    fader.meterCoefficient = 1.0f - std::exp(-1.0f / (0.3f * static_cast<float>(sampleRate)));
    fader.peakDecay = std::pow(0.1f, 1.0f / static_cast<float>(sampleRate));
    fader.peakHoldFrames = static_cast<uint32_t>(2 * sampleRate);
}

// Looks through the group's own channels and then, recursively, its child groups. A channel whose
// state cannot be read counts as not playing.
bool AnyChannelPlaying(FMOD::ChannelGroup* group)
{
    int channels = 0;
    if (group->getNumChannels(&channels) == FMOD_OK)
        for (int i = 0; i < channels; ++i)
        {
            FMOD::Channel* channel = nullptr;
            bool playing = false;
            if (group->getChannel(i, &channel) == FMOD_OK && channel != nullptr &&
                channel->isPlaying(&playing) == FMOD_OK && playing)
                return true;
        }
    int groups = 0;
    if (group->getNumGroups(&groups) == FMOD_OK)
        for (int i = 0; i < groups; ++i)
        {
            FMOD::ChannelGroup* child = nullptr;
            if (group->getGroup(i, &child) == FMOD_OK && child != nullptr && AnyChannelPlaying(child))
                return true;
        }
    return false;
}

// Kit effects and plug-ins are bypassed at a wet gain of 0, by their own flag or by their group's.
// A send is bypassed only at gain 0, whatever the flags say. Duck volume, receive and the embedded
// fader are never bypassed, so they go on handling the sound that passes through them.
bool EffectBypassed(const AudioMixerConstant& constant, const AudioMixerConstant::Effect& effect, float wetGain)
{
    const bool bypassable = effect.type >= 0 || (effect.type == kMixerEffectSend && wetGain == 0.0f);
    const bool groupBypass = effect.group >= 0 && effect.group < static_cast<int>(constant.groups.size()) &&
                             constant.groups[effect.group].bypassEffects;
    return bypassable && (wetGain == 0.0f || groupBypass || effect.bypass);
}

void ApplyBypass(FMOD::DSP* dsp, bool bypass)
{
    // Reads the state first, since Update calls this for each effect in each frame and the kit
    // need only hear of real changes.
    bool current = false;
    if (dsp->getBypass(&current) == FMOD_OK && current != bypass)
        MIXER_CHECK(dsp->setBypass(bypass));
}
} // namespace

float MixerGainFromDecibels(float decibels)
{
    // Written as a negated test so that NaN gives 0 as well. As an example, -20 dB becomes
    // 2^-3.32, which is 0.1.
    if (!(decibels > -80.0f))
        return 0.0f;
    // 10^(dB/20) = 2^(dB · log2(10) / 20)
    return FastExp2(decibels * 0.16609640474f);
}

// Types 0 to 3 blend along a curve: linear, smooth at both ends, slow start, fast start. Type 4
// jumps as soon as the transition begins and type 5 when it ends. Equal ends return early, so a
// parameter that does not move keeps its exact value. From -80 to 0 at t = 0.25, type 0 gives -60
// and type 1 gives -67.5.
float MixerTransitionValue(int type, float start, float target, float t)
{
    if (start == target)
        return target;
    float k = 0.0f;
    switch (type)
    {
    case 0:
        k = t;
        break;
    case 1:
    {
        const float u = std::clamp(t, 0.0f, 1.0f);
        k = 3.0f * u * u - 2.0f * u * u * u;
        break;
    }
    case 2:
        k = t * t;
        break;
    case 3:
        k = std::sqrt(std::max(t, 0.0f));
        break;
    case 4:
        return t > 1e-9f ? target : start;
    case 5:
        return t >= 1.0f ? target : start;
    default:
        return 0.0f;
    }
    return start + (target - start) * k;
}

// Creation, step by step.

namespace
{
// Every per-group, per-effect and per-parameter record, the faders' second
// (meter) stage active.
void AllocateRecords(AudioMixerRuntime& r, const AudioMixerConstant& constant)
{
    const int groupCount = static_cast<int>(constant.groups.size());
    const int parameterCount = constant.ParameterCount();
    r.groups.assign(groupCount, nullptr);
    r.vuFaders.assign(groupCount, nullptr);
    for (int g = 0; g < groupCount; ++g)
    {
        // Held by pointer so that their addresses stay fixed: the kit's units keep them as effect
        // data.
        r.faderA.push_back(std::make_unique<AudioMixerFaderState>());
        r.faderB.push_back(std::make_unique<AudioMixerFaderState>());
        r.faderB[g]->flags.fetch_or(kFaderActive);
    }
    for (size_t e = 0; e < constant.effects.size(); ++e)
        r.effects.push_back(std::make_unique<AudioMixerEffectRecord>());
    r.muted.assign(groupCount, false);
    r.startValues.assign(parameterCount, 0.0f);
    r.currentValues.assign(parameterCount, 0.0f);
    // No real value equals minus infinity, so the first Update pushes each parameter out.
    r.lastApplied.assign(parameterCount, kNegativeInfinity);
    r.changed.assign(parameterCount, false);
    // Stays at minus infinity until an override is given; till then the snapshot decides.
    r.exposedValues.assign(constant.exposed.size(), kNegativeInfinity);
    r.customTarget.assign(parameterCount, 0.0f);
}

// One channel group per mixer group under the muted group that holds the
// tree until the mixer is routed: the master (group 0) directly, every
// other under its parent, or under the master when its parent is not a
// group of this mixer.
void CreateGroupTree(AudioMixerRuntime& r, const AudioMixerConstant& constant, FMOD::System* system)
{
    MIXER_CHECK(system->createChannelGroup("MuteGroup", &r.muteGroup));
    if (r.muteGroup != nullptr)
        MIXER_CHECK(r.muteGroup->setMute(true));
    const int groupCount = static_cast<int>(constant.groups.size());
    // The groups are all created before any is linked, because a parent may stand later in the
    // list than its child.
    for (int g = 0; g < groupCount; ++g)
    {
        // A time constant of 50 ms: at 48000 Hz the factor is 1/2400 per frame.
        r.faderA[g]->levelCoefficient = r.faderB[g]->levelCoefficient = 1.0f / (0.05f * r.sampleRate);
        MIXER_CHECK(system->createChannelGroup(constant.groups[g].name.c_str(), &r.groups[g]));
    }
    for (int g = 0; g < groupCount; ++g)
    {
        const int parent = constant.groups[g].parent;
        FMOD::ChannelGroup* above = g == 0                                              ? r.muteGroup
                                    : parent >= 0 && parent < groupCount && parent != g ? r.groups[parent]
                                                                                        : r.groups[0];
        if (above != nullptr && r.groups[g] != nullptr)
            MIXER_CHECK(above->addGroup(r.groups[g]));
    }
}

// Side-chain buffers, one block of the output's frame for each effect that
// listens to sends: duck volume, receive, and a side-chain plug-in.
void CreateSendBuffers(AudioMixerRuntime& r, const AudioMixerConstant& constant, size_t samples)
{
    // The effect records keep raw pointers into these buffers, so none may be resized or removed
    // while the runtime lives.
    r.sendBuffers.reserve(constant.effects.size());
    for (size_t e = 0; e < constant.effects.size(); ++e)
    {
        const int type = constant.effects[e].type;
        bool listens = type == kMixerEffectDuckVolume || type == kMixerEffectReceive;
        if (type >= kMixerEffectFirstPlugin)
        {
            const size_t k = static_cast<size_t>(type - kMixerEffectFirstPlugin);
            AudioPluginWrapper* plugin =
                k < constant.pluginNames.size() ? RegisteredPlugin(constant.pluginNames[k].c_str()) : nullptr;
            listens = plugin != nullptr && plugin->IsSideChainTarget();
        }
        if (listens)
        {
            // One block of interleaved samples: 1024 frames in stereo make 2048.
            r.sendBuffers.emplace_back(samples, 0.0f);
            r.effects[e]->sendBuffer = r.sendBuffers.back().data();
            r.effects[e]->sendBufferSamples = r.sendBuffers.back().size();
        }
    }
}

// The unit of one effect, or null (with its error) when it cannot be made.
FMOD::DSP* CreateEffectUnit(AudioMixerRuntime& r, const AudioMixerConstant& constant, FMOD::System* system, int e,
                            int group)
{
    const AudioMixerConstant::Effect& effect = constant.effects[e];
    AudioMixerEffectRecord& record = *r.effects[e];
    const int effectCount = static_cast<int>(constant.effects.size());
    FMOD::DSP* dsp = nullptr;
    int kitType = 0;
    bool reportFailure = true;
    switch (effect.type)
    {
    case kMixerEffectDuckVolume:
        for (int p = 0; p < 7; ++p)
            record.duck[p] = DuckParameters()[p].defaultValue;
        dsp = BuiltIn(r, effect.type)->CreateDSP(system, &record, record.sendBuffer, nullptr);
        break;
    case kMixerEffectReceive:
        dsp = BuiltIn(r, effect.type)->CreateDSP(system, &record, record.sendBuffer, nullptr);
        break;
    case kMixerEffectSend:
        // A send needs a target that has a side-chain buffer; with an index out of range, or an
        // effect that does not listen, no unit is made.
        if (effect.sendTarget >= 0 && effect.sendTarget < effectCount &&
            r.effects[effect.sendTarget]->sendBuffer != nullptr)
        {
            record.target = r.effects[effect.sendTarget]->sendBuffer;
            record.targetSamples = r.effects[effect.sendTarget]->sendBufferSamples;
            dsp = BuiltIn(r, effect.type)->CreateDSP(system, &record, nullptr, nullptr);
        }
        break;
    case kMixerEffectEmbeddedFader:
    {
        AudioMixerFaderState& a = *r.faderA[group];
        dsp = BuiltIn(r, effect.type)->CreateDSP(system, &a, nullptr, nullptr);
        // An embedded fader takes over the group's gain, so the second stage is switched off. With
        // both active, the volume would be applied twice.
        a.flags.fetch_or(kFaderActive);
        r.faderB[group]->flags.fetch_and(~kFaderActive);
        SetupFader(a, r.sampleRate);
        break;
    }
    default:
        if (effect.type >= kMixerEffectFirstPlugin)
        {
            const size_t k = static_cast<size_t>(effect.type - kMixerEffectFirstPlugin);
            const char* name = k < constant.pluginNames.size() ? constant.pluginNames[k].c_str() : "";
            AudioPluginWrapper* plugin = RegisteredPlugin(name);
            if (plugin != nullptr)
                dsp = plugin->CreateDSP(system, nullptr, record.sendBuffer, nullptr);
            if (dsp == nullptr)
                ErrorString(FormatString("Audio effect %s could not be found. Check that the project contains "
                                         "the correct native audio plugin libraries and that the importer "
                                         "settings are set up correctly.",
                                         plugin != nullptr ? plugin->GetName() : name));
            // An unknown name has been reported just above, so the general message is kept for
            // plug-ins that were found but gave no unit.
            reportFailure = plugin != nullptr;
        }
        else
        {
            // Negative types without a case of their own fall back to kit type 1.
            kitType = effect.type < 0 ? 1 : effect.type;
            if (system->createDSPByType(static_cast<FMOD_DSP_TYPE>(kitType), &dsp) != FMOD_OK)
            {
                dsp = nullptr;
                ErrorString("Could not initialise internal audio effect");
            }
        }
        break;
    }
    if (dsp == nullptr && reportFailure)
        ErrorString(FormatString("AudioMixer: Instantiation of DSP effect of type %d failed. The target "
                                 "platform does not seem to support it.\n",
                                 kitType));
    return dsp;
}

// Each effect's unit at the head of its group's chain, bypassed until the
// whole mixer is built.
void CreateEffectUnits(AudioMixerRuntime& r, const AudioMixerConstant& constant, FMOD::System* system)
{
    const int groupCount = static_cast<int>(constant.groups.size());
    for (int e = 0; e < static_cast<int>(constant.effects.size()); ++e)
    {
        r.effects[e]->sampleRate = r.sampleRate;
        // An effect with an invalid group goes to the master.
        const int group =
            constant.effects[e].group >= 0 && constant.effects[e].group < groupCount ? constant.effects[e].group : 0;
        FMOD::DSP* dsp = CreateEffectUnit(r, constant, system, e, group);
        if (dsp == nullptr)
            continue;
        r.effects[e]->dsp = dsp;
        MIXER_CHECK(dsp->setBypass(true));
        if (r.groups[group] != nullptr)
            MIXER_CHECK(r.groups[group]->addDSP(dsp, nullptr));
    }
}

// A meter fader for each group whose level no embedded fader measures.
void CreateMeterFaders(AudioMixerRuntime& r, FMOD::System* system)
{
    for (size_t g = 0; g < r.groups.size(); ++g)
    {
        // An embedded fader has cleared the active flag of its group, so that group is skipped. In
        // the other groups this unit also applies the volume, and coming last, it does so after
        // the effects.
        AudioMixerFaderState& b = *r.faderB[g];
        if ((b.flags.load() & (kFaderActive | kFaderMeters)) == 0 || r.groups[g] == nullptr)
            continue;
        SetupFader(b, r.sampleRate);
        r.vuFaders[g] = BuiltIn(r, -1)->CreateDSP(system, &b, nullptr, nullptr);
        if (r.vuFaders[g] != nullptr)
            MIXER_CHECK(r.groups[g]->addDSP(r.vuFaders[g], nullptr));
    }
}

// Each effect with a wet level gets a dry path beside it, from its input
// straight to its output, silent until the level is applied. Wired after
// every unit is in its chain, so the neighbours are final.
void WireDryPaths(AudioMixerRuntime& r, const AudioMixerConstant& constant)
{
    for (size_t e = 0; e < constant.effects.size(); ++e)
    {
        AudioMixerEffectRecord& record = *r.effects[e];
        if (record.dsp == nullptr)
            continue;
        FMOD::DSP* output = nullptr;
        // The connection to the output is kept for all effects; Update sets the wet level on it,
        // except for sends.
        MIXER_CHECK(record.dsp->getOutput(0, &output, &record.wetConnection));
        const int type = constant.effects[e].type;
        if (type == kMixerEffectDuckVolume || type == kMixerEffectReceive || type == kMixerEffectSend ||
            constant.effects[e].wetParameter < 0)
            continue;
        FMOD::DSP* input = nullptr;
        if (output != nullptr && record.dsp->getInput(0, &input, nullptr) == FMOD_OK && input != nullptr)
            if (MIXER_CHECK(output->addInput(input, &record.dryConnection)) && record.dryConnection != nullptr)
                MIXER_CHECK(record.dryConnection->setMix(0.0f));
    }
}
} // namespace

// Builds the whole mixer, or returns null when there is no system, group or snapshot; later code
// takes group 0 and snapshot 0 for granted. The runtime keeps the address of the constant, which
// has to outlive it. A single unit that fails does not stop the build.
AudioMixerRuntime* AudioMixerRuntime::Create(const AudioMixerConstant& constant, FMOD::System* system,
                                             int startSnapshot, bool suspendEnabled)
{
    if (system == nullptr || constant.groups.empty() || constant.snapshots.empty())
        return nullptr;
    AudioMixerRuntime* runtime = KOVEX_NEW(AudioMixerRuntime, MemLabel::Audio)();
    AudioMixerRuntime& r = *runtime;
    r.constant = &constant;
    AllocateRecords(r, constant);

    int outputChannels = 8;
    if (system->getSoftwareFormat(&r.sampleRate, nullptr, &outputChannels, nullptr, nullptr, nullptr) != FMOD_OK)
    {
        r.sampleRate = 48000;
        outputChannels = 8;
    }
    unsigned int bufferLength = 1024;
    MIXER_CHECK(system->getDSPBufferSize(&bufferLength, nullptr));

    CreateGroupTree(r, constant, system);
    CreateSendBuffers(r, constant, static_cast<size_t>(bufferLength) * static_cast<size_t>(outputChannels));
    CreateEffectUnits(r, constant, system);
    CreateMeterFaders(r, system);
    WireDryPaths(r, constant);

    // Built: the start snapshot's values take effect at once.
    r.startValues = constant.snapshots[0].values;
    // An index out of range is drawn to the nearest snapshot: with three snapshots, 7 becomes 2
    // and -1 becomes 0.
    r.currentSnapshot = std::clamp(startSnapshot, 0, static_cast<int>(constant.snapshots.size()) - 1);
    r.transitionPosition = 1.0f;
    r.transitionDuration = 0.0f;
    for (const std::unique_ptr<AudioMixerEffectRecord>& effect : r.effects)
        if (effect->dsp != nullptr)
            MIXER_CHECK(effect->dsp->setBypass(false));
    for (FMOD::DSP* fader : r.vuFaders)
        if (fader != nullptr)
            MIXER_CHECK(fader->setBypass(false));
    // The master's level is tracked where its fader runs.
    if (suspendEnabled)
        (r.vuFaders[0] != nullptr ? *r.faderB[0] : *r.faderA[0]).flags.fetch_or(kFaderLevelTracking);
    // No time passes, but the position is 1, so the start snapshot applies in full. The huge
    // threshold suspends a mixer at once if nothing plays in it and suspending is enabled.
    Update(constant, r, system, 0.0f, 10000.0f);
    return runtime;
}

// Every frame.

void AudioMixerRuntime::Update(const AudioMixerConstant& constant, AudioMixerRuntime& r, FMOD::System*, float deltaTime,
                               float suspendThreshold)
{
    // A frame of 0.02 s in a transition of 0.5 s moves the position by 0.04. A duration of 0 or
    // less completes it at once and avoids the division.
    r.transitionPosition =
        r.transitionDuration > 0.0f ? std::min(1.0f, r.transitionPosition + deltaTime / r.transitionDuration) : 1.0f;
    const float t = r.transitionPosition;
    const int parameterCount = static_cast<int>(r.currentValues.size());
    const int snapshot = std::clamp(r.currentSnapshot, 0, static_cast<int>(constant.snapshots.size()) - 1);
    const AudioMixerConstant::Snapshot& target = constant.snapshots[snapshot];
    for (int p = 0; p < parameterCount; ++p)
    {
        // A custom transition runs linearly towards its own target values and ignores the snapshot
        // and its overrides.
        if (r.customTransition)
        {
            r.currentValues[p] = MixerTransitionValue(0, r.startValues[p], r.customTarget[p], t);
            continue;
        }
        // The snapshot's own curve holds unless an override names this parameter; of several, the
        // last one counts.
        int type = target.transition;
        for (const auto& entry : target.overrides)
            if (entry.first == p)
                type = entry.second;
        const float goal = p < static_cast<int>(target.values.size()) ? target.values[p] : 0.0f;
        r.currentValues[p] = MixerTransitionValue(type, r.startValues[p], goal, t);
    }
    // Exposed values are laid over the blend, so a value set from outside holds through
    // transitions.
    for (size_t i = 0; i < constant.exposed.size() && i < r.exposedValues.size(); ++i)
    {
        const int p = constant.exposed[i];
        if (r.exposedValues[i] != kNegativeInfinity && p >= 0 && p < parameterCount)
            r.currentValues[p] = r.exposedValues[i];
    }
    for (int p = 0; p < parameterCount; ++p)
        r.changed[p] = r.currentValues[p] != r.lastApplied[p];
    // Index -1 means "no parameter" and counts as unchanged, so optional parameters need no test
    // of their own.
    auto changed = [&](int p) { return p >= 0 && p < parameterCount && r.changed[p]; };

    for (size_t g = 0; g < constant.groups.size(); ++g)
    {
        const AudioMixerConstant::Group& group = constant.groups[g];
        if (changed(group.volumeParameter))
        {
            // The fader applies the gain, ramped across a block; the group's
            // own volume stays at 1 so it is not applied twice.
            const float gain = MixerGainFromDecibels(r.currentValues[group.volumeParameter]);
            for (AudioMixerFaderState* fader : {r.faderA[g].get(), r.faderB[g].get()})
                if ((fader->flags.load() & kFaderActive) != 0)
                    fader->targetGain = gain;
        }
        if (changed(group.pitchParameter) && r.groups[g] != nullptr)
            MIXER_CHECK(r.groups[g]->setPitch(r.currentValues[group.pitchParameter]));
    }

    for (size_t e = 0; e < constant.effects.size(); ++e)
    {
        const AudioMixerConstant::Effect& effect = constant.effects[e];
        AudioMixerEffectRecord& record = *r.effects[e];
        if (record.dsp == nullptr)
            continue;
        if (changed(effect.wetParameter))
        {
            const float wet = MixerGainFromDecibels(r.currentValues[effect.wetParameter]);
            record.wetGain.store(wet);
            // A send's level is what it sends; what passes through it stays
            // whole, as it has no dry path to make up the rest.
            if (record.wetConnection != nullptr && effect.type != kMixerEffectSend)
                MIXER_CHECK(record.wetConnection->setMix(wet));
            const float reference = effect.dryReference >= 0 && effect.dryReference < static_cast<int>(r.effects.size())
                                        ? r.effects[effect.dryReference]->wetGain.load()
                                        : 1.0f;
            // The dry path fills what the wet path leaves: at a wet level of -20 dB the gains are
            // 0.1 and 0.9. The reference scales this by the wet gain of another effect, or by 1 if
            // there is none.
            if (record.dryConnection != nullptr)
                MIXER_CHECK(record.dryConnection->setMix((1.0f - wet) * reference));
        }
        // Run even when no parameter changed, because the bypass flags in the constant can change
        // by themselves.
        ApplyBypass(record.dsp, EffectBypassed(constant, effect, record.wetGain.load()));
        for (size_t k = 0; k < effect.parameters.size(); ++k)
            if (changed(effect.parameters[k]))
                MIXER_CHECK(record.dsp->setParameter(static_cast<int>(k), r.currentValues[effect.parameters[k]]));
    }
    r.lastApplied = r.currentValues;

    if (r.groups.empty() || r.groups[0] == nullptr)
        return;
    if (AnyChannelPlaying(r.groups[0]))
    {
        // Called in each frame with sound: it wakes a sleeping mixer and renews the grace period
        // of one that is awake.
        SetSuspended(r, false);
        return;
    }
    AudioMixerFaderState& master = r.vuFaders[0] != nullptr ? *r.faderB[0] : *r.faderA[0];
    // Sleep needs three things besides silence of the channels: tracking enabled, a level under
    // the threshold so that effect tails can ring out, and the grace period used up. The -1 stored
    // below keeps this from running again while the mixer sleeps.
    if ((master.flags.load() & kFaderLevelTracking) != 0 && suspendThreshold > master.trackedLevel &&
        master.holdFrames.load() == 0)
    {
        master.holdFrames.store(-1);
        SetSuspended(r, true);
    }
}

// Turns the head unit of the master group on or off; the kit then stops processing the units that
// feed it as well.
void AudioMixerRuntime::SetSuspended(AudioMixerRuntime& r, bool suspended)
{
    if (r.groups.empty() || r.groups[0] == nullptr)
        return;
    FMOD::DSP* head = nullptr;
    if (!MIXER_CHECK(r.groups[0]->getDSPHead(&head)) || head == nullptr)
        return;
    bool active = false;
    MIXER_CHECK(head->getActive(&active));
    // A mixer that is already awake gets one second of grace, counted down by its fader. At 48000
    // Hz and 1024 frames a block, that takes 47 blocks.
    if (!suspended && active)
    {
        AudioMixerFaderState& master = r.vuFaders[0] != nullptr ? *r.faderB[0] : *r.faderA[0];
        master.holdFrames.store(r.sampleRate);
    }
    MIXER_CHECK(head->setActive(!suspended));
}

// Units go first, then groups, then an update of the kit, and only after that the wrappers and the
// records. The units use both while they run, so freeing these earlier would leave the mixer
// thread with dead pointers.
void AudioMixerRuntime::Release(AudioMixerRuntime* runtime, FMOD::System* system)
{
    if (runtime == nullptr)
        return;
    for (auto& record : runtime->effects)
        if (record->dsp != nullptr)
            MIXER_CHECK(record->dsp->release());
    for (FMOD::DSP* fader : runtime->vuFaders)
        if (fader != nullptr)
            MIXER_CHECK(fader->release());
    for (FMOD::ChannelGroup* group : runtime->groups)
        if (group != nullptr)
            MIXER_CHECK(group->release());
    if (runtime->muteGroup != nullptr)
        MIXER_CHECK(runtime->muteGroup->release());
    if (system != nullptr)
        MIXER_CHECK(system->update());
    for (AudioPluginWrapper* wrapper : runtime->builtIns)
        KOVEX_DELETE(wrapper, MemLabel::Audio);
    KOVEX_DELETE(runtime, MemLabel::Audio);
}

// The mixer object.

AudioMixer::~AudioMixer()
{
    ReleaseRuntime();
}

// Gives true when a runtime exists or could be made. Nearly every entry point calls it, so a mixer
// whose runtime was released with the kit comes back at its next use.
bool AudioMixer::EnsureRuntime()
{
    AudioManager& manager = GetAudioManager();
    if (manager.m_DisableAudio || manager.GetFMODSystem() == nullptr)
        return false;
    if (m_Runtime != nullptr)
        return true;
    // Stored before the steps below, because they call EnsureRuntime again and must find the
    // runtime there. This also ends the recursion when two mixers are each other's output.
    m_Runtime = AudioMixerRuntime::Create(m_Constant, manager.GetFMODSystem(), m_StartSnapshot, m_EnableSuspend);
    if (m_Runtime == nullptr)
        return false;
    RouteOutput();
    ApplyMuteSolo();
    ApplyEffectBypass();
    return true;
}

void AudioMixer::ReleaseRuntime()
{
    if (m_Runtime == nullptr)
        return;
    AudioMixerRuntime::Release(m_Runtime, GetAudioManager().GetFMODSystem());
    m_Runtime = nullptr;
}

// Returns the group a source or another mixer should play into. A muted group hands out the mute
// group instead, which is how muting takes effect. An unknown identifier gives null without a
// message.
FMOD::ChannelGroup* AudioMixer::GetGroupChannelGroup(const AudioMixerGroupID& id)
{
    if (!EnsureRuntime())
    {
        ErrorString("Mixer is not initialized");
        return nullptr;
    }
    for (size_t g = 0; g < m_Constant.groups.size(); ++g)
        if (m_Constant.groups[g].id == id)
            return m_Runtime->muted[g] ? m_Runtime->muteGroup : m_Runtime->groups[g];
    return nullptr;
}

// Moves the master group from the mute group to its real parent: the chosen group of another
// mixer, or else the manager's FX_UseVolume group. Naming no mixer, this mixer itself or an
// unknown group counts as an invalid output. If no parent is found at all, the mixer stays under
// the mute group, silent.
void AudioMixer::RouteOutput()
{
    if (m_Runtime == nullptr || m_Runtime->groups.empty() || m_Runtime->groups[0] == nullptr)
        return;
    FMOD::ChannelGroup* master = m_Runtime->groups[0];
    FMOD::ChannelGroup* above = nullptr;
    if (m_OutputGroup != nullptr)
    {
        if (m_OutputGroup->m_AudioMixer != nullptr && m_OutputGroup->m_AudioMixer != this)
            above = m_OutputGroup->m_AudioMixer->GetGroupChannelGroup(m_OutputGroup->m_GroupID);
        if (above == nullptr)
            ErrorString(FormatString("Invalid AudioMixerGroup output for mixer: %s, routing directly to device output.",
                                     m_Name.c_str()));
    }
    if (above == nullptr)
        above = GetAudioManager().GetChannelGroup_FX_UseVolume();
    if (above != nullptr)
        MIXER_CHECK(above->addGroup(master));
}

void AudioMixer::Wake()
{
    // Up the chain of outputs; a mixer seen twice ends a loop.
    std::vector<AudioMixer*> seen;
    for (AudioMixer* mixer = this; mixer != nullptr;
         mixer = mixer->m_OutputGroup != nullptr ? mixer->m_OutputGroup->m_AudioMixer : nullptr)
    {
        if (std::find(seen.begin(), seen.end(), mixer) != seen.end())
            break;
        seen.push_back(mixer);
        if (!mixer->EnsureRuntime())
        {
            ErrorString("Mixer is not initialized");
            return;
        }
        // The outputs have to be awake too, since sound from this mixer passes through them.
        AudioMixerRuntime::SetSuspended(*mixer->m_Runtime, false);
    }
}

void AudioMixer::UpdateMixer(float deltaTime)
{
    if (!EnsureRuntime())
    {
        ErrorString("Mixer is not initialized");
        return;
    }
    // 10^(dB / 10) = 2^(dB · log2(10) / 10), through the mixer's fast exponential.
    const float threshold = m_EnableSuspend ? FastExp2(m_SuspendThreshold * 0.1f * 3.3219281f) : 0.0f;
    AudioMixerRuntime::Update(m_Constant, *m_Runtime, GetAudioManager().GetFMODSystem(), deltaTime, threshold);
}

// Works out for each group whether it is heard, then has the manager route its sources again.
// While any group is soloed, only the solo flags count and mute flags are ignored.
void AudioMixer::ApplyMuteSolo()
{
    if (!EnsureRuntime())
    {
        ErrorString("Mixer is not initialized");
        return;
    }
    const int count = static_cast<int>(m_Constant.groups.size());
    auto anyOnPath = [&](int g, bool AudioMixerConstant::Group::*flag)
    {
        // Walks from the group up to the master, so a flag on a parent covers its children. The
        // step limit ends the walk if the parents form a loop.
        for (int steps = 0; g >= 0 && g < count && steps <= count; g = m_Constant.groups[g].parent, ++steps)
            if (m_Constant.groups[g].*flag)
                return true;
        return false;
    };
    bool anySolo = false;
    for (const AudioMixerConstant::Group& group : m_Constant.groups)
        anySolo = anySolo || group.solo;
    for (int g = 0; g < count; ++g)
        m_Runtime->muted[g] =
            anySolo ? !anyOnPath(g, &AudioMixerConstant::Group::solo) : anyOnPath(g, &AudioMixerConstant::Group::mute);
    for (size_t e = 0; e < m_Constant.effects.size(); ++e)
    {
        const AudioMixerConstant::Effect& effect = m_Constant.effects[e];
        FMOD::DSP* dsp = m_Runtime->effects[e]->dsp;
        if (effect.type < 0 || dsp == nullptr || effect.group < 0 || effect.group >= count)
            continue;
        // Only units that carry a plug-in state can be told that their group is muted; the others
        // are passed over.
        if (AudioPluginEffectState* state = PluginStateOfDSP(dsp))
        {
            if (m_Runtime->muted[effect.group])
                state->flags |= kAudioEffectStateFlagMuted;
            else
                state->flags &= ~kAudioEffectStateFlagMuted;
        }
    }
    GetAudioManager().RerouteAllSources();
}

// Applies the same rule as Update, but at once, so a changed bypass flag need not wait for the
// next frame.
void AudioMixer::ApplyEffectBypass()
{
    if (!EnsureRuntime())
    {
        ErrorString("Mixer is not initialized");
        return;
    }
    for (size_t e = 0; e < m_Constant.effects.size(); ++e)
        if (FMOD::DSP* dsp = m_Runtime->effects[e]->dsp)
            ApplyBypass(dsp, EffectBypassed(m_Constant, m_Constant.effects[e], m_Runtime->effects[e]->wetGain.load()));
}
