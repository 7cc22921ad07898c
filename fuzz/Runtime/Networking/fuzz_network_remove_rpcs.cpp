// A request to remove buffered calls (130: player index, compact view ID,
// group mask) as the server takes it from its player or the proxy, and as
// the client takes it from its server.
#include "fuzz/Runtime/Networking/NetworkMessageFuzz.h"

using namespace network_message_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DeliverMessageAs(data, size, kMsgRemoveRPCs);
    return 0;
}
