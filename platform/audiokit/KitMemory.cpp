/*
 * Routes the kit's allocations through hooks the caller may install, or through malloc and free
 * when none are set. The hooks can be changed only while no system exists, so what a live system
 * holds goes back through the pair it came from. The sample buffer is built on these two calls and
 * grows by doubling.
 */
#include <cstdlib>
#include <cstring>

#include "platform/audiokit/KitInternal.h"

namespace {
FMOD_MEMORY_ALLOCCALLBACK g_Alloc = nullptr;
FMOD_MEMORY_REALLOCCALLBACK g_Realloc = nullptr;
FMOD_MEMORY_FREECALLBACK g_Free = nullptr;
}

FMOD_RESULT FMOD::Memory_Initialize(void* pool, int poollen, FMOD_MEMORY_ALLOCCALLBACK alloc,
                                    FMOD_MEMORY_REALLOCCALLBACK realloc, FMOD_MEMORY_FREECALLBACK free,
                                    FMOD_MEMORY_TYPE) {
    // A fixed pool is not offered: the hooks or malloc serve everything.
    if (pool != nullptr || poollen != 0) return FMOD_ERR_UNSUPPORTED;
    // Allocation and release must be replaced together, otherwise memory from one allocator would
    // reach the other's free.
    if ((alloc == nullptr) != (free == nullptr)) return FMOD_ERR_INVALID_PARAM;
    if (akit::AnySystemExists()) return FMOD_ERR_INITIALIZED;
    g_Alloc = alloc;
    g_Realloc = realloc;
    g_Free = free;
    return FMOD_OK;
}

void* akit::Allocate(size_t size, FMOD_MEMORY_TYPE type) {
    if (size > 0xFFFFFFFFu) return nullptr;
    if (g_Alloc != nullptr) return g_Alloc(static_cast<unsigned int>(size == 0 ? 1 : size), type, "audiokit");
    return std::malloc(size == 0 ? 1 : size);
}

void akit::Free(void* ptr, FMOD_MEMORY_TYPE type) {
    if (ptr == nullptr) return;
    if (g_Free != nullptr) g_Free(ptr, type, "audiokit");
    else std::free(ptr);
}

// A count within the capacity changes just the size. A failed growth leaves the old samples and
// size as they were, and samples gained by growing are not cleared.
bool akit::SampleBuffer::Resize(size_t count) {
    if (count <= m_Capacity) {
        m_Size = count;
        return true;
    }
    // From an empty buffer, a count of 200 takes the capacity through 64 and 128 to 256.
    size_t capacity = m_Capacity < 64 ? 64 : m_Capacity;
    while (capacity < count) capacity *= 2;
    if (capacity > (0xFFFFFFFFu / sizeof(float))) return false;
    float* data = static_cast<float*>(Allocate(capacity * sizeof(float), m_Type));
    if (data == nullptr) return false;
    if (m_Size > 0) std::memcpy(data, m_Data, m_Size * sizeof(float));
    Free(m_Data, m_Type);
    m_Data = data;
    m_Capacity = capacity;
    m_Size = count;
    return true;
}

void akit::SampleBuffer::Zero() {
    if (m_Size > 0) std::memset(m_Data, 0, m_Size * sizeof(float));
}
