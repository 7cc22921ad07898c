// The order in which a group of objects that came into being together is
// registered and awoken: ten class buckets, processed in ascending order
// (managers, then assets, scene objects, scripts last). Every awakening
// step looks the object up again by its instance ID, so an object destroyed
// meanwhile is skipped.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Memory/MemLabel.h"

class Object;

class LoadedObjectQueue
{
public:
    static constexpr int kBucketCount = 10;
    struct Entry
    {
        Object* object;
        int32_t instanceID;
        int32_t classID;
    };

    explicit LoadedObjectQueue(MemLabel label);

    static int BucketOfClass(int classID);

    void Reserve(size_t count);
    void Add(Object& object);
    // Enters every object in the instance-ID map under the registry lock,
    // the map sized once for all of them.
    void RegisterAllObjects();
    // Bucket by bucket, each in ascending instance-ID order.
    void AwakeAllObjects(int mode = 3);
    // Behaviours by their scripts' execution order (ties: higher instance ID
    // first); the other buckets in the order added.
    void AwakeAllWithExecutionOrder(int mode, bool checkConsistency);
    static int GetScriptExecutionOrder(int32_t instanceID);

    void ClearBucket(int bucket);
    void Clear();
    const dynamic_array<Entry>& GetBucket(int bucket) const { return m_Buckets[bucket]; }

private:
    // Whether every entry's object is still the one its ID finds: so it is
    // while no entry has left the map since this queue registered them.
    bool IsStillRegistered() const;
    Object* FindForAwake(const Entry& entry) const;

    dynamic_array<Entry> m_Buckets[kBucketCount];
    // The class of the last object added and its bucket: a batch adds runs
    // of one class.
    int m_LastClassID = -1;
    int m_LastBucket = 0;
    // The map's removal count when RegisterAllObjects finished, valid until
    // an object is added after it.
    uint64_t m_RegisteredAtRemovals = 0;
    bool m_AllRegistered = false;
};
