// The hash of the threaded table's instance IDs. A whole file loads as one
// run of consecutive even IDs, and the table is looked up for each object
// as it is produced and read, then walked to integrate them all: IDs that
// lie near each other get neighbouring buckets, so those lookups and that
// walk go through the table (and the objects, made in ID order) in memory
// order instead of at random over a table of megabytes.
//
// Bits 0-9 of an ID give its place within a block of 1,024 buckets (the
// even IDs first, so that a run of even IDs is a run of buckets); bits
// 10-31 pick the block's start by a multiplicative hash. IDs far apart, or
// at a stride of a power of two, land in different blocks instead of
// piling onto a few buckets; a block spans fewer buckets than any table
// holding more than a few hundred IDs, so its own IDs never wrap onto
// each other there.
#pragma once

#include <cstddef>
#include <cstdint>

struct NeighbouringIDHash
{
    size_t operator()(int32_t key) const
    {
        const uint32_t id = static_cast<uint32_t>(key);
        const uint32_t place = ((id >> 1) & 0x1FFu) | ((id & 1u) << 9);
        const uint64_t block = id >> 10;
        const uint32_t start = static_cast<uint32_t>((block * 0x9E3779B97F4A7C15ull) >> 32);
        return static_cast<size_t>(start + place);
    }
};
