#include "tests/Runtime/Networking/Legacy/NetworkTestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

#include "Runtime/Networking/Legacy/NetworkingClasses.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "tests/support/Objects/SceneObjects.h"
#include "tests/support/Startup/EngineTestEnvironment.h"

namespace
{

// In seconds. Moved only by Frame() and set back by each new world, so time one test has skipped
// does not reach the next.
double g_VirtualTime = 1000.0;
double VirtualClock()
{
    return g_VirtualTime;
}

// The world that is alive, or null between worlds. The RPC hook captures nothing and finds the
// recorded events through this pointer.
NetworkTestWorld* g_World = nullptr;

Object* ProduceStandInAnimation(MemLabel label, ObjectCreationMode)
{
    return KOVEX_NEW(StandInAnimation, label)(label);
}

Object* ProduceStandInRigidbody(MemLabel label, ObjectCreationMode)
{
    return KOVEX_NEW(StandInRigidbody, label)(label);
}

void EnterNetworkClasses()
{
    RegisterNetworkingClasses(nullptr);
    Object::RegisterClass(kClassAnimation, kClassComponent, "Animation", sizeof(StandInAnimation),
                          &ProduceStandInAnimation, false);
    Object::RegisterClass(kClassRigidbody, kClassComponent, "Rigidbody", sizeof(StandInRigidbody),
                          &ProduceStandInRigidbody, false);
}

::testing::Environment* const g_Environment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment(kInitCallbacks, &EnterNetworkClasses));

// Gives null if the class ID does not belong to T. Callers use the result unchecked, so the two
// have to be changed together.
template <class T>
T* Make(int classID)
{
    return dynamic_cast<T*>(Object::Produce(classID, 0, MemLabel::BaseObject, kCreateObjectDefault));
}

// Leaves the object neither awake nor active. Callers add the network view first, so that it is in
// place when the whole object wakes.
Kovex::GameObject* MakeBareGameObject(const char* name)
{
    Kovex::GameObject* gameObject = Make<Kovex::GameObject>(kClassGameObject);
    gameObject->Reset();
    gameObject->SetName(name);
    Transform* transform = Make<Transform>(kClassTransform);
    transform->Reset();
    gameObject->AddComponentInternal(transform);
    return gameObject;
}

NetworkView* ViewOf(Kovex::GameObject& gameObject)
{
    return dynamic_cast<NetworkView*>(gameObject.QueryComponentExactClassID(kClassNetworkView));
}

} // namespace

// Held through a unique_ptr, so its address stays the same when the list of members grows. The
// manager's callbacks keep that address.
struct NetworkTestWorld::Member
{
    NetworkManager* manager = nullptr;
    std::string name;
    NetworkEvents events;
    // Names rather than pointers, because the objects no longer exist when a test asks.
    std::vector<std::string> destroyed;
};

NetworkTestWorld::NetworkTestWorld()
{
    g_World = this;
    g_VirtualTime = 1000.0;
    SetNetworkClock(&VirtualClock);
    NetworkScriptHooks hooks;
    // Stands in for the script runtime: reads one 32-bit integer as the argument and records the
    // call, for example as "RPC Chat 31 from 0 on Board".
    hooks.invokeRPC = [](MonoBehaviour& behaviour, const char* name, netkit::BitStream& stream,
                         const NetworkMessageInfo& info) -> NetworkRPCInvokeResult
    {
        // This call does not carry the integer the hook expects, so it is reported as not found
        // instead of being read.
        if (std::string(name) == "OnNetworkInstantiate" || !g_World)
            return kRPCMethodNotFound;
        NetworkView* view = ViewOf(behaviour.GetGameObject());
        if (!view || !view->GetManager())
            return kRPCMethodNotFound;
        int32_t argument = 0;
        // A call without a whole integer fails and leaves no event.
        if (!stream.Read(argument))
            return kRPCInvokeFailed;
        // Stops the queue from inside a call, as a script may do while messages are being handled.
        // The call itself is still recorded below.
        if (std::string(name) == "Pause")
            view->GetManager()->SetMessageQueueRunning(false);
        g_World->Of(*view->GetManager())
            .events.push_back(std::string("RPC ") + name + " " + std::to_string(argument) + " from " +
                              std::to_string(info.sender) + " on " + behaviour.GetGameObject().GetName());
        return kRPCInvoked;
    };
    SetNetworkScriptHooks(hooks);
}

