// Servers and clients on loopback: the connect handshake with its view-ID
// batches, disconnections, remote procedure calls relayed and replayed to
// late joiners, network instantiation and destruction, state
// synchronisation, and hostile peers whose messages change nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <vector>

#include "Runtime/Core/Modules/AnimationStateNetworkProvider.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Core/Modules/PhysicsModuleInterface.h"

#include "Runtime/Networking/Legacy/NetworkStatePacker.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "tests/Runtime/Networking/Legacy/NetworkTestWorld.h"
#include "tests/support/Log/LogCapture.h"

using netkit::BitStream;

namespace
{

BitStream IntArgument(int32_t value)
{
    BitStream arguments;
    arguments.Write(value);
    return arguments;
}

// Starts the server and connects each client in turn.
bool StartWithClients(NetworkTestWorld& world, NetworkManager& server, std::initializer_list<NetworkManager*> clients)
{
    if (!world.StartServer(server))
        return false;
    for (NetworkManager* client : clients)
        if (!world.ConnectClient(*client, server))
            return false;
    return true;
}

// On each manager a scripted "Board" view with scene ID 1; each knows "Chat".
std::vector<NetworkView*> ChatBoards(NetworkTestWorld& world, std::initializer_list<NetworkManager*> managers)
{
    std::vector<NetworkView*> views;
    for (NetworkManager* manager : managers)
    {
        manager->RegisterRPCName("Chat");
        views.push_back(&world.MakeView(*manager, "Board", NetworkViewID::SceneID(1), true));
    }
    return views;
}

// The errors the managers counted instead of logging them.
int SuppressedErrorLines(const LogCapture& log)
{
    int total = 0;
    for (const std::string& message : log.Messages())
    {
        int count = 0;
        if (std::sscanf(message.c_str(), "%d further network errors in this frame were not logged.", &count) == 1)
            total += count;
    }
    return total;
}

Transform& TransformOfView(NetworkView& view)
{
    return *static_cast<Transform*>(view.GetGameObject().GetTransform());
}

} // namespace

TEST(NetworkConnections, HandshakeGivesPlayerIndexAndViewIDBatches)
{
    struct Case
    {
        int minimumIDs;
        size_t batches;
    } cases[] = {{100, 2}, {1, 1}, {101, 3}};
    for (const Case& c : cases)
    {
        NetworkTestWorld world;
        NetworkManager& server = world.AddManager("server");
        NetworkManager& client = world.AddManager("client");
        server.SetMinimumAllocatableViewIDs(c.minimumIDs);
        ASSERT_TRUE(world.StartServer(server));
        ASSERT_TRUE(world.ConnectClient(client, server));
        EXPECT_TRUE(world.HasEvent(server, "OnPlayerConnected 1"));
        EXPECT_TRUE(world.HasEvent(client, "OnConnectedToServer"));
        EXPECT_EQ(client.OwnPlayerIndex(), 1);
        ASSERT_EQ(client.GetPlayers().size(), 1u);
        EXPECT_EQ(client.GetPlayers()[0].playerIndex, 0);
        EXPECT_EQ(client.GetViewIDAllocator().GetReceivedBatches().size(), c.batches) << c.minimumIDs;
        EXPECT_EQ(server.GetViewIDAllocator().BatchCountOf(1), int(c.batches));
        EXPECT_EQ(client.GetSendGroups(), 0xFFFFFFFFu);
        // Player queries on both sides.
        EXPECT_EQ(server.PlayerIPAddress(1), "127.0.0.1");
        EXPECT_EQ(server.PlayerPort(1), client.LocalPort());
        EXPECT_EQ(server.PlayerGUIDText(1), client.LocalGUIDText());
        EXPECT_EQ(server.PlayerGUIDText(9), "0");
        EXPECT_EQ(server.PlayerIPAddress(9), "");
        EXPECT_EQ(server.PlayerPort(9), 0);
    }
}

TEST(NetworkConnections, WrongPasswordAndFullServerFailToConnect)
{
    NetworkTestWorld world;
    NetworkManager& server = world.AddManager("server");
    NetworkManager& a = world.AddManager("a");
    NetworkManager& b = world.AddManager("b");
    ASSERT_TRUE(world.StartServer(server, 1));
    server.SetIncomingPassword("secret");
    ASSERT_EQ(a.Connect("127.0.0.1", server.LocalPort(), "wrong"), 0);
    EXPECT_TRUE(world.RunUntil([&] { return world.HasEvent(a, "OnFailedToConnect 23"); }));
    ASSERT_EQ(a.Connect("127.0.0.1", server.LocalPort(), "secret"), 0);
    ASSERT_TRUE(world.RunUntil([&] { return a.IsClient(); }));
    ASSERT_EQ(b.Connect("127.0.0.1", server.LocalPort(), "secret"), 0);
    EXPECT_TRUE(world.RunUntil([&] { return world.HasEvent(b, "OnFailedToConnect 18"); }));
}

