// ExecuteEvents: the dispatch that finds the handlers of one kind on a
// game object (or on the nearest object up its hierarchy that has any)
// and calls them. Handlers come in component order; a behaviour counts
// only while active and enabled. A handler that throws is logged and the
// others still run.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "scripts/ui/CanvasUpdateRegistry.h"
#include "scripts/ui/Collections.h"
#include "scripts/ui/EventHandlers.h"

namespace KovexEngine::UI
{
template <class T>
using EventFunction = void (*)(T& handler, BaseEventData& eventData);

class ExecuteEvents
{
public:
    static const EventFunction<IPointerEnterHandler> pointerEnterHandler;
    static const EventFunction<IPointerExitHandler> pointerExitHandler;
    static const EventFunction<IPointerDownHandler> pointerDownHandler;
    static const EventFunction<IPointerUpHandler> pointerUpHandler;
    static const EventFunction<IPointerClickHandler> pointerClickHandler;
    static const EventFunction<IInitializePotentialDragHandler> initializePotentialDrag;
    static const EventFunction<IBeginDragHandler> beginDragHandler;
    static const EventFunction<IDragHandler> dragHandler;
    static const EventFunction<IEndDragHandler> endDragHandler;
    static const EventFunction<IDropHandler> dropHandler;
    static const EventFunction<IScrollHandler> scrollHandler;
    static const EventFunction<IUpdateSelectedHandler> updateSelectedHandler;
    static const EventFunction<ISelectHandler> selectHandler;
    static const EventFunction<IDeselectHandler> deselectHandler;
    static const EventFunction<IMoveHandler> moveHandler;
    static const EventFunction<ISubmitHandler> submitHandler;
    static const EventFunction<ICancelHandler> cancelHandler;

    // The event data as D, or an argument error naming both types.
    template <class D>
    static D& ValidateEventData(BaseEventData& data)
    {
        if (auto* converted = dynamic_cast<D*>(&data))
            return *converted;
        throw std::invalid_argument(std::string("Invalid type: ") + typeid(data).name() +
                                    " passed to event expecting " + typeid(D).name());
    }

    // Whether the component takes T's events now.
    template <class T>
    static bool ShouldSendToComponent(SceneComponent& component)
    {
        if (dynamic_cast<T*>(&component) == nullptr || component.IsDestroyed())
            return false;
        return component.isBehaviour() ? component.IsActive() : true;
    }

    template <class T>
    static void GetEventList(UIGameObject* go, std::vector<IEventSystemHandler*>& results)
    {
        if (!Alive(go) || !go->activeInHierarchy())
            return;
        for (const auto& component : go->components())
            if (ShouldSendToComponent<T>(*component))
                results.push_back(dynamic_cast<IEventSystemHandler*>(component.get()));
    }

    // True when the target had at least one handler of kind T.
    template <class T>
    static bool Execute(UIGameObject* target, BaseEventData& eventData, EventFunction<T> functor)
    {
        PooledList<IEventSystemHandler*> handlers;
        GetEventList<T>(target, *handlers);
        for (IEventSystemHandler* entry : *handlers)
        {
            T* handler = dynamic_cast<T*>(entry);
            if (handler == nullptr)
            {
                LogError(std::string("Type ") + typeid(T).name() + " expected " + typeid(*entry).name() + " received.");
                continue;
            }
            try
            {
                functor(*handler, eventData);
            }
            catch (const std::exception& e)
            {
                LogError(e.what());
            }
            catch (...)
            {
                LogError("Exception in an event handler");
            }
        }
        return !handlers->empty();
    }

    // The first object from root upward that handled the event, or none.
    // Each call walks its own chain, so a handler may dispatch further
    // hierarchy events without disturbing this walk.
    template <class T>
    static UIGameObject* ExecuteHierarchy(UIGameObject* root, BaseEventData& eventData, EventFunction<T> functor)
    {
        PooledList<UIGameObject*> chain;
        GetEventChain(root, *chain);
        for (UIGameObject* go : *chain)
            if (Execute<T>(go, eventData, functor))
                return go;
        return nullptr;
    }

    template <class T>
    static bool CanHandleEvent(UIGameObject* go)
    {
        PooledList<IEventSystemHandler*> handlers;
        GetEventList<T>(go, *handlers);
        return !handlers->empty();
    }

    // Root or its nearest ancestor with a handler of kind T, or none.
    template <class T>
    static UIGameObject* GetEventHandler(UIGameObject* root)
    {
        if (!Alive(root))
            return nullptr;
        for (UIGameObject* at = root; at != nullptr; at = at->parent())
            if (CanHandleEvent<T>(at))
                return at;
        return nullptr;
    }

    // Root and every ancestor, innermost first; empty for none.
    static void GetEventChain(UIGameObject* root, std::vector<UIGameObject*>& chain);

private:
    static void LogError(const std::string& message);
};
}
