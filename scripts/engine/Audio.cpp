#include "scripts/engine/Audio.h"

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"

namespace KovexEngine
{
namespace
{
KOVEX_ICALL(kGetVolume, "KovexEngine.AudioSource::get_volume()", float (*)(AudioSource*));
KOVEX_ICALL(kSetVolume, "KovexEngine.AudioSource::set_volume(System.Single)", void (*)(AudioSource*, float));
KOVEX_ICALL(kSetPitch, "KovexEngine.AudioSource::set_pitch(System.Single)", void (*)(AudioSource*, float));
KOVEX_ICALL(kPlayOneShot, "KovexEngine.AudioSource::PlayOneShot(KovexEngine.AudioClip,System.Single)",
            void (*)(AudioSource*, AudioClip*, float));

ZarvikClass* g_AudioSettings = nullptr;
}

void AudioConfigurationChangeHandler_ctor(AudioConfigurationChangeHandler* self, ZarvikObject* target, void* method,
                                          const ZarvikMethod*)
{
    zarvik::DelegateCtor(self, target, static_cast<const ZarvikMethod*>(method));
}
void AudioConfigurationChangeHandler_Invoke(AudioConfigurationChangeHandler* self, bool deviceWasChanged,
                                            const ZarvikMethod*)
{
    zarvik::DelegateInvoke<void, bool>(self, deviceWasChanged);
}
void PCMReaderCallback_ctor(PCMReaderCallback* self, ZarvikObject* target, void* method, const ZarvikMethod*)
{
    zarvik::DelegateCtor(self, target, static_cast<const ZarvikMethod*>(method));
}
void PCMReaderCallback_Invoke(PCMReaderCallback* self, ZarvikArray* data, const ZarvikMethod*)
{
    zarvik::DelegateInvoke<void, ZarvikArray*>(self, data);
}
void PCMSetPositionCallback_ctor(PCMSetPositionCallback* self, ZarvikObject* target, void* method, const ZarvikMethod*)
{
    zarvik::DelegateCtor(self, target, static_cast<const ZarvikMethod*>(method));
}
void PCMSetPositionCallback_Invoke(PCMSetPositionCallback* self, int32_t position, const ZarvikMethod*)
{
    zarvik::DelegateInvoke<void, int32_t>(self, position);
}

AudioSettingsStatics* AudioSettings_Statics()
{
    return zarvik::Statics<AudioSettingsStatics>(g_AudioSettings);
}

void AudioSettings_InvokeOnAudioConfigurationChanged(ZarvikObject*, bool deviceWasChanged, const ZarvikMethod*)
{
    if (AudioConfigurationChangeHandler* handler = AudioSettings_Statics()->OnAudioConfigurationChanged)
        AudioConfigurationChangeHandler_Invoke(handler, deviceWasChanged, nullptr);
}

void AudioClip_InvokePCMReaderCallback_Internal(AudioClip* self, ZarvikArray* data, const ZarvikMethod*)
{
    if (zarvik::NullCheck(self)->m_PCMReaderCallback != nullptr)
        PCMReaderCallback_Invoke(self->m_PCMReaderCallback, data, nullptr);
}

void AudioClip_InvokePCMSetPositionCallback_Internal(AudioClip* self, int32_t position, const ZarvikMethod*)
{
    if (zarvik::NullCheck(self)->m_PCMSetPositionCallback != nullptr)
        PCMSetPositionCallback_Invoke(self->m_PCMSetPositionCallback, position, nullptr);
}

float AudioSource_get_volume(AudioSource* self, const ZarvikMethod*)
{
    return kGetVolume.Get()(self);
}
void AudioSource_set_volume(AudioSource* self, float value, const ZarvikMethod*)
{
    kSetVolume.Get()(self, value);
}
void AudioSource_set_pitch(AudioSource* self, float value, const ZarvikMethod*)
{
    kSetPitch.Get()(self, value);
}
void AudioSource_PlayOneShot(AudioSource* self, AudioClip* clip, float volumeScale, const ZarvikMethod*)
{
    kPlayOneShot.Get()(self, clip, volumeScale);
}
void AudioSource_PlayOneShotDefault(AudioSource* self, AudioClip* clip, const ZarvikMethod*)
{
    AudioSource_PlayOneShot(self, clip, 1.0f, nullptr);
}

void RegisterAudio(ZarvikImage* image)
{
    ZarvikClass* multicast = zarvik::corlib().multicast_delegate;
    zarvik::ClassDef<AudioConfigurationChangeHandler> handler(image, "KovexEngine", "AudioConfigurationChangeHandler",
                                                              multicast);
    handler.flags(kZarvikClassSealed)
        .method<&AudioConfigurationChangeHandler_ctor>(".ctor")
        .method<&AudioConfigurationChangeHandler_Invoke>("Invoke");
    zarvik::ClassDef<PCMReaderCallback> reader(image, "KovexEngine", "PCMReaderCallback", multicast);
    reader.flags(kZarvikClassSealed)
        .method<&PCMReaderCallback_ctor>(".ctor")
        .method<&PCMReaderCallback_Invoke>("Invoke");
    zarvik::ClassDef<PCMSetPositionCallback> position(image, "KovexEngine", "PCMSetPositionCallback", multicast);
    position.flags(kZarvikClassSealed)
        .method<&PCMSetPositionCallback_ctor>(".ctor")
        .method<&PCMSetPositionCallback_Invoke>("Invoke");
    zarvik::ClassDef<AudioClip> clip(image, "KovexEngine", "AudioClip", Object::zarvik_class);
    clip.flags(kZarvikClassSealed)
        .field("m_PCMReaderCallback", &AudioClip::m_PCMReaderCallback, kZarvikFieldPrivate)
        .field("m_PCMSetPositionCallback", &AudioClip::m_PCMSetPositionCallback, kZarvikFieldPrivate)
        .method<&AudioClip_InvokePCMReaderCallback_Internal>("InvokePCMReaderCallback_Internal")
        .method<&AudioClip_InvokePCMSetPositionCallback_Internal>("InvokePCMSetPositionCallback_Internal");
    // The delegates' nested place in their classes, then the classes.
    reader.nested_in(AudioClip::zarvik_class);
    position.nested_in(AudioClip::zarvik_class);
    reader.done();
    position.done();
    clip.done();
    g_AudioSettings =
        zarvik::ClassDef<ZarvikObject>(image, "KovexEngine", "AudioSettings")
            .flags(kZarvikClassSealed)
            .static_field("OnAudioConfigurationChanged", &AudioSettingsStatics::OnAudioConfigurationChanged)
            .static_method<&AudioSettings_InvokeOnAudioConfigurationChanged>("InvokeOnAudioConfigurationChanged")
            .done();
    handler.nested_in(g_AudioSettings);
    handler.done();
    zarvik::ClassDef<AudioSource>(image, "KovexEngine", "AudioSource", Behaviour::zarvik_class)
        .flags(kZarvikClassSealed)
        .method<&AudioSource_get_volume>("get_volume")
        .method<&AudioSource_set_volume>("set_volume")
        .method<&AudioSource_set_pitch>("set_pitch")
        .method<&AudioSource_PlayOneShot>("PlayOneShot")
        .method<&AudioSource_PlayOneShotDefault>("PlayOneShot")
        .done();
}
}
