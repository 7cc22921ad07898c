// The shared record behind weak pointers: the owner sets the target and
// clears it when the object goes; every weak pointer holds a reference, so
// the record outlives the object for as long as someone may still ask.
#pragma once

#include "Runtime/Core/Pools/ThreadSharedObject.h"

class WeakPtrSharedData : public ThreadSharedObject
{
public:
    explicit WeakPtrSharedData(MemLabel label) : m_Label(label) {}

    MemLabel GetMemLabel() const { return m_Label; }

    void* GetTarget() const { return m_Target.load(std::memory_order_acquire); }
    void SetTarget(void* target) { m_Target.store(target, std::memory_order_release); }

    using ThreadSharedObject::Release;
    // Release under the label the record was made with.
    void Release() const { ThreadSharedObject::Release(m_Label); }

private:
    MemLabel m_Label;
    std::atomic<void*> m_Target{nullptr};
};
