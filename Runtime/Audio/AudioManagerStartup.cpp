// Starting, closing and restarting the audio kit, and the notices of output
// device and configuration changes.
#include <cstdlib>
#include <cstring>

#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioKitCheck.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioPluginHost.h"
#include "Runtime/Audio/ScriptingClasses/AudioScriptingClasses.h"
#include "Runtime/Audio/SampleClip.h"
#include "Runtime/Audio/SoundManager.h"
#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"

namespace
{
// The script filter a kit unit serves, from the unit's user data; null
// when the unit names none or the kit cannot say.
AudioCustomFilter* ScriptFilterOfUnit(FMOD::DSP& dsp)
{
    // Starts null because the call fills it through the pointer: a unit without user data, or a
    // failed call, gives null, and both users of this function test for that.
    AudioCustomFilter* filter = nullptr;
    if (!FMOD_CHECKED_TEXT(dsp.getUserData((void**)&filter), "result = dsp->getUserData((void**)&customFilter)"))
        return nullptr;
    return filter;
}

// Read only by InitFMOD, which hands it to the kit, so a callback set while the kit runs takes
// effect at the next start or restart.
FMOD_3D_ROLLOFFCALLBACK g_RolloffCallback = nullptr;

// The default for g_ConfigurationInvoker: it calls the managed method with the device flag as its
// single argument. It returns quietly when there is no scripting domain or no such method, so the
// audio code may call it before scripting is up.
void InvokeManagedConfigurationChanged(bool deviceWasChanged)
{
    // Without a scripting domain there is no managed code to tell.
    if (scripting_domain_get() == nullptr)
        return;
    ScriptingMethodPtr method = GetAudioScriptingClasses().invokeOnAudioConfigurationChanged;
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.arguments.AddBool(deviceWasChanged);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

// Holds a callable function at every moment: it starts with the default, and the setter turns null
// back into the default. ProcessConfigurationChange relies on this and calls it without a test.
AudioConfigurationChangedInvoker g_ConfigurationInvoker = &InvokeManagedConfigurationChanged;

// Counts each block into the host's DSP tick and passes it on unchanged.
int MasterDSPProcess(AudioPluginEffectState*, float* in, float* out, unsigned int length, int inChannels, int)
{
    // Counts frames, not samples: a block of 1024 frames adds 1024 whether it is mono or stereo.
    // Relaxed order is enough for a counter that publishes no other data.
    GetAudioPluginHostState().dspTick.fetch_add(length, std::memory_order_relaxed);
    std::memcpy(out, in, static_cast<size_t>(length) * static_cast<size_t>(inChannels) * sizeof(float));
    return 0;
}

// The master unit is made by the plugin host like any effect, so its
// state follows the host's rate, tick and pause flags.
AudioPluginWrapper* MakeMasterDSPHost()
{
    AudioEffectDefinition master;
    // Zeroing first leaves each callback and count not set below at null or 0. It also keeps the
    // name terminated, since the copy stops one byte short of the field's end.
    std::memset(&master, 0, sizeof(master));
    master.structSize = sizeof(AudioEffectDefinition);
    master.parameterStructSize = sizeof(AudioEffectParameterDefinition);
    std::strncpy(master.name, "MasterDSP", sizeof(master.name) - 1);
    master.process = &MasterDSPProcess;
    return AudioPluginWrapper::Create(master, true);
}

// Collects the objects into a temporary list first, then runs f on those that really are a T and
// passes over the rest. The list holds plain pointers, so f must not destroy an object that is
// still to come.
template <class T, class F>
void ForEachObjectOf(int classID, F&& f)
{
    dynamic_array<Object*> objects(MemLabel::TempAlloc);
    Object::FindObjectsOfType(classID, objects);
    for (Object* object : objects)
        if (T* typed = dynamic_cast<T*>(object))
            f(*typed);
}
}

void SetAudioConfigurationChangedInvoker(AudioConfigurationChangedInvoker invoker)
{
    g_ConfigurationInvoker = invoker != nullptr ? invoker : &InvokeManagedConfigurationChanged;
}

void SetAudioRolloffCallback(FMOD_3D_ROLLOFFCALLBACK callback)
{
    g_RolloffCallback = callback;
}

// Turns a kit result into a bool, so that start-up can leave at the first failure. A failure is
// logged behind the prefix and kept in m_LastErrorText and m_LastErrorCode; a success leaves an
// earlier error standing there.
bool AudioManager::CheckFMODResult(FMOD_RESULT result, const char* prefix)
{
    if (result == FMOD_OK)
        return true;
    m_LastErrorText = FMODResultText(result);
    m_LastErrorCode = result;
    ErrorString(FormatString("%s%s", prefix, m_LastErrorText.c_str()));
    return false;
}

// Chooses output, speaker mode, block size, format and voice counts, then starts the kit. The
// settings come before init because the kit takes them up there. On false, InitFMOD does the
// clean-up.
bool AudioManager::InitOutput()
{
    int drivers = 0;
    if (!CheckFMODResult(m_FMODSystem->getNumDrivers(&drivers), "FMOD failed to get number of drivers ... "))
        return false;
    // Without a driver the kit runs on its silent output, so the rest of the audio code still has
    // a working system.
    if (drivers == 0 || m_DisableAudio)
        if (!CheckFMODResult(m_FMODSystem->setOutput(FMOD_OUTPUTTYPE_NOSOUND),
                             "FMOD failed to initialize nosound device ... "))
            return false;

    int driver = 0;
    m_FMODSystem->getDriver(&driver);
    if (!CheckFMODResult(m_FMODSystem->getDriverCaps(driver, &m_DriverCaps, nullptr, &m_DriverSpeakerMode),
                         "FMOD failed to get driver capabilities ... "))
        return false;

    CopyRequestedToActive();
    // Speaker modes compare by enum order: a 7.1 request on a stereo device comes down to stereo,
    // while a stereo request on a 7.1 device stays stereo. Prologic is exempt because it is a
    // matrix-encoded stereo signal, although its value ranks above plain stereo.
    if (m_DriverSpeakerMode < m_Active.speakerMode && m_Active.speakerMode != FMOD_SPEAKERMODE_PROLOGIC)
        m_Active.speakerMode = m_DriverSpeakerMode;

    // The platform's record: the audio-session category, then whether other
    // audio may mix with ours.
    uint8_t extraDriverData[8] = {};
    const PlayerSettings* player = GetPlayerSettingsPtr();
    const bool overrideMusic = player != nullptr && player->overrideIPodMusic;
    const bool forRecording = player != nullptr && player->prepareIOSForRecording;
    // Recording wins over overriding music: with both options on, the category is 4 and byte 5 is
    // 0. With neither, or without player settings, the category is 1 and byte 5 is 1. The category
    // fills bytes 0 to 3.
    const uint32_t category = forRecording ? 4u : overrideMusic ? 2u : 1u;
    std::memcpy(extraDriverData, &category, sizeof(category));
    extraDriverData[5] = overrideMusic ? 0 : 1;

    if (m_FMODSystem->setSpeakerMode(m_Active.speakerMode) != FMOD_OK)
    {
        WarningString(
            "FMOD could not set speaker mode to the one specified in the project settings. Falling back to stereo.");
        if (!CheckFMODResult(m_FMODSystem->setSpeakerMode(FMOD_SPEAKERMODE_STEREO),
                             "FMOD failed to set speaker mode ... "))
            return false;
    }

    // Zero keeps the kit's own block length. Otherwise only the length is replaced: the number of
    // blocks is read first and handed back unchanged.
    if (m_DSPBufferSize != 0)
    {
        int count = 0;
        if (!CheckFMODResult(m_FMODSystem->getDSPBufferSize(nullptr, &count),
                             "FMOD failed to get DSP Buffer size ... "))
            return false;
        if (!CheckFMODResult(m_FMODSystem->setDSPBufferSize(static_cast<unsigned>(m_DSPBufferSize), count),
                             "FMOD failed to set DSP Buffer size ... "))
            return false;
    }

    // The current format is read so that its sample format and resampler can be passed back as
    // they are. Its rate serves when no rate was requested (sampleRate 0) and as the fallback
    // below.
    int rate = 0;
    FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_NONE;
    FMOD_DSP_RESAMPLER resampler = FMOD_DSP_RESAMPLER_LINEAR;
    if (!CheckFMODResult(m_FMODSystem->getSoftwareFormat(&rate, &format, nullptr, nullptr, &resampler, nullptr),
                         "FMOD failed to get driver capabilities ... "))
        return false;
    FMOD_RESULT result =
        m_FMODSystem->setSoftwareFormat(m_Active.sampleRate != 0 ? m_Active.sampleRate : rate, format, 0, 8, resampler);
    // Only a rejected parameter is retried, this time with the rate the kit itself reported; other
    // errors go straight to the check.
    if (result == FMOD_ERR_INVALID_PARAM)
        result = m_FMODSystem->setSoftwareFormat(rate, format, 0, 8, resampler);
    if (!CheckFMODResult(result, "FMOD failed to get driver capabilities ... "))
        return false;

    if (!CheckFMODResult(m_FMODSystem->setSoftwareChannels(m_Active.realVoiceCount),
                         "FMOD failed to set software channel count ... "))
        return false;

    result = m_FMODSystem->init(m_Active.virtualVoiceCount, 0, extraDriverData);
    if (result != FMOD_OK)
    {
        // The second attempt uses the silent output, so a device that cannot be opened costs the
        // sound but not the start. Only if this fails too does the method return false.
        ErrorString("FMOD failed to initialize the output device, attempting to initialize the null output.");
        m_FMODSystem->setOutput(FMOD_OUTPUTTYPE_NOSOUND);
        result = m_FMODSystem->init(m_Active.virtualVoiceCount, 0, extraDriverData);
        if (!CheckFMODResult(result, "FMOD failed to initialize ... "))
            return false;
    }
    return true;
}

// Brings the kit up in order of dependence: system, output, callbacks, host state, master unit,
// group tree, reverb routing and last the sound manager. ResetSoundSystem calls it with
// m_FMODSystem still set, so a restart reuses the system object and skips its creation.
bool AudioManager::InitFMOD()
{
    if (m_DisableAudio)
        return false;
    const std::string level = GetFirstCommandLineArgumentValue("fmoddebuglevel");
    FMOD::Debug_SetLevel(level.empty() ? 0 : std::atoi(level.c_str()));

    if (m_FMODSystem == nullptr)
    {
        // The kit accepts its allocator only before the first system exists, so this stands ahead
        // of System_Create.
        FMOD::Memory_Initialize(nullptr, 0, &FMODMemoryAlloc, &FMODMemoryRealloc, &FMODMemoryFree, FMOD_MEMORY_ALL);
        if (!CheckFMODResult(FMOD::System_Create(&m_FMODSystem), "FMOD failed to initialize ... "))
        {
            m_FMODSystem = nullptr;
            return false;
        }
        m_FMODSystem->setFileSystem(&FMODFileOpen, &FMODFileClose, &FMODFileRead, &FMODFileSeek, -1);
    }

    if (!InitOutput())
    {
        // CloseFMOD still works on the system, so it has to run before the release. Setting
        // m_DisableAudio makes later calls return at the top instead of trying the device again.
        CloseFMOD();
        m_FMODSystem->release();
        m_FMODSystem = nullptr;
        m_DisableAudio = true;
        return false;
    }
    if (!CheckFMODResult(m_FMODSystem->setStreamBufferSize(64000, FMOD_TIMEUNIT_RAWBYTES),
                         "FMOD failed to initialize ... "))
        return false;
    if (!CheckFMODResult(m_FMODSystem->setCallback(&AudioManager::DeviceListChangedCallback),
                         "FMOD failed to setup system callbacks ... "))
        return false;
    if (!CheckFMODResult(m_FMODSystem->set3DRolloffCallback(g_RolloffCallback),
                         "FMOD failed to setup channel callbacks ... "))
        return false;
    if (!CheckFMODResult(m_FMODSystem->getMasterChannelGroup(&m_ChannelGroup_FMODMaster),
                         "FMOD failed to setup channel groups ... "))
        return false;

    // The master unit takes its rate and tick from this state, so it is filled in before the unit
    // is made.
    AudioPluginHostState& host = GetAudioPluginHostState();
    int rate = 0;
    m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    host.sampleRate = static_cast<uint32_t>(rate);
    host.dspBufferSize = static_cast<uint32_t>(m_DSPBufferSize);
    host.dspTick = GetDSPClock();

    // CloseFMOD deletes the wrapper, so a restart makes a new one here.
    if (m_MasterDSPHost == nullptr)
        m_MasterDSPHost = MakeMasterDSPHost();
    // A unit that could not be made is refused by addDSP, which says so.
    m_MasterDSP = m_MasterDSPHost->CreateDSP(m_FMODSystem, nullptr, nullptr, nullptr);
    FMOD_CHECKED_TEXT(m_ChannelGroup_FMODMaster->addDSP(m_MasterDSP, nullptr),
                      "m_ChannelGroup_FMODMaster->addDSP(m_MasterDSP, NULL)");

    const char* kPrefix = "FMOD failed to setup channel groups ... ";
    // Builds two branches under the kit's master: FX_IgnoreVol with FX_UseVol inside it, and
    // NoFX_IgnoreVol with NoFX_UseVol inside it. A volume set on a UseVol group therefore leaves
    // the group around it alone. The chain stops at the first failure, so a group that could not
    // be created is never linked.
    if (!CheckFMODResult(m_FMODSystem->createChannelGroup("FX_IgnoreVol", &m_ChannelGroup_FX_IgnoreVolume), kPrefix) ||
        !CheckFMODResult(m_FMODSystem->createChannelGroup("FX_UseVol", &m_ChannelGroup_FX_UseVolume), kPrefix) ||
        !CheckFMODResult(m_FMODSystem->createChannelGroup("NoFX_IgnoreVol", &m_ChannelGroup_NoFX_IgnoreVolume),
                         kPrefix) ||
        !CheckFMODResult(m_FMODSystem->createChannelGroup("NoFX_UseVol", &m_ChannelGroup_NoFX_UseVolume), kPrefix) ||
        !CheckFMODResult(m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_FX_IgnoreVolume), kPrefix) ||
        !CheckFMODResult(m_ChannelGroup_FX_IgnoreVolume->addGroup(m_ChannelGroup_FX_UseVolume), kPrefix) ||
        !CheckFMODResult(m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_NoFX_IgnoreVolume), kPrefix) ||
        !CheckFMODResult(m_ChannelGroup_NoFX_IgnoreVolume->addGroup(m_ChannelGroup_NoFX_UseVolume), kPrefix))
        return false;

    // Comes after the linking above because it searches the unit graph around the master group.
    RerouteSFXReverb();
    CopyRequestedToActive();
    m_SoundManager = KOVEX_NEW_ALIGNED(SoundManager, MemLabel::Audio, 16)(m_FMODSystem);
    return true;
}

