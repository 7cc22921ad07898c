/*
 * Manages the lifetime of a linked blob and its kit handle through an atomic reference count.
 * Create places the record in aligned memory with one reference, StoreLinkedData gives it a blob
 * of its own, and the final Release tears everything down. The record frees its own memory, so it
 * must come from Create and must not be deleted.
 */
#include "Runtime/Substance/SubstanceLinkedData.h"

#include <cstring>
#include <new>

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Substance/SubstanceSystem.h"
#include "platform/substance/SubstanceKit.h"

SubstanceLinkedData* SubstanceLinkedData::Create()
{
    void* memory = KOVEX_MALLOC_ALIGNED(MemLabel::Substance, sizeof(SubstanceLinkedData), 32);
    return memory != nullptr ? new (memory) SubstanceLinkedData : nullptr;
}

void SubstanceLinkedData::Release()
{
    if (referenceCount.fetch_sub(1, std::memory_order_seq_cst) != 1)
        return;
    // Without a system (materials that outlive it) nothing runs on a
    // processing thread any more: the handle goes at once.
    if (SubstanceSystem* system = GetSubstanceSystem())
    {
        // The system must drop its pointer first, since ActivateBudget could otherwise still use a
        // record whose handle and memory are going away.
        system->ForgetLinkedData(this);
        if (handle != nullptr)
            system->ReleaseHandle(handle);
    }
    else if (handle != nullptr)
        substanceHandleRelease(handle);
    if (!notOwned && blob != nullptr)
        KOVEX_FREE(MemLabel::Substance, const_cast<void*>(blob));
    this->~SubstanceLinkedData();
    KOVEX_FREE(MemLabel::Substance, this);
}

bool SubstanceLinkedData::StoreLinkedData(const void* data, size_t size)
{
    void* copy = size != 0 ? KOVEX_MALLOC_ALIGNED(MemLabel::Substance, size, 32) : nullptr;
    if (copy == nullptr)
        return false;
    std::memcpy(copy, data, size);
    blob = copy;
    notOwned = false;
    return true;
}
