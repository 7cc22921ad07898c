#include "scripts/ui/AnimatorTriggers.h"

#include "scripts/engine/Behaviour.h"
#include "scripts/engine/Component.h"
#include "scripts/ui/EngineScene.h"

namespace KovexEngine::UI
{
namespace
{
class EngineAnimator final : public AnimatorTriggers
{
public:
    explicit EngineAnimator(Animator* animator) : m_Animator(animator) {}
    bool AcceptsTriggers() const override
    {
        return Behaviour_get_isActiveAndEnabled(m_Animator, nullptr) &&
               Animator_get_runtimeAnimatorController(m_Animator, nullptr) != nullptr;
    }
    void ResetTrigger(const std::string& name) override
    {
        Animator_ResetTrigger(m_Animator, zarvik_string_new_len(name.data(), uint32_t(name.size())), nullptr);
    }
    void SetTrigger(const std::string& name) override
    {
        Animator_SetTrigger(m_Animator, zarvik_string_new_len(name.data(), uint32_t(name.size())), nullptr);
    }

private:
    Animator* m_Animator;
};
}

Animator* EngineAnimatorOf(const UIGameObject& mirror)
{
    GameObject* engine = EngineObjectOf(&mirror);
    if (engine == nullptr)
        return nullptr;
    ZarvikObject* type = zarvik_type_get_object(&Animator::zarvik_class->byval_arg);
    return reinterpret_cast<Animator*>(GameObject_GetComponent(engine, type, nullptr));
}

std::unique_ptr<AnimatorTriggers> EngineAnimatorTriggers(const UIGameObject& mirror)
{
    Animator* animator = EngineAnimatorOf(mirror);
    return animator != nullptr ? std::make_unique<EngineAnimator>(animator) : nullptr;
}
}
