// A named call as a peer sends it (11, the name, the flags, the time, the
// payload's bit count and bits), run by the kit's dispatch: a name or a
// count beyond the packet is an error text, a known name reaches its handler
// with a payload that lies inside the packet.
#include <cstdint>
#include <cstdlib>

#include "platform/netkit/RakPeerInterface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const uint8_t* s_Begin = nullptr;
    static size_t s_Size = 0;
    static netkit::RakPeerInterface& peer = []() -> netkit::RakPeerInterface&
    {
        static netkit::RakPeerInterface instance;
        for (const char* name : {"Chat", "__RPCNetworkInstantiate", "x"})
            instance.RegisterAsRemoteProcedureCall(name,
                                                   [](netkit::RPCParameters& call)
                                                   {
                                                       size_t bytes = (call.numberOfBitsOfData + 7) / 8;
                                                       if (call.input < s_Begin ||
                                                           call.input + bytes > s_Begin + s_Size)
                                                           abort();
                                                       netkit::BitStream payload;
                                                       payload.WriteBits(call.input, call.numberOfBitsOfData, false);
                                                   });
        return instance;
    }();
    s_Begin = data;
    s_Size = size;
    peer.HandleRPCPacket(data, size, netkit::SystemAddress::FromText("10.0.0.2", 1000));
    return 0;
}
