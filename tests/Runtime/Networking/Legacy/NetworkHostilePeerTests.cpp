// A server and its clients against a peer written on libenet alone that has
// joined as a player: packets that forge the kit's own events or a client's
// rights change nothing, a flood is spread over frames under the packet and
// error-line bounds, and a punch-through "go" from the server is no
// facilitator's.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/netkit/HandshakeMessages.h"
#include "tests/Runtime/Networking/Legacy/NetworkTestWorld.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/Netkit/RawENetPeer.h"

using netkit::BitStream;

namespace
{

// The raw peer connects, says the kit's hello and asks for its client
// initialization (131, version 1); true once the server lists it.
bool JoinAsPlayer(NetworkTestWorld& world, NetworkManager& server, RawENetPeer& raw)
{
    size_t before = server.GetPlayers().size();
    if (!raw.Connect(uint16_t(server.LocalPort())) || !world.RunUntil(
                                                          [&]
                                                          {
                                                              raw.Service();
                                                              return raw.Connected();
                                                          }))
        return false;
    raw.SendHello(0xABCDEF);
    if (!world.RunUntil(
            [&]
            {
                raw.Service();
                return raw.Accepted();
            }))
        return false;
    raw.Send({kMsgRequestClientInit, 0, 0, 0, 1});
    return world.RunUntil(
        [&]
        {
            raw.Service();
            return server.GetPlayers().size() == before + 1;
        });
}

struct PlayerRow
{
    int index;
    std::string address;
    bool operator==(const PlayerRow& other) const { return index == other.index && address == other.address; }
};

std::vector<PlayerRow> PlayerTable(NetworkManager& manager)
{
    std::vector<PlayerRow> rows;
    for (const ConnectedPlayer& player : manager.GetPlayers())
        rows.push_back({player.playerIndex, player.address.ToString()});
    return rows;
}

// What one frame logged: the lines, and the errors it only counted.
struct FrameLog
{
    int lines = 0;
    int unhandled = 0;
    int suppressed = 0;
};

FrameLog ReadFrameLog(LogCapture& log)
{
    FrameLog frame;
    for (const std::string& message : log.Take())
    {
        ++frame.lines;
        int count = 0;
        if (message.find("Unhandled message 250") != std::string::npos)
            ++frame.unhandled;
        else if (std::sscanf(message.c_str(), "%d further network errors in this frame were not logged.", &count) == 1)
            frame.suppressed += count;
    }
    return frame;
}

} // namespace

