// Geometry drawn right away with whatever pass is set on the current device:
// one sub-mesh, geometry under a matrix, geometry whose data is only in CPU
// memory, and procedural geometry without vertex buffers. Geometry comes as
// the buffers, channel layout and ranges a mesh hands over (BatchGeometry);
// the calls that take a mesh live with the mesh.
#pragma once

#include <functional>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/Base/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Base/ShaderChannels.h"

struct BatchGeometry;
class GfxDevice;

// One sub-mesh (clamped to the last); nothing without a vertex buffer or
// for an empty range.
void DrawGeometryRaw(const ChannelAssigns& channels, const BatchGeometry& mesh, int subMeshIndex);
// Runs drawSubMesh for each sub-mesh of a mesh of subMeshCount (at least
// one) for -1, else for the one index, with the matrix as world matrix and,
// when there is a current camera (CameraViewHooks), its world-to-camera
// matrix as view matrix; the view and world matrices are restored
// afterwards.
void DrawSubMeshesUnderMatrix(const Matrix4x4f& matrix, int transformType, int subMeshCount, int subMeshIndex,
                              const std::function<void(int)>& drawSubMesh);
// Under a matrix, every sub-mesh for -1 (DrawSubMeshesUnderMatrix).
void DrawGeometryNow(const ChannelAssigns& channels, const BatchGeometry& mesh, const Matrix4x4f& matrix,
                     int transformType, int subMeshIndex);
// The renderers (0 and 18) that draw CPU-only mesh data through the
// dynamic vertex buffer.
bool DrawsCPUGeometryThroughDynamicVBO(const GfxDevice& device);
// CPU-only mesh data: through the dynamic vertex buffer on those renderers,
// else sub-mesh 0 as DrawGeometryRaw.
void DrawCPUGeometry(const ChannelAssigns& channels, const BatchGeometry& mesh, uint32_t channelMask);

void DrawProcedural(int topology, int vertexCount, int instanceCount);
void DrawProceduralIndirect(int topology, ComputeBufferID buffer, uint32_t argumentOffset);
