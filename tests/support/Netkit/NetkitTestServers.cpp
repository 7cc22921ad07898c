/*
 * Answers the network layer's requests from small servers, each running on its own kit peer. Poll
 * drains the queue, notes the first byte of a non-empty packet and passes the packet to the Handle
 * override, which reads it with a BitStream and answers at once, so a request waits until the test
 * polls. The test steers the answers through public fields and reads the counters afterwards.
 * SendRedirect and SendText are the exception: the test calls them itself, without a request.
 */
#include "tests/support/Netkit/NetkitTestServers.h"

using netkit::BitStream;
using netkit::DatabaseCell;
using netkit::DatabaseTable;
using netkit::Packet;
using netkit::SystemAddress;

TestKitServer::TestKitServer()
{
    m_Peer.Startup(32, 0, 0, "127.0.0.1");
    m_Peer.SetMaximumIncomingConnections(32);
}

void TestKitServer::Poll()
{
    while (Packet* packet = m_Peer.ReceiveIgnoreRPC())
    {
        // This check also covers the handlers that read data[0] without testing the length
        // themselves.
        if (packet->length > 0)
        {
            m_Received.push_back(packet->data[0]);
            Handle(*packet);
        }
        // The packet goes back to the peer once Handle has returned, so a handler may refer to its
        // data and address but has to copy what it keeps.
        m_Peer.DeallocatePacket(packet);
    }
}

void TestKitServer::Send(const BitStream& stream, const SystemAddress& to)
{
    m_Peer.Send(stream, netkit::kHighPriority, netkit::kReliableOrdered, 0, to);
}

// Master server ------------------------------------------------------------------

std::vector<DatabaseTable::Column> TestMasterServer::Columns()
{
    using netkit::kCellBinary;
    using netkit::kCellNumeric;
    using netkit::kCellText;
    // The order is part of the reply: Handle fills cells 4 to 11 by looking up these names and
    // cell 12 by index. A column added or moved here needs those indexes changed too.
    return {{"__SystemAddress", kCellBinary},
            {"__SystemGUID", kCellText},
            {"__LastPing", kCellNumeric},
            {"__NextPing", kCellNumeric},
            {"NAT", kCellNumeric},
            {"Game name", kCellText},
            {"Connected players", kCellNumeric},
            {"Player limit", kCellNumeric},
            {"Password protected", kCellNumeric},
            {"IP address", kCellBinary},
            {"Port", kCellNumeric},
            {"Comment", kCellText},
            {"guid", kCellText}};
}

void TestMasterServer::SendRedirect(const SystemAddress& to, const SystemAddress& master,
                                    const SystemAddress& facilitator)
{
    BitStream out;
    out.Write(uint8_t(201));
    out.Write(master);
    out.Write(facilitator);
    Send(out, to);
}

void TestMasterServer::SendText(const SystemAddress& to, const std::string& text)
{
    BitStream out;
    out.Write(uint8_t(202));
    // The size goes ahead of the bytes, which carry no terminator: "abc" is sent as 202, the count
    // 3 and three characters.
    out.Write(uint32_t(text.size()));
    out.WriteBytes(text.data(), text.size());
    Send(out, to);
}

