// Per-object event lists: nodes from one pool, newest at the head.
#include "Runtime/Core/Pools/PoolAllocator.h"
#include "Runtime/Core/Startup/RuntimeStatic.h"
#include "Runtime/Objects/BaseObject.h"

struct EventEntry
{
    void* userData;
    EventEntry* next;
    ObjectEventCallback callback;
};
static_assert(sizeof(EventEntry) == 24, "event nodes are 24-byte pool blocks");

namespace
{
struct EventPool
{
    PoolAllocator pool{24, 4096, MemLabel::PoolAlloc, 16};
};

RuntimeStatic<EventPool> g_EventPool(MemLabel::Manager, "EventManager", nullptr, kRuntimeStaticCreateInInitPass);
}

void Object::AddEvent(Object* object, ObjectEventCallback callback, void* userData)
{
    EventEntry* entry = static_cast<EventEntry*>(g_EventPool->pool.Allocate());
    if (entry == nullptr)
        return;
    entry->userData = userData;
    entry->callback = callback;
    entry->next = object->m_EventList;
    object->m_EventList = entry;
}

void Object::RemoveEvent(Object* object, ObjectEventCallback callback, void* userData)
{
    for (EventEntry** link = &object->m_EventList; *link != nullptr; link = &(*link)->next)
    {
        EventEntry* entry = *link;
        if (entry->callback == callback && entry->userData == userData)
        {
            *link = entry->next;
            g_EventPool->pool.Deallocate(entry);
            return;
        }
    }
}

bool Object::HasEvent(const Object* object, ObjectEventCallback callback, void* userData)
{
    for (const EventEntry* entry = object->m_EventList; entry != nullptr; entry = entry->next)
        if (entry->callback == callback && entry->userData == userData)
            return true;
    return false;
}

void Object::InvokeEvent(Object* object, int eventKind)
{
    // The successor is read first: a callback may remove its own node.
    EventEntry* entry = object->m_EventList;
    while (entry != nullptr)
    {
        EventEntry* next = entry->next;
        entry->callback(entry->userData, object, eventKind);
        entry = next;
    }
}

void Object::FreeEventList(Object* object)
{
    EventEntry* entry = object->m_EventList;
    object->m_EventList = nullptr;
    while (entry != nullptr)
    {
        EventEntry* next = entry->next;
        g_EventPool->pool.Deallocate(entry);
        entry = next;
    }
}
