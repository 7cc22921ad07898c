// The sphere the 360-degree views draw their video on, seen from inside:
// a grid of latitude and longitude lines whose texture coordinates are the
// equirectangular frame's. Longitude 0 (straight ahead, -z) is the frame's
// middle column and grows to the right (+x); latitude 90 (up, +y) is its
// top row. The seam at longitude 180 has its vertices twice, once with
// u = 0 and once with u = 1.
#pragma once

#include <cstdint>
#include <vector>

struct SphereMesh {
    // x, y, z, u, v per vertex.
    static constexpr int kFloatsPerVertex = 5;
    std::vector<float> vertices;
    std::vector<std::uint16_t> indices;  // triangles

    // slices columns of longitude and stacks rows of latitude; at least 3
    // and 2, and few enough for 16-bit indices.
    static SphereMesh make(float radius, int slices, int stacks);
};