NetworkTestWorld::~NetworkTestWorld()
{
    // Every game object with a view of a manager, then the prefabs, then the managers.
    std::set<Kovex::GameObject*> gameObjects(m_Objects.begin(), m_Objects.end());
    // Objects a manager created itself are not in m_Objects, so they are found through its views.
    // The set keeps an object known both ways from being destroyed twice.
    for (auto& member : m_Members)
        for (NetworkView* view : member->manager->GetAllViews())
            if (view->GetGameObjectPtr())
                gameObjects.insert(view->GetGameObjectPtr());
    // Prefabs have views as well. They are taken out here because they are destroyed by themselves
    // after the other objects.
    for (Kovex::GameObject* prefab : m_PrefabObjects)
        gameObjects.erase(prefab);
    for (Kovex::GameObject* gameObject : gameObjects)
        DestroyGameObject(gameObject);
    for (Kovex::GameObject* prefab : m_PrefabObjects)
        DestroyGameObject(prefab);
    // These hold a pointer to their manager and therefore go before it.
    for (MasterServerInterface* master : m_MasterClients)
        DestroySingleObject(master);
    for (auto& member : m_Members)
        DestroySingleObject(member->manager);
    // Taken back only now, so that the hooks and the clock are still there while the objects go.
    SetNetworkScriptHooks(NetworkScriptHooks());
    SetNetworkClock(nullptr);
    g_World = nullptr;
}

double NetworkTestWorld::Now()
{
    return g_VirtualTime;
}

NetworkTestWorld::Member& NetworkTestWorld::Of(NetworkManager& manager)
{
    for (auto& member : m_Members)
        if (member->manager == &manager)
            return *member;
    // A reference has to be returned, so the test is marked as failed and goes on with the first
    // member.
    ADD_FAILURE() << "unknown manager";
    return *m_Members.front();
}

NetworkManager& NetworkTestWorld::AddManager(const char* name)
{
    auto member = std::make_unique<Member>();
    member->name = name;
    member->manager = Make<NetworkManager>(kClassNetworkManager);
    member->manager->Reset();
    member->manager->AwakeAfterLoad(0);
    // Full lines only where a test reads them (they go to the console otherwise).
    member->manager->SetDebugLevel(0);
    // Stays valid after the unique_ptr is moved into the list, since the move does not touch the
    // object itself.
    Member* raw = member.get();
    // The argument is appended after a space, as in "OnMasterServerEvent 3". A message without one
    // is recorded as its bare name.
    member->manager->SetScriptMessageListener(
        [raw](const char* message, bool hasArgument, int argument)
        { raw->events.push_back(hasArgument ? std::string(message) + " " + std::to_string(argument) : message); });
    member->manager->SetDestroyFunction(
        [this, raw](Kovex::GameObject& gameObject)
        {
            raw->destroyed.push_back(gameObject.GetName());
            // Forgotten before it is destroyed, or the world's destructor would destroy it a
            // second time.
            m_Objects.erase(std::remove(m_Objects.begin(), m_Objects.end(), &gameObject), m_Objects.end());
            DestroyGameObject(&gameObject);
        });
    m_Members.push_back(std::move(member));
    return *raw->manager;
}

MasterServerInterface& NetworkTestWorld::AddMasterServerClient(NetworkManager& manager)
{
    MasterServerInterface* master = Make<MasterServerInterface>(kClassMasterServerInterface);
    // Linked in both directions: the client registers through its manager's peer, and the manager
    // needs the client to take its row down when it shuts down.
    master->SetManager(&manager);
    manager.SetMasterServer(master);
    m_MasterClients.push_back(master);
    return *master;
}

const NetworkEvents& NetworkTestWorld::Events(NetworkManager& manager)
{
    return Of(manager).events;
}

bool NetworkTestWorld::HasEvent(NetworkManager& manager, const std::string& event)
{
    const NetworkEvents& events = Of(manager).events;
    return std::find(events.begin(), events.end(), event) != events.end();
}

// Matches the beginning of an event, unlike HasEvent(), which compares the whole. "RPC Chat 32"
// counts "RPC Chat 32 from 1 on Board", but would count an argument of 320 too.
int NetworkTestWorld::CountEvents(NetworkManager& manager, const std::string& prefix)
{
    int count = 0;
    for (const std::string& event : Of(manager).events)
        count += event.compare(0, prefix.size(), prefix) == 0;
    return count;
}

void NetworkTestWorld::ClearEvents()
{
    for (auto& member : m_Members)
        member->events.clear();
}

std::vector<std::string>& NetworkTestWorld::Destroyed(NetworkManager& manager)
{
    return Of(manager).destroyed;
}

