// An unconnected datagram as the kit's intercept hook takes it before ENet:
// a ping is answered (to this peer's own address here), a pong becomes a
// packet (28 and the 8 time bytes), anything else goes on to ENet.
#include <cstdint>
#include <cstdlib>

#include "platform/netkit/RakPeerInterface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static netkit::RakPeerInterface& peer = []() -> netkit::RakPeerInterface&
    {
        static netkit::RakPeerInterface instance;
        if (!instance.Startup(1, 0, 0, "127.0.0.1"))
            abort();
        instance.SetMaximumIncomingConnections(1);
        return instance;
    }();
    peer.InterceptDatagram(peer.GetInternalID(), data, size);
    while (netkit::Packet* packet = peer.ReceiveIgnoreRPC())
    {
        if (packet->data[0] == netkit::ID_PONG && packet->length != 9)
            abort();
        peer.DeallocatePacket(packet);
    }
    return 0;
}
