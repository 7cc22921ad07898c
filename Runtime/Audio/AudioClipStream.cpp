// Clips fed by a movie decoder (a queue of PCM) or by script callbacks
// (PCM generated on demand), and the sound types named by URLs.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioClipStream.h"
#include "Runtime/Audio/AudioKitCheck.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/ScriptBufferManager.h"
#include "Runtime/Audio/SoundManager.h"
#include "Runtime/Networking/WebRequest/WWW.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
// Names the function that needed a stream record and found none on the clip.
void ReportNonLegacyClip(const char* function)
{
    ErrorString(FormatString("Trying to call %s on non-legacy AudioClip!", function));
}
} // namespace

// One mutex serves the queues of all clips. The local static is built on first use, which C++
// makes safe when several threads arrive at once.
std::mutex& AudioStreamMutex()
{
    static std::mutex mutex;
    return mutex;
}

int32_t SoundTypeFromURL(const char* url)
{
    if (url == nullptr)
        return kSoundTypeUnknown;
    std::string text(url);
    // The query and fragment are cut before anything else, so a dot or slash inside them cannot
    // pass for part of the name. "music/Song.MP3?v=1.2" becomes "music/Song.MP3", then "Song.MP3",
    // then "mp3", and gives the MPEG type.
    const size_t query = text.find_first_of("?#");
    if (query != std::string::npos)
        text.resize(query);
    // Just the last path segment is searched for a dot. In "v1.2/song" the dot belongs to a
    // folder, so the type is unknown.
    const size_t slash = text.find_last_of('/');
    const std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos)
        return kSoundTypeUnknown;
    std::string extension = name.substr(dot + 1);
    // Lowers ASCII letters by hand, which keeps the result independent of the process locale.
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (extension == "ogg")
        return kSoundTypeOggVorbis;
    if (extension == "mp2" || extension == "mp3")
        return kSoundTypeMPEG;
    if (extension == "wav")
        return kSoundTypeWAV;
    if (extension == "it")
        return kSoundTypeIT;
    if (extension == "xm")
        return kSoundTypeXM;
    if (extension == "s3m")
        return kSoundTypeS3M;
    if (extension == "mod")
        return kSoundTypeMOD;
    return kSoundTypeUnknown;
}

bool IsTrackerSoundType(int32_t type)
{
    return type == kSoundTypeIT || type == kSoundTypeMOD || type == kSoundTypeS3M || type == kSoundTypeXM;
}

bool AudioClip::IsStreamingSupported(const char* nameOrURL)
{
    // A null name, a missing extension and one not in the table come back as unknown and so count
    // as unsupported.
    const int32_t type = SoundTypeFromURL(nameOrURL);
    return type != kSoundTypeUnknown && type != kSoundTypeOggVorbis;
}

AudioClipStreamRecord& AudioClip::GetStreamRecord()
{
    if (m_StreamRecord == nullptr)
        m_StreamRecord = std::make_unique<AudioClipStreamRecord>();
    return *m_StreamRecord;
}

bool AudioClip::IsMovieClip() const
{
    return m_StreamRecord != nullptr && m_StreamRecord->movieProvider != nullptr;
}

bool AudioClip::GetQueuedAudioData(void* buffer, unsigned int length)
{
    if (!IsAudioRunning())
        return false;
    if (m_StreamRecord == nullptr)
    {
        ReportNonLegacyClip("bool AudioClip::GetQueuedAudioData(void **, unsigned int)");
        return false;
    }
    // Held across the size test, the copy and the erase, so that data queued by another thread
    // cannot move the buffer in between.
    std::lock_guard<std::mutex> guard(AudioStreamMutex());
    std::vector<uint8_t>& queue = m_StreamRecord->queuedData;
    // A request is met in full or not at all. With 4000 bytes queued, asking for 4096 returns
    // false and the 4000 stay for a later call.
    if (buffer == nullptr || queue.size() < length)
        return false;
    std::memcpy(buffer, queue.data(), length);
    // Closes the gap, so the oldest unread byte is again at the front for the next call.
    queue.erase(queue.begin(), queue.begin() + length);
    return true;
}

void AudioClip::QueueAudioData(const void* data, unsigned int length)
{
    if (data == nullptr || length == 0)
        return;
    // Unlike GetQueuedAudioData, which reports a missing record, queueing makes one.
    AudioClipStreamRecord& record = GetStreamRecord();
    std::lock_guard<std::mutex> guard(AudioStreamMutex());
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    record.queuedData.insert(record.queuedData.end(), bytes, bytes + length);
}

