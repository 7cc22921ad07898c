// Remote procedure calls: relaying, forwarding, the buffer for late
// joiners and its removal; the internal calls that move view-ID batches and
// create and destroy objects over the network.
#include <algorithm>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/Networking/Legacy/NetworkView.h"
#include "Runtime/Objects/Creation/ScriptedCreation.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Lifecycle/CloneObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/MonoBehaviour.h"

using netkit::BitStream;
using netkit::RPCParameters;
using netkit::SystemAddress;

namespace
{

constexpr const char* kRPCInstantiate = "__RPCNetworkInstantiate";
constexpr const char* kRPCReceiveViewIDBatch = "__RPCReceiveViewIDBatch";
constexpr const char* kRPCRequestViewIDBatch = "__RPCRequestViewIDBatch";
constexpr const char* kRPCDestroy = "__RPCNetworkDestroy";
// A compact view ID takes at least this many bits.
constexpr size_t kMinViewIDBits = 16;

BitStream PayloadOf(const RPCParameters& parameters)
{
    // Only the call's bits count, not the padding of its last byte.
    BitStream exact;
    exact.WriteBits(parameters.input, parameters.numberOfBitsOfData, false);
    return exact;
}

// Depth first from the root: each game object's components in order, then
// its children.
template <class Visit>
void WalkHierarchy(Transform& transform, Visit&& visit)
{
    Kovex::GameObject& gameObject = transform.GetGameObject();
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (!visit(gameObject.GetComponentAtIndex(i)))
            return;
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        WalkHierarchy(transform.GetChild(i), visit);
}

Transform* RootTransformOf(Object* object)
{
    if (Kovex::GameObject* gameObject = dynamic_cast<Kovex::GameObject*>(object))
        return dynamic_cast<Transform*>(gameObject->GetTransform());
    if (Kovex::Component* component = dynamic_cast<Kovex::Component*>(object))
        if (component->GetGameObjectPtr())
            return dynamic_cast<Transform*>(component->GetGameObject().GetTransform());
    return nullptr;
}

} // namespace

void NetworkManager::RegisterInternalRPCs()
{
    m_Peer->RegisterAsRemoteProcedureCall(kRPCInstantiate, [this](RPCParameters& p) { OnRPCInstantiate(p); });
    m_Peer->RegisterAsRemoteProcedureCall(kRPCReceiveViewIDBatch,
                                          [this](RPCParameters& p) { OnRPCReceiveViewIDBatch(p); });
    m_Peer->RegisterAsRemoteProcedureCall(kRPCRequestViewIDBatch,
                                          [this](RPCParameters& p) { OnRPCRequestViewIDBatch(p); });
    m_Peer->RegisterAsRemoteProcedureCall(kRPCDestroy, [this](RPCParameters& p) { OnRPCDestroy(p); });
}

void NetworkManager::RegisterRPCName(const char* name)
{
    if (!name || !*name)
        return;
    m_Peer->RegisterAsRemoteProcedureCall(name, [this](RPCParameters& p) { NetworkView::ReceiveRPC(*this, p); });
}

void NetworkManager::RelayRPC(const char* name, int mode, const NetworkViewID& viewID, int group, uint64_t timestamp,
                              const SystemAddress& sender, BitStream& stream)
{
    LogFull(0, "Relay RPC - name: %s - mode %d - sender %s", name, mode & 3, sender.ToString().c_str());
    if (!IsServer())
        return;
    if ((mode & 3) == 1 || (mode & 3) == 2)
        SendRPCToPlayers(name, stream, netkit::kHighPriority, sender, timestamp ? &timestamp : nullptr, group);
    if (mode & 4)
        BufferRPC(name, PlayerIndexForAddress(sender), viewID, group, stream);
}

