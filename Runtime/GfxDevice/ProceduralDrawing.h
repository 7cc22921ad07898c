// Geometry drawn right away with whatever pass is set on the current device:
// procedural geometry without vertex buffers.
#pragma once

#include "Runtime/GfxDevice/Base/GfxDeviceTypes.h"

void DrawProcedural(int topology, int vertexCount, int instanceCount);
void DrawProceduralIndirect(int topology, ComputeBufferID buffer, uint32_t argumentOffset);
