// From sorted instructions to draws: runs of instructions that share a
// material form a group; inside it, runs that also share texture, clipping
// and the alpha-only flag (and fit 65,535 vertices) form a batch with one
// property sheet. The writer then carries every element's vertices into
// canvas space as 60-byte canvas vertices with their colour multiplied, and
// rebases their 16-bit indices onto the batch's base vertex.
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/UI/CanvasBatch.h"

namespace
{
struct BatchPropertyNames
{
    FastPropertyName mainTex{FastPropertyName::GetID("_MainTex")};
    FastPropertyName textureSampleAdd{FastPropertyName::GetID("_TextureSampleAdd")};
    FastPropertyName useClipRect{FastPropertyName::GetID("_UseClipRect")};
    FastPropertyName clipRect{FastPropertyName::GetID("_ClipRect")};
};

const BatchPropertyNames& PropertyNames()
{
    static const BatchPropertyNames names;
    return names;
}

// Compares with the batch's first instruction, not the previous one, since the sheet is filled
// from the first. The clip rectangle counts only with clipping on, as FillSheet ignores it
// otherwise. First must pass against itself with batchVertices 0, or the loops in GenerateGeometry
// would not advance. A batch of 65,000 vertices takes 535 more but not 536; the 64-bit sum cannot
// wrap.
bool JoinsBatch(const UI::RenderInstruction& first, const UI::RenderInstruction& next, uint32_t batchVertices)
{
    return !next.isNestedCanvas && next.material == first.material && next.clipEnabled == first.clipEnabled &&
           next.texture == first.texture && next.textureIsAlphaOnly == first.textureIsAlphaOnly &&
           (!first.clipEnabled || UI::ClipRectsMatch(first.clipRect, next.clipRect)) &&
           uint64_t(batchVertices) + next.subMesh.vertexCount <= UI::kMaxCanvasBatchVertices;
}

// Batches and their sheets outlive one generation: usedBatches goes back to 0 and the entries are
// used again, so a sheet is allocated only when the pooled ones run out. The reference points into
// data.batches and may dangle after the next call, which can grow the array.
UI::CanvasBatch& NextPooledBatch(UI::CanvasBatchData& data)
{
    if (size_t(data.usedBatches) == data.batches.size())
    {
        UI::CanvasBatch fresh;
        fresh.range.topology = -1;
        fresh.sheet = KOVEX_NEW(ShaderPropertySheet, MemLabel::Shader)(MemLabel::Shader);
        fresh.sheet->Reserve(4);
        data.batches.push_back(fresh);
    }
    return data.batches[size_t(data.usedBatches++)];
}

// Sets all four properties every time, because a pooled sheet may still hold the values of an
// earlier batch.
void FillSheet(ShaderPropertySheet& sheet, const UI::RenderInstruction& first)
{
    const BatchPropertyNames& names = PropertyNames();
    sheet.SetTextureID(names.mainTex, first.texture, 2);
    const float add = first.textureIsAlphaOnly ? 1.0f : 0.0f;
    sheet.SetVector(names.textureSampleAdd, Vector4f(add, add, add, 0), false);
    sheet.SetFloat(names.useClipRect, first.clipEnabled ? 1.0f : 0.0f, false);
    const float inf = std::numeric_limits<float>::infinity();
    const Rectf& r = first.clipRect;
    // The rectangle is passed as its two corners: x 10, y 20, width 100, height 50 becomes (10,
    // 20, 110, 70). Without clipping, the infinite bounds contain every finite point.
    sheet.SetVector(
        names.clipRect,
        first.clipEnabled ? Vector4f(r.x, r.y, r.x + r.width, r.y + r.height) : Vector4f(-inf, -inf, inf, inf), false);
}

// Tint and instruction colour are each converted before they are multiplied, so the result is
// already linear and must not be converted again. Alpha is never converted, and it alone takes the
// group's alpha. In linear mode tint 1 and colour 0.5 give about 0.214; alphas 1 and 0.5 with a
// group alpha of 0.5 give 0.25.
ColorRGBAf ColorMultiplier(const ColorRGBAf& tint8, const UI::RenderInstruction& instruction, bool linear)
{
    auto space = [linear](float v) { return linear ? UI::GammaToLinearChannel(v) : v; };
    const ColorRGBAf& c = instruction.color;
    return ColorRGBAf(space(tint8.r) * space(c.r), space(tint8.g) * space(c.g), space(tint8.b) * space(c.b),
                      tint8.a * c.a * instruction.groupAlpha);
}

// Clamps, then rounds to the nearest byte by adding a half: 0.5 gives 127.5 + 0.5, cut to 128, and
// 1.7 gives 255 instead of wrapping.
uint8_t ToByte(float v)
{
    const float clamped = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    return uint8_t(clamped * 255.0f + 0.5f);
}

// One channel of the source mesh: pointer, stride and format; null when
// the mesh has none.
struct SourceChannel
{
    const uint8_t* at = nullptr;
    uint32_t stride = 0;
    int format = 0;