TEST(NetworkConnections, DisconnectedPlayerIsReadableDuringItsMessageAndItsIndexReused)
{
    NetworkTestWorld world;
    NetworkManager& server = world.AddManager("server");
    NetworkManager& a = world.AddManager("a");
    NetworkManager& b = world.AddManager("b");
    NetworkManager& c = world.AddManager("c");
    ASSERT_TRUE(StartWithClients(world, server, {&a, &b}));
    std::string addressDuringMessage;
    server.SetScriptMessageListener(
        [&](const char* message, bool, int argument)
        {
            if (std::string(message) == "OnPlayerDisconnected")
                addressDuringMessage = server.PlayerIPAddress(argument);
        });
    a.Disconnect(100);
    EXPECT_TRUE(world.HasEvent(a, "OnDisconnectedFromServer 19"));
    EXPECT_EQ(a.GetRole(), 0);
    ASSERT_TRUE(world.RunUntil([&] { return server.GetPlayers().size() == 1; }));
    EXPECT_EQ(addressDuringMessage, "127.0.0.1");
    EXPECT_EQ(server.GetPlayers()[0].playerIndex, 2);
    // The next player counts on, and takes the free initialization index.
    ASSERT_TRUE(world.ConnectClient(c, server));
    ASSERT_EQ(server.GetPlayers().size(), 2u);
    EXPECT_EQ(server.GetPlayers()[1].playerIndex, 3);
    EXPECT_EQ(server.GetPlayers()[1].initIndex, server.GetPlayers()[0].initIndex == 0 ? 1 : 0);
    EXPECT_EQ(server.GetPlayers()[1].initIndex, 0);
    // The server going away.
    server.Disconnect(100);
    EXPECT_TRUE(world.RunUntil([&] { return world.HasEvent(b, "OnDisconnectedFromServer 19"); }));
    EXPECT_EQ(b.GetRole(), 0);
    EXPECT_TRUE(b.GetPlayers().empty());
}

TEST(NetworkRPC, CallsAreRelayedAndReplayedToLateJoinersAfterTheirInitialization)
{
    NetworkTestWorld world;
    NetworkManager& server = world.AddManager("server");
    NetworkManager& a = world.AddManager("a");
    NetworkManager& b = world.AddManager("b");
    NetworkManager& late = world.AddManager("late");
    ASSERT_TRUE(StartWithClients(world, server, {&a, &b}));
    NetworkViewID scene = NetworkViewID::SceneID(1);
    NetworkView* views[4];
    int i = 0;
    for (NetworkManager* manager : {&server, &a, &b, &late})
    {
        manager->RegisterRPCName("Chat");
        views[i++] = &world.MakeView(*manager, "Board", scene, true);
    }
    world.ClearEvents();
    BitStream hello = IntArgument(42);
    // Mode 6: everybody including the caller, and buffered.
    ASSERT_TRUE(views[1]->RPC("Chat", 6, 0, &hello));
    // The others hear it from the server.
    ASSERT_TRUE(world.RunUntil([&] { return world.HasEvent(b, "RPC Chat 42 from 0 on Board"); }));
    world.Settle();
    EXPECT_EQ(world.CountEvents(a, "RPC Chat"), 1);
    EXPECT_EQ(world.CountEvents(server, "RPC Chat 42 from 1"), 1);
    EXPECT_EQ(world.CountEvents(b, "RPC Chat"), 1);
    ASSERT_EQ(server.GetRPCBuffer().size(), 1u);
    EXPECT_EQ(server.GetRPCBuffer()[0].player, 1);

    // Mode 0 (server only) is neither relayed nor buffered; mode 4 is buffered only.
    BitStream seven = IntArgument(7), eight = IntArgument(8);
    views[1]->RPC("Chat", 0, 0, &seven);
    views[1]->RPC("Chat", 4, 0, &eight);
    ASSERT_TRUE(world.RunUntil([&] { return world.HasEvent(server, "RPC Chat 8 from 1 on Board"); }));
    world.Settle();
    EXPECT_TRUE(world.HasEvent(server, "RPC Chat 7 from 1 on Board"));
    EXPECT_EQ(world.CountEvents(b, "RPC Chat"), 1);
    EXPECT_EQ(server.GetRPCBuffer().size(), 2u);

    // The late joiner gets both buffered calls once, after its initialization.
    ASSERT_TRUE(world.ConnectClient(late, server));
    ASSERT_TRUE(world.RunUntil([&] { return world.CountEvents(late, "RPC Chat") == 2; }));
    world.Settle();
    const NetworkEvents& events = world.Events(late);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0], "OnConnectedToServer");
    EXPECT_EQ(events[1], "RPC Chat 42 from 0 on Board");
    EXPECT_EQ(events[2], "RPC Chat 8 from 0 on Board");
}

