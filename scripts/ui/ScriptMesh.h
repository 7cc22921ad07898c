// A script Mesh as the UI reads and writes it: its vertex streams and the
// triangles of sub-mesh 0, in the vertex helper's stream set.
#pragma once

#include "scripts/engine/EngineClasses.h"
#include "scripts/engine/Rendering.h"
#include "scripts/ui/VertexHelper.h"

namespace KovexEngine::UI
{
// The mesh's vertices, 32-bit colours, first and second UV sets, normals,
// tangents and the indices of sub-mesh 0.
MeshStreams ReadScriptMesh(Mesh* mesh);
// Clears the mesh, then sets every stream, vertices before the triangles
// that index them, and recomputes its bounds.
void WriteScriptMesh(Mesh* mesh, const MeshStreams& streams);
}
