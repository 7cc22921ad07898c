// Two and three kit peers on loopback: the handshake and its refusals,
// disconnections and losses, the three reliabilities, named calls and their
// relayed form, unconnected pings and plugins.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/netkit/RakPeerInterface.h"

using namespace netkit;

namespace {

// Receives from every peer until one of `peer`'s packets has the identifier
// (it is returned, the caller releases it) or the time is up. Packets of the
// other peers and other identifiers go to `other` when given, else away.
Packet* AwaitPacket(RakPeerInterface& peer, uint8_t id, std::vector<RakPeerInterface*> others = {},
                    double seconds = 5.0, std::function<void(Packet&)> other = nullptr, bool plain = false) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        // The others are received from in each round so that their side of the connection keeps
        // working. Their packets are released unseen; only those of `peer` are compared or passed
        // to `other`.
        for (RakPeerInterface* o : others)
            while (Packet* p = o->Receive()) o->DeallocatePacket(p);
        // By default named calls are handed out like other packets, so a test can wait for ID_RPC
        // itself. With `plain` set, Receive runs their handlers instead.
        while (Packet* p = plain ? peer.Receive() : peer.ReceiveIgnoreRPC()) {
            // The returned packet belongs to `peer` and has to go back through its
            // DeallocatePacket. Packets queued behind it stay for the next call.
            if (p->length > 0 && p->data[0] == id) return p;
            if (other) other(*p);
            peer.DeallocatePacket(p);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Null means that the time ran out, so callers check it before they touch the packet.
    return nullptr;
}

// For events whose content does not matter: the packet is released here and only its arrival is
// reported. With a short time, a false result serves to show that something did not arrive.
bool Expect(RakPeerInterface& peer, uint8_t id, std::vector<RakPeerInterface*> others = {}, double seconds = 5.0) {
    Packet* p = AwaitPacket(peer, id, others, seconds);
    if (p) peer.DeallocatePacket(p);
    return p != nullptr;
}

// A server and a client on loopback, both started but not yet connected, so that a test can change
// timeouts, add plugins or try a wrong password first.
struct Pair {
    RakPeerInterface server, client;
    uint16_t port = 0;
    explicit Pair(const char* password = "", unsigned maxIncoming = 4) {
        EXPECT_TRUE(server.Startup(maxIncoming, 0, 0, "127.0.0.1"));
        server.SetMaximumIncomingConnections(maxIncoming);
        // The password is set before any client can ask, so the first attempt is already judged by
        // it.
        server.SetIncomingPassword(password, int(strlen(password)));
        port = server.GetInternalID().port;
        // The client is started for a single connection, so an attempt that was not cleaned up
        // would stand in the way of the next one.
        EXPECT_TRUE(client.Startup(1, 0, 0, "127.0.0.1"));
    }
    // Succeeds only when both ends have reported the connection. The two events come at different
    // moments, and a test that went on after the first might find the server's connection list
    // still empty. Other packets that arrive meanwhile are released.
    bool Connect(const char* password = "") {
        if (!client.Connect("127.0.0.1", port, password, int(strlen(password)))) return false;
        bool accepted = false, incoming = false;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!(accepted && incoming) && std::chrono::steady_clock::now() < deadline) {
            // Each tuple ties a peer to the event it must report and to the flag for it. Both
            // peers are emptied in every round because the handshake needs answers from each side.
            for (auto [peer, id, flag] : {std::tuple{&client, ID_CONNECTION_REQUEST_ACCEPTED, &accepted},
                                          std::tuple{&server, ID_NEW_INCOMING_CONNECTION, &incoming}})
                while (Packet* p = peer->Receive()) {
                    *flag |= p->data[0] == id;
                    peer->DeallocatePacket(p);
                }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return accepted && incoming;
    }
};

}  // namespace

TEST(NetkitPeer, HandshakeExchangesGUIDsAndAddresses) {
    Pair pair("secret");
    ASSERT_TRUE(pair.Connect("secret"));
    SystemAddress serverAddress = SystemAddress::FromText("127.0.0.1", pair.port);
    EXPECT_TRUE(pair.client.IsConnected(serverAddress));
    EXPECT_EQ(pair.client.NumberOfConnections(), 1u);
    EXPECT_EQ(pair.server.NumberOfConnections(), 1u);
    EXPECT_EQ(pair.client.GetGuidFromSystemAddress(serverAddress), pair.server.GetMyGUID());
    SystemAddress clientAddress = pair.server.GetConnectionList().at(0);
    // Nothing translates addresses on loopback, so the address the server lists for the client,
    // the client's own address and the external address it was told must all agree.
    EXPECT_EQ(clientAddress, pair.client.GetInternalID());
    EXPECT_EQ(pair.server.GetGuidFromSystemAddress(clientAddress), pair.client.GetMyGUID());
    EXPECT_EQ(pair.client.GetExternalID(serverAddress), clientAddress);
    EXPECT_NE(pair.client.GetMyGUID(), pair.server.GetMyGUID());
}

