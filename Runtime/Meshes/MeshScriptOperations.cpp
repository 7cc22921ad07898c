// The operations behind the managed mesh API: replacing and reading vertex
// channels and sub-mesh indices, bounds and normals, clearing and the
// sub-mesh count. Each refused call reports once and leaves the mesh as it
// was (apart from the copy-on-write step).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshTriangles.h"
#include "Runtime/Meshes/VectorKernels.h"
#include "Runtime/Objects/MessageIdentifiers.h"

namespace
{
// Indexed by the zero-based channel of SetUv, so a wrong array for channel 1 is reported as uv2.
const char* const kUvNames[4] = {"uv", "uv2", "uv3", "uv4"};

void ReportOutOfBounds(const char* name)
{
    ErrorString(FormatString("Mesh.%s is out of bounds. The supplied array needs to be the same size as the "
                             "Mesh.vertices array.",
                             name));
}

// AABB takes a centre and half sizes, not two corners: min (0, 0, 0) and max (4, 2, 0) give centre
// (2, 1, 0) and extent (2, 1, 0). At least one point must have been included before, since the
// infinite start values the callers use would add up to NaN.
AABB BoundsOfPoints(const Vector3f& min, const Vector3f& max)
{
    return AABB((max + min) * 0.5f, (max - min) * 0.5f);
}
}

// Makes the channel exist in exactly this format and dimension, and does nothing when it already
// does. FormatVertices may lay the vertex data out again, so channel pointers taken before this
// call must not be used after it.
void Mesh::EnsureChannel(int channel, int format, int dimension)
{
    const ChannelInfo& info = GetVertexData().GetChannel(channel);
    if (info.dimension == dimension && info.format == format)
        return;
    // The present formats of all channels are read back first, so that only the entry of this one
    // differs in what FormatVertices is given.
    ChannelFormats formats;
    GetVertexData().GetChannelFormats(formats);
    formats[channel].format = uint8_t(format);
    formats[channel].dimension = uint8_t(dimension);
    FormatVertices(GetVertexCount(), GetAvailableChannels() | (1u << channel), 1u << channel, formats);
}

// Wraps the caller's packed array as vertex data with a single channel and leaves strides and
// conversion to CopyChannels. The const_cast is there because a view takes a writable pointer;
// this view is the source side. The write goes straight into the shared data, so callers unshare
// first.
void Mesh::CopyIntoChannel(int channel, int format, int dimension, const void* source, uint32_t count)
{
    VertexData view;
    view.SetSingleChannelView(channel, format, dimension, count, const_cast<void*>(source));
    CopyChannels(count, 1u << channel, view, m_SharedData->m_VertexData);
}

// The destination must hold vertex count times dimension times format size bytes: 10 vertices of
// three floats need 120.
void Mesh::CopyOutOfChannel(int channel, int format, int dimension, void* destination) const
{
    const uint32_t count = GetVertexCount();
    const size_t bytes = size_t(count) * dimension * GetVertexFormatSize(format);
    // Clearing first makes a channel the mesh lacks read as zeros instead of leaving the caller's
    // memory as it was.
    std::memset(destination, 0, bytes);
    if (!GetVertexData().HasChannel(channel))
        return;
    VertexData view;
    view.SetSingleChannelView(channel, format, dimension, count, destination);
    CopyChannels(count, 1u << channel, GetVertexData(), view);
}

