/*
 * Finds what lies under the mouse and sends the OnMouse messages to it. Each run of
 * SendMouseEvents_DoSendMouseEvents refreshes the camera list, empties the current hits, lets the
 * cameras fill them and then compares every slot with the last hit and the pressed hit kept in the
 * static fields. Slot 0 holds the GUI element, slot 1 the result of Camera_RaycastTry and slot 2
 * that of Camera_RaycastTry2D. The slots are independent, so one run can send messages to several
 * objects. RegisterMouseEvents has to run first, as it sets the class that owns those fields.
 */
#include "scripts/engine/MouseEvents.h"

#include <cmath>
#include <limits>

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/Camera.h"
#include "scripts/engine/ICall.h"
#include "scripts/engine/Input.h"
#include "scripts/engine/Math/Bounds.h"
#include "scripts/engine/Math/Mathf.h"
#include "scripts/engine/Math/Rect.h"
#include "scripts/engine/RenderingAssets.h"

namespace KovexEngine
{
namespace
{
// Set by RegisterMouseEvents and read by whatever reaches the static fields.
ZarvikClass* g_SendMouseEvents = nullptr;

// Asks the engine's own conversion to bool instead of only testing the pointer.
bool IsMouseObjectAlive(Object* object)
{
    return Object_op_Implicit(nullptr, object, nullptr);
}

// Returns a reference into the managed array, so assigning to the result changes the stored hit.
HitInfo& Slot(ZarvikArray* hits, int i)
{
    return zarvik::ArrayAt<HitInfo>(hits, i);
}

// The engine assembly's Camera and GUILayer classes, when they are there.
ZarvikClass* EngineClass(const char* name)
{
    return zarvik_class_from_name(zarvik_class_get_image(Behaviour::zarvik_class), "KovexEngine", name);
}

void Send(HitInfo& hit, const char* message)
{
    HitInfo_SendMessage(&hit, zarvik_string_new(message), nullptr);
}

// Handles one slot: first the button messages, then the hover messages. The hit comes by value, so
// it stays the same while the messages are sent.
void SendHitEvents(SendMouseEventsStatics* s, int i, HitInfo hit)
{
    const bool down = Input_GetMouseButtonDown(nullptr, 0, nullptr);
    const bool held = Input_GetMouseButton(nullptr, 0, nullptr);
    // The object the button went down on. It is kept across runs, so drag and up go to it even
    // when the mouse has moved elsewhere.
    HitInfo& pressed = Slot(s->m_MouseDownHit, i);
    if (down)
    {
        // A press over nothing sends no message and leaves the stored press alone.
        if (HitInfo_IsValid(hit))
        {
            pressed = hit;
            Send(pressed, "OnMouseDown");
        }
    }
    else if (!held)
    {
        if (HitInfo_IsValid(pressed))
        {
            // A click needs the release over the same object and camera as the press, and it is
            // sent before OnMouseUp.
            if (HitInfo_Compare(hit, pressed))
                Send(pressed, "OnMouseClick");
            Send(pressed, "OnMouseUp");
            // Emptied so that later runs with the button up do not send OnMouseUp again.
            pressed = HitInfo{};
        }
    }
    else if (HitInfo_IsValid(pressed))
        Send(pressed, "OnMouseDrag");

    HitInfo& last = Slot(s->m_LastHit, i);
    // Two empty hits can also compare equal, so validity is checked separately before OnMouseOver.
    if (HitInfo_Compare(hit, last))
    {
        if (HitInfo_IsValid(hit))
            Send(hit, "OnMouseOver");
    }
    else
    {
        // On a change the old object gets its exit before the new one gets enter and over. A
        // target or camera that is no longer valid gets no exit.
        if (HitInfo_IsValid(last))
            Send(last, "OnMouseExit");
        if (HitInfo_IsValid(hit))
        {
            Send(hit, "OnMouseEnter");
            Send(hit, "OnMouseOver");
        }
    }
    // Stored last, since the comparison above needs the hit of the previous run.
    Slot(s->m_LastHit, i) = hit;
}

// Tests one camera. The cameras share the slots and are tested in array order, so a later camera's
// hit replaces an earlier one's.
void HitTestCamera(SendMouseEventsStatics* s, Camera* camera, Vector3 mouse, int32_t skipRTCameras,
                   ZarvikClass* guiLayerClass)
{
    if (!IsMouseObjectAlive(camera))
        return;
    if (skipRTCameras != 0 && IsMouseObjectAlive(Camera_get_targetTexture(camera, nullptr)))
        return;
    const Rect rect = Camera_get_pixelRect(camera, nullptr);
    // The left and bottom edges are inside, the right and top ones outside: x 0 and width 800
    // accept 0 but not 800.
    if (!(mouse.x >= rect.x && mouse.x < rect.x + rect.width && mouse.y >= rect.y && mouse.y < rect.y + rect.height))
        return;
    if (guiLayerClass != nullptr)
    {
        Component* layer = GameObject_GetComponent(Component_get_gameObject(camera, nullptr),
                                                   zarvik_type_get_object(&guiLayerClass->byval_arg), nullptr);
        if (IsMouseObjectAlive(layer))
        {
            Behaviour* element = GUILayer_HitTest(static_cast<GUILayer*>(layer), mouse, nullptr);
            // Once the camera has a live layer the slot is written either way, so a miss here also
            // removes the GUI hit of an earlier camera.
            Slot(s->m_CurrentHit, 0) =
                IsMouseObjectAlive(element) ? HitInfo{Component_get_gameObject(element, nullptr), camera} : HitInfo{};
        }
    }
    // Checked after the GUI test, so a mask of 0 skips only the two raycasts.
    const int32_t eventMask = Camera_get_eventMask(camera, nullptr);
    if (eventMask == 0)
        return;
    const Ray ray = Camera_ScreenPointToRay(camera, mouse, nullptr);
    const float dz = ray.m_Direction.z;
    // The ray is slanted, so the depth between the clip planes is divided by its z part: near 1,
    // far 101 and dz 0.5 give a length of 200. The absolute value covers rays towards negative z,
    // and a dz near zero gives an unlimited ray instead of a division by almost nothing.
    const float distance =
        Mathf_Approximately(nullptr, 0.0f, dz, nullptr)
            ? std::numeric_limits<float>::infinity()
            : std::fabs((Camera_get_farClipPlane(camera, nullptr) - Camera_get_nearClipPlane(camera, nullptr)) / dz);
    // A layer has to be in both masks to be hit.
    const int32_t mask = Camera_get_cullingMask(camera, nullptr) & eventMask;
    const int32_t clearFlags = Camera_get_clearFlags(camera, nullptr);
    // For these two values a ray that hits nothing empties the slot; otherwise the hit of an
    // earlier camera stays.
    const bool clears = clearFlags == 1 || clearFlags == 2;
    if (GameObject* hit = Camera_RaycastTry(camera, ray, distance, mask, nullptr))
        Slot(s->m_CurrentHit, 1) = HitInfo{hit, camera};
    else if (clears)
        Slot(s->m_CurrentHit, 1) = HitInfo{};
    if (GameObject* hit = Camera_RaycastTry2D(camera, ray, distance, mask, nullptr))
        Slot(s->m_CurrentHit, 2) = HitInfo{hit, camera};
    else if (clears)
        Slot(s->m_CurrentHit, 2) = HitInfo{};
}

}

#include "scripts/engine/HitInfo.bindings.inc"
#include "scripts/engine/SendMouseEvents.bindings.inc"

void SendMouseEvents_cctor(ZarvikObject*, const ZarvikMethod*)
{
    SendMouseEventsStatics* s = static_cast<SendMouseEventsStatics*>(g_SendMouseEvents->static_fields);
    // The three arrays live as long as the class and are refilled in place. The camera array is
    // not made here; the first run creates it.
    s->m_LastHit = zarvik_array_new(HitInfo::zarvik_class, kMouseHitSlots);
    s->m_MouseDownHit = zarvik_array_new(HitInfo::zarvik_class, kMouseHitSlots);
    s->m_CurrentHit = zarvik_array_new(HitInfo::zarvik_class, kMouseHitSlots);
}

bool HitInfo_IsValid(const HitInfo& hit)
{
    // Both the object and the camera that saw it must still be alive.
    return IsMouseObjectAlive(hit.target) && IsMouseObjectAlive(hit.camera);
}

bool HitInfo_Compare(const HitInfo& lhs, const HitInfo& rhs)
{
    // The camera counts too: the same object seen through another camera is a different hit and
    // leads to exit and enter.
    return Object_op_Equality(nullptr, lhs.target, rhs.target, nullptr) &&
           Object_op_Equality(nullptr, lhs.camera, rhs.camera, nullptr);
}

void HitInfo_SendMessage(HitInfo* self, ZarvikString* name, const ZarvikMethod*)
{
    // No argument is passed, and an object without a handler for the message is accepted.
    GameObject_SendMessage(self->target, name, nullptr, kSendMessageDontRequireReceiver, nullptr);
}

SendMouseEventsStatics* SendMouseEvents_Statics()
{
    return zarvik::Statics<SendMouseEventsStatics>(g_SendMouseEvents);
}

// Makes the next run skip its hit tests. The flag lasts for that one run, which clears it at the
// end.
void SendMouseEvents_SetMouseMoved(ZarvikObject*, const ZarvikMethod*)
{
    SendMouseEvents_Statics()->s_MouseUsed = true;
}

void SendMouseEvents_DoSendMouseEvents(ZarvikObject*, int32_t skipRTCameras, const ZarvikMethod*)
{
    SendMouseEventsStatics* s = SendMouseEvents_Statics();
    const Vector3 mouse = Input_get_mousePosition(nullptr, nullptr);
    const int32_t count = Camera_get_allCamerasCount(nullptr, nullptr);
    // The array is reused while the number of cameras stays the same, which avoids an allocation
    // on each run.
    if (s->m_Cameras == nullptr || zarvik_array_length32(s->m_Cameras) != count)
    {
        ZarvikClass* cameraClass = EngineClass("Camera");
        s->m_Cameras = zarvik_array_new(cameraClass != nullptr ? cameraClass : Behaviour::zarvik_class,
                                        static_cast<uintptr_t>(count < 0 ? 0 : count));
    }
    Camera_GetAllCameras(nullptr, s->m_Cameras, nullptr);
    // Cleared on every run, because a camera that is skipped or hits nothing may leave its slots
    // unwritten.
    for (int i = 0; i < kMouseHitSlots; ++i)
        Slot(s->m_CurrentHit, i) = HitInfo{};
    // With the flag set the slots stay empty, so the hovered object gets its OnMouseExit below.
    if (!s->s_MouseUsed)
    {
        ZarvikClass* guiLayerClass = EngineClass("GUILayer");
        ZarvikArray* cameras = s->m_Cameras;
        for (int32_t i = 0; i < zarvik_array_length32(cameras); ++i)
            HitTestCamera(s, zarvik::ArrayAt<Camera*>(cameras, i), mouse, skipRTCameras, guiLayerClass);
    }
    // Runs even without hit tests, so exit, drag and up messages still reach the objects stored
    // earlier.
    for (int i = 0; i < kMouseHitSlots; ++i)
        SendHitEvents(s, i, Slot(s->m_CurrentHit, i));
    s->s_MouseUsed = false;
}

void RegisterMouseEvents(ZarvikImage* image)
{
    RegisterHitInfo(image);
    // SendMouseEvents_Statics and the static constructor read this pointer, so registration comes
    // before either is used.
    g_SendMouseEvents = DeclareSendMouseEventsClass(image);
}
}
