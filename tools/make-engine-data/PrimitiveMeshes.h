// The built-in meshes of the primitives scripts create that nothing else
// ships: "Quad.fbx", a 1 x 1 square in the x-y plane centred on the origin,
// facing -z (towards a camera looking down +z), texture coordinates 0..1
// from its lower left corner.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class Object;

// Each at its built-in local ID; nothing when the mesh class is not registered.
void MakePrimitiveMeshes(std::vector<std::pair<int64_t, Object*>>& out);
