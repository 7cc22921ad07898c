// The view's identity, lists, scopes, state messages and the entry of
// remote procedure calls.
#include "Runtime/Networking/Legacy/NetworkView.h"

#include <algorithm>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Modules/AnimationStateNetworkProvider.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Core/Modules/PhysicsModuleInterface.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/Networking/Legacy/NetworkStatePacker.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/MonoBehaviour.h"

using netkit::BitStream;
using netkit::SystemAddress;

namespace
{
NetworkScriptHooks g_ScriptHooks;

constexpr float kPositionDelta = 0.00001f;
constexpr float kRotationDelta = 0.0001f;
constexpr float kScaleDelta = 0.00001f;
constexpr float kAnimationDelta = 0.01f;
constexpr float kVelocityDelta = 0.00001f;
} // namespace

void SetNetworkScriptHooks(const NetworkScriptHooks& hooks)
{
    g_ScriptHooks = hooks;
}

const NetworkScriptHooks& GetNetworkScriptHooks()
{
    return g_ScriptHooks;
}

NetworkView::NetworkView(MemLabel label) : Behaviour(label) {}

NetworkView::~NetworkView()
{
    if (NetworkManager* manager = GetManager())
    {
        manager->RemoveFromViewLists(*this);
        manager->RemoveFromAllViews(*this);
    }
}

template <class TransferFunction>
void NetworkView::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    TRANSFER(m_StateSynchronization);
    transfer.Align();
    TRANSFER(m_Observed);
    transfer.Transfer(m_ViewID, "m_ViewID");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(NetworkView)

NetworkManager* NetworkView::GetManager() const
{
    return m_Manager ? m_Manager : GetNetworkManagerPtr();
}

void NetworkView::SetManager(NetworkManager* manager)
{
    NetworkManager* old = GetManager();
    bool inState = m_InStateList, inAll = m_InAllViews;
    if (old)
    {
        old->RemoveFromViewLists(*this);
        old->RemoveFromAllViews(*this);
    }
    m_InStateList = m_InAllViews = false;
    m_Manager = manager;
    NetworkManager* now = GetManager();
    if (!now)
        return;
    if (inAll || GetGameObjectPtr())
    {
        now->AddView(*this);
        m_InAllViews = true;
    }
    if (inState || IsAddedToManager())
        AddToManager();
}

void NetworkView::CleanupBeforeDestroy()
{
    if (NetworkManager* manager = GetManager())
    {
        manager->RemoveFromViewLists(*this);
        manager->RemoveFromAllViews(*this);
    }
    m_InStateList = m_InAllViews = false;
    Behaviour::CleanupBeforeDestroy();
}

void NetworkView::AwakeAfterLoad(int mode)
{
    Behaviour::AwakeAfterLoad(mode);
    NetworkManager* manager = GetManager();
    if (!manager)
        return;
    manager->AddView(*this);
    m_InAllViews = true;
    if ((mode & 1) && m_ViewID.IsSceneID())
        m_ViewID.m_LevelPrefix = uint32_t(manager->GetLevelPrefix());
}

void NetworkView::Reset()
{
    Behaviour::Reset();
    if (!static_cast<Kovex::Component*>(m_Observed))
        m_Observed = PPtr<Kovex::Component>(GetGameObjectPtr() ? GetGameObject().GetTransform() : nullptr);
}

void NetworkView::AddToManager()
{
    NetworkManager* manager = GetManager();
    if (!manager)
        return;
    if (m_StateSynchronization != kSyncOff)
        manager->AddSynchronizedView(*this);
    else
        manager->AddUnsynchronizedView(*this);
    m_InStateList = true;
}

void NetworkView::RemoveFromManager()
{
    if (NetworkManager* manager = GetManager())
        manager->RemoveFromViewLists(*this);
    m_InStateList = false;
}

void NetworkView::SetGroup(int group)
{
    m_Group = group;
}

void NetworkView::SetStateSynchronization(int mode)
{
    m_StateSynchronization = mode;
    if (m_InStateList)
        AddToManager();
}

Kovex::Component* NetworkView::GetObserved() const
{
    return m_Observed;
}

void NetworkView::SetObserved(Kovex::Component* component)
{
    m_Observed = PPtr<Kovex::Component>(component);
}