void NetworkManager::SendRPCToPlayers(const char* name, BitStream& stream, netkit::PacketPriority priority,
                                      const SystemAddress& except, const uint64_t* timestamp, int group)
{
    for (size_t i = 0; i < m_Players.size(); ++i)
    {
        ConnectedPlayer player = m_Players[i];
        if (player.address == except || player.removed)
            continue;
        if (group < 0 || group > 31 || !(player.sendGroups & (1u << group)))
            continue;
        if (player.relayed)
        {
            if (!m_Peer->RPCThroughRelay(name, &stream, priority, netkit::kReliableOrdered, 0, m_ProxyAddress,
                                         player.address, timestamp))
                LogError(0, "Couldn't send RPC function '%s' through proxy\n", name);
        }
        else if (!m_Peer->RPC(name, &stream, priority, netkit::kReliableOrdered, 0, player.address, false, timestamp))
            LogError(0, "Couldn't send RPC function '%s'\n", name);
    }
}

void NetworkManager::SendRPCToPlayer(const char* name, BitStream& stream, int playerIndex)
{
    ConnectedPlayer* player = FindPlayer(playerIndex);
    if (!player)
    {
        LogError(0, "Couldn't relay RPC call '%s' because the player %d is not connected", name, playerIndex);
        return;
    }
    uint64_t now = GetTime();
    bool sent;
    if (player->relayed)
    {
        LogFull(0, "Server sending proxied relay specific target RPC '%s' to %s", name,
                player->address.ToString().c_str());
        sent = m_Peer->RPCThroughRelay(name, &stream, netkit::kHighPriority, netkit::kReliableOrdered, 0,
                                       m_ProxyAddress, player->address, &now);
    }
    else
        sent = m_Peer->RPC(name, &stream, netkit::kHighPriority, netkit::kReliableOrdered, 0, player->address, false,
                           &now);
    if (!sent)
        LogError(0, "Couldn't relay RPC call '%s'", name);
}

void NetworkManager::BufferRPC(const char* name, int playerIndex, const NetworkViewID& viewID, int group,
                               BitStream& stream)
{
    BufferedRPC entry;
    entry.name = name;
    entry.player = playerIndex;
    entry.viewID = viewID;
    entry.group = group;
    entry.stream.reset(new BitStream(stream.GetData(), stream.GetNumberOfBytesUsed()));
    m_RPCBuffer.push_back(std::move(entry));
    LogInfo(0, "Added RPC '%s' to buffer.", name);
}

void NetworkManager::SendBufferedRPCs(const ConnectedPlayer& player)
{
    uint64_t now = GetTime();
    for (BufferedRPC& entry : m_RPCBuffer)
    {
        if (player.relayed)
        {
            if (!m_Peer->RPCThroughRelay(entry.name.c_str(), entry.stream.get(), netkit::kHighPriority,
                                         netkit::kReliableOrdered, 0, m_ProxyAddress, player.address, &now))
                LogError(0, "Couldn't send buffered RPCs to proxied client");
        }
        else if (!m_Peer->RPC(entry.name.c_str(), entry.stream.get(), netkit::kHighPriority, netkit::kReliableOrdered,
                              0, player.address, false, &now))
            LogError(0, "Couldn't send buffered RPCs to client");
    }
}

void NetworkManager::RemoveBufferedRPCs(int playerIndex, const NetworkViewID& viewID, uint32_t groupMask)
{
    if (IsClient())
    {
        m_Scratch.Reset();
        m_Scratch.Write(uint8_t(kMsgRemoveRPCs));
        m_Scratch.Write(int32_t(playerIndex));
        viewID.Write(m_Scratch);
        m_Scratch.Write(groupMask);
        if (m_Peer->Send(m_Scratch, netkit::kHighPriority, netkit::kReliableOrdered, 0, m_ServerAddress))
            LogInfo(0, "Sent remove RPCs player command to server");
        else
            LogError(0, "Failed to send remove RPCs command to network");
        return;
    }
    int removed = 0;
    for (auto entry = m_RPCBuffer.begin(); entry != m_RPCBuffer.end();)
    {
        bool inGroup = entry->group >= 0 && entry->group <= 31 && (groupMask & (1u << entry->group));
        bool viewMatches = viewID.IsUnassigned() || entry->viewID == viewID;
        bool playerMatches = playerIndex == -1 || entry->player == playerIndex;
        if (inGroup && viewMatches && playerMatches)
        {
            LogInfo(0, "RPC %s with %s, player ID %d and group %d, removed from RPC buffer.", entry->name.c_str(),
                    entry->viewID.ToString().c_str(), entry->player, entry->group);
            entry = m_RPCBuffer.erase(entry);
            ++removed;
        }
        else
            ++entry;
    }
    LogInfo(0, "%d RPC function were removed with RemoveRPC", removed);
}