TEST(NetworkRPC, OneTargetIsForwardedByTheServerAndAMissingTargetIsReported)
{
    NetworkTestWorld world;
    NetworkManager& server = world.AddManager("server");
    NetworkManager& a = world.AddManager("a");
    NetworkManager& b = world.AddManager("b");
    ASSERT_TRUE(StartWithClients(world, server, {&a, &b}));
    std::vector<NetworkView*> views = ChatBoards(world, {&server, &a, &b});
    world.ClearEvents();
    BitStream five = IntArgument(5);
    ASSERT_TRUE(views[1]->RPC("Chat", 3, 2, &five));
    ASSERT_TRUE(world.RunUntil([&] { return world.HasEvent(b, "RPC Chat 5 from 0 on Board"); }));
    world.Settle();
    EXPECT_EQ(world.CountEvents(server, "RPC"), 0);
    EXPECT_EQ(world.CountEvents(a, "RPC"), 0);

    LogCapture log;
    BitStream six = IntArgument(6);
    views[1]->RPC("Chat", 3, 9, &six);
    ASSERT_TRUE(world.RunUntil(
        [&] { return log.Contains("Couldn't relay RPC call 'Chat' because the player 9 is not connected"); }));
}

TEST(NetworkRPC, BufferRemovalHonoursOnlyTheCallersOwnCalls)
{
    NetworkTestWorld world;
    NetworkManager& server = world.AddManager("server");
    NetworkManager& a = world.AddManager("a");
    NetworkManager& hostile = world.AddManager("hostile");
    ASSERT_TRUE(StartWithClients(world, server, {&a, &hostile}));
    std::vector<NetworkView*> views = ChatBoards(world, {&server, &a, &hostile});
    BitStream one = IntArgument(1), two = IntArgument(2);
    views[1]->RPC("Chat", 5, 0, &one);
    views[0]->RPC("Chat", 5, 0, &two);
    ASSERT_TRUE(world.RunUntil([&] { return server.GetRPCBuffer().size() == 2; }));

    LogCapture log;
    // Every player's calls, then player 1's calls by name: both refused.
    hostile.RemoveBufferedRPCs(-1, NetworkViewID(), 0xFFFFFFFFu);
    hostile.RemoveBufferedRPCs(1, NetworkViewID(), 0xFFFFFFFFu);
    ASSERT_TRUE(world.RunUntil([&] { return log.Count("refused: a client may remove only its own calls") == 2; }));
    EXPECT_EQ(server.GetRPCBuffer().size(), 2u);
    // The owner removes its own.
    a.RemoveBufferedRPCs(1, NetworkViewID(), 0xFFFFFFFFu);
    ASSERT_TRUE(world.RunUntil([&] { return server.GetRPCBuffer().size() == 1; }));
    EXPECT_EQ(server.GetRPCBuffer()[0].player, 0);
    // The server removes everything and reports the count.
    server.SetDebugLevel(1);
    server.RemoveBufferedRPCs(-1, NetworkViewID(), 0xFFFFFFFFu);
    EXPECT_TRUE(server.GetRPCBuffer().empty());
    EXPECT_TRUE(log.Contains("1 RPC function were removed with RemoveRPC"));
}

