// Serialized data of one object without files: written into bytes, read
// back from them, copied between two objects of one class, and the set of
// objects an object depends on through strong references.
#pragma once

#include <cstdint>
#include <set>

#include "Runtime/Core/Containers/dynamic_array.h"

class Object;

void WriteObjectToBytes(Object& object, dynamic_array<uint8_t>& bytes, uint32_t flags);
void ReadObjectFromBytes(Object& object, const dynamic_array<uint8_t>& bytes, uint32_t flags);
// Refused (with a message, the destination untouched) when the classes, or
// the per-instance layouts of behaviours, differ. Links to the owner
// (a GameObject's components, a component's GameObject) stay as they were.
void CopyObjectData(Object& source, Object& destination);
// Inserts the object's ID and the IDs of everything it reaches strongly.
void CollectObjectDependencies(Object& object, std::set<int32_t>& instanceIDs);
