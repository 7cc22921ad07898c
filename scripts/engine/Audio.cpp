/*
 * Passes audio notices on to script delegates: a configuration change goes to the handler in the
 * AudioSettings statics, PCM data and positions to the callbacks held by the clip. A delegate that
 * is not set is skipped. RegisterAudio has to run first, because the statics are found through the
 * class handle it stores.
 */
#include "scripts/engine/Audio.h"

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"

namespace KovexEngine
{
namespace
{
ZarvikClass* g_AudioSettings = nullptr;
}

#include "scripts/engine/AudioClip.bindings.inc"
#include "scripts/engine/AudioConfigurationChangeHandler.bindings.inc"
#include "scripts/engine/AudioSettings.bindings.inc"
#include "scripts/engine/AudioSource.bindings.inc"
#include "scripts/engine/PCMReaderCallback.bindings.inc"
#include "scripts/engine/PCMSetPositionCallback.bindings.inc"

AudioSettingsStatics* AudioSettings_Statics()
{
    return zarvik::Statics<AudioSettingsStatics>(g_AudioSettings);
}

void AudioSettings_InvokeOnAudioConfigurationChanged(ZarvikObject*, bool deviceWasChanged, const ZarvikMethod*)
{
    // Read once into a local, so the handler tested is the one invoked.
    if (AudioConfigurationChangeHandler* handler = AudioSettings_Statics()->OnAudioConfigurationChanged)
        AudioConfigurationChangeHandler_Invoke(handler, deviceWasChanged, nullptr);
}

void AudioClip_InvokePCMReaderCallback_Internal(AudioClip* self, ZarvikArray* data, const ZarvikMethod*)
{
    // The callback receives the caller's own array, so samples written to it are seen by the
    // caller.
    if (zarvik::NullCheck(self)->m_PCMReaderCallback != nullptr)
        PCMReaderCallback_Invoke(self->m_PCMReaderCallback, data, nullptr);
}

void AudioClip_InvokePCMSetPositionCallback_Internal(AudioClip* self, int32_t position, const ZarvikMethod*)
{
    if (zarvik::NullCheck(self)->m_PCMSetPositionCallback != nullptr)
        PCMSetPositionCallback_Invoke(self->m_PCMSetPositionCallback, position, nullptr);
}

void RegisterAudio(ZarvikImage* image)
{
    // The delegates first: the classes they are nested in name them.
    DeclareAudioConfigurationChangeHandlerClass(image);
    DeclarePCMReaderCallbackClass(image);
    DeclarePCMSetPositionCallbackClass(image);
    DeclareAudioClipClass(image);
    RegisterAudioClipMethods();
    // The only handle kept here, as AudioSettings_Statics needs it.
    g_AudioSettings = DeclareAudioSettingsClass(image);
    DeclareAudioSourceClass(image);
    RegisterAudioSourceMethods();
}
}
