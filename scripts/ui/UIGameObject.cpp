/*
 * Keeps component callbacks in step with a tree of objects. Activity changes, reparenting and
 * destruction all reach SceneComponent::Refresh, which compares the state it last recorded with
 * the present one and fires callbacks only on a difference. SetActive and SetParent walk the whole
 * subtree for this. Parent and child links are plain pointers without ownership, while components
 * belong to their object. Transforms are separate world values, so moving a parent leaves its
 * children in place.
 */
#include "scripts/ui/UIGameObject.h"

#include <algorithm>

namespace KovexEngine::UI
{
SceneComponent::SceneComponent(UIGameObject& gameObject, bool isBehaviour)
    : m_GameObject(&gameObject), m_IsBehaviour(isBehaviour)
{
}

void SceneComponent::set_enabled(bool value)
{
    m_Enabled = value;
    Refresh();
}

bool SceneComponent::IsActive() const
{
    return !m_Destroyed && m_Enabled && m_GameObject->activeInHierarchy();
}

void SceneComponent::Refresh()
{
    const bool onLiveObject = !m_Destroyed && m_GameObject->activeInHierarchy();
    const bool leftLiveObject = m_OnLiveObject && !onLiveObject;
    m_OnLiveObject = onLiveObject;
    if (leftLiveObject)
        StopCoroutines();
    const bool active = IsActive();
    if (active == m_Running)
        return;
    // Stored before the callback, so an OnEnable that disables its own component enters a nested
    // Refresh that sees it running and calls OnDisable.
    m_Running = active;
    if (active)
        OnEnable();
    else
        OnDisable();
}

UIGameObject::UIGameObject(std::string objectName, UIGameObject* parent) : name(std::move(objectName)), m_Parent(parent)
{
    if (m_Parent != nullptr)
        m_Parent->m_Children.push_back(this);
}

UIGameObject::~UIGameObject()
{
    Destroy();
    // Children are not freed with their parent, so they must drop their pointer to it here.
    for (UIGameObject* child : m_Children)
        child->m_Parent = nullptr;
    if (m_Parent != nullptr)
        std::erase(m_Parent->m_Children, this);
}

bool UIGameObject::activeInHierarchy() const
{
    for (const UIGameObject* at = this; at != nullptr; at = at->m_Parent)
        if (!at->m_ActiveSelf || at->m_Destroyed)
            return false;
    return true;
}

void UIGameObject::SetActive(bool value)
{
    m_ActiveSelf = value;
    RefreshComponents();
}

void UIGameObject::RefreshComponents()
{
    for (const auto& component : m_Components)
        component->Refresh();
    for (UIGameObject* child : m_Children)
        child->RefreshComponents();
}

void UIGameObject::Destroy()
{
    if (m_Destroyed)
        return;
    // Children go first, so their OnDisable runs while this object's components are still live.
    for (UIGameObject* child : m_Children)
        child->Destroy();
    for (const auto& component : m_Components)
    {
        component->m_Destroyed = true;
        component->Refresh();
    }
    // Set last, so alive() still holds for this object during the callbacks above.
    m_Destroyed = true;
}

void UIGameObject::DestroyComponent(SceneComponent& component)
{
    component.m_Destroyed = true;
    component.Refresh();
}

void UIGameObject::SetParent(UIGameObject* parent)
{
    if (parent == m_Parent || parent == this)
        return;
    if (m_Parent != nullptr)
        std::erase(m_Parent->m_Children, this);
    m_Parent = parent;
    if (m_Parent != nullptr)
        m_Parent->m_Children.push_back(this);
    RefreshComponents();
}

Vector3 Rotate(Quaternion rotation, Vector3 v)
{
    return Quaternion_op_Multiply(nullptr, rotation, v, nullptr);
}

Quaternion Inverse(Quaternion q)
{
    const float lengthSquared = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // A zero quaternion has no inverse; identity avoids dividing by zero.
    if (lengthSquared <= 0)
        return {0, 0, 0, 1};
    return {-q.x / lengthSquared, -q.y / lengthSquared, -q.z / lengthSquared, q.w / lengthSquared};
}

Vector3 UIGameObject::TransformPoint(Vector3 local) const
{
    const Vector3 scaled{local.x * scale.x, local.y * scale.y, local.z * scale.z};
    const Vector3 rotated = Rotate(rotation, scaled);
    return {position.x + rotated.x, position.y + rotated.y, position.z + rotated.z};
}

Vector3 UIGameObject::InverseTransformPoint(Vector3 world) const
{
    // Undoes TransformPoint in reverse order. With position x 1, scale x 2 and no rotation, world
    // x 5 becomes 4, then 2. An axis scaled to zero yields 0.
    const Vector3 v = Rotate(Inverse(rotation), {world.x - position.x, world.y - position.y, world.z - position.z});
    auto divide = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    return {divide(v.x, scale.x), divide(v.y, scale.y), divide(v.z, scale.z)};
}

Vector3 UIGameObject::forward() const
{
    return Rotate(rotation, {0, 0, 1});
}
}
