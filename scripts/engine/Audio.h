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

AudioSettingsStatics* AudioSettings_Statics();

void RegisterAudio(ZarvikImage* image);
}

// The audio classes' members (<Class>.bindings).
#include "scripts/engine/AudioClip.bindings.h"
#include "scripts/engine/AudioConfigurationChangeHandler.bindings.h"
#include "scripts/engine/AudioSettings.bindings.h"
#include "scripts/engine/AudioSource.bindings.h"
#include "scripts/engine/PCMReaderCallback.bindings.h"
#include "scripts/engine/PCMSetPositionCallback.bindings.h"
