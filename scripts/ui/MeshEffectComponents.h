// The managed mesh effects' engine side: a Shadow, Outline or
// PositionAsUV1 component keeps its logic object in its m_Peer, made on
// first use and bound to the component's stored fields; its graphic is the
// Graphic on the same game object, looked up once and cached in
// m_Graphic. A graphic's mesh update asks its game object for these, and
// for the script components beside them that modify meshes too.
#pragma once

#include <memory>
#include <vector>

#include "scripts/ui/MeshEffects.h"
#include "scripts/ui/UIObjects.h"

namespace KovexEngine::UI
{
// The component's logic object, made on first use; null for a component
// whose native object is gone.
MeshEffect* MeshEffectOf(MeshEffectObject* component);

// A component of a script's own that modifies meshes (IMeshModifier),
// called through the interface: the helper form over a managed helper lent
// the native one, the mesh form over the graphics' shared script mesh.
class ScriptMeshModifier final : public MeshEffect
{
public:
    ZarvikObject* component = nullptr;
    void ModifyMesh(VertexHelper& vh) override;
    void ModifyMesh(MeshStreams& mesh) override;
};

// One graphic's script modifiers, kept from one mesh update to the next.
using ScriptMeshModifiers = std::vector<std::unique_ptr<ScriptMeshModifier>>;

// Appends every component of the graphic's game object that implements
// IMeshModifier, in component order. A Shadow, Outline or PositionAsUV1
// whose class keeps the built-in helper form runs its logic object, with
// its active-and-enabled state as the engine has it now; any other is
// called as a script, through one of scripts' entries (reused).
void FindMeshModifiers(GraphicObject* graphic, ScriptMeshModifiers& scripts, std::vector<MeshEffect*>& into);
}
