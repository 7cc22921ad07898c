// Culling of the legacy Animation component: with "animate when visible" it
// is updated only while one of the renderers of its hierarchy is visible.
// The renderers tell it through their event callbacks; a destroyed renderer
// removes itself, so the component never keeps a freed one.
#include <algorithm>

#include "Runtime/Animation/LegacyAnimation.h"
#include "Runtime/Animation/LegacyAnimationClock.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/Renderer.h"

void Animation::ClearCullingRenderers()
{
    // The callback and user data must be the same pair that was registered.
    for (Renderer* renderer : m_CullingRenderers)
        Object::RemoveEvent(renderer, &Animation::OnRendererEvent, this);
    m_CullingRenderers.clear();
}

// Takes at most one renderer per GameObject, then goes down through the children.
void Animation::AddCullingRenderers(Transform& transform)
{
    if (auto* renderer =
            static_cast<Renderer*>(transform.GetGameObject().QueryComponentDerivedFrom(Renderer::kClassID)))
    {
        m_CullingRenderers.push_back(renderer);
        Object::AddEvent(renderer, &Animation::OnRendererEvent, this);
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        AddCullingRenderers(transform.GetChild(i));
}

void Animation::InitCulling()
{
    // Drops the old registrations first, so no renderer is registered twice.
    ClearCullingRenderers();
    if (GetGameObjectPtr() != nullptr)
        if (auto* transform = static_cast<Transform*>(GetGameObject().QueryComponentDerivedFrom(kClassTransform)))
            AddCullingRenderers(*transform);
    RecomputeVisibility();
}

void Animation::RecomputeVisibility()
{
    // With no renderers the result is false, so the component counts as not visible.
    const bool visible = std::any_of(m_CullingRenderers.begin(), m_CullingRenderers.end(),
                                     [](const Renderer* renderer) { return renderer->IsVisible(); });
    SetVisible(visible);
}

void Animation::OnRendererEvent(void* userData, Object* sender, int eventKind)
{
    auto& animation = *static_cast<Animation*>(userData);
    switch (eventKind)
    {
    case 0:
        // One visible renderer is enough, so the others need no check.
        animation.SetVisible(true);
        break;
    case 1:
        // Another renderer may still be visible, so all are asked.
        animation.RecomputeVisibility();
        break;
    case kObjectEventDestroyed:
    {
        std::vector<Renderer*>& renderers = animation.m_CullingRenderers;
        auto it = std::find(renderers.begin(), renderers.end(), sender);
        // The last entry fills the gap, as order does not matter. The removal has to come before
        // the recompute, which calls into every renderer in the list.
        if (it != renderers.end())
        {
            *it = renderers.back();
            renderers.pop_back();
        }
        animation.RecomputeVisibility();
        break;
    }
    default:
        break;
    }
}

void Animation::SetVisible(bool visible)
{
    m_Visible = visible;
    // Read before AddToManager, which unlinks and links again even when nothing changes.
    const bool wasLinked = IsLinkedToManager();
    AddToManager();
    // Only on going from unlinked to linked: the component missed updates while culled, so it
    // catches up at once.
    if (!wasLinked && IsLinkedToManager())
        UpdateAnimation(GetLegacyAnimationTime());
}
