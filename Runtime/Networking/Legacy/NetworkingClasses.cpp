// The factories of the network classes for the engine's class list.
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Networking/Legacy/MasterServerInterface.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/Networking/Legacy/NetworkView.h"
#include "Runtime/Objects/ProvidedClassFactories.h"
#include "Runtime/Player/Loop/PlayerLoopSteps.h"

namespace
{
// Each instantiation gives a plain function that the class list can hold as a pointer. The label
// serves both the allocation and the constructor, and the creation mode is ignored.
template <class T>
Object* ProduceNetworkObject(MemLabel label, ObjectCreationMode)
{
    return KOVEX_NEW(T, label)(label);
}

// Null both before registration and when the caller passes no test; NetworkQuitRequested then
// answers true.
bool (*g_IsQuitRequested)() = nullptr;

// After the scripts' update, before the late update: the network manager,
// then the master-server client.
void UpdateNetworkManagers()
{
    // Either manager may be absent, and the other is still updated.
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->FrameUpdate();
    if (MasterServerInterface* master = GetMasterServerInterfacePtr())
        master->FrameUpdate();
}
} // namespace

bool NetworkQuitRequested()
{
    return !g_IsQuitRequested || g_IsQuitRequested();
}

void RegisterNetworkingClasses(bool (*isQuitRequested)())
{
    g_IsQuitRequested = isQuitRequested;
    PlayerLoopSteps& steps = GetPlayerLoopSteps();
    // A step that is already installed is kept, whereas the quit test above is replaced on every
    // call, even by null.
    if (steps.updateNetworkManagers == nullptr)
        steps.updateNetworkManagers = &UpdateNetworkManagers;
    ProvideClassFactory(NetworkView::kClassID, &ProduceNetworkObject<NetworkView>, int(sizeof(NetworkView)));
    ProvideClassFactory(NetworkManager::kClassID, &ProduceNetworkObject<NetworkManager>, int(sizeof(NetworkManager)));
    ProvideClassFactory(MasterServerInterface::kClassID, &ProduceNetworkObject<MasterServerInterface>,
                        int(sizeof(MasterServerInterface)));
}
