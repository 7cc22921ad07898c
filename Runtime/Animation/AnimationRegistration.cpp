/*
 * Gives the class registry what it needs to create clips, legacy animations and animators: a
 * factory, the instance size and the callbacks that start up and clean up the class.
 * RegisterAnimationClasses passes the functions by address and runs none of them itself.
 */
#include "Runtime/Animation/AnimationRegistration.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/LegacyAnimation.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ProvidedClassFactories.h"

namespace
{
Object* ProduceAnimationClip(MemLabel label, ObjectCreationMode)
{
    // The label goes in twice, to the macro for the allocation and to the constructor, so both
    // work with the same one.
    return KOVEX_NEW_ALIGNED(AnimationClip, label, 16)(label);
}

Object* ProduceAnimation(MemLabel label, ObjectCreationMode)
{
    return KOVEX_NEW_ALIGNED(Animation, label, 16)(label);
}

Object* ProduceAnimator(MemLabel label, ObjectCreationMode)
{
    return KOVEX_NEW_ALIGNED(Animator, label, 16)(label);
}
}

void RegisterAnimationClasses()
{
    // The size must be that of the class the factory constructs, so the two arguments change
    // together.
    ProvideClassFactory(kClassAnimationClip, &ProduceAnimationClip, static_cast<int>(sizeof(AnimationClip)));
    SetClassLifecycleCallbacks(kClassAnimationClip, &AnimationClip::InitializeClass, &AnimationClip::CleanupClass);
    ProvideClassFactory(kClassAnimation, &ProduceAnimation, static_cast<int>(sizeof(Animation)));
    SetClassLifecycleCallbacks(kClassAnimation, &Animation::InitializeClass, &Animation::CleanupClass);
    ProvideClassFactory(kClassAnimator, &ProduceAnimator, static_cast<int>(sizeof(Animator)));
    SetClassLifecycleCallbacks(kClassAnimator, &Animator::InitializeClass, &Animator::CleanupClass);
}
