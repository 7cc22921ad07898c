/*
 * Connects audio to the engine's start-up in two ways: a static object registers the module's
 * create and clean-up functions with the lifecycle, while class factories and message handlers
 * wait for the start-up to call the two functions at the end.
 */
#include "Runtime/Audio/AudioRegistration.h"

#include "Runtime/Audio/AudioBindings.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Startup/ModuleLifecycle.h"
#include "Runtime/Objects/ProvidedClassFactories.h"

void RegisterAudioSourceMessages();

namespace
{
// Each instantiation is a plain function that fits the factory table; the creation mode makes no
// difference to these classes.
template <class T>
Object* ProduceAudioObject(MemLabel label, ObjectCreationMode)
{
    return KOVEX_NEW(T, label)(label);
}

template <class T>
void Provide()
{
    ProvideClassFactory(T::kClassID, &ProduceAudioObject<T>, static_cast<int>(sizeof(T)));
}

void RegisterAudioModule(ModuleLifecycleCallbacks& block)
{
    block.create.Register(&CreateAudioModule);
    // Set-up has no work here, so an empty function is registered.
    block.setup.Register([] {});
    block.cleanup.Register(&CleanupAudioModule);
}

// Here, beside the class registration the start-up calls, so that linking
// the start-up links the module in.
ModuleRegistration s_AudioModule(&RegisterAudioModule);
} // namespace

void RegisterAudioClasses()
{
    Provide<AudioManager>();
    Provide<AudioListener>();
    Provide<AudioSource>();
    Provide<AudioClip>();
    SetAudioRolloffCallback(&AudioSource::RolloffCallback);
    (void)AudioSourceInternalCallsEntered();
}

void RegisterAudioMessages()
{
    AudioListener::RegisterMessages();
    RegisterAudioSourceMessages();
}
