// The relay proxy's messages as a server takes them: its answer to the
// registration (136: version, relay port) and a client's message relayed
// (135: the client's address, then a call, a disconnection, a state update
// or an initialization request, possibly behind a timestamp); and the same
// from a sender that is not the proxy.
#include "fuzz/Runtime/Networking/NetworkMessageFuzz.h"

using namespace network_message_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0)
        DeliverMessageAs(data, size, (data[0] & 4) ? kMsgProxyServerInit : kMsgProxyRelayed);
    return 0;
}