void TestMasterServer::Handle(Packet& packet)
{
    BitStream in(packet.data, packet.length);
    uint8_t id = 0;
    in.Read(id);
    std::string table, password;
    uint8_t version[3] = {};
    if (id == netkit::ID_DATABASE_UPDATE_ROW)
    {
        uint8_t rowMode = 0, count = 0;
        bool hasRowID = false;
        uint32_t rowID = 0;
        // The reads follow the order of the message, and the first that fails ends it. Password
        // and version are read to reach the fields behind them.
        if (!in.DecodeString(table, 256) || !in.DecodeString(password, 256) || !in.ReadBytes(version, 3) ||
            !in.Read(rowMode) || !in.ReadBit(hasRowID) || !in.Read(rowID) || !in.Read(count))
            return;
        std::map<uint32_t, HostRow>& rows = tables[table];
        // An ID is kept if this table already has that row; otherwise the next free number is
        // used. A first registration gets 1, an update naming 1 changes that same row, and one
        // naming an unknown 9 becomes row 2. The counter is shared by the tables.
        if (!hasRowID || !rows.count(rowID))
            rowID = m_NextRowID++;
        HostRow& row = rows[rowID];
        row.rowID = rowID;
        row.owner = packet.systemAddress;
        row.guid = packet.guid.ToString();
        // Cells are merged by name, so one that the update leaves out keeps its former value. An
        // unreadable cell ends the message without a reply or a count, with the cells before it
        // already stored.
        for (uint8_t i = 0; i < count; ++i)
        {
            std::string name;
            uint8_t type = 0;
            DatabaseCell cell;
            if (!in.DecodeString(name, 256) || !in.Read(type) ||
                !netkit::ReadDatabaseCell(in, netkit::DatabaseCellType(type), cell))
                return;
            row.cells[name] = cell;
        }
        ++updates;
        BitStream out;
        // The answer carries the row ID, which the host can name in its next update or removal.
        out.Write(uint8_t(200));
        out.Write(rowID);
        Send(out, packet.systemAddress);
    }
    else if (id == netkit::ID_DATABASE_REMOVE_ROW)
    {
        uint32_t rowID = 0;
        if (!in.DecodeString(table, 256) || !in.DecodeString(password, 256) || !in.Read(rowID))
            return;
        // The count goes up for a readable request even if no such row existed. Indexing also
        // creates a table that was not there, so a later query for it gets an empty reply, not the
        // unknown-table answer.
        tables[table].erase(rowID);
        ++removals;
    }
    else if (id == netkit::ID_DATABASE_QUERY_REQUEST)
    {
        if (!in.DecodeString(table, 256))
            return;
        BitStream out;
        out.Write(uint8_t(netkit::ID_DATABASE_QUERY_REPLY));
        // Garbled bytes win over the raw reply, and both win over the stored rows. With
        // garbledReplyBytes at 3 the client gets the reply's identifier and three bytes of 0xFF.
        if (garbledReplyBytes > 0)
        {
            for (int i = 0; i < garbledReplyBytes; ++i)
                out.Write(uint8_t(0xFF));
            Send(out, packet.systemAddress);
            return;
        }
        if (replyWithRaw)
        {
            rawReply.Serialize(out);
            Send(out, packet.systemAddress);
            return;
        }
        auto found = tables.find(table);
        if (found == tables.end())
        {
            // A stream of its own is needed, as out already begins with the identifier of a normal
            // reply.
            BitStream none;
            none.Write(uint8_t(netkit::ID_DATABASE_UNKNOWN_TABLE));
            Send(none, packet.systemAddress);
            return;
        }
        DatabaseTable reply;
        reply.columns = Columns();
        for (auto& [rowID, host] : found->second)
        {
            DatabaseTable::Row row;
            row.rowID = rowID;
            // Sized to the columns so that a cell's index equals its column's. Cells 0 to 3, and
            // those the host did not send, stay as resize made them.
            row.cells.resize(reply.columns.size());
            for (size_t c = 4; c < 12; ++c)
            {
                auto cell = host.cells.find(reply.columns[c].name);
                if (cell != host.cells.end())
                    row.cells[c] = cell->second;
            }
            // The GUID comes from the packet that last updated the row, not from a cell the host
            // wrote.
            row.cells[12].isEmpty = false;
            row.cells[12].text = host.guid;
            reply.rows.push_back(row);
        }
        reply.Serialize(out);
        Send(out, packet.systemAddress);
    }
}

// Facilitator ---------------------------------------------------------------------

void TestFacilitator::Handle(Packet& packet)
{
    if (packet.data[0] != 70)
        return;
    ++requests;
    BitStream in(packet.data, packet.length);
    in.IgnoreBits(8);
    netkit::NetGUID target;
    if (!in.Read(target.g))
        return;
    // The lookup covers this facilitator's own peers, so the target has to be connected here as
    // well as the one asking.
    SystemAddress targetAddress = m_Peer.GetSystemAddressFromGuid(target);
    if (targetAddress.IsUnassigned())
    {
        BitStream out;
        out.Write(uint8_t(netkit::ID_NAT_TARGET_NOT_CONNECTED));
        out.Write(target.g);
        Send(out, packet.systemAddress);
        return;
    }
    // On loopback there is nothing to punch: both sides learn the other's address.
    for (bool initiator : {true, false})
    {
        // If A asks for B, the first pass sends A the address and GUID of B with a true bit, and
        // the second sends B those of A with a false bit.
        BitStream out;
        out.Write(uint8_t(72));
        out.Write(initiator ? targetAddress : packet.systemAddress);
        out.Write(initiator ? target.g : packet.guid.g);
        out.WriteBit(initiator);
        Send(out, initiator ? packet.systemAddress : targetAddress);
    }
}

// Connection tester -------------------------------------------------------------------

