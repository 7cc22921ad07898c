// Adding an engine object to a serialized file being written: its data as
// its class's stream write gives it, and its class's layout as the type's
// tree the first time the class is met. A script behaviour's layout is its
// script's: each script's behaviours get a script type of their own.
#pragma once

#include <cstdint>

#include "Runtime/Serialize/TransferFlags.h"

class Object;
class SerializedFileWriter;

// With kTransferPPtrsAsFileIDs references are written as the installed
// reference hooks map them (the persistent manager's active write file).
bool AddObjectToSerializedFile(SerializedFileWriter& writer, int64_t pathID, Object& object,
                               uint32_t flags = kTransferPPtrsAsFileIDs);
