// A test of how reachable this peer is, against a connection tester server:
// the NAT type (phase 1) or whether the tester can connect to this peer's
// public address and port (phase 2). Runs on its own kit peer inside the
// network manager's frame update; gives up after 60 seconds.
#pragma once

#include <cstdint>

#include "platform/netkit/NatPlugins.h"
#include "platform/netkit/RakPeerInterface.h"

class NetworkManager;

class ConnectionTester
{
public:
    enum Phase
    {
        kFinished = 0,
        kNATTypeTest = 1,
        kPublicAddressTest = 2,
    };

    ConnectionTester(NetworkManager& manager, const netkit::SystemAddress& tester, Phase phase);
    ~ConnectionTester();

    int Update();
    void SendTestRequest();
    // The tester connected to the manager's peer: the public address is reachable.
    void ReachedFromTester();
    int GetStatus() const { return m_Status; }
    int GetPhase() const { return m_Phase; }

private:
    void Finish(int status);

    NetworkManager& m_Manager;
    int m_Status = -1;
    int m_Phase = kFinished;
    netkit::RakPeerInterface m_Peer;
    netkit::NatTypeDetectionClient m_NATTypeClient;
    netkit::SystemAddress m_TesterAddress;
    double m_StartTime = 0;
};
