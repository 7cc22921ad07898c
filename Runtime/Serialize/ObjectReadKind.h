// Which transfer reads a stored object: the stream read when the stored
// layout equals the class's own (or the file stores none), in the file's
// byte order; otherwise the safe read, which matches fields by name.
#pragma once

#include "Runtime/Serialize/TypeTree.h"

enum ObjectReadKind
{
    kObjectReadStream,
    kObjectReadStreamSwapped,
    kObjectReadSafe,
};

// stored: the tree stored for the object's type, null when the file has
// none; current: the class's own tree (generated with
// kTransferBuildingComparisonTree), null when it cannot be made.
ObjectReadKind ChooseObjectReadKind(const TypeTree* stored, const TypeTree* current, bool otherByteOrder);
