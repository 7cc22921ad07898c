/*
 * Every allocation moves two cursors: m_Position for what the block really handed out, and
 * m_Wanted for what it would have handed out with unlimited room. Closing a scope rewinds both,
 * but the highest m_Wanted survives in m_Peak. When the outermost scope closes, that peak sizes
 * the block for later evaluations.
 */
#include "Runtime/Animation/EvaluationScratch.h"

#include <algorithm>

namespace
{
// The kept block never outgrows this: a larger evaluation keeps taking its
// excess from the heap rather than pinning that much per thread.
constexpr size_t kMaxKeptBytes = size_t(4) << 20;
} // namespace

EvaluationScratch& EvaluationScratch::OfThisThread()
{
    static thread_local EvaluationScratch scratch;
    return scratch;
}

EvaluationScratch::~EvaluationScratch() = default;

void* EvaluationScratch::Allocate(size_t size, size_t align)
{
    if (align == 0 || (align & (align - 1)) != 0 || align > alignof(Line))
        return nullptr;
    // Rounds up to the alignment: 20 bytes wanted with align 16 start at 32.
    const size_t wantedStart = (m_Wanted + align - 1) & ~(align - 1);
    // A request above the limit can never fit the block, so it must not drive growth.
    if (size <= kMaxKeptBytes)
        m_Wanted = wantedStart + size;
    m_Peak = std::max(m_Peak, m_Wanted);
    const size_t start = (m_Position + align - 1) & ~(align - 1);
    if (m_Block != nullptr && start <= m_Capacity && m_Capacity - start >= size)
    {
        m_Position = start + size;
        return reinterpret_cast<std::byte*>(m_Block.get()) + start;
    }
    return m_Heap.Allocate(size, align);
}

bool EvaluationScratch::Holds(const void* pointer) const
{
    const auto* byte = static_cast<const std::byte*>(pointer);
    const auto* block = reinterpret_cast<const std::byte*>(m_Block.get());
    return block != nullptr && byte >= block && byte < block + m_Capacity;
}

void EvaluationScratch::Deallocate(void* pointer)
{
    if (pointer != nullptr && !Holds(pointer))
        m_Heap.Deallocate(pointer);
}

void EvaluationScratch::GrowToWanted()
{
    const size_t wanted = std::min(m_Peak, kMaxKeptBytes);
    if (wanted <= m_Capacity)
        return;
    // At least doubles, so that slowly rising peaks rarely reallocate: capacity 4096 and peak 5000
    // give 8192 bytes, or 128 lines.
    const size_t lines = (std::min(std::max(wanted, m_Capacity * 2), kMaxKeptBytes) + sizeof(Line) - 1) / sizeof(Line);
    m_Block.reset(new Line[lines]);
    m_Capacity = lines * sizeof(Line);
}

EvaluationScratch::Scope::Scope(EvaluationScratch& scratch)
    : m_Scratch(scratch), m_Position(scratch.m_Position), m_Wanted(scratch.m_Wanted)
{
    ++m_Scratch.m_Depth;
}

EvaluationScratch::Scope::~Scope()
{
    m_Scratch.m_Position = m_Position;
    m_Scratch.m_Wanted = m_Wanted;
    // Growing frees the old block and its records, so it waits for the outermost scope.
    if (--m_Scratch.m_Depth == 0)
    {
        m_Scratch.GrowToWanted();
        m_Scratch.m_Peak = 0;
    }
}
