// The audio kit the engine plays through: a software mixer of our own.
//
// A system owns an output (a sound device the program gives the kit,
// silent, a WAV file writer, or nothing but the offline render call), a
// tree of channel groups whose head DSP units feed the system's root unit,
// and a pool of channels (virtual voices) of which at most the software
// channel count are mixed per block (real voices). Sounds are decoded into
// float PCM (Ogg Vorbis by libvorbisfile, WAV and MP3 by libsndfile) and
// converted to the output rate by libsoxr; a channel played at another rate
// is read through a band-limited kernel (KitResampler.h). Mixing runs block by block on the
// mixer thread (or in the caller of System::renderOffline); every API call
// and every block take the system's lock, so the calls are safe from any
// thread. End callbacks of channels are raised by System::update only, on
// the thread calling it.
//
// Values not fixed by the engine's callers (most result codes, speaker
// mode numbering, the output types beyond 2) are this kit's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

typedef int FMOD_RESULT;
enum : int {
    FMOD_OK = 0,
    FMOD_ERR_CHANNEL_ALLOC = 10,
    FMOD_ERR_FILE_BAD = 19,
    FMOD_ERR_FILE_EOF = 22,
    FMOD_ERR_FILE_NOTFOUND = 23,
    FMOD_ERR_FORMAT = 25,
    FMOD_ERR_INITIALIZED = 31,
    FMOD_ERR_FILE_NOTOPEN = 33,
    FMOD_ERR_INVALID_HANDLE = 36,
    FMOD_ERR_INVALID_PARAM = 37,
    FMOD_ERR_MEMORY = 43,
    FMOD_ERR_OUTPUT_INIT = 47,
    FMOD_ERR_OUTPUT_FORMAT = 48,
    FMOD_ERR_NOTREADY = 54,
    FMOD_ERR_UNINITIALIZED = 62,
    FMOD_ERR_UNSUPPORTED = 80,
    FMOD_RESULT_COUNT = 96,
};
// The text of a result; codes outside 0..95 read "Unknown error.".
const char* FMOD_ErrorString(FMOD_RESULT result);

typedef uint32_t FMOD_MODE;
enum : uint32_t {
    FMOD_DEFAULT = 0x0,
    FMOD_LOOP_OFF = 0x1,
    FMOD_LOOP_NORMAL = 0x2,
    FMOD_2D = 0x8,
    FMOD_3D = 0x10,
    FMOD_HARDWARE = 0x20,
    FMOD_SOFTWARE = 0x40,
    FMOD_CREATESTREAM = 0x80,
    FMOD_CREATESAMPLE = 0x100,
    FMOD_CREATECOMPRESSEDSAMPLE = 0x200,
    FMOD_OPENUSER = 0x400,
    FMOD_OPENMEMORY = 0x800,
    FMOD_OPENRAW = 0x1000,
    FMOD_ACCURATETIME = 0x4000,
    FMOD_MPEGSEARCH = 0x8000,
    FMOD_NONBLOCKING = 0x10000,
    FMOD_IGNORETAGS = 0x2000000,
};

typedef uint32_t FMOD_TIMEUNIT;
enum : uint32_t {
    FMOD_TIMEUNIT_MS = 1,
    FMOD_TIMEUNIT_PCM = 2,
    FMOD_TIMEUNIT_PCMBYTES = 4,
    FMOD_TIMEUNIT_RAWBYTES = 8,
};

enum FMOD_DELAYTYPE : int {
    FMOD_DELAYTYPE_END_MS = 0,
    FMOD_DELAYTYPE_DSPCLOCK_START = 1,
    FMOD_DELAYTYPE_DSPCLOCK_END = 2,
    FMOD_DELAYTYPE_DSPCLOCK_PAUSE = 3,
    FMOD_DELAYTYPE_MAX = 4,
};

typedef int FMOD_OUTPUTTYPE;
enum : int {
    FMOD_OUTPUTTYPE_AUTODETECT = 0,
    FMOD_OUTPUTTYPE_UNKNOWN = 1,
    FMOD_OUTPUTTYPE_NOSOUND = 2,
    FMOD_OUTPUTTYPE_WAVWRITER = 3,
    // Mixed only by System::renderOffline.
    FMOD_OUTPUTTYPE_NOSOUND_NRT = 4,
};

