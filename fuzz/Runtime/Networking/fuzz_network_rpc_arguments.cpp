// A script call ("Chat": compact view ID, mode, forward flag and target,
// then the arguments) as a call from each sender; then argument values of
// the kinds scripts take, read from the input in the order it chooses.
#include "fuzz/Runtime/Networking/ArgumentReads.h"
#include "fuzz/Runtime/Networking/NetworkMessageFuzz.h"

using namespace network_message_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Route route;
    if (!RouteOf(data, size, route))
        return 0;
    DeliverCall(*route.to, route.from, "Chat", data + 1, size - 1);
    CheckManagers();
    size_t kinds = size / 4 < 32 ? size / 4 : 32;
    netkit::BitStream arguments(data + kinds, size - kinds);
    NetworkStatePacker packer(arguments, true);
    ReadValues(packer, data, kinds);
    return 0;
}