void NetworkView::SetViewID(const NetworkViewID& viewID)
{
    NetworkManager* manager = GetManager();
    if (!manager)
    {
        m_ViewID = viewID;
        return;
    }
    manager->LogFull(GetInstanceID(), "Assigning a view ID: old view ID '%s', new view ID '%s'\n",
                     m_ViewID.ToString().c_str(), viewID.ToString().c_str());
    int owner = manager->OwnerOfViewID(viewID);
    if (owner == manager->OwnPlayerIndex())
        m_OwnerAddress = manager->LocalAddress();
    else if (manager->IsServer())
        m_OwnerAddress = manager->AddressOfPlayer(owner);
    else
        m_OwnerAddress.binaryAddress = 0;
    m_Scope.resize(size_t(manager->InitIndexCount()), true);
    m_ViewID = viewID;
}

// Scopes ----------------------------------------------------------------------

void NetworkView::SetScope(int index, bool inScope)
{
    if (index < 0)
        return;
    NetworkManager* manager = GetManager();
    bool grown = size_t(index) >= m_Scope.size();
    if (grown)
        m_Scope.resize(size_t(index) + 1, false);
    m_Scope[size_t(index)] = inScope;
    if (manager)
        manager->LogInfo(GetInstanceID(),
                         grown ? "New scope index %d is now %s scope for %s" : "Scope index %d is now %s scope for %s",
                         index, inScope ? "in" : "out of", m_ViewID.ToString().c_str());
}

bool NetworkView::CheckScope(int index)
{
    if (index < 0)
        return false;
    if (size_t(index) >= m_Scope.size())
    {
        SetScope(index, true);
        return true;
    }
    return m_Scope[size_t(index)];
}

void NetworkView::SetInitialStateSent(int index, bool sent)
{
    if (index < 0)
        return;
    if (size_t(index) >= m_InitialStateSent.size())
    {
        if (!sent)
            return;
        m_InitialStateSent.resize(size_t(index) + 1, false);
        m_InitialStateSent[size_t(index)] = true;
        return;
    }
    if (NetworkManager* manager = GetManager())
        manager->LogInfo(GetInstanceID(), "Initial state being sent to index %d", index);
    m_InitialStateSent[size_t(index)] = sent;
}

void NetworkView::ClearInitialState()
{
    m_InitialStateSent.clear();
    m_OwnerAddress = SystemAddress(0, 0);
}

void NetworkView::NewPlayerIndex(int index, bool grown)
{
    if (index < 0)
        return;
    if (!grown && size_t(index) < m_InitialStateSent.size())
        m_InitialStateSent[size_t(index)] = false;
    if (size_t(index) >= m_Scope.size())
        m_Scope.resize(size_t(index) + 1, true);
    m_Scope[size_t(index)] = true;
}

void NetworkView::ResetConnectionState()
{
    ClearInitialState();
    m_Scope.clear();
    m_LastSentState.clear();
    m_LastReceivedState.clear();
    m_InitialStateReceived = false;
}

// State ------------------------------------------------------------------------

