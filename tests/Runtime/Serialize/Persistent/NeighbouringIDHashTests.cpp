#include <gtest/gtest.h>

#include <set>
#include <sparsehash/dense_hash_map>
#include <vector>

#include "Runtime/Serialize/Persistent/NeighbouringIDHash.h"

namespace
{
typedef google::dense_hash_map<int32_t, int32_t, NeighbouringIDHash> Table;

// The buckets that keys fill in a table of the given power-of-two size.
size_t DistinctBuckets(const std::vector<int32_t>& keys, size_t buckets)
{
    std::set<size_t> used;
    for (int32_t key : keys)
        used.insert(NeighbouringIDHash()(key) & (buckets - 1));
    return used.size();
}
}

// A file's run of IDs fills neighbouring buckets: each ID's bucket follows
// the one before, but where the run enters a new block of 512 even IDs.
TEST(NeighbouringIDHash, ARunOfEvenIDsFillsNeighbouringBuckets)
{
    for (const int32_t first : {2, 10002, 0x7FFF0000, -65536})
    {
        int jumps = 0;
        for (int32_t i = 1; i < 2000; ++i)
            if (NeighbouringIDHash()(first + 2 * i) != NeighbouringIDHash()(first + 2 * (i - 1)) + 1)
                ++jumps;
        EXPECT_LE(jumps, 4) << first;
    }
}

// IDs at a stride of a power of two, far apart, odd or below zero spread
// over the table instead of sharing a bucket, and every one is found.
TEST(NeighbouringIDHash, StridedAndScatteredIDsSpreadAndAreFound)
{
    struct Case
    {
        const char* name;
        int32_t first;
        int32_t stride;
    };
    const Case cases[] = {
        {"stride 2^16", 0, 1 << 16},  {"stride 2^17", 2, 1 << 17}, {"stride 2^20", -(1 << 30), 1 << 20},
        {"stride 2^12", 4, 1 << 12},  {"odd and even", 1, 1},      {"runtime IDs", -4, -2},
        {"prime stride", 7, 1000003},
    };
    for (const Case& c : cases)
    {
        std::vector<int32_t> keys;
        for (int64_t i = 0; i < 2048; ++i)
        {
            const int64_t key = int64_t(c.first) + i * int64_t(c.stride);
            if (key != -1 && key != -2 && key >= INT32_MIN && key <= INT32_MAX)
                keys.push_back(static_cast<int32_t>(key));
        }
        // A table of twice the keys' number, as the table holds them.
        EXPECT_GE(DistinctBuckets(keys, 4096), keys.size() / 2) << c.name;
        Table table;
        table.set_empty_key(-1);
        table.set_deleted_key(-2);
        for (size_t i = 0; i < keys.size(); ++i)
            table[keys[i]] = static_cast<int32_t>(i);
        ASSERT_EQ(table.size(), keys.size()) << c.name;
        for (size_t i = 0; i < keys.size(); ++i)
        {
            auto found = table.find(keys[i]);
            ASSERT_TRUE(found != table.end()) << c.name << " " << keys[i];
            EXPECT_EQ(found->second, static_cast<int32_t>(i)) << c.name;
        }
        EXPECT_TRUE(table.find(keys.back() + 2 * c.stride + 1) == table.end() || c.stride == 1) << c.name;
    }
}
