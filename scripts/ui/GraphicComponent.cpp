/*
 * Feeds a graphic's host from its game object and forwards enabling and disabling, setting the
 * host's state first because the graphic reads it during those calls.
 */
#include "scripts/ui/GraphicComponent.h"

namespace KovexEngine::UI
{
GraphicComponent::GraphicComponent(UIGameObject& gameObject, Graphic& graphic)
    : SceneComponent(gameObject), m_Graphic(&graphic)
{
    graphic.host.gameObject = &gameObject;
    // Dirty marks made before OnEnable are therefore dropped.
    graphic.host.activeAndEnabled = false;
}

CanvasView* GraphicComponent::FindCanvas(const UIGameObject& gameObject)
{
    for (const UIGameObject* at = &gameObject; at != nullptr; at = at->parent())
        if (CanvasView* canvas = at->GetComponent<CanvasView>())
            return canvas;
    return nullptr;
}

void GraphicComponent::OnEnable()
{
    Graphic& g = *m_Graphic;
    if (g.host.canvas.canvas == nullptr)
        if (CanvasView* canvas = FindCanvas(gameObject()))
            g.host.canvas = canvas->key();
    if (gameObject().hasRect)
        g.host.rect = gameObject().rect;
    // Must precede g.OnEnable, whose SetAllDirty does nothing on an inactive graphic.
    g.host.activeAndEnabled = true;
    g.host.alive = true;
    g.OnEnable();
}

void GraphicComponent::OnDisable()
{
    m_Graphic->host.activeAndEnabled = false;
    m_Graphic->OnDisable();
    // A plain disable leaves alive set.
    if (IsDestroyed())
        m_Graphic->host.alive = false;
}
}