// Replaces the positions and, with them, the vertex count that the other setters compare their
// arrays against. Both refusals come before UnshareMeshData, so a refused call does not even copy
// shared data.
void Mesh::SetVertices(const Vector3f* positions, uint32_t count)
{
    if (count > kMaxSupportedVertexCount)
    {
        ErrorStringObject("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.", this);
        return;
    }
    const uint32_t previous = GetVertexCount();
    // Only a shrinking mesh can strand an index. Going from 8 to 4 vertices while some sub-mesh
    // still uses index 5 is refused, so a caller has to replace the triangles before it cuts the
    // vertices.
    if (count < previous)
    {
        const dynamic_array<uint8_t>& indices = m_SharedData->m_IndexBuffer;
        for (size_t i = 0; i + 1 < indices.size(); i += 2)
        {
            uint16_t index;
            // The buffer holds bytes, so each 16-bit index is copied out rather than read through
            // a cast pointer.
            std::memcpy(&index, indices.data() + i, 2);
            if (index >= count)
            {
                ErrorStringObject("Mesh.vertices is too small. The supplied vertex array has less vertices than are "
                                  "referenced by the triangles array.",
                                  this);
                return;
            }
        }
    }
    UnshareMeshData();
    if (count != previous)
    {
        FormatVertices(count, GetAvailableChannels() | (1u << kShaderChannelVertex), 0, DefaultChannelFormats);
        // Added vertices have no data yet in the other channels, so those entries get the channel
        // defaults: growing from 4 to 6 fills entries 4 and 5. Positions are masked out because
        // the copy below writes all of them.
        const uint32_t others = GetAvailableChannels() & ~(1u << kShaderChannelVertex);
        if (previous != 0 && count > previous && others != 0)
            m_SharedData->m_VertexData.SetDefaultChannelValues(previous, count - previous, others);
    }
    // Needed even when the count is unchanged, because the positions may be stored in a format
    // other than three floats.
    EnsureChannel(kShaderChannelVertex, kChannelFormatFloat, 3);
    if (count != 0)
        CopyIntoChannel(kShaderChannelVertex, kChannelFormatFloat, 3, positions, count);
    SetChannelsDirty(1u << kShaderChannelVertex, false);
    // Moving the same number of vertices keeps the old bounds until RecalculateBounds is called.
    // When the count does change, this has to follow the copy, as it measures the stored
    // positions.
    if (count != previous)
        RecalculateBounds();
}

namespace
{
// What SetPerVertexChannel needs to know about its target; the name is the property shown in the
// error message.
struct ChannelSetter
{
    int channel;
    int format;
    int dimension;
    const char* name;
};
}

static void SetPerVertexChannel(Mesh& mesh, const ChannelSetter& setter, const void* data, uint32_t count);

void Mesh::SetNormals(const Vector3f* normals, uint32_t count)
{
    SetPerVertexChannel(*this, {kShaderChannelNormal, kChannelFormatFloat, 3, "normals"}, normals, count);
}

void Mesh::SetTangents(const Vector4f* tangents, uint32_t count)
{
    SetPerVertexChannel(*this, {kShaderChannelTangent, kChannelFormatFloat, 4, "tangents"}, tangents, count);
}

void Mesh::SetColors32(const ColorRGBA32* colors, uint32_t count)
{
    SetPerVertexChannel(*this, {kShaderChannelColor, kChannelFormatColor, 4, "colors"}, colors, count);
}

// The common path of normals, tangents and colours. A null or empty array removes the channel, an
// array of the wrong length is refused, and any other is written in the setter's format.
static void SetPerVertexChannel(Mesh& mesh, const ChannelSetter& setter, const void* data, uint32_t count)
{
    mesh.UnshareMeshData();
    if (data != nullptr && count > 0)
    {
        // The length is held against the current vertex count, so the vertices have to be set
        // before the channels that go with them.
        if (count != mesh.GetVertexCount())
        {
            ReportOutOfBounds(setter.name);
            return;
        }
        // Adds or converts the channel, then writes the entries.
        ChannelFormats formats;
        mesh.GetVertexData().GetChannelFormats(formats);
        formats[setter.channel].format = uint8_t(setter.format);
        formats[setter.channel].dimension = uint8_t(setter.dimension);
        const ChannelInfo& info = mesh.GetVertexData().GetChannel(setter.channel);
        // Rewriting a channel that already has the right layout skips the reformatting and goes
        // straight to the copy.
        if (info.format != setter.format || info.dimension != setter.dimension)
            mesh.FormatVertices(count, mesh.GetAvailableChannels() | (1u << setter.channel), 1u << setter.channel,
                                formats);
        VertexData view;
        view.SetSingleChannelView(setter.channel, setter.format, setter.dimension, count, const_cast<void*>(data));
        CopyChannels(count, 1u << setter.channel, view, mesh.GetWritableVertexData());
    }
    else if (mesh.GetVertexData().HasChannel(setter.channel))
        mesh.RemoveChannel(setter.channel);
    // Reached after a write and after a removal, even when there was no channel to remove. The
    // refused path has returned by now, so it neither marks nor notifies.
    mesh.SetStateBits(mesh.GetStateBits() | kMeshVerticesChanged);
    mesh.NotifyObjectUsers(kOnDidModifyMesh);
}