void NetworkManager::ReceiveRemoveRPCsRequest(netkit::Packet& packet)
{
    if (!IsServer())
    {
        LogError(0, "Request to remove buffered RPCs from %s ignored: this peer is not a server.",
                 packet.systemAddress.ToString().c_str());
        return;
    }
    m_Scratch.SetData(packet.data, packet.length);
    m_Scratch.IgnoreBits(8);
    int32_t playerIndex = 0;
    uint32_t mask = 0;
    NetworkViewID viewID;
    if (!m_Scratch.Read(playerIndex) || !viewID.Read(m_Scratch) || !m_Scratch.Read(mask))
    {
        LogError(0, "Malformed request to remove buffered RPCs from %s ignored.",
                 packet.systemAddress.ToString().c_str());
        return;
    }
    // A client removes only what is its own: the calls it sent, or the
    // calls of a view it owns.
    int sender = PlayerIndexForAddress(packet.systemAddress);
    bool ownCalls = sender != -1 && playerIndex == sender;
    bool ownView = sender != -1 && !viewID.IsUnassigned() && OwnerOfViewID(viewID) == sender;
    if (!ownCalls && !ownView)
    {
        LogError(0,
                 "Request from %s to remove buffered RPCs of player %d and view '%s' refused: a client may remove "
                 "only its own calls or those of its own views.",
                 packet.systemAddress.ToString().c_str(), int(playerIndex), viewID.ToString().c_str());
        return;
    }
    RemoveBufferedRPCs(playerIndex, viewID, mask);
}

bool NetworkManager::SendScriptRPC(const char* name, NetworkView& view, int mode, int targetPlayer, BitStream& payload)
{
    uint64_t now = GetTime();
    int group = view.GetGroup();
    if (IsClient())
    {
        if (!m_Peer->RPC(name, &payload, netkit::kHighPriority, netkit::kReliableOrdered, 0, m_ServerAddress, false,
                         &now))
        {
            LogError(view.GetInstanceID(), "Couldn't send RPC function '%s'\n", name);
            return false;
        }
        return true;
    }
    if (!IsServer())
    {
        LogError(view.GetInstanceID(), "Can't send RPC function '%s' since no connection was started.", name);
        return false;
    }
    switch (mode & 3)
    {
    case 1:
    case 2:
        SendRPCToPlayers(name, payload, netkit::kHighPriority, netkit::kUnassignedSystemAddress, &now, group);
        break;
    case 3:
        if (targetPlayer != m_OwnPlayerIndex)
            SendRPCToPlayer(name, payload, targetPlayer);
        break;
    default:
        break;
    }
    if (mode & 4)
        BufferRPC(name, m_OwnPlayerIndex, view.GetViewID(), group, payload);
    return true;
}

// View IDs ---------------------------------------------------------------------

NetworkViewID NetworkManager::AllocateViewID()
{
    if (IsServer())
    {
        // The server's own IDs come from batches it gives itself.
        NetworkViewID id = m_ServerIDs.AllocateViewID();
        if (id.IsUnassigned())
        {
            m_ServerIDs.Initialize(m_ViewIDAllocator.GetBatchSize(), m_MinimumViewIDs, m_OwnPlayerIndex,
                                   m_OwnPlayerIndex);
            m_ServerIDs.FeedBatch(m_ViewIDAllocator.AllocateBatch(m_OwnPlayerIndex));
            id = m_ServerIDs.AllocateViewID();
        }
        return id;
    }
    NetworkViewID id = m_ViewIDAllocator.AllocateViewID();
    if (IsClient() && m_ViewIDAllocator.AvailableIDCount() < m_MinimumViewIDs &&
        m_ViewIDAllocator.RequestsOutstanding() == 0)
    {
        if (m_Peer->RPC(kRPCRequestViewIDBatch, nullptr, netkit::kHighPriority, netkit::kReliableOrdered, 0,
                        m_ServerAddress, false, nullptr))
            ++m_ViewIDAllocator.RequestsOutstanding();
    }
    if (id.IsUnassigned())
        LogError(0, "No more view IDs are available; wait for the server to send a further batch.");
    return id;
}

