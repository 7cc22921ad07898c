// What a loaded mesh goes on to do with its data, for the mesh fuzz
// targets: bounds, triangles, and every channel read out through the
// getters scripts use, so that a layout whose channels reach past their
// vertices is caught where it would be read.
#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Meshes/Mesh.h"

inline void UseLoadedMesh(Mesh& mesh)
{
    mesh.RecalculateBounds();
    dynamic_array<uint32_t> triangles(MemLabel::TempAlloc);
    mesh.GetTriangles(triangles);
    mesh.GetPrimitiveCount();
    // A stored count of vertices without channels takes no bytes; the
    // getters' arrays are the harness's own, so only counts the data can
    // hold are read out.
    const uint32_t count = mesh.GetVertexCount();
    if (count == 0 || count > mesh.GetVertexData().GetDataSize())
        return;
    dynamic_array<Vector3f> vectors(MemLabel::TempAlloc);
    vectors.resize_uninitialized(count);
    mesh.GetVertices(vectors.data());
    mesh.GetNormals(vectors.data());
    dynamic_array<Vector4f> tangents(MemLabel::TempAlloc);
    tangents.resize_uninitialized(count);
    mesh.GetTangents(tangents.data());
    dynamic_array<ColorRGBAf> colors(MemLabel::TempAlloc);
    colors.resize_uninitialized(count);
    mesh.GetColors(colors.data());
    dynamic_array<float> uv(MemLabel::TempAlloc);
    uv.resize_uninitialized(size_t(count) * 4);
    for (int channel = 0; channel < 4; ++channel)
        mesh.GetUv(channel, uv.data(), 4);
}