// Reads dimension floats per vertex, tightly packed: 4 vertices of dimension 2 take 8 floats. A
// channel outside 0 to 3 or a dimension outside 1 to 4 returns without a message and before the
// mesh is unshared.
void Mesh::SetUv(int channel, const float* uvs, int dimension, uint32_t count)
{
    if (channel < 0 || channel > 3 || dimension < 1 || dimension > 4)
        return;
    const int shaderChannel = kShaderChannelTexCoord0 + channel;
    UnshareMeshData();
    if (uvs == nullptr || count == 0)
    {
        if (GetVertexData().HasChannel(shaderChannel))
            RemoveChannel(shaderChannel);
        SetChannelsDirty(1u << shaderChannel, false);
        return;
    }
    if (count != GetVertexCount())
    {
        ReportOutOfBounds(kUvNames[channel]);
        return;
    }
    // The channel takes the dimension of the latest call, so passing four floats after two widens
    // it instead of dropping the extra components.
    EnsureChannel(shaderChannel, kChannelFormatFloat, dimension);
    CopyIntoChannel(shaderChannel, kChannelFormatFloat, dimension, uvs, count);
    SetChannelsDirty(1u << shaderChannel, false);
}

// Replaces the index range of one sub-mesh and moves the ranges behind it. Every check runs before
// the first write to a range or the buffer. In flags, bit 1 says that the indices are 16 bits wide
// and bit 4 marks the collision data stale.
bool Mesh::SetIndices(const void* indices, uint32_t count, int subMesh, int topology, int flags)
{
    UnshareMeshData();
    if (indices == nullptr && count > 0)
    {
        ErrorStringObject("failed setting triangles. triangles is NULL", this);
        return false;
    }
    if (subMesh < 0 || subMesh >= GetSubMeshCount())
    {
        ErrorStringObject("Failed setting triangles. Submesh index is out of bounds.", this);
        return false;
    }
    // Only triangle lists are held to a multiple of three; the other topologies pass with any
    // count.
    if (topology == kPrimitiveTriangles && count % 3 != 0)
    {
        ErrorStringObject("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.",
                          this);
        return false;
    }
    const bool sixteen = (flags & 1) != 0;
    // Both widths are widened to 32 bits so that the range check sees the whole value. Checked
    // after narrowing, 65538 would pass as 2.
    auto indexAt = [&](uint32_t i) -> uint32_t
    {
        if (sixteen)
            return static_cast<const uint16_t*>(indices)[i];
        return static_cast<const uint32_t*>(indices)[i];
    };
    const uint32_t vertexCount = GetVertexCount();
    uint32_t lowest = std::numeric_limits<uint32_t>::max(), highest = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t index = indexAt(i);
        if (index >= vertexCount)
        {
            ErrorStringObject(FormatString("Failed setting triangles. Some indices are referencing out of bounds "
                                           "vertices. IndexCount: %d, VertexCount: %d",
                                           int(count), int(vertexCount)),
                              this);
            return false;
        }
        lowest = std::min(lowest, index);
        highest = std::max(highest, index);
    }

    std::vector<SubMesh>& subMeshes = m_SharedData->m_SubMeshes;
    dynamic_array<uint8_t>& buffer = m_SharedData->m_IndexBuffer;
    SubMesh& target = subMeshes[size_t(subMesh)];
    // Both ends are clamped to the buffer, so a stored range that reaches past it cannot make the
    // copies below read outside or the size sum underflow.
    const size_t start = std::min<size_t>(target.firstByte, buffer.size());
    const size_t oldEnd = std::min<size_t>(start + size_t(target.indexCount) * 2, buffer.size());
    // The front, the new indices and the old tail are put together in a second buffer, which keeps
    // the tail readable while the range grows or shrinks.
    dynamic_array<uint8_t> rebuilt(MemLabel::VertexData);
    rebuilt.reserve(buffer.size() - (oldEnd - start) + size_t(count) * 2);
    rebuilt.assign(buffer.begin(), buffer.begin() + start);
    for (uint32_t i = 0; i < count; ++i)
    {
        // Nothing is lost in the narrowing: the index was found to be below the vertex count,
        // which SetVertices caps at 65000.
        const uint16_t index = uint16_t(indexAt(i));
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&index);
        rebuilt.push_back(bytes[0]);
        rebuilt.push_back(bytes[1]);
    }
    for (size_t i = oldEnd; i < buffer.size(); ++i)
        rebuilt.push_back(buffer[i]);
    buffer.swap(rebuilt);
    target.firstByte = uint32_t(start);
    target.indexCount = count;
    target.topology = topology;
    // Lays the later sub-meshes end to end behind the new range, two bytes per index. With 6, 6
    // and 3 indices at bytes 0, 12 and 24, giving the middle one 9 indices moves the last to 12 +
    // 18 = 30. This relies on the ranges being stored in sub-mesh order without gaps.
    for (size_t s = size_t(subMesh) + 1; s < subMeshes.size(); ++s)
        subMeshes[s].firstByte = subMeshes[s - 1].firstByte + 2 * subMeshes[s - 1].indexCount;
    // The span of vertices the sub-mesh touches: indices 5, 9 and 7 give firstVertex 5 and
    // vertexCount 5. Unused vertices inside the span are counted too.
    target.firstVertex = count != 0 ? lowest : 0;
    target.vertexCount = count != 0 ? highest - lowest + 1 : 0;
    // Reads the range from the sub-mesh itself, so firstByte and indexCount must already be the
    // new ones. The box of the whole mesh stays, since no position has changed.
    RecalculateSubMeshBounds(subMesh);
    NotifyObjectUsers(kOnDidModifyMeshBounds);
    if (flags & 4)
        m_CollisionData.MarkCollisionDataStale();
    // No vertex channel was touched, hence the empty mask; only the index side is marked.
    SetChannelsDirty(0, true);
    return true;
}