void NetworkManager::OnRPCRequestViewIDBatch(RPCParameters& parameters)
{
    if (!IsServer())
        return;
    int player = PlayerIndexForAddress(parameters.sender);
    if (player == -1)
    {
        LogError(0, "Failed to send RPC batch to because he is not in the player list!");
        return;
    }
    // Each request allocates: a player gets a bounded number of batches.
    int owned = m_ViewIDAllocator.BatchCountOf(player);
    if (owned >= m_MaxBatchesPerPlayer)
    {
        LogError(0, "View ID batch request from player %d refused: it already owns %d batches.", player, owned);
        return;
    }
    int batch = m_ViewIDAllocator.AllocateBatch(player);
    BitStream payload;
    payload.Write(int32_t(batch));
    if (m_Peer->RPC(kRPCReceiveViewIDBatch, &payload, netkit::kHighPriority, netkit::kReliableOrdered, 0,
                    parameters.sender, false, nullptr))
        LogFull(0, "Sent batch %d of size %d to %d\n", batch, m_ViewIDAllocator.GetBatchSize(), player);
    else
        LogError(0, "Failed to send RPC batch to client!");
}

void NetworkManager::OnRPCReceiveViewIDBatch(RPCParameters& parameters)
{
    BitStream payload = PayloadOf(parameters);
    int32_t batch = 0;
    if (!payload.Read(batch) || parameters.sender != m_ServerAddress || IsServer())
    {
        LogError(0, "Failed receiving RPC batch index");
        return;
    }
    m_ViewIDAllocator.FeedBatch(batch);
    if (m_ViewIDAllocator.RequestsOutstanding() > 0)
        --m_ViewIDAllocator.RequestsOutstanding();
}

// Instantiation and destruction --------------------------------------------------

void NetworkManager::OnRPCInstantiate(RPCParameters& parameters)
{
    BitStream payload = PayloadOf(parameters);
    int32_t group = 0;
    if (!payload.Read(group) || !IsReceivingFrom(parameters.sender, group))
    {
        LogInfo(0, "Network.Instantiate was ignored since the group of the network view is disabled.");
        return;
    }
    payload.ResetReadPointer();
    bool malformed = false;
    InstantiateFromNetwork(payload, parameters.sender, parameters.remoteTimestamp, &malformed);
    // A message this peer could not read goes no further.
    if (malformed)
        return;
    payload.ResetReadPointer();
    RelayRPC(parameters.functionName, 6, NetworkViewID(), group, parameters.remoteTimestamp, parameters.sender,
             payload);
}

bool NetworkManager::SenderMayUseViewIDs(const SystemAddress& sender, const std::vector<NetworkViewID>& ids)
{
    if (sender == m_Peer->GetInternalID())
        return true;
    // On a client everything comes through the server.
    if (!IsServer())
        return sender == (m_ProxyEnabled ? m_ProxyAddress : m_ServerAddress);
    // On the server a client creates views only with IDs of its own batches.
    int player = PlayerIndexForAddress(sender);
    if (player == -1)
        return false;
    for (const NetworkViewID& id : ids)
        if (id.IsSceneID() || OwnerOfViewID(id) != player)
            return false;
    return true;
}

