// The legacy network layer's part of the engine's start-up.
#pragma once

// Registers the network classes' factories with the engine's class list and
// installs the managers' frame update in the player loop. The network
// manager's shutdown hook gives up the connections only when
// `isQuitRequested` says the engine really quits (null: always).
void RegisterNetworkingClasses(bool (*isQuitRequested)() = nullptr);