TEST(NetworkInstantiation, CreatesOnEveryPeerAndOnLateJoinersAndOnlyTheOwnerDestroys)
{
    NetworkTestWorld world;
    NetworkManager& server = world.AddManager("server");
    NetworkManager& a = world.AddManager("a");
    NetworkManager& hostile = world.AddManager("hostile");
    NetworkManager& late = world.AddManager("late");
    Kovex::GameObject& prefab = world.MakePrefab("Ship");
    world.RegisterPrefab(prefab, 0x1234);
    ASSERT_TRUE(StartWithClients(world, server, {&a, &hostile}));

    Object* made = a.Instantiate(prefab, Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1), 0);
    ASSERT_NE(made, nullptr);
    std::vector<NetworkView*> mine = world.ViewsNamed(a, "Ship(Clone)");
    ASSERT_EQ(mine.size(), 1u);
    NetworkViewID id = mine[0]->GetViewID();
    EXPECT_FALSE(id.IsSceneID());
    EXPECT_EQ(a.OwnerOfViewID(id), 1);
    EXPECT_EQ(mine[0]->GetOwnerAddress(), a.LocalAddress());
    ASSERT_TRUE(world.RunUntil(
        [&]
        {
            return world.ViewsNamed(server, "Ship(Clone)").size() == 1 &&
                   world.ViewsNamed(hostile, "Ship(Clone)").size() == 1;
        }));
    NetworkView* onServer = world.ViewsNamed(server, "Ship(Clone)")[0];
    EXPECT_EQ(onServer->GetViewID(), id);
    EXPECT_EQ(onServer->GetOwnerAddress(), server.AddressOfPlayer(1));
    Vector3f position = TransformOfView(*onServer).GetPosition();
    EXPECT_EQ(position.x, 1);
    EXPECT_EQ(position.z, 3);
    ASSERT_TRUE(world.ConnectClient(late, server));
    ASSERT_TRUE(world.RunUntil([&] { return world.ViewsNamed(late, "Ship(Clone)").size() == 1; }));
    EXPECT_EQ(world.ViewsNamed(late, "Ship(Clone)")[0]->GetViewID(), id);

    // A player that does not own the view asks for its destruction.
    LogCapture log;
    BitStream payload;
    id.Write(payload);
    ASSERT_TRUE(hostile.GetPeer().RPC("__RPCNetworkDestroy", &payload, netkit::kHighPriority, netkit::kReliableOrdered,
                                      0, hostile.GetServerAddress(), false, nullptr));
    ASSERT_TRUE(world.RunUntil([&] { return log.Contains("refused: only the server or the view's owner"); }));
    world.Settle();
    EXPECT_TRUE(world.Destroyed(server).empty());
    EXPECT_TRUE(world.Destroyed(a).empty());
    EXPECT_EQ(world.ViewsNamed(server, "Ship(Clone)").size(), 1u);

    // The owner destroys it everywhere.
    a.Destroy(id);
    ASSERT_TRUE(world.RunUntil(
        [&]
        {
            return world.Destroyed(server).size() == 1 && world.Destroyed(hostile).size() == 1 &&
                   world.Destroyed(late).size() == 1;
        }));
    EXPECT_EQ(world.Destroyed(a), std::vector<std::string>{"Ship(Clone)"});
    EXPECT_TRUE(world.ViewsNamed(server, "Ship(Clone)").empty());
}

TEST(NetworkInstantiation, WireCountsBeyondTheMessageAreRefusedBeforeAllocating)
{
    NetworkTestWorld world;
    NetworkManager& server = world.AddManager("server");
    NetworkManager& hostile = world.AddManager("hostile");
    NetworkManager& other = world.AddManager("other");
    Kovex::GameObject& prefab = world.MakePrefab("Ship");
    world.RegisterPrefab(prefab, 0x1234);
    ASSERT_TRUE(StartWithClients(world, server, {&hostile, &other}));
    LogCapture log;
    BitStream payload;
    payload.Write(int32_t(0));
    for (uint32_t word : {0x1234u, 0u, 0u, 7u})
        payload.Write(word);
    payload.Write(uint8_t(255));
    for (int f = 0; f < 7; ++f)
        payload.Write(0.0f);
    payload.Write(int32_t(1000000000)); // a billion view IDs announced, none sent
    ASSERT_TRUE(hostile.GetPeer().RPC("__RPCNetworkInstantiate", &payload, netkit::kHighPriority,
                                      netkit::kReliableOrdered, 0, hostile.GetServerAddress(), false, nullptr));
    ASSERT_TRUE(world.RunUntil([&] { return log.Contains("Network.Instantiate received 1000000000 view IDs"); }));
    world.Settle();
    EXPECT_TRUE(world.ViewsNamed(server, "Ship(Clone)").empty());
    EXPECT_TRUE(world.ViewsNamed(other, "Ship(Clone)").empty());
    EXPECT_TRUE(server.GetRPCBuffer().empty()) << "nothing relayed or kept";
}

TEST(NetworkInstantiation, PrefabWithTwoViewsAndOneIDKeepsTheObjectAndReports)
{
    NetworkTestWorld world;
    NetworkManager& server = world.AddManager("server");
    Kovex::GameObject& prefab = world.MakePrefab("Pair");
    NetworkView* second =
        dynamic_cast<NetworkView*>(Object::Produce(kClassNetworkView, 0, MemLabel::BaseObject, kCreateObjectDefault));
    prefab.AddComponentInternal(second);
    world.RegisterPrefab(prefab, 0x99);
    ASSERT_TRUE(world.StartServer(server));
    LogCapture log;
    BitStream payload;
    payload.Write(int32_t(0));
    for (uint32_t word : {0x99u, 0u, 0u, 7u})
        payload.Write(word);
    payload.Write(uint8_t(255));
    for (int f = 0; f < 7; ++f)
        payload.Write(0.0f);
    payload.Write(int32_t(1));
    NetworkViewID::AllocatedID(70).Write(payload);
    ASSERT_NE(server.InstantiateFromNetwork(payload, server.LocalAddress(), 0), nullptr);
    EXPECT_TRUE(log.Contains("Network.Instantiate received non-matching number of view id's as contained in prefab"));
    std::vector<NetworkView*> views = world.ViewsNamed(server, "Pair(Clone)");
    ASSERT_EQ(views.size(), 1u) << "the walk stops where the IDs run out";
    EXPECT_EQ(views[0]->GetViewID(), NetworkViewID::AllocatedID(70));
    Kovex::GameObject& clone = views[0]->GetGameObject();
    ASSERT_EQ(clone.GetComponentCount(), 3);
    auto* unassigned = dynamic_cast<NetworkView*>(&clone.GetComponentAtIndex(2));
    ASSERT_NE(unassigned, nullptr);
    EXPECT_TRUE(unassigned->GetViewID().IsUnassigned());
    // Component index equal to the component count is out of bounds.
    BitStream bad;
    bad.Write(int32_t(0));
    for (uint32_t word : {0x99u, 0u, 0u, 7u})
        bad.Write(word);
    bad.Write(uint8_t(prefab.GetComponentCount()));
    for (int f = 0; f < 7; ++f)
        bad.Write(0.0f);
    bad.Write(int32_t(0));
    EXPECT_EQ(server.InstantiateFromNetwork(bad, server.LocalAddress(), 0), nullptr);
    EXPECT_TRUE(log.Contains("Network.Instantiate component index is out of bounds."));
}

