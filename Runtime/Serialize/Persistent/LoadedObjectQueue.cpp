#include "Runtime/Serialize/Persistent/LoadedObjectQueue.h"

#include <algorithm>

#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectScripting.h"

namespace
{
constexpr int kClassID50 = 50;
constexpr int kClassID156 = 156;

using Entry = LoadedObjectQueue::Entry;

bool ByInstanceID(const Entry& a, const Entry& b)
{
    return a.instanceID < b.instanceID;
}

// How many objects ahead a walk over a group asks for the object's memory:
// a whole file's objects lie scattered over megabytes wherever the heap
// found room, so each would otherwise stall the walk on its own cache miss.
constexpr size_t kPrefetchDistance = 8;

void PrefetchObjectAhead(const dynamic_array<Entry>& entries, size_t index)
{
    if (index + kPrefetchDistance < entries.size())
        __builtin_prefetch(entries[index + kPrefetchDistance].object, 1);
}

// Below this a comparison sort is as quick as the counting passes.
constexpr size_t kCountingSortMinimum = 256;

// A group of thousands of objects out of ID order (several files, objects
// produced for references): four byte-wide counting passes over the IDs
// cost a small part of a comparison sort there. The order is the same (IDs
// are unique).
void SortByInstanceID(dynamic_array<Entry>& entries)
{
    // A file's run of IDs within one block of the pending table's buckets
    // comes out of the table in ID order already; a longer run does not.
    if (std::is_sorted(entries.begin(), entries.end(), ByInstanceID))
        return;
    dynamic_array<Entry> scratch(MemLabel::TempAlloc);
    if (entries.size() < kCountingSortMinimum || !scratch.resize_uninitialized(entries.size()))
    {
        std::sort(entries.begin(), entries.end(), ByInstanceID);
        return;
    }
    const size_t count = entries.size();
    Entry* from = entries.data();
    Entry* to = scratch.data();
    // The sign bit flipped, so unsigned order is the IDs' signed order.
    const auto digit = [](const Entry& entry, int shift)
    { return ((static_cast<uint32_t>(entry.instanceID) ^ 0x80000000u) >> shift) & 0xFFu; };
    for (int shift = 0; shift < 32; shift += 8)
    {
        size_t starts[257] = {};
        for (size_t i = 0; i < count; ++i)
            ++starts[digit(from[i], shift) + 1];
        if (starts[digit(from[0], shift) + 1] == count)
            continue; // every ID shares this byte
        for (int d = 0; d < 256; ++d)
            starts[d + 1] += starts[d];
        for (size_t i = 0; i < count; ++i)
            to[starts[digit(from[i], shift)]++] = from[i];
        std::swap(from, to);
    }
    if (from != entries.data())
        std::copy(from, from + count, entries.data());
}
}

LoadedObjectQueue::LoadedObjectQueue(MemLabel label)
{
    for (dynamic_array<Entry>& bucket : m_Buckets)
        bucket.set_memory_label(label);
}

int LoadedObjectQueue::BucketOfClass(int classID)
{
    if (classID == kClassAnimator)
        return 8;
    if (classID == kClassMonoBehaviour)
        return 9;
    if (classID == kClassID156)
        return 1;
    if (classID == kClassID50 || classID == kClassRigidbody)
        return 5;
    if (IsDerivedFrom(classID, kClassCollider2D))
        return 6;
    if (classID == kClassGameObject)
        return 7;
    if (classID == kClassCanvas)
        return 3;
    if (classID == kClassRectTransform)
        return 4;
    if (IsDerivedFrom(classID, kClassComponent))
        return 7;
    if (IsDerivedFrom(classID, kClassGameManager))
        return 0;
    return 2;
}

void LoadedObjectQueue::Reserve(size_t count)
{
    for (int i = 1; i < kBucketCount; ++i)
        m_Buckets[i].reserve(count);
}

void LoadedObjectQueue::Add(Object& object)
{
    const int classID = object.GetClassID();
    if (classID != m_LastClassID)
    {
        m_LastClassID = classID;
        m_LastBucket = BucketOfClass(classID);
    }
    m_Buckets[m_LastBucket].push_back(Entry{&object, object.GetInstanceID(), classID});
    m_AllRegistered = false;
}

void LoadedObjectQueue::RegisterAllObjects()
{
    size_t count = 0;
    for (const dynamic_array<Entry>& bucket : m_Buckets)
        count += bucket.size();
    LockObjectCreation();
    ReserveInstanceIDMap(count);
    for (dynamic_array<Entry>& bucket : m_Buckets)
        for (size_t i = 0; i < bucket.size(); ++i)
        {
            PrefetchObjectAhead(bucket, i);
            RegisterLoadedObject(bucket[i].object);
        }
    m_RegisteredAtRemovals = GetInstanceIDMapRemovalCount();
    m_AllRegistered = true;
    UnlockObjectCreation();
}

bool LoadedObjectQueue::IsStillRegistered() const
{
    return m_AllRegistered && GetInstanceIDMapRemovalCount() == m_RegisteredAtRemovals;
}

Object* LoadedObjectQueue::FindForAwake(const Entry& entry) const
{
    return IsStillRegistered() ? entry.object : PPtrToObject(entry.instanceID);
}

void LoadedObjectQueue::AwakeAllObjects(int mode)
{
    for (dynamic_array<Entry>& bucket : m_Buckets)
    {
        SortByInstanceID(bucket);
        for (size_t i = 0; i < bucket.size(); ++i)
        {
            PrefetchObjectAhead(bucket, i);
            if (Object* object = FindForAwake(bucket[i]))
                object->AwakeAfterLoad(mode);
        }
    }
}

int LoadedObjectQueue::GetScriptExecutionOrder(int32_t instanceID)
{
    Object* object = PPtrToObject(instanceID);
    IObjectScripting* scripting = GetIObjectScripting();
    if (object == nullptr || scripting == nullptr || !object->IsDerivedFromClassID(kClassMonoBehaviour))
        return 0;
    return scripting->GetScriptExecutionOrder(*object);
}

void LoadedObjectQueue::AwakeAllWithExecutionOrder(int mode, bool checkConsistency)
{
    for (int i = 0; i < kBucketCount; ++i)
    {
        dynamic_array<Entry>& bucket = m_Buckets[i];
        if (i == kBucketCount - 1)
        {
            dynamic_array<std::pair<int, Entry>> ordered(MemLabel::TempAlloc);
            ordered.reserve(bucket.size());
            for (const Entry& entry : bucket)
                ordered.push_back({GetScriptExecutionOrder(entry.instanceID), entry});
            std::sort(ordered.begin(), ordered.end(),
                      [](const auto& a, const auto& b)
                      { return a.first != b.first ? a.first < b.first : a.second.instanceID > b.second.instanceID; });
            for (size_t k = 0; k < ordered.size(); ++k)
                bucket[k] = ordered[k].second;
        }
        if (checkConsistency)
            for (const Entry& entry : bucket)
                if (Object* object = PPtrToObject(entry.instanceID))
                    object->CheckConsistency();
        for (const Entry& entry : bucket)
            if (Object* object = PPtrToObject(entry.instanceID))
                object->AwakeAfterLoad(mode);
    }
}

void LoadedObjectQueue::ClearBucket(int bucket)
{
    m_Buckets[bucket].clear();
}

void LoadedObjectQueue::Clear()
{
    for (int i = 0; i < kBucketCount; ++i)
        ClearBucket(i);
}
