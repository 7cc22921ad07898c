// Reads values of the kinds a script call's arguments and a view's state
// take (flags, numbers, texts, view IDs, vectors, rotations, byte runs) from
// a stream, in an order the input chooses, as the packer reads them.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "Runtime/Networking/Legacy/NetworkStatePacker.h"
#include "platform/netkit/BitStream.h"

namespace network_message_fuzz
{

inline void ReadValues(NetworkStatePacker& packer, const uint8_t* kinds, size_t count)
{
    for (size_t i = 0; i < count && packer.IsOK(); ++i)
        switch (kinds[i] % 9)
        {
        case 0:
        {
            bool value = false;
            packer.Serialize(value);
            break;
        }
        case 1:
        {
            int32_t value = 0;
            packer.Serialize(value);
            break;
        }
        case 2:
        {
            float value = 0;
            packer.Serialize(value);
            break;
        }
        case 3:
        {
            std::string value;
            packer.Serialize(value);
            if (value.size() > packer.GetStream().GetNumberOfBitsUsed() / 8)
                abort();
            break;
        }
        case 4:
        {
            NetworkViewID value;
            packer.Serialize(value);
            break;
        }
        case 5:
        {
            Vector3f value;
            packer.Serialize(value);
            break;
        }
        case 6:
        {
            Quaternionf value;
            packer.Serialize(value);
            break;
        }
        case 7:
        {
            int16_t value = 0;
            packer.Serialize(value);
            break;
        }
        default:
        {
            uint8_t buffer[64];
            int length = int(sizeof(buffer));
            packer.Serialize(buffer, length);
            if (length < 0 || length > int(sizeof(buffer)))
                abort();
            break;
        }
        }
}

} // namespace network_message_fuzz
