// The results of a punch-through (69, 71 with the target's GUID; 73, 74 with
// the flag of who initiated) as the client takes them from its facilitator
// or its server, and as the server takes them.
#include "fuzz/Runtime/Networking/NetworkMessageFuzz.h"

using namespace network_message_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const uint8_t kResults[] = {netkit::ID_NAT_TARGET_NOT_CONNECTED, netkit::ID_NAT_CONNECTION_TO_TARGET_LOST,
                                       netkit::ID_NAT_PUNCHTHROUGH_FAILED, netkit::ID_NAT_PUNCHTHROUGH_SUCCEEDED};
    if (size > 0)
        DeliverMessageAs(data, size, kResults[data[0] >> 2 & 3]);
    return 0;
}
