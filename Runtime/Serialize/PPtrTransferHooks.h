// How object references cross a stream. In memory a reference is the 32-bit
// instance ID of the object (0 = none); in a serialized file it is the pair
// (m_FileID, m_PathID) relative to the file being read or written. The
// mapping between the two belongs to the object model and its persistent
// manager, which install it here; until then references map to (0, 0) and
// back to 0.
//
// A reference type plugs into the transfers by answering GetInstanceID(),
// SetInstanceID(id) and a static GetTypeString() ("PPtr<" + class + ">"),
// and by deriving its SerializeTraits from SerializeTraitsPPtr.
#pragma once

#include <cstdint>

struct SerializedObjectIdentifier
{
    int32_t fileID = 0;
    int64_t pathID = 0;
};

struct PPtrTransferHooks
{
    // (file ID, path ID) of the file being read -> instance ID; 0 for none.
    int32_t (*fileAndLocalIDToInstanceID)(int32_t fileID, int64_t pathID) = nullptr;
    // Instance ID -> (file ID, path ID) in the file being written; (0, 0) for none.
    SerializedObjectIdentifier (*instanceIDToFileAndLocalID)(int32_t instanceID) = nullptr;
};

// Installed once at start-up, before any transfer runs; read without locks.
void SetPPtrTransferHooks(const PPtrTransferHooks& hooks);
const PPtrTransferHooks& GetPPtrTransferHooks();

int32_t ResolveFileAndLocalIDToInstanceID(int32_t fileID, int64_t pathID);
SerializedObjectIdentifier ResolveInstanceIDToFileAndLocalID(int32_t instanceID);
