// The outside services against their stand-ins on loopback: master-server
// registration, queries and redirection; the connection tester's results;
// NAT punch-through through the facilitator; the relay proxy.
#include <gtest/gtest.h>

#include "Runtime/Objects/Transform/Transform.h"
#include "tests/Runtime/Networking/Legacy/NetworkTestWorld.h"
#include "tests/support/Log/LogCapture.h"

using netkit::BitStream;

// Master server -------------------------------------------------------------------

namespace
{

// World must stay the first member: the references below are bound from it during initialization,
// which follows declaration order. Each manager gets its own master-server client, so hosting and
// querying are separate peers, as they would be in two processes.
struct MasterWorld
{
    NetworkTestWorld world;
    TestMasterServer master;
    NetworkManager& server = world.AddManager("server");
    NetworkManager& player = world.AddManager("player");
    MasterServerInterface& serverClient = world.AddMasterServerClient(server);
    MasterServerInterface& playerClient = world.AddMasterServerClient(player);

    MasterWorld()
    {
        // Frame() polls the servers the world holds. A master server left out of it accepts no
        // connection and answers nothing, which other tests here use on purpose.
        world.AddServer(master);
        serverClient.SetMasterServerAddress(master.Address());
        playerClient.SetMasterServerAddress(master.Address());
    }
    // Returns true once the master server has answered, not merely once the request is sent: the
    // row ID stays -1 until the reply brings one. False means that the server did not start or
    // that the wait ran out.
    bool Register(const char* name = "My Game")
    {
        // Four connections show up as a player limit of 5 in the row, because the server counts
        // itself as a player.
        if (!world.StartServer(server, 4))
            return false;
        serverClient.SendHostRegistration("racing", name, "come in");
        return world.RunUntil([&] { return serverClient.GetRowID() != -1; });
    }
};

} // namespace

TEST(MasterServer, RegistrationIsStoredAndQueriedByPlayers)
{
    MasterWorld w;
    ASSERT_TRUE(w.Register());
    // Event 3 reports a stored registration; event 4, further down, reports an arrived host list.
    // The numbers are compared as text, in the form the world's listener records them.
    EXPECT_TRUE(w.world.HasEvent(w.server, "OnMasterServerEvent 3"));
    EXPECT_TRUE(w.serverClient.IsRegistered());
    ASSERT_EQ(w.master.tables["racing"].size(), 1u);
    const TestMasterServer::HostRow& row = w.master.tables["racing"].begin()->second;
    EXPECT_EQ(row.cells.at("Game name").text, "My Game");
    // Number cells hold doubles, so the port is converted before the comparison.
    EXPECT_EQ(row.cells.at("Port").numeric, double(w.server.LocalPort()));
    EXPECT_EQ(row.cells.at("Connected players").numeric, 1); // the server itself
    EXPECT_EQ(row.cells.at("Player limit").numeric, 5);
    EXPECT_EQ(row.owner, w.server.GetPeer().GetInternalID()) << "registered through the game server's own peer";

    // The player's client has not registered anything, so what it lists must have travelled
    // through the master server and been decoded from the row's cells.
    w.playerClient.QueryHostList("racing");
    ASSERT_TRUE(w.world.RunUntil([&] { return w.world.HasEvent(w.player, "OnMasterServerEvent 4"); }));
    ASSERT_EQ(w.playerClient.GetHostList().size(), 1u);
    const HostData& host = w.playerClient.GetHostList()[0];
    EXPECT_EQ(host.gameType, "racing");
    EXPECT_EQ(host.gameName, "My Game");
    EXPECT_EQ(host.comment, "come in");
    EXPECT_EQ(host.port, w.server.LocalPort());
    EXPECT_EQ(host.playerLimit, 5);
    EXPECT_FALSE(host.passwordProtected);
    EXPECT_EQ(host.guid, w.server.LocalGUIDText());
    // The host may publish several addresses. Loopback must not be among them, since a player on
    // another machine would reach itself through it.
    for (const std::string& ip : host.IP)
        EXPECT_NE(ip, "127.0.0.1");
}

// Each refusal is decided locally, before anything is sent: the events are checked without running
// a frame. The reasons map to event numbers: 2 for a server that is not running, 0 for an empty
// game type, 1 for an empty game name.
TEST(MasterServer, RefusedRegistrationsSayWhy)
{
    MasterWorld w;
    LogCapture log;
    // Type and name are both valid here, so the missing server is the one reason left to refuse.
    w.serverClient.SendHostRegistration("racing", "Game", "");
    EXPECT_TRUE(w.world.HasEvent(w.server, "OnMasterServerEvent 2"));
    EXPECT_TRUE(log.Contains("It's not possible to register a host until it is running."));
    ASSERT_TRUE(w.world.StartServer(w.server));
    // No frame runs between the calls, so the virtual clock stands still. Each call still reports
    // its own reason, so the two-second limit on registrations does not hide a refusal.
    w.serverClient.SendHostRegistration("", "Game", "");
    EXPECT_TRUE(w.world.HasEvent(w.server, "OnMasterServerEvent 0"));
    w.serverClient.SendHostRegistration("racing", "", "");
    EXPECT_TRUE(w.world.HasEvent(w.server, "OnMasterServerEvent 1"));
    // Cleared so that the line looked for next can only come from the query.
    log.Clear();
    w.playerClient.QueryHostList("");
    EXPECT_TRUE(log.Contains("Empty game type given in QueryHostList(), aborting query."));
}