TEST(NetworkHostilePeers, ForgedKitEventsAndClientRightsChangeNothingOnTheServer)
{
    NetworkTestWorld world;
    NetworkManager& server = world.AddManager("server");
    NetworkManager& client = world.AddManager("client");
    ASSERT_TRUE(world.StartServer(server));
    ASSERT_TRUE(world.ConnectClient(client, server));
    RawENetPeer raw;
    ASSERT_TRUE(JoinAsPlayer(world, server, raw));
    world.Settle();
    const std::vector<PlayerRow> players = PlayerTable(server);
    const NetworkEvents events = world.Events(server);
    const int rawPlayer = players.back().index;
    const int batches = server.GetViewIDAllocator().BatchCountOf(rawPlayer);
    const std::string serverAddress = server.GetServerAddress().ToString();
    LogCapture log;

    // The kit's own events, plain and timestamped; NAT failures that only
    // the facilitator sends; 20 rounds of a disconnection and a new request.
    std::vector<std::vector<uint8_t>> forged;
    for (uint8_t id : {14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 26, 28, 74})
    {
        forged.push_back({id, 0x80, 0, 0, 0, 0, 0, 0, 0, 0});
        forged.push_back({netkit::ID_TIMESTAMP, 0, 0, 0, 0, 0, 0, 0, 1, id, 0x80});
    }
    forged.push_back({netkit::ID_NAT_TARGET_NOT_CONNECTED, 0, 0, 0, 0, 0, 0, 0, 5});
    forged.push_back({netkit::ID_NAT_CONNECTION_TO_TARGET_LOST, 0, 0, 0, 0, 0, 0, 0, 5});
    forged.push_back({netkit::ID_NAT_PUNCHTHROUGH_FAILED, 0x80});
    for (int round = 0; round < 20; ++round)
    {
        forged.push_back({netkit::ID_DISCONNECTION_NOTIFICATION});
        forged.push_back({kMsgRequestClientInit, 0, 0, 0, 1});
    }
    for (const std::vector<uint8_t>& packet : forged)
        raw.Send(packet);
    raw.Send({250, 0});
    ASSERT_TRUE(world.RunUntil(
        [&]
        {
            raw.Service();
            return log.Contains("Unhandled message 250");
        }));
    world.Settle();

    EXPECT_EQ(PlayerTable(server), players);
    EXPECT_EQ(world.Events(server), events);
    EXPECT_EQ(server.GetViewIDAllocator().BatchCountOf(rawPlayer), batches);
    EXPECT_TRUE(server.IsServer());
    EXPECT_EQ(server.GetServerAddress().ToString(), serverAddress);
    EXPECT_EQ(server.GetPeer().ForgedPacketCount(), 2u * 13 + 20);
    EXPECT_EQ(log.Count("which only the kit itself produces"), 1u);
    EXPECT_EQ(log.Count("ignored: it is not the facilitator"), 3u);
    // The raw peer is still connected and still a player.
    EXPECT_TRUE(server.GetPeer().IsConnected(server.AddressOfPlayer(rawPlayer)));
}

TEST(NetworkHostilePeers, AFloodIsSpreadOverFramesUnderThePacketAndErrorBounds)
{
    NetworkTestWorld world;
    NetworkManager& server = world.AddManager("server");
    ASSERT_TRUE(world.StartServer(server));
    RawENetPeer raw;
    ASSERT_TRUE(JoinAsPlayer(world, server, raw));
    world.Settle();
    LogCapture log;
    constexpr int kFlood = 3000;
    for (int i = 0; i < kFlood; ++i)
        raw.Send({250, uint8_t(i)});
    int handled = 0, frames = 0, largestFrame = 0;
    ASSERT_TRUE(world.RunUntil(
        [&]
        {
            raw.Service();
            FrameLog frame = ReadFrameLog(log);
            ++frames;
            largestFrame = std::max(largestFrame, server.PacketsInLastFrame());
            EXPECT_LE(server.PacketsInLastFrame(), NetworkManager::kMaxPacketsPerFrame);
            // The bounded lines, and the one that counts the rest.
            EXPECT_LE(frame.lines, NetworkManager::kMaxErrorLinesPerFrame + 1);
            handled += frame.unhandled + frame.suppressed;
            return handled >= kFlood;
        },
        30.0));
    EXPECT_EQ(handled, kFlood);
    EXPECT_GE(frames, kFlood / NetworkManager::kMaxPacketsPerFrame);
    EXPECT_GT(largestFrame, 0);
}

TEST(NetworkHostilePeers, AGoFromAPeerThatIsNotTheFacilitatorReportsNothing)
{
    NetworkTestWorld world;
    NetworkManager& server = world.AddManager("server");
    NetworkManager& client = world.AddManager("client");
    ASSERT_TRUE(world.StartServer(server));
    ASSERT_TRUE(world.ConnectClient(client, server));
    client.SetNATEnabled(true);
    const std::string serverAddress = client.GetServerAddress().ToString();
    LogCapture log;
    for (bool initiator : {true, false})
    {
        BitStream go;
        go.Write(uint8_t(netkit::ID_NAT_PUNCHTHROUGH_GO));
        go.Write(netkit::SystemAddress::FromText("127.0.0.1", 9));
        go.Write(uint64_t(77));
        go.WriteBit(initiator);
        ASSERT_TRUE(
            server.GetPeer().Send(go, netkit::kHighPriority, netkit::kReliableOrdered, 0, server.AddressOfPlayer(1)));
    }
    uint8_t marker[2] = {250, 0};
    server.GetPeer().Send(marker, 2, netkit::kHighPriority, netkit::kReliableOrdered, 0, server.AddressOfPlayer(1));
    ASSERT_TRUE(world.RunUntil([&] { return log.Contains("Unhandled message 250"); }));
    world.Settle();
    EXPECT_FALSE(log.Contains("NAT punchthrough"));
    EXPECT_EQ(client.GetServerAddress().ToString(), serverAddress);
    EXPECT_EQ(client.GetPeer().NumberOfConnections(), 1u);
    client.SetNATEnabled(false);
}

