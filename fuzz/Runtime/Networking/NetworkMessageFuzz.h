// The shared body of the fuzz targets that feed arbitrary bytes to one
// reader of the legacy network layer. Two managers are made once: a server
// (started on loopback, with one player behind address 10.0.0.2:1000 and a
// relay proxy at 10.0.0.8:10746) and a client that has taken its
// initialization from a server at 10.0.0.1:25000, with a facilitator at
// 10.0.0.9:50005. An input is handed to one of them as the packet of one of
// those senders, as the frame update hands its packets over (neither
// manager's peer is connected to these addresses: what they send back fails
// and is only reported).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "fuzz/support/QuietConsole.h"
#include "platform/netkit/BitStream.h"

namespace network_message_fuzz
{

inline const netkit::SystemAddress kServerAddress = netkit::SystemAddress::FromText("10.0.0.1", 25000);
inline const netkit::SystemAddress kPlayerAddress = netkit::SystemAddress::FromText("10.0.0.2", 1000);
inline const netkit::SystemAddress kProxyAddress = netkit::SystemAddress::FromText("10.0.0.8", 10746);
inline const netkit::SystemAddress kFacilitatorAddress = netkit::SystemAddress::FromText("10.0.0.9", 50005);

inline void Deliver(NetworkManager& to, const netkit::SystemAddress& from, const uint8_t* data, size_t size)
{
    netkit::Packet packet;
    packet.storage.assign(data, data + size);
    packet.data = packet.storage.data();
    packet.length = uint32_t(size);
    packet.bitSize = uint32_t(size * 8);
    packet.systemAddress = from;
    packet.guid.g = 7;
    to.HandlePacket(packet);
}

inline void Deliver(NetworkManager& to, const netkit::SystemAddress& from, const std::vector<uint8_t>& bytes)
{
    Deliver(to, from, bytes.data(), bytes.size());
}

// The input as the payload of a named call, sent as the kit sends calls.
inline void DeliverCall(NetworkManager& to, const netkit::SystemAddress& from, const char* name, const uint8_t* data,
                        size_t size)
{
    netkit::BitStream payload;
    payload.WriteBytes(data, size);
    uint64_t time = 1234;
    netkit::BitStream call;
    netkit::RakPeerInterface::BuildRPCPacket(call, name, &payload, &time);
    Deliver(to, from, call.GetData(), call.GetNumberOfBytesUsed());
}

struct Managers
{
    NetworkManager* server = nullptr;
    NetworkManager* client = nullptr;
};

inline Managers& Setup()
{
    static Managers managers = []
    {
        fuzz_support::SilenceConsole();
        Managers made;
        // Kept for the whole run: the process ends without taking them down.
        made.server = new NetworkManager(MemLabel::BaseObject);
        if (made.server->InitializeServer(8, 0, "127.0.0.1") != 0)
            abort();
        Deliver(*made.server, kPlayerAddress, {kMsgRequestClientInit, 0, 0, 0, 1});
        made.server->SetProxy(kProxyAddress, "", true);
        made.server->RegisterRPCName("Chat");

        made.client = new NetworkManager(MemLabel::BaseObject);
        made.client->SetFacilitator(kFacilitatorAddress);
        made.client->RegisterRPCName("Chat");
        Deliver(*made.client, kServerAddress, {netkit::ID_CONNECTION_REQUEST_ACCEPTED});
        // The client initialization: version 1, server 0, player 1, batches of
        // 50, two batches (2 and 3).
        Deliver(*made.client, kServerAddress,
                {kMsgClientInit, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 50, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 3});
        if (made.server->GetPlayers().size() != 1 || !made.client->IsClient())
            abort();
        return made;
    }();
    return managers;
}

// Byte 0 of the input picks where the rest goes: bit 0 the server or the
// client; on the server bit 1 the player or the proxy, on the client the
// server or the facilitator. Returns false for an empty input.
struct Route
{
    NetworkManager* to;
    netkit::SystemAddress from;
};

inline bool RouteOf(const uint8_t* data, size_t size, Route& route)
{
    if (size == 0)
        return false;
    Managers& managers = Setup();
    bool toServer = (data[0] & 1) == 0, second = (data[0] & 2) != 0;
    route.to = toServer ? managers.server : managers.client;
    route.from = toServer ? (second ? kProxyAddress : kPlayerAddress) : (second ? kFacilitatorAddress : kServerAddress);
    return true;
}

// The target's reader must leave the managers' roles as they were, and the
// server with no more players than its connection limit (the proxy's
// clients count).
inline void CheckManagers()
{
    Managers& managers = Setup();
    if (!managers.server->IsServer() ||
        managers.server->GetPlayers().size() > size_t(managers.server->ConnectionLimit()) ||
        !managers.client->IsClient())
        abort();
}

// The input as one message to the manager its first byte routes to: the
// rest of the input, with its first byte made `identifier`; then the
// managers' checks. False when the input is too short for a message.
inline bool DeliverMessageAs(const uint8_t* data, size_t size, uint8_t identifier)
{
    Route route;
    if (size < 2 || !RouteOf(data, size, route))
        return false;
    std::vector<uint8_t> message(data + 1, data + size);
    message[0] = identifier;
    Deliver(*route.to, route.from, message);
    CheckManagers();
    return true;
}

} // namespace network_message_fuzz