// Moves the kit's reverb units from beside the master group to a point below its head, so that
// their sound passes through the master group's own chain. The update comes first so that pending
// graph changes are done before the graph is read. Where a neighbour is missing, it returns and
// the routing stays as it is.
void AudioManager::RerouteSFXReverb()
{
    FMOD_CHECKED(m_FMODSystem->update());
    FMOD::DSP* dspMaster = nullptr;
    if (!FMOD_CHECKED(m_ChannelGroup_FMODMaster->getDSPHead(&dspMaster)) || dspMaster == nullptr)
        return;
    FMOD::DSP* dspMasterParent = nullptr;
    if (!FMOD_CHECKED(dspMaster->getOutput(0, &dspMasterParent, NULL)) || dspMasterParent == nullptr)
        return;
    FMOD::DSP* dspTarget = nullptr;
    if (!FMOD_CHECKED(dspMaster->getInput(0, &dspTarget, NULL)) || dspTarget == nullptr)
        return;
    // Steps down a second level: the target is the first input of the head's first input.
    if (!FMOD_CHECKED(dspTarget->getInput(0, &dspTarget, NULL)) || dspTarget == nullptr)
        return;
    int numInputs = 0;
    FMOD_CHECKED(dspMasterParent->getNumInputs(&numInputs));
    // With inputs A, SFX Reverb, B, the pass at n = 1 moves the reverb, the list becomes A, B, and
    // n = 1 is visited again to look at B.
    for (int n = 0; n < numInputs; ++n)
    {
        FMOD::DSP* dspToBeRerouted = nullptr;
        if (!FMOD_CHECKED(dspMasterParent->getInput(n, &dspToBeRerouted, NULL)) || dspToBeRerouted == nullptr)
            return;
        char namebuf[32] = {};
        FMOD_CHECKED(dspToBeRerouted->getInfo(namebuf, NULL, NULL, NULL, NULL));
        if (std::strcmp(namebuf, "SFX Reverb") != 0)
            continue;
        // Cuts the outputs only; the inputs stay, so whatever feeds the reverb still does at its
        // new place.
        FMOD_CHECKED(dspToBeRerouted->disconnectAll(false, true));
        FMOD_CHECKED(dspTarget->addInput(dspToBeRerouted, NULL));
        // The parent lost this input: the next one now sits at n.
        --n;
        FMOD_CHECKED(dspMasterParent->getNumInputs(&numInputs));
    }
}