TEST(NetworkViewIDs, BatchRequestsAreBoundedPerPlayerAndOnlyTheServerGivesBatches)
{
    NetworkTestWorld world;
    NetworkManager& server = world.AddManager("server");
    NetworkManager& hostile = world.AddManager("hostile");
    NetworkManager& other = world.AddManager("other");
    server.SetMaxBatchesPerPlayer(4);
    ASSERT_TRUE(StartWithClients(world, server, {&hostile, &other}));
    LogCapture log;
    for (int i = 0; i < 50; ++i)
        hostile.GetPeer().RPC("__RPCRequestViewIDBatch", nullptr, netkit::kHighPriority, netkit::kReliableOrdered, 0,
                              hostile.GetServerAddress(), false, nullptr);
    ASSERT_TRUE(world.RunUntil([&] { return hostile.GetViewIDAllocator().GetReceivedBatches().size() == 4; }));
    world.Settle();
    EXPECT_EQ(server.GetViewIDAllocator().BatchCountOf(1), 4);
    // Each refusal is an error line, or counted in a frame's line of errors
    // not logged.
    EXPECT_EQ(int(log.Count("View ID batch request from player 1 refused")) + SuppressedErrorLines(log), 48);
}

TEST(NetworkState, ServerStateReachesClientsWithDeltaAndThresholds)
{
    NetworkTestWorld world;
    NetworkManager& server = world.AddManager("server");
    NetworkManager& client = world.AddManager("client");
    ASSERT_TRUE(StartWithClients(world, server, {&client}));
    NetworkView& source = world.MakeView(server, "Box", NetworkViewID::SceneID(3));
    NetworkView& copy = world.MakeView(client, "Box", NetworkViewID::SceneID(3));
    EXPECT_EQ(source.GetOwnerAddress(), server.LocalAddress());
    LogCapture log;
    client.SetDebugLevel(2);
    TransformOfView(source).SetLocalPosition(Vector3f(4, 5, 6));
    ASSERT_TRUE(world.RunUntil([&] { return TransformOfView(copy).GetLocalPosition().x == 4; }));
    EXPECT_TRUE(copy.GetInitialStateReceived());
    EXPECT_EQ(TransformOfView(copy).GetLocalPosition().z, 6);
    world.Settle(10);
    size_t received = log.Count("Received state update for view ID SceneID: 3");
    // Nothing changed: nothing is sent.
    world.Settle(20);
    EXPECT_EQ(log.Count("Received state update for view ID SceneID: 3"), received);
    // Below the limit: still nothing.
    TransformOfView(source).SetLocalPosition(Vector3f(4.000005f, 5, 6));
    world.Settle(20);
    EXPECT_EQ(log.Count("Received state update for view ID SceneID: 3"), received);
    EXPECT_EQ(TransformOfView(copy).GetLocalPosition().x, 4);
    // Past it: sent.
    TransformOfView(source).SetLocalPosition(Vector3f(4.5f, 5, 6));
    ASSERT_TRUE(world.RunUntil([&] { return TransformOfView(copy).GetLocalPosition().x == 4.5f; }));
    EXPECT_GT(log.Count("Received state update for view ID SceneID: 3"), received);
}

// Stands in for the animation module: each component's states as records.
class RecordedAnimationStates : public IAnimationStateNetworkProvider
{
public:
    std::map<Kovex::Component*, std::vector<AnimationStateRecord>> states;