    // VertexData::GetChannelIterator's sums, inline: the writer asks six
    // times an element.
    SourceChannel(const VertexData& data, int channel, uint32_t firstVertex)
    {
        const ChannelInfo& info = data.GetChannel(channel);
        if (!data.HasChannel(channel) || data.GetDataPtr() == nullptr || info.dimension == 0)
            return;
        const StreamInfo& stream = data.GetStream(info.stream);
        stride = stream.stride;
        // The first vertex is included here, so readers count from 0 within the element. Stream
        // offset 0, channel offset 12, stride 24 and first vertex 10 give byte 0 + 12 + 240 = 252.
        at = data.GetDataPtr() + stream.offset + info.offset + size_t(firstVertex) * stream.stride;
        format = info.format;
        // Floats are accepted for every channel, the byte format for colour alone. Another format
        // counts as a missing channel, and the writer uses its default.
        if (format != kChannelFormatFloat && !(channel == kShaderChannelColor && format == kChannelFormatColor))
            at = nullptr;
    }
    const float* Floats(uint32_t vertex) const { return reinterpret_cast<const float*>(at + size_t(vertex) * stride); }
};

Vector3f Vector3At(const float* f)
{
    return Vector3f(f[0], f[1], f[2]);
}

// The matrix is stored by columns, so (1, 0, 0) yields n[0], n[1], n[2]. There is no translation,
// as the input is a direction and not a point.
Vector3f MultiplyDirection(const float n[9], const Vector3f& v)
{
    return Vector3f(n[0] * v.x + n[3] * v.y + n[6] * v.z, n[1] * v.x + n[4] * v.y + n[7] * v.z,
                    n[2] * v.x + n[5] * v.y + n[8] * v.z);
}

ColorRGBAf ColorOfBytes(const uint8_t* b)
{
    return ColorRGBAf(b[0] / 255.0f, b[1] / 255.0f, b[2] / 255.0f, b[3] / 255.0f);
}

// A source colour as the vertex takes it: to linear space when asked, then
// multiplied.
ColorRGBA32 VertexColor(ColorRGBAf c, const ColorRGBAf& k, bool linear)
{
    // The multiplier comes from ColorMultiplier and is linear already, so only the source colour
    // is converted here.
    if (linear)
        c = ColorRGBAf(UI::GammaToLinearChannel(c.r), UI::GammaToLinearChannel(c.g), UI::GammaToLinearChannel(c.b),
                       c.a);
    return ColorRGBA32(ToByte(c.r * k.r), ToByte(c.g * k.g), ToByte(c.b * k.b), ToByte(c.a * k.a));
}

// The rotation part of an element's matrix, scale removed through the
// first column's length, and what it makes of the default normal and
// tangent; worked out again only when the matrix's 3 x 3 part differs from
// the last one.
void UpdateRotation(UI::GeometryItemWriter::Rotation& rotation, const Matrix4x4f& m)
{
    const float part[9] = {m.Get(0, 0), m.Get(1, 0), m.Get(2, 0), m.Get(0, 1), m.Get(1, 1),
                           m.Get(2, 1), m.Get(0, 2), m.Get(1, 2), m.Get(2, 2)};
    // The comparison is bitwise and leaves translation out, so elements that differ in position
    // alone share one rotation. The known flag covers the first call, when there is no earlier
    // part to compare with.
    if (rotation.known && std::memcmp(part, rotation.part, sizeof(part)) == 0)
        return;
    rotation.known = true;
    std::memcpy(rotation.part, part, sizeof(part));
    float* n = rotation.n;
    std::memcpy(n, part, sizeof(part));
    // One length divides all three columns, so a uniform scale vanishes and a non-uniform one
    // keeps its ratios: scale (2, 4, 2) leaves column lengths 1, 2, 1. A first column of almost no
    // length is left undivided, which avoids a division by zero.
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (length > 1e-6f)
        for (int k = 0; k < 9; ++k)
            n[k] /= length;
    rotation.defaultNormal = MultiplyDirection(n, Vector3f(0, 0, -1));
    rotation.defaultTangent = MultiplyDirection(n, Vector3f(1, 0, 0));
}

void Prefetch(const void* at)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(at);
#else
    (void)at;
#endif
}