// A query whose connection cannot even be started (the query peer's one
// connection is taken) is reported and leaves nothing pending: the next
// query, once the peer is free, reaches the master server.
TEST(MasterServer, AQueryWhoseConnectionCannotStartLeavesTheNextQueryFree)
{
    MasterWorld w;
    // The registered host gives the last query one row to find, so a list of size 1 proves that
    // the query really reached the master server.
    ASSERT_TRUE(w.Register());
    TestMasterServer unpolled; // never answers, so the connection to it stays outgoing
    netkit::RakPeerInterface& queryPeer = w.playerClient.GetQueryPeer();
    // The query peer is started by hand with a single connection, and the outgoing attempt below
    // fills it. The client's own attempt then has no slot left.
    ASSERT_TRUE(queryPeer.Startup(1, 30, 0));
    ASSERT_TRUE(queryPeer.Connect("127.0.0.1", unpolled.Port(), "", 0));
    LogCapture log;
    w.playerClient.QueryHostList("racing");
    EXPECT_TRUE(log.Contains("Internal error while attempting to connect to master server."));
    // The failure is reported inside the call, with no frame run. Code -3 belongs to a query; a
    // registration that cannot start its connection reports -5.
    EXPECT_TRUE(w.world.HasEvent(w.player, "OnFailedToConnectToMasterServer -3"));
    // Gives the single slot back, so that the same peer can serve the next query.
    queryPeer.CloseConnection(unpolled.Address(), false);
    w.playerClient.QueryHostList("racing");
    // The first query cannot have produced event 4, so the events need no clearing before this
    // wait.
    ASSERT_TRUE(w.world.RunUntil([&] { return w.world.HasEvent(w.player, "OnMasterServerEvent 4"); }, 3.0));
    EXPECT_EQ(w.playerClient.GetHostList().size(), 1u);
}

// A query whose connection attempt fails or is refused (the kit's message,
// handed over at once rather than after the kit's time-out) leaves nothing
// pending: the next query reaches the master server.
TEST(MasterServer, AQueryWhoseConnectionAttemptFailsLeavesTheNextQueryFree)
{
    // One message of the kit, with the log text and the script event it must turn into.
    struct Case
    {
        uint8_t id;
        const char* error;
        const char* event;
    };
    const Case cases[] = {
        {netkit::ID_CONNECTION_ATTEMPT_FAILED, "Failed to connect to master server at",
         "OnFailedToConnectToMasterServer 15"},
        {netkit::ID_CONNECTION_BANNED, "Temporarily banned from the master server",
         "OnFailedToConnectToMasterServer 22"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.event);
        // A fresh world for each case keeps the events and the connection state of the first from
        // satisfying the checks of the second.
        MasterWorld w;
        ASSERT_TRUE(w.Register());
        TestMasterServer unpolled; // never answers, so the connection to it stays outgoing
        // The attempt has to be pending when the message arrives, so the query first goes to a
        // server that is not polled.
        w.playerClient.SetMasterServerAddress(unpolled.Address());
        w.playerClient.QueryHostList("racing");
        // The packet points into its own storage. Storage must be filled before data is taken from
        // it and not be resized afterwards, and the packet has to outlive the HandlePacket() call.
        netkit::Packet failed;
        failed.storage = {c.id};
        failed.data = failed.storage.data();
        failed.length = 1;
        // The sender is the address the client is trying to reach, so the message counts as the
        // outcome of that attempt.
        failed.systemAddress = unpolled.Address();
        LogCapture log;
        w.playerClient.HandlePacket(failed);
        EXPECT_TRUE(log.Contains(c.error));
        EXPECT_TRUE(w.world.HasEvent(w.player, c.event));
        // The kit knows nothing of the packet made by hand: its real attempt is still under way
        // and holds the query peer's connection. It is closed here, as it would already be over
        // had the kit sent the message itself.
        w.playerClient.GetQueryPeer().CloseConnection(unpolled.Address(), false);
        w.playerClient.SetMasterServerAddress(w.master.Address());
        w.playerClient.QueryHostList("racing");
        EXPECT_TRUE(w.world.RunUntil([&] { return w.world.HasEvent(w.player, "OnMasterServerEvent 4"); }, 3.0));
        EXPECT_EQ(w.playerClient.GetHostList().size(), 1u);
    }
}