// Tries the sources in a fixed order: movie, then download, then script-generated data. With none
// of them, or without the managers, the handle is empty and CreateSound decides whether to fall
// back to the stored resource.
SoundHandle AudioClip::CreateStreamedSound(AudioClipStreamRecord& record)
{
    SoundManager* sounds = GetSoundManager();
    AudioManager* manager = GetAudioManagerPtr();
    if (sounds == nullptr || manager == nullptr)
        return SoundHandle();
    if (record.streamSourceSet && record.movieProvider != nullptr)
    {
        SoundHandle::Instance* instance = manager->CreateFMODSoundFromMovie(this);
        return sounds->GetHandleFromFMODSound(instance, 0, this);
    }
    if (record.streamSourceSet && record.download != nullptr)
    {
        // A streamed download plays what has arrived and grows as more
        // comes; any other waits for the whole file.
        if (!record.stream && !record.download->IsDone())
            return SoundHandle();
        SoundHandle::Instance* instance =
            manager->CreateFMODSoundFromWWW(record.download, record.soundType, record.sampleFormat, m_Frequency,
                                            m_Channels, record.stream, record.compressed, this);
        return sounds->GetHandleFromFMODSound(instance, 0, this);
    }
    if (!record.generated)
        return SoundHandle();
    FMOD_CREATESOUNDEXINFO info;
    std::memset(&info, 0, sizeof(info));
    // FMOD reads cbsize to learn which version of the structure it was given. The fields left at
    // zero by the memset take its defaults.
    info.cbsize = sizeof(info);
    info.format = record.sampleFormat;
    info.defaultfrequency = m_Frequency;
    info.numchannels = m_Channels;
    // The length is in bytes: channels times samples per channel times four bytes. Two channels of
    // 44100 samples give 352800. ScriptPCMReadCallback divides by the same four to get back to a
    // float count.
    info.length = static_cast<unsigned int>(m_Channels) * record.pcmSampleCount * 4u;
    info.suggestedsoundtype = record.soundType;
    info.pcmreadcallback = &AudioClip::ScriptPCMReadCallback;
    info.pcmsetposcallback = &AudioClip::ScriptPCMSetPositionCallback;
    // FMOD_OPENUSER means there is no file, and the data comes from the read callback. As a stream
    // it is called during playback, as a sample while the sound is being created.
    const FMOD_MODE mode = FMOD_OPENUSER | FMOD_SOFTWARE | FMOD_3D | FMOD_LOOP_NORMAL |
                           (record.createAsStream ? FMOD_CREATESTREAM : FMOD_CREATESAMPLE);
    FMOD_CHECKED_TEXT(sounds->CreateSoundInternal(GetName(), mode, &info, m_Sound, 0, this),
                      "GetSoundManager()->CreateSoundInternal (GetName(), mode, &exinfo, m_Sound, 0, this)");
    record.loadState = 0;
    // m_Sound was passed to CreateSoundInternal above, so the clip's own handle is returned
    // instead of a separate one.
    return m_Sound;
}

SoundHandle::Instance* AudioManager::CreateFMODSoundFromMovie(AudioClip* clip)
{
    if (GetFMODSystem() == nullptr || clip == nullptr)
        return nullptr;
    FMOD_CREATESOUNDEXINFO info;
    std::memset(&info, 0, sizeof(info));
    info.cbsize = sizeof(info);
    // The largest length the field can hold, because a queue that is still being fed has no known
    // end.
    info.length = 0xFFFFFFFFu;
    info.decodebuffersize = 4096;
    // The format is fixed at 16-bit mono, 22050 samples a second, and moviepcmread copies bytes
    // without converting them. Queued PCM therefore has to arrive in this form. The decode buffer
    // of 4096 samples holds about 0.19 seconds of it.
    info.format = FMOD_SOUND_FORMAT_PCM16;
    info.defaultfrequency = 22050;
    info.numchannels = 1;
    info.pcmreadcallback = &AudioClip::moviepcmread;
    SoundHandle::Instance* instance = nullptr;
    const FMOD_MODE mode =
        FMOD_IGNORETAGS | FMOD_OPENUSER | FMOD_CREATESTREAM | FMOD_SOFTWARE | FMOD_3D | FMOD_LOOP_OFF;
    const FMOD_RESULT result = CreateFMODSoundInstance(&instance, nullptr, mode, clip, 0, 0, &info);
    if (result != FMOD_OK)
    {
        // Text and code are kept on the manager because the caller just gets a null instance.
        m_LastErrorText = FMODResultText(result);
        m_LastErrorCode = result;
        return nullptr;
    }
    return instance;
}