bool NetworkView::Pack(NetworkStatePacker& packer, const NetworkMessageInfo& info, bool reading)
{
    Kovex::Component* observed = m_Observed;
    NetworkManager* manager = GetManager();
    if (!observed)
    {
        if (reading)
            WarningStringObject("Receiving state for an object whose network view exists but the observed object no "
                                "longer exists",
                                this);
        return false;
    }
    if (observed->GetClassID() == kClassRigidbody)
    {
        // The body's pose and velocities, from and back to the physics module.
        IPhysics* physics = GetIPhysics();
        RigidbodyState state;
        if (!physics || !physics->GetRigidbodyState(*observed, state))
            return false;
        packer.Serialize(state.position, kPositionDelta);
        packer.Serialize(state.rotation, kRotationDelta);
        packer.Serialize(state.velocity, kVelocityDelta);
        packer.Serialize(state.angularVelocity, kVelocityDelta);
        if (reading)
            physics->SetRigidbodyState(*observed, state);
        return packer.HasChanged();
    }
    if (Transform* transform = dynamic_cast<Transform*>(observed))
    {
        Vector3f position = transform->GetLocalPosition();
        Quaternionf rotation = transform->GetLocalRotation();
        Vector3f scale = transform->GetLocalScale();
        packer.Serialize(position, kPositionDelta);
        packer.Serialize(rotation, kRotationDelta);
        packer.Serialize(scale, kScaleDelta);
        if (reading)
            transform->SetLocalTRS(position, rotation, scale);
        return packer.HasChanged();
    }
    if (observed->GetClassID() == kClassAnimation)
    {
        // Each state's enabled flag, weight and time, in the provider's order.
        IAnimationStateNetworkProvider* provider = GetAnimationStateNetworkProvider();
        if (!provider)
            return false;
        std::vector<AnimationStateRecord> states(size_t(std::max(provider->GetStateCount(*observed), 0)));
        const int32_t count = int32_t(states.size());
        provider->WriteStates(*observed, states.data(), count);
        for (AnimationStateRecord& state : states)
        {
            packer.Serialize(state.enabled);
            packer.Serialize(state.weight, kAnimationDelta);
            packer.Serialize(state.time, kAnimationDelta);
        }
        if (reading)
            provider->ReadStates(*observed, states.data(), count);
        return packer.HasChanged();
    }
    if (MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(observed))
    {
        if (behaviour->GetGameObjectPtr() && behaviour->GetGameObject().IsActive() && g_ScriptHooks.serializeState)
            g_ScriptHooks.serializeState(*behaviour, packer, info);
        return packer.HasChanged();
    }
    if (manager)
    {
        if (reading)
            manager->LogError(GetInstanceID(), "Network View synchronization error. Received packet but the observed "
                                               "class is not supported as a synchronization type");
        else
            manager->LogError(GetInstanceID(),
                              "Network View synchronization of  %s is not supported. Pack the state manually from a "
                              "script.",
                              observed->GetClassName());
    }
    return false;
}

bool NetworkView::BuildState(BitStream& out, uint8_t identifier, std::vector<uint8_t>& newState, bool delta,
                             const std::vector<uint8_t>* previous)
{
    NetworkManager* manager = GetManager();
    if (manager->IsProxyEnabled() && manager->IsClient())
        out.Write(uint8_t(kMsgProxyClientState));
    out.Write(uint8_t(netkit::ID_TIMESTAMP));
    out.Write(uint64_t(manager->GetTime()));
    out.Write(identifier);
    m_ViewID.Write(out);
    NetworkMessageInfo info;
    info.viewID = m_ViewID;
    if (delta)
    {
        NetworkStatePacker packer(out, &newState, previous && !previous->empty() ? previous->data() : nullptr,
                                  previous ? int(previous->size()) : 0, false);
        return Pack(packer, info, false);
    }
    NetworkStatePacker packer(out, false);
    return Pack(packer, info, false);
}

bool NetworkView::SendTo(const ConnectedPlayer& player, BitStream& message, netkit::PacketReliability reliability,
                         bool initial)
{
    NetworkManager* manager = GetManager();
    netkit::RakPeerInterface& peer = manager->GetPeer();
    if (player.relayed)
    {
        BitStream relay;
        relay.Write(uint8_t(kMsgProxyRelay));
        relay.Write(player.address);
        relay.WriteBits(message.GetData(), message.GetNumberOfBitsUsed(), false);
        manager->LogFull(GetInstanceID(),
                         initial ? "Sending initial state relay message through proxy, destination is %s"
                                 : "Sending state update relay message through proxy, destination is %s",
                         player.address.ToString().c_str());
        if (!peer.Send(relay, netkit::kHighPriority, reliability, 0, manager->GetProxyAddress()))
        {
            manager->LogError(GetInstanceID(), initial ? "Failed to send relayed initial update"
                                                       : "Failed to send relayed state update");
            return false;
        }
        return true;
    }
    if (!peer.Send(message, netkit::kHighPriority, reliability, 0, player.address))
    {
        manager->LogError(GetInstanceID(), initial ? "Failed to send initial update" : "Failed to send state update");
        return false;
    }
    return true;
}

