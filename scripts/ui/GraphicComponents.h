// The managed graphic components' engine side: an Image, RawImage or Text
// component keeps its logic object in its m_Peer, made when the engine
// first enables it, with the host filled from the engine: the component's
// rect transform (rect, pivot, depth), its CanvasRenderer (added when
// missing), the nearest Canvas above it (and its scale factor, for a
// text), the material's main texture and the sprite's data. A text lays
// its string out with the engine assembly's text generator and its font.
// The engine's hooks (enable, disable, destroy, rect and hierarchy
// changes, animation) reach the logic object.
#pragma once

#include <memory>

#include "platform/zarvik/ClassDef.h"
#include "scripts/ui/CanvasBinding.h"
#include "scripts/ui/Image.h"
#include "scripts/ui/RawImage.h"

namespace KovexEngine::UI
{
// What a bound component's m_Peer holds.
struct GraphicPeer
{
    std::unique_ptr<Graphic> graphic;
    std::unique_ptr<EngineCanvasRenderer> renderer;
    SpriteData sprite; // the last sprite asked for
};

// The component's logic object, made on first use; null for a component
// of another class or whose native object is gone.
Graphic* GraphicOf(GraphicObject* component);
}