TEST(NetkitPeer, RefusalsReachTheConnectingPeer) {
    {
        Pair pair("secret");
        // Connect returning true only means that the attempt has started. The refusal comes later
        // as a packet.
        ASSERT_TRUE(pair.client.Connect("127.0.0.1", pair.port, "wrong", 5));
        EXPECT_TRUE(Expect(pair.client, ID_INVALID_PASSWORD, {&pair.server}));
        EXPECT_EQ(pair.server.NumberOfConnections(), 0u);
    }
    {
        // The server takes one connection, which the pair itself uses up, so the second client
        // finds no place left.
        Pair pair("", 1);
        ASSERT_TRUE(pair.Connect());
        RakPeerInterface second;
        ASSERT_TRUE(second.Startup(1, 0, 0, "127.0.0.1"));
        ASSERT_TRUE(second.Connect("127.0.0.1", pair.port, "", 0));
        EXPECT_TRUE(Expect(second, ID_NO_FREE_INCOMING_CONNECTIONS, {&pair.server, &pair.client}));
        // Connecting again to a connected address.
        ASSERT_TRUE(pair.client.Connect("127.0.0.1", pair.port, "", 0));
        EXPECT_TRUE(Expect(pair.client, ID_ALREADY_CONNECTED, {&pair.server}));
    }
}

TEST(NetkitPeer, ARefusedPeerConnectsOnItsNextAttempt) {
    Pair pair("secret");
    ASSERT_TRUE(pair.client.Connect("127.0.0.1", pair.port, "wrong", 5));
    ASSERT_TRUE(Expect(pair.client, ID_INVALID_PASSWORD, {&pair.server}));
    // The client has room for one connection, so this works only if the refused attempt no longer
    // holds its place on either side.
    EXPECT_TRUE(pair.Connect("secret"));
}

TEST(NetkitPeer, AnAttemptWithoutAnswerFails) {
    RakPeerInterface silent;  // bound, but never receives: nothing answers
    ASSERT_TRUE(silent.Startup(1, 0, 0, "127.0.0.1"));
    // The port is noted while the peer is active, since Shutdown then gives it up and leaves no
    // peer running there to answer.
    uint16_t port = silent.GetInternalID().port;
    silent.Shutdown(0);
    RakPeerInterface client;
    ASSERT_TRUE(client.Startup(1, 0, 0, "127.0.0.1"));
    ASSERT_TRUE(client.Connect("127.0.0.1", port, "", 0, 4, 50));
    EXPECT_TRUE(Expect(client, ID_CONNECTION_ATTEMPT_FAILED, {}, 5.0));
    // A host name that cannot be resolved fails within the call, unlike the unanswered attempt
    // above, which is reported by an event. The .invalid domain is reserved and never resolves.
    EXPECT_FALSE(client.Connect("no.such.host.invalid", 1, "", 0));
}

TEST(NetkitPeer, CloseWithNotificationIsADisconnectionWithoutALoss) {
    Pair pair;
    ASSERT_TRUE(pair.Connect());
    SystemAddress clientAddress = pair.server.GetConnectionList().at(0);
    // The server closes and the client is told. After that neither side may still count the
    // connection.
    pair.server.CloseConnection(clientAddress, true);
    EXPECT_TRUE(Expect(pair.client, ID_DISCONNECTION_NOTIFICATION, {&pair.server}));
    EXPECT_EQ(pair.client.NumberOfConnections(), 0u);
    EXPECT_EQ(pair.server.NumberOfConnections(), 0u);
}

TEST(NetkitPeer, ASilentPeerIsLost) {
    Pair pair;
    // Both timeouts are shortened before connecting, so that the loss shows up well within the ten
    // seconds allowed below.
    pair.server.SetTimeoutTime(300);
    pair.client.SetTimeoutTime(300);
    ASSERT_TRUE(pair.Connect());
    SystemAddress serverAddress = SystemAddress::FromText("127.0.0.1", pair.port);
    // Closing without notification leaves the server to find out through its own timeout, so it
    // must report a loss and not a disconnection.
    pair.client.CloseConnection(serverAddress, false);  // no word to the server
    EXPECT_TRUE(Expect(pair.server, ID_CONNECTION_LOST, {&pair.client}, 10.0));
}