TEST(NetworkHostilePeers, TheProxyRegistersNoMoreClientsThanTheServerTakes)
{
    NetworkTestWorld world;
    NetworkManager& server = world.AddManager("server");
    ASSERT_TRUE(world.StartServer(server, 2));
    RawENetPeer proxy;
    ASSERT_TRUE(proxy.Connect(uint16_t(server.LocalPort())));
    ASSERT_TRUE(world.RunUntil(
        [&]
        {
            proxy.Service();
            return proxy.Connected();
        }));
    proxy.SendHello(0x5050);
    ASSERT_TRUE(world.RunUntil(
        [&]
        {
            proxy.Service();
            return proxy.Accepted();
        }));
    server.SetProxy(netkit::SystemAddress::FromText("127.0.0.1", proxy.LocalPort()), "", true);
    LogCapture log;
    // Clients behind the proxy ask for their initialization (135, the
    // client's address, then 131 and version 1): first one at the unassigned
    // address, which names no client, then three.
    for (uint8_t client = 0; client <= 3; ++client)
    {
        BitStream relayed;
        relayed.Write(uint8_t(kMsgProxyRelayed));
        relayed.Write(client == 0 ? netkit::kUnassignedSystemAddress
                                  : netkit::SystemAddress::FromText("10.0.0.20", uint16_t(4000 + client)));
        relayed.Write(uint8_t(kMsgRequestClientInit));
        relayed.Write(uint32_t(1));
        proxy.Send(std::vector<uint8_t>(relayed.GetData(), relayed.GetData() + relayed.GetNumberOfBytesUsed()));
    }
    ASSERT_TRUE(world.RunUntil(
        [&]
        {
            proxy.Service();
            return log.Contains("Proxied client 10.0.0.20:4003 refused: the server already has its 2 players.");
        }));
    EXPECT_EQ(log.Count("Malformed relayed message from"), 1u);
    ASSERT_EQ(server.GetPlayers().size(), 2u);
    for (const ConnectedPlayer& player : server.GetPlayers())
        EXPECT_TRUE(player.relayed);
    EXPECT_EQ(world.CountEvents(server, "OnPlayerConnected"), 2);
}

TEST(NetworkHostilePeers, ASecondClientInitializationIsIgnored)
{
    NetworkTestWorld world;
    NetworkManager& server = world.AddManager("server");
    NetworkManager& client = world.AddManager("client");
    ASSERT_TRUE(world.StartServer(server));
    ASSERT_TRUE(world.ConnectClient(client, server));
    const size_t batches = client.GetViewIDAllocator().GetReceivedBatches().size();
    LogCapture log;
    uint8_t init[] = {kMsgClientInit, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 50, 0, 0, 0, 1, 0, 0, 0, 40};
    ASSERT_TRUE(server.GetPeer().Send(init, sizeof(init), netkit::kHighPriority, netkit::kReliableOrdered, 0,
                                      server.AddressOfPlayer(1)));
    ASSERT_TRUE(world.RunUntil([&] { return log.Contains("this peer already has its player index"); }));
    EXPECT_EQ(client.GetPlayers().size(), 1u);
    EXPECT_EQ(client.OwnPlayerIndex(), 1);
    EXPECT_EQ(client.GetViewIDAllocator().GetReceivedBatches().size(), batches);
    EXPECT_EQ(world.CountEvents(client, "OnConnectedToServer"), 1);
}

