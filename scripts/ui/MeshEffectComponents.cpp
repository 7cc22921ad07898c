#include "scripts/ui/MeshEffectComponents.h"

#include <memory>

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/Behaviour.h"
#include "scripts/engine/Component.h"
#include "scripts/ui/GraphicComponents.h"

namespace KovexEngine::UI
{
namespace
{
MeshEffect* PeerOf(MeshEffectObject* component)
{
    return static_cast<MeshEffect*>(component->m_Peer);
}

std::unique_ptr<MeshEffect> MakeEffect(MeshEffectObject* component)
{
    if (auto* outline = reinterpret_cast<OutlineObject*>(ZarvikIsInst(component, OutlineObject::zarvik_class)))
        return std::make_unique<Outline>(*outline);
    if (auto* shadow = reinterpret_cast<ShadowObject*>(ZarvikIsInst(component, ShadowObject::zarvik_class)))
        return std::make_unique<Shadow>(*shadow);
    if (ZarvikIsInst(component, PositionAsUV1Object::zarvik_class) != nullptr)
        return std::make_unique<PositionAsUV1>();
    return nullptr;
}

// The Graphic beside the effect, looked up on first use.
Graphic* GraphicBeside(MeshEffectObject* component)
{
    if (!Alive(component))
        return nullptr;
    if (!Alive(component->m_Graphic))
        component->m_Graphic = Component_GetComponentT<GraphicObject>(component);
    return GraphicOf(component->m_Graphic);
}

Shadow* ShadowOf(ShadowObject* component)
{
    return dynamic_cast<Shadow*>(MeshEffectOf(zarvik::NullCheck(component)));
}
}

MeshEffect* MeshEffectOf(MeshEffectObject* component)
{
    if (component == nullptr || !Alive(component))
        return nullptr;
    if (MeshEffect* peer = PeerOf(component))
        return peer;
    std::unique_ptr<MeshEffect> effect = MakeEffect(component);
    if (!effect)
        return nullptr;
    effect->active = Behaviour_get_isActiveAndEnabled(component, nullptr);
    effect->graphicSetVerticesDirty = [component]
    {
        if (Graphic* graphic = GraphicBeside(component))
            graphic->SetVerticesDirty();
    };
    component->m_Peer = effect.release();
    return PeerOf(component);
}

void FindMeshModifiers(GraphicObject* graphic, std::vector<MeshEffect*>& into)
{
    if (!Alive(graphic))
        return;
    ZarvikArray* found = GameObject_GetComponentsT<MeshEffectObject>(Component_get_gameObject(graphic, nullptr));
    const int32_t count = found != nullptr ? zarvik_array_length32(found) : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        auto* component = zarvik::ArrayAt<MeshEffectObject*>(found, i);
        if (MeshEffect* effect = MeshEffectOf(component))
        {
            effect->active = Behaviour_get_isActiveAndEnabled(component, nullptr);
            into.push_back(effect);
        }
    }
}

void BaseMeshEffect_OnEnable(MeshEffectObject* self, const ZarvikMethod*)
{
    if (MeshEffect* effect = MeshEffectOf(self))
    {
        effect->active = true;
        effect->OnEnable();
    }
}

void BaseMeshEffect_OnDisable(MeshEffectObject* self, const ZarvikMethod*)
{
    if (MeshEffect* effect = PeerOf(self))
    {
        effect->active = false;
        effect->OnDisable();
    }
}

void BaseMeshEffect_OnDestroy(MeshEffectObject* self, const ZarvikMethod*)
{
    delete PeerOf(self);
    self->m_Peer = nullptr;
}

void BaseMeshEffect_OnDidApplyAnimationProperties(MeshEffectObject* self, const ZarvikMethod*)
{
    if (MeshEffect* effect = MeshEffectOf(self))
        effect->OnDidApplyAnimationProperties();
}

void Shadow_set_effectColor(ShadowObject* self, Color value, const ZarvikMethod*)
{
    if (Shadow* shadow = ShadowOf(self))
        shadow->set_effectColor(value);
}

void Shadow_set_effectDistance(ShadowObject* self, Vector2 value, const ZarvikMethod*)
{
    if (Shadow* shadow = ShadowOf(self))
        shadow->set_effectDistance(value);
}

void Shadow_set_useGraphicAlpha(ShadowObject* self, bool value, const ZarvikMethod*)
{
    if (Shadow* shadow = ShadowOf(self))
        shadow->set_useGraphicAlpha(value);
}
}
