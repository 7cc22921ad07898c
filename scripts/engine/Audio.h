// The scripts' view of audio: the audio source's volume, pitch and one-shot
// play, and the callbacks the native audio side invokes by name (the audio
// configuration handler, and a script-fed clip's PCM reader and position
// callbacks).
#pragma once

#include <cstdint>

#include "scripts/engine/Behaviour.h"

namespace KovexEngine
{
struct AudioConfigurationChangeHandler : ZarvikDelegate
{
    static inline ZarvikClass* zarvik_class;
};
struct PCMReaderCallback : ZarvikDelegate
{
    static inline ZarvikClass* zarvik_class;
};
struct PCMSetPositionCallback : ZarvikDelegate
{
    static inline ZarvikClass* zarvik_class;
};

struct AudioClip : Object
{
    PCMReaderCallback* m_PCMReaderCallback;
    PCMSetPositionCallback* m_PCMSetPositionCallback;
    static inline ZarvikClass* zarvik_class;
};

struct AudioSource : Behaviour
{
    static inline ZarvikClass* zarvik_class;
};

struct AudioSettingsStatics
{
    AudioConfigurationChangeHandler* OnAudioConfigurationChanged;
};

void AudioConfigurationChangeHandler_ctor(AudioConfigurationChangeHandler* self, ZarvikObject* target, void* method,
                                          const ZarvikMethod*);
void AudioConfigurationChangeHandler_Invoke(AudioConfigurationChangeHandler* self, bool deviceWasChanged,
                                            const ZarvikMethod*);
void PCMReaderCallback_ctor(PCMReaderCallback* self, ZarvikObject* target, void* method, const ZarvikMethod*);
void PCMReaderCallback_Invoke(PCMReaderCallback* self, ZarvikArray* data, const ZarvikMethod*);
void PCMSetPositionCallback_ctor(PCMSetPositionCallback* self, ZarvikObject* target, void* method, const ZarvikMethod*);
void PCMSetPositionCallback_Invoke(PCMSetPositionCallback* self, int32_t position, const ZarvikMethod*);

void AudioSettings_InvokeOnAudioConfigurationChanged(ZarvikObject*, bool deviceWasChanged, const ZarvikMethod*);
AudioSettingsStatics* AudioSettings_Statics();
void AudioClip_InvokePCMReaderCallback_Internal(AudioClip* self, ZarvikArray* data, const ZarvikMethod*);
void AudioClip_InvokePCMSetPositionCallback_Internal(AudioClip* self, int32_t position, const ZarvikMethod*);

void RegisterAudio(ZarvikImage* image);
}

// AudioSource's members (AudioSource.bindings).
#include "scripts/engine/AudioSource.bindings.h"
