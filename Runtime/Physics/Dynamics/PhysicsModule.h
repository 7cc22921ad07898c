// The physics module behind the engine's IPhysics slot: collision meshes
// cooked from a Mesh's triangles (or its points, for a convex hull), kit
// meshes read back from cooked bytes and their release, and what code below
// physics asks of bodies, colliders, contacts, gravity and cloth.
#pragma once

#include <cstdint>
#include <vector>

class Mesh;
class Matrix4x4f;

// Transform types of a cooking matrix.
enum CookingTransformType : int
{
    kCookNoScale = 0,
    kCookUniformScale = 1,
    kCookNonUniformScale = 2,
    kCookOddNegativeScale = 4,
};

// The mesh's welded positions and 16-bit triangle list, and for each vertex
// the welded point it became; false (with its message) when the mesh cannot
// give them.
bool ExtractCollisionData(const Mesh& mesh, std::vector<float>& points, std::vector<uint16_t>& indices,
                          std::vector<uint16_t>* vertexRemap = nullptr);
bool CookMeshData(const Mesh& mesh, bool convex, const Matrix4x4f& matrix, int transformType,
                  std::vector<uint8_t>& out);

void InstallPhysicsModule();
void RemovePhysicsModule();
