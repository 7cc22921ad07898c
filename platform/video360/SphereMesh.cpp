/*
 * Builds the sphere as a grid of vertices, row by row from the top pole down, then joins
 * neighbouring rows with two triangles a cell.
 */
#include "platform/video360/SphereMesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

SphereMesh SphereMesh::make(float radius, int slices, int stacks) {
    // 255 slices and stacks give 256 * 256 = 65536 vertices, whose last index, 65535, is the
    // largest that 16 bits hold.
    slices = std::clamp(slices, 3, 255);
    stacks = std::clamp(stacks, 2, 255);
    SphereMesh mesh;
    const int columns = slices + 1;
    mesh.vertices.reserve(static_cast<std::size_t>(columns) * (stacks + 1) * kFloatsPerVertex);
    for (int row = 0; row <= stacks; ++row) {
        const double v = static_cast<double>(row) / stacks;
        const double latitude = (0.5 - v) * std::numbers::pi;
        for (int column = 0; column <= slices; ++column) {
            const double u = static_cast<double>(column) / slices;
            const double longitude = (u - 0.5) * 2 * std::numbers::pi;
            mesh.vertices.insert(mesh.vertices.end(),
                                 {static_cast<float>(radius * std::sin(longitude) * std::cos(latitude)),
                                  static_cast<float>(radius * std::sin(latitude)),
                                  static_cast<float>(-radius * std::cos(longitude) * std::cos(latitude)),
                                  static_cast<float>(u), static_cast<float>(v)});
        }
    }
    for (int row = 0; row < stacks; ++row) {
        for (int column = 0; column < slices; ++column) {
            // a is the cell's upper left corner and b the one below it. With 72 slices a row has
            // 73 vertices, so the first cell is 0, 73, 1 and 1, 73, 74.
            const auto a = static_cast<std::uint16_t>(row * columns + column);
            const auto b = static_cast<std::uint16_t>(a + columns);
            mesh.indices.insert(mesh.indices.end(),
                                {a, b, static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(a + 1), b,
                                 static_cast<std::uint16_t>(b + 1)});
        }
    }
    return mesh;
}
