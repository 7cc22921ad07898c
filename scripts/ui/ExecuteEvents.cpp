/*
 * Defines the table of typed event functions and the two non-template helpers behind the dispatch
 * templates. Each table entry is an instantiation of Call that ties a handler interface to its
 * method and to the event data type that method takes. Execute invokes such an entry once per
 * handler found, and ExecuteHierarchy uses GetEventChain to decide which objects to try.
 */
#include "scripts/ui/ExecuteEvents.h"

namespace KovexEngine::UI
{
namespace
{
// The method is a template argument rather than a captured value, so each instantiation is a plain
// function that fits the EventFunction pointer type. ValidateEventData throws on the wrong data
// type before the handler is reached; Execute catches and logs that. Passing a plain BaseEventData
// with moveHandler thus calls no OnMove, yet Execute still returns true if the target has a move
// handler.
template <class T, class D, void (T::*Operation)(D&)>
void Call(T& handler, BaseEventData& eventData)
{
    (handler.*Operation)(ExecuteEvents::ValidateEventData<D>(eventData));
}
}

// These are addresses of functions, so they are constant-initialized and can be used from static
// initializers elsewhere.
const EventFunction<IPointerEnterHandler> ExecuteEvents::pointerEnterHandler =
    &Call<IPointerEnterHandler, PointerEventData, &IPointerEnterHandler::OnPointerEnter>;
const EventFunction<IPointerExitHandler> ExecuteEvents::pointerExitHandler =
    &Call<IPointerExitHandler, PointerEventData, &IPointerExitHandler::OnPointerExit>;
const EventFunction<IPointerDownHandler> ExecuteEvents::pointerDownHandler =
    &Call<IPointerDownHandler, PointerEventData, &IPointerDownHandler::OnPointerDown>;
const EventFunction<IPointerUpHandler> ExecuteEvents::pointerUpHandler =
    &Call<IPointerUpHandler, PointerEventData, &IPointerUpHandler::OnPointerUp>;
const EventFunction<IPointerClickHandler> ExecuteEvents::pointerClickHandler =
    &Call<IPointerClickHandler, PointerEventData, &IPointerClickHandler::OnPointerClick>;
const EventFunction<IInitializePotentialDragHandler> ExecuteEvents::initializePotentialDrag =
    &Call<IInitializePotentialDragHandler, PointerEventData,
          &IInitializePotentialDragHandler::OnInitializePotentialDrag>;
const EventFunction<IBeginDragHandler> ExecuteEvents::beginDragHandler =
    &Call<IBeginDragHandler, PointerEventData, &IBeginDragHandler::OnBeginDrag>;
const EventFunction<IDragHandler> ExecuteEvents::dragHandler =
    &Call<IDragHandler, PointerEventData, &IDragHandler::OnDrag>;
const EventFunction<IEndDragHandler> ExecuteEvents::endDragHandler =
    &Call<IEndDragHandler, PointerEventData, &IEndDragHandler::OnEndDrag>;
const EventFunction<IDropHandler> ExecuteEvents::dropHandler =
    &Call<IDropHandler, PointerEventData, &IDropHandler::OnDrop>;
const EventFunction<IScrollHandler> ExecuteEvents::scrollHandler =
    &Call<IScrollHandler, PointerEventData, &IScrollHandler::OnScroll>;
// Handlers that take BaseEventData accept any event data, so their type check cannot fail.
const EventFunction<IUpdateSelectedHandler> ExecuteEvents::updateSelectedHandler =
    &Call<IUpdateSelectedHandler, BaseEventData, &IUpdateSelectedHandler::OnUpdateSelected>;
const EventFunction<ISelectHandler> ExecuteEvents::selectHandler =
    &Call<ISelectHandler, BaseEventData, &ISelectHandler::OnSelect>;
const EventFunction<IDeselectHandler> ExecuteEvents::deselectHandler =
    &Call<IDeselectHandler, BaseEventData, &IDeselectHandler::OnDeselect>;
const EventFunction<IMoveHandler> ExecuteEvents::moveHandler =
    &Call<IMoveHandler, AxisEventData, &IMoveHandler::OnMove>;
const EventFunction<ISubmitHandler> ExecuteEvents::submitHandler =
    &Call<ISubmitHandler, BaseEventData, &ISubmitHandler::OnSubmit>;
const EventFunction<ICancelHandler> ExecuteEvents::cancelHandler =
    &Call<ICancelHandler, BaseEventData, &ICancelHandler::OnCancel>;

// The whole chain is recorded before any handler runs, so a handler that reparents an object does
// not change which objects the walk visits. For a button inside a panel inside a canvas it holds
// button, panel, canvas.
void ExecuteEvents::GetEventChain(UIGameObject* root, std::vector<UIGameObject*>& chain)
{
    // Cleared even for a null root, so old contents never pass for a chain.
    chain.clear();
    if (root == nullptr)
        return;
    for (UIGameObject* at = root; at != nullptr; at = at->parent())
        chain.push_back(at);
}

void ExecuteEvents::LogError(const std::string& message)
{
    // With no log function set, the message is dropped and dispatch goes on.
    if (UILog().logError)
        UILog().logError(message);
}
}
