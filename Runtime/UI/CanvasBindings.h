// The canvas classes' internal calls are entered through the scripting
// bridge's registrar; these are the ones that convert vertex streams, for
// the tests that call them directly.
#pragma once

#include "Runtime/Objects/ScriptingTypes.h"

namespace UI
{
// True once the calls' registrar is entered (keeps the bindings linked).
bool CanvasInternalCallsEntered();

// Each output list gets the matching member of every UI vertex, in order.
void SplitUIVertexStreamsInternal(ScriptingObjectPtr verts, ScriptingObjectPtr positions, ScriptingObjectPtr colors,
                                  ScriptingObjectPtr uv0S, ScriptingObjectPtr uv1S, ScriptingObjectPtr normals,
                                  ScriptingObjectPtr tangents);
// indices becomes 0, 1, ..., n - 1 for n vertices.
void SplitIndiciesStreamsInternal(ScriptingObjectPtr verts, ScriptingObjectPtr indices);
// One vertex per index, from the element the index names in every channel
// list; an index outside any list raises an argument exception and leaves
// verts as it was.
void CreateUIVertexStreamInternal(ScriptingObjectPtr verts, ScriptingObjectPtr positions, ScriptingObjectPtr colors,
                                  ScriptingObjectPtr uv0S, ScriptingObjectPtr uv1S, ScriptingObjectPtr normals,
                                  ScriptingObjectPtr tangents, ScriptingObjectPtr indices);
} // namespace UI
