#include "Runtime/Audio/AudioRegistration.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Startup/ModuleLifecycle.h"
#include "Runtime/Objects/ProvidedClassFactories.h"

namespace
{
Object* ProduceAudioManager(MemLabel label, ObjectCreationMode)
{
    return KOVEX_NEW(AudioManager, label)(label);
}

void RegisterAudioModule(ModuleLifecycleCallbacks& block)
{
    block.create.Register(&CreateAudioModule);
    block.setup.Register([] {});
    block.cleanup.Register(&CleanupAudioModule);
}

// Here, beside the class registration the start-up calls, so that linking
// the start-up links the module in.
ModuleRegistration s_AudioModule(&RegisterAudioModule);
}

void RegisterAudioClasses()
{
    ProvideClassFactory(kClassAudioManager, &ProduceAudioManager, static_cast<int>(sizeof(AudioManager)));
}
