/*
 * Implements the life of an audio system: settings are stored first, init() builds the mixing
 * graph and channel pool and starts the output, and close() tears it all down so that init() can
 * run again. Mixed blocks come either from a thread paced by the clock or from renderOffline(),
 * and go to a device writer, a WAV file or the caller's buffer. State belonging to one system is
 * guarded by its recursive lock, while the device profile and opener are process-wide behind their
 * own mutex. Stopping the threads has to happen with the system lock released.
 */
#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/audiokit/KitEffects.h"
#include "platform/audiokit/KitInternal.h"

using akit::Impl;
using akit::SystemImpl;

namespace {
// Guards both the profile and the opener. It is not recursive, so readers copy the value out and
// release it before doing anything else.
std::mutex g_ProfileLock;
FMOD::DeviceProfile g_Profile;
FMOD::DeviceOpener g_DeviceOpener;  // guarded by g_ProfileLock
// Read when an output starts, so changing it later neither stops nor starts the mixer thread of a
// system that is already initialized.
std::atomic<bool> g_Offline{false};
std::atomic<int> g_LiveSystems{0};

// The mutex has to be recursive: setDriver() calls getNumDrivers() with it held, and channel end
// callbacks run under it in update() and may call back into the system on the same thread.
typedef std::lock_guard<std::recursive_mutex> SystemLock;

// Both values mean "use the real device". Their driver count, caps and limits come from the device
// profile, while other outputs report fixed values.
bool IsDeviceOutput(FMOD_OUTPUTTYPE output) {
    return output == FMOD_OUTPUTTYPE_AUTODETECT || output == FMOD_OUTPUTTYPE_UNKNOWN;
}
}

void FMOD::SetDeviceProfile(const DeviceProfile& profile) {
    std::lock_guard<std::mutex> guard(g_ProfileLock);
    g_Profile = profile;
}

FMOD::DeviceProfile FMOD::GetDeviceProfile() {
    std::lock_guard<std::mutex> guard(g_ProfileLock);
    return g_Profile;
}

void FMOD::SetDeviceOpener(DeviceOpener opener) {
    std::lock_guard<std::mutex> guard(g_ProfileLock);
    g_DeviceOpener = std::move(opener);
}

namespace {
// Returns a copy so that the opener itself runs without g_ProfileLock; an opener that reads the
// device profile would otherwise deadlock on that mutex.
FMOD::DeviceOpener CurrentDeviceOpener() {
    std::lock_guard<std::mutex> guard(g_ProfileLock);
    return g_DeviceOpener;
}
}

// Counts systems from System_Create() to release(), whether or not they are initialized.
bool akit::AnySystemExists() { return g_LiveSystems.load() > 0; }

void FMOD::SetOfflineRendering(bool offline) { g_Offline = offline; }
bool FMOD::GetOfflineRendering() { return g_Offline; }

FMOD_RESULT FMOD::Debug_SetLevel(int) { return FMOD_OK; }

