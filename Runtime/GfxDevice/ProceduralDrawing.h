// Geometry drawn right away with whatever pass is set on the current device:
// one sub-mesh, a mesh under a matrix, a mesh whose data is only in CPU
// memory, and procedural geometry without vertex buffers. Meshes are seen
// through their draw view (BatchMesh), as the batching code sees them.
#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/Base/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Base/ShaderChannels.h"

struct BatchMesh;

// One sub-mesh (clamped to the last); nothing without a vertex buffer or
// for an empty range.
void DrawMeshRaw(const ChannelAssigns& channels, const BatchMesh& mesh, int subMeshIndex);
// Under a matrix, every sub-mesh for -1; the view and world matrices are
// restored afterwards. cameraView, when given, is the current camera's
// world-to-camera matrix.
void DrawMeshNow(const ChannelAssigns& channels, const BatchMesh& mesh, const Matrix4x4f& matrix, int transformType,
                 int subMeshIndex, const Matrix4x4f* cameraView = nullptr);
// CPU-only mesh data: through the dynamic vertex buffer on the renderers
// that need it (0 and 18), else sub-mesh 0 as DrawMeshRaw.
void DrawCPUMesh(const ChannelAssigns& channels, const BatchMesh& mesh, uint32_t channelMask);

void DrawProcedural(int topology, int vertexCount, int instanceCount);
void DrawProceduralIndirect(int topology, ComputeBufferID buffer, uint32_t argumentOffset);
