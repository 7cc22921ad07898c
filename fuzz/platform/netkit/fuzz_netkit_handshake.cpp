// A connection's first messages on the kit's own channel: the hello with its
// password, the answer with the address the other side sees, the refusal.
// Whatever is read must write back to the same message.
#include <cstdint>
#include <cstdlib>

#include "platform/netkit/HandshakeMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    netkit::HandshakeMessage message;
    if (!netkit::ReadHandshakeMessage(data, size, message))
        return 0;
    netkit::BitStream out;
    netkit::WriteHandshakeMessage(out, message);
    netkit::HandshakeMessage again;
    if (!netkit::ReadHandshakeMessage(out.GetData(), out.GetNumberOfBytesUsed(), again) || again.kind != message.kind ||
        again.guid != message.guid || again.password != message.password || again.seenAs != message.seenAs ||
        again.refusal != message.refusal)
        abort();
    return 0;
}