// Speaker modes and their output channel counts: 1 mono (1), 2 stereo (2),
// 3 quad (4), 4 surround (5), 5 5.1 (6), 6 7.1 (8), 7 matrix-encoded
// stereo (2).
typedef int FMOD_SPEAKERMODE;
enum : int {
    FMOD_SPEAKERMODE_RAW = 0,
    FMOD_SPEAKERMODE_MONO = 1,
    FMOD_SPEAKERMODE_STEREO = 2,
    FMOD_SPEAKERMODE_QUAD = 3,
    FMOD_SPEAKERMODE_SURROUND = 4,
    FMOD_SPEAKERMODE_5POINT1 = 5,
    FMOD_SPEAKERMODE_7POINT1 = 6,
    FMOD_SPEAKERMODE_PROLOGIC = 7,
    FMOD_SPEAKERMODE_MAX = 8,
};
int FMOD_SpeakerModeChannels(FMOD_SPEAKERMODE mode);

typedef int FMOD_SOUND_FORMAT;
enum : int {
    FMOD_SOUND_FORMAT_NONE = 0,
    FMOD_SOUND_FORMAT_PCM16 = 2,
    FMOD_SOUND_FORMAT_PCMFLOAT = 5,
};
typedef int FMOD_DSP_RESAMPLER;
enum : int {
    FMOD_DSP_RESAMPLER_NOINTERP = 0,
    FMOD_DSP_RESAMPLER_LINEAR = 1,
    FMOD_DSP_RESAMPLER_CUBIC = 2,
};
typedef uint32_t FMOD_CAPS;
typedef uint32_t FMOD_INITFLAGS;
typedef uint32_t FMOD_MEMORY_TYPE;
enum : uint32_t {
    FMOD_MEMORY_NORMAL = 0x0,
    FMOD_MEMORY_STREAM_FILE = 0x1,
    FMOD_MEMORY_STREAM_DECODE = 0x2,
    FMOD_MEMORY_SAMPLEDATA = 0x4,
    FMOD_MEMORY_DSP_OUTPUTBUFFER = 0x8,
    FMOD_MEMORY_ALL = 0xFFFFFFFF,
};

enum FMOD_OPENSTATE : int {
    FMOD_OPENSTATE_READY = 0,
    FMOD_OPENSTATE_LOADING = 1,
    FMOD_OPENSTATE_ERROR = 2,
};

enum FMOD_CHANNELINDEX : int {
    FMOD_CHANNEL_FREE = -1,
    FMOD_CHANNEL_REUSE = -2,
};

typedef int FMOD_CHANNEL_CALLBACKTYPE;
enum : int {
    FMOD_CHANNEL_CALLBACKTYPE_END = 0,
};
typedef int FMOD_SYSTEM_CALLBACKTYPE;
enum : int {
    FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED = 0,
};

typedef int FMOD_DSP_TYPE;
enum : int {
    FMOD_DSP_TYPE_MIXER = 1,
    FMOD_DSP_TYPE_SFXREVERB = 2,
    // Parameters: 0 cut-off (Hz), 1 resonance (Q; 0.7071 is maximally flat).
    FMOD_DSP_TYPE_LOWPASS = 3,
    FMOD_DSP_TYPE_HIGHPASS = 4,
    // 0 delay (ms), 1 decay ratio, 2 dry mix, 3 wet mix.
    FMOD_DSP_TYPE_ECHO = 5,
    // 0 dry mix, 1-3 wet mix of the three taps, 4 delay (ms), 5 rate (Hz),
    // 6 depth.
    FMOD_DSP_TYPE_CHORUS = 6,
    // 0 level (0..1).
    FMOD_DSP_TYPE_DISTORTION = 7,
};
// SFX reverb parameters: 0 dry level (mB), 1 room (mB), 2 decay time (s),
// 3 high-frequency damping (0..1).

struct FMOD_VECTOR {
    float x, y, z;
};

