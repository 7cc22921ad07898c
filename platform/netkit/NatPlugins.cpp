/*
 * Asks a facilitator for a punch-through and rewrites its GO into a result the caller can act on;
 * also asks a tester for the NAT type. OpenNAT records whom it asked and about whom, and OnReceive
 * lets a GO through only when it fits that record or comes from the listening facilitator.
 */
#include "platform/netkit/NatPlugins.h"

namespace netkit {

bool NatPunchthroughClient::OpenNAT(const NetGUID& destination, const SystemAddress& facilitator) {
    if (!m_Peer || !m_Peer->IsConnected(facilitator)) return false;
    BitStream request;
    request.Write(uint8_t(ID_NAT_PUNCHTHROUGH_REQUEST));
    request.Write(destination.g);
    if (!m_Peer->Send(request, kHighPriority, kReliableOrdered, 0, facilitator)) return false;
    // Recorded only once the send has succeeded; a later request replaces this one, so just the
    // newest can be answered.
    m_AskedFacilitator = facilitator;
    m_AskedDestination = destination;
    m_Asked = true;
    return true;
}

PluginReceiveResult NatPunchthroughClient::OnReceive(Packet& packet) {
    if (packet.length == 0 || packet.data[0] != ID_NAT_PUNCHTHROUGH_GO) return kPluginContinue;
    BitStream in(packet.data, packet.length);
    uint8_t id = 0;
    SystemAddress other;
    uint64_t guid = 0;
    bool initiator = false;
    if (!in.Read(id) || !in.Read(other) || !in.Read(guid) || !in.ReadBit(initiator)) return kPluginStopAndKeep;
    // Only the facilitator speaks for the other peer: the answer to this
    // peer's own request, or (on a server) news of someone else's.
    bool answersRequest =
        initiator && m_Asked && packet.systemAddress == m_AskedFacilitator && guid == m_AskedDestination.g;
    bool announcesClient =
        !initiator && !m_ListeningFacilitator.IsUnassigned() && packet.systemAddress == m_ListeningFacilitator;
    if (!answersRequest && !announcesClient) return kPluginStopAndKeep;
    // One request takes one GO: a repeat is swallowed.
    if (answersRequest) m_Asked = false;
    // The caller sees the result as coming from the other peer.
    BitStream result;
    // Eight bits and the flag make 9 bits in 2 bytes. The data pointer is set again after the
    // assign, which may move the storage.
    result.Write(uint8_t(ID_NAT_PUNCHTHROUGH_SUCCEEDED));
    result.WriteBit(initiator);
    packet.storage.assign(result.GetData(), result.GetData() + result.GetNumberOfBytesUsed());
    packet.data = packet.storage.data();
    packet.length = uint32_t(packet.storage.size());
    packet.bitSize = uint32_t(result.GetNumberOfBitsUsed());
    packet.systemAddress = other;
    packet.guid.g = guid;
    return kPluginContinue;
}

bool NatTypeDetectionClient::DetectNATType(const SystemAddress& tester) {
    if (!m_Peer) return false;
    uint8_t request = ID_NAT_TYPE_DETECTION_REQUEST;
    return m_Peer->Send(&request, 1, kHighPriority, kReliable, 0, tester);
}

}  // namespace netkit
