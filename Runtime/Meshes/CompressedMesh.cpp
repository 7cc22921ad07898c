/*
 * Converts a mesh to and from packed streams of floats and integers. Compress fills the streams
 * from the mesh's channels, indices and skin; Decompress checks the counts, decodes skin and
 * indices into temporaries, and only then reformats the mesh and fills its channels. Both
 * directions must agree on what the streams leave out: the z of normals and tangents is rebuilt
 * from a sign, a vertex's final bone weight may be implied, and the texture coordinate channels
 * follow one another in a single stream. A change to one side's layout needs the same change on
 * the other.
 */
#include "Runtime/Meshes/CompressedMesh.h"

#include <cmath>
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/Meshes/Mesh.h"

// A level outside 0 to 3 gets the same row as level 0.
MeshCompressionSettings GetMeshCompressionSettings(int level)
{
    static const MeshCompressionSettings kLevels[4] = {{-1, -1, -1, -1}, {20, 8, 16, 8}, {16, 8, 10, 6}, {10, 6, 8, 4}};
    return level >= 0 && level <= 3 ? kLevels[level] : kLevels[0];
}

// The vertex count is a third of the position items, and every other stream is measured against
// it. With 300 position items there are 100 vertices, so normals need 200 items and 100 signs,
// tangents 200 items and 200 signs, and colors 400 items. A stream with no items counts as absent
// and passes.
bool CompressedMesh::CheckCounts() const
{
    if (m_Vertices.m_NumItems % 3 != 0)
        return false;
    const uint32_t v = m_Vertices.m_NumItems / 3;
    if (m_Normals.m_NumItems != 0 && (m_Normals.m_NumItems != 2 * v || m_NormalSigns.m_NumItems != v))
        return false;
    if (m_Tangents.m_NumItems != 0 && (m_Tangents.m_NumItems != 2 * v || m_TangentSigns.m_NumItems != 2 * v))
        return false;
    if (m_FloatColors.m_NumItems != 0 && m_FloatColors.m_NumItems != 4 * v)
        return false;
    return true;
}