TEST(NetworkHostilePeers, AMalformedClientInitializationClosesTheConnectionToTheServer)
{
    NetworkTestWorld world;
    NetworkManager& client = world.AddManager("client");
    // The raw peer plays the server: it accepts the kit's hello, waits for
    // the request for initialization (131) and answers with a 129 cut short
    // after its first field.
    RawENetPeer server;
    ASSERT_EQ(client.Connect("127.0.0.1", server.LocalPort(), ""), 0);
    ASSERT_TRUE(world.RunUntil(
        [&]
        {
            server.Service();
            return server.Connected();
        }));
    BitStream accept;
    netkit::HandshakeMessage answer;
    answer.kind = netkit::kHandshakeAccept;
    answer.guid = 0x5EE5;
    answer.seenAs = netkit::SystemAddress::FromText("127.0.0.1", uint16_t(client.LocalPort()));
    netkit::WriteHandshakeMessage(accept, answer);
    server.Send(std::vector<uint8_t>(accept.GetData(), accept.GetData() + accept.GetNumberOfBytesUsed()), 1);
    ASSERT_TRUE(world.RunUntil(
        [&]
        {
            server.Service();
            return !server.ReceivedIdentifiers().empty();
        }));
    ASSERT_EQ(server.ReceivedIdentifiers().back(), kMsgRequestClientInit);
    LogCapture log;
    server.Send({kMsgClientInit, 0, 0, 0, 1});
    ASSERT_TRUE(world.RunUntil(
        [&]
        {
            server.Service();
            return server.Disconnected();
        }));
    EXPECT_TRUE(log.Contains("Malformed client initialization from 127.0.0.1:" + std::to_string(server.LocalPort()) +
                             ": the connection was closed."));
    EXPECT_FALSE(client.IsClient());
    EXPECT_EQ(client.GetPeer().NumberOfConnections(), 0u);
    EXPECT_EQ(world.CountEvents(client, "OnConnectedToServer"), 0);

    // The next connect to that server is not refused as already connected.
    ASSERT_EQ(client.Connect("127.0.0.1", server.LocalPort(), ""), 0);
    ASSERT_TRUE(world.RunUntil(
        [&]
        {
            server.Service();
            return server.Connected();
        }));
    EXPECT_EQ(world.CountEvents(client, "OnFailedToConnect"), 0);
}

TEST(NetworkHostilePeers, OnlyAPongFromAnAddressThatWasPingedIsConnectedTo)
{
    NetworkTestWorld world;
    NetworkManager& client = world.AddManager("client");
    // The pinged address stays silent until the test lets it answer.
    RawENetPeer pinged, forger;
    client.ConnectInternal({"127.0.0.1"}, pinged.LocalPort(), "");
    const uint16_t clientPort = uint16_t(client.LocalPort());
    ASSERT_NE(clientPort, 0);
    // An unconnected pong: the kit's 8 ping bytes, 'O', the 8 time bytes.
    const std::vector<uint8_t> pong = {0xFF, 'K', 'I', 'T', 'P', 'I', 'N', 'G', 'O', 0, 0, 0, 0, 0, 0, 0, 1};
    forger.SendDatagram(clientPort, pong);
    // A few frames: the datagram is there at once, and the internal pings'
    // six seconds (of the world's clock) are far.
    for (int frame = 0; frame < 5; ++frame)
    {
        world.Frame();
        pinged.Service();
        forger.Service();
    }
    EXPECT_FALSE(forger.Connected());
    EXPECT_FALSE(pinged.Connected());

    pinged.SendDatagram(clientPort, pong);
    EXPECT_TRUE(world.RunUntil(
        [&]
        {
            pinged.Service();
            return pinged.Connected();
        }));
    EXPECT_FALSE(forger.Connected());
}