void NetworkView::SendState(const SystemAddress& address, bool broadcast)
{
    NetworkManager* manager = GetManager();
    if (!manager)
        return;
    std::vector<ConnectedPlayer> players = manager->GetPlayers();
    std::vector<ConnectedPlayer> updates, initials;
    for (const ConnectedPlayer& player : players)
    {
        bool candidate;
        if (manager->IsClient())
            candidate = true;
        else
            candidate = (broadcast ? player.address != address : player.address == address) && m_Group >= 0 &&
                        m_Group <= 31 && (player.sendGroups & (1u << m_Group));
        if (!candidate || player.removed || !CheckScope(player.initIndex))
            continue;
        bool sent =
            size_t(player.initIndex) < m_InitialStateSent.size() && m_InitialStateSent[size_t(player.initIndex)];
        (sent ? updates : initials).push_back(player);
        SetInitialStateSent(player.initIndex, true);
    }
    bool reliable = m_StateSynchronization == kReliableDeltaCompressed;
    netkit::PacketReliability reliability = reliable ? netkit::kReliableOrdered : netkit::kUnreliableSequenced;
    if (!updates.empty())
    {
        BitStream message;
        std::vector<uint8_t> newState;
        bool changed = BuildState(message, kMsgStateUpdate, newState, reliable, &m_LastSentState);
        if (changed)
        {
            for (const ConnectedPlayer& player : updates)
                SendTo(player, message, reliability, false);
            manager->LogFull(GetInstanceID(), "Sending generic state update, broadcast %s, view ID '%s'\n",
                             broadcast ? "on" : "off", m_ViewID.ToString().c_str());
            if (reliable)
                m_LastSentState.swap(newState);
        }
    }
    if (!initials.empty())
    {
        BitStream message;
        std::vector<uint8_t> newState;
        std::vector<uint8_t> empty;
        BuildState(message, kMsgStateInitial, newState, reliable, &empty);
        for (const ConnectedPlayer& player : initials)
            SendTo(player, message, netkit::kReliableOrdered, true);
        manager->LogFull(GetInstanceID(), "Sending generic initial state update, broadcast %s, view ID '%s'\n",
                         broadcast ? "on" : "off", m_ViewID.ToString().c_str());
        if (reliable)
            m_LastSentState.swap(newState);
    }
}

void NetworkView::SendStateToEveryoneButOwner()
{
    SendState(m_OwnerAddress, true);
}

void NetworkView::ReceiveState(BitStream& stream, const NetworkMessageInfo& info, uint8_t identifier)
{
    NetworkManager* manager = GetManager();
    if (!manager)
        return;
    bool reliable = m_StateSynchronization == kReliableDeltaCompressed;
    if (identifier == kMsgStateInitial)
    {
        m_InitialStateReceived = true;
        m_LastReceivedState.clear();
    }
    else if (reliable && !m_InitialStateReceived)
    {
        manager->LogError(GetInstanceID(),
                          "Received state update for view ID %s but no initial state has ever been sent. Ignoring "
                          "message.\n",
                          m_ViewID.ToString().c_str());
        return;
    }
    if (reliable)
    {
        std::vector<uint8_t> newState;
        NetworkStatePacker packer(stream, &newState, m_LastReceivedState.empty() ? nullptr : m_LastReceivedState.data(),
                                  int(m_LastReceivedState.size()), true);
        Pack(packer, info, true);
        m_LastReceivedState.swap(newState);
    }
    else
    {
        NetworkStatePacker packer(stream, true);
        Pack(packer, info, true);
    }
    manager->LogFull(GetInstanceID(), "Received state update for view ID %s\n", m_ViewID.ToString().c_str());
}

// Remote procedure calls -----------------------------------------------------

