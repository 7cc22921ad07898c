#include "Runtime/Scripting/MonoBehaviourAnimationBinding.h"

#include <string>

#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Objects/AnimationBindingInterface.h"
#include "Runtime/Scripting/MonoBehaviour.h"

namespace
{
MonoBehaviour* BehaviourOf(const CurveBindingTarget& target)
{
    return dynamic_cast<MonoBehaviour*>(target.targetObject);
}

class EnabledBinding final : public IAnimationBinding
{
public:
    float GetFloatValue(const CurveBindingTarget& target) const override
    {
        const MonoBehaviour* behaviour = BehaviourOf(target);
        return behaviour != nullptr && behaviour->GetEnabled() ? 1.0f : 0.0f;
    }

    void SetFloatValue(const CurveBindingTarget& target, float value) const override
    {
        if (MonoBehaviour* behaviour = BehaviourOf(target))
            behaviour->SetEnabled(value > 0.001f || value < -0.001f);
    }

    void SetObjectReferenceValue(const CurveBindingTarget&, int32_t) const override {}
    int32_t GetObjectReferenceValue(const CurveBindingTarget&) const override { return 0; }

    bool BindAttributeName(const std::string& name, uint32_t flags, GenericBinding&) const override
    {
        return (flags & 1u) == 0 && name == "m_Enabled";
    }

    int32_t BindCurve(Object* component, const GenericBinding&, CurveBindingTarget&) const override
    {
        return dynamic_cast<MonoBehaviour*>(component) != nullptr ? kBoolValueClassID : kNotBound;
    }
};

EnabledBinding g_EnabledBinding;
} // namespace

const IAnimationBinding& GetMonoBehaviourEnabledBinding()
{
    return g_EnabledBinding;
}

void RegisterMonoBehaviourAnimationBinding()
{
    if (IAnimation* animation = GetIAnimation())
        animation->RegisterBinding(kClassMonoBehaviour, kMonoBehaviourEnabledBinding, &g_EnabledBinding);
}

void UnregisterMonoBehaviourAnimationBinding()
{
    if (IAnimation* animation = GetIAnimation())
        animation->UnregisterBinding(kClassMonoBehaviour, kMonoBehaviourEnabledBinding, &g_EnabledBinding);
}
