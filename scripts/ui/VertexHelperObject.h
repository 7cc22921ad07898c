// The managed VertexHelper's native helper, for the mesh effects' bodies.
#pragma once

#include "scripts/ui/UIObjects.h"
#include "scripts/ui/VertexHelper.h"

namespace KovexEngine::UI
{
// NullReferenceException for a null or disposed helper.
VertexHelper& NativeVertexHelper(VertexHelperObject* self);
}