// Where the mesh keeps its vertex block and index bytes.
void PrefetchMeshRecords(const SharedMeshData& mesh)
{
    Prefetch(&mesh.m_VertexData);
    Prefetch(&mesh.m_IndexBuffer);
}

// The item's first vertices and indices.
void PrefetchMeshData(const SharedMeshData& mesh, const UI::GeometryItem& item)
{
    // This reads the mesh's vertex record, so it gains most when PrefetchMeshRecords has already
    // asked for that record; otherwise the read itself may wait on memory.
    if (const uint8_t* vertices = mesh.m_VertexData.GetDataPtr())
        Prefetch(vertices + size_t(uint32_t(item.firstVertex)) * mesh.m_VertexData.GetStream(0).stride);
    if (size_t(uint32_t(item.firstIndexByte)) < mesh.m_IndexBuffer.size())
        Prefetch(mesh.m_IndexBuffer.data() + uint32_t(item.firstIndexByte));
}

// What a channel the mesh lacks gives every vertex is worked out once per
// element; so is the colour when the multiplier is white and the space is
// gamma, where each byte comes back as it was (b / 255 * 255, rounded, is
// b for every byte). Each field of the vertices is written in a loop of
// its own, so that no loop asks which channels the mesh has.
void WriteItemVertices(const UI::GeometryItem& item, const SharedMeshData& mesh, bool linear,
                       const UI::GeometryItemWriter::Rotation& rotation, UI::CanvasVertex* out)
{
    const VertexData& data = mesh.m_VertexData;
    const uint32_t first = uint32_t(item.firstVertex);
    const uint32_t count = uint32_t(item.vertexCount);
    const SourceChannel position(data, kShaderChannelVertex, first), normal(data, kShaderChannelNormal, first),
        color(data, kShaderChannelColor, first), uv0(data, kShaderChannelTexCoord0, first),
        uv1(data, kShaderChannelTexCoord1, first), tangent(data, kShaderChannelTangent, first);
    const Matrix4x4f& m = item.matrix;
    const float* n = rotation.n;
    const ColorRGBAf& k = item.colorMultiplier;

    if (position.at != nullptr)
        for (uint32_t j = 0; j < count; ++j)
            out[j].position = UI::TransformPoint(m, Vector3At(position.Floats(j)));
    else
    {
        const Vector3f fixedPosition = UI::TransformPoint(m, Vector3f(0, 0, 0));
        for (uint32_t j = 0; j < count; ++j)
            out[j].position = fixedPosition;
    }

    if (normal.at != nullptr)
        for (uint32_t j = 0; j < count; ++j)
            out[j].normal = MultiplyDirection(n, Vector3At(normal.Floats(j)));
    else
        for (uint32_t j = 0; j < count; ++j)
            out[j].normal = rotation.defaultNormal;

    const bool colorBytes = color.at != nullptr && color.format == kChannelFormatColor;
    const bool bytesKept = colorBytes && !linear && k.r == 1.0f && k.g == 1.0f && k.b == 1.0f && k.a == 1.0f;
    // A mesh without colours counts as white, so its vertices take the multiplier itself, rounded
    // to bytes.
    if (color.at == nullptr)
    {
        const ColorRGBA32 fixedColor = VertexColor(ColorRGBAf(1, 1, 1, 1), k, linear);
        for (uint32_t j = 0; j < count; ++j)
            out[j].color = fixedColor;
    }
    else if (bytesKept)
        for (uint32_t j = 0; j < count; ++j)
            std::memcpy(&out[j].color, color.at + size_t(j) * color.stride, sizeof(ColorRGBA32));
    else if (colorBytes)
        for (uint32_t j = 0; j < count; ++j)
            out[j].color = VertexColor(ColorOfBytes(color.at + size_t(j) * color.stride), k, linear);
    else
        for (uint32_t j = 0; j < count; ++j)
        {
            const float* f = color.Floats(j);
            out[j].color = VertexColor(ColorRGBAf(f[0], f[1], f[2], f[3]), k, linear);
        }

    const float noUV[2] = {0, 0};
    // Both UV sets run through one body: each pair joins a source channel to the vertex field it
    // fills. The size of noUV, two floats, is also the size of the copy from the mesh.
    for (const auto& [channel, field] :
         {std::pair{&uv0, &UI::CanvasVertex::uv0}, std::pair{&uv1, &UI::CanvasVertex::uv1}})
    {
        if (channel->at != nullptr)
            for (uint32_t j = 0; j < count; ++j)
                std::memcpy(out[j].*field, channel->Floats(j), sizeof(noUV));
        else
            for (uint32_t j = 0; j < count; ++j)
                std::memcpy(out[j].*field, noUV, sizeof(noUV));
    }

    // Only x, y and z form a direction and are rotated; w carries the handedness of the tangent
    // frame and is copied through. A mesh without tangents gets -1 there.
    if (tangent.at != nullptr)
        for (uint32_t j = 0; j < count; ++j)
        {
            const float* f = tangent.Floats(j);
            const Vector3f t = MultiplyDirection(n, Vector3f(f[0], f[1], f[2]));
            out[j].tangent = Vector4f(t.x, t.y, t.z, f[3]);
        }
    else
    {
        const Vector4f fixedTangent(rotation.defaultTangent.x, rotation.defaultTangent.y, rotation.defaultTangent.z,
                                    -1);
        for (uint32_t j = 0; j < count; ++j)
            out[j].tangent = fixedTangent;
    }
}
} // namespace

