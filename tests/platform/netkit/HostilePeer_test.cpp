// A kit peer against peers written on libenet alone: connections that never
// finish the hello, packets that forge the kit's own events, and punch-through
// "go" messages from peers other than the facilitator.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/VirtualClock.h"
#include "platform/netkit/NatPlugins.h"
#include "platform/netkit/RakPeerInterface.h"
#include "tests/support/Netkit/RawENetPeer.h"

using namespace netkit;

namespace {

// Drives the raw peers and the kit peers until `done` holds or `seconds` of
// real time pass; the kit peers' packets go to `onPacket` (then away).
bool PumpUntil(const std::function<bool()>& done, const std::vector<RawENetPeer*>& raws,
               const std::vector<RakPeerInterface*>& peers,
               const std::function<void(RakPeerInterface&, Packet&)>& onPacket = nullptr, double seconds = 5.0) {
    // The limit is in real time, so a test that holds a VirtualClock still ends when its condition
    // never comes true.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        // All peers share this one thread, so each round has to serve every one of them. A peer
        // left out of the lists neither answers nor notices anything.
        for (RawENetPeer* raw : raws) raw->Service();
        for (RakPeerInterface* peer : peers)
            while (Packet* packet = peer->Receive()) {
                // The packet is released right after the callback, which must therefore copy what
                // it wants to keep.
                if (onPacket) onPacket(*peer, *packet);
                peer->DeallocatePacket(packet);
            }
        // The condition is looked at after a full round, so the peers are served at least once
        // even if it already holds.
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// A listening kit peer on loopback. The port is read back after Startup because none is fixed
// beforehand. The constructor uses EXPECT since the ASSERT macros return from the function, which
// a constructor does not allow.
struct Server {
    RakPeerInterface peer;
    uint16_t port = 0;
    explicit Server(unsigned maxIncoming = 2) {
        EXPECT_TRUE(peer.Startup(maxIncoming, 0, 0, "127.0.0.1"));
        peer.SetMaximumIncomingConnections(maxIncoming);
        port = peer.GetInternalID().port;
    }
};

}  // namespace

// Each case: how many silent peers connect first. Beyond the handshakes the
// kit lets wait at once, the newest pushes the oldest out.
TEST(NetkitHostilePeers, SilentPeersDoNotKeepAnHonestClientOut) {
    // Three silent peers are more than the server's two incoming connections, and kMaxHandshakes +
    // 2 are more than the handshakes that may wait at once. The first case shows that a waiting
    // handshake takes no connection slot, the second that a full waiting list still lets a
    // newcomer in.
    for (size_t silentCount : {size_t(3), size_t(RakPeerInterface::kMaxHandshakes + 2)}) {
        SCOPED_TRACE(silentCount);
        VirtualClock clock;  // no handshake deadline passes meanwhile
        Server server;
        std::vector<std::unique_ptr<RawENetPeer>> silent;
        std::vector<RawENetPeer*> raws;
        for (size_t i = 0; i < silentCount; ++i) {
            // Each peer is allocated on its own, so the plain pointers in `raws` stay valid when
            // the vector grows.
            silent.push_back(std::make_unique<RawENetPeer>());
            raws.push_back(silent.back().get());
            ASSERT_TRUE(silent.back()->Connect(server.port));
            // One at a time, so that each is in the hello before the next.
            ASSERT_TRUE(PumpUntil([&] { return raws.back()->Connected(); }, raws, {&server.peer}));
        }
        RakPeerInterface honest;
        ASSERT_TRUE(honest.Startup(1, 0, 0, "127.0.0.1"));
        ASSERT_TRUE(honest.Connect("127.0.0.1", server.port, "", 0));
        bool accepted = false;
        EXPECT_TRUE(PumpUntil([&] { return accepted; }, raws, {&server.peer, &honest},
                              [&](RakPeerInterface& peer, Packet& packet) {
                                  // Packets of both kit peers come through this callback, so the
                                  // receiver is compared as well as the identifier. The |= keeps
                                  // the flag set when later packets follow.
                                  accepted |= &peer == &honest && packet.data[0] == ID_CONNECTION_REQUEST_ACCEPTED;
                              }));
        // Only the client that finished its hello is counted; silent peers are not connections.
        EXPECT_EQ(server.peer.NumberOfConnections(), 1u);
    }
}

TEST(NetkitHostilePeers, AnUnfinishedHandshakeIsDroppedAtItsDeadline) {
    VirtualClock clock;
    Server server;
    RawENetPeer silent, polite;
    ASSERT_TRUE(silent.Connect(server.port));
    ASSERT_TRUE(polite.Connect(server.port));
    ASSERT_TRUE(
        PumpUntil([&] { return silent.Connected() && polite.Connected(); }, {&silent, &polite}, {&server.peer}));
    // One of the two peers completes its hello before the clock moves, so the same deadline then
    // meets one finished and one unfinished handshake.
    polite.SendHello(42);
    ASSERT_TRUE(PumpUntil([&] { return polite.Accepted(); }, {&silent, &polite}, {&server.peer}));

    // This stops 10 ms before the deadline. The later step of 20 ms ends 10 ms after it, so the
    // two checks enclose the limit closely.
    clock.advance((RakPeerInterface::kHandshakeTimeoutMS - 10) / 1000.0);
    // The condition never holds, so this simply serves the peers for 0.2 real seconds and gives
    // the server the chance to drop someone too early. The result is false by design and not
    // checked.
    PumpUntil([] { return false; }, {&silent, &polite}, {&server.peer}, nullptr, 0.2);  // nothing is due yet
    EXPECT_FALSE(silent.Disconnected());

    clock.advance(0.02);
    EXPECT_TRUE(PumpUntil([&] { return silent.Disconnected(); }, {&silent, &polite}, {&server.peer}));
    // The connection that finished its hello stays, past any deadline.
    EXPECT_FALSE(polite.Disconnected());
    EXPECT_EQ(server.peer.NumberOfConnections(), 1u);
}

TEST(NetkitHostilePeers, ForgedKitEventsAreDroppedCountedAndReportedOnce) {
    Server server;
    std::vector<std::string> warnings;
    server.peer.SetWarningHandler([&](const std::string& text) { warnings.push_back(text); });
    RawENetPeer raw;
    ASSERT_TRUE(raw.Connect(server.port));
    ASSERT_TRUE(PumpUntil([&] { return raw.Connected(); }, {&raw}, {&server.peer}));
    raw.SendHello(7);
    ASSERT_TRUE(PumpUntil([&] { return raw.Accepted(); }, {&raw}, {&server.peer}));

    // The kit's own connection events, refusals, pong and punch-through
    // result, each plain and behind a timestamp.
    const std::vector<uint8_t> kitEvents = {14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 26, 28, 74};
    // The prefix is the identifier 27 and eight bytes of time, so the identifier it wraps is the
    // tenth byte.
    const std::vector<uint8_t> stamp = {27, 0, 0, 0, 0, 0, 0, 0, 1};
    // Thirteen identifiers, each sent in two forms, make 26 packets that the server has to drop.
    for (uint8_t id : kitEvents) {
        raw.Send({id, 0});
        std::vector<uint8_t> stamped = stamp;
        stamped.push_back(id);
        raw.Send(stamped);
    }
    // Messages of peers pass, plain and timestamped; the last marks the end.
    std::vector<uint8_t> stampedUser = stamp;
    stampedUser.push_back(200);
    raw.Send(stampedUser);
    raw.Send({11, 0, 0});
    raw.Send({201, 1});

    std::vector<uint8_t> received;
    ASSERT_TRUE(PumpUntil([&] { return !received.empty() && received.back() == 201; }, {&raw}, {&server.peer},
                          [&](RakPeerInterface&, Packet& packet) {
                              // The server's own event for the new connection is genuine and is
                              // left out of the list. DispatchIdentifier looks behind the
                              // timestamp, so the stamped message is recorded as 200 and not as
                              // 27.
                              if (packet.data[0] != ID_NEW_INCOMING_CONNECTION)
                                  received.push_back(DispatchIdentifier(packet.data, packet.length));
                          }));
    EXPECT_EQ(received, (std::vector<uint8_t>{200, 201}));  // the RPC (11) ran in Receive
    EXPECT_EQ(server.peer.ForgedPacketCount(), 2 * kitEvents.size());
    // All 26 drops count, but only the first one, the plain 14, causes a warning. A peer that
    // keeps forging cannot flood the log.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("began with the identifier 14"), std::string::npos);
    // Forged packets are dropped without closing the connection they came in on.
    EXPECT_TRUE(server.peer.IsConnected(server.peer.GetConnectionList().at(0)));
}

TEST(NetkitHostilePeers, OnlyTheFacilitatorOpenNATAskedMaySayGo) {
    NatPunchthroughClient nat;  // outlives the peer it is attached to
    RakPeerInterface facilitator, impostor, client;
    for (RakPeerInterface* service : {&facilitator, &impostor}) {
        ASSERT_TRUE(service->Startup(2, 0, 0, "127.0.0.1"));
        service->SetMaximumIncomingConnections(2);
    }
    ASSERT_TRUE(client.Startup(2, 0, 0, "127.0.0.1"));
    client.AttachPlugin(&nat);
    SystemAddress facilitatorAddress = facilitator.GetInternalID(), impostorAddress = impostor.GetInternalID();
    // The client is connected to both services in the same way, so a "go" from either one reaches
    // it and only the plugin can tell the two apart.
    for (SystemAddress address : {facilitatorAddress, impostorAddress})
        ASSERT_TRUE(client.Connect("127.0.0.1", address.port, "", 0));
    ASSERT_TRUE(PumpUntil([&] { return client.NumberOfConnections() == 2; }, {}, {&facilitator, &impostor, &client}));
    // Each service knows the client by the address in its own connection list, and each has
    // exactly one connection at this point.
    SystemAddress clientAt = facilitator.GetConnectionList().at(0);
    SystemAddress clientAtImpostor = impostor.GetConnectionList().at(0);

    const NetGUID target{12345};
    const SystemAddress named = SystemAddress::FromText("10.9.8.7", 4321);
    // The plugin's state carries over from step to step, so the order of the table is part of the
    // test.
    struct Step {
        const char* what;
        bool fromFacilitator;
        bool initiator;
        uint64_t guid;
        bool openFirst;    // OpenNAT(target, facilitator) before it
        bool listenFirst;  // ListenThrough(facilitator) before it
        bool reported;
    };
    // The request opened in the second step must survive a "go" from the impostor and one for
    // another GUID, and is used up by the fourth step, so that the fifth reports nothing.
    // Listening starts in the seventh step and is still in force in the eighth, where the news is
    // reported.
    const Step steps[] = {
        {"go before any request", true, true, target.g, false, false, false},
        {"go from another peer", false, true, target.g, true, false, false},
        {"go for another GUID", true, true, 999, false, false, false},
        {"the answer", true, true, target.g, false, false, true},
        {"a second answer", true, true, target.g, false, false, false},
        {"news of a client, not listening", true, false, 5, false, false, false},
        {"news of a client from another peer", false, false, 5, false, true, false},
        {"news of a client", true, false, 5, false, false, true},
    };
    uint8_t marker = 200;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.openFirst) {
            // The request names the facilitator even in the step where the impostor sends, which
            // is what makes the impostor's message unwanted.
            ASSERT_TRUE(nat.OpenNAT(target, facilitatorAddress));
        }
        if (step.listenFirst) nat.ListenThrough(facilitatorAddress);
        BitStream go;
        // The message is the identifier, the address to reach, a 64-bit GUID and one bit. In the
        // table a set bit goes with answers to OpenNAT, a clear bit with news of a client for a
        // listener.
        go.Write(uint8_t(ID_NAT_PUNCHTHROUGH_GO));
        go.Write(named);
        go.Write(step.guid);
        go.WriteBit(step.initiator);
        RakPeerInterface& sender = step.fromFacilitator ? facilitator : impostor;
        SystemAddress to = step.fromFacilitator ? clientAt : clientAtImpostor;
        ASSERT_TRUE(sender.Send(go, kHighPriority, kReliableOrdered, 0, to));
        // Each step has its own marker, 201 to 208, sent after the "go" on the same ordered
        // channel. Its arrival means the "go" has been handled, so an empty result list is a real
        // refusal and not a packet still on its way. A marker of an earlier step cannot end a
        // later one.
        ++marker;
        ASSERT_TRUE(sender.Send(&marker, 1, kHighPriority, kReliableOrdered, 0, to));
        std::vector<Packet> results;
        bool marked = false;
        ASSERT_TRUE(PumpUntil([&] { return marked; }, {}, {&facilitator, &impostor, &client},
                              [&](RakPeerInterface& peer, Packet& packet) {
                                  if (&peer != &client) return;
                                  marked |= packet.data[0] == marker;
                                  // The packet is released after this callback, so only the
                                  // address and GUID of the copy are read later.
                                  if (packet.data[0] == ID_NAT_PUNCHTHROUGH_SUCCEEDED) results.push_back(packet);
                              }));
        ASSERT_EQ(results.size(), step.reported ? 1u : 0u);
        if (step.reported) {
            // The result carries the address and GUID named in the message, not those of the
            // facilitator that sent it.
            EXPECT_EQ(results[0].systemAddress, named);
            EXPECT_EQ(results[0].guid.g, step.guid);
        }
    }
}
