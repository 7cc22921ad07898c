// A canvas's draws: the element records turned into a few batches a frame.
// Each element and draw entry becomes a render instruction; a depth order
// lets elements that do not overlap and share material and texture share
// draws; runs of instructions become batches with one property sheet each;
// and one vertex buffer (60-byte vertices) and one 16-bit index buffer per
// canvas are filled (off the main thread for a large canvas).
//
// A large build runs as chained jobs: instruction jobs over ranges of
// records, a combine, the sort, the geometry-item job (into the canvas's
// fence) and the device's geometry job that writes the buffers; a small one
// (or one without a job queue) runs the same stages at once on the calling
// thread. Every reader first waits (Wait).
#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/UI/CanvasRenderData.h"

class ShaderPropertySheet;
class VertexBuffer;
class IndexBuffer;
class VertexDeclaration;

namespace UI
{
constexpr uint32_t kCanvasVertexStride = 60;
// Position, normal, colour, both texture coordinates and tangent.
constexpr uint32_t kCanvasVertexChannels = 159;
constexpr uint32_t kMaxCanvasBatchVertices = 65535;
// A build of fewer records runs at once on the calling thread, the buffers
// written there too: handed to a worker and waited for in the same frame
// it only adds the hand-overs and a cold cache.
constexpr int kMinimumCanvasRecordsForWorkers = 4096;

struct CanvasBatchGroup
{
    int32_t isNestedCanvas = 0; // non-zero: the place of one nested canvas
    int32_t material = 0;
    int32_t firstBatch = 0;
    int32_t batchCount = 0;
};

struct CanvasBatch
{
    ShaderPropertySheet* sheet = nullptr; // counted, kept across builds
    DrawBuffersRange range;
};

struct RenderInstruction
{
    int32_t material = 0;
    TextureID texture = 0;
    SharedMeshData* meshData = nullptr;
    SubMesh subMesh;
    int32_t index = 0;
    int32_t record = -1; // the record's place in the build's records
    Matrix4x4f matrix;
    Vector4f rectMin4, rectMax4;
    CanvasBounds canvasBounds;
    ColorRGBAf color;
    float groupAlpha = 1.0f;
    Rectf clipRect;
    uint8_t textureIsAlphaOnly = 0;
    uint8_t clipEnabled = 0;
    uint8_t isNestedCanvas = 0;
    uint8_t isFlat = 1;
    uint8_t cull = 0;
    uint8_t valid = 0;
};

struct GeometryItem
{
    SharedMeshData* meshData = nullptr;
    int32_t firstVertex = 0;
    int32_t vertexCount = 0;
    int32_t firstIndexByte = 0;
    int32_t indexCount = 0;
    Matrix4x4f matrix;
    ColorRGBAf colorMultiplier;
    int32_t baseVertex = 0;
    uint8_t hasGeometry = 0;
    // The record it came from, and where its vertices and indices start in
    // the canvas buffers.
    int32_t record = -1;
    uint32_t vertexAt = 0;
    uint32_t indexAt = 0;
};

// What places one instruction in the draw order: its rectangle (bounds and
// overlap vectors), what decides whether it shares a draw, and its sort
// key; compared as bytes (no padding).
struct SortInput
{
    float rect[16] = {}; // bounds min x, y, max x, y; rectMin4; rectMax4; clip rect
    int32_t material = 0;
    TextureID texture = 0;
    uint8_t textureIsAlphaOnly = 0;
    uint8_t clipEnabled = 0;
    uint8_t isNestedCanvas = 0;
    uint8_t isFlat = 0;
};
static_assert(sizeof(SortInput) == 76, "sort inputs are compared as bytes");

// The last sort's inputs and the order it gave (instruction indices in draw
// order): a build whose instructions sort alike takes that order again.
struct SortMemo
{
    dynamic_array<SortInput> inputs{MemLabel::DynamicArray};
    dynamic_array<int32_t> order{MemLabel::DynamicArray};
    bool inOrder = false; // the order is the instructions' own
};

// What the last build was made of; `written` only when every one of its
// items went into the buffers, which a rewrite of changed meshes needs.
struct CanvasBuildBasis
{
    bool written = false;
    int recordCount = 0;
    uint32_t vertexTotal = 0, indexTotal = 0;
    bool screenSpace = false;
    bool linear = false;
    float canvasAlpha = 0;
};

struct CanvasBatchData
{
    dynamic_array<CanvasBatchGroup> groups{MemLabel::DynamicArray};
    dynamic_array<CanvasBatch> batches{MemLabel::DynamicArray};
    int usedBatches = 0;
    CanvasBounds bounds;
    VertexBuffer* vertexBuffer = nullptr;
    IndexBuffer* indexBuffer = nullptr;
    uint32_t vertexBufferBytes = 0;
    uint32_t indexBufferBytes = 0;
    uint32_t vertexStride = 0;
    VertexDeclaration* vertexDeclaration = nullptr;
    JobFence fence;
    uint32_t geometryJobHandle = 0;
    // The build's working memory, kept across builds and only grown: the
    // instruction jobs' output, the sorted instructions, the geometry items
    // (kept after the build, their mesh references released, as the place
    // of every element's geometry).
    dynamic_array<RenderInstruction> instructionPool{MemLabel::DynamicArray};
    dynamic_array<RenderInstruction> sortedPool{MemLabel::DynamicArray};
    dynamic_array<GeometryItem> itemPool{MemLabel::DynamicArray};
    SortMemo sortMemo;
    CanvasBuildBasis basis;
    // The index buffer's contents as last written: a rewrite uploads only
    // indices that differ from them.
    dynamic_array<uint16_t> writtenIndices{MemLabel::DynamicArray};
    dynamic_array<uint8_t> changedRecords{MemLabel::DynamicArray}; // a rewrite's marks
};

namespace CanvasBatchBuilder
{
// Starts a build of the records; the previous build must be finished.
void Build(CanvasBatchData& data, const CanvasElementRecord* records, int recordCount, uint32_t vertexTotal,
           uint32_t indexTotal, bool screenSpace, float canvasAlpha);
// Writes again, over the last build's buffers, the vertices (and the
// indices that differ) of the listed records, whose meshes changed without
// changing their sub-mesh ranges, draw counts or bounds: the draw order and
// the batches hold. Answers false, having changed nothing the draws read,
// when the last build cannot be written over (not all written, other
// totals, alpha, space or colour space, a batch's material unloaded, a
// mesh too small for its ranges) or when the change is large enough for
// the build's workers: the caller builds instead.
bool RewriteChangedMeshes(CanvasBatchData& data, const CanvasElementRecord* records, int recordCount,
                          const int32_t* changed, int changedCount, uint32_t vertexTotal, uint32_t indexTotal,
                          bool screenSpace, float canvasAlpha);
void Wait(CanvasBatchData& data);
void Release(CanvasBatchData& data);
} // namespace CanvasBatchBuilder

// The stages of a build, each usable on its own.
//
// Instruction k of a record; true when it is drawn. A valid element
// instruction holds a reference to the mesh data.
bool BuildInstruction(const CanvasElementRecord& record, int k, bool screenSpace, RenderInstruction& out);
// The same, where loadedMaterial is a material already found loaded (or 0):
// its lookup is skipped, and a drawn instruction's material takes its place.
bool BuildInstruction(const CanvasElementRecord& record, int k, bool screenSpace, RenderInstruction& out,
                      int32_t& loadedMaterial);
// The instructions in draw order (depth, then material, texture, index).
// With a memo, instructions that sort exactly as the memo's last ones take
// its order without a sort; otherwise the memo keeps this sort's.
void SortInstructions(const RenderInstruction* instructions, int count, RenderInstruction* sorted,
                      SortMemo* memo = nullptr);
// The draw order alone, into memo.order (and memo.inOrder), taken again
// when the instructions sort as the memo's last ones.
void OrderInstructions(const RenderInstruction* instructions, int count, SortMemo& memo);
// Clip rectangles closer than 1e-6 in every value clip alike.
bool ClipRectsMatch(const Rectf& a, const Rectf& b);
// Whether `above` may share the depth of the overlapped `below`.
bool CanShareDepth(const RenderInstruction& below, const RenderInstruction& above);
// Groups and batches (sheets filled) of the sorted instructions, and their
// geometry items; answers the union of the batched bounds.
CanvasBounds GenerateGeometry(CanvasBatchData& data, const RenderInstruction* sorted, int count, const ColorRGBAf& tint,
                              bool linear, dynamic_array<GeometryItem>& items);
// The canvas vertex layout: 60 bytes.
struct CanvasVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    float uv0[2];
    float uv1[2];
    Vector4f tangent;
};
static_assert(sizeof(CanvasVertex) == 60, "the canvas vertex stride");
// Writes items one at a time: vertices carried into canvas space, indices
// rebased onto the item's batch. The rotation of the last item's matrix is
// kept: elements next to each other mostly share it.
class GeometryItemWriter
{
public:
    explicit GeometryItemWriter(bool linear) : m_Linear(linear) {}
    // Whether the item's vertex and index ranges lie inside the mesh.
    static bool Fits(const GeometryItem& item, const SharedMeshData& mesh);
    // The item's vertices from `out` on; the item must fit the mesh.
    void WriteVertices(const GeometryItem& item, const SharedMeshData& mesh, CanvasVertex* out);
    // The item's indices from `out` on, where its vertices start at
    // `vertexAt`; the item must fit the mesh.
    static void WriteIndices(const GeometryItem& item, const SharedMeshData& mesh, uint64_t vertexAt, uint16_t* out);
    // The same over indices written before; answers whether any differed.
    static bool RewriteIndices(const GeometryItem& item, const SharedMeshData& mesh, uint64_t vertexAt,
                               uint16_t* written);
    // Loads started ahead of an item's write: where the mesh keeps its
    // blocks, then the item's first vertices and indices.
    static void PrefetchRecord(const SharedMeshData* mesh);
    static void PrefetchData(const GeometryItem& item, const SharedMeshData* mesh);

    struct Rotation
    {
        float n[9] = {};
        Vector3f defaultNormal, defaultTangent;
        bool known = false;
        float part[9] = {};
    };

private:
    bool m_Linear;
    Rotation m_Rotation;
};
// Writes the items' vertices and indices; answers false when the mapped
// room is too small (nothing further is written).
bool WriteGeometry(const GeometryItem* items, int count, bool linear, void* vertices, uint32_t vertexBytes,
                   void* indices, uint32_t indexBytes);
float GammaToLinearChannel(float value);
// Registers the batch sheets' property names (on the main thread, before
// any job uses them).
void InitializeCanvasBatchPropertyNames();
} // namespace UI