namespace FMOD {
class System;
class Sound;
class Channel;
class ChannelGroup;
class DSP;
class DSPConnection;
}

// The per-channel share of the reverb: direct and room levels in
// millibels, flags and the DSP unit the send goes to.
struct FMOD_REVERB_CHANNELPROPERTIES {
    int Direct;
    int Room;
    uint32_t Flags;
    FMOD::DSP* ConnectionPoint;
};

typedef void* (*FMOD_MEMORY_ALLOCCALLBACK)(unsigned int size, FMOD_MEMORY_TYPE type, const char* source);
typedef void* (*FMOD_MEMORY_REALLOCCALLBACK)(void* ptr, unsigned int size, FMOD_MEMORY_TYPE type, const char* source);
typedef void (*FMOD_MEMORY_FREECALLBACK)(void* ptr, FMOD_MEMORY_TYPE type, const char* source);

typedef FMOD_RESULT (*FMOD_FILE_OPENCALLBACK)(const char* name, int unicode, unsigned int* filesize, void** handle,
                                              void** userdata);
typedef FMOD_RESULT (*FMOD_FILE_CLOSECALLBACK)(void* handle, void* userdata);
typedef FMOD_RESULT (*FMOD_FILE_READCALLBACK)(void* handle, void* buffer, unsigned int sizebytes,
                                              unsigned int* bytesread, void* userdata);
typedef FMOD_RESULT (*FMOD_FILE_SEEKCALLBACK)(void* handle, unsigned int pos, void* userdata);

typedef FMOD_RESULT (*FMOD_SOUND_PCMREADCALLBACK)(FMOD::Sound* sound, void* data, unsigned int datalen);
typedef FMOD_RESULT (*FMOD_SOUND_PCMSETPOSCALLBACK)(FMOD::Sound* sound, int subsound, unsigned int position,
                                                    FMOD_TIMEUNIT postype);
typedef FMOD_RESULT (*FMOD_CHANNEL_CALLBACK)(FMOD::Channel* channel, FMOD_CHANNEL_CALLBACKTYPE type, void* commanddata1,
                                             void* commanddata2);
typedef FMOD_RESULT (*FMOD_SYSTEM_CALLBACK)(FMOD::System* system, FMOD_SYSTEM_CALLBACKTYPE type, void* commanddata1,
                                            void* commanddata2);
// The attenuation (0..1) of a 3D channel at a distance from the listener.
typedef float (*FMOD_3D_ROLLOFFCALLBACK)(FMOD::Channel* channel, float distance);

struct FMOD_DSP_STATE {
    FMOD::DSP* instance;
    void* plugindata;
};
typedef FMOD_RESULT (*FMOD_DSP_CREATECALLBACK)(FMOD_DSP_STATE* state);
typedef FMOD_RESULT (*FMOD_DSP_RELEASECALLBACK)(FMOD_DSP_STATE* state);
// Runs on the mixer thread with interleaved float blocks of length frames.
typedef FMOD_RESULT (*FMOD_DSP_READCALLBACK)(FMOD_DSP_STATE* state, float* inbuffer, float* outbuffer,
                                             unsigned int length, int inchannels, int outchannels);
typedef FMOD_RESULT (*FMOD_DSP_RESETCALLBACK)(FMOD_DSP_STATE* state);
typedef FMOD_RESULT (*FMOD_DSP_SETPARAMCALLBACK)(FMOD_DSP_STATE* state, int index, float value);
typedef FMOD_RESULT (*FMOD_DSP_GETPARAMCALLBACK)(FMOD_DSP_STATE* state, int index, float* value, char* valuestr);
// The voice the unit processes was moved to a position, in its sound's samples.
typedef FMOD_RESULT (*FMOD_DSP_SETPOSITIONCALLBACK)(FMOD_DSP_STATE* state, unsigned int position);

// One parameter of a unit made from a description: its range, the value it
// starts at, its name, the unit it is counted in and a text on it.
struct FMOD_DSP_PARAMETERDESC {
    float min;
    float max;
    float defaultval;
    char name[16];
    char label[16];
    const char* description;
};

