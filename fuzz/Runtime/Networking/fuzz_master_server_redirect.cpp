// The master server's redirection (201: the new master-server address and
// the new facilitator's) and its message to log (202: a length, then text).
#include "fuzz/Runtime/Networking/MasterServerFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    master_server_fuzz::Feed((data[0] & 1) ? 202 : 201, data + 1, size - 1);
    return 0;
}
