// A component that multiplies the alpha of every canvas element below it and
// carries the interactable, blocks-raycasts and ignore-parent-groups switches
// that the managed event system reads.
#pragma once

#include "Runtime/Objects/Behaviour.h"

class Transform;

namespace UI
{
class CanvasGroup : public Behaviour
{
public:
    static constexpr int kClassID = kClassCanvasGroup;
    explicit CanvasGroup(MemLabel label) : Behaviour(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "CanvasGroup"; }
    static void InitializeClass();
    static void CleanupClass() {}

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void AddToManager() override { NotifyChanged(); }
    void RemoveFromManager() override { NotifyChanged(); }

    float GetAlpha() const { return m_Alpha; }
    // A changed value is stored clamped to 0..1 and announced.
    void SetAlpha(float alpha);
    bool GetInteractable() const { return m_Interactable; }
    bool GetBlocksRaycasts() const { return m_BlocksRaycasts; }
    bool GetIgnoreParentGroups() const { return m_IgnoreParentGroups; }
    void SetInteractable(bool value) { m_Interactable = value; }
    void SetBlocksRaycasts(bool value) { m_BlocksRaycasts = value; }
    void SetIgnoreParentGroups(bool value);

    // "OnCanvasGroupChanged" through the Transform hierarchy, when active.
    void NotifyChanged();

private:
    float m_Alpha = 1.0f;
    bool m_Interactable = true;
    bool m_BlocksRaycasts = true;
    bool m_IgnoreParentGroups = false;
};

// The product of the alphas of the enabled groups from transform up to (not
// including) stop; a group that ignores its parents ends the walk and its
// product is the answer (without seed), else the product times seed.
float GetInheritedGroupAlpha(Transform* transform, Transform* stop, float seed);
} // namespace UI
