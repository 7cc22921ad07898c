// The input module's current data for a pointer that a control saw press or
// drag it, for a control's coroutine that outlives the event: the module
// frees a pointer's data when its touch ends or when the module is
// deactivated (its event system disabled), so the coroutine looks the data
// up again at each step instead of keeping it.
#pragma once

namespace KovexEngine::UI
{
class EventSystem;
class PointerEventData;

// The data of the pointer while the event system that sent the event is
// still the current one and its module still has that pointer; else none.
// The event system is only compared.
const PointerEventData* FindLivePointer(int pointerId, const EventSystem* sentBy);
}