// Passing 4 leaves bit 1 clear, so the array is read as 32-bit indices, and the collision data is
// marked stale.
bool Mesh::SetTriangles(const uint32_t* indices, uint32_t count, int subMesh, int topology)
{
    return SetIndices(indices, count, subMesh, topology, 4);
}

// Zero or less drops every sub-mesh and all indices. The notify argument matters only when the
// count stays or grows, because the two other paths return before it is looked at.
void Mesh::SetSubMeshCount(int count, bool notify)
{
    UnshareMeshData();
    std::vector<SubMesh>& subMeshes = m_SharedData->m_SubMeshes;
    dynamic_array<uint8_t>& buffer = m_SharedData->m_IndexBuffer;
    if (count <= 0)
    {
        buffer.clear();
        subMeshes.clear();
        return;
    }
    const size_t wanted = size_t(count);
    if (wanted < subMeshes.size())
    {
        // Cuts the index buffer where the first dropped sub-mesh begins: with ranges at bytes 0,
        // 12 and 24, keeping two leaves 24 bytes. It must run before the resize, which discards
        // that entry.
        buffer.resize_uninitialized(std::min<size_t>(subMeshes[wanted].firstByte, buffer.size()));
        subMeshes.resize(wanted);
        return;
    }
    while (subMeshes.size() < wanted)
    {
        SubMesh added;
        // A new sub-mesh begins at the end of the buffer, where SetIndices will later insert its
        // indices.
        added.firstByte = uint32_t(buffer.size());
        added.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        subMeshes.push_back(added);
    }
    if (notify)
        RecalculateBounds();
}