Object* NetworkManager::InstantiateFromNetwork(BitStream& stream, const SystemAddress& sender, uint64_t timestamp,
                                               bool* malformed)
{
    if (malformed)
        *malformed = true;
    int32_t group = 0;
    NetworkAssetGUID guid;
    uint8_t componentIndex = 0;
    Vector3f position;
    Quaternionf rotation;
    int32_t count = 0;
    bool ok = stream.Read(group);
    for (uint32_t& word : guid.data)
        ok = ok && stream.Read(word);
    ok = ok && stream.Read(componentIndex) && stream.Read(position.x) && stream.Read(position.y) &&
         stream.Read(position.z) && stream.Read(rotation.x) && stream.Read(rotation.y) && stream.Read(rotation.z) &&
         stream.Read(rotation.w) && stream.Read(count);
    if (!ok)
    {
        LogError(0, "Network.Instantiate received a malformed message from %s", sender.ToString().c_str());
        return nullptr;
    }
    // The count comes from the wire: it must fit the bits that are left
    // before anything is allocated for it.
    if (count < 0 || uint64_t(count) * kMinViewIDBits > stream.GetNumberOfUnreadBits())
    {
        LogError(0, "Network.Instantiate received %d view IDs but the message holds at most %d; ignored.", int(count),
                 int(stream.GetNumberOfUnreadBits() / kMinViewIDBits));
        return nullptr;
    }
    std::vector<NetworkViewID> ids(static_cast<size_t>(count));
    for (NetworkViewID& id : ids)
        if (!id.Read(stream))
        {
            LogError(0, "Network.Instantiate received a malformed view ID from %s", sender.ToString().c_str());
            return nullptr;
        }
    if (!SenderMayUseViewIDs(sender, ids))
    {
        LogError(0, "Network.Instantiate from %s refused: it names view IDs that are not its own.",
                 sender.ToString().c_str());
        return nullptr;
    }

    if (malformed)
        *malformed = false;
    auto found = m_AssetToPrefab.find(guid);
    if (found == m_AssetToPrefab.end())
    {
        LogError(0, "Network.Instantiate on the receiving client failed because the asset couldn't be found in the "
                    "project");
        return nullptr;
    }
    Kovex::GameObject* prefab = found->second;
    if (!prefab)
    {
        LogError(0, "Network.Instantiate sent component but found asset is not a prefab.");
        return nullptr;
    }
    Object* source = prefab;
    if (componentIndex != 255)
    {
        if (componentIndex >= prefab->GetComponentCount())
        {
            LogError(0, "Network.Instantiate component index is out of bounds.");
            return nullptr;
        }
        source = &prefab->GetComponentAtIndex(componentIndex);
    }
    Object* clone = InstantiateObject(source, position, rotation);
    Transform* root = RootTransformOf(clone);
    if (!root)
        return clone;
    size_t next = 0;
    bool ranOut = false;
    WalkHierarchy(*root,
                  [&](Kovex::Component& component)
                  {
                      NetworkView* view = dynamic_cast<NetworkView*>(&component);
                      if (!view)
                          return true;
                      if (next >= ids.size())
                      {
                          ranOut = true;
                          return false;
                      }
                      view->SetManager(this);
                      view->SetGroup(group);
                      view->SetViewID(ids[next++]);
                      return true;
                  });
    if (ranOut || next != ids.size())
        LogError(0, "Network.Instantiate received non-matching number of view id's as contained in prefab");

    const NetworkScriptHooks& hooks = GetNetworkScriptHooks();
    if (hooks.invokeRPC)
    {
        NetworkMessageInfo info;
        info.timeStamp = double(timestamp) / 1000.0;
        info.sender = PlayerIndexForAddress(sender);
        WalkHierarchy(*root,
                      [&](Kovex::Component& component)
                      {
                          MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(&component);
                          if (!behaviour)
                              return true;
                          if (!behaviour->GetScript() && !behaviour->GetInstance())
                          {
                              LogError(behaviour->GetInstanceID(),
                                       "Network instantiated object, %s, has a missing script component attached",
                                       behaviour->GetGameObject().GetName());
                              return true;
                          }
                          BitStream none;
                          hooks.invokeRPC(*behaviour, "OnNetworkInstantiate", none, info);
                          return true;
                      });
    }
    return clone;
}

