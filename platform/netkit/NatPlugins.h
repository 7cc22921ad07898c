// The kit's NAT plugins: punch-through towards a peer known by its GUID
// through a facilitator, and the detection of this peer's NAT type by a
// tester.
//
// Punch-through: OpenNAT sends ID_NAT_PUNCHTHROUGH_REQUEST (the target's
// GUID) to the facilitator, which answers either with 69 (the target is not
// connected to it), 73 (failed) or, on both sides, with
// ID_NAT_PUNCHTHROUGH_GO: the other peer's address, its GUID and whether
// this side initiated. The plugin turns a GO into 74 from that address, so
// the caller connects to the packet's address; the flag after 73 and 74
// says whether this peer initiated.
#pragma once

#include <cstdint>

#include "platform/netkit/RakPeerInterface.h"

namespace netkit {

enum NatPluginMessageID : uint8_t {
    ID_NAT_PUNCHTHROUGH_REQUEST = 70,
    ID_NAT_PUNCHTHROUGH_GO = 72,
};

class NatPunchthroughClient : public PluginInterface2 {
public:
    // False when the plugin is not attached or the facilitator is not connected.
    bool OpenNAT(const NetGUID& destination, const SystemAddress& facilitator);
    // The facilitator a server is registered with: its GOs for punch-throughs
    // that others started are taken.
    void ListenThrough(const SystemAddress& facilitator) { m_ListeningFacilitator = facilitator; }
    PluginReceiveResult OnReceive(Packet& packet) override;

private:
    SystemAddress m_AskedFacilitator;
    NetGUID m_AskedDestination;
    bool m_Asked = false;
    SystemAddress m_ListeningFacilitator;
};

// The type is the second byte of the tester's answer 108.
class NatTypeDetectionClient : public PluginInterface2 {
public:
    // Sends ID_NAT_TYPE_DETECTION_REQUEST to the tester; false when not sent.
    bool DetectNATType(const SystemAddress& tester);
};

}  // namespace netkit
