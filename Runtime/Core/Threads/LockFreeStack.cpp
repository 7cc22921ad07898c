/*
 * Places an empty stack in aligned heap memory, answering null when that fails; destroying frees
 * the record, none of its nodes.
 */
#include "Runtime/Core/Threads/LockFreeStack.h"

#include "Runtime/Core/Memory/MemoryMacros.h"

#include <new>

LockFreeStack* CreateLockFreeStack()
{
    void* memory = KOVEX_MALLOC_ALIGNED(MemLabel::Thread, sizeof(LockFreeStack), 16);
    return memory != nullptr ? new (memory) LockFreeStack() : nullptr;
}

void DestroyLockFreeStack(LockFreeStack* stack)
{
    if (stack == nullptr)
        return;
    stack->~LockFreeStack();
    KOVEX_FREE(MemLabel::Thread, stack);
}
