// The built-in meshes the deferred lights draw their volumes with: a coarse
// and a fine sphere around the origin that enclose the unit sphere, and a
// pyramid with its apex at the origin and a square base spanning -1..1 in x
// and y at z = 1. Triangles wind outward, as the other built-in meshes do.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/Core/Math/Vector3.h"

class Mesh;
class Object;

struct LightVolumeGeometry
{
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<uint32_t> indices;
};

// subdivisions 0 is the icosahedron; each further level splits every
// triangle in four.
LightVolumeGeometry MakeLightVolumeSphere(int subdivisions);
LightVolumeGeometry MakeLightVolumePyramid();

// "icosahedron.fbx", "icosphere.fbx" and "pyramid.fbx" at their built-in
// local IDs; nothing when the mesh class is not registered.
void MakeLightVolumeMeshes(std::vector<std::pair<int64_t, Object*>>& out);
