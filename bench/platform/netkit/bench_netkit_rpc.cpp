// 100,000 reliable ordered named calls with an 8-byte payload from one kit
// peer to another on loopback, the receiver's handler reading each payload;
// beside the same 100,000 payloads as plain reliable ENet packets between
// two ENet hosts. Both sides send in windows of 1,000 and service both ends
// between windows; connecting is not timed. Both must deliver every payload
// whole and in order: the sequence numbers one after another from 0, each
// followed by the 1.5 sent with it (in network order through the kit's bit
// stream, as memory holds it through ENet).
//
// The kit is a layer over ENet, so both sides make the same syscalls (about
// 6,400 sendmsg and 6,700 recvmsg per 100,000 calls, perf stat) and ENet's
// own allocations (packet, data and command on each end, about seven
// mallocs a call on either side). What the kit adds is its own work on top,
// about 10 ms on two cores: each call built through two bit streams (the
// payload, then the call's 20-byte frame: identifier, name, flags, bit
// count, payload, against ENet's 8 bytes), copied into the kit's packet on
// arrival and its name looked up. Released packets are pooled as deep as
// one pump queues, and a reset stream keeps its small buffer; with those
// the kit's own code is about 12% of our time, some 9 ms (bit-stream
// writes 3.8%, the name's lookup 2.3%), beside malloc and free 15%, ENet
// 15% and the kernel 51%; ENet alone spends the same in the kernel (62% of
// its shorter time), in libc and in ENet. The ratio is near 0.86, short of
// 0.95: what bounds it is the named-call frame built and read per call,
// which only a different wire form (a numeric call identifier) or calls
// that bypass the bit stream would remove. Writing whole bytes in one copy
// instead of a byte at a time changed nothing measurable.
#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "bench/support/BenchSmoke.h"
#include "bench/support/RatioReporter.h"
#include "platform/netkit/RakPeerInterface.h"

namespace
{

constexpr int kCalls = 100000;
constexpr int kWindow = 1000;

// The bits of the number sent after each sequence number.
const uint32_t kSentBits = std::bit_cast<uint32_t>(1.5f);

uint32_t BigEndian(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

struct Tally
{
    int received = 0;
    uint64_t sum = 0;
    bool ordered = true;
    bool whole = true;
    // The kit's bit stream sends numbers in network order; the ENet side
    // sends the number as memory holds it.
    void Take(const uint8_t* payload, bool networkOrder)
    {
        const uint32_t sequence = BigEndian(payload);
        ordered = ordered && sequence == uint32_t(received);
        uint32_t sent = 0;
        if (networkOrder)
            sent = BigEndian(payload + 4);
        else
            std::memcpy(&sent, payload + 4, 4);
        whole = whole && sent == kSentBits;
        sum += sequence;
        ++received;
    }
};

Tally g_Ours, g_Peer;

void Calls_Ours(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        netkit::RakPeerInterface server, client;
        server.Startup(2, 0, 0, "127.0.0.1");
        server.SetMaximumIncomingConnections(2);
        client.Startup(1, 0, 0, "127.0.0.1");
        Tally tally;
        server.RegisterAsRemoteProcedureCall("Move",
                                             [&](netkit::RPCParameters& p)
                                             {
                                                 if (p.numberOfBitsOfData == 64)
                                                     tally.Take(p.input, true);
                                             });
        netkit::SystemAddress target = server.GetInternalID();
        client.Connect("127.0.0.1", target.port, "", 0);
        bool connected = false;
        while (!connected)
        {
            if (netkit::Packet* p = client.Receive())
            {
                connected = p->data[0] == netkit::ID_CONNECTION_REQUEST_ACCEPTED;
                client.DeallocatePacket(p);
            }
            while (netkit::Packet* p = server.Receive())
                server.DeallocatePacket(p);
        }
        state.ResumeTiming();
        netkit::BitStream payload;
        for (int sent = 0; sent < kCalls || tally.received < kCalls;)
        {
            for (int i = 0; i < kWindow && sent < kCalls; ++i, ++sent)
            {
                payload.Reset();
                payload.Write(uint32_t(sent));
                payload.Write(1.5f);
                client.RPC("Move", &payload, netkit::kHighPriority, netkit::kReliableOrdered, 0, target, false,
                           nullptr);
            }
            while (netkit::Packet* p = client.Receive())
                client.DeallocatePacket(p);
            while (netkit::Packet* p = server.Receive())
                server.DeallocatePacket(p);
        }
        g_Ours = tally;
    }
}

void Calls_ENet(benchmark::State& state)
{
    enet_initialize();
    for (auto _ : state)
    {
        state.PauseTiming();
        ENetAddress address;
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = 0;
        ENetHost* server = enet_host_create(&address, 2, 2, 0, 0);
        ENetAddress bound;
        enet_socket_get_address(server->socket, &bound);
        ENetAddress any;
        enet_address_set_host_ip(&any, "127.0.0.1");
        any.port = 0;
        ENetHost* client = enet_host_create(&any, 1, 2, 0, 0);
        ENetPeer* peer = enet_host_connect(client, &bound, 2, 0);
        ENetEvent event;
        bool connected = false;
        while (!connected)
        {
            while (enet_host_service(client, &event, 0) > 0)
                connected |= event.type == ENET_EVENT_TYPE_CONNECT;
            while (enet_host_service(server, &event, 0) > 0)
            {
            }
        }
        Tally tally;
        state.ResumeTiming();
        uint8_t payload[8];
        for (int sent = 0; sent < kCalls || tally.received < kCalls;)
        {
            for (int i = 0; i < kWindow && sent < kCalls; ++i, ++sent)
            {
                payload[0] = uint8_t(sent >> 24);
                payload[1] = uint8_t(sent >> 16);
                payload[2] = uint8_t(sent >> 8);
                payload[3] = uint8_t(sent);
                float f = 1.5f;
                std::memcpy(payload + 4, &f, 4);
                enet_peer_send(peer, 0, enet_packet_create(payload, sizeof(payload), ENET_PACKET_FLAG_RELIABLE));
            }
            while (enet_host_service(client, &event, 0) > 0)
                if (event.type == ENET_EVENT_TYPE_RECEIVE)
                    enet_packet_destroy(event.packet);
            while (enet_host_service(server, &event, 0) > 0)
                if (event.type == ENET_EVENT_TYPE_RECEIVE)
                {
                    if (event.packet->dataLength == 8)
                        tally.Take(event.packet->data, false);
                    enet_packet_destroy(event.packet);
                }
        }
        state.PauseTiming();
        enet_host_destroy(client);
        enet_host_destroy(server);
        state.ResumeTiming();
        g_Peer = tally;
    }
}

} // namespace

BENCHMARK(Calls_Ours)
    ->Name("ReliableCalls100k/ours")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(BenchRepetitions(5))
    ->UseRealTime();
BENCHMARK(Calls_ENet)
    ->Name("ReliableCalls100k/enet")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(BenchRepetitions(5))
    ->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const uint64_t expected = uint64_t(kCalls) * (kCalls - 1) / 2;
    const bool same = g_Ours.received == kCalls && g_Peer.received == kCalls && g_Ours.sum == expected &&
                      g_Peer.sum == expected && g_Ours.ordered && g_Peer.ordered && g_Ours.whole && g_Peer.whole;
    std::printf("same work: %s (%d and %d payloads delivered in order; whole: %s and %s)\n", same ? "yes" : "NO",
                g_Ours.received, g_Peer.received, g_Ours.whole ? "yes" : "no", g_Peer.whole ? "yes" : "no");
    benchmark::Shutdown();
    return same && !reporter.Failed() ? 0 : 1;
}