void TestConnectionTester::Handle(Packet& packet)
{
    // Poll has already noted the identifier, so Received shows requests that get no answer.
    if (silent)
        return;
    if (packet.data[0] == netkit::ID_NAT_TYPE_DETECTION_REQUEST)
    {
        uint8_t answer[2] = {netkit::ID_NAT_TYPE_DETECTION_RESULT, natType};
        m_Peer.Send(answer, 2, netkit::kHighPriority, netkit::kReliable, 0, packet.systemAddress);
    }
    else if (packet.data[0] == 253)
    {
        BitStream in(packet.data, packet.length);
        in.IgnoreBits(8);
        in.Read(lastRequestedPort);
        // The connection attempt is itself the positive answer, so no message is sent with it. The
        // port is read as 32 bits and narrowed to 16 for the call.
        if (connectBack)
            m_Peer.Connect("127.0.0.1", uint16_t(lastRequestedPort), "", 0);
        else
        {
            uint8_t answer = 254;
            m_Peer.Send(&answer, 1, netkit::kHighPriority, netkit::kReliable, 0, packet.systemAddress);
        }
    }
}

// Relay proxy ---------------------------------------------------------------------------

void TestRelayProxy::Handle(Packet& packet)
{
    // A sender becomes a server with 136 and a client with an accepted 132. After that, 134 from a
    // server is unwrapped and passed to the client it names, while a client's other messages are
    // wrapped in 135 with its address and passed to its server.
    const SystemAddress& from = packet.systemAddress;
    uint8_t id = packet.data[0];
    BitStream in(packet.data, packet.length);
    in.IgnoreBits(8);
    if (id == 136)
    {
        m_Servers.insert(from);
        BitStream out;
        out.Write(uint8_t(136));
        out.Write(uint32_t(1));
        out.Write(relayPort);
        Send(out, from);
        return;
    }
    if (id == 132)
    {
        uint32_t version = 0;
        SystemAddress server;
        bool hasPassword = false;
        if (!in.Read(version) || !in.Read(server) || !in.ReadBit(hasPassword))
            return;
        std::string password;
        uint64_t length = 0;
        if (hasPassword && (!in.Read(length) || length > 255))
            return;
        // The length is at most 255 here, and 0 without a password, which leaves the string empty
        // and equal to an empty serverPassword.
        password.resize(size_t(length));
        if (!in.ReadBytes(password.data(), password.size()))
            return;
        // Counted and noted before the comparison, so refused clients show up in these fields too.
        ++clientInits;
        sawPassword |= hasPassword;
        lastPassword = password;
        if (password != serverPassword)
        {
            ++refusedClients;
            m_Peer.CloseConnection(from, true);
            return;
        }
        // The server is known by the address its clients connect to.
        for (const SystemAddress& known : m_Servers)
            if (known.port == server.port)
                server = known;
        // Known servers are matched by port alone. Without a match, server still holds the address
        // the client sent.
        m_ServerOfClient[from] = server;
        BitStream out;
        // The same envelope as for relayed data: 135, the client's address, then the inner
        // message, here 131 and a number.
        out.Write(uint8_t(135));
        out.Write(from);
        out.Write(uint8_t(131));
        out.Write(uint32_t(1));
        Send(out, server);
        return;
    }
    if (id == 134 && m_Servers.count(from))
    {
        SystemAddress client;
        if (!in.Read(client))
            return;
        ++relayedToClients;
        // Drops the identifier byte and the six bytes of the address just read: of a 10-byte
        // packet, the client gets the last 3.
        m_Peer.Send(packet.data + 7, packet.length - 7, netkit::kHighPriority, netkit::kReliableOrdered, 0, client);
        return;
    }
    auto server = m_ServerOfClient.find(from);
    if (server == m_ServerOfClient.end())
        return;
    // 133 announces a client's state update: the server gets the update itself.
    size_t skip = id == 133 ? 1 : 0;
    if (id == netkit::ID_DISCONNECTION_NOTIFICATION || id == netkit::ID_CONNECTION_LOST)
    {
        BitStream out;
        out.Write(uint8_t(135));
        out.Write(from);
        out.Write(uint8_t(netkit::ID_DISCONNECTION_NOTIFICATION));
        // Sent before the erase, which makes the iterator invalid. A lost connection reaches the
        // server as an ordinary disconnection.
        Send(out, server->second);
        m_ServerOfClient.erase(server);
        return;
    }
    BitStream out;
    out.Write(uint8_t(135));
    out.Write(from);
    // With skip at 1, a packet 133, x, y arrives as 135, the address, x, y; any other packet keeps
    // its own identifier behind the address.
    out.WriteBytes(packet.data + skip, packet.length - skip);
    Send(out, server->second);
}
