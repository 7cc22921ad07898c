// A network view's own bookkeeping and dispatch: a player first asked
// about is in scope while players skipped by growing the set are not, and
// a remote call runs in the first script of the object whose method takes
// it, trying later scripts only when an earlier one had no such method or
// could not take the arguments; and the engine's quit path gives the
// network up only when quitting goes ahead.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Runtime/Networking/Legacy/NetworkingClasses.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "tests/Runtime/Networking/Legacy/NetworkTestWorld.h"
#include "tests/support/Log/LogCapture.h"

namespace
{

TEST(NetworkViewScope, APlayerFirstAskedAboutIsInScopeAndSkippedPlayersAreNot)
{
    NetworkTestWorld world;
    NetworkManager& manager = world.AddManager("server");
    NetworkView& view = world.MakeView(manager, "Board", NetworkViewID::AllocatedID(7));
    LogCapture log;

    EXPECT_TRUE(view.CheckScope(3)) << "never seen: in scope";
    EXPECT_TRUE(view.CheckScope(3)) << "and kept in scope";
    view.SetScope(3, false);
    EXPECT_FALSE(view.CheckScope(3));

    view.SetScope(6, true);
    EXPECT_FALSE(view.CheckScope(4)) << "skipped by growing: out of scope";
    EXPECT_FALSE(view.CheckScope(5));
    EXPECT_TRUE(view.CheckScope(6));
    EXPECT_TRUE(view.CheckScope(9)) << "past the grown set: in scope again";
    EXPECT_FALSE(view.CheckScope(-1)) << "no player";
}

// Each script of the object answers by its place on the object; the calls
// it saw are recorded in order.
std::map<int, NetworkRPCInvokeResult> g_Answers;
std::vector<int> g_Calls;

int PlaceOf(MonoBehaviour& behaviour)
{
    Kovex::GameObject& gameObject = behaviour.GetGameObject();
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (&gameObject.GetComponentAtIndex(i) == &behaviour)
            return i;
    return -1;
}

NetworkRPCInvokeResult AnswerByPlace(MonoBehaviour& behaviour, const char*, netkit::BitStream& stream,
                                     const NetworkMessageInfo&)
{
    int place = PlaceOf(behaviour);
    g_Calls.push_back(place);
    int32_t argument = 0;
    // Every script reads from where the arguments begin.
    EXPECT_TRUE(stream.Read(argument));
    EXPECT_EQ(argument, 42) << "script at " << place;
    return g_Answers.count(place) ? g_Answers[place] : kRPCMethodNotFound;
}

TEST(NetworkViewRPC, RunsInTheFirstScriptThatTakesTheCall)
{
    NetworkTestWorld world;
    NetworkManager& manager = world.AddManager("server");
    NetworkView& view = world.MakeView(manager, "Speaker", NetworkViewID::AllocatedID(9), true);
    Kovex::GameObject& gameObject = view.GetGameObject();
    auto* second = dynamic_cast<MonoBehaviour*>(
        Object::Produce(kClassMonoBehaviour, 0, MemLabel::BaseObject, kCreateObjectDefault));
    ASSERT_NE(second, nullptr);
    gameObject.AddComponentInternal(second);
    const int first = gameObject.GetComponentCount() - 2, last = gameObject.GetComponentCount() - 1;

    NetworkScriptHooks hooks = GetNetworkScriptHooks();
    hooks.invokeRPC = &AnswerByPlace;
    SetNetworkScriptHooks(hooks);

    struct Case
    {
        const char* what;
        NetworkRPCInvokeResult firstAnswer, lastAnswer;
        std::vector<int> calls;
        bool missing;
    };
    const Case cases[] = {
        {"both have it, the first runs", kRPCInvoked, kRPCInvoked, {first}, false},
        {"the first lacks it", kRPCMethodNotFound, kRPCInvoked, {first, last}, false},
        {"the first cannot take the arguments", kRPCInvokeFailed, kRPCInvoked, {first, last}, false},
        {"the first reports an error that ends the call", kRPCStop, kRPCInvoked, {first}, false},
        {"neither has it", kRPCMethodNotFound, kRPCMethodNotFound, {first, last}, true},
    };
    for (const Case& c : cases)
    {
        g_Answers = {{first, c.firstAnswer}, {last, c.lastAnswer}};
        g_Calls.clear();
        LogCapture log;
        netkit::BitStream call;
        call.Write(int32_t(42));
        NetworkMessageInfo info;
        view.InvokeRPC("Say", call, info);
        EXPECT_EQ(g_Calls, c.calls) << c.what;
        EXPECT_EQ(log.Contains("RPC call failed because the function 'Say' does not exist in any script attached "
                               "to'Speaker'"),
                  c.missing)
            << c.what;
    }
    g_Answers.clear();
}

bool g_QuitGoesAhead = false;
bool QuitGoesAhead()
{
    return g_QuitGoesAhead;
}

// The engine's quit path gives up the network only when quitting really
// goes ahead: a quit the application cancelled leaves the running server,
// its settings and its proxy as they were.
TEST(NetworkShutdownHook, ACancelledQuitChangesNothingAndAQuitResetsTheManager)
{
    NetworkTestWorld world;
    NetworkManager& server = world.AddManager("server");
    ASSERT_TRUE(world.StartServer(server));
    server.SetMinimumAllocatableViewIDs(50);
    server.SetProxy(netkit::SystemAddress::FromText("127.0.0.1", 9999), "secret", true);
    RegisterNetworkingClasses(&QuitGoesAhead);

    g_QuitGoesAhead = false;
    server.ShutdownHook();
    EXPECT_TRUE(server.IsServer()) << "cancelled: still serving";
    EXPECT_EQ(server.GetMinimumAllocatableViewIDs(), 50);
    EXPECT_TRUE(server.IsProxyEnabled());
    EXPECT_EQ(server.GetProxyAddress().port, 9999);

    g_QuitGoesAhead = true;
    server.ShutdownHook();
    EXPECT_FALSE(server.IsServer());
    EXPECT_EQ(server.GetMinimumAllocatableViewIDs(), 100);
    EXPECT_FALSE(server.IsProxyEnabled());
    EXPECT_EQ(server.GetProxyAddress().port, 10746);
    EXPECT_EQ(server.TesterStatus(), -1);

    RegisterNetworkingClasses(nullptr);
}

} // namespace
