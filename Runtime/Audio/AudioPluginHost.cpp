/*
 * Turns the effect definitions that plugin libraries offer into kit DSP units and passes the kit's
 * calls on to the plugins. RefreshPluginList asks the registered libraries what they offer and
 * keeps one AudioPluginWrapper for each effect name; CreateDSP then allocates a state, links it
 * into the wrapper's ring and hands it to the kit as user data. The Kit callbacks find that state
 * again through StateOf, and those that process or create also copy in the host's clock and flags.
 * A state lives until KitRelease frees it, and the definition record is shared by reference count,
 * so a unit can outlive its wrapper's hold on it.
 */
#include "Runtime/Audio/AudioPluginHost.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "Runtime/Audio/AudioKitCheck.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Core/Memory/MemoryMacros.h"

namespace
{
// Guards the list behind Libraries(); that function takes no lock itself, so its callers must hold
// this one.
std::mutex g_LibrariesLock;
std::vector<AudioPluginGetEffectDefinitions>& Libraries()
{
    // A function-local static is built on first use, so a library may register during static
    // initialisation, whatever the order of the translation units.
    static std::vector<AudioPluginGetEffectDefinitions> libraries;
    return libraries;
}

// Plugins report success as 0. Any other number becomes the same kit error, so the plugin's own
// code does not reach the caller.
FMOD_RESULT PluginResult(int result)
{
    return result == 0 ? FMOD_OK : FMOD_ERR_UNSUPPORTED;
}

// The state behind a kit callback; the kit's own result when the unit's
// user data cannot be read.
FMOD_RESULT StateOf(FMOD_DSP_STATE* kitState, AudioPluginEffectState** out)
{
    *out = nullptr;
    if (kitState == nullptr || kitState->instance == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    void* userData = nullptr;
    const FMOD_RESULT result = kitState->instance->getUserData(&userData);
    if (result != FMOD_OK)
        return result;
    *out = static_cast<AudioPluginEffectState*>(userData);
    return *out != nullptr ? FMOD_OK : FMOD_ERR_INVALID_HANDLE;
}

// Copies the host's clock and flags into one unit's state. Each value is loaded on its own, so the
// four need not come from the same moment. Only the two lowest flag bits, updated and player
// paused, come from the host; the unit keeps the rest. With state flags 8 (side-chain target) and
// host flags 2 (player paused) the result is 10.
void RefreshFromHost(AudioPluginEffectState& state)
{
    AudioPluginHostState& host = GetAudioPluginHostState();
    state.sampleRate = host.sampleRate.load();
    state.currentDSPTick = host.dspTick.load();
    state.dspBufferSize = host.dspBufferSize.load();
    state.flags = (state.flags & ~3u) | (host.flags.load() & 3u);
}

void SetIdentity(float* matrix)
{
    // In a 4 by 4 matrix stored as 16 floats, the diagonal sits at 0, 5, 10 and 15, the indices
    // divisible by 5.
    for (int i = 0; i < 16; ++i)
        matrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// Runs inside system->createDSP, so the state must already be filled and set as the description's
// user data by then.
FMOD_RESULT KitCreate(FMOD_DSP_STATE* kitState)
{
    AudioPluginEffectState* state = nullptr;
    if (const FMOD_RESULT found = StateOf(kitState, &state); found != FMOD_OK)
        return found;
    RefreshFromHost(*state);
    const AudioEffectDefinition& definition = state->definition->definition;
    // The spatialiser block has to exist before the plugin's own create callback runs, as that
    // callback may already read it through the state.
    if ((definition.flags & kAudioEffectFlagSpatializer) != 0)
    {
        state->spatializerData = KOVEX_NEW(AudioSpatializerData, MemLabel::Audio)();
        std::memset(state->spatializerData, 0, sizeof(AudioSpatializerData));
        SetIdentity(state->spatializerData->listenerMatrix);
        SetIdentity(state->spatializerData->sourceMatrix);
    }
    return definition.create != nullptr ? PluginResult(definition.create(state)) : FMOD_OK;
}

// Takes a state out of its ring. States of a wrapper without a ring have null links, and unlinking
// leaves the links null, so a repeated call does nothing.
void UnlinkState(AudioPluginEffectState& state)
{
    if (state.ringPrevious != nullptr)
        state.ringPrevious->ringNext = state.ringNext;
    if (state.ringNext != nullptr)
        state.ringNext->ringPrevious = state.ringPrevious;
    state.ringPrevious = state.ringNext = nullptr;
}

// Frees everything CreateDSP and KitCreate set up for one unit. The plugin's release callback goes
// first, while its spatialiser block and definition are still there, and its result is returned
// after the host's part is freed regardless.
FMOD_RESULT KitRelease(FMOD_DSP_STATE* kitState)
{
    AudioPluginEffectState* state = nullptr;
    if (const FMOD_RESULT found = StateOf(kitState, &state); found != FMOD_OK)
        return found;
    // Any later callback on this unit now gets an invalid-handle result from StateOf instead of a
    // freed state.
    kitState->instance->setUserData(nullptr);
    const AudioEffectDefinition& definition = state->definition->definition;
    const FMOD_RESULT result = definition.release != nullptr ? PluginResult(definition.release(state)) : FMOD_OK;
    KOVEX_DELETE(state->spatializerData, MemLabel::Audio);
    UnlinkState(*state);
    // This may free the record that the reference above points into, so the definition must not be
    // used after this line.
    state->definition->Release();
    KOVEX_FREE(MemLabel::Audio, state);
    return result;
}

FMOD_RESULT KitReset(FMOD_DSP_STATE* kitState)
{
    AudioPluginEffectState* state = nullptr;
    if (const FMOD_RESULT found = StateOf(kitState, &state); found != FMOD_OK)
        return found;
    const AudioEffectDefinition& definition = state->definition->definition;
    return definition.reset != nullptr ? PluginResult(definition.reset(state)) : FMOD_OK;
}

// Processes one block. The side-chain buffer must hold at least length times outChannels floats,
// because that many are cleared here.
FMOD_RESULT KitRead(FMOD_DSP_STATE* kitState, float* in, float* out, unsigned int length, int inChannels,
                    int outChannels)
{
    AudioPluginEffectState* state = nullptr;
    if (const FMOD_RESULT found = StateOf(kitState, &state); found != FMOD_OK)
        return found;
    RefreshFromHost(*state);
    const AudioEffectDefinition& definition = state->definition->definition;
    // A side-chain target whose sender skipped a block hears silence
    // rather than a stale block.
    const bool sideChain =
        state->sideChainBuffer != nullptr && (state->flags & kAudioEffectStateFlagSideChainTarget) != 0;
    const size_t sideChainCount = static_cast<size_t>(length) * static_cast<size_t>(std::max(outChannels, 0));
    // Consecutive blocks lie exactly one length apart. With a length of 1024 and a previous tick
    // of 4096, tick 5120 keeps the buffer, while tick 6144 gives a gap of 2048 and clears it.
    if (sideChain && state->currentDSPTick - state->previousDSPTick != length)
        std::memset(state->sideChainBuffer, 0, sideChainCount * sizeof(float));
    FMOD_RESULT result = FMOD_OK;
    if (definition.process != nullptr)
        result = PluginResult(definition.process(state, in, out, length, inChannels, outChannels));
    // Set only after the plugin has run, so that its process callback can compare the two ticks
    // itself.
    state->previousDSPTick = state->currentDSPTick;
    // The block has been consumed; clearing it keeps the same input from being heard again in the
    // next one.
    if (sideChain)
        std::memset(state->sideChainBuffer, 0, sideChainCount * sizeof(float));
    return result;
}

// As in the other optional callbacks, a plugin that leaves this one null counts as having
// succeeded.
FMOD_RESULT KitSetParameter(FMOD_DSP_STATE* kitState, int index, float value)
{
    AudioPluginEffectState* state = nullptr;
    if (const FMOD_RESULT found = StateOf(kitState, &state); found != FMOD_OK)
        return found;
    const AudioEffectDefinition& definition = state->definition->definition;
    return definition.setFloatParameter != nullptr ? PluginResult(definition.setFloatParameter(state, index, value))
                                                   : FMOD_OK;
}

FMOD_RESULT KitSetPosition(FMOD_DSP_STATE* kitState, unsigned int position)
{
    AudioPluginEffectState* state = nullptr;
    if (const FMOD_RESULT found = StateOf(kitState, &state); found != FMOD_OK)
        return found;
    const AudioEffectDefinition& definition = state->definition->definition;
    return definition.setPosition != nullptr ? PluginResult(definition.setPosition(state, position)) : FMOD_OK;
}

FMOD_RESULT KitGetParameter(FMOD_DSP_STATE* kitState, int index, float* value, char* valueText)
{
    AudioPluginEffectState* state = nullptr;
    if (const FMOD_RESULT found = StateOf(kitState, &state); found != FMOD_OK)
        return found;
    const AudioEffectDefinition& definition = state->definition->definition;
    return definition.getFloatParameter != nullptr
               ? PluginResult(definition.getFloatParameter(state, index, value, valueText))
               : FMOD_OK;
}

// Returns a terminated copy that the caller must free with the Audio label. Null text gives an
// empty string; null comes back only when the allocation fails.
char* CopyText(const char* text)
{
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    char* copy = static_cast<char*>(KOVEX_MALLOC(MemLabel::Audio, length + 1));
    if (copy != nullptr)
    {
        if (length > 0)
            std::memcpy(copy, text, length);
        copy[length] = '\0';
    }
    return copy;
}
} // namespace

// Drops one reference. fetch_sub returns the count before the subtraction, so 1 means that this
// was the last holder and the record goes, along with its description texts.
void AudioPluginDefinitionRecord::Release()
{
    if (references.fetch_sub(1) != 1)
        return;
    for (char* text : descriptions)
        KOVEX_FREE(MemLabel::Audio, text);
    AudioPluginDefinitionRecord* self = this;
    KOVEX_DELETE(self, MemLabel::Audio);
}

// Copies the definition, its parameter table and the description texts into a record of its own,
// so the library's tables are not read again later. The callbacks are still the plugin's
// functions, so its code must stay loaded while units exist.
AudioPluginWrapper* AudioPluginWrapper::Create(const AudioEffectDefinition& definition, bool makeRing)
{
    AudioPluginWrapper* wrapper = KOVEX_NEW(AudioPluginWrapper, MemLabel::Audio)();
    AudioPluginDefinitionRecord* record = KOVEX_NEW(AudioPluginDefinitionRecord, MemLabel::Audio)();
    record->definition = definition;
    // The record's name has one byte more than the definition's and starts zeroed, so even a name
    // that fills all 32 bytes ends up terminated.
    std::memcpy(record->name, definition.name, sizeof(definition.name));
    FMOD_DSP_DESCRIPTION& description = record->description;
    std::memset(&description, 0, sizeof(description));
    std::strncpy(description.name, definition.name, sizeof(description.name) - 1);
    description.create = &KitCreate;
    description.release = &KitRelease;
    description.reset = &KitReset;
    description.read = &KitRead;
    description.setparameter = &KitSetParameter;
    description.getparameter = &KitGetParameter;
    description.setposition = &KitSetPosition;
    // A plugin's parameter table is read only as far as it declares, and
    // only when the records are the size this host reads.
    const uint32_t count =
        definition.parameters != nullptr && definition.parameterStructSize == sizeof(AudioEffectParameterDefinition)
            ? std::min<uint32_t>(definition.parameterCount, 256)
            : 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        record->parameters.push_back(definition.parameters[i]);
        char* text = CopyText(definition.parameters[i].description);
        record->descriptions.push_back(text);
        record->parameters.back().description = text;
        // What the kit reads of the parameter: range, default, name, the
        // unit as its label and the description.
        const AudioEffectParameterDefinition& parameter = definition.parameters[i];
        FMOD_DSP_PARAMETERDESC kit;
        std::memset(&kit, 0, sizeof(kit));
        kit.min = parameter.minimum;
        kit.max = parameter.maximum;
        kit.defaultval = parameter.defaultValue;
        // The last byte of each kit field stays zero from the memset, so a text that fills the
        // field arrives shortened but terminated.
        std::memcpy(kit.name, parameter.name, sizeof(kit.name) - 1);
        std::memcpy(kit.label, parameter.unit, sizeof(kit.label) - 1);
        kit.description = text;
        record->kitParameters.push_back(kit);
    }
    // Taken only after the loop, since adding records can move the arrays. From here on neither
    // array may grow, or the kit and the plugin would hold stale pointers.
    description.paramdesc = record->kitParameters.empty() ? nullptr : record->kitParameters.data();
    record->definition.parameters = record->parameters.empty() ? nullptr : record->parameters.data();
    record->definition.parameterCount = count;
    description.numparameters = static_cast<int>(count);
    wrapper->m_Definition = record;
    if (makeRing)
    {
        wrapper->m_Ring =
            static_cast<AudioPluginEffectState*>(KOVEX_MALLOC(MemLabel::Audio, sizeof(AudioPluginEffectState)));
        std::memset(wrapper->m_Ring, 0, sizeof(AudioPluginEffectState));
        // An empty ring is a sentinel linked to itself, so inserting a state needs no special case
        // for the first one.
        wrapper->m_Ring->ringPrevious = wrapper->m_Ring->ringNext = wrapper->m_Ring;
    }
    return wrapper;
}

// Such a wrapper has neither a record nor a ring: its name is empty, it is never a spatialiser or
// side-chain target, and its unit count stays 0.
AudioPluginWrapper* AudioPluginWrapper::CreateForKitType(FMOD_DSP_TYPE type)
{
    AudioPluginWrapper* wrapper = KOVEX_NEW(AudioPluginWrapper, MemLabel::Audio)();
    wrapper->m_KitType = type;
    return wrapper;
}

AudioPluginWrapper::~AudioPluginWrapper()
{
    Destroy();
}

const char* AudioPluginWrapper::GetName() const
{
    return m_Definition != nullptr ? m_Definition->name : "";
}

bool AudioPluginWrapper::IsSpatializer() const
{
    return m_Definition != nullptr && (m_Definition->definition.flags & kAudioEffectFlagSpatializer) != 0;
}

bool AudioPluginWrapper::IsSideChainTarget() const
{
    return m_Definition != nullptr && (m_Definition->definition.flags & kAudioEffectFlagSideChainTarget) != 0;
}

int AudioPluginWrapper::GetUnitCount() const
{
    int count = 0;
    if (m_Ring != nullptr)
        for (AudioPluginEffectState* s = m_Ring->ringNext; s != m_Ring; s = s->ringNext)
            ++count;
    return count;
}

// Makes one unit, or returns null on failure. The two buffers, and the spatialiser output, are
// used only for plugin wrappers; for a kit type, or on failure, *spatializerData is left as the
// caller set it.
FMOD::DSP* AudioPluginWrapper::CreateDSP(FMOD::System* system, void* effectData, float* sideChainBuffer,
                                         AudioSpatializerData** spatializerData)
{
    if (system == nullptr)
        return nullptr;
    if (m_KitType != 0)
    {
        FMOD::DSP* dsp = nullptr;
        return system->createDSPByType(m_KitType, &dsp) == FMOD_OK ? dsp : nullptr;
    }
    if (m_Definition == nullptr)
        return nullptr;
    AudioPluginEffectState* state =
        static_cast<AudioPluginEffectState*>(KOVEX_MALLOC(MemLabel::Audio, sizeof(AudioPluginEffectState)));
    if (state == nullptr)
        return nullptr;
    std::memset(state, 0, sizeof(AudioPluginEffectState));
    // The size told to the plugin covers only the fields it may see, up to and including
    // pluginReserved, and not the 144 bytes allocated.
    state->structSize = 80;
    state->effectData = effectData;
    state->sideChainBuffer = sideChainBuffer;
    state->host = &GetAudioPluginHostState();
    state->hostAPIVersion = kAudioPluginHostAPIVersion;
    if (IsSideChainTarget())
        state->flags |= kAudioEffectStateFlagSideChainTarget;
    if (m_Ring != nullptr)
    {
        state->ringNext = m_Ring->ringNext;
        state->ringPrevious = m_Ring;
        m_Ring->ringNext->ringPrevious = state;
        m_Ring->ringNext = state;
    }
    // Each state holds its own reference, which KitRelease gives back.
    m_Definition->Retain();
    state->definition = m_Definition;
    // The kit passes this on to the new unit, where StateOf reads it during KitCreate. The
    // description is shared by all units of the wrapper, so two calls on one wrapper must not
    // overlap.
    m_Definition->description.userdata = state;
    FMOD::DSP* dsp = nullptr;
    if (system->createDSP(&m_Definition->description, &dsp) != FMOD_OK || dsp == nullptr)
    {
        // Undoes the steps above by hand, including the spatialiser block KitCreate may have made
        // before the plugin refused.
        UnlinkState(*state);
        m_Definition->Release();
        KOVEX_DELETE(state->spatializerData, MemLabel::Audio);
        KOVEX_FREE(MemLabel::Audio, state);
        return nullptr;
    }
    state->dsp = dsp;
    // KitCreate allocated the block during createDSP, so the pointer is known only now; it is null
    // for an effect that is not a spatialiser.
    if (spatializerData != nullptr)
        *spatializerData = state->spatializerData;
    return dsp;
}

// Runs from the destructor too, and a second call finds both members null and does nothing. The
// wrapper's own reference to the record goes last, after the units that use it.
void AudioPluginWrapper::Destroy()
{
    if (m_Ring != nullptr)
    {
        // Each release unlinks its state from the ring.
        while (m_Ring->ringNext != m_Ring)
        {
            // The first state is read afresh on every pass, because releasing its unit makes
            // KitRelease unlink and free it.
            AudioPluginEffectState* state = m_Ring->ringNext;
            FMOD::DSP* dsp = state->dsp;
            if (dsp == nullptr || dsp->release() != FMOD_OK)
                UnlinkState(*state);
        }
        KOVEX_FREE(MemLabel::Audio, m_Ring);
        m_Ring = nullptr;
    }
    if (m_Definition != nullptr)
    {
        m_Definition->Release();
        m_Definition = nullptr;
    }
}

// Null and libraries already in the list are ignored. Wrappers for the new effects appear at the
// next RefreshPluginList.
void RegisterAudioPluginLibrary(AudioPluginGetEffectDefinitions library)
{
    std::lock_guard<std::mutex> guard(g_LibrariesLock);
    if (library != nullptr && std::find(Libraries().begin(), Libraries().end(), library) == Libraries().end())
        Libraries().push_back(library);
}

// Only takes the library off the list. Its wrappers, and the units made from them, stay until
// RefreshPluginList finds their effects no longer offered.
void UnregisterAudioPluginLibrary(AudioPluginGetEffectDefinitions library)
{
    std::lock_guard<std::mutex> guard(g_LibrariesLock);
    Libraries().erase(std::remove(Libraries().begin(), Libraries().end(), library), Libraries().end());
}

// The user data is cast without a check, so pass only units made through AudioPluginWrapper. A
// unit already through KitRelease gives null, since its user data was cleared.
AudioPluginEffectState* PluginStateOfDSP(FMOD::DSP* dsp)
{
    void* userData = nullptr;
    if (dsp == nullptr || dsp->getUserData(&userData) != FMOD_OK)
        return nullptr;
    return static_cast<AudioPluginEffectState*>(userData);
}

// Builds 2 to the whole part directly as float exponent bits and multiplies it by a quadratic for
// the fraction. For 2.5 that is 4 times 1.42057, about 5.682, where the exact value is 5.657. At
// -127 the exponent bits are 0 and so is the result; y must stay below 128, as there is no upper
// limit.
float FastExp2(float y)
{
    y = std::max(y, -127.0f);
    const float whole = std::floor(y);
    const float f = y - whole;
    uint32_t bits = static_cast<uint32_t>(static_cast<int32_t>(whole) + 127) << 23;
    float power;
    std::memcpy(&power, &bits, sizeof(power));
    return power * (1.0f + 0.6822701f * f + 0.31772992f * f * f);
}

float FastSmoothingCoefficient(float a, float b)
{
    if (b <= 0.0f)
        return 1.0f;
    const float x = 1.0f - a;
    // Written as a negation so that a NaN ends here as well as an a of 1 or more, for which there
    // is no logarithm.
    if (!(x > 0.0f))
        return 1.0f;
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof(bits));
    const int exponent = static_cast<int>((bits >> 23) & 0xFF) - 127;
    uint32_t mantissaBits = (bits & 0x007FFFFFu) | 0x3F800000u;
    float mantissa;
    std::memcpy(&mantissa, &mantissaBits, sizeof(mantissa));
    const float m = mantissa - 1.0f;
    const float log2x = static_cast<float>(exponent) + 1.4379071f * m - 0.6322882f * m * m + 0.19438113f * m * m * m;
    return 1.0f - FastExp2(log2x / b);
}

