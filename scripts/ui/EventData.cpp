/*
 * Implements the parts of the event data that need the event system, raycaster and camera types:
 * selecting through the owning event system, keeping the press history, finding the cameras behind
 * a raycast, and writing readable text. Pointers to objects and modules are tested with Alive
 * before use, since the data can outlast what it points to.
 */
#include "scripts/ui/EventData.h"

#include "scripts/ui/BaseRaycaster.h"
#include "scripts/ui/EventCamera.h"
#include "scripts/ui/EventSystem.h"

#include <initializer_list>
#include <string>

namespace KovexEngine::UI
{
namespace
{
std::string Name(const UIGameObject* gameObject)
{
    return Alive(gameObject) ? gameObject->name : "none";
}
// Appended piece by piece: g++ 12 at -O2 warns falsely on a chain of
// string concatenations starting from a literal.
std::string VectorText(std::initializer_list<float> values)
{
    std::string text = "(";
    for (float value : values)
    {
        // The opening bracket is one character, so a longer text already holds a value and needs a
        // separator. The values 1 and 2 give "(1.000000, 2.000000)".
        if (text.size() > 1)
            text += ", ";
        text += std::to_string(value);
    }
    text += ")";
    return text;
}
std::string VectorText(Vector2 v)
{
    return VectorText({v.x, v.y});
}
std::string VectorText(Vector3 v)
{
    return VectorText({v.x, v.y, v.z});
}
EventCamera* CameraOf(const RaycastResult& result)
{
    return Alive(result.module) ? result.module->eventCamera() : nullptr;
}
}

// Passes this data along, so the deselect and select handlers receive the very object the caller
// holds. The event system ignores the request, with a logged error, while another selection is in
// progress.
void BaseEventData::set_selectedObject(UIGameObject* selected)
{
    // A script's data may belong to no event system: there is none to ask.
    if (m_EventSystem != nullptr)
        m_EventSystem->SetSelectedGameObject(selected, *this);
}

void PointerEventData::set_pointerPress(UIGameObject* value)
{
    // Setting the same object again must not overwrite lastPress. From empty, setting A, A, then
    // null leaves lastPress at A; setting B after that makes lastPress null.
    if (SameObject(m_PointerPress, value))
        return;
    m_LastPress = m_PointerPress;
    m_PointerPress = value;
}

EventCamera* PointerEventData::enterEventCamera() const
{
    return CameraOf(pointerCurrentRaycast);
}

EventCamera* PointerEventData::pressEventCamera() const
{
    // Uses the raycast kept from the press, so it can differ from enterEventCamera once the
    // pointer is over another module.
    return CameraOf(pointerPressRaycast);
}

std::string PointerEventData::ToString() const
{
    return "Position: " + VectorText(position) + "\ndelta: " + VectorText(delta) +
           "\neligibleForClick: " + (eligibleForClick ? "True" : "False") + "\npointerEnter: " + Name(pointerEnter) +
           "\npointerPress: " + Name(m_PointerPress) + "\nlastPointerPress: " + Name(m_LastPress) +
           "\npointerDrag: " + Name(pointerDrag) + "\nUse Drag Threshold: " + (useDragThreshold ? "True" : "False") +
           "\nCurrent Raycast:\n" + pointerCurrentRaycast.ToString() + "\nPress Raycast:\n" +
           pointerPressRaycast.ToString();
}

bool RaycastResult::isValid() const
{
    return Alive(module) && Alive(gameObject);
}

std::string RaycastResult::ToString() const
{
    // Must come first: the text below dereferences both the module and the game object.
    if (!isValid())
        return "";
    // Looks for a camera on the module's own game object and does not ask eventCamera(), so this
    // line can read "none" for a module that casts through a camera placed elsewhere.
    const EventCamera* camera = module->gameObject().GetComponent<EventCamera>();
    return "Name: " + gameObject->name + "\nmodule: " + module->gameObject().name +
           "\nmodule camera: " + (camera != nullptr ? camera->gameObject().name : "none") +
           "\ndistance: " + std::to_string(distance) + "\nindex: " + std::to_string(index) +
           "\ndepth: " + std::to_string(depth) + "\nworldNormal: " + VectorText(worldNormal) +
           "\nworldPosition: " + VectorText(worldPosition) + "\nscreenPosition: " + VectorText(screenPosition) +
           "\nmodule.sortOrderPriority: " + std::to_string(module->sortOrderPriority()) +
           "\nmodule.renderOrderPriority: " + std::to_string(module->renderOrderPriority()) +
           "\nsortingLayer: " + std::to_string(sortingLayer) + "\nsortingOrder: " + std::to_string(sortingOrder);
}
}