// Takes everything down from the users inwards: filters, sources, listeners and mixers, then
// groups, master unit, clips and sound manager, and the kit itself last. The system object
// survives, closed, for the next InitFMOD. The null tests let it run after a start that stopped
// halfway.
void AudioManager::CloseFMOD()
{
    if (m_FMODSystem == nullptr)
        return;
    // Closing the kit deletes every unit it made, the script filters' too:
    // each filter keeps its bypass and lets its unit go before, so that the
    // restart gives it a new one instead of it using a deleted one.
    ForEachObjectOf<MonoBehaviour>(kClassMonoBehaviour,
                                   [](MonoBehaviour& behaviour)
                                   {
                                       AudioCustomFilter* filter = behaviour.GetAudioCustomFilter();
                                       FMOD::DSP* dsp = filter != nullptr ? filter->GetDSP() : nullptr;
                                       if (dsp == nullptr)
                                           return;
                                       // The bypass state is stored in the filter object, which
                                       // outlives the unit; ResetSoundSystem puts it on the new
                                       // unit.
                                       if (AudioCustomFilter* customFilter = ScriptFilterOfUnit(*dsp))
                                           FMOD_CHECKED_TEXT(
                                               dsp->getBypass(&customFilter->m_SavedBypassState),
                                               "result = dsp->getBypass(&customFilter->m_SavedBypassState)");
                                       filter->Cleanup();
                                   });
    ForEachObjectOf<AudioSourceNode>(kClassAudioSource, [](AudioSourceNode& source) { source.ReleaseKitObjects(); });
    ForEachObjectOf<AudioListenerNode>(kClassAudioListener,
                                       [](AudioListenerNode& listener) { listener.ReleaseKitObjects(); });
    m_Mixers.ForEach([](AudioMixerNode& mixer) { mixer.ReleaseMixerRuntime(); });
    for (FMOD::ChannelGroup** group : {&m_ChannelGroup_FX_IgnoreVolume, &m_ChannelGroup_NoFX_IgnoreVolume,
                                       &m_ChannelGroup_FX_UseVolume, &m_ChannelGroup_NoFX_UseVolume})
    {
        if (*group != nullptr)
            FMOD_CHECKED((*group)->release());
        *group = nullptr;
    }
    if (m_MasterDSP != nullptr)
        FMOD_CHECKED(m_MasterDSP->release());
    m_MasterDSP = nullptr;
    // Deleted only after its unit is released, as the unit runs on what the wrapper set up.
    KOVEX_DELETE(m_MasterDSPHost, MemLabel::Audio);
    m_MasterDSPHost = nullptr;
    // This group belongs to the kit, so the pointer is dropped without a release.
    m_ChannelGroup_FMODMaster = nullptr;
    ForEachObjectOf<SampleClip>(kClassSampleClip, [](SampleClip& clip) { clip.ReleaseSoundHandle(); });
    if (m_SoundManager != nullptr)
    {
        // Destroying it releases sounds whose handles ask for the manager.
        KOVEX_DELETE(m_SoundManager, MemLabel::Audio);
        // Cleared after the delete, not before, because those handles still look the manager up
        // while it is being destroyed.
        m_SoundManager = nullptr;
    }
    FMOD_CHECKED(m_FMODSystem->close());
}

