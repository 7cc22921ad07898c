/*
 * Keeps a behaviour's membership in its managers in step with its enabled flag and its
 * GameObject's active state, and owns the four update managers. Enabling, waking and deactivating
 * compare that state with m_IsAdded, so a call that changes nothing neither adds nor removes. The
 * managers are built together on first request and deleted together by CleanupClass.
 */
#include "Runtime/Objects/Behaviour.h"

#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/ObjectSerialize.h"

bool Behaviour::IsGameObjectActive() const
{
    return GetGameObjectPtr() != nullptr && GetGameObjectPtr()->IsActive();
}

void Behaviour::SetEnabled(bool enabled)
{
    if ((m_Enabled != 0) == enabled)
        return;
    m_Enabled = enabled;
    UpdateManagerState(IsGameObjectActive());
}

void Behaviour::UpdateManagerState(bool active)
{
    if (active)
    {
        if (m_IsAdded == m_Enabled)
            return;
        if (m_Enabled)
        {
            // The flag is set before the call, so a nested UpdateManagerState sees the new state
            // and does not add twice.
            m_IsAdded = true;
            AddToManager();
        }
        else
        {
            m_IsAdded = false;
            RemoveFromManager();
        }
        return;
    }
    if (!m_IsAdded)
        return;
    m_IsAdded = false;
    RemoveFromManager();
}

void Behaviour::AwakeAfterLoad(int mode)
{
    Kovex::Component::AwakeAfterLoad(mode);
    UpdateManagerState(IsGameObjectActive());
}

// Removes without asking whether the GameObject is active; m_Enabled stays set, so a later
// AwakeAfterLoad on an active object adds the behaviour again.
void Behaviour::Deactivate(int mode)
{
    Kovex::Component::Deactivate(mode);
    if (!m_IsAdded)
        return;
    m_IsAdded = false;
    RemoveFromManager();
}

template <class TransferFunction>
void Behaviour::Transfer(TransferFunction& transfer)
{
    Kovex::Component::Transfer(transfer);
    transfer.Transfer(m_Enabled, KOVEX_COMMON_STRING("m_Enabled"), 0x101);
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Behaviour)
INSTANTIATE_OBJECT_TRANSFER(Behaviour)

namespace
{
BaseBehaviourManager* g_Managers[4];
}

void Behaviour::InitializeClass()
{
    // Slot 0 stands for all four, which are only ever created and deleted as a group.
    if (g_Managers[0] != nullptr)
        return;
    g_Managers[0] = new BehaviourManager();
    g_Managers[1] = new FixedBehaviourManager();
    g_Managers[2] = new LateBehaviourManager();
    g_Managers[3] = new UpdateManager();
}

void Behaviour::CleanupClass()
{
    for (BaseBehaviourManager*& manager : g_Managers)
    {
        delete manager;
        manager = nullptr;
    }
}

BehaviourManager& GetBehaviourManager()
{
    Behaviour::InitializeClass();
    return *static_cast<BehaviourManager*>(g_Managers[0]);
}

FixedBehaviourManager& GetFixedBehaviourManager()
{
    Behaviour::InitializeClass();
    return *static_cast<FixedBehaviourManager*>(g_Managers[1]);
}

LateBehaviourManager& GetLateBehaviourManager()
{
    Behaviour::InitializeClass();
    return *static_cast<LateBehaviourManager*>(g_Managers[2]);
}

UpdateManager& GetUpdateManager()
{
    Behaviour::InitializeClass();
    return *static_cast<UpdateManager*>(g_Managers[3]);
}