    int32_t GetStateCount(Kovex::Component& animation) override { return int32_t(states[&animation].size()); }
    void WriteStates(Kovex::Component& animation, AnimationStateRecord* records, int32_t count) override
    {
        const std::vector<AnimationStateRecord>& own = states[&animation];
        for (size_t i = 0; i < own.size() && i < size_t(count); ++i)
            records[i] = own[i];
    }
    void ReadStates(Kovex::Component& animation, const AnimationStateRecord* records, int32_t count) override
    {
        std::vector<AnimationStateRecord>& own = states[&animation];
        for (size_t i = 0; i < own.size() && i < size_t(count); ++i)
            own[i] = records[i];
    }
};

TEST(NetworkState, AnObservedAnimationSendsEachStatesFlagWeightAndTime)
{
    NetworkTestWorld world;
    NetworkManager& server = world.AddManager("server");
    NetworkManager& client = world.AddManager("client");
    ASSERT_TRUE(StartWithClients(world, server, {&client}));
    RecordedAnimationStates provider;
    SetAnimationStateNetworkProvider(&provider);
    LogCapture log;
    StandInAnimation& source = ObserveStandInAnimation(world.MakeView(server, "Dancer", NetworkViewID::SceneID(4)));
    StandInAnimation& copy = ObserveStandInAnimation(world.MakeView(client, "Dancer", NetworkViewID::SceneID(4)));
    provider.states[&source] = {{true, 0.5f, 1.25f}, {false, 1.0f, 0.0f}};
    provider.states[&copy] = {{false, 0.0f, 0.0f}, {true, 0.0f, 0.0f}};
    const bool arrived = world.RunUntil([&] { return provider.states[&copy][0].enabled; });
    EXPECT_TRUE(arrived);
    std::vector<AnimationStateRecord>& received = provider.states[&copy];
    EXPECT_FLOAT_EQ(received[0].weight, 0.5f);
    EXPECT_FLOAT_EQ(received[0].time, 1.25f);
    EXPECT_FALSE(received[1].enabled);
    EXPECT_FLOAT_EQ(received[1].weight, 1.0f);
    // A weight and a time move on once they pass a hundredth.
    provider.states[&source][0].weight = 0.505f;
    world.Settle(20);
    EXPECT_FLOAT_EQ(received[0].weight, 0.5f);
    provider.states[&source][0].time = 2.0f;
    EXPECT_TRUE(world.RunUntil([&] { return provider.states[&copy][0].time == 2.0f; }));
    EXPECT_EQ(log.Count("is not supported"), 0u);
    SetAnimationStateNetworkProvider(nullptr);
}

// Stands in for the physics module: each body's pose and velocities.
class RecordedBodies : public IPhysics
{
public:
    std::map<Kovex::Component*, RigidbodyState> bodies;

    void* CreateSharedMesh(Mesh&, bool, const Matrix4x4f&, int) override { return nullptr; }
    void* CreateMeshFromBakedData(bool, const uint8_t*, size_t) override { return nullptr; }
    void ReleaseTriangleMesh(void*) override {}
    void ReleaseConvexMesh(void*) override {}
    Vector3f GetRigidbodyVelocity(Kovex::Component& body) override { return bodies[&body].velocity; }
    void SetCapsuleColliderHeight(Kovex::Component&, float) override {}
    bool GetRigidbodyState(Kovex::Component& body, RigidbodyState& state) override
    {
        state = bodies[&body];
        return true;
    }
    bool SetRigidbodyState(Kovex::Component& body, const RigidbodyState& state) override
    {
        bodies[&body] = state;
        return true;
    }
};

