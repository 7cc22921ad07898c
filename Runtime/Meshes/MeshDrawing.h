// A mesh drawn right away with whatever pass is set on the current device,
// and the geometry it hands the device for drawing and batching: its
// buffers (uploaded first when they are stale), its channel layout and the
// ranges of its sub-meshes.
#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/Base/ShaderChannels.h"
#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"

class Mesh;
class SharedMeshData;
class SharedMeshRenderingData;
class VertexData;
struct SubMesh;

// The geometry with the sub-mesh ranges it points into; valid until the
// mesh changes.
struct MeshGeometry
{
    BatchGeometry geometry;
    dynamic_array<BatchSubMesh> subMeshes;
};

// Fills the geometry of a mesh; buffersReady is false when the mesh has no
// buffers on the device (no vertices, or no device).
void GetMeshGeometry(Mesh& mesh, MeshGeometry& out);
// The same from data a render node holds; its buffers count as ready when
// the rendering data has a vertex buffer.
void GetSharedMeshGeometry(const SharedMeshData& data, const SharedMeshRenderingData& rendering, MeshGeometry& out);
void GetVertexBufferData(const VertexData& vertices, BatchVertexData& record);

// The device range of a sub-mesh. Without tessellation quads take their
// triangle-list form, which the device can draw; under a hull or domain
// program quads stay patches and strips take their triangle-list form.
DrawBuffersRange SubMeshDrawRange(const SubMesh& sub, bool tessellation = false);
// One sub-mesh (clamped to the last) with every stream of the mesh and the
// device's constant streams for the channels it lacks, and the vertex
// streams of a second mesh when one is given; a second mesh of fewer
// vertices than the mesh (the draw would read past its buffers) or without
// buffers is left out.
void DrawMeshRaw(const ChannelAssigns& channels, Mesh& mesh, int subMeshIndex, Mesh* additionalStreams = nullptr);
// Under a matrix, every sub-mesh for -1, seen through the current camera's
// view when there is one; the view and world matrices are restored
// afterwards.
void DrawMeshNow(const ChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix, int transformType,
                 int subMeshIndex);
// A mesh whose data is only in CPU memory: through the dynamic vertex
// buffer on the renderers that need it, else sub-mesh 0 as DrawMeshRaw.
void DrawCPUMesh(const ChannelAssigns& channels, Mesh& mesh, uint32_t channelMask);
