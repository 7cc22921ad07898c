// A request to remove buffered calls (130: player index, compact view ID,
// group mask) as the server takes it from its player or the proxy, and as
// the client takes it from its server.
#include "fuzz/Runtime/Networking/NetworkMessageFuzz.h"

using namespace network_message_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Route route;
    if (size < 2 || !RouteOf(data, size, route))
        return 0;
    std::vector<uint8_t> message(data + 1, data + size);
    message[0] = kMsgRemoveRPCs;
    Deliver(*route.to, route.from, message);
    CheckManagers();
    return 0;
}