namespace
{
constexpr uint32_t kMaxDecodedVertexCount = 1u << 20;

struct TexChannel
{
    bool present = false;
    int dimension = 0;
};

// Each channel has four bits in m_UVInfo: bit 2 says it is present, the low two bits hold its
// dimension less one. 0x65 means two components in channel 0 (5) and three in channel 1 (6). If
// m_UVInfo is zero, the item count decides: any items give channel 0 two components, and exactly
// four items per vertex give channel 1 two as well.
void ReadTexChannels(const CompressedMesh& form, uint32_t vertexCount, TexChannel channels[4])
{
    if (form.m_UVInfo != 0)
    {
        for (int i = 0; i < 4; ++i)
        {
            const uint32_t nibble = (form.m_UVInfo >> (4 * i)) & 0xF;
            if (nibble & 4)
                channels[i] = {true, int(nibble & 3) + 1};
        }
        return;
    }
    if (form.m_UV.m_NumItems != 0)
    {
        channels[0] = {true, 2};
        if (uint64_t(form.m_UV.m_NumItems) == 4ull * vertexCount)
            channels[1] = {true, 2};
    }
}

// Every count the decoder follows, against the vertex count and the bytes.
bool IsDecodable(const CompressedMesh& form)
{
    if (!form.CheckCounts())
        return false;
    // Items of bit size 0 take no bytes, so a count alone could ask for any
    // number of vertices: the vertex count has a ceiling of its own.
    const uint32_t v = form.m_Vertices.m_NumItems / 3;
    if (v > kMaxDecodedVertexCount)
        return false;
    for (const PackedFloatVector* f :
         {&form.m_Vertices, &form.m_UV, &form.m_Normals, &form.m_Tangents, &form.m_FloatColors})
        if (!f->IsConsistent())
            return false;
    for (const PackedIntVector* i :
         {&form.m_Weights, &form.m_NormalSigns, &form.m_TangentSigns, &form.m_BoneIndices, &form.m_Triangles})
        if (!i->IsConsistent())
            return false;
    TexChannel channels[4];
    ReadTexChannels(form, v, channels);
    uint64_t uvItems = 0;
    for (const TexChannel& channel : channels)
        if (channel.present)
            uvItems += uint64_t(v) * channel.dimension;
    // Too few items would send the decoder past the end of the stream; surplus items are accepted
    // and never read. The sum is kept in 64 bits so that it cannot wrap.
    if (uvItems > form.m_UV.m_NumItems)
        return false;
    // Weights describe whole vertices only, and each needs a bone index: a
    // vertex takes at most three weights and four bones.
    if (form.m_Weights.m_NumItems != 0 && v == 0)
        return false;
    if (form.m_Weights.m_NumItems > 3ull * v || form.m_BoneIndices.m_NumItems > 4ull * v)
        return false;
    return true;
}

// Rebuilds a unit vector from x, y and the sign of z: (0.6, 0) gives z = 0.8. Packing can push x
// and y slightly outside the unit circle, where the square root would have no real result; they
// are then scaled back onto it with z = 0, so (0.8, 0.8) becomes about (0.707, 0.707, 0). The
// division is reached only when the length exceeds 1.
void Reconstruct(float x, float y, bool positive, float out[3])
{
    float zz = 1.0f - x * x - y * y;
    float z;
    if (zz >= 0)
        z = std::sqrt(zz);
    else
    {
        const float length = std::sqrt(x * x + y * y);
        x /= length;
        y /= length;
        z = 0;
    }
    if (!positive)
        z = -z;
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

// Weights are stored in 31sts with no count per vertex; a vertex ends when its sum reaches 31 or
// after its third weight. The stream 20, 11, 10, 10, 5 describes two vertices: the first ends at
// 31 with two bones, the second stops at 25 and takes a fourth bone with the remaining 6/31.
// Vertices left over when the weights run out keep the default influence.
bool DecodeSkin(const CompressedMesh& form, uint32_t vertexCount, dynamic_array<BoneInfluence>& skin)
{
    dynamic_array<uint32_t> weights(MemLabel::TempAlloc), bones(MemLabel::TempAlloc);
    weights.resize_uninitialized(form.m_Weights.m_NumItems);
    bones.resize_uninitialized(form.m_BoneIndices.m_NumItems);
    if (!form.m_Weights.UnpackInts(weights.data()) || !form.m_BoneIndices.UnpackInts(bones.data()))
        return false;
    dynamic_array<BoneInfluence> decoded(skin.get_memory_label());
    decoded.resize_initialized(vertexCount, BoneInfluence());
    uint32_t vertex = 0, slot = 0, sum = 0, bone = 0;
    for (uint32_t w = 0; w < weights.size(); ++w)
    {
        // The boundaries between vertices are known only while decoding, so the totals checked
        // earlier cannot replace this test.
        if (vertex >= vertexCount || bone >= bones.size())
            return false;
        BoneInfluence& influence = decoded[vertex];
        influence.weight[slot] = weights[w] / 31.0f;
        influence.boneIndex[slot] = int32_t(bones[bone++]);
        sum += weights[w];
        if (sum >= 31)
        {
            for (uint32_t rest = slot + 1; rest < 4; ++rest)
            {
                influence.weight[rest] = 0;
                influence.boneIndex[rest] = 0;
            }
            ++vertex;
            slot = sum = 0;
        }
        else if (slot == 2)
        {
            // The implied fourth weight has no entry among the weights, but its bone index is
            // stored and must be consumed here, or every later vertex would read shifted bones.
            if (bone >= bones.size())
                return false;
            influence.weight[3] = (31 - sum) / 31.0f;
            influence.boneIndex[3] = int32_t(bones[bone++]);
            ++vertex;
            slot = sum = 0;
        }
        else
            ++slot;
    }
    // The output changes only after the whole stream has decoded, so a failed call leaves it as it
    // was.
    skin.swap(decoded);
    return true;
}
}

bool CompressedMesh::Decompress(Mesh& mesh) const
{
    if (!CheckCounts())
    {
        ErrorString("Corrupt compressed mesh");
        return false;
    }
    if (!IsDecodable(*this))
    {
        ErrorString("Corrupt compressed mesh");
        return false;
    }
    const uint32_t v = m_Vertices.m_NumItems / 3;

    // Skin and indices first into temporaries, so a refusal leaves the mesh.
    dynamic_array<BoneInfluence> skin(mesh.GetMemoryLabel());
    if (m_Weights.m_NumItems != 0 && !DecodeSkin(*this, v, skin))
    {
        ErrorString("Corrupt compressed mesh");
        return false;
    }
    dynamic_array<uint16_t> indices(MemLabel::TempAlloc);
    indices.resize_uninitialized(m_Triangles.m_NumItems);
    m_Triangles.UnpackInts(indices.data());

    // No return below this point reports failure. The unsharing has to come before the reference
    // is taken, because the writes below go straight into the shared data.
    mesh.UnshareMeshData();
    SharedMeshData& shared = const_cast<SharedMeshData&>(mesh.GetSharedData());
    shared.m_IndexBuffer.resize_uninitialized(indices.size() * 2);
    if (!indices.empty())
        std::memcpy(shared.m_IndexBuffer.data(), indices.data(), indices.size() * 2);

    ChannelFormats formats;
    std::memcpy(formats, DefaultChannelFormats, sizeof(formats));
    uint32_t channels = 0;
    if (m_Vertices.m_NumItems != 0)
        channels |= 1u << kShaderChannelVertex;
    if (m_Normals.m_NumItems != 0)
        channels |= 1u << kShaderChannelNormal;
    TexChannel tex[4];
    ReadTexChannels(*this, v, tex);
    for (int i = 0; i < 4; ++i)
        if (tex[i].present)
        {
            channels |= 1u << (kShaderChannelTexCoord0 + i);
            formats[kShaderChannelTexCoord0 + i] = {kChannelFormatFloat, uint8_t(tex[i].dimension)};
        }
    if (m_Tangents.m_NumItems != 0)
        channels |= 1u << kShaderChannelTangent;
    // Bytes can hold only 0 to 1. If the packed range leaves that interval, as with start 0 and
    // range 2, the channel is made float so that the values are not clamped.
    const bool floatColors = m_FloatColors.m_NumItems != 0 &&
                             (m_FloatColors.m_Start < 0 || m_FloatColors.m_Start + m_FloatColors.m_Range > 1);
    if (m_FloatColors.m_NumItems != 0)
    {
        channels |= 1u << kShaderChannelColor;
        if (floatColors)
            formats[kShaderChannelColor].format = kChannelFormatFloat;
    }
    if (!skin.empty())
        shared.m_Skin.resize_initialized(v, BoneInfluence());
    mesh.FormatVertices(v, channels, channels, formats);
    // The flag describes the old colors; it goes up again only on the byte color path below.
    mesh.SetStateBits(mesh.GetStateBits() & ~kMeshColorsInDeviceOrder);

    uint32_t stride;
    if (uint8_t* p = mesh.GetChannelBegin(kShaderChannelVertex, kChannelFormatFloat, 3, stride))
        m_Vertices.UnpackFloats(reinterpret_cast<float*>(p), 3, int(stride), 0, int(v));
    // Position in the one stream that holds all texture coordinates. It advances even when a
    // channel's pointer is null, so the next channel still finds its own items: with 100 vertices
    // and dimensions 2 and 3, the second channel starts at item 200.
    int item = 0;
    for (int i = 0; i < 4; ++i)
    {
        if (!tex[i].present)
            continue;
        if (uint8_t* p =
                mesh.GetChannelBegin(kShaderChannelTexCoord0 + i, kChannelFormatFloat, tex[i].dimension, stride))
            m_UV.UnpackFloats(reinterpret_cast<float*>(p), tex[i].dimension, int(stride), item, int(v));
        item += int(v) * tex[i].dimension;
    }
    if (m_Normals.m_NumItems != 0 && v > 0)
    {
        dynamic_array<float> xy(MemLabel::TempAlloc);
        dynamic_array<uint32_t> signs(MemLabel::TempAlloc);
        xy.resize_uninitialized(size_t(v) * 2);
        signs.resize_uninitialized(v);
        m_Normals.UnpackFloats(xy.data(), 2, 8, 0, int(v));
        m_NormalSigns.UnpackInts(signs.data());
        uint8_t* p = mesh.GetChannelBegin(kShaderChannelNormal, kChannelFormatFloat, 3, stride);
        for (uint32_t i = 0; p != nullptr && i < v; ++i, p += stride)
        {
            float n[3];
            Reconstruct(xy[i * 2], xy[i * 2 + 1], signs[i] != 0, n);
            std::memcpy(p, n, 12);
        }
    }
    if (m_Tangents.m_NumItems != 0 && v > 0)
    {
        dynamic_array<float> xy(MemLabel::TempAlloc);
        dynamic_array<uint32_t> signs(MemLabel::TempAlloc);
        xy.resize_uninitialized(size_t(v) * 2);
        signs.resize_uninitialized(size_t(v) * 2);
        m_Tangents.UnpackFloats(xy.data(), 2, 8, 0, int(v));
        m_TangentSigns.UnpackInts(signs.data());
        uint8_t* p = mesh.GetChannelBegin(kShaderChannelTangent, kChannelFormatFloat, 4, stride);
        for (uint32_t i = 0; p != nullptr && i < v; ++i, p += stride)
        {
            float t[4];
            Reconstruct(xy[i * 2], xy[i * 2 + 1], signs[i * 2] != 0, t);
            // Tangents carry two signs per vertex, z first and then w. Only the sign of w is
            // stored, so it comes back as exactly 1 or -1.
            t[3] = signs[i * 2 + 1] != 0 ? 1.0f : -1.0f;
            std::memcpy(p, t, 16);
        }
    }
    if (m_FloatColors.m_NumItems != 0 && v > 0)
    {
        dynamic_array<float> colors(MemLabel::TempAlloc);
        colors.resize_uninitialized(size_t(v) * 4);
        m_FloatColors.UnpackFloats(colors.data(), 4, 16, 0, int(v));
        if (floatColors)
        {
            if (uint8_t* p = mesh.GetChannelBegin(kShaderChannelColor, kChannelFormatFloat, 4, stride))
                for (uint32_t i = 0; i < v; ++i, p += stride)
                    std::memcpy(p, colors.data() + i * 4, 16);
        }
        else if (uint8_t* p = mesh.GetChannelBegin(kShaderChannelColor, kChannelFormatColor, 4, stride))
        {
            for (uint32_t i = 0; i < v; ++i, p += stride)
            {
                const ColorRGBAf c(colors[i * 4], colors[i * 4 + 1], colors[i * 4 + 2], colors[i * 4 + 3]);
                const ColorRGBA32 bytes = c.ToColorRGBA32();
                std::memcpy(p, &bytes, 4);
            }
            if (GetGraphicsCaps().vertexColorsInDeviceOrder)
                mesh.SetStateBits(mesh.GetStateBits() | kMeshColorsInDeviceOrder);
        }
    }
    if (!skin.empty())
        shared.m_Skin.swap(skin);
    mesh.SetStateBits(mesh.GetStateBits() | kMeshVerticesChanged | kMeshIndicesChanged);
    return true;
}

// Streams the mesh has no data for are not written and keep what they held, so the form has to
// start out empty.
void CompressedMesh::Compress(Mesh& mesh, const MeshCompressionSettings& settings)
{
    const uint32_t v = mesh.GetVertexCount();
    uint32_t stride;
    if (uint8_t* p = mesh.GetChannelBegin(kShaderChannelVertex, kChannelFormatFloat, 3, stride))
        m_Vertices.PackFloats(reinterpret_cast<float*>(p), 3, int(stride), int(v), settings.vertexBits, false);
    const dynamic_array<uint8_t>& indexBytes = mesh.GetIndexBuffer();
    dynamic_array<uint16_t> indices(MemLabel::TempAlloc);
    indices.resize_uninitialized(indexBytes.size() / 2);
    if (!indices.empty())
        std::memcpy(indices.data(), indexBytes.data(), indices.size() * 2);
    m_Triangles.PackInts(indices.data(), uint32_t(indices.size()));

    m_UVInfo = 0;
    dynamic_array<float> uvs(MemLabel::TempAlloc);
    for (int i = 0; i < 4; ++i)
    {
        const int channel = kShaderChannelTexCoord0 + i;
        const int d = mesh.GetVertexData().GetChannel(channel).dimension;
        if (d == 0)
            continue;
        // The inverse of ReadTexChannels: dimension 2 in channel 0 gives 5, dimension 3 in channel
        // 1 gives 6 shifted by four, together 0x65.
        m_UVInfo |= uint32_t((d - 1) | 4) << (4 * i);
        const size_t start = uvs.size();
        uvs.resize_uninitialized(start + size_t(v) * d);
        mesh.GetUv(i, uvs.data() + start, d);
    }
    // All channels are packed as a single run, in channel order, so they share one value range and
    // one bit size.
    if (!uvs.empty())
        m_UV.PackFloats(uvs.data(), int(uvs.size()), 0, 1, settings.uvBits, true);

    // Keeps x, y and the sign of z, plus the sign of w for four components, interleaved as
    // Decompress reads them. The length is not stored, so only unit vectors come back unchanged
    // apart from rounding. A component of exactly zero is stored with the negative sign.
    auto packDirections = [&](int channel, int dimension, PackedFloatVector& xyOut, PackedIntVector& signsOut)
    {
        uint8_t* p = mesh.GetChannelBegin(channel, kChannelFormatFloat, dimension, stride);
        if (p == nullptr)
            return;
        dynamic_array<float> xy(MemLabel::TempAlloc);
        dynamic_array<uint32_t> signs(MemLabel::TempAlloc);
        for (uint32_t i = 0; i < v; ++i, p += stride)
        {
            float value[4] = {};
            std::memcpy(value, p, size_t(dimension) * 4);
            xy.push_back(value[0]);
            xy.push_back(value[1]);
            signs.push_back(value[2] > 0 ? 1 : 0);
            if (dimension == 4)
                signs.push_back(value[3] > 0 ? 1 : 0);
        }
        xyOut.PackFloats(xy.data(), 2, 8, int(v), settings.normalBits, false);
        signsOut.PackInts(signs.data(), uint32_t(signs.size()));
    };
    packDirections(kShaderChannelNormal, 3, m_Normals, m_NormalSigns);
    packDirections(kShaderChannelTangent, 4, m_Tangents, m_TangentSigns);

    if (mesh.GetVertexData().HasChannel(kShaderChannelColor))
    {
        dynamic_array<ColorRGBAf> colors(MemLabel::TempAlloc);
        colors.resize_uninitialized(v);
        mesh.GetColors(colors.data());
        m_FloatColors.PackFloats(reinterpret_cast<float*>(colors.data()), 4, 16, int(v), settings.colorBits, false);
    }

    const dynamic_array<BoneInfluence>& skin = mesh.GetSkin();
    if (!skin.empty())
    {
        dynamic_array<uint32_t> weights(MemLabel::TempAlloc), bones(MemLabel::TempAlloc);
        for (const BoneInfluence& influence : skin)
        {
            // The highest slot with a nonzero weight decides how the vertex ends; zero weights
            // below it are still written to keep the slots in order.
            int last = 0;
            for (int s = 1; s < 4; ++s)
                if (influence.weight[s] != 0)
                    last = s;
            uint32_t sum = 0;
            // Stops once the sum reaches 31, because the decoder moves to the next vertex there
            // and would take a further weight as that vertex's first.
            for (int s = 0; s < 3 && s <= last && sum <= 30; ++s)
            {
                const uint32_t q = uint32_t(influence.weight[s] * 31.0f);
                weights.push_back(q);
                bones.push_back(uint32_t(influence.boneIndex[s]));
                sum += q;
            }
            // Truncation usually leaves the sum short of 31. With four bones the decoder gives the
            // rest to the fourth: four weights of 0.25 store 7, 7, 7 and come back with 10/31
            // last. With fewer, the rest goes onto the last stored weight so that the vertex ends:
            // 0.5 and 0.5 store 15 and 16. A vertex whose weights are all zero stores 31 for its
            // first bone.
            if (last == 3 && sum <= 30)
                bones.push_back(uint32_t(influence.boneIndex[3]));
            else if (last <= 2 && sum <= 30 && !weights.empty())
                weights.back() += 31 - sum;
        }
        m_Weights.PackInts(weights.data(), uint32_t(weights.size()));
        m_BoneIndices.PackInts(bones.data(), uint32_t(bones.size()));
    }
}