// A registration whose connection cannot even be started (the server's peer
// has every slot taken) is reported and leaves nothing pending: the next
// registration, once a slot is free, reaches the master server.
TEST(MasterServer, ARegistrationWhoseConnectionCannotStartLeavesTheNextFree)
{
    MasterWorld w;
    ASSERT_TRUE(w.world.StartServer(w.server, 0)); // three slots, for the outside services
    TestMasterServer unpolled[3];                  // never answer, so the connections stay outgoing
    // The three attempts fill the three slots, so the registration, which goes through this same
    // peer, finds none.
    for (TestMasterServer& other : unpolled)
        ASSERT_TRUE(w.server.GetPeer().Connect("127.0.0.1", other.Port(), "", 0));
    LogCapture log;
    w.serverClient.SendHostRegistration("racing", "My Game", "");
    EXPECT_TRUE(log.Contains("Internal error while attempting to connect to master server"));
    EXPECT_TRUE(w.world.HasEvent(w.server, "OnFailedToConnectToMasterServer -5"));
    // One free slot is enough; the other two attempts stay outgoing while the registration goes
    // through.
    w.server.GetPeer().CloseConnection(unpolled[0].Address(), false);
    // No frame has run since the failed call, so this one comes at the same virtual time. It must
    // be accepted all the same: an attempt that could not start does not begin the two-second
    // wait.
    w.serverClient.SendHostRegistration("racing", "My Game", "");
    ASSERT_TRUE(w.world.RunUntil([&] { return w.serverClient.GetRowID() != -1; }, 3.0));
    // One row shows that the failed call did not leave a second registration behind to be sent
    // later.
    EXPECT_EQ(w.master.tables["racing"].size(), 1u);
}

TEST(MasterServer, ARegistrationWithinTwoSecondsOfTheLastIsIgnored)
{
    MasterWorld w;
    ASSERT_TRUE(w.Register());
    // The registration itself may have been counted, so later counts are compared with this one
    // rather than with zero.
    int updates = w.master.updates;
    // One virtual second passes in a single step, well inside the two-second limit.
    w.world.Frame(1.0);
    w.serverClient.SendHostRegistration("racing", "Other name", "");
    // Nothing can be waited for when a request should not be sent. Five frames give one that was
    // sent by mistake the time to arrive and be counted.
    w.world.Settle(5);
    EXPECT_EQ(w.master.updates, updates);
}

TEST(MasterServer, HostsAreUpdatedPeriodicallyOnlyWithNamesOfTwoCharacters)
{
    // Both names can be registered, but the periodic update asks for at least two characters: "ab"
    // is updated and "a" is not.
    for (const char* name : {"ab", "a"})
    {
        MasterWorld w;
        ASSERT_TRUE(w.Register(name));
        int updates = w.master.updates;
        // A player joins, so the cells change; then the update period passes.
        ASSERT_TRUE(w.world.ConnectClient(w.player, w.server));
        // Eleven virtual seconds carry the clock past the update period in one step, without a
        // real wait.
        w.world.Frame(11.0);
        // Frames for the update to travel. They matter most for "a", where the count must still be
        // unchanged after an update would have had its chance.
        w.world.Settle(20);
        if (std::string(name) == "ab")
        {
            // Returns at once if the update already arrived during the frames above.
            EXPECT_TRUE(w.world.RunUntil([&] { return w.master.updates > updates; })) << name;
            EXPECT_EQ(w.master.tables["racing"].size(), 1u) << "the update names the row";
            // The server itself and the player who joined; the row said 1 when it was registered.
            EXPECT_EQ(w.master.tables["racing"].begin()->second.cells.at("Connected players").numeric, 2);
        }
        else
            EXPECT_EQ(w.master.updates, updates) << name;
    }
}

// The rows are written by hand and sent in place of the master server's tables, so no host has to
// be registered. A row without a name, port or GUID is dropped, while a bad address field costs a
// row just its addresses.
TEST(MasterServer, MalformedRowsAndUndecodableRepliesAreReported)
{
    MasterWorld w;
    netkit::DatabaseTable reply;
    reply.columns = TestMasterServer::Columns();
    // Builds a row with a name, an address field, a port and a GUID in cells 5, 9, 10 and 12.
    // These numbers follow the order of TestMasterServer::Columns() and must change with it. A
    // null name or guid leaves its cell marked empty.
    auto row = [&](const char* name, size_t ipBytes, double port, const char* guid)
    {
        netkit::DatabaseTable::Row r;
        r.cells.resize(reply.columns.size());
        if (name)
        {
            r.cells[5].isEmpty = false;
            r.cells[5].text = name;
        }
        r.cells[9].isEmpty = false;
        // The field is filled with zeros first, so the eight characters copied below are followed
        // by a terminator. The size check keeps the copy inside the buffer.
        r.cells[9].binary.assign(ipBytes, 0);
        if (ipBytes >= 16)
            std::memcpy(r.cells[9].binary.data(), "10.0.0.5", 8);
        r.cells[10].isEmpty = false;
        r.cells[10].numeric = port;
        if (guid)
        {
            r.cells[12].isEmpty = false;
            r.cells[12].text = guid;
        }
        return r;
    };
    // Of the five rows two survive. "Good" has 32 bytes, two address slots of 16, the second left
    // blank; "Odd" has 20 bytes, which is no whole number of slots. The nameless row, "NoPort"
    // with port 0 and "NoGuid" are dropped.
    reply.rows = {row("Good", 32, 4000, "11"), row(nullptr, 16, 4000, "12"), row("Odd", 20, 4001, "13"),
                  row("NoPort", 16, 0, "14"), row("NoGuid", 16, 4002, nullptr)};
    w.master.replyWithRaw = true;
    w.master.rawReply = reply;
    LogCapture log;
    w.playerClient.QueryHostList("racing");
    ASSERT_TRUE(w.world.RunUntil([&] { return w.world.HasEvent(w.player, "OnMasterServerEvent 4"); }));
    // One line for each dropped row. "Odd" is not among them, as its complaint has a text of its
    // own.
    EXPECT_EQ(log.Count("Received malformed data in the host list from the master server"), 3u);
    EXPECT_TRUE(log.Contains("Malformed data inside IP information packet. Size was 20.000000"));
    ASSERT_EQ(w.playerClient.GetHostList().size(), 2u);
    // The blank second slot adds no address, so the list has one entry rather than two.
    EXPECT_EQ(w.playerClient.GetHostList()[0].IP, std::vector<std::string>{"10.0.0.5"});
    EXPECT_EQ(w.playerClient.GetHostList()[1].gameName, "Odd");
    EXPECT_TRUE(w.playerClient.GetHostList()[1].IP.empty());

    // A reply that cannot be decoded still ends with an (empty) list.
    w.master.replyWithRaw = false;
    w.master.garbledReplyBytes = 9;
    // Without this the event 4 of the first query would end the next wait before the garbled reply
    // had arrived.
    w.world.ClearEvents();
    w.playerClient.QueryHostList("racing");
    ASSERT_TRUE(w.world.RunUntil([&] { return w.world.HasEvent(w.player, "OnMasterServerEvent 4"); }));
    // The two hosts of the first reply are gone: an undecodable reply replaces the old list and
    // does not leave it standing.
    EXPECT_TRUE(w.playerClient.GetHostList().empty());
}

