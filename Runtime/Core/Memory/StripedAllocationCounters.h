// The live-allocation count and bytes of a heap that many threads use at
// once, kept without a shared write per allocation. Each thread writes its
// own stripe (AllocatorThreadSlot) with plain stores; a read sums the
// stripes, so the totals are exact whenever no allocation or free is in
// flight. A stripe may go negative (a thread frees what another made); only
// the sum means anything.
//
// The peak is an upper bound. Each stripe is charged to a shared total in
// steps of kChargeStep: its charge stays between its bytes and its bytes +
// 2 * kChargeStep, so the shared total never falls below the true one. After
// each allocation the thread offers (shared total - its charge + its exact
// bytes) as the peak: exact for its own stripe, and over the true total by
// at most the other stripes' surplus. The peak is thus exact while one
// thread allocates, and never above the true peak by more than
// 2 * kChargeStep (128 KiB) for every other thread that allocated here.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Memory/AllocatorThreadSlot.h"

class StripedAllocationCounters
{
public:
    static constexpr int64_t kChargeStep = 64 * 1024;

    constexpr StripedAllocationCounters() = default;

    void Add(size_t size) { Add(size, AllocatorThreadSlot::Current()); }
    void Remove(size_t size) { Remove(size, AllocatorThreadSlot::Current()); }

    // The same, for a caller that knows the calling thread's slot.
    void Add(size_t size, int slot)
    {
        if (__builtin_expect(slot < 0, 0))
            return AddShared(size);
        Stripe& stripe = m_Stripes[slot];
        stripe.count.store(stripe.count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        const int64_t bytes = stripe.bytes.load(std::memory_order_relaxed) + static_cast<int64_t>(size);
        stripe.bytes.store(bytes, std::memory_order_relaxed);
        int64_t charged = stripe.charged;
        int64_t total;
        if (bytes > charged)
        {
            const int64_t raise = bytes + kChargeStep - charged;
            charged += raise;
            stripe.charged = charged;
            total = m_Shared.charged.fetch_add(raise, std::memory_order_relaxed) + raise;
        }
        else
        {
            total = m_Shared.charged.load(std::memory_order_relaxed);
        }
        OfferPeak(total - charged + bytes);
    }

    void Remove(size_t size, int slot)
    {
        if (__builtin_expect(slot < 0, 0))
            return RemoveShared(size);
        Stripe& stripe = m_Stripes[slot];
        stripe.count.store(stripe.count.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
        const int64_t bytes = stripe.bytes.load(std::memory_order_relaxed) - static_cast<int64_t>(size);
        stripe.bytes.store(bytes, std::memory_order_relaxed);
        const int64_t charged = stripe.charged;
        if (bytes < charged - 2 * kChargeStep)
        {
            stripe.charged = bytes + kChargeStep;
            m_Shared.charged.fetch_add(bytes + kChargeStep - charged, std::memory_order_relaxed);
        }
    }

    int64_t Count() const
    {
        const int64_t count = Sum(&Stripe::count);
        return count > 0 ? count : 0;
    }
    uint64_t Bytes() const
    {
        // Mid-flight a free may be seen before the allocation it undoes.
        const int64_t bytes = Sum(&Stripe::bytes);
        return bytes > 0 ? static_cast<uint64_t>(bytes) : 0;
    }
    uint64_t Peak() const
    {
        const uint64_t peak = m_Shared.peak.load(std::memory_order_relaxed);
        const uint64_t bytes = Bytes();
        return peak > bytes ? peak : bytes;
    }

private:
    struct alignas(64) Stripe
    {
        std::atomic<int64_t> count{0};
        std::atomic<int64_t> bytes{0};
        // Written and read only by the slot's owner.
        int64_t charged = 0;
    };
    // Read on every allocation, written at charge steps and new peaks.
    struct alignas(64) Shared
    {
        std::atomic<int64_t> charged{0};
        std::atomic<uint64_t> peak{0};
    };

    // The stripe of threads without a slot: charged exactly, atomically.
    void AddShared(size_t size)
    {
        m_Unslotted.count.fetch_add(1, std::memory_order_relaxed);
        m_Unslotted.bytes.fetch_add(static_cast<int64_t>(size), std::memory_order_relaxed);
        const int64_t total = m_Shared.charged.fetch_add(static_cast<int64_t>(size), std::memory_order_relaxed) +
                              static_cast<int64_t>(size);
        OfferPeak(total);
    }
    void RemoveShared(size_t size)
    {
        m_Unslotted.count.fetch_sub(1, std::memory_order_relaxed);
        m_Unslotted.bytes.fetch_sub(static_cast<int64_t>(size), std::memory_order_relaxed);
        m_Shared.charged.fetch_sub(static_cast<int64_t>(size), std::memory_order_relaxed);
    }

    void OfferPeak(int64_t candidate)
    {
        if (candidate <= 0)
            return;
        uint64_t peak = m_Shared.peak.load(std::memory_order_relaxed);
        while (static_cast<uint64_t>(candidate) > peak &&
               !m_Shared.peak.compare_exchange_weak(peak, static_cast<uint64_t>(candidate), std::memory_order_relaxed))
        {
        }
    }

    int64_t Sum(std::atomic<int64_t> Stripe::*field) const
    {
        int64_t sum = (m_Unslotted.*field).load(std::memory_order_relaxed);
        for (const Stripe& stripe : m_Stripes)
            sum += (stripe.*field).load(std::memory_order_relaxed);
        return sum;
    }

    Stripe m_Stripes[AllocatorThreadSlot::kSlots];
    Stripe m_Unslotted;
    Shared m_Shared;
};
