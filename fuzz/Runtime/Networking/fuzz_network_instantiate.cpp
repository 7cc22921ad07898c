// A network instantiation ("__RPCNetworkInstantiate": group, asset GUID,
// component index, position, rotation, then view IDs whose count comes from
// the wire) as a call from the player, the proxy, the server or the
// facilitator; and its payload read directly as this peer's own.
#include "fuzz/Runtime/Networking/NetworkMessageFuzz.h"

using namespace network_message_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Route route;
    if (!RouteOf(data, size, route))
        return 0;
    DeliverCall(*route.to, route.from, "__RPCNetworkInstantiate", data + 1, size - 1);
    CheckManagers();
    netkit::BitStream payload(data + 1, size - 1);
    bool malformed = false;
    if (route.to->InstantiateFromNetwork(payload, route.to->LocalAddress(), 0, &malformed))
        abort(); // no prefab is registered
    return 0;
}