// Restarts the kit and rebuilds what hung on it. Clips are reloaded before the sources wake, so
// that a source finds its clip's data again, and script filters get new units after that. The
// closing notice goes out last, when the new setup is in place.
void AudioManager::ResetSoundSystem()
{
    if (m_FMODSystem == nullptr)
        return;
    CloseFMOD();
    InitFMOD();
    ForEachObjectOf<SampleClip>(kClassSampleClip,
                                [](SampleClip& clip)
                                {
                                    clip.m_ModifiedClipNode.Unlink();
                                    GetPersistentManager().ReloadFromDisk(clip);
                                });
    ForEachObjectOf<Object>(kClassAudioSource, [](Object& source) { source.AwakeAfterLoad(0); });
    m_Listeners.ForEach([](AudioListenerNode& listener) { listener.ReattachFilters(); });
    ForEachObjectOf<MonoBehaviour>(kClassMonoBehaviour,
                                   [](MonoBehaviour& behaviour)
                                   {
                                       AudioCustomFilter* filter = behaviour.GetAudioCustomFilter();
                                       FMOD::DSP* dsp = filter != nullptr ? filter->GetOrCreateDSP() : nullptr;
                                       if (dsp == nullptr)
                                           return;
                                       // A unit that names its script filter gets back the bypass
                                       // saved by CloseFMOD; one that names none is bypassed
                                       // exactly when its behaviour is disabled.
                                       AudioCustomFilter* customFilter = ScriptFilterOfUnit(*dsp);
                                       if (customFilter == nullptr)
                                           FMOD_CHECKED_TEXT(dsp->setBypass(!behaviour.GetEnabled()),
                                                             "dsp->setBypass(!behaviour->GetEnabled())");
                                       else
                                           FMOD_CHECKED_TEXT(dsp->setBypass(customFilter->m_SavedBypassState),
                                                             "dsp->setBypass(customFilter->m_SavedBypassState)");
                                   });
    // Set by hand so that the notice is sent now. m_DeviceWasChanged is left alone: the notice
    // says false unless the device callback had set it.
    m_ConfigurationChangePending = true;
    ProcessConfigurationChange();
}