struct FMOD_DSP_DESCRIPTION {
    char name[32];
    unsigned int version;
    int channels;  // 0: the input's channel count
    FMOD_DSP_CREATECALLBACK create;
    FMOD_DSP_RELEASECALLBACK release;
    FMOD_DSP_READCALLBACK read;
    int numparameters;
    void* userdata;
    // Optional: a unit with these hands its parameters to them.
    FMOD_DSP_RESETCALLBACK reset;
    FMOD_DSP_SETPARAMCALLBACK setparameter;
    FMOD_DSP_GETPARAMCALLBACK getparameter;
    // Called on the units of a channel's group when the channel is moved.
    FMOD_DSP_SETPOSITIONCALLBACK setposition;
    // numparameters records, or null for parameters without a range.
    FMOD_DSP_PARAMETERDESC* paramdesc;
};

struct FMOD_CREATESOUNDEXINFO_FIELDS {
    int cbsize;
    unsigned int length;      // bytes of the data (0: to the end of the file)
    unsigned int fileoffset;  // where the data starts inside the file
    int numchannels;          // user-created sounds
    int defaultfrequency;     // user-created sounds
    FMOD_SOUND_FORMAT format;
    unsigned int decodebuffersize;
    int initialsubsound;
    int numsubsounds;
    FMOD_SOUND_PCMREADCALLBACK pcmreadcallback;
    FMOD_SOUND_PCMSETPOSCALLBACK pcmsetposcallback;
    void* userdata;
    int suggestedsoundtype;
    // File access of this sound alone, in place of the system's hooks
    // (fileuserdata is what they get as user data).
    FMOD_FILE_OPENCALLBACK useropen;
    FMOD_FILE_CLOSECALLBACK userclose;
    FMOD_FILE_READCALLBACK userread;
    FMOD_FILE_SEEKCALLBACK userseek;
    void* fileuserdata;
};
// 216 bytes, zeroed by callers before the fields they use are set.
struct FMOD_CREATESOUNDEXINFO : FMOD_CREATESOUNDEXINFO_FIELDS {
    unsigned char reserved[216 - sizeof(FMOD_CREATESOUNDEXINFO_FIELDS)];
};
static_assert(sizeof(FMOD_CREATESOUNDEXINFO) == 216, "the record's size is fixed");

