// The two skybox meshes as device vertex buffers made on first use: a unit
// cube drawn face by face for six-sided skies, and a unit sphere, finer near
// the horizon, for every other sky.
#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"

class GfxDevice;
class VertexBuffer;
class VertexDeclaration;

struct SkyboxCubeVertex
{
    Vector3f position;
    uint32_t color;
    Vector2f uv;
};
static_assert(sizeof(SkyboxCubeVertex) == 24, "cube vertices are 24 bytes");

struct SkyboxSphereVertex
{
    Vector3f position;
    uint32_t color;
    Vector3f uv;
};
static_assert(sizeof(SkyboxSphereVertex) == 28, "sphere vertices are 28 bytes");

const int kSkyboxCubeVertexCount = 36;
// Channels of both formats: position, colour, texture coordinate 0.
const uint32_t kSkyboxChannels = 13;

// Faces +z, -z, +x, -x, +y, -y, six vertices each.
const SkyboxCubeVertex* GetSkyboxCubeVertices();
// Built once.
const dynamic_array<SkyboxSphereVertex>& GetSkyboxSphereVertices();
int GetSkyboxSphereVertexCount();

VertexBuffer* SkyboxCubeVertexBuffer(GfxDevice& device);
VertexBuffer* SkyboxSphereVertexBuffer(GfxDevice& device);
VertexDeclaration* SkyboxCubeVertexDeclaration(GfxDevice& device);
VertexDeclaration* SkyboxSphereVertexDeclaration(GfxDevice& device);
// Without a device nothing happens and the buffers are kept.
void ReleaseSkyboxMeshes();
