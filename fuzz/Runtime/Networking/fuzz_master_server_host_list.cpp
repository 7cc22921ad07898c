// The master server's host list (78, then a database table): rows of host
// cells read by position, their addresses in 16-byte slots.
#include "fuzz/Runtime/Networking/MasterServerFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    master_server_fuzz::Feed(netkit::ID_DATABASE_QUERY_REPLY, data, size);
    return 0;
}