FMOD_RESULT AudioClip::moviepcmread(FMOD::Sound* sound, void* data, unsigned int length)
{
    AudioClip* clip = AudioClipFromSound(sound);
    if (clip == nullptr)
        return FMOD_ERR_FILE_NOTFOUND;
    if (clip->m_StreamRecord == nullptr)
        ReportNonLegacyClip("static FMOD_RESULT AudioClip::moviepcmread(FMOD_SOUND *, void *, unsigned int)");
    // When the queue is short, neither it nor the buffer has been touched, so the same bytes are
    // delivered once enough have gathered.
    return clip->GetQueuedAudioData(data, length) ? FMOD_OK : FMOD_ERR_NOTREADY;
}

// Has the script fill a managed float array and copies that into the kit's buffer. When there is
// no callback or no managed object, the buffer stays as it came and the result is still FMOD_OK.
FMOD_RESULT AudioClip::ScriptPCMReadCallback(FMOD::Sound* sound, void* data, unsigned int length)
{
    AudioClip* clip = AudioClipFromSound(sound);
    if (clip == nullptr)
        return FMOD_ERR_FILE_EOF;
    if (clip->m_StreamRecord == nullptr)
    {
        ReportNonLegacyClip("static FMOD_RESULT AudioClip::ScriptPCMReadCallback(FMOD_SOUND *, void *, unsigned int)");
        return FMOD_OK;
    }
    AudioManager* manager = GetAudioManagerPtr();
    ScriptingMethodPtr method = clip->m_StreamRecord->pcmReaderCallback;
    ScriptingObjectPtr target = clip->GetCachedScriptingObject();
    if (manager == nullptr || method == nullptr || target == nullptr || data == nullptr)
        return FMOD_OK;
    ScriptBufferManager& buffers = manager->GetScriptBufferManager();
    // The kit may call from a thread of its own, which has to be known to the scripting runtime
    // before any managed array or method is used.
    buffers.AttachCurrentThread();
    // The array comes from buffers shared through the audio manager. The lock is held until after
    // the copy, so that another clip's read cannot overwrite the samples first.
    std::lock_guard<std::mutex> guard(buffers.GetReaderLock());
    // The kit counts bytes and the script floats: 4096 bytes become an array of 1024.
    const int32_t count = static_cast<int32_t>(length / 4);
    ScriptingArrayPtr array = buffers.GetReaderArray(count);
    if (array == nullptr)
        return FMOD_OK;
    ScriptingInvocation invocation(method);
    invocation.target = target;
    // Ties an exception thrown by the script to this clip when it is reported.
    invocation.objectInstanceIDContextForException = clip->GetInstanceID();
    invocation.arguments.AddArray(array);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    // After an exception the array may be half filled, so nothing of it is copied.
    if (exception == nullptr)
        std::memcpy(data, scripting_array_element_ptr(array, 0, sizeof(float)), static_cast<size_t>(count) * 4u);
    return FMOD_OK;
}

FMOD_RESULT AudioClip::ScriptPCMSetPositionCallback(FMOD::Sound* sound, int, unsigned int position, FMOD_TIMEUNIT)
{
    AudioClip* clip = AudioClipFromSound(sound);
    if (clip == nullptr)
        return 20;
    if (clip->m_StreamRecord == nullptr)
    {
        ReportNonLegacyClip("static FMOD_RESULT AudioClip::ScriptPCMSetPositionCallback(FMOD_SOUND *, int, unsigned "
                            "int, FMOD_TIMEUNIT)");
        return FMOD_OK;
    }
    AudioManager* manager = GetAudioManagerPtr();
    ScriptingMethodPtr method = clip->m_StreamRecord->positionCallback;
    ScriptingObjectPtr target = clip->GetCachedScriptingObject();
    if (manager == nullptr || method == nullptr || target == nullptr)
        return FMOD_OK;
    // The thread is attached as in the read callback, but the reader lock is not needed because no
    // shared array is involved.
    manager->GetScriptBufferManager().AttachCurrentThread();
    ScriptingInvocation invocation(method);
    invocation.target = target;
    invocation.objectInstanceIDContextForException = clip->GetInstanceID();
    invocation.arguments.AddInt(static_cast<int32_t>(position));
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    return FMOD_OK;
}