// One sub-mesh is left behind, so indices can be set for sub-mesh 0 right after clearing without
// raising the count first.
void Mesh::Clear(bool keepVertexLayout)
{
    UnshareMeshData();
    // Taken before the data goes, because the dirty call at the end has to name the channels that
    // existed until now.
    const uint32_t before = GetAvailableChannels();
    m_SharedData->m_SubMeshes.assign(1, SubMesh());
    m_SharedData->m_SubMeshes[0].localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    m_Shapes.Clear();
    m_SharedData->m_IndexBuffer.clear();
    VertexData& vertices = m_SharedData->m_VertexData;
    if (vertices.GetVertexCount() != 0 || vertices.GetDataPtr() != nullptr)
    {
        if (keepVertexLayout)
        {
            ChannelFormats formats;
            vertices.GetChannelFormats(formats);
            uint32_t masks[kMaxVertexStreams];
            vertices.GetStreamMasks(masks);
            // Zero vertices with the old stream masks and formats: the data goes but the layout
            // stays for the next fill.
            vertices.Resize(0, 0, 0, masks, formats);
        }
        else
        {
            // Swapping with a fresh object also drops the layout; the old contents go away with
            // the local.
            VertexData empty;
            vertices.Swap(empty);
        }
    }
    m_SharedData->m_Skin.clear();
    ClearSkinCache();
    SetChannelsDirty(before, true);
}

void Mesh::GetVertices(Vector3f* destination) const
{
    CopyOutOfChannel(kShaderChannelVertex, kChannelFormatFloat, 3, destination);
}

void Mesh::GetNormals(Vector3f* destination) const
{
    CopyOutOfChannel(kShaderChannelNormal, kChannelFormatFloat, 3, destination);
}

void Mesh::GetTangents(Vector4f* destination) const
{
    CopyOutOfChannel(kShaderChannelTangent, kChannelFormatFloat, 4, destination);
}

void Mesh::GetColors32(ColorRGBA32* destination) const
{
    CopyOutOfChannel(kShaderChannelColor, kChannelFormatColor, 4, destination);
}

// Asks for the same channel as GetColors32 but as four floats, leaving the conversion to
// CopyChannels.
void Mesh::GetColors(ColorRGBAf* destination) const
{
    CopyOutOfChannel(kShaderChannelColor, kChannelFormatFloat, 4, destination);
}

// A bad channel or dimension returns before the destination is cleared, so the caller's memory is
// then untouched.
void Mesh::GetUv(int channel, float* destination, int dimension) const
{
    if (channel < 0 || channel > 3 || dimension < 1 || dimension > 4)
        return;
    CopyOutOfChannel(kShaderChannelTexCoord0 + channel, kChannelFormatFloat, dimension, destination);
}

// Joins the triangles of all sub-meshes in order. A sub-mesh of lines or points is reported and
// passed over, and the rest are still collected.
void Mesh::GetTriangles(dynamic_array<uint32_t>& triangles) const
{
    triangles.clear();
    std::vector<uint32_t> all;
    for (int s = 0; s < GetSubMeshCount(); ++s)
    {
        const SubMesh& sub = GetSubMesh(s);
        if (sub.topology == kPrimitiveLines || sub.topology == kPrimitiveLineStrip || sub.topology == kPrimitivePoints)
        {
            ErrorStringObject("Failed getting triangles. Submesh topology is lines or points.", this);
            continue;
        }
        const uint16_t* indices = GetSubMeshIndices16(s);
        if (indices == nullptr)
            continue;
        // The number of 16-bit indices from the sub-mesh's start to the end of the buffer; the
        // smaller of this and indexCount keeps the read inside the buffer.
        const uint32_t available = uint32_t((GetIndexBuffer().size() - sub.firstByte) / 2);
        AppendTriangleList(indices, std::min(sub.indexCount, available), sub.topology, all);
    }
    triangles.assign(all.begin(), all.end());
}

