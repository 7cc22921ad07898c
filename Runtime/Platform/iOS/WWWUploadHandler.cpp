/*
 * Pairs a labelled raw allocation with placement construction, so Release must run the destructor
 * and FreeWithLabel by hand.
 */
#include "Runtime/Platform/iOS/WWWUploadHandler.h"

#include "Runtime/Core/Memory/MemoryMacros.h"

#include <new>

iPhoneWWWUploadHandler* iPhoneWWWUploadHandler::Create()
{
    void* memory = MallocWithLabel(sizeof(iPhoneWWWUploadHandler), alignof(iPhoneWWWUploadHandler),
                                   MemLabel::WebRequest, 0, __FILE__, __LINE__);
    return new (memory) iPhoneWWWUploadHandler();
}

void iPhoneWWWUploadHandler::Release(iPhoneWWWUploadHandler* handler)
{
    if (!handler)
        return;
    // fetch_sub returns the count before the drop: 1 - 1 = 0 marks the last holder.
    if (handler->m_RefCount.fetch_sub(1, std::memory_order_acq_rel) - 1 != 0)
        return;
    handler->~iPhoneWWWUploadHandler();
    FreeWithLabel(handler, MemLabel::WebRequest);
}
