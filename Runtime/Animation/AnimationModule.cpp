/*
 * Adapts the engine's IAnimation slot to this module's free functions and curve binding registry,
 * so other modules can reach them without linking to the module. One stateless object serves for
 * the whole run; publishing only sets or clears the pointers to it.
 */
#include "Runtime/Animation/AnimationModule.h"

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorSkinning.h"
#include "Runtime/Animation/CurveBinding.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Objects/AnimationBindingInterface.h"

namespace
{
class AnimationModuleInterface final : public IAnimation
{
public:
    bool GetSkeletonNodeIndices(Animator& animator, const uint32_t* hashes, int count, uint16_t* indices) override
    {
        // The leading :: selects the free function; without it the method would call itself.
        return ::GetSkeletonNodeIndices(animator, hashes, count, indices);
    }
    JobFence& GetAnimatorFence(Animator& animator) override { return ::GetAnimatorFence(animator); }
    // Null when the component is not an Animator.
    Animator* AsAnimator(Object& component) override { return dynamic_cast<Animator*>(&component); }
    void RegisterBinding(int32_t classID, int32_t bindingType, IAnimationBinding* binding) override
    {
        // Without a registry the registration is dropped, not queued.
        if (CurveBindingRegistry* registry = GetCurveBindingRegistry())
            registry->Register(classID, bindingType, binding);
    }
    void UnregisterBinding(int32_t classID, int32_t bindingType, IAnimationBinding* binding) override
    {
        if (CurveBindingRegistry* registry = GetCurveBindingRegistry())
            registry->Unregister(classID, bindingType, binding);
    }
};

AnimationModuleInterface g_AnimationModule;
} // namespace

void PublishAnimationModule(bool publish)
{
    SetIAnimation(publish ? &g_AnimationModule : nullptr);
    // Set and cleared together with the interface.
    SetSkinPoseHook(publish ? &SkinPoseJob : nullptr);
}