// The rows come from outside, so their number must not decide how much is logged. Lines beyond the
// limit for a frame are counted and summed up in one closing line.
TEST(MasterServer, AReplyOfManyMalformedRowsLogsABoundedNumberOfLines)
{
    MasterWorld w;
    netkit::DatabaseTable reply;
    reply.columns = TestMasterServer::Columns();
    netkit::DatabaseTable::Row nameless;
    // The cells exist but are all marked empty, so each row is malformed in the same way and would
    // log the same line.
    nameless.cells.resize(reply.columns.size());
    reply.rows.assign(100, nameless);
    w.master.replyWithRaw = true;
    w.master.rawReply = reply;
    LogCapture log;
    w.playerClient.QueryHostList("racing");
    ASSERT_TRUE(w.world.RunUntil([&] { return w.world.HasEvent(w.player, "OnMasterServerEvent 4"); }));
    // The whole reply is handled within one frame, so the limit applies once. The lines logged and
    // the number in the closing line add up to the 100 rows.
    EXPECT_EQ(log.Count("Received malformed data in the host list from the master server"),
              size_t(NetworkManager::kMaxErrorLinesPerFrame));
    EXPECT_TRUE(log.Contains(std::to_string(100 - NetworkManager::kMaxErrorLinesPerFrame) +
                             " further errors in the host list from the master server were not logged."));
    EXPECT_TRUE(w.playerClient.GetHostList().empty());
}

TEST(MasterServer, RedirectionMovesQueriesToTheNewMasterServer)
{
    MasterWorld w;
    TestMasterServer second;
    w.world.AddServer(second);
    ASSERT_TRUE(w.Register());
    // The query opens the connection that the redirect travels over, as the master server
    // addresses the player by the ID of its query peer.
    w.playerClient.QueryHostList("racing");
    ASSERT_TRUE(w.world.RunUntil([&] { return w.world.HasEvent(w.player, "OnMasterServerEvent 4"); }));
    LogCapture log;
    // Only the address matters: the test compares it with what the manager stored and runs no
    // facilitator there.
    netkit::SystemAddress facilitator = netkit::SystemAddress::FromText("127.0.0.1", 50005);
    w.master.SendRedirect(w.playerClient.GetQueryPeer().GetInternalID(), second.Address(), facilitator);
    ASSERT_TRUE(w.world.RunUntil(
        [&] {
            // The client repeats its query at the second server by itself. The test does not call
            // QueryHostList() again, so a query request received there must come from the
            // redirect.
            return std::count(second.Received().begin(), second.Received().end(), netkit::ID_DATABASE_QUERY_REQUEST) >
                   0;
        }));
    EXPECT_EQ(w.playerClient.MasterServerAddress(), second.Address());
    // A redirect carries the facilitator's address too, and the client passes it on to its
    // manager.
    EXPECT_EQ(w.player.GetFacilitator(), facilitator);
    // No host was registered with the second server, so the repeated query for "racing" is
    // answered with an unknown game type.
    ASSERT_TRUE(w.world.RunUntil([&] { return log.Contains("Unkown game type"); }));
    // A message of the master server is logged.
    w.master.SendText(w.server.GetPeer().GetInternalID(), "maintenance at noon");
    // The text went to the game server's own peer, which is connected to the first master server
    // because the registration went through it. The redirect moved just the player's client.
    ASSERT_TRUE(w.world.RunUntil([&] { return log.Contains("Message from master server: maintenance at noon"); }));
}

