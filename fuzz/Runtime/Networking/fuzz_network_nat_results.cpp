// The results of a punch-through (69, 71 with the target's GUID; 73, 74 with
// the flag of who initiated) as the client takes them from its facilitator
// or its server, and as the server takes them.
#include "fuzz/Runtime/Networking/NetworkMessageFuzz.h"

using namespace network_message_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Route route;
    if (size < 2 || !RouteOf(data, size, route))
        return 0;
    std::vector<uint8_t> message(data + 1, data + size);
    static const uint8_t kResults[] = {netkit::ID_NAT_TARGET_NOT_CONNECTED, netkit::ID_NAT_CONNECTION_TO_TARGET_LOST,
                                       netkit::ID_NAT_PUNCHTHROUGH_FAILED, netkit::ID_NAT_PUNCHTHROUGH_SUCCEEDED};
    message[0] = kResults[data[0] >> 2 & 3];
    Deliver(*route.to, route.from, message);
    CheckManagers();
    return 0;
}
