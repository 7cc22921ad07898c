// Reading one stored object into an engine object: with the stream read
// when the stored layout is the class's own (or the file stores none), in
// the file's byte order, else with the safe read over the stored tree, and
// a report when the data's size disagrees with what the class consumed.
#pragma once

#include <cstdint>

class Object;
class SerializedFile;
class TypeTree;

// Read modes; every loader reads with references produced unread.
constexpr int kReadObjectProduceReferences = 1;

// Reads the object identified in file into object; an identifier the file
// does not hold reads nothing.
void ReadObjectFromSerializedFile(SerializedFile& file, int64_t identifier, int mode, bool isPersistent,
                                  Object& object);

// The object's current layout (a behaviour's script fields included when
// its script binds one).
void BuildObjectTypeTree(Object& object, TypeTree& tree, uint32_t options);