// Unlike the joined form, lines or points make the whole call fail here, with an empty result.
bool Mesh::GetTriangles(dynamic_array<uint32_t>& triangles, int subMesh) const
{
    triangles.clear();
    if (subMesh < 0 || subMesh >= GetSubMeshCount())
    {
        ErrorStringObject("Failed getting triangles. Submesh index is out of bounds.", this);
        return false;
    }
    const SubMesh& sub = GetSubMesh(subMesh);
    if (sub.topology == kPrimitiveLines || sub.topology == kPrimitiveLineStrip || sub.topology == kPrimitivePoints)
    {
        ErrorStringObject("Failed getting triangles. Submesh topology is lines or points.", this);
        return false;
    }
    const uint16_t* indices = GetSubMeshIndices16(subMesh);
    // A sub-mesh without index data is a success with an empty list, not an error.
    if (indices == nullptr)
        return true;
    std::vector<uint32_t> list;
    const uint32_t available = uint32_t((GetIndexBuffer().size() - sub.firstByte) / 2);
    AppendTriangleList(indices, std::min(sub.indexCount, available), sub.topology, list);
    triangles.assign(list.begin(), list.end());
    return true;
}

// Gives the indices as stored, for any topology: a strip stays a strip and quads stay in fours,
// where GetTriangles would convert them.
void Mesh::GetIndices(dynamic_array<uint32_t>& out, int subMesh) const
{
    out.clear();
    if (subMesh < 0 || subMesh >= GetSubMeshCount())
    {
        ErrorStringObject("Failed getting indices. Submesh index is out of bounds.", this);
        return;
    }
    const SubMesh& sub = GetSubMesh(subMesh);
    const uint16_t* indices = GetSubMeshIndices16(subMesh);
    if (indices == nullptr)
        return;
    const uint32_t count = std::min(sub.indexCount, uint32_t((GetIndexBuffer().size() - sub.firstByte) / 2));
    out.resize_uninitialized(count);
    for (uint32_t i = 0; i < count; ++i)
        out[i] = indices[i];
}

// Adds up unlike primitives, so triangles, line segments and points of different sub-meshes end in
// one total.
int Mesh::GetPrimitiveCount() const
{
    int total = 0;
    for (int s = 0; s < GetSubMeshCount(); ++s)
    {
        const SubMesh& sub = GetSubMesh(s);
        const int n = int(sub.indexCount);
        switch (sub.topology)
        {
        case kPrimitiveTriangles:
            total += n / 3;
            break;
        case kPrimitiveTriangleStrip:
            total += n - 2;
            break;
        case kPrimitiveQuads:
            // A quad counts as two triangles, so 8 indices add 4; an incomplete last quad is
            // rounded away.
            total += (n / 4) * 2;
            break;
        case kPrimitiveLines:
            total += n / 2;
            break;
        case kPrimitiveLineStrip:
            total += n - 1;
            break;
        case kPrimitivePoints:
            total += n;
            break;
        default:
            break;
        }
    }
    return total;
}

// The box of the vertices an index range refers to. Without float positions, without indices or
// with a start past the buffer it is a zero box at the origin.
AABB Mesh::BoundsOfIndices(uint32_t firstByte, uint32_t indexCount) const
{
    uint32_t stride;
    const uint8_t* positions = GetChannelBegin(kShaderChannelVertex, kChannelFormatFloat, 3, stride);
    const dynamic_array<uint8_t>& buffer = GetIndexBuffer();
    if (positions == nullptr || indexCount == 0 || firstByte >= buffer.size())
        return AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    const uint32_t count = std::min(indexCount, uint32_t((buffer.size() - firstByte) / 2));
    const float inf = std::numeric_limits<float>::infinity();
    Vector3f min(inf, inf, inf), max(-inf, -inf, -inf);
    bool any = false;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint16_t index;
        std::memcpy(&index, buffer.data() + firstByte + size_t(i) * 2, 2);
        // An index past the vertices is skipped, as its position would lie outside the vertex
        // data.
        if (index >= GetVertexCount())
            continue;
        Vector3f p;
        std::memcpy(&p, positions + size_t(index) * stride, 12);
        for (int a = 0; a < 3; ++a)
        {
            // The running value comes first on purpose: the comparison with a NaN coordinate is
            // false, so std::min and std::max then keep what they had.
            min[a] = std::min(min[a], p[a]);
            max[a] = std::max(max[a], p[a]);
        }
        any = true;
    }
    // If every index was skipped the limits are still infinite, so the zero box is returned
    // instead.
    return any ? BoundsOfPoints(min, max) : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