// The clock moves first, so everything in the frame sees the same time. A large step is one jump:
// time-outs fall due together in a single update.
void NetworkTestWorld::Frame(double step)
{
    g_VirtualTime += step;
    for (TestKitServer* server : m_Servers)
        server->Poll();
    for (auto& member : m_Members)
        member->manager->FrameUpdate();
    for (MasterServerInterface* master : m_MasterClients)
        master->FrameUpdate();
}

// The condition is tested before the first frame, so one that already holds returns without moving
// the clock. The limit is in real seconds, whereas each frame also advances virtual time.
bool NetworkTestWorld::RunUntil(const std::function<bool()>& condition, double seconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        Frame();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

// Runs a fixed number of frames without a condition, for tests which show that something does not
// happen.
void NetworkTestWorld::Settle(int frames)
{
    for (int i = 0; i < frames; ++i)
    {
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool NetworkTestWorld::StartServer(NetworkManager& server, int connections)
{
    // Port 0 lets the system choose a free one, so tests read it back with LocalPort(). A result
    // of 0 means success.
    return server.InitializeServer(connections, 0, "127.0.0.1") == 0;
}

bool NetworkTestWorld::ConnectClient(NetworkManager& client, NetworkManager& server)
{
    size_t players = server.GetPlayers().size();
    if (client.Connect("127.0.0.1", server.LocalPort(), "") != 0)
        return false;
    // Waits for both ends, as the client can be done before the server lists it. The comparison
    // with the earlier count allows for players already there.
    return RunUntil([&] { return client.IsClient() && server.GetPlayers().size() > players; });
}

StandInAnimation& ObserveStandInAnimation(NetworkView& view)
{
    StandInAnimation* animation = Make<StandInAnimation>(kClassAnimation);
    view.GetGameObject().AddComponentInternal(animation);
    view.SetObserved(animation);
    return *animation;
}

StandInRigidbody& ObserveStandInRigidbody(NetworkView& view)
{
    StandInRigidbody* body = Make<StandInRigidbody>(kClassRigidbody);
    view.GetGameObject().AddComponentInternal(body);
    view.SetObserved(body);
    return *body;
}

NetworkView& NetworkTestWorld::MakeView(NetworkManager& manager, const char* name, const NetworkViewID& id,
                                        bool withScript)
{
    Kovex::GameObject* gameObject = MakeBareGameObject(name);
    NetworkView* view = Make<NetworkView>(kClassNetworkView);
    // The view gets its manager before it is added, reset and woken, so it is not left without one
    // during those steps.
    view->SetManager(&manager);
    gameObject->AddComponentInternal(view);
    view->Reset();
    if (withScript)
        gameObject->AddComponentInternal(Make<MonoBehaviour>(kClassMonoBehaviour));
    gameObject->AwakeAfterLoad(0);
    gameObject->Activate();
    // The ID is set last, on a view that is already active, and the object is then kept for the
    // destructor.
    view->SetViewID(id);
    m_Objects.push_back(gameObject);
    return *view;
}

// Unlike MakeView(), gives the view neither a manager nor an ID: a prefab is a pattern for copies
// and takes no part in the network itself.
Kovex::GameObject& NetworkTestWorld::MakePrefab(const char* name)
{
    Kovex::GameObject* prefab = MakeBareGameObject(name);
    NetworkView* view = Make<NetworkView>(kClassNetworkView);
    prefab->AddComponentInternal(view);
    view->Reset();
    prefab->AwakeAfterLoad(0);
    prefab->Activate();
    m_PrefabObjects.push_back(prefab);
    return *prefab;
}

void NetworkTestWorld::RegisterPrefab(Kovex::GameObject& prefab, uint32_t guidWord)
{
    // The GUIDs made here differ in their first word alone, so each prefab needs its own guidWord.
    NetworkAssetGUID guid;
    guid.data[0] = guidWord;
    guid.data[3] = 7;
    // Reaches the managers added so far. One added later does not know the prefab, so managers
    // come first.
    for (auto& member : m_Members)
        member->manager->RegisterPrefab(guid, &prefab);
}

// Includes views the manager created itself. Views without a game object are passed over, as they
// have no name to compare.
std::vector<NetworkView*> NetworkTestWorld::ViewsNamed(NetworkManager& manager, const std::string& name)
{
    std::vector<NetworkView*> views;
    for (NetworkView* view : manager.GetAllViews())
        if (view->GetGameObjectPtr() && name == view->GetGameObject().GetName())
            views.push_back(view);
    return views;
}