TEST(MasterServer, ShuttingTheServerDownRemovesItsRow)
{
    MasterWorld w;
    ASSERT_TRUE(w.Register());
    w.server.Disconnect(100);
    // The ID is given up inside Disconnect(), before any frame runs. The row on the master server
    // goes later, when the removal has travelled there.
    EXPECT_EQ(w.serverClient.GetRowID(), -1);
    // The count shows that a removal was really requested. The table alone would not, as
    // operator[] also gives an empty table for a name it does not hold.
    ASSERT_TRUE(w.world.RunUntil([&] { return w.master.removals == 1; }))
        << std::string(w.master.Received().begin(), w.master.Received().end()).size();
    for (uint8_t id : w.master.Received())
        printf("RECV %d\n", id);
    EXPECT_TRUE(w.master.tables["racing"].empty());
}

// Connection tester -------------------------------------------------------------------

TEST(ConnectionTester, NATTypesMapToStatuses)
{
    // The NAT type the tester answers with and the status it must become. Types 0 to 4 have a
    // status each; 7 stands for a type outside the known ones and ends in the error status -2.
    struct Case
    {
        uint8_t type;
        int status;
    } cases[] = {{0, 2}, {1, 7}, {2, 8}, {3, 5}, {4, 6}, {7, -2}};
    for (const Case& c : cases)
    {
        NetworkTestWorld world;
        TestConnectionTester tester;
        // Set before the test starts, since the tester answers with whatever it holds when asked.
        tester.natType = c.type;
        world.AddServer(tester);
        NetworkManager& manager = world.AddManager("peer");
        ASSERT_TRUE(world.StartServer(manager));
        manager.SetTesterAddress(tester.Address());
        LogCapture log;
        manager.StartConnectionTest(false);
        // While the test runs the status is -1, so leaving that value is the sign of a result. The
        // error status -2 ends the wait as well.
        EXPECT_EQ(manager.TesterStatus(), -1);
        ASSERT_TRUE(world.RunUntil([&] { return manager.TesterStatus() != -1; })) << int(c.type);
        EXPECT_EQ(manager.TesterStatus(), c.status) << int(c.type);
        // Checked in both directions: the complaint must appear for type 7 and must be absent for
        // the types with a status.
        EXPECT_EQ(log.Contains("Connection Tester returned invalid NAT type."), c.status == -2);
    }
}

// The server asks the tester to connect to its port from outside. Status 2 means that the tester
// came through, 3 that it could merely answer over the connection the server had opened.
TEST(ConnectionTester, PublicAddressTestConnectsBackOrAnswers)
{
    for (bool connectBack : {true, false})
    {
        NetworkTestWorld world;
        TestConnectionTester tester;
        tester.connectBack = connectBack;
        world.AddServer(tester);
        NetworkManager& manager = world.AddManager("peer");
        ASSERT_TRUE(world.StartServer(manager));
        manager.SetTesterAddress(tester.Address());
        // The argument selects the test: true for the public address, false for the NAT type.
        manager.StartConnectionTest(true);
        ASSERT_TRUE(world.RunUntil([&] { return manager.TesterStatus() != -1; }));
        EXPECT_EQ(manager.TesterStatus(), connectBack ? 2 : 3);
        // The tester cannot know which port the system gave the server, so the request has to
        // carry it.
        EXPECT_EQ(tester.lastRequestedPort, uint32_t(manager.LocalPort()));
    }
}

TEST(ConnectionTester, ATestWithoutAnswerEndsAfterSixtySeconds)
{
    NetworkTestWorld world;
    TestConnectionTester tester;
    // The tester still accepts the connection but sends no result, so it is the test itself that
    // times out and not the attempt to connect.
    tester.silent = true;
    world.AddServer(tester);
    NetworkManager& manager = world.AddManager("peer");
    ASSERT_TRUE(world.StartServer(manager));
    manager.SetTesterAddress(tester.Address());
    LogCapture log;
    manager.StartConnectionTest(false);
    world.Settle(5);
    // Five short frames are far from sixty seconds; the test must still be undecided.
    EXPECT_EQ(manager.TesterStatus(), -1);
    // Passes the limit in one step of the virtual clock, so no real minute is spent.
    world.Frame(61.0);
    world.Frame();
    // An invalid NAT type ends in the same status, so the log line below is what tells a time-out
    // apart.
    EXPECT_EQ(manager.TesterStatus(), -2);
    EXPECT_TRUE(log.Contains("Timeout during connection test"));
    // The test's own connection is given up with it.
    EXPECT_TRUE(world.RunUntil([&] { return tester.Peer().NumberOfConnections() == 0; }));
}

// NAT punch-through ----------------------------------------------------------------------

