#include "Runtime/Objects/ObjectScripting.h"

#include <atomic>

namespace
{
// Published again from loading threads binding wrappers: always the same
// value, stored atomically.
std::atomic<IObjectScripting*> g_ObjectScripting{nullptr};
}

IObjectScripting* GetIObjectScripting()
{
    return g_ObjectScripting.load(std::memory_order_acquire);
}

void SetIObjectScripting(IObjectScripting* scripting)
{
    g_ObjectScripting.store(scripting, std::memory_order_release);
}
