// The record of a clip that is not read from the engine's data: a web
// download the kit reads as it arrives, a movie decoder pushing PCM into a
// queue, or script callbacks generating PCM on demand.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "Runtime/Scripting/ScriptingTypes.h"
#include "platform/audiokit/AudioKit.h"

class WWW;

struct AudioClipStreamRecord
{
    int32_t soundType = 0;
    FMOD_SOUND_FORMAT sampleFormat = FMOD_SOUND_FORMAT_NONE;
    // Movie PCM waiting to be played; guarded by AudioStreamMutex().
    std::vector<uint8_t> queuedData;
    bool generated = false;
    uint32_t pcmSampleCount = 0;
    bool createAsStream = true;
    // Counted reference.
    WWW* download = nullptr;
    bool streamSourceSet = false;
    // Anything that gives movie PCM; the clip only tests for it.
    void* movieProvider = nullptr;
    int32_t loadState = 3;
    ScriptingMethodPtr pcmReaderCallback = nullptr;
    ScriptingMethodPtr positionCallback = nullptr;
    bool stream = false;
    bool compressed = false;
};

// The one lock of every clip's queued movie PCM.
std::mutex& AudioStreamMutex();

// Kit sound types by the extension of a URL's last path component: 14 Ogg
// Vorbis, 13 MPEG, 20 WAV, 10 IT, 21 XM, 17 S3M, 12 MOD, 0 unknown.
enum : int32_t
{
    kSoundTypeUnknown = 0,
    kSoundTypeIT = 10,
    kSoundTypeMOD = 12,
    kSoundTypeMPEG = 13,
    kSoundTypeOggVorbis = 14,
    kSoundTypeRaw = 16,
    kSoundTypeS3M = 17,
    kSoundTypeWAV = 20,
    kSoundTypeXM = 21,
};
int32_t SoundTypeFromURL(const char* url);
bool IsTrackerSoundType(int32_t type);

// The kit's file callbacks over a download (their user data is the
// download): a position not yet arrived reads as not ready (54), not as
// the end of the file.
FMOD_RESULT WWWFileOpen(const char* name, int unicode, unsigned int* filesize, void** handle, void** userdata);
FMOD_RESULT WWWFileClose(void* handle, void* userdata);
FMOD_RESULT WWWFileRead(void* handle, void* buffer, unsigned int sizebytes, unsigned int* bytesread, void* userdata);
FMOD_RESULT WWWFileSeek(void* handle, unsigned int pos, void* userdata);