TEST(NetkitPeer, ReliableOrderedPacketsArriveInOrderWithTheirSender) {
    Pair pair;
    ASSERT_TRUE(pair.Connect());
    SystemAddress serverAddress = SystemAddress::FromText("127.0.0.1", pair.port);
    for (uint32_t i = 0; i < 300; ++i) {
        BitStream s;
        // The message is an identifier byte and a 32-bit counter, and the counter shows both gaps
        // and wrong order on arrival.
        s.Write(uint8_t(ID_USER_PACKET_ENUM + 10));
        s.Write(i);
        ASSERT_TRUE(pair.client.Send(s, kHighPriority, kReliableOrdered, 0, serverAddress));
    }
    BitStream bad;
    // A stream without any data is refused by Send, for the connected address as well as for one
    // that has no connection.
    EXPECT_FALSE(pair.client.Send(bad, kHighPriority, kReliableOrdered, 0, serverAddress));
    EXPECT_FALSE(pair.client.Send(bad, kHighPriority, kReliableOrdered, 0, SystemAddress::FromText("127.0.0.1", 1)));
    std::vector<uint32_t> got;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (got.size() < 300 && std::chrono::steady_clock::now() < deadline) {
        // Receiving on the client only keeps its side of the connection working while the server
        // collects.
        pair.client.Receive();
        while (Packet* p = pair.server.Receive()) {
            // Each packet names its sender by address and by GUID, and both must match what the
            // client says of itself.
            EXPECT_EQ(p->systemAddress, pair.client.GetInternalID());
            EXPECT_EQ(p->guid, pair.client.GetMyGUID());
            BitStream in(p->data, p->length);
            uint8_t id = 0;
            uint32_t value = 0;
            in.Read(id);
            in.Read(value);
            got.push_back(value);
            pair.server.DeallocatePacket(p);
        }
    }
    // The count is asserted first, so the loop below cannot index past the end of a short list.
    ASSERT_EQ(got.size(), 300u);
    for (uint32_t i = 0; i < 300; ++i) EXPECT_EQ(got[i], i);
}

