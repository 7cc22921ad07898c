// A view's state update or initial state (127, 128, or either behind a
// timestamp) as the server takes it from its player or the proxy and as the
// client takes it from its server; then the same bytes read as a view's
// state is, in delta mode, first without a record of the last state, then
// against the record that first read made.
#include "fuzz/Runtime/Networking/ArgumentReads.h"
#include "fuzz/Runtime/Networking/NetworkMessageFuzz.h"

using namespace network_message_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Route route;
    if (size < 2 || !RouteOf(data, size, route))
        return 0;
    std::vector<uint8_t> message(data + 1, data + size);
    static const uint8_t kFirst[] = {kMsgStateUpdate, kMsgStateInitial, netkit::ID_TIMESTAMP, kMsgStateUpdate};
    message[0] = kFirst[data[0] >> 2 & 3];
    if (message[0] == netkit::ID_TIMESTAMP && message.size() >= 10)
        message[9] = (data[0] & 16) ? kMsgStateInitial : kMsgStateUpdate;
    Deliver(*route.to, route.from, message);
    CheckManagers();

    // The view's record of its last state is the packer's own: made by a
    // first read without one, then taken by a second read of the same bytes.
    size_t kinds = size < 64 ? size : 64;
    std::vector<uint8_t> first, second;
    {
        netkit::BitStream stream(data, size);
        NetworkStatePacker packer(stream, &first, nullptr, 0, true);
        ReadValues(packer, data, kinds);
    }
    netkit::BitStream stream(data, size);
    NetworkStatePacker packer(stream, &second, first.data(), int(first.size()), true);
    ReadValues(packer, data, kinds);
    return 0;
}
