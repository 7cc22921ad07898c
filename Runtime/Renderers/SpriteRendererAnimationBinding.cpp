/*
 * Lets animation curves swap the sprite of a SpriteRenderer by writing an object reference, here
 * an instance ID, instead of a float. Binding first accepts the attribute name, then checks the
 * component; after that the get and set calls find the renderer again from the target each time.
 * One stateless object serves every target, and its address is what is registered with and later
 * removed from the animation module.
 */
#include "Runtime/Renderers/RendererAnimationBindings.h"

#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Textures/Sprite.h"

namespace
{
// Gives null when the target object is null or of another type, so setting does nothing and
// getting yields 0.
SpriteRenderer* SpriteRendererOf(const CurveBindingTarget& target)
{
    return dynamic_cast<SpriteRenderer*>(target.targetObject);
}

class SpriteBinding final : public IAnimationBinding
{
public:
    float GetFloatValue(const CurveBindingTarget&) const override { return 0.0f; }
    void SetFloatValue(const CurveBindingTarget&, float) const override {}

    void SetObjectReferenceValue(const CurveBindingTarget& target, int32_t instanceID) const override
    {
        if (SpriteRenderer* renderer = SpriteRendererOf(target))
            renderer->SetSprite(instanceID);
    }

    int32_t GetObjectReferenceValue(const CurveBindingTarget& target) const override
    {
        SpriteRenderer* renderer = SpriteRendererOf(target);
        return renderer != nullptr ? renderer->GetSpriteID() : 0;
    }

    bool BindAttributeName(const std::string& name, uint32_t flags, GenericBinding& binding) const override
    {
        // Bit 0 of the flags must be set as well as the name matching exactly.
        if ((flags & 1u) == 0 || name != "m_Sprite")
            return false;
        binding.attribute = 0;
        return true;
    }

    int32_t BindCurve(Object* component, const GenericBinding&, CurveBindingTarget&) const override
    {
        return dynamic_cast<SpriteRenderer*>(component) != nullptr ? Sprite::kClassID : kNotBound;
    }
};

SpriteBinding g_SpriteBinding;
} // namespace

const IAnimationBinding& GetSpriteRendererSpriteBinding()
{
    return g_SpriteBinding;
}

void RegisterSpriteRendererAnimationBinding()
{
    if (IAnimation* animation = GetIAnimation())
        animation->RegisterBinding(SpriteRenderer::kClassID, kSpriteRendererSpriteBinding, &g_SpriteBinding);
}

void UnregisterSpriteRendererAnimationBinding()
{
    if (IAnimation* animation = GetIAnimation())
        animation->UnregisterBinding(SpriteRenderer::kClassID, kSpriteRendererSpriteBinding, &g_SpriteBinding);
}
