// The engine's list of pools torn down with it: made by the registry's init
// pass, and at its cleanup pass every listed pool is destroyed and freed,
// then the list itself.
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Pools/PoolAllocator.h"
#include "Runtime/Core/Startup/RuntimeStatic.h"

namespace
{
class PoolAllocatorList
{
public:
    ~PoolAllocatorList()
    {
        for (PoolAllocator* pool : m_Pools)
            KOVEX_DELETE(pool, MemLabel::PoolAlloc);
    }

    // Out of memory (reported by the manager): the pool is then not torn
    // down with the engine.
    void Add(PoolAllocator* pool) { m_Pools.push_back(pool); }

private:
    dynamic_array<PoolAllocator*> m_Pools{MemLabel::PoolAlloc};
};

RuntimeStatic<PoolAllocatorList> s_PoolAllocators(MemLabel::PoolAlloc, "PoolAllocators", "",
                                                  kRuntimeStaticCreateInInitPass);
}

void RegisterPoolAllocator(PoolAllocator* pool)
{
    if (pool == nullptr)
        return;
    // A pool registered before the init pass makes the list early.
    if (PoolAllocatorList* list = s_PoolAllocators.Get())
        list->Add(pool);
}
