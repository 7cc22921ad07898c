// The kit's server under a connection churn on real UDP (127.0.0.1): a
// second thread opens ENet connections from fresh source ports, services
// each for a few milliseconds and never says the kit's hello, while an
// honest client of the kit connects now and again; and connection requests
// sent once that nobody answers. Neither may close the server to the honest.
#include <gtest/gtest.h>

#include <enet/enet.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/netkit/RakPeerInterface.h"

using namespace netkit;
using Clock = std::chrono::steady_clock;

namespace {

ENetAddress Loopback(uint16_t port) {
    ENetAddress address;
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = port;
    return address;
}

// An ENet host on a fresh source port that asks `port` for a connection.
ENetHost* OpenAttackerConnection(uint16_t port) {
    ENetAddress local = Loopback(0);
    ENetHost* host = enet_host_create(&local, 1, 2, 0, 0);
    if (!host) return nullptr;
    ENetAddress server = Loopback(port);
    enet_host_connect(host, &server, 2, 0);
    enet_host_flush(host);
    return host;
}

void ServiceAndDiscard(ENetHost* host) {
    ENetEvent event;
    while (enet_host_service(host, &event, 0) > 0)
        if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
}

// The churn: about `perSecond` new connections a second, each serviced for
// 0 to 6 ms in turn (from too short to answer ENet's handshake to long
// enough to finish it) and then dropped without a word. Runs on a thread of
// its own until stopped.
class Churn {
public:
    Churn(uint16_t port, int perSecond) : m_Thread([=, this] { Run(port, perSecond); }) {}
    ~Churn() { Stop(); }
    void Stop() {
        m_Stop = true;
        if (m_Thread.joinable()) m_Thread.join();
    }
    unsigned Opened() const { return m_Opened; }

private:
    void Run(uint16_t port, int perSecond) {
        const std::chrono::milliseconds lifetimes[] = {std::chrono::milliseconds(0), std::chrono::milliseconds(1),
                                                       std::chrono::milliseconds(3), std::chrono::milliseconds(6)};
        struct Live {
            ENetHost* host;
            Clock::time_point end;
        };
        std::deque<Live> live;
        const auto interval = std::chrono::microseconds(1000000 / perSecond);
        auto next = Clock::now();
        while (!m_Stop) {
            auto now = Clock::now();
            while (now >= next) {
                if (ENetHost* host = OpenAttackerConnection(port)) {
                    live.push_back({host, now + lifetimes[m_Opened % 4]});
                    ++m_Opened;
                }
                next += interval;
            }
            for (Live& connection : live) ServiceAndDiscard(connection.host);
            for (auto connection = live.begin(); connection != live.end();)
                if (connection->end <= now) {
                    enet_host_destroy(connection->host);
                    connection = live.erase(connection);
                } else ++connection;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        for (Live& connection : live) enet_host_destroy(connection.host);
    }

    std::atomic<bool> m_Stop{false};
    std::atomic<unsigned> m_Opened{0};
    std::thread m_Thread;
};

struct Server {
    RakPeerInterface peer;
    uint16_t port = 0;
    explicit Server(unsigned maxIncoming) {
        EXPECT_TRUE(peer.Startup(maxIncoming, 0, 0, "127.0.0.1"));
        peer.SetMaximumIncomingConnections(maxIncoming);
        port = peer.GetInternalID().port;
    }
    void Drain() {
        while (Packet* packet = peer.Receive()) peer.DeallocatePacket(packet);
    }
};

// One connection of an honest client, the server pumped meanwhile: true when
// the server accepts it within `bound`. The connection is closed after.
bool HonestClientGetsIn(Server& server, Clock::duration bound, const std::string& password = "") {
    RakPeerInterface client;
    if (!client.Startup(1, 0, 0, "127.0.0.1")) return false;
    // ENet gives up on the attempt after 8 x 250 ms.
    if (!client.Connect("127.0.0.1", server.port, password.c_str(), int(password.size()), 8, 250)) return false;
    const auto deadline = Clock::now() + bound;
    bool accepted = false, failed = false;
    while (!accepted && !failed && Clock::now() < deadline) {
        server.Drain();
        while (Packet* packet = client.Receive()) {
            accepted |= packet->data[0] == ID_CONNECTION_REQUEST_ACCEPTED;
            failed |= packet->data[0] != ID_CONNECTION_REQUEST_ACCEPTED;
            client.DeallocatePacket(packet);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    client.Shutdown(0);
    return accepted;
}

void PumpFor(Server& server, Clock::duration length) {
    const auto end = Clock::now() + length;
    while (Clock::now() < end) {
        server.Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace

TEST(NetkitConnectionChurn, AnHonestClientGetsInDuringAChurnOfSilentConnectionsAndAtOnceAfterIt) {
    Server server(8);
    Churn churn(server.port, 800);
    PumpFor(server, std::chrono::milliseconds(1000));  // the churn is under way

    const int attempts = 5;
    int acceptedDuring = 0;
    for (int i = 0; i < attempts; ++i) {
        acceptedDuring += HonestClientGetsIn(server, std::chrono::seconds(2));
        PumpFor(server, std::chrono::milliseconds(300));
    }
    churn.Stop();
    const unsigned opened = churn.Opened();

    const auto stopped = Clock::now();
    bool acceptedAfter = HonestClientGetsIn(server, std::chrono::seconds(2));
    const double afterMs = std::chrono::duration<double, std::milli>(Clock::now() - stopped).count();
    std::printf("churn: %u connections opened; honest accepted %d of %d during it; after it %s in %.0f ms\n", opened,
                acceptedDuring, attempts, acceptedAfter ? "accepted" : "not accepted", afterMs);

    EXPECT_GT(opened, 1000u);
    // A loaded machine may lose one to the churn's timing; a closed server loses all.
    EXPECT_GE(acceptedDuring, attempts - 1);
    EXPECT_TRUE(acceptedAfter);
}

// Each case: the server's connection limit and how many connection requests
// are sent once (one datagram each, from sockets closed at once).
TEST(NetkitConnectionChurn, UnansweredConnectionRequestsDoNotCloseTheServer) {
    struct Case {
        unsigned maxIncoming;
        int requests;
    };
    for (Case c : {Case{7, 12}, Case{2, 12}, Case{8, 200}}) {
        SCOPED_TRACE(testing::Message() << c.maxIncoming << " connections, " << c.requests << " requests");
        Server server(c.maxIncoming);
        for (int i = 0; i < c.requests; ++i) enet_host_destroy(OpenAttackerConnection(server.port));
        PumpFor(server, std::chrono::milliseconds(100));  // every request has reached the server
        const auto start = Clock::now();
        bool accepted = HonestClientGetsIn(server, std::chrono::seconds(2));
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        std::printf("%d unanswered requests, limit %u: honest %s in %.0f ms\n", c.requests, c.maxIncoming,
                    accepted ? "accepted" : "not accepted", ms);
        EXPECT_TRUE(accepted);
    }
}

// Connections that say a wrong password and fall silent before the
// refusal's goodbye is answered, more than the server's whole table of ENet
// peers. Their sockets stay open (never serviced again), so that no new one
// reuses a port the server is still saying goodbye to.
TEST(NetkitConnectionChurn, RefusedConnectionsThatVanishDoNotCloseTheServer) {
    Server server(2);
    server.peer.SetIncomingPassword("secret", 6);
    const std::vector<uint8_t> wrongHello = {1, 0, 0, 0, 0, 0, 0, 0, 9, 5, 'w', 'r', 'o', 'n', 'g'};
    int refused = 0;
    std::vector<std::unique_ptr<ENetHost, void (*)(ENetHost*)>> silent;
    for (int i = 0; i < 120; ++i) {
        ENetHost* host = OpenAttackerConnection(server.port);
        ASSERT_NE(host, nullptr);
        silent.emplace_back(host, enet_host_destroy);
        ENetPeer* peer = &host->peers[0];
        const auto deadline = Clock::now() + std::chrono::milliseconds(500);
        while (peer->state != ENET_PEER_STATE_CONNECTED && Clock::now() < deadline) {
            server.Drain();
            ServiceAndDiscard(host);
        }
        if (peer->state != ENET_PEER_STATE_CONNECTED) break;  // the table is closed
        enet_peer_send(peer, 1, enet_packet_create(wrongHello.data(), wrongHello.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(host);
        for (int pump = 0; pump < 3; ++pump) server.Drain();  // the hello is refused
        ++refused;
    }
    const auto start = Clock::now();
    bool accepted = HonestClientGetsIn(server, std::chrono::seconds(2), "secret");
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("%d refused connections gone silent: honest %s in %.0f ms\n", refused,
                accepted ? "accepted" : "not accepted", ms);
    // Each new connection found room at once, the last ones too.
    EXPECT_EQ(refused, 120);
    EXPECT_TRUE(accepted);
}