Object* NetworkManager::Instantiate(Kovex::GameObject& prefab, const Vector3f& position, const Quaternionf& rotation,
                                    int group)
{
    auto asset = m_PrefabToAsset.find(prefab.GetInstanceID());
    if (asset == m_PrefabToAsset.end())
    {
        LogError(prefab.GetInstanceID(),
                 "The prefab '%s' is not among the prefabs of the network manager and can't be instantiated.",
                 prefab.GetName());
        return nullptr;
    }
    if (!IsServer() && !IsClient())
    {
        LogError(prefab.GetInstanceID(), "Network.Instantiate needs a running server or client connection.");
        return nullptr;
    }
    Transform* root = dynamic_cast<Transform*>(prefab.GetTransform());
    int views = 0;
    if (root)
        WalkHierarchy(*root,
                      [&](Kovex::Component& component)
                      {
                          views += dynamic_cast<NetworkView*>(&component) != nullptr;
                          return true;
                      });
    BitStream payload;
    payload.Write(int32_t(group));
    for (uint32_t word : asset->second.data)
        payload.Write(word);
    payload.Write(uint8_t(255));
    payload.Write(position.x);
    payload.Write(position.y);
    payload.Write(position.z);
    payload.Write(rotation.x);
    payload.Write(rotation.y);
    payload.Write(rotation.z);
    payload.Write(rotation.w);
    payload.Write(int32_t(views));
    for (int i = 0; i < views; ++i)
    {
        NetworkViewID id = AllocateViewID();
        if (id.IsUnassigned())
            return nullptr;
        id.Write(payload);
    }
    uint64_t now = GetTime();
    Object* clone = InstantiateFromNetwork(payload, m_Peer->GetInternalID(), now);
    if (IsClient())
    {
        if (!m_Peer->RPC(kRPCInstantiate, &payload, netkit::kHighPriority, netkit::kReliableOrdered, 0, m_ServerAddress,
                         false, &now))
            LogError(0, "Couldn't send RPC function '%s'\n", kRPCInstantiate);
    }
    else
    {
        SendRPCToPlayers(kRPCInstantiate, payload, netkit::kHighPriority, netkit::kUnassignedSystemAddress, &now,
                         group);
        BufferRPC(kRPCInstantiate, m_OwnPlayerIndex, NetworkViewID(), group, payload);
    }
    return clone;
}

void NetworkManager::DestroyViewObject(NetworkView& view)
{
    Kovex::GameObject* gameObject = view.GetGameObjectPtr();
    if (!gameObject)
        return;
    if (m_DestroyFunction)
        m_DestroyFunction(*gameObject);
    else
        ScheduleDelayedDestroy(gameObject, -1.0f);
}

void NetworkManager::Destroy(const NetworkViewID& viewID)
{
    NetworkView* view = FindNetworkView(viewID);
    if (!view)
        return;
    BitStream payload;
    viewID.Write(payload);
    int group = view->GetGroup();
    if (IsClient())
    {
        if (!m_Peer->RPC(kRPCDestroy, &payload, netkit::kHighPriority, netkit::kReliableOrdered, 0, m_ServerAddress,
                         false, nullptr))
            LogError(0, "Couldn't send RPC function '%s'\n", kRPCDestroy);
    }
    else if (IsServer())
        SendRPCToPlayers(kRPCDestroy, payload, netkit::kHighPriority, netkit::kUnassignedSystemAddress, nullptr, group);
    DestroyViewObject(*view);
}

void NetworkManager::OnRPCDestroy(RPCParameters& parameters)
{
    BitStream payload = PayloadOf(parameters);
    NetworkViewID viewID;
    if (!viewID.Read(payload))
    {
        LogError(0, "Malformed Network.Destroy from %s ignored.", parameters.sender.ToString().c_str());
        return;
    }
    LogFull(0, "Network destroying view ID '%s'", viewID.ToString().c_str());
    // Only the server, or on the server the view's owner, may destroy it.
    bool allowed = IsServer() ? OwnerOfViewID(viewID) == PlayerIndexForAddress(parameters.sender) &&
                                    PlayerIndexForAddress(parameters.sender) != -1
                              : parameters.sender == (m_ProxyEnabled ? m_ProxyAddress : m_ServerAddress);
    if (!allowed)
    {
        LogError(0,
                 "Network.Destroy of view '%s' from %s refused: only the server or the view's owner may destroy "
                 "it.",
                 viewID.ToString().c_str(), parameters.sender.ToString().c_str());
        return;
    }
    NetworkView* view = FindNetworkView(viewID);
    int group = 0;
    if (view)
    {
        group = view->GetGroup();
        DestroyViewObject(*view);
    }
    else
        LogError(0, "Couldn't perform remote Network.Destroy because the network view '%s' could not be located.",
                 viewID.ToString().c_str());
    payload.ResetReadPointer();
    if (IsServer())
        SendRPCToPlayers(parameters.functionName, payload, netkit::kHighPriority, parameters.sender, nullptr, group);
}