TEST(NetworkState, AnObservedRigidbodySendsItsPoseAndVelocities)
{
    NetworkTestWorld world;
    NetworkManager& server = world.AddManager("server");
    NetworkManager& client = world.AddManager("client");
    ASSERT_TRUE(StartWithClients(world, server, {&client}));
    IPhysics* kept = GetIPhysics();
    RecordedBodies physics;
    SetIPhysics(&physics);
    LogCapture log;
    StandInRigidbody& source = ObserveStandInRigidbody(world.MakeView(server, "Ball", NetworkViewID::SceneID(5)));
    StandInRigidbody& copy = ObserveStandInRigidbody(world.MakeView(client, "Ball", NetworkViewID::SceneID(5)));
    const Quaternionf turned(0, 0.6f, 0, 0.8f);
    physics.bodies[&source] = {Vector3f(1, 2, 3), turned, Vector3f(4, 5, 6), Vector3f(7, 8, 9)};
    physics.bodies[&copy] = {Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
    EXPECT_TRUE(world.RunUntil([&] { return physics.bodies[&copy].position.x == 1; }));
    const RigidbodyState& received = physics.bodies[&copy];
    EXPECT_EQ(received.position.z, 3);
    EXPECT_EQ(received.rotation.y, 0.6f);
    EXPECT_EQ(received.rotation.w, 0.8f);
    EXPECT_EQ(received.velocity.y, 5);
    EXPECT_EQ(received.angularVelocity.z, 9);
    physics.bodies[&source].velocity.x = 4.5f;
    EXPECT_TRUE(world.RunUntil([&] { return physics.bodies[&copy].velocity.x == 4.5f; }));
    EXPECT_EQ(log.Count("is not supported"), 0u);
    SetIPhysics(kept);
}

TEST(NetworkState, TwoFramesWithinTheSendPeriodSendOnce)
{
    NetworkTestWorld world;
    NetworkManager& server = world.AddManager("server");
    NetworkManager& client = world.AddManager("client");
    ASSERT_TRUE(StartWithClients(world, server, {&client}));
    NetworkView& source = world.MakeView(server, "Box", NetworkViewID::SceneID(3));
    world.MakeView(client, "Box", NetworkViewID::SceneID(3));
    LogCapture log;
    server.SetDebugLevel(2);
    float now = float(NetworkTestWorld::Now()) + 10.0f;
    TransformOfView(source).SetLocalPosition(Vector3f(1, 0, 0));
    server.SendStates(now);
    TransformOfView(source).SetLocalPosition(Vector3f(2, 0, 0));
    server.SendStates(now + 0.01f); // within 1/15 s
    EXPECT_EQ(log.Count("Sending generic"), 1u);
    server.SendStates(now + 0.1f);
    EXPECT_EQ(log.Count("Sending generic"), 2u);
}

TEST(NetworkState, ClientStateGoesThroughTheServerAndOnlyTheOwnersCounts)
{
    NetworkTestWorld world;
    NetworkManager& server = world.AddManager("server");
    NetworkManager& owner = world.AddManager("owner");
    NetworkManager& hostile = world.AddManager("hostile");
    Kovex::GameObject& prefab = world.MakePrefab("Ship");
    world.RegisterPrefab(prefab, 0x1234);
    ASSERT_TRUE(StartWithClients(world, server, {&owner, &hostile}));
    ASSERT_NE(owner.Instantiate(prefab, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), 0), nullptr);
    ASSERT_TRUE(world.RunUntil(
        [&]
        {
            return world.ViewsNamed(server, "Ship(Clone)").size() == 1 &&
                   world.ViewsNamed(hostile, "Ship(Clone)").size() == 1;
        }));
    NetworkView& mine = *world.ViewsNamed(owner, "Ship(Clone)")[0];
    NetworkView& onServer = *world.ViewsNamed(server, "Ship(Clone)")[0];
    NetworkView& onHostile = *world.ViewsNamed(hostile, "Ship(Clone)")[0];
    TransformOfView(mine).SetLocalPosition(Vector3f(0, 7, 0));
    ASSERT_TRUE(world.RunUntil(
        [&]
        {
            return TransformOfView(onServer).GetLocalPosition().y == 7 &&
                   TransformOfView(onHostile).GetLocalPosition().y == 7;
        }));

    // A peer that does not own the view sends it an initial state.
    LogCapture log;
    BitStream message;
    message.Write(uint8_t(netkit::ID_TIMESTAMP));
    message.Write(uint64_t(0));
    message.Write(uint8_t(kMsgStateInitial));
    mine.GetViewID().Write(message);
    std::vector<uint8_t> record;
    NetworkStatePacker packer(message, &record, nullptr, 0, false);
    Vector3f forged(99, 99, 99), scale(1, 1, 1);
    Quaternionf rotation(0, 0, 0, 1);
    packer.Serialize(forged);
    packer.Serialize(rotation);
    packer.Serialize(scale);
    ASSERT_TRUE(hostile.GetPeer().Send(message, netkit::kHighPriority, netkit::kReliableOrdered, 0,
                                       hostile.GetServerAddress()));
    ASSERT_TRUE(world.RunUntil([&] { return log.Contains("was received from a player that does not own it"); }));
    world.Settle();
    EXPECT_EQ(TransformOfView(onServer).GetLocalPosition().y, 7);
    EXPECT_EQ(TransformOfView(mine).GetLocalPosition().y, 7);
}

TEST(NetworkState, AClientThatLostItsServerKeepsNoStateItsViewsSentThere)
{
    NetworkTestWorld world;
    NetworkManager& first = world.AddManager("first");
    NetworkManager& client = world.AddManager("client");
    Kovex::GameObject& prefab = world.MakePrefab("Ship");
    world.RegisterPrefab(prefab, 0x1234);
    ASSERT_TRUE(StartWithClients(world, first, {&client}));
    ASSERT_NE(client.Instantiate(prefab, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), 0), nullptr);
    ASSERT_TRUE(world.RunUntil([&] { return world.ViewsNamed(first, "Ship(Clone)").size() == 1; }));
    NetworkView& mine = *world.ViewsNamed(client, "Ship(Clone)")[0];
    NetworkView& onFirst = *world.ViewsNamed(first, "Ship(Clone)")[0];
    TransformOfView(mine).SetLocalPosition(Vector3f(0, 7, 0));
    ASSERT_TRUE(world.RunUntil([&] { return TransformOfView(onFirst).GetLocalPosition().y == 7; }));
    ASSERT_FALSE(mine.GetLastSentState().empty());

    // The server goes away: the client loses it, not shutting its own peer.
    first.Disconnect(100);
    ASSERT_TRUE(world.RunUntil([&] { return world.HasEvent(client, "OnDisconnectedFromServer 19"); }));
    // What the view sent there is no base for the next server's copy, which
    // must get an initial state first.
    EXPECT_TRUE(mine.GetLastSentState().empty());
}