// More packets than one receive hands out arrive at once, twice over, so
// that the second burst lands in packets released from the first: each
// keeps its own length and bytes, whatever the packet held before.
TEST(NetkitPeer, BurstsOfPacketsOfChangingSizesArriveIntact) {
    Pair pair;
    ASSERT_TRUE(pair.Connect());
    SystemAddress serverAddress = SystemAddress::FromText("127.0.0.1", pair.port);
    constexpr uint32_t kBurst = 1500;
    for (uint32_t burst = 0; burst < 2; ++burst) {
        // The first burst has lengths from 6 to 12, the second from 6 to 305. Packet 8, for
        // example, has 6 + 8 % 7 = 7 bytes at first and 6 + 296 % 300 = 302 the second time, so a
        // reused packet has to change its length and its storage.
        auto lengthOf = [&](uint32_t i) { return size_t(6 + (burst == 0 ? i % 7 : (i * 37) % 300)); };
        for (uint32_t i = 0; i < kBurst; ++i) {
            // The filling depends on index and burst. Packet 300 is filled with 44 in the first
            // burst and with 45 in the second, since the value wraps at 256, so bytes left over
            // from the earlier burst are noticed.
            std::vector<uint8_t> message(lengthOf(i), uint8_t(i + burst));
            message[0] = ID_USER_PACKET_ENUM + 10;
            // The index takes bytes 1 to 4, which is why the filling is compared from byte 5 on.
            // The shortest message has 6 bytes and so still holds one byte of filling.
            std::memcpy(&message[1], &i, sizeof i);
            ASSERT_TRUE(pair.client.Send(message.data(), message.size(), kHighPriority, kReliableOrdered, 0,
                                         serverAddress, false));
        }
        // Everything is in the server's socket before it receives.
        auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (std::chrono::steady_clock::now() < settle) {
            // Only the client is served during this pause. Receiving on the server here would hand
            // the packets out in small portions and miss the case the test is about.
            pair.client.Receive();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        uint32_t got = 0;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (got < kBurst && std::chrono::steady_clock::now() < deadline) {
            pair.client.Receive();
            while (Packet* p = pair.server.Receive()) {
                uint32_t index = 0;
                // The identifier and the index need five bytes, so the length is checked before
                // the index is copied out.
                ASSERT_GE(p->length, 5u);
                std::memcpy(&index, p->data + 1, sizeof index);
                // As packets are counted from 0, an index equal to the count proves that none is
                // missing, repeated or out of order.
                EXPECT_EQ(index, got);
                ASSERT_EQ(p->length, lengthOf(got)) << "burst " << burst << " packet " << got;
                EXPECT_EQ(p->bitSize, p->length * 8);
                // The filling is checked with ASSERT, so one damaged packet ends the test at once
                // instead of reporting every byte.
                for (size_t b = 5; b < p->length; ++b) ASSERT_EQ(p->data[b], uint8_t(got + burst)) << b;
                ++got;
                pair.server.DeallocatePacket(p);
            }
        }
        ASSERT_EQ(got, kBurst) << "burst " << burst;
    }
}

TEST(NetkitPeer, BroadcastSkipsTheExceptedAddress) {
    RakPeerInterface server, a, b;
    ASSERT_TRUE(server.Startup(4, 0, 0, "127.0.0.1"));
    server.SetMaximumIncomingConnections(4);
    uint16_t port = server.GetInternalID().port;
    for (RakPeerInterface* c : {&a, &b}) {
        ASSERT_TRUE(c->Startup(1, 0, 0, "127.0.0.1"));
        ASSERT_TRUE(c->Connect("127.0.0.1", port, "", 0));
        ASSERT_TRUE(Expect(*c, ID_CONNECTION_REQUEST_ACCEPTED, {&server}));
    }
    uint8_t message[] = {200, 1};
    // With the last argument true, the address is not the target but the one connection left out.
    ASSERT_TRUE(server.Send(message, 2, kHighPriority, kReliableOrdered, 0, a.GetInternalID(), true));
    EXPECT_TRUE(Expect(b, 200, {&server, &a}));
    EXPECT_FALSE(Expect(a, 200, {&server, &b}, 0.3));
}

TEST(NetkitPeer, NamedCallsCarryPayloadBitsTimeAndName) {
    Pair pair;
    ASSERT_TRUE(pair.Connect());
    SystemAddress serverAddress = SystemAddress::FromText("127.0.0.1", pair.port);
    int calls = 0;
    RPCParameters seen;
    std::vector<uint8_t> payload;
    // The parameters are copied for the checks after the call, and the bytes behind `input` are
    // copied separately, because `seen` would only hold a pointer to them. The size is rounded up
    // to whole bytes: 19 bits give (19 + 7) / 8 = 3.
    pair.server.RegisterAsRemoteProcedureCall("Hello", [&](RPCParameters& p) {
        ++calls;
        seen = p;
        payload.assign(p.input, p.input + (p.numberOfBitsOfData + 7) / 8);
    });
    BitStream args;
    // Three bits and sixteen make 19, which is not a whole number of bytes, so the call has to
    // carry the exact bit count.
    args.WriteBitsValue(0x5, 3);
    args.Write<uint16_t>(0xABCD);
    uint64_t time = 123456789;
    ASSERT_TRUE(pair.client.RPC("Hello", &args, kHighPriority, kReliableOrdered, 0, serverAddress, false, &time));
    // Plain receiving runs the handler; nothing reaches the caller.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (calls == 0 && std::chrono::steady_clock::now() < deadline) {
        pair.client.Receive();
        // Each receive must return null: the call is consumed by its handler and never handed to
        // the caller.
        Packet* p = pair.server.Receive();
        EXPECT_EQ(p, nullptr);
    }
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(seen.numberOfBitsOfData, 19u);
    EXPECT_EQ(seen.remoteTimestamp, time);
    EXPECT_EQ(seen.sender, pair.client.GetInternalID());
    BitStream back(payload.data(), payload.size());
    uint64_t three = 0;
    uint16_t word = 0;
    back.ReadBitsValue(three, 3);
    back.Read(word);
    EXPECT_EQ(three, 5u);
    EXPECT_EQ(word, 0xABCD);

    // Left undispatched, the packet reaches the caller, who dispatches it.
    ASSERT_TRUE(pair.client.RPC("Hello", nullptr, kHighPriority, kReliableOrdered, 0, serverAddress, false, nullptr));
    // AwaitPacket receives without dispatching here, so the call comes out as a packet and the
    // counter stays at 1 until HandleRPCPacket runs it.
    Packet* p = AwaitPacket(pair.server, ID_RPC, {&pair.client});
    ASSERT_NE(p, nullptr);
    // Null means that the call was well formed and its handler ran; otherwise the result is an
    // error text.
    EXPECT_EQ(pair.server.HandleRPCPacket(p->data, p->length, p->systemAddress), nullptr);
    EXPECT_EQ(calls, 2);
    // The second call had neither arguments nor a time, so zeros must have replaced the 19 bits
    // and the timestamp kept from the first.
    EXPECT_EQ(seen.numberOfBitsOfData, 0u);
    EXPECT_EQ(seen.remoteTimestamp, 0u);
    pair.server.DeallocatePacket(p);
}

