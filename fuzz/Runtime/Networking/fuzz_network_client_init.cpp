// The client initialization (129) a client takes from its server: version,
// the server's and its own player index, the batch size and the batches,
// whose count comes from the wire. The client is reset before each input.
#include "fuzz/Runtime/Networking/NetworkMessageFuzz.h"

using namespace network_message_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    NetworkManager& client = *Setup().client;
    client.ShutdownPeer(0, false);
    Deliver(client, kServerAddress, {netkit::ID_CONNECTION_REQUEST_ACCEPTED});
    std::vector<uint8_t> message(data, data + size);
    message[0] = kMsgClientInit;
    Deliver(client, kServerAddress, message);
    if (client.GetPlayers().size() > 1)
        abort();
    return 0;
}
