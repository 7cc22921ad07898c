#include "scripts/engine/Audio.h"

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"

namespace KovexEngine
{
namespace
{
ZarvikClass* g_AudioSettings = nullptr;
}

#include "scripts/engine/AudioSource.bindings.inc"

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
    DeclareAudioSourceClass(image);
    RegisterAudioSourceMethods();
}
}