// The manager's plugin list.

dynamic_array<AudioPluginWrapper*>& AudioManager::GetPluginList()
{
    // Room for 1024 entries is set aside on first use, so that ordinary growth need not move the
    // array RefreshPluginList returns.
    if (m_PluginList.capacity() == 0)
        m_PluginList.reserve(1024);
    return m_PluginList;
}

// Brings the list in line with what the libraries offer now: mark, match by name, then delete what
// stayed unmarked. The returned array is the manager's own and holds only until the list next
// changes. With audio disabled the result is null with a count of 0, and the list is left alone.
AudioPluginWrapper** AudioManager::RefreshPluginList(int* count)
{
    *count = 0;
    if (m_DisableAudio)
        return nullptr;
    dynamic_array<AudioPluginWrapper*>& list = GetPluginList();
    // Wrappers for kit types come from no library, so they are kept from the start.
    for (AudioPluginWrapper* wrapper : list)
        wrapper->m_Keep = wrapper->m_KitType != 0;
    std::vector<AudioPluginGetEffectDefinitions> libraries;
    {
        std::lock_guard<std::mutex> guard(g_LibrariesLock);
        // The libraries are called on a copy, outside the lock, so one that registers or
        // unregisters from its callback does not deadlock.
        libraries = Libraries();
    }
    for (AudioPluginGetEffectDefinitions library : libraries)
    {
        AudioEffectDefinition** definitions = nullptr;
        const int offered = library(&definitions);
        for (int i = 0; i < offered && definitions != nullptr; ++i)
        {
            const AudioEffectDefinition* definition = definitions[i];
            // A definition of another size has a layout this host cannot read, so it is skipped.
            if (definition == nullptr || definition->structSize != sizeof(AudioEffectDefinition))
                continue;
            AudioPluginWrapper* found = nullptr;
            for (AudioPluginWrapper* wrapper : list)
                if (std::strncmp(wrapper->GetName(), definition->name, sizeof(definition->name)) == 0)
                    found = wrapper;
            // An effect already listed keeps its wrapper and its units. When two libraries offer
            // the same name, the first one wins.
            if (found != nullptr)
            {
                found->m_Keep = true;
                continue;
            }
            AudioPluginWrapper* made = AudioPluginWrapper::Create(*definition, true);
            if (made->m_Failed)
            {
                KOVEX_DELETE(made, MemLabel::Audio);
                continue;
            }
            made->m_Keep = true;
            list.push_back(made);
        }
    }
    for (size_t i = 0; i < list.size();)
    {
        if (list[i]->m_Keep)
        {
            ++i;
            continue;
        }
        KOVEX_DELETE(list[i], MemLabel::Audio);
        // The last entry fills the gap and i stays put, so that entry is checked next. Dropping A
        // from A, B, C leaves C, B; the order of the list is not kept.
        list[i] = list.back();
        list.pop_back();
    }
    *count = static_cast<int>(list.size());
    return list.empty() ? nullptr : list.data();
}

// Appends to out without clearing it.
void AudioManager::GetSpatializerPlugins(dynamic_array<AudioPluginWrapper*>& out)
{
    for (AudioPluginWrapper* wrapper : GetPluginList())
        if (wrapper->IsSpatializer())
            out.push_back(wrapper);
}

// Looks for the chosen name, compared exactly, in the list as last refreshed. Null means that none
// is chosen or that the chosen one is not loaded.
AudioPluginWrapper* AudioManager::GetSpatializerPlugin()
{
    if (m_SpatializerPlugin.empty())
        return nullptr;
    for (AudioPluginWrapper* wrapper : GetPluginList())
        if (wrapper->IsSpatializer() && std::strcmp(wrapper->GetName(), m_SpatializerPlugin.c_str()) == 0)
            return wrapper;
    return nullptr;
}

void AudioManager::DestroyPluginList()
{
    for (AudioPluginWrapper* wrapper : m_PluginList)
        KOVEX_DELETE(wrapper, MemLabel::Audio);
    m_PluginList.clear();
}