namespace UI
{
// Follows the sRGB curve below 1 and a plain power of 2.2 above it, so values brighter than white
// keep growing: 0.5 gives about 0.214 and 2 about 4.59. The answer for 1 is given directly, so
// white stays exactly 1. Negative values take the straight part.
float GammaToLinearChannel(float value)
{
    if (value <= 0.04045f)
        return value / 12.92f;
    if (value < 1.0f)
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    if (value == 1.0f)
        return 1.0f;
    return std::pow(value, 2.2f);
}

void InitializeCanvasBatchPropertyNames()
{
    PropertyNames();
}

// Walks the sorted instructions once, with one index shared by the loops over groups, batches and
// elements. Places in the vertex and index buffers are handed out here, before any geometry is
// written, so WriteGeometry has to get the items in this order. New items are appended to whatever
// the array already holds.
CanvasBounds GenerateGeometry(CanvasBatchData& data, const RenderInstruction* sorted, int count, const ColorRGBAf& tint,
                              bool linear, dynamic_array<GeometryItem>& items)
{
    data.groups.clear();
    data.usedBatches = 0;
    const ColorRGBAf tint8 = tint.ToColorRGBA32().ToColorRGBAf();
    CanvasBounds bounds;
    uint32_t emittedVertices = 0, emittedIndices = 0;
    int nestedPlaces = 0;
    // The loop header has no increment: each path below has to move i forward itself.
    for (int i = 0; i < count;)
    {
        CanvasBatchGroup group;
        if (sorted[i].isNestedCanvas)
        {
            // Nested canvases count from 1, so the value is non-zero on these groups. They also
            // end a run: equal materials before and after one form separate groups.
            group.isNestedCanvas = ++nestedPlaces;
            data.groups.push_back(group);
            items.emplace_back();
            ++i;
            continue;
        }
        group.material = sorted[i].material;
        group.firstBatch = data.usedBatches;
        while (i < count && !sorted[i].isNestedCanvas && sorted[i].material == group.material)
        {
            const RenderInstruction& first = sorted[i];
            if (first.subMesh.vertexCount > kMaxCanvasBatchVertices)
            {
                // 16-bit indices cannot reach past one batch: such an element
                // is not drawn (and must not stall the loop).
                if (first.meshData != nullptr)
                    first.meshData->Release(MemLabel::VertexData);
                ++i;
                continue;
            }
            CanvasBatch& batch = NextPooledBatch(data);
            FillSheet(*batch.sheet, first);
            batch.range = DrawBuffersRange();
            batch.range.topology = 0;
            batch.range.firstIndex = emittedIndices; // the device counts indices, not bytes
            batch.range.baseVertex = emittedVertices;
            // These restart with each batch, while the emitted totals stand still until it is
            // closed, because its items take their base from them. After a batch of 4 + 4 vertices
            // the next has base 8, and its second item, behind one of 6 vertices, gets vertexAt
            // 14.
            uint32_t batchVertices = 0, batchIndices = 0;
            while (i < count && JoinsBatch(first, sorted[i], batchVertices))
            {
                const RenderInstruction& ins = sorted[i];
                GeometryItem& item = *items.emplace_back();
                // The mesh reference passes from the instruction to the item with no change of
                // count, which is why the oversized path above, making no item, has to release it.
                item.meshData = ins.meshData;
                item.firstVertex = int32_t(ins.subMesh.firstVertex);
                item.vertexCount = int32_t(ins.subMesh.vertexCount);
                item.firstIndexByte = int32_t(ins.subMesh.firstByte);
                item.indexCount = int32_t(ins.subMesh.indexCount);
                item.matrix = ins.matrix;
                item.colorMultiplier = ColorMultiplier(tint8, ins, linear);
                item.baseVertex = int32_t(emittedVertices);
                item.hasGeometry = 1;
                item.record = ins.record;
                item.vertexAt = emittedVertices + batchVertices;
                item.indexAt = emittedIndices + batchIndices;
                batchVertices += ins.subMesh.vertexCount;
                batchIndices += ins.subMesh.indexCount;
                bounds.Encapsulate(ins.canvasBounds);
                ++i;
            }
            batch.range.vertexCount = batchVertices;
            batch.range.indexCount = batchIndices;
            emittedVertices += batchVertices;
            emittedIndices += batchIndices;
            ++group.batchCount;
        }
        // A run of oversized elements alone leaves no batch, and its group is dropped.
        if (group.batchCount > 0)
            data.groups.push_back(group);
    }
    return bounds;
}

bool GeometryItemWriter::Fits(const GeometryItem& item, const SharedMeshData& mesh)
{
    // An index takes two bytes: a start of 12 and 6 indices end at byte 24. The sum is made in 64
    // bits so that it cannot wrap past the size test, and negative fields are turned down by the
    // sign tests below.
    const uint64_t sourceEnd = uint64_t(uint32_t(item.firstIndexByte)) + uint64_t(uint32_t(item.indexCount)) * 2;
    return item.firstIndexByte >= 0 && item.indexCount >= 0 && item.firstVertex >= 0 && item.vertexCount >= 0 &&
           sourceEnd <= mesh.m_IndexBuffer.size() &&
           uint64_t(item.firstVertex) + uint64_t(item.vertexCount) <= mesh.m_VertexData.GetVertexCount();
}

// The rotation stays in the writer from item to item, so neighbours of equal orientation skip that
// work. This is unguarded state: threads that write at the same time need a writer each. Call Fits
// first, as nothing is checked here.
void GeometryItemWriter::WriteVertices(const GeometryItem& item, const SharedMeshData& mesh, CanvasVertex* out)
{
    UpdateRotation(m_Rotation, item.matrix);
    WriteItemVertices(item, mesh, m_Linear, m_Rotation, out);
}

// Source indices number the vertices of the whole mesh, while the output counts from the batch's
// base vertex. With firstVertex 8, baseVertex 100 and vertexAt 104 the shift is 104 - 100 - 8 =
// -4, and source index 9 becomes 5. The shift can be negative, hence the signed sum.
void GeometryItemWriter::WriteIndices(const GeometryItem& item, const SharedMeshData& mesh, uint64_t vertexAt,
                                      uint16_t* out)
{
    const uint16_t* from = reinterpret_cast<const uint16_t*>(mesh.m_IndexBuffer.data() + item.firstIndexByte);
    const int64_t shift = int64_t(vertexAt) - item.baseVertex - item.firstVertex;
    for (int32_t k = 0; k < item.indexCount; ++k)
        out[k] = uint16_t(int64_t(from[k]) + shift);
}

// Makes the same sums as WriteIndices over indices already in place and answers whether any of
// them changed. Differing bits are gathered with XOR and OR: 5 over 5 adds nothing, 7 over 5 adds
// 2. There is no early exit, since the remaining indices must still be written. The old values are
// read, so written must hold initialised data.
bool GeometryItemWriter::RewriteIndices(const GeometryItem& item, const SharedMeshData& mesh, uint64_t vertexAt,
                                        uint16_t* written)
{
    const uint16_t* from = reinterpret_cast<const uint16_t*>(mesh.m_IndexBuffer.data() + item.firstIndexByte);
    const int64_t shift = int64_t(vertexAt) - item.baseVertex - item.firstVertex;
    uint16_t differed = 0;
    for (int32_t k = 0; k < item.indexCount; ++k)
    {
        const uint16_t index = uint16_t(int64_t(from[k]) + shift);
        differed = uint16_t(differed | (written[k] ^ index));
        written[k] = index;
    }
    return differed != 0;
}

void GeometryItemWriter::PrefetchRecord(const SharedMeshData* mesh)
{
    if (mesh != nullptr)
        PrefetchMeshRecords(*mesh);
}

void GeometryItemWriter::PrefetchData(const GeometryItem& item, const SharedMeshData* mesh)
{
    if (mesh != nullptr)
        PrefetchMeshData(*mesh, item);
}

// Packs the items one behind another into the two buffers. False comes at the first item that fits
// neither the room left nor its own mesh's ranges; items before it are already written, so the
// buffers are then incomplete. Items without geometry take no room, and if no item has any, the
// answer is true even with null buffers.
bool WriteGeometry(const GeometryItem* items, int count, bool linear, void* vertices, uint32_t vertexBytes,
                   void* indices, uint32_t indexBytes)
{
    auto* vertexOut = static_cast<CanvasVertex*>(vertices);
    auto* indexOut = static_cast<uint16_t*>(indices);
    GeometryItemWriter writer(linear);
    uint64_t v = 0, i = 0;
    for (int n = 0; n < count; ++n)
    {
        const GeometryItem& item = items[n];
        if (!item.hasGeometry || item.meshData == nullptr)
            continue;
        // Every element's mesh is a block of its own: the loads of the next
        // ones' vertices and indices are started ahead, or the writer waits
        // on memory for each element in turn.
        if (n + 2 < count && items[n + 2].meshData != nullptr)
            PrefetchMeshRecords(*items[n + 2].meshData);
        // The data is fetched one item ahead and the records two, so that a mesh's record has
        // usually arrived by the time its data addresses are worked out from it.
        if (n + 1 < count && items[n + 1].meshData != nullptr)
            PrefetchMeshData(*items[n + 1].meshData, items[n + 1]);
        const uint64_t vc = uint64_t(item.vertexCount), ic = uint64_t(item.indexCount);
        // Tested before anything of this item is written. With vertices of 60 bytes, an item of 4
        // vertices and 6 indices needs 240 and 12 bytes beyond what is already used.
        if (vertexOut == nullptr || indexOut == nullptr || (v + vc) * sizeof(CanvasVertex) > vertexBytes ||
            (i + ic) * 2 > indexBytes || !GeometryItemWriter::Fits(item, *item.meshData))
            return false;
        writer.WriteVertices(item, *item.meshData, vertexOut + v);
        GeometryItemWriter::WriteIndices(item, *item.meshData, v, indexOut + i);
        v += vc;
        i += ic;
    }
    return true;
}
} // namespace UI
