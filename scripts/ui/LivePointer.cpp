/*
 * Looks the pointer up afresh at each call, giving null once another event system is current or
 * when the current module is not a PointerInputModule.
 */
#include "scripts/ui/LivePointer.h"

#include "scripts/ui/BaseInputModule.h"
#include "scripts/ui/EventSystem.h"

namespace KovexEngine::UI
{
const PointerEventData* FindLivePointer(int pointerId, const EventSystem* sentBy)
{
    EventSystem* current = EventSystem::current();
    if (current == nullptr || current != sentBy)
        return nullptr;
    const auto* module = dynamic_cast<const PointerInputModule*>(current->currentInputModule());
    return module != nullptr ? module->GetLastPointerEventData(pointerId) : nullptr;
}
}
