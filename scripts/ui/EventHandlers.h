// The handler interfaces a UI component implements to receive events,
// one operation each, all below the IEventSystemHandler marker.
#pragma once

#include "scripts/ui/EventData.h"

namespace KovexEngine::UI
{
// Carries no operation; its virtual destructor makes every handler polymorphic, so dynamic_cast
// can find a particular interface on a component.
class IEventSystemHandler
{
public:
    virtual ~IEventSystemHandler() = default;
};

// The marker is a virtual base so that a component implementing several interfaces, say pointer
// down and pointer up, holds one marker and converts to it without ambiguity. The price is that
// static_cast cannot go from the marker down to an interface. Each operation is pure, so an
// implementer must define it.
#define VELORA_UI_HANDLER(Interface, Operation, Data)                                                                  \
    class Interface : public virtual IEventSystemHandler                                                               \
    {                                                                                                                  \
    public:                                                                                                            \
        virtual void Operation(Data& eventData) = 0;                                                                   \
    };

// The third argument fixes what a handler can read: pointer state for pointer, drag and scroll
// events, a direction for moves, and just the base data for selection, submit and cancel. It is
// passed by non-const reference, so a call to Use() is visible to the sender.
VELORA_UI_HANDLER(IPointerEnterHandler, OnPointerEnter, PointerEventData)
VELORA_UI_HANDLER(IPointerExitHandler, OnPointerExit, PointerEventData)
VELORA_UI_HANDLER(IPointerDownHandler, OnPointerDown, PointerEventData)
VELORA_UI_HANDLER(IPointerUpHandler, OnPointerUp, PointerEventData)
VELORA_UI_HANDLER(IPointerClickHandler, OnPointerClick, PointerEventData)
VELORA_UI_HANDLER(IInitializePotentialDragHandler, OnInitializePotentialDrag, PointerEventData)
VELORA_UI_HANDLER(IBeginDragHandler, OnBeginDrag, PointerEventData)
VELORA_UI_HANDLER(IDragHandler, OnDrag, PointerEventData)
VELORA_UI_HANDLER(IEndDragHandler, OnEndDrag, PointerEventData)
VELORA_UI_HANDLER(IDropHandler, OnDrop, PointerEventData)
VELORA_UI_HANDLER(IScrollHandler, OnScroll, PointerEventData)
VELORA_UI_HANDLER(IUpdateSelectedHandler, OnUpdateSelected, BaseEventData)
VELORA_UI_HANDLER(ISelectHandler, OnSelect, BaseEventData)
VELORA_UI_HANDLER(IDeselectHandler, OnDeselect, BaseEventData)
VELORA_UI_HANDLER(IMoveHandler, OnMove, AxisEventData)
VELORA_UI_HANDLER(ISubmitHandler, OnSubmit, BaseEventData)
VELORA_UI_HANDLER(ICancelHandler, OnCancel, BaseEventData)

#undef VELORA_UI_HANDLER
}
