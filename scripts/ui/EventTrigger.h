// EventTrigger: a component that receives every kind of UI event and
// passes each to the script callbacks configured for that kind, every
// matching entry in list order.
#pragma once

#include <memory>
#include <vector>

#include "scripts/ui/EventHandlers.h"
#include "scripts/ui/UIEvent.h"

namespace KovexEngine::UI
{
// The numbers are shared with the stored component: its entries keep the kind as a plain int32_t
// eventID, which StoredEventTrigger::Dispatch compares with the enum value. Renumbering a kind
// would make stored entries answer to another event, so a new kind needs a number not yet taken.
enum class EventTriggerType : int32_t
{
    PointerEnter = 0,
    PointerExit = 1,
    PointerDown = 2,
    PointerUp = 3,
    PointerClick = 4,
    Drag = 5,
    Drop = 6,
    Scroll = 7,
    UpdateSelected = 8,
    Select = 9,
    Deselect = 10,
    Move = 11,
    InitializePotentialDrag = 12,
    BeginDrag = 13,
    EndDrag = 14,
    Submit = 15,
    Cancel = 16,
};

// Because it implements all seventeen handler interfaces, ExecuteEvents, which looks for handlers
// by dynamic_cast, counts an active trigger as a handler of every kind, whether or not an entry
// matches. A trigger holding only PointerClick entries therefore still ends the upward walk of a
// scroll event at its own object, and the ancestors do not receive it.
class EventTrigger : public SceneComponent,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler,
                     public IScrollHandler,
                     public IUpdateSelectedHandler,
                     public ISelectHandler,
                     public IDeselectHandler,
                     public IMoveHandler,
                     public ISubmitHandler,
                     public ICancelHandler
{
public:
    using TriggerEvent = UIEvent<BaseEventData&>;
    struct Entry
    {
        EventTriggerType eventID = EventTriggerType::PointerClick;
        // Held by pointer so that the event keeps its address when the list grows: a callback that
        // appends an entry may move the Entry objects, but not the event being invoked. Dispatch
        // skips an entry whose callback is null.
        std::unique_ptr<TriggerEvent> callback = std::make_unique<TriggerEvent>();
    };

    explicit EventTrigger(UIGameObject& gameObject) : SceneComponent(gameObject) {}

    // The live list, not a copy. An entry appended by a callback still runs in the same dispatch
    // if its kind matches, because the loop rereads the size.
    std::vector<Entry>& triggers() { return m_Delegates; }

    // The handlers only name their kind and leave the rest to the virtual Dispatch, so overriding
    // that one method redirects them all. The data is passed by reference as its base type, so
    // callbacks work on the sender's own event object.
    void OnPointerEnter(PointerEventData& data) override { Dispatch(EventTriggerType::PointerEnter, data); }
    void OnPointerExit(PointerEventData& data) override { Dispatch(EventTriggerType::PointerExit, data); }
    void OnDrag(PointerEventData& data) override { Dispatch(EventTriggerType::Drag, data); }
    void OnDrop(PointerEventData& data) override { Dispatch(EventTriggerType::Drop, data); }
    void OnPointerDown(PointerEventData& data) override { Dispatch(EventTriggerType::PointerDown, data); }
    void OnPointerUp(PointerEventData& data) override { Dispatch(EventTriggerType::PointerUp, data); }
    void OnPointerClick(PointerEventData& data) override { Dispatch(EventTriggerType::PointerClick, data); }
    void OnSelect(BaseEventData& data) override { Dispatch(EventTriggerType::Select, data); }
    void OnDeselect(BaseEventData& data) override { Dispatch(EventTriggerType::Deselect, data); }
    void OnScroll(PointerEventData& data) override { Dispatch(EventTriggerType::Scroll, data); }
    void OnMove(AxisEventData& data) override { Dispatch(EventTriggerType::Move, data); }
    void OnUpdateSelected(BaseEventData& data) override { Dispatch(EventTriggerType::UpdateSelected, data); }
    void OnInitializePotentialDrag(PointerEventData& data) override
    {
        Dispatch(EventTriggerType::InitializePotentialDrag, data);
    }
    void OnBeginDrag(PointerEventData& data) override { Dispatch(EventTriggerType::BeginDrag, data); }
    void OnEndDrag(PointerEventData& data) override { Dispatch(EventTriggerType::EndDrag, data); }
    void OnSubmit(BaseEventData& data) override { Dispatch(EventTriggerType::Submit, data); }
    void OnCancel(BaseEventData& data) override { Dispatch(EventTriggerType::Cancel, data); }

protected:
    // Every entry of the kind, in list order (a stored component reads its
    // own entries instead).
    virtual void Dispatch(EventTriggerType kind, BaseEventData& data)
    {
        // By index: a callback may add entries while the list is walked.
        for (size_t i = 0; i < m_Delegates.size(); ++i)
            if (m_Delegates[i].eventID == kind && m_Delegates[i].callback)
                m_Delegates[i].callback->Invoke(data);
    }

private:
    std::vector<Entry> m_Delegates;
};
}