namespace FMOD {
// Kit memory: every allocation of the kit goes through these hooks once
// installed (before any system exists); null hooks select malloc.
FMOD_RESULT Memory_Initialize(void* pool, int poollen, FMOD_MEMORY_ALLOCCALLBACK alloc,
                              FMOD_MEMORY_REALLOCCALLBACK realloc, FMOD_MEMORY_FREECALLBACK free,
                              FMOD_MEMORY_TYPE types);
FMOD_RESULT Debug_SetLevel(int level);
FMOD_RESULT System_Create(System** system);

// What the machine's sound device offers. Without a profile set, the
// machine has no output driver.
struct DeviceProfile {
    int driverCount = 0;
    FMOD_CAPS caps = 0;
    FMOD_SPEAKERMODE preferredSpeakerMode = FMOD_SPEAKERMODE_STEREO;
    // The device refuses speaker modes above this one.
    FMOD_SPEAKERMODE maxSpeakerMode = FMOD_SPEAKERMODE_7POINT1;
    int defaultRate = 48000;
    // setSoftwareFormat answers FMOD_ERR_INVALID_PARAM outside this range.
    int minRate = 8000;
    int maxRate = 192000;
    // init on a device output fails with FMOD_ERR_OUTPUT_INIT.
    bool failDeviceInit = false;
};
void SetDeviceProfile(const DeviceProfile& profile);
DeviceProfile GetDeviceProfile();
// The sound device a device output plays on: the kit opens none itself, the
// program hands it one. init on a device output calls the opener with the
// output's rate and channel count and gets what takes the mixed blocks
// (interleaved floats); an empty writer means no stream could be had, and
// init fails with FMOD_ERR_OUTPUT_INIT. Without an opener, a device output
// is mixed like the silent one and reports itself as silent.
//
// The writer runs on the mixer thread with the system's lock held, so what
// it takes must never wait on that lock: the lock order is the system's
// lock, then the device's.
typedef std::function<void(const float* samples, unsigned int frames)> DeviceWriter;
typedef std::function<DeviceWriter(int rate, int channels)> DeviceOpener;
void SetDeviceOpener(DeviceOpener opener);
// While set, no output runs a mixer thread: blocks are mixed only by
// System::renderOffline (tests pull exact sample blocks this way).
void SetOfflineRendering(bool offline);
bool GetOfflineRendering();

class System {
public:
    FMOD_RESULT setOutput(FMOD_OUTPUTTYPE output);
    FMOD_RESULT getOutput(FMOD_OUTPUTTYPE* output);
    // The file the WAV writer output writes (before init).
    FMOD_RESULT setOutputFile(const char* path);
    FMOD_RESULT getNumDrivers(int* numdrivers);
    FMOD_RESULT getDriver(int* driver);
    FMOD_RESULT setDriver(int driver);
    FMOD_RESULT getDriverCaps(int id, FMOD_CAPS* caps, int* controlpaneloutputrate,
                              FMOD_SPEAKERMODE* controlpanelspeakermode);
    FMOD_RESULT setSpeakerMode(FMOD_SPEAKERMODE mode);
    FMOD_RESULT getSpeakerMode(FMOD_SPEAKERMODE* mode);
    FMOD_RESULT setDSPBufferSize(unsigned int bufferlength, int numbuffers);
    FMOD_RESULT getDSPBufferSize(unsigned int* bufferlength, int* numbuffers);
    FMOD_RESULT setSoftwareFormat(int samplerate, FMOD_SOUND_FORMAT format, int numoutputchannels, int maxinputchannels,
                                  FMOD_DSP_RESAMPLER resamplemethod);
    FMOD_RESULT getSoftwareFormat(int* samplerate, FMOD_SOUND_FORMAT* format, int* numoutputchannels,
                                  int* maxinputchannels, FMOD_DSP_RESAMPLER* resamplemethod, int* bits);
    FMOD_RESULT setSoftwareChannels(int numsoftwarechannels);
    FMOD_RESULT getSoftwareChannels(int* numsoftwarechannels);
    FMOD_RESULT setFileSystem(FMOD_FILE_OPENCALLBACK useropen, FMOD_FILE_CLOSECALLBACK userclose,
                              FMOD_FILE_READCALLBACK userread, FMOD_FILE_SEEKCALLBACK userseek, int blockalign);
    FMOD_RESULT init(int maxchannels, FMOD_INITFLAGS flags, void* extradriverdata);
    FMOD_RESULT close();
    FMOD_RESULT release();
    FMOD_RESULT update();

    FMOD_RESULT setStreamBufferSize(unsigned int filebuffersize, FMOD_TIMEUNIT unit);
    FMOD_RESULT setCallback(FMOD_SYSTEM_CALLBACK callback);
    FMOD_RESULT set3DRolloffCallback(FMOD_3D_ROLLOFFCALLBACK callback);
    FMOD_RESULT set3DSettings(float dopplerscale, float distancefactor, float rolloffscale);
    FMOD_RESULT get3DSettings(float* dopplerscale, float* distancefactor, float* rolloffscale);
    FMOD_RESULT set3DListenerAttributes(int listener, const FMOD_VECTOR* pos, const FMOD_VECTOR* vel,
                                        const FMOD_VECTOR* forward, const FMOD_VECTOR* up);
    FMOD_RESULT get3DListenerAttributes(int listener, FMOD_VECTOR* pos, FMOD_VECTOR* vel, FMOD_VECTOR* forward,
                                        FMOD_VECTOR* up);

    FMOD_RESULT getMasterChannelGroup(ChannelGroup** channelgroup);
    FMOD_RESULT createChannelGroup(const char* name, ChannelGroup** channelgroup);
    FMOD_RESULT createDSP(const FMOD_DSP_DESCRIPTION* description, DSP** dsp);
    FMOD_RESULT createDSPByType(FMOD_DSP_TYPE type, DSP** dsp);
    FMOD_RESULT getDSPClock(unsigned int* hi, unsigned int* lo);