TEST(NATPunchthrough, AClientReachesAServerKnownByItsGUID)
{
    NetworkTestWorld world;
    TestFacilitator facilitator;
    world.AddServer(facilitator);
    NetworkManager& server = world.AddManager("server");
    NetworkManager& client = world.AddManager("client");
    server.SetFacilitator(facilitator.Address());
    client.SetFacilitator(facilitator.Address());
    // With NAT enabled the server connects to the facilitator when it starts, and keeps that
    // connection so that it can be found by its GUID.
    server.SetNATEnabled(true);
    ASSERT_TRUE(world.StartServer(server));
    // The server has to be connected before the client asks. A target missing at the facilitator
    // fails, as the GUID 12345 does further down.
    ASSERT_TRUE(world.RunUntil([&] { return facilitator.Peer().NumberOfConnections() == 1; }));
    // Zero says that the attempt was started. Whether it succeeds shows only in later frames.
    ASSERT_EQ(client.ConnectWithNAT(server.LocalGUIDText(), ""), 0);
    ASSERT_TRUE(world.RunUntil([&] { return client.IsClient(); }));
    EXPECT_EQ(facilitator.requests, 1);
    EXPECT_EQ(server.GetPlayers().size(), 1u);

    // A target the facilitator does not know.
    NetworkManager& lost = world.AddManager("lost");
    lost.SetFacilitator(facilitator.Address());
    LogCapture log;
    // An unknown target does not make the call fail either: this peer learns of it from the
    // facilitator's answer, as event 69.
    ASSERT_EQ(lost.ConnectWithNAT("12345", ""), 0);
    ASSERT_TRUE(world.RunUntil([&] { return world.HasEvent(lost, "OnFailedToConnect 69"); }));
    EXPECT_TRUE(log.Contains("NAT target 12345 not connected to NAT facilitator"));
    // The facilitator stays connected: the next attempt goes through it at once.
    ASSERT_EQ(lost.ConnectWithNAT(server.LocalGUIDText(), ""), 0);
    ASSERT_TRUE(world.RunUntil([&] { return lost.IsClient(); }));
    EXPECT_FALSE(world.HasEvent(lost, "OnFailedToConnect 16"));
    // The client's one request and two of the lost peer, the first of which named an unknown
    // target. Asking over the open connection still counts as a request.
    EXPECT_EQ(facilitator.requests, 3);
}

// The facilitator reports a failure to both ends. The end that asked has an attempt to give up and
// tells its scripts; the other asked for nothing, so it only logs the failure.
TEST(NATPunchthrough, AFailureThisPeerDidNotStartIsOnlyLogged)
{
    NetworkTestWorld world;
    NetworkManager& client = world.AddManager("client");
    NetworkManager& server = world.AddManager("server");
    ASSERT_TRUE(world.StartServer(server));
    ASSERT_EQ(client.Connect("127.0.0.1", server.LocalPort(), ""), 0);
    ASSERT_TRUE(world.RunUntil([&] { return client.IsClient(); }));
    // The failures come from the facilitator: here the server plays it.
    client.SetFacilitator(client.GetServerAddress());
    LogCapture log;
    // The bit after the message ID says whether the receiver started the attempt. False goes first
    // and true last, and the waiting below depends on that order.
    for (bool initiated : {false, true})
    {
        BitStream failed;
        failed.Write(uint8_t(netkit::ID_NAT_PUNCHTHROUGH_FAILED));
        failed.WriteBit(initiated);
        server.GetPeer().Send(failed, netkit::kHighPriority, netkit::kReliableOrdered, 0, server.AddressOfPlayer(1));
    }
    // Both messages go reliably and in order on channel 0. Once the second has been logged the
    // first has been handled too, so its line can be checked without another wait.
    ASSERT_TRUE(world.RunUntil([&] { return log.Contains("Initiating NAT punchthrough attempt"); }));
    EXPECT_TRUE(log.Contains("Receiving NAT punchthrough attempt from target"));
    // Two failures arrived but one event is expected, the one for the attempt marked as started
    // here.
    EXPECT_EQ(world.CountEvents(client, "OnFailedToConnect 73"), 1);
}

TEST(NATPunchthrough, InternalAddressesThatNeverAnswerGiveUpAfterSixSeconds)
{
    NetworkTestWorld world;
    NetworkManager& client = world.AddManager("client");
    LogCapture log;
    client.ConnectInternal({"127.0.0.1"}, 9, "");
    // Five virtual seconds are inside the limit. The next step makes it 6.5, past the six seconds,
    // and the failure comes in that same frame.
    world.Frame(5.0);
    EXPECT_FALSE(world.HasEvent(client, "OnFailedToConnect -5"));
    world.Frame(1.5);
    EXPECT_TRUE(world.HasEvent(client, "OnFailedToConnect -5"));
    // Code -5 is also used for other failures, so the log line identifies this one.
    EXPECT_TRUE(log.Contains("Unable to connect internally to NAT target(s), no response."));
}

TEST(NATPunchthrough, TheFirstInternalAddressToAnswerIsConnectedTo)
{
    NetworkTestWorld world;
    NetworkManager& server = world.AddManager("server");
    NetworkManager& client = world.AddManager("client");
    ASSERT_TRUE(world.StartServer(server));
    // The port is the server's real one, so the address answers and the client goes on to connect
    // to it by itself.
    client.ConnectInternal({"127.0.0.1"}, server.LocalPort(), "");
    ASSERT_TRUE(world.RunUntil([&] { return client.IsClient(); }));
    // The give-up timer must end with the answer, or the client would report a failure after it
    // had connected.
    EXPECT_FALSE(world.HasEvent(client, "OnFailedToConnect -5"));
}