void Mesh::RecalculateSubMeshBounds(int subMesh)
{
    SubMesh& sub = m_SharedData->m_SubMeshes[size_t(subMesh)];
    sub.localAABB = BoundsOfIndices(sub.firstByte, sub.indexCount);
}

// Recomputes the box of the mesh over all its vertices, used by an index or not, and then the box
// of each sub-mesh over its own indices.
void Mesh::RecalculateBounds()
{
    uint32_t stride;
    const uint8_t* positions = GetChannelBegin(kShaderChannelVertex, kChannelFormatFloat, 3, stride);
    const uint32_t count = GetVertexCount();
    if (positions == nullptr || count == 0)
        m_LocalAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    else
    {
        const float inf = std::numeric_limits<float>::infinity();
        Vector3f min(inf, inf, inf), max(-inf, -inf, -inf);
        auto include = [&](const Vector3f& p)
        {
            for (int a = 0; a < 3; ++a)
            {
                min[a] = std::min(min[a], p[a]);
                max[a] = std::max(max[a], p[a]);
            }
        };
        for (uint32_t v = 0; v < count; ++v)
        {
            Vector3f p;
            std::memcpy(&p, positions + size_t(v) * stride, 12);
            include(p);
        }
        // Each blend shape entry is an offset from its base vertex, so the box also covers the
        // shapes at full weight: a vertex at x = 1 with an offset of 2 stretches it to 3. Shapes
        // are taken one at a time, not summed.
        for (const BlendShapeVertex& shape : m_Shapes.vertices)
        {
            if (shape.index >= count)
                continue;
            Vector3f p;
            std::memcpy(&p, positions + size_t(shape.index) * stride, 12);
            include(p + shape.vertex);
        }
        m_LocalAABB = BoundsOfPoints(min, max);
    }
    for (int s = 0; s < GetSubMeshCount(); ++s)
        RecalculateSubMeshBounds(s);
    NotifyObjectUsers(kOnDidModifyMeshBounds);
}

// Builds the normals from the triangles of all sub-meshes and adds the normal channel when it is
// missing.
void Mesh::RecalculateNormals()
{
    UnshareMeshData();
    const uint32_t count = GetVertexCount();
    if (count == 0)
        return;
    EnsureChannel(kShaderChannelVertex, kChannelFormatFloat, 3);
    EnsureChannel(kShaderChannelNormal, kChannelFormatFloat, 3);
    dynamic_array<uint32_t> triangles(MemLabel::TempAlloc);
    // Strips and quads arrive here as plain triangles. Sub-meshes of lines or points are reported
    // by this call and add nothing to the normals.
    GetTriangles(triangles);
    uint32_t positionStride, normalStride;
    // Both pointers are taken only after the two EnsureChannel calls, since adding the normals may
    // move the positions.
    const uint8_t* positions = GetChannelBegin(kShaderChannelVertex, kChannelFormatFloat, 3, positionStride);
    uint8_t* normals = GetChannelBegin(kShaderChannelNormal, kChannelFormatFloat, 3, normalStride);
    if (positions != nullptr && normals != nullptr)
        CalculateVertexNormals(positions, positionStride, triangles.data(), count, uint32_t(triangles.size() / 3),
                               normals, normalStride);
    m_StateBits |= kMeshVerticesChanged;
    NotifyObjectUsers(kOnDidModifyMesh);
}
