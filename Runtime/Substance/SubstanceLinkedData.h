// What linking leaves for the materials linked together: the blob the kit
// linked and the kit handle made on it, shared by every snapshot that
// points at it (one reference each) and counted while results of it still
// wait for their upload (users). Its memory budget levels are the
// substance system's.
#pragma once

#include <atomic>
#include <cstdint>

struct SubstanceHandle;

struct SubstanceLinkedData
{
    const void* blob = nullptr;
    SubstanceHandle* handle = nullptr;
    std::atomic<int32_t> referenceCount{1};
    std::atomic<int32_t> userCount{0};
    bool notOwned = false; // the blob belongs to the package
    int32_t budgetLevel = 0;
    int32_t idleLevel = 4;

    // Made with one reference (Substance label, 32-byte aligned).
    static SubstanceLinkedData* Create();
    void AddRef() { referenceCount.fetch_add(1, std::memory_order_seq_cst); }
    // The last reference tells the system to forget the data, releases the
    // kit handle, frees the blob unless the package owns it, and the record.
    void Release();
    // A copy of the blob owned by this record; false when it cannot be
    // allocated.
    bool StoreLinkedData(const void* data, size_t size);
};
