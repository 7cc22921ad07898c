// The thread-shared record through which weak handles reach an audio
// object: a reference count (the object holds one) and a target the owner
// clears when it goes, after which every handle sees null.
#pragma once

#include <atomic>

#include "Runtime/Core/Pools/ThreadSharedObject.h"

template <class T>
class AudioWeakRecord : public ThreadSharedObject
{
public:
    explicit AudioWeakRecord(T* target) : m_Target(target) {}
    T* GetTarget() const { return m_Target.load(std::memory_order_acquire); }
    void ClearTarget() { m_Target.store(nullptr, std::memory_order_release); }

private:
    std::atomic<T*> m_Target;
};
