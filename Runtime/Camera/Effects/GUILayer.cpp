/*
 * Draws and hit-tests the GUI elements whose instance IDs are held in one global registry.
 * Additions and removals wait in a queue; RenderGUILayer applies them before it draws, while
 * HitTest reads the set as it stands. Both resolve the IDs to objects on every call, pass over
 * those that give no element, and filter the rest by the culling mask of the camera on the same
 * GameObject.
 */
#include "Runtime/Camera/Effects/GUILayer.h"

#include <algorithm>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Player/ScreenManager.h"

namespace
{
GUIElementRegistry* g_GUIElementRegistry = nullptr;

GUIElement* ResolveGUIElement(int32_t instanceID)
{
    // The cast also turns away a live object that is not a GUI element, so callers test for null
    // alone.
    return dynamic_cast<GUIElement*>(PPtrToObject(instanceID));
}

Camera* CameraOf(const GUILayer& layer)
{
    const Kovex::GameObject* gameObject = layer.GetGameObjectPtr();
    return gameObject != nullptr ? dynamic_cast<Camera*>(gameObject->QueryComponentExactClassID(Camera::kClassID))
                                 : nullptr;
}

bool InLayerMask(uint32_t mask, uint32_t layer)
{
    // The range test comes first because shifting a 32-bit value by 32 or more is undefined.
    return layer < 32 && (mask & (1u << layer)) != 0;
}
} // namespace

void GUIElementRegistry::ApplyPending()
{
    // Changes are replayed in the order they were queued, so the last one for an ID decides: add
    // 5, remove 5 leaves it out, and the reverse leaves it in. Adding an ID twice or removing an
    // absent one changes nothing.
    for (const Change& change : m_Pending)
    {
        if (change.add)
            m_Elements.insert(change.instanceID);
        else
            m_Elements.erase(change.instanceID);
    }
    m_Pending.clear();
}

GUIElementRegistry* GetGUIElementRegistry()
{
    return g_GUIElementRegistry;
}

void CreateGUIElementRegistry()
{
    if (g_GUIElementRegistry == nullptr)
        g_GUIElementRegistry = KOVEX_NEW(GUIElementRegistry, MemLabel::Renderer)();
}

void DestroyGUIElementRegistry()
{
    KOVEX_DELETE(g_GUIElementRegistry, MemLabel::Renderer);
    g_GUIElementRegistry = nullptr;
}

template <class TransferFunction>
void GUILayer::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(GUILayer)
INSTANTIATE_OBJECT_TRANSFER(GUILayer)

void GUILayer::RenderGUILayer()
{
    GUIElementRegistry* registry = g_GUIElementRegistry;
    Camera* camera = CameraOf(*this);
    if (registry == nullptr || camera == nullptr)
        return;
    // This precedes the empty test because the first element may so far exist only in the queue.
    registry->ApplyPending();
    if (registry->GetElements().empty())
        return;
    // The set yields IDs in ascending order and the sort below is stable, so elements of equal
    // depth keep that order from frame to frame.
    std::vector<GUIElement*> elements;
    for (int32_t id : registry->GetElements())
        if (GUIElement* element = ResolveGUIElement(id))
            elements.push_back(element);
    // Elements in front are drawn last.
    std::stable_sort(elements.begin(), elements.end(),
                     [](const GUIElement* a, const GUIElement* b)
                     { return a->GetGUIElementDepth() < b->GetGUIElementDepth(); });
    const Rectf rect = camera->GetScreenViewportRect();
    GfxDevice& device = GetGfxDevice();
    // Elements are drawn with sRGB writing off; the previous setting is put back for whatever the
    // camera draws next.
    const bool sRGBWrite = device.GetSRGBWrite();
    device.SetSRGBWrite(false);
    for (GUIElement* element : elements)
        if (InLayerMask(camera->GetCullingMask(), element->GetGUIElementLayer()))
            element->RenderGUIElement(rect);
    device.SetSRGBWrite(sRGBWrite);
}

GUIElement* GUILayer::HitTest(const Vector2f& screenPoint)
{
    GUIElementRegistry* registry = g_GUIElementRegistry;
    Camera* camera = CameraOf(*this);
    if (registry == nullptr || camera == nullptr)
        return nullptr;
    const Vector3f v = camera->ScreenToViewportPoint(Vector3f(screenPoint.x, screenPoint.y, camera->GetNear()));
    // Phrased as a negated "inside" test so that a NaN coordinate is rejected too. The upper
    // bounds are exclusive: 1.0 is already outside.
    if (!(v.x >= 0 && v.x < 1 && v.y >= 0 && v.y < 1))
        return nullptr;
    const ScreenManager& screen = GetScreenManager();
    const float qx = float(screen.GetWidth()) * v.x, qy = float(screen.GetHeight()) * v.y;
    const Rectf rect = camera->GetScreenViewportRect();
    // Layer 2 is never hit.
    const uint32_t mask = camera->GetCullingMask() & ~(1u << 2);
    GUIElement* best = nullptr;
    float bestDepth = 0.0f;
    for (int32_t id : registry->GetElements())
    {
        GUIElement* element = ResolveGUIElement(id);
        if (element == nullptr || !InLayerMask(mask, element->GetGUIElementLayer()))
            continue;
        const Rectf r = element->GetGUIElementScreenRect(rect);
        // The rectangle is half open: with x 100 and width 50 it takes 100 up to just below 150,
        // so two elements side by side do not both claim the shared edge.
        if (!(r.x <= qx && qx < r.x + r.width && r.y <= qy && qy < r.y + r.height))
            continue;
        // The comparison is strict, so among equal depths the element met first, the one with the
        // lowest ID, is kept.
        if (best == nullptr || element->GetGUIElementDepth() > bestDepth)
        {
            best = element;
            bestDepth = element->GetGUIElementDepth();
        }
    }
    return best;
}

void RenderCameraGUILayer(Camera& camera)
{
    Kovex::GameObject* gameObject = camera.GetGameObjectPtr();
    GUILayer* layer = gameObject != nullptr
                          ? dynamic_cast<GUILayer*>(gameObject->QueryComponentExactClassID(GUILayer::kClassID))
                          : nullptr;
    if (layer != nullptr && layer->GetEnabled())
        layer->RenderGUILayer();
}
