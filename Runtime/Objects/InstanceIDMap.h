// The map from instance ID to live object: an open-addressing hash map
// (empty key -1, deleted key -2) keyed by Robert Jenkins' 32-bit integer
// hash, starting at 131,072 buckets so that start-up loading does not
// rehash, growing above half full and shrinking below a fifth (never below
// 32 buckets).
#pragma once

#include <cstdint>
#include <sparsehash/dense_hash_map>

#include "Runtime/Core/Memory/LabelAllocator.h"

class Object;

struct InstanceIDHash
{
    size_t operator()(int32_t key) const
    {
        uint32_t a = static_cast<uint32_t>(key);
        a = (a + 0x7ed55d16) + (a << 12);
        a = (a ^ 0xc761c23c) ^ (a >> 19);
        a = (a + 0x165667b1) + (a << 5);
        a = (a + 0xd3a2646c) ^ (a << 9);
        a = (a + 0xfd7046c5) + (a << 3);
        a = (a ^ 0xb55a4f09) ^ (a >> 16);
        return a;
    }
};

typedef google::dense_hash_map<int32_t, Object*, InstanceIDHash, std::equal_to<int32_t>,
                               LabelAllocator<std::pair<const int32_t, Object*>, MemLabel::BaseObject>>
    InstanceIDToObjectMap;

constexpr size_t kInstanceIDMapStartBuckets = 0x20000;
// The keys that mark an empty and an erased bucket; no object holds them.
constexpr int32_t kInstanceIDMapEmptyKey = -1;
constexpr int32_t kInstanceIDMapDeletedKey = -2;

// The process-wide map; null before CreateObjectModelStatics.
InstanceIDToObjectMap* GetInstanceIDToObjectMap();
