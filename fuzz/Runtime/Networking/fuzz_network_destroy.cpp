// A network destruction ("__RPCNetworkDestroy": one compact view ID) and the
// view-ID batch calls ("__RPCRequestViewIDBatch", "__RPCReceiveViewIDBatch")
// as calls from each sender.
#include "fuzz/Runtime/Networking/NetworkMessageFuzz.h"

using namespace network_message_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Route route;
    if (!RouteOf(data, size, route))
        return 0;
    static const char* kNames[] = {"__RPCNetworkDestroy", "__RPCNetworkDestroy", "__RPCReceiveViewIDBatch",
                                   "__RPCRequestViewIDBatch"};
    DeliverCall(*route.to, route.from, kNames[data[0] >> 2 & 3], data + 1, size - 1);
    CheckManagers();
    // Each player owns a bounded number of batches.
    if (route.to->IsServer() && route.to->GetViewIDAllocator().BatchCountOf(1) > route.to->GetMaxBatchesPerPlayer())
        abort();
    return 0;
}
