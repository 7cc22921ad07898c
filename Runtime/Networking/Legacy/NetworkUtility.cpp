// Local addresses over BSD sockets, the ICMP echo worker and the script
// broadcasts.
#include "Runtime/Networking/Legacy/NetworkUtility.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "platform/netkit/RakPeerInterface.h"

namespace
{

// Any routable address serves: a datagram connect sends nothing.
constexpr const char* kRouteProbeAddress = "198.51.100.1";

void PrintSocketError(const char* prefix)
{
    ConsolePrintError("%s: %s\n", prefix, std::strerror(errno));
}

std::string FirstInterfaceAddressOr(const std::string& fallback)
{
    char buffer[kMaxLocalIPv4Addresses * kLocalIPv4SlotBytes];
    if (EnumerateLocalIPv4Addresses(buffer) > 0)
        return std::string(buffer);
    return fallback;
}

const MessageIdentifier* FindMessage(const char* name)
{
    for (MessageIdentifier* message : GetRegisteredMessages())
        if (message->messageName && std::strcmp(message->messageName, name) == 0)
            return message;
    return nullptr;
}

} // namespace

std::string GetLocalIP()
{
    std::string result = "0.0.0.0";
    int fd = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    // A descriptor of 0 is a valid socket: only a negative one is a failure.
    if (fd < 0)
    {
        ConsolePrintError("GetLocalIP: Error setting socket\n");
        return result;
    }
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(80);
    inet_pton(AF_INET, kRouteProbeAddress, &target.sin_addr);
    if (connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof(target)) != 0)
    {
        PrintSocketError("GetLocalIP: Error during connect");
        close(fd);
        return FirstInterfaceAddressOr(result);
    }
    sockaddr_in local{};
    socklen_t length = sizeof(local);
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0)
    {
        PrintSocketError("GetLocalIP: Error using getsockname");
        close(fd);
        return FirstInterfaceAddressOr(result);
    }
    close(fd);
    char text[INET_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET, &local.sin_addr, text, sizeof(text)))
        result = text;
    return result;
}

int EnumerateLocalIPv4Addresses(char (&buffer)[kMaxLocalIPv4Addresses * kLocalIPv4SlotBytes])
{
    std::memset(buffer, 0, sizeof(buffer));
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
    {
        PrintSocketError("Error getting interface addresses");
        return 0;
    }
    int count = 0;
    for (ifaddrs* entry = list; entry && count < kMaxLocalIPv4Addresses; entry = entry->ifa_next)
    {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !(entry->ifa_flags & IFF_UP))
            continue;
        char* slot = buffer + count * kLocalIPv4SlotBytes;
        const sockaddr_in* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (!inet_ntop(AF_INET, &address->sin_addr, slot, kLocalIPv4SlotBytes))
        {
            ConsolePrint("%s: inet_ntop failed!\n", entry->ifa_name);
            std::memset(slot, 0, kLocalIPv4SlotBytes);
            continue;
        }
        if (std::strcmp(slot, "127.0.0.1") == 0)
        {
            std::memset(slot, 0, kLocalIPv4SlotBytes);
            continue;
        }
        ++count;
    }
    freeifaddrs(list);
    return count;
}

uint16_t InternetChecksum(const uint8_t* data, size_t length)
{
    uint32_t sum = 0;
    size_t i = 0;
    for (; i + 1 < length; i += 2)
    {
        uint16_t word;
        std::memcpy(&word, data + i, 2);
        sum += word;
    }
    if (i < length)
        sum += data[i];
    while (sum >> 16)
        sum = (sum & 0xFFFFu) + (sum >> 16);
    return uint16_t(~sum);
}

void BuildEchoRequest(uint8_t (&packet)[64])
{
    std::memset(packet, 0, sizeof(packet));
    packet[0] = 8;
    packet[1] = 0;
    std::memset(packet + 8, 'X', 56);
    uint16_t checksum = InternetChecksum(packet, sizeof(packet));
    std::memcpy(packet + 2, &checksum, 2);
}

void* PingThreadMain(void* argument)
{
    PingTime* record = static_cast<PingTime*>(argument);
    std::string ip;
    {
        std::lock_guard<std::mutex> lock(record->m_Mutex);
        record->m_Time = -1;
        record->m_Done = false;
        ip = record->m_IP;
    }
    auto finish = [&]
    {
        record->Release();
        return nullptr;
    };
    if (ip.empty())
    {
        ErrorString("No IP present in PingTime structure.");
        return finish();
    }
    int fd = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (fd < 0)
    {
        // Refused where the system keeps ICMP datagram sockets from this
        // user (net.ipv4.ping_group_range): the ping ends without a time.
        PrintSocketError("Ping: Error creating socket");
        return finish();
    }
    timeval timeout{1, 0};
    if (setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout)) != 0)
    {
        PrintSocketError("Ping: Error setting socket options");
        close(fd);
        return finish();
    }
    sockaddr_in target{};
    target.sin_family = AF_INET;
    if (inet_pton(AF_INET, ip.c_str(), &target.sin_addr) != 1 ||
        connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof(target)) != 0)
    {
        PrintSocketError("Ping: Error during connect");
        close(fd);
        return finish();
    }
    uint8_t packet[64];
    BuildEchoRequest(packet);
    uint64_t start = netkit::RakPeerInterface::GetTime();
    if (send(fd, packet, sizeof(packet), MSG_NOSIGNAL) != ssize_t(sizeof(packet)))
    {
        PrintSocketError("Ping: Error sending ICMP packet");
        close(fd);
        return finish();
    }
    uint8_t reply[64];
    ssize_t received;
    do
        received = recv(fd, reply, sizeof(reply), 0);
    while (received < 0 && errno == EINTR);
    int time = -1;
    if (received < 0)
        PrintSocketError("Ping: Error receiving ICMP packet response. Possibly a timeout.");
    else if (received == 0)
    {
        ConsolePrint("Ping: Nothing to receive\n");
        close(fd);
        return finish();
    }
    else
        time = int(netkit::RakPeerInterface::GetTime() - start);
    if (close(fd) != 0)
        PrintSocketError("Ping: Error closing socket");
    {
        std::lock_guard<std::mutex> lock(record->m_Mutex);
        record->m_Time = time;
        record->m_Done = true;
    }
    return finish();
}

bool ResolveServerAddressOnce(netkit::SystemAddress& address, const char* host, const char* errorMessage)
{
    if (address.binaryAddress != 0 && !address.IsUnassigned())
        return true;
    std::string ip = netkit::RakPeerInterface::DomainNameToIP(host);
    if (ip.empty())
    {
        ErrorString(errorMessage);
        return false;
    }
    address.binaryAddress = netkit::SystemAddress::FromText(ip.c_str(), 0).binaryAddress;
    return true;
}

void BroadcastNetworkMessage(const char* message)
{
    const MessageIdentifier* identifier = FindMessage(message);
    if (!identifier)
        return;
    MessageData data;
    SendMessageToEveryActiveGameObject(*identifier, data);
}

void BroadcastNetworkMessage(const char* message, int argument)
{
    const MessageIdentifier* identifier = FindMessage(message);
    if (!identifier)
        return;
    MessageData data;
    data.SetData(argument);
    SendMessageToEveryActiveGameObject(*identifier, data);
}
