// The reference-counted base of data shared with job and render threads.
// The count starts at 1 and is changed only with full-barrier atomic adds;
// the last Release destroys the object and frees it under the label the
// releasing caller names (the one it was allocated under).
#pragma once

#include "Runtime/Core/Memory/MemLabel.h"
#include "Runtime/Core/Memory/MemoryMacros.h"

#include <atomic>

class ThreadSharedObject
{
public:
    ThreadSharedObject() = default;
    virtual ~ThreadSharedObject() = default;

    ThreadSharedObject(const ThreadSharedObject&) = delete;
    ThreadSharedObject& operator=(const ThreadSharedObject&) = delete;

    void AddRef() const { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }

    // Drops one reference; at zero runs the destructor and frees the object.
    void Release(MemLabel label) const
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
            DeleteWithLabel(const_cast<ThreadSharedObject*>(this), label);
    }

    // A plain snapshot: whether others still hold the object.
    int GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

private:
    mutable std::atomic<int> m_RefCount{1};
};
