// A punch-through "go" (and anything else) as the NAT client sees it: from
// the facilitator a server is registered with, and from another peer, whose
// "go" must never become a success.
#include <cstdint>
#include <cstdlib>

#include "platform/netkit/NatPlugins.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static netkit::NatPunchthroughClient& client = []() -> netkit::NatPunchthroughClient&
    {
        static netkit::NatPunchthroughClient instance;
        instance.ListenThrough(netkit::SystemAddress::FromText("10.0.0.9", 50005));
        return instance;
    }();
    for (const char* sender : {"10.0.0.9", "10.0.0.3"})
    {
        netkit::Packet packet;
        packet.storage.assign(data, data + size);
        packet.data = packet.storage.data();
        packet.length = uint32_t(size);
        packet.systemAddress = netkit::SystemAddress::FromText(sender, 50005);
        bool wasGo = size > 0 && data[0] == netkit::ID_NAT_PUNCHTHROUGH_GO;
        if (client.OnReceive(packet) == netkit::kPluginContinue && wasGo &&
            (sender[7] == '3' || packet.data[0] != netkit::ID_NAT_PUNCHTHROUGH_SUCCEEDED))
            abort();
    }
    return 0;
}