// Relay proxy ---------------------------------------------------------------------------------

TEST(RelayProxy, ClientsReachTheServerThroughTheProxy)
{
    NetworkTestWorld world;
    TestRelayProxy proxy;
    world.AddServer(proxy);
    NetworkManager& server = world.AddManager("server");
    NetworkManager& client = world.AddManager("client");
    // The proxy is set before the server starts, because starting is when the server asks it for a
    // relay port.
    server.SetProxy(proxy.Address(), "", true);
    ASSERT_TRUE(world.StartServer(server));
    // The proxy's grant is announced by a second kind of initialization event. Its argument -2 is
    // also the player number under which the server's relay address and port are looked up below.
    ASSERT_TRUE(world.RunUntil([&] { return world.HasEvent(server, "OnServerInitialized -2"); }));
    EXPECT_EQ(server.GetRelayPort(), proxy.relayPort);
    EXPECT_EQ(server.PlayerIPAddress(-2), "127.0.0.1");
    EXPECT_EQ(server.PlayerPort(-2), proxy.relayPort);

    client.SetProxy(proxy.Address(), "", true);
    // The client gives the server's own address and port. With a proxy set, the request goes to
    // the proxy, which does the rest.
    ASSERT_EQ(client.Connect("127.0.0.1", server.LocalPort(), ""), 0);
    ASSERT_TRUE(world.RunUntil([&] { return client.IsClient(); }));
    // Server and client share a machine and could reach each other directly. The count at the
    // proxy proves that the connection was made through it.
    EXPECT_EQ(proxy.clientInits, 1);
    EXPECT_FALSE(proxy.sawPassword) << "no password given, none sent";
    ASSERT_EQ(server.GetPlayers().size(), 1u);
    EXPECT_TRUE(server.GetPlayers()[0].relayed);

    // Calls and state both ways through the relay.
    NetworkView& onServer = world.MakeView(server, "Board", NetworkViewID::SceneID(2), true);
    // Both views carry the same scene ID, which is how a call or a state update finds its
    // counterpart on the other manager. The script on each is needed for calls to be received.
    NetworkView& onClient = world.MakeView(client, "Board", NetworkViewID::SceneID(2), true);
    // The name is registered on both managers, as each one sends the call once and receives it
    // once.
    server.RegisterRPCName("Chat");
    client.RegisterRPCName("Chat");
    BitStream one;
    one.Write(int32_t(31));
    // Player 1 is the relayed client; in the other direction player 0 is the server. The first
    // event therefore reads "from 0".
    onServer.RPC("Chat", 1, 0, &one);
    ASSERT_TRUE(world.RunUntil([&] { return world.HasEvent(client, "RPC Chat 31 from 0 on Board"); }));
    BitStream two;
    two.Write(int32_t(32));
    onClient.RPC("Chat", 0, 0, &two);
    // Matched by its beginning, which leaves the sender and the object name open, and counted to
    // show that the relay delivered the call once.
    ASSERT_TRUE(world.RunUntil([&] { return world.CountEvents(server, "RPC Chat 32") == 1; }));
    // No call is made for the position: it must arrive through the view's state synchronization.
    // The value 3 is exact in a float, so it can be compared with ==.
    static_cast<Transform*>(onServer.GetGameObject().GetTransform())->SetLocalPosition(Vector3f(3, 0, 0));
    ASSERT_TRUE(world.RunUntil(
        [&] { return static_cast<Transform*>(onClient.GetGameObject().GetTransform())->GetLocalPosition().x == 3; }));
}

// Losing the proxy (the kit's message 20, handed over at once rather than
// after the kit's time-out) loses everything reached through it: the client
// its server, the server its relayed players.
TEST(RelayProxy, LosingTheProxyEndsTheConnectionsThroughIt)
{
    NetworkTestWorld world;
    TestRelayProxy proxy;
    world.AddServer(proxy);
    NetworkManager& server = world.AddManager("server");
    NetworkManager& client = world.AddManager("client");
    server.SetProxy(proxy.Address(), "", true);
    ASSERT_TRUE(world.StartServer(server));
    ASSERT_TRUE(world.RunUntil([&] { return world.HasEvent(server, "OnServerInitialized -2"); }));
    client.SetProxy(proxy.Address(), "", true);
    ASSERT_EQ(client.Connect("127.0.0.1", server.LocalPort(), ""), 0);
    // Both ends have to be finished first. If the server had not yet listed its player, there
    // would be nothing for it to lose.
    ASSERT_TRUE(world.RunUntil([&] { return client.IsClient() && server.GetPlayers().size() == 1; }));

    // One packet serves both managers, since each of them sees the same sender, the proxy. It
    // stays alive until the second has handled it.
    netkit::Packet lost;
    lost.storage = {netkit::ID_CONNECTION_LOST};
    lost.data = lost.storage.data();
    lost.length = 1;
    lost.systemAddress = proxy.Address();
    client.HandlePacket(lost);
    EXPECT_TRUE(world.HasEvent(client, "OnDisconnectedFromServer 20"));
    EXPECT_FALSE(client.IsClient());
    EXPECT_TRUE(client.GetPlayers().empty());
    // The server is told separately, as each peer has its own connection to the proxy. It reports
    // its player 1 as disconnected.
    server.HandlePacket(lost);
    EXPECT_TRUE(world.HasEvent(server, "OnPlayerDisconnected 1"));
    EXPECT_TRUE(server.GetPlayers().empty());
    // Losing the relay does not stop the server: it goes on hosting for players who connect
    // directly.
    EXPECT_TRUE(server.IsServer());
}

