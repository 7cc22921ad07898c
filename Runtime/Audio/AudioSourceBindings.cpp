// The internal calls through which scripts reach an audio source.
#include <cmath>

#include "Runtime/Audio/AudioBindings.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Scripting/InternalCallRegistrars.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace
{
// Turns a script object into its native source for the bindings below. The cast gives null when
// there is no native object or it is of another type, and the null exception is then raised for
// self. The dereference relies on that raise not returning.
AudioSource& NativeSource(ScriptingObjectPtr self)
{
    AudioSource* source = dynamic_cast<AudioSource*>(ScriptingObjectToObject<Object>(self));
    if (source == nullptr)
        RaiseNullExceptionForObject(self);
    return *source;
}
} // namespace

float AudioSource_Get_Custom_PropVolume(ScriptingObjectPtr self)
{
    return NativeSource(self).GetVolume();
}

void AudioSource_Set_Custom_PropVolume(ScriptingObjectPtr self, float value)
{
    NativeSource(self).SetVolume(value);
}

void AudioSource_Set_Custom_PropPitch(ScriptingObjectPtr self, float value)
{
    AudioSource& source = NativeSource(self);
    // An infinite or NaN pitch stops here, so the source keeps the pitch it had and the script
    // gets a warning, not an exception.
    if (std::isinf(value))
    {
        WarningStringObject("Attempt to set pitch to infinite value from script ignored!", &source);
        return;
    }
    if (std::isnan(value))
    {
        WarningStringObject("Attempt to set pitch to NaN value from script ignored!", &source);
        return;
    }
    source.SetPitch(value);
}

void AudioSource_CUSTOM_PlayOneShot(ScriptingObjectPtr self, ScriptingObjectPtr clip, float volumeScale)
{
    AudioSource& source = NativeSource(self);
    // The source is resolved first, so a bad source raises even when the clip is null. A null clip
    // is ignored without a message, as is an object that the cast below finds not to be an
    // AudioClip.
    if (clip == nullptr)
        return;
    if (AudioClip* native = dynamic_cast<AudioClip*>(ScriptingObjectToObject<Object>(clip)))
        source.PlayOneShot(*native, volumeScale);
}

namespace
{
// The calls of the managed class's table (scripts/engine/AudioSource.bindings).
#include "Runtime/Audio/AudioSourceBindings.calls.inc"

void RegisterAudioSourceInternalCalls()
{
    RegisterModuleCalls(kAudioSourceBindingsCalls);
}

// The registrar is handed over during static initialization, before any function of this file has
// been called.
const bool s_AudioSourceCallsEntered = AddInternalCallRegistrar(&RegisterAudioSourceInternalCalls);
} // namespace

bool AudioSourceInternalCallsEntered()
{
    // A reference to this function from elsewhere makes the linker keep this object file when it
    // sits in a static library, and with it the initializer above.
    return s_AudioSourceCallsEntered;
}