TEST(NetkitPeer, MalformedOrUnknownCallsGiveAnErrorText) {
    // The peer is never started: building and dispatching a call work on plain bytes and need no
    // connection.
    RakPeerInterface peer;
    SystemAddress from = SystemAddress::FromText("127.0.0.1", 9);
    BitStream call;
    RakPeerInterface::BuildRPCPacket(call, "Missing", nullptr, nullptr);
    // The call is well formed but nobody registered its name, and the error text has to contain
    // that name.
    const char* error = peer.HandleRPCPacket(call.GetData(), call.GetNumberOfBytesUsed(), from);
    ASSERT_NE(error, nullptr);
    EXPECT_NE(std::string(error).find("Missing"), std::string::npos);
    // The handler fails the test when it runs, so a cut packet must be rejected before dispatch
    // and not merely reported afterwards.
    peer.RegisterAsRemoteProcedureCall("F", [](RPCParameters&) { FAIL() << "a short packet must not run"; });
    BitStream args;
    args.Write<uint64_t>(1);
    BitStream full;
    RakPeerInterface::BuildRPCPacket(full, "F", &args, nullptr);
    // Every shorter form of the packet is tried, from no bytes at all to one byte missing, so the
    // cut falls once at each byte of the header, the name and the arguments.
    for (size_t cut = 0; cut < full.GetNumberOfBytesUsed(); ++cut)
        EXPECT_NE(peer.HandleRPCPacket(full.GetData(), cut, from), nullptr) << cut;
}

TEST(NetkitPeer, RelayedCallsCarryTheFinalAddressBeforeTheCall) {
    Pair pair;
    ASSERT_TRUE(pair.Connect());
    SystemAddress serverAddress = SystemAddress::FromText("127.0.0.1", pair.port);
    // This address is only carried inside the message and nothing is sent to it, so it need not
    // exist.
    SystemAddress final = SystemAddress::FromText("10.1.2.3", 4567);
    BitStream args;
    args.Write<uint32_t>(77);
    ASSERT_TRUE(pair.client.RPCThroughRelay("Relayed", &args, kHighPriority, kReliableOrdered, 0, serverAddress, final,
                                            nullptr));
    // The relayed form arrives under its own identifier, 134, and reaches the caller instead of
    // being run by the server as a call.
    Packet* p = AwaitPacket(pair.server, 134, {&pair.client});
    ASSERT_NE(p, nullptr);
    BitStream in(p->data, p->length);
    uint8_t id = 0;
    SystemAddress address;
    ASSERT_TRUE(in.Read(id));
    ASSERT_TRUE(in.Read(address));
    EXPECT_EQ(address, final);
    uint32_t value = 0;
    pair.server.RegisterAsRemoteProcedureCall("Relayed", [&](RPCParameters& r) {
        BitStream a(r.input, (r.numberOfBitsOfData + 7) / 8);
        a.Read(value);
    });
    // The identifier takes one byte and the address six, so the embedded call starts at byte 7.
    // What follows is an ordinary call packet that HandleRPCPacket accepts as it is.
    EXPECT_EQ(pair.server.HandleRPCPacket(p->data + 7, p->length - 7, p->systemAddress), nullptr);
    EXPECT_EQ(value, 77u);
    pair.server.DeallocatePacket(p);
}