void NetworkView::ReceiveRPC(NetworkManager& manager, netkit::RPCParameters& parameters)
{
    BitStream stream;
    stream.WriteBits(parameters.input, parameters.numberOfBitsOfData, false);
    NetworkViewID viewID;
    uint64_t mode = 0;
    if (!viewID.Read(stream) || !stream.ReadBitsValue(mode, 3))
    {
        manager.LogError(0, "Malformed RPC '%s' from %s ignored.", parameters.functionName,
                         parameters.sender.ToString().c_str());
        return;
    }
    manager.LogFull(0, "Received RPC '%s'- mode %d - sender %s", parameters.functionName, int(mode & 3),
                    parameters.sender.ToString().c_str());
    if ((mode & 3) == 3)
    {
        bool hasTarget = false;
        if (!stream.ReadBit(hasTarget))
        {
            manager.LogError(0, "Malformed RPC '%s' from %s ignored.", parameters.functionName,
                             parameters.sender.ToString().c_str());
            return;
        }
        if (hasTarget)
        {
            int32_t target = 0;
            if (!stream.Read(target))
            {
                manager.LogError(0, "Malformed RPC '%s' from %s ignored.", parameters.functionName,
                                 parameters.sender.ToString().c_str());
                return;
            }
            // Only a player may have the server pass a call on.
            if (manager.PlayerIndexForAddress(parameters.sender) == -1)
            {
                manager.LogError(0, "RPC '%s' from %s for player %d not forwarded: the sender is not a player.",
                                 parameters.functionName, parameters.sender.ToString().c_str(), int(target));
                return;
            }
            BitStream forward;
            viewID.Write(forward);
            forward.WriteBitsValue(mode, 3);
            forward.WriteBit(false);
            forward.Write(stream);
            manager.SendRPCToPlayer(parameters.functionName, forward, target);
            return;
        }
    }
    size_t arguments = stream.GetReadOffset();
    NetworkView* view = manager.FindNetworkView(viewID);
    if (!view)
    {
        manager.LogError(0, "Could't invoke RPC function '%s' because the networkView '%s' doesn't exist",
                         parameters.functionName, viewID.ToString().c_str());
        return;
    }
    if (!manager.IsReceivingFrom(parameters.sender, view->GetGroup()))
    {
        manager.LogInfo(view->GetInstanceID(), "RPC %s is ignored since the group of the network view is disabled.",
                        parameters.functionName);
        return;
    }
    stream.ResetReadPointer();
    manager.RelayRPC(parameters.functionName, int(mode), viewID, view->GetGroup(), parameters.remoteTimestamp,
                     parameters.sender, stream);
    stream.SetReadOffset(arguments);
    NetworkMessageInfo info;
    info.timeStamp = double(parameters.remoteTimestamp) / 1000.0;
    info.sender = manager.PlayerIndexForAddress(parameters.sender);
    info.viewID = viewID;
    view->InvokeRPC(parameters.functionName, stream, info);
}

void NetworkView::InvokeRPC(const char* name, BitStream& stream, const NetworkMessageInfo& info)
{
    NetworkManager* manager = GetManager();
    Kovex::GameObject* gameObject = GetGameObjectPtr();
    if (!gameObject || !manager)
        return;
    size_t arguments = stream.GetReadOffset();
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        if (gameObject->GetComponentClassIDAtIndex(i) != kClassMonoBehaviour)
            continue;
        MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(&gameObject->GetComponentAtIndex(i));
        if (!behaviour)
        {
            manager->LogError(GetInstanceID(), "RPC call failed because the observed object is not a script.");
            return;
        }
        if (!g_ScriptHooks.invokeRPC)
            continue;
        stream.SetReadOffset(arguments);
        NetworkRPCInvokeResult result = g_ScriptHooks.invokeRPC(*behaviour, name, stream, info);
        if (result == kRPCInvoked || result == kRPCStop)
            return;
    }
    manager->LogError(GetInstanceID(),
                      "RPC call failed because the function '%s' does not exist in any script attached to'%s'", name,
                      gameObject->GetName());
}

bool NetworkView::RPC(const char* name, int mode, int target, const BitStream* arguments)
{
    NetworkManager* manager = GetManager();
    if (!manager)
        return false;
    BitStream payload;
    if (!m_ViewID.Write(payload))
    {
        manager->LogError(GetInstanceID(), "Can't send RPC function '%s' for view ID '%s'", name,
                          m_ViewID.ToString().c_str());
        return false;
    }
    payload.WriteBitsValue(uint64_t(mode & 7), 3);
    bool forward = (mode & 3) == 3 && manager->IsClient() && target != manager->GetViewIDAllocator().GetServerPlayer();
    if ((mode & 3) == 3)
    {
        payload.WriteBit(forward);
        if (forward)
            payload.Write(int32_t(target));
    }
    size_t argumentStart = payload.GetNumberOfBitsUsed();
    if (arguments)
    {
        BitStream copy = *arguments;
        copy.ResetReadPointer();
        payload.Write(copy);
    }
    bool sent = manager->SendScriptRPC(name, *this, mode, target, payload);
    // "All" and calls to this peer itself also run here.
    bool local = (mode & 3) == 2 || ((mode & 3) == 3 && target == manager->OwnPlayerIndex()) ||
                 ((mode & 3) == 0 && manager->IsServer());
    if (local)
    {
        payload.SetReadOffset(argumentStart);
        NetworkMessageInfo info;
        info.timeStamp = double(manager->GetTime()) / 1000.0;
        info.sender = manager->OwnPlayerIndex();
        info.viewID = m_ViewID;
        InvokeRPC(name, payload, info);
    }
    return sent;
}
