// Several network managers in one program, each with its own kit peer on
// loopback, driven frame by frame on a virtual clock: their script messages
// and the remote procedure calls their scripts ran are recorded per
// manager, in one event list per manager.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Networking/Legacy/MasterServerInterface.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/Networking/Legacy/NetworkView.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameObject.h"
#include "tests/support/Netkit/NetkitTestServers.h"

namespace Kovex
{
class GameObject;
}

// A component of the Animation class's ID, so that a view can observe an
// animation while the animation module's provider is stood in for.
class StandInAnimation : public Kovex::Component
{
public:
    static constexpr int kClassID = kClassAnimation;
    explicit StandInAnimation(MemLabel label) : Kovex::Component(label) {}
    int GetClassID() const override { return kClassID; }
};

// A stand-in animation on the view's game object, observed by the view.
StandInAnimation& ObserveStandInAnimation(NetworkView& view);

// A component of the Rigidbody class's ID, for a stood-in physics module.
class StandInRigidbody : public Kovex::Component
{
public:
    static constexpr int kClassID = kClassRigidbody;
    explicit StandInRigidbody(MemLabel label) : Kovex::Component(label) {}
    int GetClassID() const override { return kClassID; }
};

// A stand-in rigidbody on the view's game object, observed by the view.
StandInRigidbody& ObserveStandInRigidbody(NetworkView& view);

// One recorded event: "OnPlayerConnected 1", "OnConnectedToServer",
// "RPC Chat 42 from 1 on Cube".
using NetworkEvents = std::vector<std::string>;

class NetworkTestWorld
{
public:
    NetworkTestWorld();
    ~NetworkTestWorld();

    NetworkManager& AddManager(const char* name);
    MasterServerInterface& AddMasterServerClient(NetworkManager& manager);
    const NetworkEvents& Events(NetworkManager& manager);
    bool HasEvent(NetworkManager& manager, const std::string& event);
    int CountEvents(NetworkManager& manager, const std::string& prefix);
    void ClearEvents();

    // One frame of every manager and client, the servers polled, the
    // virtual clock moved on by `step` seconds.
    void Frame(double step = 0.05);
    // Frames until the condition holds (at most `seconds` of real time).
    bool RunUntil(const std::function<bool()>& condition, double seconds = 10.0);
    // Frames for a while, so that nothing more is in flight.
    void Settle(int frames = 40);
    void AddServer(TestKitServer& server) { m_Servers.push_back(&server); }

    // Starts `server` on loopback and connects `client`; true once both know.
    bool StartServer(NetworkManager& server, int connections = 8);
    bool ConnectClient(NetworkManager& client, NetworkManager& server);

    // A game object with a transform and a network view of the manager.
    NetworkView& MakeView(NetworkManager& manager, const char* name, const NetworkViewID& id, bool withScript = false);
    // A prefab (a game object outside every manager) with one view.
    Kovex::GameObject& MakePrefab(const char* name);
    void RegisterPrefab(Kovex::GameObject& prefab, uint32_t guidWord);
    // The views of the manager whose game object has the name.
    std::vector<NetworkView*> ViewsNamed(NetworkManager& manager, const std::string& name);
    // Names of the game objects destroyed through a manager.
    std::vector<std::string>& Destroyed(NetworkManager& manager);

    static double Now();

private:
    struct Member;
    Member& Of(NetworkManager& manager);
    std::vector<std::unique_ptr<Member>> m_Members;
    std::vector<MasterServerInterface*> m_MasterClients;
    std::vector<TestKitServer*> m_Servers;
    std::vector<Kovex::GameObject*> m_Objects;
    std::vector<NetworkAssetGUID> m_Prefabs;
    std::vector<Kovex::GameObject*> m_PrefabObjects;
};