// The checks on a download come before its fields are stored, so a refused one is neither retained
// nor linked to the clip. A movie provider needs no such checks.
bool AudioClip::InitStream(WWW* download, void* movieProvider, bool stream, bool compressed, int32_t soundType)
{
    AudioClipStreamRecord& record = GetStreamRecord();
    if (download != nullptr)
    {
        // A type given by the caller wins, and the URL's extension is consulted just when it is
        // unknown.
        const int32_t type = soundType != kSoundTypeUnknown ? soundType : SoundTypeFromURL(download->GetUrl());
        if (type == kSoundTypeUnknown)
        {
            ErrorStringObject(
                FormatString("Unable to determine the audio type from the URL (%s) . Please specify the type.",
                             download->GetUrl()),
                this);
            return false;
        }
        // Without streaming, a tracker file passes here and waits in CreateStreamedSound until its
        // download is done.
        if (stream && IsTrackerSoundType(type))
        {
            ErrorStringObject("Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully "
                              "downloaded before they can play.",
                              this);
            return false;
        }
        if (type == kSoundTypeOggVorbis)
        {
            // The extension is taken from the URL for the message alone. It is empty when the URL
            // has no dot, which can happen if the caller named the type.
            const std::string url = download->GetUrl();
            const size_t dot = url.find_last_of('.');
            std::string extension = dot == std::string::npos ? std::string() : url.substr(dot + 1);
            for (char& c : extension)
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c - 'A' + 'a');
            ErrorStringObject(FormatString("Streaming of '%s' on this platform is not supported", extension.c_str()),
                              this);
            return false;
        }
        record.soundType = type;
        record.download = download;
        // The link back to the clip and the reference taken here are both undone by
        // ReleaseDownload.
        download->SetAudioClip(this);
        download->Retain();
        record.streamSourceSet = true;
        record.stream = stream;
        record.compressed = compressed;
        {
            // Reserving can move the queue's storage, which must not happen while another thread
            // reads or appends.
            std::lock_guard<std::mutex> guard(AudioStreamMutex());
            record.queuedData.reserve(65536);
        }
        // Comes after the fields are set, since CreateStreamedSound reads them. An unfinished
        // download that is not streamed gives an empty handle here, and the sound has to be asked
        // for again later.
        ReloadSound();
    }
    record.movieProvider = movieProvider;
    if (movieProvider != nullptr)
    {
        // From here on CreateStreamedSound takes the movie branch, which it tests before the
        // download, so a clip given both plays the movie.
        record.streamSourceSet = true;
        ReloadSound();
    }
    return true;
}

void AudioClip::ReleaseDownload()
{
    if (m_StreamRecord == nullptr || m_StreamRecord->download == nullptr)
        return;
    WWW* download = m_StreamRecord->download;
    // The pointer is cleared and the link back removed before the release, because that may free
    // the download.
    m_StreamRecord->download = nullptr;
    download->SetAudioClip(nullptr);
    download->Release();
}

SoundHandle::Instance* AudioManager::CreateFMODSoundFromWWW(WWW* download, int32_t soundType, FMOD_SOUND_FORMAT format,
                                                            int frequency, int channels, bool stream, bool compressed,
                                                            AudioClip* clip)
{
    if (GetFMODSystem() == nullptr || download == nullptr)
        return nullptr;
    FMOD_CREATESOUNDEXINFO info;
    std::memset(&info, 0, sizeof(info));
    info.cbsize = sizeof(info);
    info.decodebuffersize = 16384;
    info.suggestedsoundtype = soundType;
    info.defaultfrequency = frequency;
    info.format = format;
    info.numchannels = channels;
    // These four replace FMOD's file access, so it reads from the download's memory as if from a
    // file. WWWFileOpen receives the download through fileuserdata, the others through the handle
    // it makes.
    info.useropen = &WWWFileOpen;
    info.userclose = &WWWFileClose;
    info.userread = &WWWFileRead;
    info.userseek = &WWWFileSeek;
    info.fileuserdata = download;
    FMOD_MODE mode =
        (soundType == kSoundTypeMPEG ? FMOD_MPEGSEARCH : FMOD_IGNORETAGS) | FMOD_SOFTWARE | FMOD_3D | FMOD_LOOP_OFF;
    // Streaming takes precedence, so compressed matters just for a download that is loaded whole.
    mode |= stream ? FMOD_CREATESTREAM : (compressed ? FMOD_CREATECOMPRESSEDSAMPLE : FMOD_CREATESAMPLE);
    // Raw data has no header, so FMOD relies on the format, channel count and frequency filled in
    // above.
    if (soundType == kSoundTypeRaw)
        mode |= FMOD_OPENRAW;
    SoundHandle::Instance* instance = nullptr;
    // The download's URL names the sound; the file callbacks reach the
    // download through their user data.
    const FMOD_RESULT result = CreateFMODSoundInstance(&instance, download->GetUrl(), mode, clip, 0, 0, &info);
    if (result != FMOD_OK)
    {
        m_LastErrorText = FMODResultText(result);
        m_LastErrorCode = result;
        return nullptr;
    }
    // A streamed sound reads its download for as long as it grows, which
    // may outlast the clip (a sound is freed once its voices have ended).
    if (stream && instance != nullptr)
    {
        download->Retain();
        instance->m_Download = download;
    }
    return instance;
}

