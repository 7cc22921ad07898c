// The pointer data a script builds and passes to a control's handler: it
// keeps its own values, and a handler call makes a native record of them
// that lives only as long as the call (no native pointer data is held from
// one frame to the next), then copies back what the logic changed.
#pragma once

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/ManagedCode.h"
#include "scripts/engine/Math/Vector2.h"
#include "scripts/ui/EventData.h"
#include "scripts/ui/EventObjects.h"
#include "scripts/ui/EventTriggerComponent.h"

namespace KovexEngine::UI
{
struct PointerEventDataObject : BaseEventDataObject
{
    bool m_EligibleForClick;
    int32_t m_PointerId;
    Vector2 m_Position;
    Vector2 m_Delta;
    Vector2 m_PressPosition;
    float m_ClickTime;
    int32_t m_ClickCount;
    Vector2 m_ScrollDelta;
    bool m_UseDragThreshold;
    bool m_Dragging;
    int32_t m_Button; // an InputButton
    static inline ZarvikClass* zarvik_class;
};

void PointerEventDataObject_ctor(PointerEventDataObject* self, EventSystemObject* eventSystem, const ZarvikMethod*);

// Runs the handler over a native record of the script's data, for the
// length of the call, and copies its values back afterwards.
template <typename Handler>
void WithNativePointer(PointerEventDataObject* data, Handler&& handler);

// A control's handler called by a script: the handler of the control's
// logic (none for an unbound control) over the script's data, as above.
template <auto Handler, typename Logic>
void RunScriptHandler(Logic* logic, PointerEventDataObject* data)
{
    WithNativePointer(data,
                      [logic](PointerEventData& native)
                      {
                          if (logic != nullptr)
                              (logic->*Handler)(native);
                      });
}

// The native record's values from the script's object, and back.
PointerEventData NativePointerFrom(const PointerEventDataObject& data);
void CopyPointerBack(const PointerEventData& native, PointerEventDataObject& data);

template <typename Handler>
void WithNativePointer(PointerEventDataObject* data, Handler&& handler)
{
    PointerEventData native = NativePointerFrom(*zarvik::NullCheck(data));
    handler(native);
    CopyPointerBack(native, *data);
}

// Declares the managed class, after the base event data's.
void RegisterPointerEventDataClass(ZarvikImage* image);
}

#include "scripts/ui/PointerEventData.bindings.h"