TEST(NetworkState, UpdateBeforeAnyInitialStateIsIgnored)
{
    NetworkTestWorld world;
    NetworkManager& server = world.AddManager("server");
    NetworkManager& client = world.AddManager("client");
    ASSERT_TRUE(StartWithClients(world, server, {&client}));
    NetworkView& copy = world.MakeView(client, "Box", NetworkViewID::SceneID(3));
    LogCapture log;
    BitStream message;
    message.Write(uint8_t(kMsgStateUpdate));
    NetworkViewID::SceneID(3).Write(message);
    message.WriteBit(true);
    for (int f = 0; f < 3; ++f)
        message.Write(9.0f);
    ASSERT_TRUE(
        server.GetPeer().Send(message, netkit::kHighPriority, netkit::kReliableOrdered, 0, server.AddressOfPlayer(1)));
    ASSERT_TRUE(world.RunUntil([&] { return log.Contains("but no initial state has ever been sent"); }));
    EXPECT_EQ(TransformOfView(copy).GetLocalPosition().x, 0);
}

TEST(NetworkDispatch, UnknownAndShortTimestampedMessagesAreReported)
{
    NetworkTestWorld world;
    NetworkManager& server = world.AddManager("server");
    NetworkManager& client = world.AddManager("client");
    ASSERT_TRUE(StartWithClients(world, server, {&client}));
    LogCapture log;
    uint8_t shortStamp[5] = {netkit::ID_TIMESTAMP, 0, 0, 0, 0};
    uint8_t unknown[2] = {250, 1};
    client.GetPeer().Send(shortStamp, 5, netkit::kHighPriority, netkit::kReliableOrdered, 0, client.GetServerAddress());
    client.GetPeer().Send(unknown, 2, netkit::kHighPriority, netkit::kReliableOrdered, 0, client.GetServerAddress());
    ASSERT_TRUE(world.RunUntil([&] { return log.Contains("Unhandled message 250 from"); }));
    EXPECT_TRUE(log.Contains("Unhandled message 27 from"));
    // A client initialization sent to the server, and a second request from a
    // connected client, change nothing.
    uint8_t init[] = {kMsgClientInit, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 50, 0, 0, 0, 0};
    uint8_t again[] = {kMsgRequestClientInit, 0, 0, 0, 1};
    client.GetPeer().Send(init, sizeof(init), netkit::kHighPriority, netkit::kReliableOrdered, 0,
                          client.GetServerAddress());
    client.GetPeer().Send(again, sizeof(again), netkit::kHighPriority, netkit::kReliableOrdered, 0,
                          client.GetServerAddress());
    ASSERT_TRUE(world.RunUntil([&] { return log.Contains("the player is already connected"); }));
    EXPECT_TRUE(server.IsServer());
    EXPECT_EQ(server.GetPlayers().size(), 1u);
}

TEST(NetworkDispatch, PausingInAHandlerLeavesTheNextPacketInTheKit)
{
    NetworkTestWorld world;
    NetworkManager& server = world.AddManager("server");
    NetworkManager& client = world.AddManager("client");
    ASSERT_TRUE(StartWithClients(world, server, {&client}));
    NetworkView* views[2];
    int i = 0;
    for (NetworkManager* manager : {&server, &client})
    {
        manager->RegisterRPCName("Pause");
        views[i++] = &world.MakeView(*manager, "Board", NetworkViewID::SceneID(1), true);
    }
    LogCapture log;
    BitStream zero = IntArgument(0);
    views[1]->RPC("Pause", 0, 0, &zero);
    uint8_t next[2] = {252, 1};
    client.GetPeer().Send(next, 2, netkit::kHighPriority, netkit::kReliableOrdered, 0, client.GetServerAddress());
    ASSERT_TRUE(world.RunUntil([&] { return !server.GetMessageQueueRunning(); }));
    world.Settle(10);
    EXPECT_FALSE(log.Contains("Unhandled message 252"));
    server.SetMessageQueueRunning(true);
    EXPECT_TRUE(world.RunUntil([&] { return log.Contains("Unhandled message 252"); }));
}
