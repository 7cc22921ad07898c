// A {pointer, tag} pair that is always changed as one 128-bit unit.
//
// The tag grows with every change a user makes, so a pointer that went away
// and came back between one thread's read and its compare-and-swap is told
// apart from one that never moved (ABA). The job system keeps each group's
// state in one: the pointer holds job chains, the tag the group's version.
#pragma once

#include "Runtime/Core/Threads/AtomicOps.h"

#include <cstdint>

// Any record whose first word is the link to the next record.
struct LockFreeNode
{
    LockFreeNode* next;
};

// Links are read by threads racing to pop while their owner rewrites them;
// release and acquire (plain moves on x86) keep what a link leads to visible
// to whoever follows it.
inline LockFreeNode* LockFreeNodeGetNext(LockFreeNode* node)
{
    return AtomicLoadAcquire(&node->next);
}
inline void LockFreeNodeSetNext(LockFreeNode* node, LockFreeNode* next)
{
    AtomicStoreRelease(&node->next, next);
}

struct TaggedPointerValue
{
    void* pointer;
    uint64_t tag;
};

class alignas(16) AtomicTaggedPointer
{
public:
    AtomicTaggedPointer() : m_Word(0) {}

    AtomicTaggedPointer(const AtomicTaggedPointer&) = delete;
    AtomicTaggedPointer& operator=(const AtomicTaggedPointer&) = delete;

    void Clear() { Store(nullptr, 0); }

    // Each word alone is read atomically; LoadBoth gives a consistent pair.
    // (Under ThreadSanitizer every read is a 128-bit one; see CheapSnapshot.)
    uint64_t LoadTag() const
    {
#if defined(__SANITIZE_THREAD__)
        return LoadBoth().tag;
#else
        return __atomic_load_n(&Words()[1], __ATOMIC_ACQUIRE);
#endif
    }
    void* LoadPointer() const
    {
#if defined(__SANITIZE_THREAD__)
        return LoadBoth().pointer;
#else
        return reinterpret_cast<void*>(__atomic_load_n(&Words()[0], __ATOMIC_ACQUIRE));
#endif
    }
    TaggedPointerValue LoadBoth() const
    {
        return Unpack(AtomicLoad128(MutableWord()));
    }
    // A first guess for a compare-and-swap loop (see CheapSnapshot).
    TaggedPointerValue LoadGuess() const
    {
        return Unpack(CheapSnapshot());
    }

    void Store(void* pointer, uint64_t tag)
    {
        const AtomicWord128 desired = Pack(pointer, tag);
        AtomicWord128 current = CheapSnapshot();
        for (;;)
        {
            const AtomicWord128 seen = AtomicCompareExchangeValue128(&m_Word, current, desired);
            if (seen == current)
                return;
            current = seen;
        }
    }

    // One compare-and-swap: on failure expected receives the pair seen.
    bool CompareExchange(TaggedPointerValue& expected, TaggedPointerValue desired)
    {
        const AtomicWord128 want = Pack(expected.pointer, expected.tag);
        const AtomicWord128 seen = AtomicCompareExchangeValue128(&m_Word, want, Pack(desired.pointer, desired.tag));
        if (seen == want)
            return true;
        expected = Unpack(seen);
        return false;
    }

    // Stores {null, newTag} and answers the pointer it replaced.
    void* ExchangeForNull(uint64_t newTag)
    {
        const AtomicWord128 desired = Pack(nullptr, newTag);
        AtomicWord128 current = CheapSnapshot();
        for (;;)
        {
            const AtomicWord128 seen = AtomicCompareExchangeValue128(&m_Word, current, desired);
            if (seen == current)
                return Unpack(seen).pointer;
            current = seen;
        }
    }

    // {pointer, tag} → {null, tag + 1}: answers the pointer when the pair
    // matched, null when it did not.
    void* TakeIf(void* pointer, uint64_t tag)
    {
        if (AtomicCompareExchange128(&m_Word, Pack(pointer, tag), Pack(nullptr, tag + 1)))
            return pointer;
        return nullptr;
    }

    // Links the run first … last in front of the current chain, keeping the
    // tag, for as long as the tag is expectedTag; false once it differs.
    bool PushRunIfTag(LockFreeNode* first, LockFreeNode* last, uint64_t expectedTag)
    {
        AtomicWord128 current = CheapSnapshot();
        if (Unpack(current).tag != expectedTag)
            current = AtomicLoad128(MutableWord()); // the guess may be stale: decide on the real pair
        for (;;)
        {
            const TaggedPointerValue value = Unpack(current);
            if (value.tag != expectedTag)
                return false;
            LockFreeNodeSetNext(last, static_cast<LockFreeNode*>(value.pointer));
            const AtomicWord128 seen = AtomicCompareExchangeValue128(&m_Word, current, Pack(first, expectedTag));
            if (seen == current)
                return true;
            current = seen;
        }
    }

    static AtomicWord128 Pack(void* pointer, uint64_t tag)
    {
        return (AtomicWord128(tag) << 64) | AtomicWord128(reinterpret_cast<uintptr_t>(pointer));
    }
    static TaggedPointerValue Unpack(AtomicWord128 word)
    {
        return TaggedPointerValue{reinterpret_cast<void*>(static_cast<uintptr_t>(word)),
                                  static_cast<uint64_t>(word >> 64)};
    }

    // Two word reads: not necessarily a consistent pair, which is all a first
    // guess before a compare-and-swap needs (the swap checks both words).
    AtomicWord128 CheapSnapshot() const
    {
#if defined(__SANITIZE_THREAD__)
        // ThreadSanitizer keys synchronisation by address: a word read at
        // the tag's address would not see the 128-bit swaps at the pair's.
        return AtomicLoad128(MutableWord());
#else
        const uint64_t tag = __atomic_load_n(&Words()[1], __ATOMIC_ACQUIRE);
        const uint64_t pointer = __atomic_load_n(&Words()[0], __ATOMIC_ACQUIRE);
        return (AtomicWord128(tag) << 64) | AtomicWord128(pointer);
#endif
    }

private:
    typedef uint64_t __attribute__((may_alias)) AliasedWord;

    const AliasedWord* Words() const
    {
        return reinterpret_cast<const AliasedWord*>(MutableWord());
    }
    AtomicWord128* MutableWord() const
    {
        return const_cast<AtomicWord128*>(&m_Word);
    }

    AtomicWord128 m_Word; // bits 0-63 pointer, bits 64-127 tag
};

static_assert(sizeof(AtomicTaggedPointer) == 16, "one 128-bit unit");
static_assert(alignof(AtomicTaggedPointer) == 16, "cmpxchg16b needs 16-byte alignment");