    // name_or_data is a path, or the data itself with FMOD_OPENMEMORY
    // (exinfo->length bytes). FMOD_NONBLOCKING opens on the loading thread.
    FMOD_RESULT createSound(const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, Sound** sound);
    FMOD_RESULT createStream(const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, Sound** sound);
    FMOD_RESULT playSound(FMOD_CHANNELINDEX channelid, Sound* sound, bool paused, Channel** channel);
    FMOD_RESULT playDSP(FMOD_CHANNELINDEX channelid, DSP* dsp, bool paused, Channel** channel);
    FMOD_RESULT getChannelsPlaying(int* channels);

    // Mixes frames sample frames into out (interleaved, the output's
    // channel count) while the output is offline; FMOD_ERR_UNSUPPORTED
    // while a mixer thread runs.
    FMOD_RESULT renderOffline(float* out, unsigned int frames);

protected:
    System() = default;
    ~System() = default;
};

class Sound {
public:
    FMOD_RESULT release();
    FMOD_RESULT getOpenState(FMOD_OPENSTATE* openstate, unsigned int* percentbuffered, bool* starving, bool* diskbusy);
    FMOD_RESULT getNumSubSounds(int* numsubsounds);
    FMOD_RESULT getSubSound(int index, Sound** subsound);
    FMOD_RESULT setLoopPoints(unsigned int loopstart, FMOD_TIMEUNIT loopstarttype, unsigned int loopend,
                              FMOD_TIMEUNIT loopendtype);
    FMOD_RESULT getLoopPoints(unsigned int* loopstart, FMOD_TIMEUNIT loopstarttype, unsigned int* loopend,
                              FMOD_TIMEUNIT loopendtype);
    FMOD_RESULT getLength(unsigned int* length, FMOD_TIMEUNIT lengthtype);
    FMOD_RESULT getDefaults(float* frequency, int* channels);
    FMOD_RESULT getMode(FMOD_MODE* mode);
    FMOD_RESULT setMode(FMOD_MODE mode);
    FMOD_RESULT setUserData(void* userdata);
    FMOD_RESULT getUserData(void** userdata);

protected:
    Sound() = default;
    ~Sound() = default;
};

class Channel {
public:
    FMOD_RESULT stop();
    FMOD_RESULT isPlaying(bool* isplaying);
    FMOD_RESULT setPaused(bool paused);
    FMOD_RESULT getPaused(bool* paused);
    FMOD_RESULT setVolume(float volume);
    FMOD_RESULT getVolume(float* volume);
    FMOD_RESULT setFrequency(float frequency);
    FMOD_RESULT getFrequency(float* frequency);
    FMOD_RESULT setPan(float pan);
    FMOD_RESULT setMute(bool mute);
    FMOD_RESULT getMute(bool* mute);
    FMOD_RESULT setPriority(int priority);
    FMOD_RESULT setMode(FMOD_MODE mode);
    FMOD_RESULT setPosition(unsigned int position, FMOD_TIMEUNIT postype);
    FMOD_RESULT getPosition(unsigned int* position, FMOD_TIMEUNIT postype);
    FMOD_RESULT setDelay(FMOD_DELAYTYPE delaytype, unsigned int delayhi, unsigned int delaylo);
    FMOD_RESULT getDelay(FMOD_DELAYTYPE delaytype, unsigned int* delayhi, unsigned int* delaylo);
    FMOD_RESULT set3DAttributes(const FMOD_VECTOR* pos, const FMOD_VECTOR* vel);
    FMOD_RESULT get3DAttributes(FMOD_VECTOR* pos, FMOD_VECTOR* vel);
    FMOD_RESULT set3DMinMaxDistance(float mindistance, float maxdistance);
    FMOD_RESULT get3DMinMaxDistance(float* mindistance, float* maxdistance);
    FMOD_RESULT set3DPanLevel(float level);
    FMOD_RESULT set3DSpread(float angle);
    FMOD_RESULT get3DSpread(float* angle);
    FMOD_RESULT get3DPanLevel(float* level);
    FMOD_RESULT getPan(float* pan);
    FMOD_RESULT getPriority(int* priority);
    FMOD_RESULT getMode(FMOD_MODE* mode);
    FMOD_RESULT set3DDopplerLevel(float level);
    FMOD_RESULT set3DConeSettings(float insideconeangle, float outsideconeangle, float outsidevolume);
    FMOD_RESULT set3DConeOrientation(FMOD_VECTOR* orientation);
    FMOD_RESULT setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* prop);
    FMOD_RESULT getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* prop);
    FMOD_RESULT setChannelGroup(ChannelGroup* channelgroup);
    FMOD_RESULT getChannelGroup(ChannelGroup** channelgroup);
    FMOD_RESULT setCallback(FMOD_CHANNEL_CALLBACK callback);
    FMOD_RESULT setUserData(void* userdata);
    FMOD_RESULT getUserData(void** userdata);
    FMOD_RESULT getCurrentSound(Sound** sound);