// The relayed client never connects to the server: its password goes to the
// proxy in its request, and the proxy lets in only a client that has it.
TEST(RelayProxy, APasswordProtectedServerTakesRelayedClientsWithItsPassword)
{
    // A password is its length and bytes: one with a zero byte inside is
    // carried whole.
    const std::string password("se\0cret", 7);
    // What the client gives and whether the proxy must let it in.
    struct Case
    {
        std::string given;
        bool admitted;
    };
    // The second case is the password without its zero byte, which would pass if that byte were
    // dropped on the way. The others are a wrong password and none at all.
    for (const Case& c : {Case{password, true}, Case{"secret", false}, Case{"guess", false}, Case{"", false}})
    {
        const std::string& given = c.given;
        SCOPED_TRACE(given);
        NetworkTestWorld world;
        TestRelayProxy proxy;
        proxy.serverPassword = password;
        world.AddServer(proxy);
        NetworkManager& server = world.AddManager("server");
        NetworkManager& client = world.AddManager("client");
        server.SetProxy(proxy.Address(), "", true);
        ASSERT_TRUE(world.StartServer(server));
        // The server protects itself with the password the proxy was given above, so both ends of
        // the relay agree on it.
        server.SetIncomingPassword(proxy.serverPassword);
        ASSERT_TRUE(world.RunUntil([&] { return world.HasEvent(server, "OnServerInitialized -2"); }));
        client.SetProxy(proxy.Address(), "", true);
        LogCapture log;
        ASSERT_EQ(client.Connect("127.0.0.1", server.LocalPort(), given), 0);
        // The count includes requests the proxy refuses, so this wait ends in all four cases.
        ASSERT_TRUE(world.RunUntil([&] { return proxy.clientInits == 1; }));
        // Without a password the request must say that there is none, rather than carry one of
        // length zero.
        EXPECT_EQ(proxy.sawPassword, !given.empty());
        EXPECT_EQ(proxy.lastPassword, given) << "the password's length and bytes, as given";
        if (c.admitted)
        {
            ASSERT_TRUE(world.RunUntil([&] { return client.IsClient(); }));
            ASSERT_EQ(server.GetPlayers().size(), 1u);
            EXPECT_TRUE(server.GetPlayers()[0].relayed);
        }
        else
        {
            // The proxy closes its connection to the client.
            ASSERT_TRUE(world.RunUntil(
                [&] { return proxy.refusedClients == 1 && !client.GetPeer().IsConnected(proxy.Address()); }));
            // More frames after the refusal, so that a client admitted late would show up in the
            // checks below.
            world.Settle();
            EXPECT_FALSE(client.IsClient());
            EXPECT_TRUE(server.GetPlayers().empty());
        }
        // Skipped where no password was given, as there is no text to look for.
        if (!given.empty())
        {
            EXPECT_FALSE(log.Contains(given)) << "a password is never logged";
        }
    }
}

TEST(RelayProxy, ProxyMessagesFromAnyoneButTheProxyAreIgnored)
{
    NetworkTestWorld world;
    NetworkManager& server = world.AddManager("server");
    NetworkManager& hostile = world.AddManager("hostile");
    ASSERT_TRUE(world.StartServer(server));
    // The sender is an ordinary, fully connected player. Its message therefore reaches the
    // handler, and the sender's address is what must turn it away.
    ASSERT_TRUE(world.ConnectClient(hostile, server));
    LogCapture log;
    // A relayed initialization request that pretends to speak for 10.0.0.9.
    BitStream forged;
    // The layout of a relayed message: the relay ID, the address it is said to come from, then the
    // inner message, here a request for client initialization.
    forged.Write(uint8_t(kMsgProxyRelayed));
    forged.Write(netkit::SystemAddress::FromText("10.0.0.9", 1234));
    forged.Write(uint8_t(kMsgRequestClientInit));
    forged.Write(uint32_t(1));
    hostile.GetPeer().Send(forged, netkit::kHighPriority, netkit::kReliableOrdered, 0, hostile.GetServerAddress());
    ASSERT_TRUE(world.RunUntil([&] { return log.Contains("it is not the proxy server of this server"); }));
    // The one player is the sender itself. An accepted message would have added a second, relayed
    // from 10.0.0.9.
    EXPECT_EQ(server.GetPlayers().size(), 1u);
}
