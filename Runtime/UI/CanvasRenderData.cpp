/*
 * Works out an element's box in canvas space and ends the mesh references its records hold.
 * UpdateCanvasBounds reads localBounds and matrix, so both must be set first. Clear gives back
 * what ReleaseMesh counts before it empties the arrays, as a record has no destructor that would.
 */
#include "Runtime/UI/CanvasRenderData.h"

#include <cstring>

#include "Runtime/Core/Memory/MemoryMacros.h"

namespace UI
{
CanvasBounds TransformCanvasBounds(const CanvasBounds& local, const Matrix4x4f& matrix)
{
    CanvasBounds out;
    if (local.IsEmpty())
        return out;
    // On an axis where the box has no extent (a flat element's z) half the
    // corners repeat the other half; a repeated point changes no bound.
    auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; };
    // Corner bits 1, 2 and 4 pick the maximum in x, y and z. A flat z gives repeated 4, so corners
    // 4 to 7 are skipped.
    const int repeated = (same(local.min.x, local.max.x) ? 1 : 0) | (same(local.min.y, local.max.y) ? 2 : 0) |
                         (same(local.min.z, local.max.z) ? 4 : 0);
    for (int corner = 0; corner < 8; ++corner)
    {
        if ((corner & repeated) != 0)
            continue;
        const Vector3f p((corner & 1) ? local.max.x : local.min.x, (corner & 2) ? local.max.y : local.min.y,
                         (corner & 4) ? local.max.z : local.min.z);
        CanvasBounds point;
        point.min = point.max = TransformPoint(matrix, p);
        out.Encapsulate(point);
    }
    return out;
}

void CanvasElementRecord::UpdateCanvasBounds()
{
    canvasBounds = TransformCanvasBounds(localBounds, matrix);
    const Vector3f& lo = canvasBounds.min;
    const Vector3f& hi = canvasBounds.max;
    // With x ranges 0..10 and 5..15, 0 <= 15 and -10 <= -5 both hold: they overlap.
    rectMin4 = Vector4f(lo.x, lo.y, -hi.x, -hi.y);
    rectMax4 = Vector4f(hi.x, hi.y, -lo.x, -lo.y);
    isFlat = std::fabs(lo.z) <= 0.001f && std::fabs(hi.z) <= 0.001f ? 1 : 0;
}

void CanvasElementRecord::ReleaseMesh()
{
    if (meshData != nullptr)
        meshData->Release(MemLabel::VertexData);
    meshData = nullptr;
}

void CanvasRenderData::Clear()
{
    // A slot linked to another canvas by now keeps its link.
    for (CanvasRendererSlot* slot : slots)
        if (slot != nullptr && slot->owner == this)
            slot->Reset();
    for (CanvasElementRecord& record : records)
        record.ReleaseMesh();
    slots.clear();
    records.clear();
    meshesChangedInPlace.clear();
    vertexTotal = 0;
    indexTotal = 0;
}
} // namespace UI
