// The relay proxy's messages as a server takes them: its answer to the
// registration (136: version, relay port) and a client's message relayed
// (135: the client's address, then a call, a disconnection, a state update
// or an initialization request, possibly behind a timestamp); and the same
// from a sender that is not the proxy.
#include "fuzz/Runtime/Networking/NetworkMessageFuzz.h"

using namespace network_message_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Route route;
    if (size < 2 || !RouteOf(data, size, route))
        return 0;
    std::vector<uint8_t> message(data + 1, data + size);
    message[0] = (data[0] & 4) ? kMsgProxyServerInit : kMsgProxyRelayed;
    Deliver(*route.to, route.from, message);
    CheckManagers();
    return 0;
}