// Switches to driver 0 when the device list changes and leaves the rest to later: it only sets
// flags, and managed code is told by ProcessConfigurationChange. If the switch fails, a reset is
// requested instead of a notice.
FMOD_RESULT AudioManager::DeviceListChangedCallback(FMOD::System* system, FMOD_SYSTEM_CALLBACKTYPE type, void*, void*)
{
    if (type != FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED)
        return FMOD_OK;
    AudioManager* manager = GetAudioManagerPtr();
    int drivers = 0;
    FMOD_RESULT result = system->getNumDrivers(&drivers);
    if (result != FMOD_OK || drivers <= 0 || manager == nullptr)
        return result;
    result = system->setDriver(0);
    if (result == FMOD_OK)
    {
        manager->m_ConfigurationChangePending = true;
        manager->m_DeviceWasChanged = true;
    }
    else
    {
        WarningString(FormatString("Default audio device was changed, but the audio system failed to initialize it "
                                   "(%s). Attempting to reset sound system.",
                                   FMODResultText(result)));
        manager->m_ResetRequested = true;
    }
    return result;
}

void AudioManager::ProcessConfigurationChange()
{
    if (!m_ConfigurationChangePending)
        return;
    // Both flags are cleared before the call, so a change made by the callee raises them anew and
    // is not lost.
    m_ConfigurationChangePending = false;
    const bool deviceWasChanged = m_DeviceWasChanged;
    m_DeviceWasChanged = false;
    // Depth counts nested notices: the first call sees 0 and a change made inside it sees 1, and
    // both are delivered. A third level sees 2 and gets the error, which ends the recursion.
    const int32_t depth = m_ConfigurationChangeDepth++;
    if (depth < 2)
        g_ConfigurationInvoker(deviceWasChanged);
    else
        ErrorString("It appears that OnAudioConfigurationChanged is being called recursively and therefore the calls "
                    "have been aborted after two recursions. Use the deviceWasChanged argument to only call "
                    "AudioSettings.SetConfiguration in response to device changes.");
    --m_ConfigurationChangeDepth;
}
