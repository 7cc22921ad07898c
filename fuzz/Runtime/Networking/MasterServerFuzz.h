// The shared body of the fuzz targets for the master server's messages: one
// master-server client, made once with no game type (so that a redirection
// changes addresses but starts no query), takes each input as a packet from
// its master server whose identifier the target chooses.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Networking/Legacy/MasterServerInterface.h"
#include "fuzz/support/QuietConsole.h"

namespace master_server_fuzz
{

inline void Feed(uint8_t identifier, const uint8_t* data, size_t size)
{
    static MasterServerInterface& master = []() -> MasterServerInterface&
    {
        fuzz_support::SilenceConsole();
        // Kept for the whole run: the process ends without taking it down.
        return *new MasterServerInterface(MemLabel::BaseObject);
    }();
    netkit::Packet packet;
    packet.storage.assign(1, identifier);
    packet.storage.insert(packet.storage.end(), data, data + size);
    packet.data = packet.storage.data();
    packet.length = uint32_t(packet.storage.size());
    packet.systemAddress = master.MasterServerAddress();
    master.HandlePacket(packet);
}

} // namespace master_server_fuzz
