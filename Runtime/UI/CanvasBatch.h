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
    // instruction jobs' output, the sorted instructions, the geometry items.
    dynamic_array<RenderInstruction> instructionPool{MemLabel::DynamicArray};
    dynamic_array<RenderInstruction> sortedPool{MemLabel::DynamicArray};
    dynamic_array<GeometryItem> itemPool{MemLabel::DynamicArray};
    SortMemo sortMemo;
};

namespace CanvasBatchBuilder
{
// Starts a build of the records; the previous build must be finished.
void Build(CanvasBatchData& data, const CanvasElementRecord* records, int recordCount, uint32_t vertexTotal,
           uint32_t indexTotal, bool screenSpace, float canvasAlpha);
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
// Writes the items' vertices and indices; answers false when the mapped
// room is too small (nothing further is written).
bool WriteGeometry(const GeometryItem* items, int count, bool linear, void* vertices, uint32_t vertexBytes,
                   void* indices, uint32_t indexBytes);
float GammaToLinearChannel(float value);
// Registers the batch sheets' property names (on the main thread, before
// any job uses them).
void InitializeCanvasBatchPropertyNames();
} // namespace UI
