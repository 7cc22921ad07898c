// The temporary memory of a pose evaluation on one thread: the mixers'
// weight sums and input outputs and the clips' sample buffers. Records are
// carved front to back out of a block the thread keeps from one evaluation
// to the next, and a Scope gives back what was carved inside it, so that a
// frame of evaluations allocates nothing and every Animator's evaluation
// reuses the same few kilobytes, which stay in the cache. What does not fit
// the block comes from the heap; the block grows to the size last needed
// once no scope is open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Runtime/Kinetra/Memory/Allocator.h"

class EvaluationScratch final : public kinetra::memory::Allocator
{
public:
    // The calling thread's own.
    static EvaluationScratch& OfThisThread();

    EvaluationScratch() = default;
    EvaluationScratch(const EvaluationScratch&) = delete;
    EvaluationScratch& operator=(const EvaluationScratch&) = delete;
    ~EvaluationScratch();

    void* Allocate(size_t size, size_t align) override;
    // A block from the heap goes back to it; memory of the kept block is
    // given back when its scope closes.
    void Deallocate(void* pointer) override;

    class Scope
    {
    public:
        explicit Scope(EvaluationScratch& scratch);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        EvaluationScratch& m_Scratch;
        size_t m_Position;
        size_t m_Wanted;
    };

    size_t GetCapacity() const { return m_Capacity; }
    // Whether a record lies in the kept block (else it came from the heap).
    bool Holds(const void* pointer) const;

private:
    void GrowToWanted();

    // Lines of the cache, so that the block starts at the widest alignment
    // a record asks for.
    struct alignas(64) Line
    {
        std::byte bytes[64];
    };
    std::unique_ptr<Line[]> m_Block;
    size_t m_Capacity = 0;
    size_t m_Position = 0;
    // What the open scopes would use if everything fitted.
    size_t m_Wanted = 0;
    size_t m_Peak = 0;
    int m_Depth = 0;
    kinetra::memory::KinetraAllocator m_Heap{MemLabel::Animation};
};
