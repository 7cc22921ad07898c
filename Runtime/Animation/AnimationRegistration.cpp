#include "Runtime/Animation/AnimationRegistration.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ProvidedClassFactories.h"

namespace
{
Object* ProduceAnimationClip(MemLabel label, ObjectCreationMode)
{
    return KOVEX_NEW_ALIGNED(AnimationClip, label, 16)(label);
}
}

void RegisterAnimationClasses()
{
    ProvideClassFactory(kClassAnimationClip, &ProduceAnimationClip, static_cast<int>(sizeof(AnimationClip)));
    SetClassLifecycleCallbacks(kClassAnimationClip, &AnimationClip::InitializeClass, &AnimationClip::CleanupClass);
}
