// The managed mesh effects' engine side: a Shadow, Outline or
// PositionAsUV1 component keeps its logic object in its m_Peer, made on
// first use and bound to the component's stored fields; its graphic is the
// Graphic on the same game object, looked up once and cached in
// m_Graphic. A graphic's mesh update asks its game object for these.
#pragma once

#include <vector>

#include "scripts/ui/MeshEffects.h"
#include "scripts/ui/UIObjects.h"

namespace KovexEngine::UI
{
// The component's logic object, made on first use; null for a component
// whose native object is gone.
MeshEffect* MeshEffectOf(MeshEffectObject* component);

// Appends the mesh effects of the graphic's game object, in component
// order, each with its active-and-enabled state as the engine has it now.
void FindMeshModifiers(GraphicObject* graphic, std::vector<MeshEffect*>& into);
}
