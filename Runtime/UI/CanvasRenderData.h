// What a canvas keeps of its elements between frames: one record per
// registered renderer slot (a renderer's main slot, and a "pop" slot drawn
// after its children), the slots that point back at the renderers, and the
// vertex and index totals that size the canvas's buffers. Renderers write
// into the records once per frame; the batch builder reads only the records.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/Base/GfxDeviceTypes.h"
#include "Runtime/Meshes/Mesh.h"

namespace UI
{
// Bounds as minimum and maximum corners; empty is +inf / -inf.
struct CanvasBounds
{
    Vector3f min{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                 std::numeric_limits<float>::infinity()};
    Vector3f max{-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                 -std::numeric_limits<float>::infinity()};

    bool IsEmpty() const { return !(min.x <= max.x && min.y <= max.y && min.z <= max.z); }
    // fmin and fmax (a NaN gives way to the other value), inline.
    static float Min(float a, float b) { return (b < a || a != a) ? b : a; }
    static float Max(float a, float b) { return (b > a || a != a) ? b : a; }
    void Encapsulate(const CanvasBounds& other)
    {
        min = Vector3f(Min(min.x, other.min.x), Min(min.y, other.min.y), Min(min.z, other.min.z));
        max = Vector3f(Max(max.x, other.max.x), Max(max.y, other.max.y), Max(max.z, other.max.z));
    }
};

// The box around the eight corners of local carried through matrix; empty
// stays empty.
// Matrix4x4f::MultiplyPoint3, the same sums in the same order, inline: the
// per-vertex and per-corner loops call it.
inline Vector3f TransformPoint(const Matrix4x4f& matrix, const Vector3f& p)
{
    const float* m = matrix.GetPtr();
    return Vector3f(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                    m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
}
CanvasBounds TransformCanvasBounds(const CanvasBounds& local, const Matrix4x4f& matrix);

constexpr int kMaxCanvasDrawEntries = 8;

struct CanvasRenderData;

// A renderer's link into one canvas's records.
struct CanvasRendererSlot
{
    CanvasRenderData* owner = nullptr;
    int recordIndex = -1;
    int slotIndex = -1;
    int absoluteDepth = -1;

    void Reset() { *this = CanvasRendererSlot(); }
};

struct CanvasElementRecord
{
    int32_t materials[kMaxCanvasDrawEntries] = {};
    SubMesh subMeshes[kMaxCanvasDrawEntries];
    int32_t meshSubMeshCount = 0; // subMeshes from the mesh; the rest are default
    int32_t drawCount = 0;
    TextureID texture = 0;
    SharedMeshData* meshData = nullptr; // one counted reference
    int32_t recordIndex = 0;
    Matrix4x4f matrix; // element space to canvas space
    CanvasBounds localBounds;
    CanvasBounds canvasBounds;
    // (minX, minY, -maxX, -maxY) and (maxX, maxY, -minX, -minY): one
    // four-lane compare tells whether two rectangles overlap.
    Vector4f rectMin4{0, 0, 0, 0};
    Vector4f rectMax4{0, 0, 0, 0};
    ColorRGBAf color{1, 1, 1, 1};
    float groupAlpha = 1.0f;
    Rectf clipRect;
    uint8_t textureIsAlphaOnly = 0;
    uint8_t clipEnabled = 0;
    uint8_t isNestedCanvas = 0;
    uint8_t isFlat = 1;
    uint8_t cull = 0;

    // canvasBounds from localBounds and matrix, the rect vectors and the
    // flatness test (both z within 0.001 of the canvas plane).
    void UpdateCanvasBounds();
    void ReleaseMesh();
};

enum CanvasRenderDataFlags : uint16_t
{
    kCanvasRebuildBatches = 1 << 1,
    kCanvasRebuildHierarchy = 1 << 2,
    // Only meshes changed in place (the records in meshesChangedInPlace):
    // the last build's order and batches hold, its vertices are rewritten.
    kCanvasRewriteMeshes = 1 << 3,
};

struct CanvasRenderData
{
    Matrix4x4f worldToCanvas;
    dynamic_array<CanvasRendererSlot*> slots{MemLabel::DynamicArray};
    dynamic_array<CanvasElementRecord> records{MemLabel::DynamicArray};
    uint32_t vertexTotal = 0;
    uint32_t indexTotal = 0;
    uint16_t flags = 0;
    // Records whose mesh data changed since the last build with the same
    // sub-mesh ranges and bounds (a record may be listed more than once).
    dynamic_array<int32_t> meshesChangedInPlace{MemLabel::DynamicArray};

    void SetFlags(uint16_t bits) { flags = uint16_t(flags | bits); }
    bool HasFlags(uint16_t bits) const { return (flags & bits) != 0; }
    void ClearFlags(uint16_t bits) { flags = uint16_t(flags & ~bits); }
    // Every slot linked here reset, every mesh reference released, counts
    // and totals zero; the arrays keep their memory.
    void Clear();

    CanvasRenderData() = default;
    CanvasRenderData(const CanvasRenderData&) = delete;
    CanvasRenderData& operator=(const CanvasRenderData&) = delete;
    ~CanvasRenderData() { Clear(); }
};
} // namespace UI