// The default rate is copied from the profile at this moment; a profile set afterwards does not
// change the rate of an existing system. The live count rises only once creation has succeeded, so
// failed calls need no undo.
FMOD_RESULT FMOD::System_Create(System** system) {
    if (system == nullptr) return FMOD_ERR_INVALID_PARAM;
    SystemImpl* impl = akit::Create<SystemImpl>(FMOD_MEMORY_NORMAL);
    if (impl == nullptr) return FMOD_ERR_MEMORY;
    impl->rate = GetDeviceProfile().defaultRate;
    ++g_LiveSystems;
    *system = impl;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::setOutput(FMOD_OUTPUTTYPE output) {
    SystemImpl& s = *Impl(this);
    SystemLock guard(s.lock);
    if (s.initialized) return FMOD_ERR_INITIALIZED;
    // A range check that relies on the enum order, with AUTODETECT as the lowest accepted value
    // and NOSOUND_NRT as the highest.
    if (output < FMOD_OUTPUTTYPE_AUTODETECT || output > FMOD_OUTPUTTYPE_NOSOUND_NRT) return FMOD_ERR_INVALID_PARAM;
    s.output = output;
    return FMOD_OK;
}

// Before init() this gives the requested output, afterwards the one really running. With
// AUTODETECT requested and no device opener set, an initialized system therefore reports NOSOUND.
FMOD_RESULT FMOD::System::getOutput(FMOD_OUTPUTTYPE* output) {
    SystemImpl& s = *Impl(this);
    SystemLock guard(s.lock);
    if (output == nullptr) return FMOD_ERR_INVALID_PARAM;
    *output = s.initialized ? s.activeOutput : s.output;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::setOutputFile(const char* path) {
    SystemImpl& s = *Impl(this);
    SystemLock guard(s.lock);
    if (s.initialized) return FMOD_ERR_INITIALIZED;
    // Null clears the name; init() then fills in a default if the WAV writer is chosen.
    s.outputFile = path != nullptr ? path : "";
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::getNumDrivers(int* numdrivers) {
    if (numdrivers == nullptr) return FMOD_ERR_INVALID_PARAM;
    SystemImpl& s = *Impl(this);
    SystemLock guard(s.lock);
    *numdrivers = IsDeviceOutput(s.output) ? GetDeviceProfile().driverCount : 1;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::getDriver(int* driver) {
    if (driver == nullptr) return FMOD_ERR_INVALID_PARAM;
    SystemImpl& s = *Impl(this);
    SystemLock guard(s.lock);
    *driver = s.driver;
    return FMOD_OK;
}

// Accepts -1 as the default driver and stores it as 0. With two drivers the valid arguments are
// -1, 0 and 1; with none, the count is raised to 1 so that -1 and 0 still pass.
FMOD_RESULT FMOD::System::setDriver(int driver) {
    SystemImpl& s = *Impl(this);
    SystemLock guard(s.lock);
    int count = 0;
    getNumDrivers(&count);
    if (driver < -1 || driver >= std::max(count, 1)) return FMOD_ERR_INVALID_PARAM;
    s.driver = driver < 0 ? 0 : driver;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::getDriverCaps(int, FMOD_CAPS* caps, int* controlpaneloutputrate,
                                        FMOD_SPEAKERMODE* controlpanelspeakermode) {
    SystemImpl& s = *Impl(this);
    SystemLock guard(s.lock);
    const DeviceProfile profile = GetDeviceProfile();
    // With a non-device output, or a profile without drivers, the answers fall back to no caps,
    // 48000 Hz and 7.1, whichever driver index was asked for.
    const bool device = IsDeviceOutput(s.output) && profile.driverCount > 0;
    if (caps != nullptr) *caps = device ? profile.caps : 0;
    if (controlpaneloutputrate != nullptr) *controlpaneloutputrate = device ? profile.defaultRate : 48000;
    if (controlpanelspeakermode != nullptr)
        *controlpanelspeakermode = device ? profile.preferredSpeakerMode : FMOD_SPEAKERMODE_7POINT1;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::setSpeakerMode(FMOD_SPEAKERMODE mode) {
    SystemImpl& s = *Impl(this);
    SystemLock guard(s.lock);
    if (s.initialized) return FMOD_ERR_INITIALIZED;
    if (mode <= FMOD_SPEAKERMODE_RAW || mode >= FMOD_SPEAKERMODE_MAX) return FMOD_ERR_INVALID_PARAM;
    // Modes are compared by enum order, and the profile's limit applies just to device outputs.
    // The check uses the output selected at the time of this call, so setOutput() should come
    // first.
    if (IsDeviceOutput(s.output) && mode > GetDeviceProfile().maxSpeakerMode) return FMOD_ERR_OUTPUT_FORMAT;
    s.speakerMode = mode;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::getSpeakerMode(FMOD_SPEAKERMODE* mode) {
    if (mode == nullptr) return FMOD_ERR_INVALID_PARAM;
    SystemImpl& s = *Impl(this);
    SystemLock guard(s.lock);
    *mode = s.speakerMode;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::setDSPBufferSize(unsigned int bufferlength, int numbuffers) {
    SystemImpl& s = *Impl(this);
    SystemLock guard(s.lock);
    // The length is fixed once initialized because StartOutput() sizes the mix buffer from it and
    // the mixer thread mixes that many frames per block.
    if (s.initialized) return FMOD_ERR_INITIALIZED;
    if (bufferlength < 16 || bufferlength > 16384 || numbuffers < 2 || numbuffers > 16) return FMOD_ERR_INVALID_PARAM;
    s.bufferLength = bufferlength;
    s.bufferCount = numbuffers;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::getDSPBufferSize(unsigned int* bufferlength, int* numbuffers) {
    SystemImpl& s = *Impl(this);
    SystemLock guard(s.lock);
    if (bufferlength != nullptr) *bufferlength = s.bufferLength;
    if (numbuffers != nullptr) *numbuffers = s.bufferCount;
    return FMOD_OK;
}

// The requested output channel count is ignored; getSoftwareFormat() reports what OutputChannels()
// derives. The profile's rate range applies to silent and file outputs too.
FMOD_RESULT FMOD::System::setSoftwareFormat(int samplerate, FMOD_SOUND_FORMAT format, int, int maxinputchannels,
                                            FMOD_DSP_RESAMPLER resamplemethod) {
    SystemImpl& s = *Impl(this);
    SystemLock guard(s.lock);
    if (s.initialized) return FMOD_ERR_INITIALIZED;
    const DeviceProfile profile = GetDeviceProfile();
    if (samplerate < profile.minRate || samplerate > profile.maxRate || maxinputchannels < 0 || maxinputchannels > 16)
        return FMOD_ERR_INVALID_PARAM;
    s.rate = samplerate;
    s.format = format;
    s.maxInputChannels = maxinputchannels;
    s.resampler = resamplemethod;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::getSoftwareFormat(int* samplerate, FMOD_SOUND_FORMAT* format, int* numoutputchannels,
                                            int* maxinputchannels, FMOD_DSP_RESAMPLER* resamplemethod, int* bits) {
    SystemImpl& s = *Impl(this);
    SystemLock guard(s.lock);
    if (samplerate != nullptr) *samplerate = s.rate;
    if (format != nullptr) *format = s.format;
    if (numoutputchannels != nullptr) *numoutputchannels = s.OutputChannels();
    if (maxinputchannels != nullptr) *maxinputchannels = s.maxInputChannels;
    if (resamplemethod != nullptr) *resamplemethod = s.resampler;
    // Mixing is done in float, so the depth is 32 bits whatever format was set.
    if (bits != nullptr) *bits = 32;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::setSoftwareChannels(int numsoftwarechannels) {
    SystemImpl& s = *Impl(this);
    SystemLock guard(s.lock);
    if (s.initialized) return FMOD_ERR_INITIALIZED;
    if (numsoftwarechannels < 0 || numsoftwarechannels > 4095) return FMOD_ERR_INVALID_PARAM;
    s.softwareChannels = numsoftwarechannels;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::getSoftwareChannels(int* numsoftwarechannels) {
    if (numsoftwarechannels == nullptr) return FMOD_ERR_INVALID_PARAM;
    SystemImpl& s = *Impl(this);
    SystemLock guard(s.lock);
    *numsoftwarechannels = s.softwareChannels;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::setFileSystem(FMOD_FILE_OPENCALLBACK useropen, FMOD_FILE_CLOSECALLBACK userclose,
                                        FMOD_FILE_READCALLBACK userread, FMOD_FILE_SEEKCALLBACK userseek, int) {
    SystemImpl& s = *Impl(this);
    SystemLock guard(s.lock);
    // The four callbacks are replaced as a set: a mix of custom and missing ones is refused, and
    // passing four nulls removes the custom file system.
    const bool all = useropen && userclose && userread && userseek;
    const bool none = !useropen && !userclose && !userread && !userseek;
    if (!all && !none) return FMOD_ERR_INVALID_PARAM;
    s.fileOpen = useropen;
    s.fileClose = userclose;
    s.fileRead = userread;
    s.fileSeek = userseek;
    return FMOD_OK;
}

// Checks the settings, builds the graph and the channel pool, then starts the loader and the
// output while holding the lock. A mixer thread started here waits on that lock, so its first
// block is mixed after init() has let go of it.
FMOD_RESULT FMOD::System::init(int maxchannels, FMOD_INITFLAGS, void*) {
    SystemImpl& s = *Impl(this);
    std::unique_lock<std::recursive_mutex> guard(s.lock);
    if (s.initialized) return FMOD_ERR_INITIALIZED;
    if (maxchannels < 0 || maxchannels > 4095) return FMOD_ERR_INVALID_PARAM;
    const DeviceProfile profile = GetDeviceProfile();
    if (IsDeviceOutput(s.output)) {
        // The device plays what is mixed when the program gave the kit one
        // (StartOutput opens its stream); else it exists only as a
        // described profile, mixed like the silent one.
        if (profile.driverCount <= 0 || profile.failDeviceInit) return FMOD_ERR_OUTPUT_INIT;
        // Provisional: StartOutput() puts the requested output back once an opener has delivered a
        // writer.
        s.activeOutput = FMOD_OUTPUTTYPE_NOSOUND;
    } else s.activeOutput = s.output;
    if (s.activeOutput == FMOD_OUTPUTTYPE_WAVWRITER && s.outputFile.empty()) s.outputFile = "audiokit.wav";

    s.root = akit::NewUnit(s, akit::UnitKind::Root, "Soundcard");
    s.master = akit::NewGroup(s, "ChannelGroup master");
    if (s.root == nullptr || s.master == nullptr) return FMOD_ERR_MEMORY;
    // The master group feeds the root unit, so whatever plays into the master reaches the output.
    akit::Connect(s.root, s.master->head);
    // The whole pool is created up front, with the channel's index in this vector as its place in
    // the pool; maxchannels of 0 gives a system without channels.
    s.channels.reserve(static_cast<size_t>(maxchannels));
    for (int i = 0; i < maxchannels; ++i) {
        akit::ChannelImpl* channel = akit::Create<akit::ChannelImpl>(FMOD_MEMORY_NORMAL);
        if (channel == nullptr) return FMOD_ERR_MEMORY;
        channel->system = &s;
        s.channels.push_back(channel);
    }
    s.dspClock = 0;
    // Has to be set before the output starts: on failure close() is used for the cleanup, and it
    // returns at once when the system is not initialized.
    s.initialized = true;
    akit::StartLoader(s);
    const FMOD_RESULT started = akit::StartOutput(s);
    if (started != FMOD_OK) {
        // close() stops the threads, which take the lock themselves: it is
        // called without the lock, as every other caller does.
        guard.unlock();
        close();
        return started;
    }
    return FMOD_OK;
}

// Calling this on a system that is not initialized succeeds and does nothing, which lets release()
// call it unconditionally. Settings such as rate, output and buffer size survive for a later
// init().
FMOD_RESULT FMOD::System::close() {
    SystemImpl& s = *Impl(this);
    {
        SystemLock guard(s.lock);
        if (!s.initialized) return FMOD_OK;
    }
    // Threads are stopped without the lock: they take it themselves.
    akit::StopOutput(s);
    akit::StopLoader(s);
    SystemLock guard(s.lock);
    // From here no mixer or loader thread runs, so the objects can be taken apart. Channels go
    // first, then sounds, groups and finally the units.
    for (akit::ChannelImpl* channel : s.channels) {
        akit::ReleaseResampler(*channel);
        akit::Destroy(channel, FMOD_MEMORY_NORMAL);
    }
    s.channels.clear();
    while (!s.sounds.empty()) akit::FreeSound(s, s.sounds.back());
    for (akit::ChannelGroupImpl* group : s.groups) akit::Destroy(group, FMOD_MEMORY_NORMAL);
    s.groups.clear();
    while (!s.units.empty()) akit::DeleteUnit(s, s.units.back());
    s.master = nullptr;
    s.root = nullptr;
    s.initialized = false;
    return FMOD_OK;
}

// Destroys the object itself, so the pointer must not be used after this returns. The count drops
// last, and AnySystemExists() stays true until the teardown is finished.
FMOD_RESULT FMOD::System::release() {
    close();
    akit::Destroy(Impl(this), FMOD_MEMORY_NORMAL);
    --g_LiveSystems;
    return FMOD_OK;
}

// Must be called regularly by the program: a channel that has ended stays in use, and its end
// callback stays pending, until this runs.
FMOD_RESULT FMOD::System::update() {
    SystemImpl& s = *Impl(this);
    {
        SystemLock guard(s.lock);
        if (!s.initialized) return FMOD_ERR_UNINITIALIZED;
    }
    // Called with the lock released; the lock is taken again for the walk over the channels.
    akit::GrowStreams(s);
    SystemLock guard(s.lock);
    // End callbacks for every channel that ended since the last update; the
    // callback may stop or start others, so the pool is walked by index.
    for (size_t i = 0; i < s.channels.size(); ++i) {
        akit::ChannelImpl& channel = *s.channels[i];
        if (!channel.inUse || !channel.ended) continue;
        // The callback runs before the reset, so it still sees the channel as it ended. It is
        // called with the system lock held.
        if (channel.callback != nullptr) channel.callback(&channel, FMOD_CHANNEL_CALLBACKTYPE_END, nullptr, nullptr);
        akit::ResetChannel(channel);
    }
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::setStreamBufferSize(unsigned int filebuffersize, FMOD_TIMEUNIT unit) {
    if (filebuffersize == 0 || (unit != FMOD_TIMEUNIT_RAWBYTES && unit != FMOD_TIMEUNIT_MS &&
                                unit != FMOD_TIMEUNIT_PCM && unit != FMOD_TIMEUNIT_PCMBYTES))
        return FMOD_ERR_INVALID_PARAM;
    SystemImpl& s = *Impl(this);
    SystemLock guard(s.lock);
    s.streamBufferSize = filebuffersize;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::setCallback(FMOD_SYSTEM_CALLBACK callback) {
    SystemImpl& s = *Impl(this);
    SystemLock guard(s.lock);
    s.callback = callback;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::set3DRolloffCallback(FMOD_3D_ROLLOFFCALLBACK callback) {
    SystemImpl& s = *Impl(this);
    SystemLock guard(s.lock);
    s.rolloff = callback;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::set3DSettings(float dopplerscale, float distancefactor, float rolloffscale) {
    // Written as negated comparisons so that NaN is refused as well, since any comparison with NaN
    // is false. A distance factor of zero is refused, while the two scales may be zero.
    if (!(dopplerscale >= 0.0f) || !(distancefactor > 0.0f) || !(rolloffscale >= 0.0f)) return FMOD_ERR_INVALID_PARAM;
    SystemImpl& s = *Impl(this);
    SystemLock guard(s.lock);
    s.dopplerScale = dopplerscale;
    s.distanceFactor = distancefactor;
    s.rolloffScale = rolloffscale;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::get3DSettings(float* dopplerscale, float* distancefactor, float* rolloffscale) {
    SystemImpl& s = *Impl(this);
    SystemLock guard(s.lock);
    if (dopplerscale != nullptr) *dopplerscale = s.dopplerScale;
    if (distancefactor != nullptr) *distancefactor = s.distanceFactor;
    if (rolloffscale != nullptr) *rolloffscale = s.rolloffScale;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::set3DListenerAttributes(int listener, const FMOD_VECTOR* pos, const FMOD_VECTOR* vel,
                                                  const FMOD_VECTOR* forward, const FMOD_VECTOR* up) {
    // There is a single listener, index 0. Null vectors leave the stored value as it is, so a
    // caller can update the position alone.
    if (listener != 0) return FMOD_ERR_INVALID_PARAM;
    SystemImpl& s = *Impl(this);
    SystemLock guard(s.lock);
    if (pos != nullptr) s.listenerPosition = *pos;
    if (vel != nullptr) s.listenerVelocity = *vel;
    if (forward != nullptr) s.listenerForward = *forward;
    if (up != nullptr) s.listenerUp = *up;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::get3DListenerAttributes(int listener, FMOD_VECTOR* pos, FMOD_VECTOR* vel,
                                                  FMOD_VECTOR* forward, FMOD_VECTOR* up) {
    if (listener != 0) return FMOD_ERR_INVALID_PARAM;
    SystemImpl& s = *Impl(this);
    SystemLock guard(s.lock);
    if (pos != nullptr) *pos = s.listenerPosition;
    if (vel != nullptr) *vel = s.listenerVelocity;
    if (forward != nullptr) *forward = s.listenerForward;
    if (up != nullptr) *up = s.listenerUp;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::getMasterChannelGroup(ChannelGroup** channelgroup) {
    if (channelgroup == nullptr) return FMOD_ERR_INVALID_PARAM;
    SystemImpl& s = *Impl(this);
    SystemLock guard(s.lock);
    // The master group exists only between init() and close().
    if (!s.initialized) return FMOD_ERR_UNINITIALIZED;
    *channelgroup = s.master;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::createChannelGroup(const char* name, ChannelGroup** channelgroup) {
    if (channelgroup == nullptr) return FMOD_ERR_INVALID_PARAM;
    SystemImpl& s = *Impl(this);
    SystemLock guard(s.lock);
    if (!s.initialized) return FMOD_ERR_UNINITIALIZED;
    akit::ChannelGroupImpl* group = akit::NewGroup(s, name != nullptr ? name : "");
    if (group == nullptr) return FMOD_ERR_MEMORY;
    // A new group plays into the master group until it is added elsewhere.
    s.master->addGroup(group);
    *channelgroup = group;
    return FMOD_OK;
}

// Builds a custom unit from the caller's description, copying the parameter records and their
// texts. The create callback is called last, when the state and parameters are complete, and with
// the system lock held.
FMOD_RESULT FMOD::System::createDSP(const FMOD_DSP_DESCRIPTION* description, DSP** dsp) {
    if (description == nullptr || dsp == nullptr) return FMOD_ERR_INVALID_PARAM;
    SystemImpl& s = *Impl(this);
    SystemLock guard(s.lock);
    if (!s.initialized) return FMOD_ERR_UNINITIALIZED;
    akit::DSPImpl* unit = akit::NewUnit(s, akit::UnitKind::Custom, nullptr);
    if (unit == nullptr) return FMOD_ERR_MEMORY;
    unit->description = *description;
    // Forces a terminator, so a name that fills the whole array loses its last character instead
    // of being read past its end.
    unit->description.name[sizeof(unit->description.name) - 1] = '\0';
    unit->userData = description->userdata;
    // The count is held within 0 to 256: -1 becomes 0 and 300 becomes 256. The same count limits
    // how many caller records are read below.
    unit->parameters.assign(static_cast<size_t>(std::clamp(description->numparameters, 0, 256)), 0.0f);
    if (description->paramdesc != nullptr) {
        // The unit keeps its own copy: the caller's records need not outlive it.
        const size_t count = unit->parameters.size();
        unit->parameterInfo.assign(description->paramdesc, description->paramdesc + count);
        // The reserve is required. The records point into these strings with c_str(), and a
        // reallocation would move short strings, whose characters may live inside the string
        // object, leaving earlier pointers dangling.
        unit->parameterTexts.reserve(count);
        for (FMOD_DSP_PARAMETERDESC& info : unit->parameterInfo) {
            info.name[sizeof(info.name) - 1] = '\0';
            info.label[sizeof(info.label) - 1] = '\0';
            unit->parameterTexts.emplace_back(info.description != nullptr ? info.description : "");
            info.description = unit->parameterTexts.back().c_str();
        }
        for (size_t i = 0; i < count; ++i) unit->parameters[i] = unit->parameterInfo[i].defaultval;
        // Redirects the description to the unit's copies; parameterInfo must not be resized after
        // this, or the pointer goes stale.
        unit->description.paramdesc = unit->parameterInfo.data();
    } else {
        unit->description.paramdesc = nullptr;
    }
    unit->state.instance = unit;
    if (unit->description.create != nullptr) {
        const FMOD_RESULT created = unit->description.create(&unit->state);
        if (created != FMOD_OK) {
            // Nothing was created, so there is nothing for release to undo;
            // the caller still owns whatever it put in the user data.
            unit->description.release = nullptr;
            akit::DeleteUnit(s, unit);
            return created;
        }
    }
    *dsp = unit;
    return FMOD_OK;
}

// Makes a built-in unit. An effect type without a name is unsupported, the mixer type becomes a
// custom unit with no effect object, and the rest get an effect plus a parameter list filled with
// defaults.
FMOD_RESULT FMOD::System::createDSPByType(FMOD_DSP_TYPE type, DSP** dsp) {
    if (dsp == nullptr) return FMOD_ERR_INVALID_PARAM;
    SystemImpl& s = *Impl(this);
    SystemLock guard(s.lock);
    if (!s.initialized) return FMOD_ERR_UNINITIALIZED;
    const char* name = akit::EffectName(type);
    if (name == nullptr) return FMOD_ERR_UNSUPPORTED;
    if (type == FMOD_DSP_TYPE_MIXER) {
        akit::DSPImpl* mixer = akit::NewUnit(s, akit::UnitKind::Custom, name);
        if (mixer == nullptr) return FMOD_ERR_MEMORY;
        *dsp = mixer;
        return FMOD_OK;
    }
    akit::KitEffect* effect = akit::CreateEffect(type);
    akit::DSPImpl* unit = effect != nullptr ? akit::NewUnit(s, akit::UnitKind::Effect, name) : nullptr;
    if (unit == nullptr) {
        // Reached when either allocation failed: the effect may be null, or it may exist with no
        // unit to own it.
        akit::DestroyEffect(effect);
        return FMOD_ERR_MEMORY;
    }
    unit->effect = effect;
    unit->effectType = type;
    // Defaults are appended in table order, so a parameter's index in the unit matches its index
    // in the effect's table.
    for (const akit::EffectParameter& parameter : akit::EffectParameters(type))
        unit->parameters.push_back(parameter.defaultValue);
    *dsp = unit;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::getDSPClock(unsigned int* hi, unsigned int* lo) {
    SystemImpl& s = *Impl(this);
    SystemLock guard(s.lock);
    // Splits the 64-bit clock into halves: 0x100000005 gives hi 1 and lo 5. Both are read under
    // one lock, so they belong to the same instant.
    if (hi != nullptr) *hi = static_cast<unsigned int>(s.dspClock >> 32);
    if (lo != nullptr) *lo = static_cast<unsigned int>(s.dspClock);
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::getChannelsPlaying(int* channels) {
    if (channels == nullptr) return FMOD_ERR_INVALID_PARAM;
    SystemImpl& s = *Impl(this);
    SystemLock guard(s.lock);
    int count = 0;
    // Ended channels still waiting for update() are in use but are not counted as playing.
    for (const akit::ChannelImpl* channel : s.channels)
        if (channel->inUse && !channel->ended) ++count;
    *channels = count;
    return FMOD_OK;
}

// Mixes on the calling thread, holding the lock for the whole request. A null buffer still
// advances the mix and still writes to an open WAV file.
FMOD_RESULT FMOD::System::renderOffline(float* out, unsigned int frames) {
    SystemImpl& s = *Impl(this);
    SystemLock guard(s.lock);
    if (!s.initialized) return FMOD_ERR_UNINITIALIZED;
    // While a mixer thread exists it alone advances the mix; a second source of blocks would take
    // audio away from it.
    if (s.mixerThread.joinable()) return FMOD_ERR_UNSUPPORTED;
    const int outChannels = s.OutputChannels();
    unsigned int done = 0;
    while (done < frames) {
        // The mix buffer holds bufferLength frames, so larger requests are cut up: 2500 frames at
        // a length of 1024 become blocks of 1024, 1024 and 452.
        const unsigned int block = std::min(frames - done, s.bufferLength);
        akit::MixBlock(s, block);
        if (out != nullptr)
            std::memcpy(out + static_cast<size_t>(done) * outChannels, s.mixBuffer.data(),
                        static_cast<size_t>(block) * outChannels * sizeof(float));
        if (s.wavFile != nullptr) {
            std::fwrite(s.mixBuffer.data(), sizeof(float), static_cast<size_t>(block) * outChannels, s.wavFile);
            s.wavFrames += block;
        }
        done += block;
    }
    return FMOD_OK;
}

// Output: the device, the silent one and the WAV writer mix on a thread
// paced by the clock; the offline one (and every output while offline
// rendering is on) mixes only when asked. The device's writer is called
// with the system's lock held, as the WAV writer's file is written; the
// device takes only its own lock inside (system lock, then device lock).
namespace {
// Writes the lowest byte first whatever the byte order of the machine: 0x1234 in two bytes becomes
// 34 12. At most four bytes fit the local array.
void WriteLE(std::FILE* file, uint32_t value, int bytes) {
    unsigned char data[4];
    for (int i = 0; i < bytes; ++i) data[i] = static_cast<unsigned char>(value >> (8 * i));
    std::fwrite(data, 1, static_cast<size_t>(bytes), file);
}

// Writes the 44-byte header at the start and leaves the file position at the end. It is called
// with zero frames to reserve the space, and again on stopping with the real count.
void WriteWavHeader(std::FILE* file, int channels, int rate, uint64_t frames) {
    const uint64_t bytes64 = frames * static_cast<uint64_t>(channels) * 4u;
    // The size fields have 32 bits, so long recordings are capped. The cap leaves room for the 36
    // added below: 0xFFFFFF00 + 36 is 0xFFFFFF24 and does not wrap.
    const uint32_t bytes = bytes64 > 0xFFFFFF00u ? 0xFFFFFF00u : static_cast<uint32_t>(bytes64);
    std::fseek(file, 0, SEEK_SET);
    std::fwrite("RIFF", 1, 4, file);
    // This size leaves out the first 8 bytes of the file: 44 - 8 is 36, plus the samples. One
    // second of stereo at 48000 Hz has 384000 sample bytes, giving 384036.
    WriteLE(file, 36 + bytes, 4);
    std::fwrite("WAVEfmt ", 1, 8, file);
    WriteLE(file, 16, 4);
    WriteLE(file, 3, 2);  // IEEE float
    WriteLE(file, static_cast<uint32_t>(channels), 2);
    WriteLE(file, static_cast<uint32_t>(rate), 4);
    WriteLE(file, static_cast<uint32_t>(rate * channels * 4), 4);
    WriteLE(file, static_cast<uint32_t>(channels * 4), 2);
    WriteLE(file, 32, 2);
    std::fwrite("data", 1, 4, file);
    WriteLE(file, bytes, 4);
    std::fseek(file, 0, SEEK_END);
}

void MixerThreadMain(SystemImpl* s) {
    typedef std::chrono::steady_clock Clock;
    const auto start = Clock::now();
    uint64_t mixed = 0;
    while (!s->mixerStop.load()) {
        {
            // Held for the whole block: units' read callbacks run inside it
            // and may take their own locks, so the system lock is always the
            // first taken; a caller holding a lock of its own that a read
            // callback takes must not call into the system.
            SystemLock guard(s->lock);
            akit::MixBlock(*s, s->bufferLength);
            if (s->wavFile != nullptr) {
                const size_t count = static_cast<size_t>(s->bufferLength) * s->OutputChannels();
                std::fwrite(s->mixBuffer.data(), sizeof(float), count, s->wavFile);
                s->wavFrames += s->bufferLength;
            }
            if (s->deviceWriter) s->deviceWriter(s->mixBuffer.data(), s->bufferLength);
            mixed += s->bufferLength;
        }
        // The due time is worked out from the total mixed so far, so rounding does not add up.
        // With 1024 frames at 48000 Hz, blocks fall due at 21333 and 42666 microseconds. After a
        // late block the sleep returns at once and the thread catches up.
        const auto due = start + std::chrono::microseconds(static_cast<int64_t>(mixed * 1000000 / s->rate));
        // Sleeps outside the lock, which is when other threads get their turn at the system.
        std::this_thread::sleep_until(due);
    }
}
}

// Called by init() with the system lock held. On failure a file already opened is left in place,
// and init() has it closed through close() and StopOutput().
FMOD_RESULT akit::StartOutput(SystemImpl& s) {
    // Done before the offline return below, since renderOffline() mixes into the same buffer.
    if (!s.mixBuffer.Resize(static_cast<size_t>(s.bufferLength) * s.OutputChannels())) return FMOD_ERR_MEMORY;
    if (s.activeOutput == FMOD_OUTPUTTYPE_WAVWRITER) {
        s.wavFile = std::fopen(s.outputFile.c_str(), "wb");
        if (s.wavFile == nullptr) return FMOD_ERR_OUTPUT_INIT;
        s.wavFrames = 0;
        WriteWavHeader(s.wavFile, s.OutputChannels(), s.rate, 0);
    }
    if (s.activeOutput == FMOD_OUTPUTTYPE_NOSOUND_NRT || FMOD::GetOfflineRendering()) return FMOD_OK;
    // Tests the requested output, because init() has already set the active one to NOSOUND.
    // Without an opener the thread still runs, keeping the clock moving in silence.
    if (IsDeviceOutput(s.output)) {
        if (const FMOD::DeviceOpener opener = CurrentDeviceOpener()) {
            s.deviceWriter = opener(s.rate, s.OutputChannels());
            if (!s.deviceWriter) return FMOD_ERR_OUTPUT_INIT;
            s.activeOutput = s.output;
        }
    }
    // StopOutput() leaves the flag set, so it must be cleared before the thread starts or a system
    // opened again would mix nothing.
    s.mixerStop = false;
    s.mixerThread = std::thread(&MixerThreadMain, &s);
    return FMOD_OK;
}

// Must be called without the system lock: the mixer thread may need it to finish its block, and
// join() would then wait forever. The stop can also take the rest of a block's sleep, around 21 ms
// for 1024 frames at 48000 Hz.
void akit::StopOutput(SystemImpl& s) {
    if (s.mixerThread.joinable()) {
        s.mixerStop = true;
        s.mixerThread.join();
    }
    SystemLock guard(s.lock);
    s.deviceWriter = nullptr;  // closes the device's stream
    if (s.wavFile != nullptr) {
        // The thread has been joined, so the frame count is final and the header can be rewritten
        // with the true sizes.
        WriteWavHeader(s.wavFile, s.OutputChannels(), s.rate, s.wavFrames);
        std::fclose(s.wavFile);
        s.wavFile = nullptr;
    }
}