protected:
    Channel() = default;
    ~Channel() = default;
};

class ChannelGroup {
public:
    FMOD_RESULT release();
    FMOD_RESULT addGroup(ChannelGroup* group);
    FMOD_RESULT getParentGroup(ChannelGroup** group);
    FMOD_RESULT getNumGroups(int* numgroups);
    FMOD_RESULT getGroup(int index, ChannelGroup** group);
    FMOD_RESULT getNumChannels(int* numchannels);
    FMOD_RESULT getChannel(int index, Channel** channel);
    FMOD_RESULT addDSP(DSP* dsp, DSPConnection** connection);
    FMOD_RESULT getDSPHead(DSP** dsp);
    FMOD_RESULT setVolume(float volume);
    FMOD_RESULT getVolume(float* volume);
    FMOD_RESULT setPitch(float pitch);
    FMOD_RESULT getPitch(float* pitch);
    FMOD_RESULT setMute(bool mute);
    FMOD_RESULT getMute(bool* mute);
    FMOD_RESULT setPaused(bool paused);
    FMOD_RESULT getPaused(bool* paused);
    FMOD_RESULT getName(char* name, int namelen);

protected:
    ChannelGroup() = default;
    ~ChannelGroup() = default;
};

class DSPConnection {
public:
    FMOD_RESULT setMix(float volume);
    FMOD_RESULT getMix(float* volume);
    FMOD_RESULT getInput(DSP** input);
    FMOD_RESULT getOutput(DSP** output);

protected:
    DSPConnection() = default;
    ~DSPConnection() = default;
};

class DSP {
public:
    FMOD_RESULT release();
    FMOD_RESULT getInput(int index, DSP** input, DSPConnection** inputconnection);
    FMOD_RESULT getOutput(int index, DSP** output, DSPConnection** outputconnection);
    FMOD_RESULT getNumInputs(int* numinputs);
    FMOD_RESULT getNumOutputs(int* numoutputs);
    FMOD_RESULT addInput(DSP* target, DSPConnection** connection);
    FMOD_RESULT disconnectFrom(DSP* target);
    FMOD_RESULT disconnectAll(bool inputs, bool outputs);
    // Takes the unit out of its chain, joining its inputs to its outputs.
    FMOD_RESULT remove();
    FMOD_RESULT getInfo(char* name, unsigned int* version, int* channels, int* configwidth, int* configheight);
    FMOD_RESULT setActive(bool active);
    FMOD_RESULT getActive(bool* active);
    FMOD_RESULT setBypass(bool bypass);
    FMOD_RESULT getBypass(bool* bypass);
    FMOD_RESULT setParameter(int index, float value);
    FMOD_RESULT getParameter(int index, float* value, char* valuestr, int valuestrlen);
    FMOD_RESULT getNumParameters(int* numparams);
    // The record of a parameter: name and label of 16 bytes (when given),
    // the description cut to descriptionlen, the range.
    FMOD_RESULT getParameterInfo(int index, char* name, char* label, char* description, int descriptionlen, float* min,
                                 float* max);
    FMOD_RESULT setUserData(void* userdata);
    FMOD_RESULT getUserData(void** userdata);

protected:
    DSP() = default;
    ~DSP() = default;
};
}
