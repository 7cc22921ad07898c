/*
 * Serializes a canvas group, announces its changes and computes the alpha that groups pass down
 * the hierarchy. Setters, activation hooks and transform parent or child messages all lead to
 * NotifyChanged, which broadcasts from the group's own transform. GetInheritedGroupAlpha stores
 * nothing: it walks the parents anew on each call.
 */
#include "Runtime/UI/CanvasGroup.h"

#include <algorithm>

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
constexpr int kGroupFieldMetaFlag = 0x800;

void NotifyGroupChanged(Object* receiver, int, MessageData&)
{
    // The cast holds because InitializeClass registers this callback under CanvasGroup's own class
    // ID.
    static_cast<UI::CanvasGroup*>(receiver)->NotifyChanged();
}

UI::CanvasGroup* EnabledGroupOf(Transform& transform)
{
    Kovex::GameObject* gameObject = transform.GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    auto* group = static_cast<UI::CanvasGroup*>(gameObject->QueryComponentExactClassID(UI::CanvasGroup::kClassID));
    return group != nullptr && group->GetEnabled() ? group : nullptr;
}
} // namespace

namespace UI
{
template <class TransferFunction>
void CanvasGroup::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Alpha, "m_Alpha", kGroupFieldMetaFlag);
    transfer.Transfer(m_Interactable, "m_Interactable", kGroupFieldMetaFlag);
    transfer.Transfer(m_BlocksRaycasts, "m_BlocksRaycasts", kGroupFieldMetaFlag);
    transfer.Transfer(m_IgnoreParentGroups, "m_IgnoreParentGroups", kGroupFieldMetaFlag);
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(CanvasGroup)
INSTANTIATE_OBJECT_TRANSFER(CanvasGroup)

void CanvasGroup::InitializeClass()
{
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(kClassID, kOnTransformParentChanged, &NotifyGroupChanged, 0);
    handler.RegisterMessageCallback(kClassID, kOnTransformChildrenChanged, &NotifyGroupChanged, 0);
}

void CanvasGroup::AwakeAfterLoad(int mode)
{
    Behaviour::AwakeAfterLoad(mode);
    // Skipped only when bits 0x1 and 0x4 are both set: mode 5 or 7 stays silent, mode 1 or 4
    // notifies.
    if ((mode & 0x5) != 0x5)
        NotifyChanged();
}

void CanvasGroup::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // Transfer writes m_Alpha directly, bypassing the clamp in SetAlpha, so the 0..1 range is
    // restored here.
    m_Alpha = std::clamp(m_Alpha, 0.0f, 1.0f);
}

void CanvasGroup::SetAlpha(float alpha)
{
    if (alpha == m_Alpha)
        return;
    m_Alpha = std::clamp(alpha, 0.0f, 1.0f);
    NotifyChanged();
}

void CanvasGroup::SetIgnoreParentGroups(bool value)
{
    m_IgnoreParentGroups = value;
    NotifyChanged();
}

void CanvasGroup::NotifyChanged()
{
    Kovex::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    if (auto* transform = static_cast<Transform*>(gameObject->GetTransform()))
    {
        MessageData data;
        transform->BroadcastMessage(kOnCanvasGroupChanged, data);
    }
}

// With alphas 0.5 then 0.8 going up and a seed of 0.5, the result is 0.2; if the second group
// ignores its parents, it is 0.4. A null stop walks to the root.
float GetInheritedGroupAlpha(Transform* transform, Transform* stop, float seed)
{
    float product = 1.0f;
    for (Transform* at = transform; at != nullptr && at != stop; at = at->GetParent())
    {
        CanvasGroup* group = EnabledGroupOf(*at);
        // A disabled group adds no factor, and its ignore-parents switch does not end the walk.
        if (group == nullptr)
            continue;
        // Multiplied before the switch is tested, so a group that ignores its parents still counts
        // its own alpha.
        product *= group->GetAlpha();
        if (group->GetIgnoreParentGroups())
            return product;
    }
    return product * seed;
}
} // namespace UI
