// A component that can be switched on and off. It takes part in its
// services exactly while enabled, attached and active in the hierarchy;
// `added` records that so every AddToManager has one RemoveFromManager.
#pragma once

#include "Runtime/Objects/GameObject.h"

class Behaviour : public Kovex::Component
{
public:
    static constexpr int kClassID = kClassBehaviour;
    explicit Behaviour(MemLabel label) : Kovex::Component(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "Behaviour"; }

    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void SetEnabled(bool enabled);
    virtual void AddToManager() = 0;
    virtual void RemoveFromManager() = 0;

    void AwakeAfterLoad(int mode) override;
    void Deactivate(int mode) override;

    bool GetEnabled() const { return m_Enabled != 0; }
    bool IsAddedToManager() const { return m_IsAdded != 0; }
    void UpdateManagerState(bool active);

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    static void InitializeClass();
    static void CleanupClass();

private:
    bool IsGameObjectActive() const;

    uint8_t m_Enabled = 1;
    uint8_t m_IsAdded = 0;
};
