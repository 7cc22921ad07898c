// The native bodies of the managed legacy-network value types' internal
// calls: players' addresses, ports and GUIDs from the network manager, view
// IDs' owners, text and comparison, the lookup of a view by its ID, and the
// BitStream rows that run the state packer a script serialization holds.
// Without a network manager the player rows answer as for an unknown player.
#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

class NetworkStatePacker;
struct NetworkViewID;

// True once the bodies are entered in the registrars (keeps them linked).
bool NetworkInternalCallsEntered();

// A managed KovexEngine.BitStream made without its constructor, holding the
// packer until ClearManagedBitStream; null when the class is not loaded.
ScriptingObjectPtr NewManagedBitStream(NetworkStatePacker& packer);
void ClearManagedBitStream(ScriptingObjectPtr stream);