TEST(NetkitPeer, UnconnectedPingIsAnsweredWithAPong) {
    RakPeerInterface a, b;
    ASSERT_TRUE(a.Startup(1, 0, 0, "127.0.0.1"));
    ASSERT_TRUE(b.Startup(1, 0, 0, "127.0.0.1"));
    // The ping below asks for an answer only from a peer that accepts connections, so one place
    // has to be open.
    b.SetMaximumIncomingConnections(1);
    ASSERT_TRUE(a.Ping("127.0.0.1", b.GetInternalID().port, true));
    Packet* p = AwaitPacket(a, ID_PONG, {&b});
    ASSERT_NE(p, nullptr);
    // The pong is the identifier byte and eight more bytes, and it names the answering peer
    // although the two are not connected.
    EXPECT_EQ(p->length, 9u);
    EXPECT_EQ(p->systemAddress, b.GetInternalID());
    a.DeallocatePacket(p);
    // Not accepting: a ping that asks for that gets no answer.
    b.SetMaximumIncomingConnections(0);
    ASSERT_TRUE(a.Ping("127.0.0.1", b.GetInternalID().port, true));
    // The absence can only be shown by waiting a while, so the time is kept short.
    EXPECT_FALSE(Expect(a, ID_PONG, {&b}, 0.3));
}

TEST(NetkitPeer, PluginsSeePacketsFirstAndMayKeepThem) {
    // A plugin that counts what it is shown and holds back only messages beginning with 201. It is
    // declared before the pair and so outlives the server it is attached to.
    struct Keeper : PluginInterface2 {
        int updates = 0, seen = 0;
        bool attached = false;
        void OnAttach() override { attached = true; }
        void OnDetach() override { attached = false; }
        void Update() override { ++updates; }
        PluginReceiveResult OnReceive(Packet& p) override {
            ++seen;
            return p.data[0] == 201 ? kPluginStopAndKeep : kPluginContinue;
        }
    } keeper;
    Pair pair;
    // Attached before the connection is made, so that the event for the new connection passes
    // through the plugin too.
    pair.server.AttachPlugin(&keeper);
    EXPECT_TRUE(keeper.attached);
    ASSERT_TRUE(pair.Connect());
    SystemAddress serverAddress = SystemAddress::FromText("127.0.0.1", pair.port);
    uint8_t kept[] = {201}, passed[] = {202};
    ASSERT_TRUE(pair.client.Send(kept, 1, kHighPriority, kReliableOrdered, 0, serverAddress));
    ASSERT_TRUE(pair.client.Send(passed, 1, kHighPriority, kReliableOrdered, 0, serverAddress));
    bool sawKept = false;
    // The 201 was sent first on the same ordered channel, so it would have to come out before the
    // 202. Once the 202 is here without it, the plugin must have kept it.
    Packet* p = AwaitPacket(pair.server, 202, {&pair.client}, 5.0, [&](Packet& o) { sawKept |= o.data[0] == 201; });
    ASSERT_NE(p, nullptr);
    pair.server.DeallocatePacket(p);
    EXPECT_FALSE(sawKept);
    EXPECT_GE(keeper.seen, 3);  // the new connection and both messages
    EXPECT_GT(keeper.updates, 0);
    // Detaching has to call the plugin back, which clears the flag that attaching had set.
    pair.server.DetachPlugin(&keeper);
    EXPECT_FALSE(keeper.attached);
}

TEST(NetkitPeer, StartUpAndShutdownStates) {
    RakPeerInterface peer;
    EXPECT_FALSE(peer.IsActive());
    EXPECT_TRUE(peer.GetInternalID().IsUnassigned());
    // A peer that has not been started refuses to connect instead of queueing the attempt.
    EXPECT_FALSE(peer.Connect("127.0.0.1", 1, "", 0));
    ASSERT_TRUE(peer.Startup(2, 30, 0));
    EXPECT_TRUE(peer.IsActive());
    // An active peer refuses a second start, and the checks that follow show it still has its port
    // and its limit of two.
    EXPECT_FALSE(peer.Startup(2, 30, 0));
    EXPECT_NE(peer.GetInternalID().port, 0);
    EXPECT_EQ(peer.GetMaximumNumberOfPeers(), 2u);
    // A password of 300 characters is cut to 255 and not refused.
    peer.SetIncomingPassword(std::string(300, 'p').c_str(), 300);
    EXPECT_EQ(peer.GetIncomingPassword().size(), 255u);
    // An empty password replaces the earlier one, so nothing of the long text remains.
    peer.SetIncomingPassword("", 0);
    EXPECT_TRUE(peer.GetIncomingPassword().empty());
    peer.Shutdown(100);
    EXPECT_FALSE(peer.IsActive());
    // Receiving from a peer that was shut down returns null, so a receive loop may run on after
    // Shutdown.
    EXPECT_EQ(peer.Receive(), nullptr);
    EXPECT_EQ(RakPeerInterface::DomainNameToIP("localhost"), "127.0.0.1");
}
