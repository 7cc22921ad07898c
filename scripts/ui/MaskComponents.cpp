/*
 * Ties the two mask components to logic objects kept in m_Peer. Enabling binds the logic object if
 * there is none yet and switches it on, disabling switches it off but keeps it for the next
 * enable, and destroying switches it off and deletes it. MaskOf and RectClipMaskOf use the same
 * binding, so a property set before the first enable may already make the object, still disabled.
 * The raycast filter needs no link to any one mask, as it walks the node tree at each test.
 */
#include "scripts/ui/MaskComponents.h"

#include <memory>

#include "scripts/engine/Behaviour.h"
#include "scripts/engine/Camera.h"
#include "scripts/engine/Canvas.h"
#include "scripts/engine/EngineClasses.h"
#include "scripts/engine/RectTransform.h"
#include "scripts/ui/CanvasUpdateRegistry.h"
#include "scripts/ui/EngineMaskTree.h"
#include "scripts/ui/EngineRectNodes.h"
#include "scripts/ui/EngineScene.h"
#include "scripts/ui/EventCamera.h"
#include "scripts/ui/GraphicComponents.h"

namespace KovexEngine::UI
{
namespace
{
// The engine's rect test of a screen point, seen through the raycaster's
// event camera (none: the screen).
std::function<bool(Vector2, const EventCamera*)> RectContainsScreenPoint(Behaviour* component)
{
    // The component is held as a plain pointer, so each call checks that it is still alive. A
    // component that is gone, or one without a rect, refuses no point.
    return [component](Vector2 point, const EventCamera* eventCamera)
    {
        if (!Alive(component))
            return true;
        RectTransform* rect = RectTransformOf(Component_get_transform(component, nullptr));
        if (rect == nullptr)
            return true;
        return RectTransformUtility_RectangleContainsScreenPoint(nullptr, rect, point, EngineCameraOf(eventCamera),
                                                                 nullptr);
    };
}

// The rect masks clip against the engine's rects as they are now.
void UpdateBoundClipSources()
{
    // The sync comes first; otherwise the clip sources would work with the rects and parents of
    // the previous sync.
    SyncMaskTree();
    ClipSourceRegistry::UpdateAll();
}

// Made first, the registry then takes the hook that reads the tree, which
// also keeps the tree's parents as the engine's for the stencil masks.
void UseBoundClipSources()
{
    ClipSourceRegistry::instance();
    CanvasUpdateRegistry::instance().clipSourcesUpdateAll = &UpdateBoundClipSources;
}

// The stored pointer is a UIComponent pointer turned into void. It has to go back through that
// same type, since Mask has several bases and a direct cast from void to the logic type could give
// a wrong address.
template <class Logic>
Logic* MaskPeerOf(void* peer)
{
    return static_cast<Logic*>(static_cast<UIComponent*>(peer));
}

// Made disabled on its object's node: the engine's enable hook enables it.
template <class Logic, class Stored>
Logic* BindMaskPeer(Stored* component)
{
    if (component == nullptr || !Alive(component))
        return nullptr;
    // One component keeps one logic object: later calls return the stored one, so binding can be
    // repeated freely.
    if (component->m_Peer != nullptr)
        return MaskPeerOf<Logic>(component->m_Peer);
    // With no node yet, m_Peer stays null and the next call tries again.
    RectNode* node = MaskNodeOf(component);
    if (node == nullptr)
        return nullptr;
    auto* logic = new Logic();
    logic->enabled = false;
    logic->containsScreenPoint = RectContainsScreenPoint(component);
    node->AddComponent(*logic);
    // Stored as the base type that MaskPeerOf casts from; storing the logic pointer itself would
    // break that cast.
    component->m_Peer = static_cast<UIComponent*>(logic);
    return logic;
}

template <class Logic, class Stored>
void EnableMaskPeer(Stored* self)
{
    if (Logic* logic = BindMaskPeer<Logic>(self))
        logic->SetEnabled(true);
}

template <class Logic, class Stored>
void DisableMaskPeer(Stored* self)
{
    // Works on the stored object only, so disabling a component that was never bound makes
    // nothing.
    if (self->m_Peer != nullptr)
        MaskPeerOf<Logic>(self->m_Peer)->SetEnabled(false);
}

template <class Logic, class Stored>
void DestroyMaskPeer(Stored* self)
{
    if (self->m_Peer == nullptr)
        return;
    // Switching off comes first, while the object is whole and its disable work can still reach
    // the node. Clearing m_Peer after the delete makes a second destroy return early.
    Logic* logic = MaskPeerOf<Logic>(self->m_Peer);
    logic->SetEnabled(false);
    logic->alive = false;
    delete logic;
    self->m_Peer = nullptr;
}

void Mask_OnEnable(MaskObject* self, const ZarvikMethod*)
{
    UseBoundClipSources();
    // The graphic the mask draws through sits on the node before the mask
    // looks for it.
    GraphicOf(Component_GetComponentT<GraphicObject>(self));
    if (Mask* mask = MaskOf(self))
    {
        mask->gameObjectForLog = [self]() -> Object*
        { return Alive(self) ? Component_get_gameObject(self, nullptr) : nullptr; };
        // The stored flag is passed on before the mask is enabled, so the first write material
        // already has the right colour mask.
        mask->set_drawMaskGraphic(self->m_DrawMaskGraphic);
        mask->SetEnabled(true);
    }
}

void Mask_OnDisable(MaskObject* self, const ZarvikMethod*)
{
    DisableMaskPeer<Mask>(self);
}

void Mask_OnDestroy(MaskObject* self, const ZarvikMethod*)
{
    DestroyMaskPeer<Mask>(self);
}

void RectClipMask_OnEnable(RectClipMaskObject* self, const ZarvikMethod*)
{
    UseBoundClipSources();
    EnableMaskPeer<RectClipMask>(self);
}

// Moved, or a canvas above changed: the masks above it are looked for
// again.
void RectClipMask_OnTransformParentChanged(RectClipMaskObject* self, const ZarvikMethod*)
{
    // Without a logic object there is nothing in the mask tree to update; the first enable will
    // bind it.
    if (self->m_Peer == nullptr)
        return;
    // The tree takes over the engine's new parents before the logic object walks up them; in the
    // other order it would find the masks of its old place.
    SyncMaskTree();
    MaskPeerOf<RectClipMask>(self->m_Peer)->OnTransformParentChanged();
}

void RectClipMask_OnDisable(RectClipMaskObject* self, const ZarvikMethod*)
{
    DisableMaskPeer<RectClipMask>(self);
}

void RectClipMask_OnDestroy(RectClipMaskObject* self, const ZarvikMethod*)
{
    DestroyMaskPeer<RectClipMask>(self);
}
}

Mask* MaskOf(MaskObject* component)
{
    return BindMaskPeer<Mask>(component);
}

RectClipMask* RectClipMaskOf(RectClipMaskObject* component)
{
    return BindMaskPeer<RectClipMask>(component);
}

void SetDrawMaskGraphic(MaskObject* component, bool value)
{
    if (component == nullptr)
        return;
    // The field is written even when no logic object can be made, so a later enable picks the
    // value up.
    component->m_DrawMaskGraphic = value;
    if (Mask* mask = MaskOf(component))
        mask->set_drawMaskGraphic(value);
}

RaycastFilter MaskRaycastFilter(const UIComponent& graphic)
{
    RaycastFilter filter;
    // The graphic is captured by reference, so the filter must not be called after the graphic is
    // gone.
    filter.isRaycastLocationValid = [&graphic](Vector2 point, const EventCamera* eventCamera)
    {
        PooledList<Mask*> masks;
        PooledList<RectClipMask*> clips;
        // The walk starts at the graphic's own node and goes on to the top of the tree, past any
        // canvas. The first mask that refuses the point ends it, and a graphic without a node is
        // never refused.
        for (RectNode* at = graphic.node(); at != nullptr; at = at->parent())
        {
            at->GetComponents(*masks);
            for (Mask* mask : *masks)
                if (!mask->IsRaycastLocationValid(point, eventCamera))
                    return false;
            at->GetComponents(*clips);
            for (RectClipMask* clip : *clips)
                if (!clip->IsRaycastLocationValid(point, eventCamera))
                    return false;
        }
        return true;
    };
    return filter;
}

#include "scripts/ui/Mask.bindings.inc"
#include "scripts/ui/RectClipMask.bindings.inc"
}
