// Run-time duplication of engine objects (Instantiate): a GameObject with its
// whole subtree and components, a component (which duplicates its
// GameObject's subtree and answers the copy of that component), or any other
// object. Copies are produced and paired with their sources, each source's
// data is written into memory and read back into its copy, and every object
// reference inside the copies is redirected through the pairing table:
// references into the copied set point at the copies, references outside it
// keep pointing at the sources.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"

class Object;

// Pairs {source instance ID, copy instance ID} of one clone operation; sorted
// by source ID once every copy exists, then searched by binary search.
class TempRemapTable
{
public:
    typedef std::pair<int32_t, int32_t> Pair;

    TempRemapTable();

    void Append(int32_t sourceID, int32_t copyID) { m_Pairs.push_back(Pair(sourceID, copyID)); }
    void Sort();
    // The copy's ID, or 0 when the ID is not a source of this operation.
    int32_t FindCopy(int32_t sourceID) const;

    size_t size() const { return m_Pairs.size(); }
    const Pair& operator[](size_t index) const { return m_Pairs[index]; }

private:
    dynamic_array<Pair> m_Pairs;
};

// Maps a source's instance ID to its copy's; any other ID stays as it is.
class RemapFunctorTempRemapTable : public GenerateIDFunctor
{
public:
    explicit RemapFunctorTempRemapTable(const TempRemapTable& table) : m_Table(table) {}
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override;

private:
    const TempRemapTable& m_Table;
};

// The copy (named as its source, not yet awoken), or null for a null source.
Object* CloneObjectImpl(Object* source, TempRemapTable& table);
// The copy named "<name>(Clone)" and awoken.
Object* CloneObject(Object* source);
// As CloneObject, and the copy's transform (if any) placed at the world
// position and rotation before the copies are awoken.
Object* InstantiateObject(Object* source, const Vector3f& position, const Quaternionf& rotation);
// Clears the copies' hide flags and awakens them all, class group by group.
void AwakeClonedObjects(const TempRemapTable& table);