namespace
{
// The read position of one opened file. WWWFileOpen makes it and WWWFileClose deletes it. It takes
// no reference to the download, which others must keep alive until the close.
struct WWWFileHandle
{
    WWW* download;
    uint32_t position;
    uint32_t size;
};
} // namespace

FMOD_RESULT WWWFileOpen(const char*, int, unsigned int* filesize, void** handle, void** userdata)
{
    WWW* download = userdata != nullptr ? static_cast<WWW*>(*userdata) : nullptr;
    if (download == nullptr || handle == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    // Size and progress are read under one lock so that they describe the same moment. Each way
    // out below has to unlock.
    download->LockPartialData();
    const size_t arrived = download->GetSize();
    // With nothing arrived there is no length to estimate, so the open is put off before a handle
    // is allocated.
    if (arrived == 0)
    {
        download->UnlockPartialData();
        return FMOD_ERR_NOTREADY;
    }
    // The file is as long as the arrived share of the download says.
    const float progress = download->GetProgress();
    // Dividing by the progress gives the full length: 65536 bytes at 0.25 announce 262144. Without
    // any progress the largest 32-bit value stands in. The cap in the next line keeps the double
    // in range, since converting a larger one to uint32_t is undefined.
    const double announced = progress > 0.0f ? static_cast<double>(arrived) / progress : 4294967295.0;
    WWWFileHandle* file = new WWWFileHandle{download, 0, static_cast<uint32_t>(std::min(announced, 4294967295.0))};
    if (filesize != nullptr)
        *filesize = file->size;
    *handle = file;
    download->UnlockPartialData();
    return FMOD_OK;
}

FMOD_RESULT WWWFileClose(void* handle, void*)
{
    if (handle == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    // Frees the read position alone and leaves the download and its reference count untouched.
    delete static_cast<WWWFileHandle*>(handle);
    return FMOD_OK;
}

FMOD_RESULT WWWFileRead(void* handle, void* buffer, unsigned int sizebytes, unsigned int* bytesread, void*)
{
    if (handle == nullptr || buffer == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    WWWFileHandle& file = *static_cast<WWWFileHandle*>(handle);
    file.download->LockPartialData();
    const size_t arrived = file.download->GetSize();
    // Keeps the subtraction below from wrapping round, as both values are unsigned.
    if (arrived < file.position)
    {
        file.download->UnlockPartialData();
        return FMOD_ERR_NOTREADY;
    }
    // Copies what has arrived, up to the requested size. With 10000 bytes there, position 8000 and
    // 4096 requested, 2000 are copied and the position becomes 10000. The short count goes out
    // through bytesread together with FMOD_ERR_FILE_EOF.
    const size_t count = std::min<size_t>(arrived - file.position, sizebytes);
    if (count > 0)
        std::memcpy(buffer, file.download->GetData() + file.position, count);
    file.position += static_cast<uint32_t>(count);
    file.download->UnlockPartialData();
    if (bytesread != nullptr)
        *bytesread = static_cast<unsigned int>(count);
    return count < sizebytes ? FMOD_ERR_FILE_EOF : FMOD_OK;
}

FMOD_RESULT WWWFileSeek(void* handle, unsigned int pos, void*)
{
    if (handle == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    WWWFileHandle& file = *static_cast<WWWFileHandle*>(handle);
    file.download->LockPartialData();
    const size_t arrived = file.download->GetSize();
    // A target past the arrived bytes or past the announced size is refused, and the position
    // stays where it was. Seeking to exactly the arrived size is allowed, and a read from there
    // gets no bytes until more has come.
    const bool beyond = pos > arrived || pos > file.size;
    if (!beyond)
        file.position = pos;
    file.download->UnlockPartialData();
    return beyond ? 20 : FMOD_OK;
}
