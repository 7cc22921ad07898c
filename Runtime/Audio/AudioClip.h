// The audio clip asset: the description of one piece of sound, where its
// encoded data lies, and how that becomes a kit sound (the creation mode,
// the load-type rules). A clip can also be fed by a movie decoder or by
// script callbacks; those clips carry a stream record.
#pragma once

#include <cstdint>
#include <memory>

#include "Runtime/Audio/SampleClip.h"
#include "Runtime/Audio/SoundChannel.h"
#include "Runtime/Audio/SoundHandle.h"
#include "Runtime/Serialize/StreamedResource.h"

struct AudioClipStreamRecord;
class WWW;

class AudioClip : public SampleClip
{
public:
    static constexpr int kClassID = kClassAudioClip;
    enum LoadType : int32_t
    {
        kDecompressOnLoad = 0,
        kCompressedInMemory = 1,
        kStreaming = 2,
    };

    explicit AudioClip(MemLabel label);
    ~AudioClip() override;
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "AudioClip"; }

    void AwakeAfterLoad(int mode) override;
    void AwakeAfterLoadThreaded() override;
    void CleanupBeforeDestroy() override;

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // What the sound manager asks of a clip.
    int GetCompressionFormat() const override { return m_CompressionFormat; }
    float GetLengthSeconds() const override { return m_Length; }
    int GetFrequency() const override { return m_Frequency; }
    bool GetPreloadAudioData() const override { return m_PreloadAudioData; }
    bool WasAudioDataLoadedAtRunTime() const override { return m_DataRequested; }
    bool UnloadAudioData() override;
    void ReleaseSoundHandle() override { m_Sound.Release(); }

    SoundHandle::LoadState GetLoadState() const;
    FMOD_MODE GetMode() const;
    uint32_t GetHandleFlags() const;
    void LoadSound();
    bool LoadAudioData();
    SoundChannel CreateChannel(bool paused, uint64_t startTick);
    SoundHandle CreateSound();
    bool ReloadSound();
    const SoundHandle& GetSoundHandle() const { return m_Sound; }
    SoundResource GetSoundResource() const;

    // Clips fed by a movie or by scripts (the stream record is made on
    // first use and freed with the clip).
    AudioClipStreamRecord& GetStreamRecord();
    AudioClipStreamRecord* FindStreamRecord() const { return m_StreamRecord.get(); }
    bool IsMovieClip() const;
    // A new clip fed by a download or a movie; false (logged) for a
    // download this platform cannot play as asked.
    bool InitStream(WWW* download, void* movieProvider, bool stream, bool compressed, int32_t soundType);
    // The extension's sound type is known and is not Ogg Vorbis (which
    // this platform does not stream).
    static bool IsStreamingSupported(const char* nameOrURL);
    // Takes length bytes of queued movie PCM from the front of the queue;
    // false (queue unchanged) while fewer are queued.
    bool GetQueuedAudioData(void* buffer, unsigned int length);
    // Appends decoded movie PCM at the back of the queue.
    void QueueAudioData(const void* data, unsigned int length);
    static FMOD_RESULT moviepcmread(FMOD::Sound* sound, void* data, unsigned int length);
    static FMOD_RESULT ScriptPCMReadCallback(FMOD::Sound* sound, void* data, unsigned int length);
    static FMOD_RESULT ScriptPCMSetPositionCallback(FMOD::Sound* sound, int subsound, unsigned int position,
                                                    FMOD_TIMEUNIT unit);

    int32_t m_Frequency = 0;
    int32_t m_Channels = 0;
    int32_t m_BitsPerSample = 0;
    bool m_IsTrackerFormat = false;
    float m_Length = 0.0f;
    int32_t m_LoadType = kDecompressOnLoad;
    int32_t m_SubsoundIndex = 0;
    bool m_PreloadAudioData = true;
    bool m_LoadInBackground = false;
    bool m_Legacy3D = false;
    StreamedResource m_Resource;
    int32_t m_CompressionFormat = 0;

private:
    SoundHandle CreateStreamedSound(AudioClipStreamRecord& record);
    void ReleaseDownload();

    SoundHandle m_Sound;
    bool m_DataRequested = false;
    std::unique_ptr<AudioClipStreamRecord> m_StreamRecord;
    SoundHandle::Instance* m_PreloadedSound = nullptr;
};

// The clip a kit sound belongs to (through the sound's instance record), or
// null.
AudioClip* AudioClipFromSound(FMOD::Sound* sound);
