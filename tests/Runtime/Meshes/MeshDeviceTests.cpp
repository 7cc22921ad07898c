/*
 * Exercises what a mesh does with the graphics device and the physics cooker, using a recording
 * device whose calls, buffer contents and draws can be read back. Setters only change the mesh;
 * asking for its buffers or drawing it triggers the upload, so the tests change a mesh, clear the
 * recorded calls, ask again and count what was sent. Other tests cover the declarations that join
 * a mesh's channels with the device's constant streams, skin weights, collision data, instantiated
 * copies and transformed copies. Channel masks use one bit per channel, from 0x01 for position,
 * 0x02 normal and 0x04 colour through 0x08 to 0x40 for uv0 to uv3, to 0x80 for tangent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>

#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/MeshDrawing.h"
#include "Runtime/Meshes/VertexFormat.h"
#include "tests/Runtime/Meshes/MeshTestSupport.h"

namespace
{
// The capabilities are global and outlive each test, so the fixture saves the mask of channels the
// device feeds, sets its own and puts the old one back.
class MeshDeviceTest : public MeshTest
{
protected:
    void SetUp() override
    {
        MeshTest::SetUp();
        savedFed = GetGraphicsCaps().alwaysAvailableChannels;
        // Normal, colour and tangent, as both back ends feed them.
        GetGraphicsCaps().alwaysAvailableChannels = 0x86;
    }
    void TearDown() override
    {
        GetGraphicsCaps().alwaysAvailableChannels = savedFed;
        MeshTest::TearDown();
    }
    // Reads back the mesh's index buffer as 16-bit values. The mesh must have uploaded first,
    // since setters alone send nothing.
    std::vector<uint16_t> IndexBufferBytes(Mesh& mesh)
    {
        const std::vector<uint8_t>& bytes = RecordedBufferBytes(mesh.GetRenderingData().GetIndexBuffer());
        std::vector<uint16_t> indices(bytes.size() / 2);
        std::memcpy(indices.data(), bytes.data(), indices.size() * 2);
        return indices;
    }
    int savedFed = 0;
};

// The points lie on the x axis at 0, 1, 2 and so on, so a vertex's x equals its index. The
// triangles made from them have no area, which none of these tests depends on.
std::vector<Vector3f> LinePoints(int count)
{
    std::vector<Vector3f> points;
    for (int i = 0; i < count; ++i)
        points.emplace_back(float(i), 0, 0);
    return points;
}

TEST_F(MeshDeviceTest, StripsAndQuadsUploadTheirTriangleLists)
{
    Mesh* mesh = MakeTriangles(LinePoints(8), {0, 1, 2});
    mesh->SetSubMeshCount(3, false);
    // As a strip this yields 0, 1, 2, then two triangles that repeat vertex 2 and are dropped,
    // then 2, 3, 4 in odd position, which is turned to 3, 2, 4 to keep its winding.
    const uint32_t strip[6] = {0, 1, 2, 2, 3, 4};
    const uint32_t quads[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    mesh->SetIndices(strip, 6, 1, kPrimitiveTriangleStrip, 0);
    mesh->SetIndices(quads, 8, 2, kPrimitiveQuads, 0);
    MeshBuffers buffers;
    ASSERT_TRUE(mesh->GetMeshBuffers(buffers, 0x01, nullptr, 0));
    const std::vector<uint16_t> uploaded = IndexBufferBytes(*mesh);
    // The stored 17 indices, then the strip's and the quads' triangles.
    const std::vector<uint16_t> expected = {0, 1, 2, 0, 1, 2, 2, 3, 4, 0, 1, 2, 3, 4, 5, 6, 7, 0,
                                            1, 2, 3, 2, 4, 0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    EXPECT_EQ(uploaded, expected);
    const SubMesh strips = mesh->GetSubMeshForDrawing(1, true);
    EXPECT_EQ(strips.topology, kPrimitiveTriangles);
    // The stored indices take 17 * 2 = 34 bytes, so the strip's list starts there. Its 6 indices
    // take 12 more, which puts the quads' list at 46.
    EXPECT_EQ(strips.firstByte, 34u);
    EXPECT_EQ(strips.indexCount, 6u);
    const SubMesh quadDraw = mesh->GetSubMeshForDrawing(2, false);
    EXPECT_EQ(quadDraw.firstByte, 46u);
    // Each quad a, b, c, d becomes a, b, c and a, c, d, so two quads give 12 indices.
    EXPECT_EQ(quadDraw.indexCount, 12u);
    // A sub-mesh number past the end is clamped to the last one, here 2.
    EXPECT_EQ(mesh->GetSubMeshForDrawing(9, false).firstByte, quadDraw.firstByte);
    // With true, quads stay quads while a strip is still replaced by triangles; with false, quads
    // are replaced too.
    EXPECT_EQ(mesh->GetSubMeshForDrawing(2, true).topology, kPrimitiveQuads);
}

TEST_F(MeshDeviceTest, ChangesUploadOnDemandOncePerChange)
{
    Mesh* mesh = MakeTriangles(LinePoints(3), {0, 1, 2});
    // Making the mesh and setting its data has sent nothing to the device yet.
    EXPECT_TRUE(device.CallsNamed("UpdateBuffer").empty());
    MeshBuffers buffers;
    ASSERT_TRUE(mesh->GetMeshBuffers(buffers, 0x01, nullptr, 0));
    // The first request uploads one vertex buffer and one index buffer.
    EXPECT_EQ(device.CallsNamed("UpdateBuffer").size(), 2u);
    EXPECT_EQ(buffers.streamCount, 1);
    EXPECT_EQ(buffers.streams[0].stride, 12u);
    EXPECT_NE(buffers.indexBuffer, nullptr);
    device.ClearCalls();
    ASSERT_TRUE(mesh->GetMeshBuffers(buffers, 0x01, nullptr, 0));
    EXPECT_TRUE(device.CallsNamed("UpdateBuffer").empty());
    const std::vector<Vector3f> moved(3, Vector3f(1, 1, 1));
    mesh->SetVertices(moved.data(), 3);
    // Two changes before the next request cost one upload, and the untouched index buffer is not
    // sent again.
    mesh->SetVertices(moved.data(), 3);
    ASSERT_TRUE(mesh->GetMeshBuffers(buffers, 0x01, nullptr, 0));
    EXPECT_EQ(device.CallsNamed("UpdateBuffer").size(), 1u);

    Mesh* empty = MakeMesh();
    EXPECT_FALSE(empty->GetMeshBuffers(buffers, 0x01, nullptr, 0));
    // The record still held one stream from the mesh above; a refused request resets it instead of
    // leaving stale buffers in it.
    EXPECT_EQ(buffers.streamCount, 0);
}

TEST_F(MeshDeviceTest, ANonReadableMeshDropsItsCopyAfterLoadUnlessSkinned)
{
    Mesh* plain = MakeTriangles(LinePoints(3), {0, 1, 2});
    plain->SetIsReadable(false);
    plain->AwakeAfterLoad(0);
    // After loading, the vertex bytes and indices are gone from memory, but the vertex count stays
    // and the buffers remain available from the device.
    EXPECT_EQ(plain->GetVertexData().GetDataPtr(), nullptr);
    EXPECT_EQ(plain->GetVertexCount(), 3u);
    EXPECT_TRUE(plain->GetIndexBuffer().empty());
    MeshBuffers buffers;
    EXPECT_TRUE(plain->GetMeshBuffers(buffers, 0x01, nullptr, 0));
    EXPECT_NE(plain->GetMeshID(), 0u);

    Mesh* skinned = MakeTriangles(LinePoints(3), {0, 1, 2});
    // Three default influences are enough to make the mesh count as skinned, and it then keeps its
    // vertex data.
    skinned->GetWritableSkin().resize_initialized(3, BoneInfluence());
    skinned->SetIsReadable(false);
    skinned->AwakeAfterLoad(0);
    EXPECT_NE(skinned->GetVertexData().GetDataPtr(), nullptr);
}

TEST_F(MeshDeviceTest, EqualLayoutsShareAFormatAndDeclarationsFillMissingChannels)
{
    MeshVertexFormatManager& manager = GetMeshVertexFormatManager();
    VertexChannelsLayout layout = {};
    ChannelFormats formats;
    std::memcpy(formats, DefaultChannelFormats, sizeof(formats));
    MakeDefaultChannelLayout(0x09, formats, layout); // position, uv0
    VertexFormat* a = manager.GetVertexFormat(layout);
    EXPECT_EQ(manager.GetVertexFormat(layout), a);
    VertexChannelsLayout moved = layout;
    // One differing offset is enough for a separate format, which receives the next serial number.
    moved.channels[kShaderChannelTexCoord0].offset = 16;
    VertexFormat* b = manager.GetVertexFormat(moved);
    EXPECT_EQ(b->GetSerial(), a->GetSerial() + 1);

    // uv1 reads uv0; the normal comes from the first default stream;
    // colour from the second (the other kind).
    const VertexDeclaration* declaration = a->GetVertexDeclaration(0x01 | 0x02 | 0x04 | 0x08 | 0x10, nullptr);
    ASSERT_NE(declaration, nullptr);
    const VertexChannelsLayout& d = declaration->layout;
    EXPECT_EQ(std::memcmp(&d.channels[kShaderChannelTexCoord1], &layout.channels[kShaderChannelTexCoord0], 4), 0);
    // The format itself occupies stream 0, so the constant streams start at 1.
    EXPECT_EQ(d.channels[kShaderChannelNormal].stream, 1);
    EXPECT_EQ(d.channels[kShaderChannelNormal].offset, 0);
    EXPECT_EQ(d.channels[kShaderChannelNormal].format, kChannelFormatColor);
    EXPECT_EQ(d.channels[kShaderChannelNormal].dimension, 4);
    EXPECT_EQ(d.channels[kShaderChannelColor].stream, 2);
    // A channel neither present, fed nor a texture coordinate drops out of
    // the key: the same declaration.
    EXPECT_EQ(a->GetVertexDeclaration(0x01 | 0x08, nullptr), a->GetVertexDeclaration(0x01 | 0x08, nullptr));

    // An additional format of two streams: its channels at streams 1 and 2,
    // the defaults from 3.
    VertexChannelsLayout extraLayout = {};
    // The fields are stream, offset, format and dimension, in that order.
    extraLayout.channels[kShaderChannelTexCoord2] = {0, 0, kChannelFormatFloat, 2};
    extraLayout.channels[kShaderChannelTexCoord3] = {1, 0, kChannelFormatFloat, 2};
    VertexFormat* extra = manager.GetVertexFormat(extraLayout);
    const VertexDeclaration* both = a->GetVertexDeclaration(0x01 | 0x02 | 0x20 | 0x40, extra);
    EXPECT_EQ(both->layout.channels[kShaderChannelTexCoord2].stream, 1);
    EXPECT_EQ(both->layout.channels[kShaderChannelTexCoord3].stream, 2);
    // One stream of its own and two of the additional format put the first constant stream at 3.
    EXPECT_EQ(both->layout.channels[kShaderChannelNormal].stream, 3);
}

namespace
{
// Counts the declarations the formats ask the device for.
class DeclarationCountingDevice : public RecordingGfxDevice
{
public:
    // Only requests that a format could not answer from its cache arrive here, so the counter
    // measures cache misses. Forwarding keeps the returned declarations real.
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsLayout& layout) override
    {
        ++asked;
        return RecordingGfxDevice::GetVertexDeclaration(layout);
    }
    int asked = 0;
};

// Compares by field, so any padding in the records has no say.
bool SameRecord(const ChannelInfo& a, const ChannelInfo& b)
{
    return a.stream == b.stream && a.offset == b.offset && a.format == b.format && a.dimension == b.dimension;
}
} // namespace

// The cache key keeps only the channels the format can feed: a missing
// position (neither a texture coordinate nor fed by the device) drops out of
// both the key and the declaration. A missing texture coordinate reads the
// highest present one below it, or stays absent when there is none; an
// additional format is part of the key, its records replace the format's and
// its streams follow the format's; the device's default streams come after
// both, one per kind in channel order, with the same numbers in the
// declaration and in the draw's stream list.
TEST_F(MeshDeviceTest, DeclarationsAreCachedPerKeptChannelsAndAdditionalFormat)
{
    DeclarationCountingDevice counting;
    SetGfxDevice(&counting);
    // The guard is declared after the counting device and before the formats. Destruction runs
    // backwards, so the formats go first, then the shared device is put back, and only then does
    // the counting device end, even when an ASSERT returns early.
    struct Restore
    {
        GfxDevice* shared;
        ~Restore() { SetGfxDevice(shared); }
    } restore{&device};
    VertexChannelsLayout uvOnly = {};
    uvOnly.channels[kShaderChannelTexCoord0] = {0, 0, kChannelFormatFloat, 2};
    uvOnly.channels[kShaderChannelTexCoord1] = {0, 8, kChannelFormatFloat, 2};
    // Built directly and not through the manager, so its declaration cache starts empty and the
    // counts below are exact.
    VertexFormat format(1000, uvOnly, false);

    const VertexDeclaration* uv0 = format.GetVertexDeclaration(0x08, nullptr);
    ASSERT_NE(uv0, nullptr);
    // The mask 0x09 loses its position bit and becomes 0x08, the key already cached, so the device
    // is not asked again.
    EXPECT_EQ(format.GetVertexDeclaration(0x09, nullptr), uv0);
    EXPECT_EQ(counting.asked, 1);
    // A dimension of 0 marks a channel as absent.
    EXPECT_EQ(uv0->layout.channels[kShaderChannelVertex].dimension, 0);

    const VertexDeclaration* uv3 = format.GetVertexDeclaration(0x40, nullptr);
    EXPECT_EQ(counting.asked, 2);
    // uv3 is missing, and the highest texture coordinate present below it is uv1, at offset 8; uv2
    // was not requested and stays absent.
    EXPECT_TRUE(SameRecord(uv3->layout.channels[kShaderChannelTexCoord3], uvOnly.channels[kShaderChannelTexCoord1]));
    EXPECT_EQ(uv3->layout.channels[kShaderChannelTexCoord2].dimension, 0);

    VertexChannelsLayout positionOnly = {};
    positionOnly.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    VertexFormat bare(1001, positionOnly, false);
    // uv0 has no lower texture coordinate to read, so it stays absent.
    EXPECT_EQ(bare.GetVertexDeclaration(0x09, nullptr)->layout.channels[kShaderChannelTexCoord0].dimension, 0);

    VertexChannelsLayout extraLayout = {};
    extraLayout.channels[kShaderChannelTexCoord1] = {0, 4, kChannelFormatFloat, 4};
    VertexFormat extra(1002, extraLayout, false);
    // The other format above has asked the device too, so the checks from here on count relative
    // to this value.
    const int before = counting.asked;
    const VertexDeclaration* withExtra = format.GetVertexDeclaration(0x10, &extra);
    EXPECT_EQ(counting.asked, before + 1);
    // Only the stream changes: the additional format's stream 0 becomes 1, behind the format's
    // single stream. Offset 4 and the four floats are kept.
    const ChannelInfo expected = {1, 4, kChannelFormatFloat, 4};
    EXPECT_TRUE(SameRecord(withExtra->layout.channels[kShaderChannelTexCoord1], expected));
    EXPECT_EQ(format.GetVertexDeclaration(0x10, &extra), withExtra);
    EXPECT_EQ(counting.asked, before + 1);

    // Colour (the general kind) is met first, the tangent (the normal kind) after.
    const VertexDeclaration* fed = format.GetVertexDeclaration(0x84, nullptr);
    // Stream numbers follow the order in which the kinds are met, not the kind itself: when a
    // normal was requested along with colour, the normal kind took stream 1.
    EXPECT_EQ(fed->layout.channels[kShaderChannelColor].stream, 1);
    EXPECT_EQ(fed->layout.channels[kShaderChannelColor].offset, 0);
    EXPECT_EQ(fed->layout.channels[kShaderChannelTangent].stream, 2);
    EXPECT_EQ(fed->layout.channels[kShaderChannelTangent].offset, 0);
    MeshBuffers buffers;
    // Stands for the mesh's own stream 0, so that the constant streams are appended behind it as
    // in the declaration.
    buffers.streamCount = 1;
    // uv0 is among the channels the format has, so it adds nothing; colour and tangent add one
    // stream each, for three in all.
    AddDefaultStreamsToMeshBuffers(counting, buffers, 3, 0x84 | 0x08, format.GetAvailableChannels());
    ASSERT_EQ(buffers.streamCount, 3);
    EXPECT_EQ(buffers.streams[1].buffer, counting.GetDefaultVertexBuffer(0, 3));
    EXPECT_EQ(buffers.streams[2].buffer, counting.GetDefaultVertexBuffer(1, 3));
    EXPECT_EQ(buffers.streams[1].stride, 8u);
}

// A mesh that uploads while a draw still holds its buffer record writes into
// new buffers; the held record keeps the old ones alive, and they are deleted
// once, when it is released.
TEST_F(MeshDeviceTest, ARecordHeldWhileAMeshUploadsKeepsItsBuffersUntilReleased)
{
    Mesh* mesh = MakeTriangles(LinePoints(3), {0, 1, 2});
    MeshBuffers buffers;
    ASSERT_TRUE(mesh->GetMeshBuffers(buffers, 0x01, nullptr, 0));
    // Takes a reference of its own, which has to be given back with Release.
    SharedMeshRenderingData* held = mesh->AcquireRenderingData();
    VertexBuffer* oldVertices = held->GetVertexBuffer(0);
    ASSERT_NE(oldVertices, nullptr);

    // The points equal the old ones, yet setting them still counts as a change and leads to an
    // upload.
    const std::vector<Vector3f> moved = LinePoints(3);
    mesh->SetVertices(moved.data(), 3);
    device.ClearCalls();
    ASSERT_TRUE(mesh->GetMeshBuffers(buffers, 0x01, nullptr, 0));
    EXPECT_NE(&mesh->GetRenderingData(), held);
    EXPECT_NE(buffers.streams[0].buffer, oldVertices);
    EXPECT_EQ(held->GetVertexBuffer(0), oldVertices);
    EXPECT_TRUE(device.CallsNamed("DeleteBuffer").empty());

    // Only the vertices changed, so the index buffer may have been carried over to the new record.
    // The number of buffers that differ is counted here, while the held record can still be read,
    // and must equal the number deleted.
    int replaced = 0;
    replaced += held->GetVertexBuffer(0) != mesh->GetRenderingData().GetVertexBuffer(0) ? 1 : 0;
    replaced += held->GetIndexBuffer() != mesh->GetRenderingData().GetIndexBuffer() ? 1 : 0;
    // This gives up the last reference, so the held record must not be touched afterwards.
    held->Release(MemLabel::VertexData);
    EXPECT_EQ(device.CallsNamed("DeleteBuffer").size(), size_t(replaced));

    // Releasing one stream deletes its buffer and forgets its stride.
    SharedMeshRenderingData record;
    ASSERT_NE(record.CreateVertexBuffer(0), nullptr);
    record.SetStride(0, 12);
    device.ClearCalls();
    record.ReleaseVertexBuffer(0);
    EXPECT_EQ(record.GetVertexBuffer(0), nullptr);
    EXPECT_EQ(record.GetStride(0), 0u);
    EXPECT_EQ(device.CallsNamed("DeleteBuffer").size(), 1u);
}

TEST_F(MeshDeviceTest, BoneWeightsForFewerBonesAreDerivedOnce)
{
    Mesh* mesh = MakeTriangles(LinePoints(3), {0, 1, 2});
    dynamic_array<BoneInfluence>& skin = mesh->GetWritableSkin();
    skin.resize_initialized(3, BoneInfluence());
    // Keeping the two strongest weights leaves 0.6 and 0.2, which are rescaled to sum to 1: 0.6 /
    // 0.8 = 0.75 and 0.2 / 0.8 = 0.25.
    skin[0].weight[0] = 0.6f;
    skin[0].weight[1] = 0.2f;
    skin[0].weight[2] = 0.2f;
    skin[0].boneIndex[0] = 3;
    skin[0].boneIndex[1] = 5;
    // There is no layout for three influences a vertex, so the answer is null.
    EXPECT_EQ(mesh->GetBoneWeights(3), nullptr);
    const BoneInfluence2* two = static_cast<const BoneInfluence2*>(mesh->GetBoneWeights(2));
    ASSERT_NE(two, nullptr);
    EXPECT_FLOAT_EQ(two[0].weight[0], 0.75f);
    EXPECT_FLOAT_EQ(two[0].weight[1], 0.25f);
    EXPECT_EQ(two[0].boneIndex[1], 5);
    // The same pointer comes back, so the derived weights were kept and not computed again.
    EXPECT_EQ(mesh->GetBoneWeights(2), two);
    // The highest index used is 5, so a skeleton needs at least 6 bones.
    EXPECT_TRUE(mesh->VerifyBoneIndices(6));
    EXPECT_FALSE(mesh->VerifyBoneIndices(5));
    VertexBuffer* buffer = mesh->GetBoneWeightBuffer(4);
    ASSERT_NE(buffer, nullptr);
    // Four float weights and four int indices make 32 bytes a vertex.
    EXPECT_EQ(RecordedBufferBytes(buffer).size(), 3u * 32);
    EXPECT_EQ(mesh->GetBoneWeightBuffer(4), buffer);
    skin[1].boneIndex[2] = -1;
    // Writing through the reference does not tell the mesh, so the derived data has to be dropped
    // by hand. A negative index then fails for any number of bones.
    mesh->ClearSkinCache();
    EXPECT_FALSE(mesh->VerifyBoneIndices(100));
}

TEST_F(MeshDeviceTest, CollisionMeshesAreCookedOnRequestMarkedStaleAndReleased)
{
    Mesh* mesh = MakeTriangles(LinePoints(3), {0, 1, 2});
    const std::vector<Vector3f> moved(3, Vector3f(2, 2, 2));
    mesh->SetVertices(moved.data(), 3);
    // Nothing has been cooked yet, so there is nothing a change could make stale.
    EXPECT_FALSE(mesh->GetCollisionData().collisionDataStale);
    mesh->SetMeshUsageFlags(kMeshBakeConvexAfterLoad | kMeshBakeTriangleAfterLoad);
    mesh->AwakeAfterLoadThreaded();
    EXPECT_EQ(physics.cooked, 2);
    EXPECT_NE(mesh->GetSharedTriangleMesh(), nullptr);
    // The request returns the mesh cooked during loading; the count stays at 2.
    EXPECT_EQ(physics.cooked, 2);
    mesh->SetVertices(moved.data(), 3);
    // A change only marks the cooked data; releasing it is a separate step, which gives back the
    // triangle mesh before the convex one.
    EXPECT_TRUE(mesh->GetCollisionData().collisionDataStale);
    mesh->GetCollisionData().ReleaseCollisionData();
    EXPECT_EQ(physics.releases, (std::vector<std::string>{"triangle", "convex"}));

    Mesh* convexOnly = MakeTriangles(LinePoints(3), {0, 1, 2});
    physics.releases.clear();
    convexOnly->GetSharedConvexMesh();
    // Destruction releases just what was cooked, here the convex mesh alone.
    convexOnly->CleanupBeforeDestroy();
    EXPECT_EQ(physics.releases, (std::vector<std::string>{"convex"}));

    physics.failCooking = true;
    Mesh* failing = MakeTriangles(LinePoints(3), {0, 1, 2});
    // A failed cooking gives null and is not remembered, so the next request tries again.
    EXPECT_EQ(failing->GetSharedTriangleMesh(), nullptr);
    physics.failCooking = false;
    EXPECT_NE(failing->GetSharedTriangleMesh(), nullptr);
}

TEST_F(MeshDeviceTest, InstantiatedMeshesAreMadeOncePerFilterAndNamedAfterTheSource)
{
    Mesh* cube = MakeTriangles(LinePoints(3), {0, 1, 2});
    cube->SetName("Cube");
    // Only the name and the instance ID of the owner matter here, so a plain mesh can play that
    // part.
    Mesh* filter = MakeMesh("Filter");
    Mesh* copy = GetInstantiatedMesh(cube, *filter);
    // The returned mesh is added to the fixture's list, so that it is destroyed with the others.
    made.push_back(copy);
    EXPECT_STREQ(copy->GetName(), "Cube Instance");
    EXPECT_EQ(copy->GetVertexCount(), 3u);
    // A mesh that already belongs to this filter is returned as it is, without a second copy or a
    // second suffix.
    EXPECT_EQ(GetInstantiatedMesh(copy, *filter), copy);
    // Without a source the filter gets a new mesh that carries the filter's own name.
    Mesh* fresh = GetInstantiatedMesh(nullptr, *filter);
    made.push_back(fresh);
    EXPECT_STREQ(fresh->GetName(), "Filter");
    EXPECT_EQ(fresh->GetOwnerFilter(), filter->GetInstanceID());
}
}

TEST_F(MeshDeviceTest, MeshesHandTheDeviceTheirBuffersLayoutAndRanges)
{
    Mesh* mesh = MakeTriangles(LinePoints(8), {0, 1, 2});
    mesh->SetSubMeshCount(2, false);
    const uint32_t strip[6] = {0, 1, 2, 2, 3, 4};
    mesh->SetIndices(strip, 6, 1, kPrimitiveTriangleStrip, 0);
    MeshGeometry geometry;
    // Collecting the geometry also brings the buffers up to date, so the request below finds the
    // same ones.
    GetMeshGeometry(*mesh, geometry);
    ASSERT_TRUE(geometry.geometry.buffersReady);
    MeshBuffers buffers;
    ASSERT_TRUE(mesh->GetMeshBuffers(buffers, 0x01, nullptr, 0));
    EXPECT_EQ(geometry.geometry.vertexBuffer, buffers.streams[0].buffer);
    EXPECT_EQ(geometry.geometry.indexBuffer, buffers.indexBuffer);
    EXPECT_EQ(geometry.geometry.vertices.vertexCount, 8u);
    EXPECT_EQ(geometry.geometry.vertices.streamStrides[0], 12u);
    EXPECT_EQ(geometry.geometry.channelMask, 1u << kShaderChannelVertex);
    ASSERT_EQ(geometry.geometry.subMeshCount, 2);
    const BatchSubMesh& second = geometry.geometry.subMeshes[1];
    EXPECT_EQ(second.topology, kPrimitiveTriangleStrip);
    // First indices count entries, not bytes: sub-mesh 0 holds entries 0 to 2, the strip 3 to 8.
    EXPECT_EQ(second.firstIndex, 3u);
    EXPECT_EQ(second.indexCount, 6u);
    // The strip's triangles follow the 9 stored indices in the device's copy.
    EXPECT_EQ(second.triangleFirstIndex, 9u);
    // Of the strip's four triangles two repeat a vertex and are dropped, which leaves 2 * 3
    // indices.
    EXPECT_EQ(second.triangleIndexCount, 6u);
    EXPECT_EQ(geometry.geometry.indices[second.firstIndex + 3], 2u);

    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 0);
    device.ClearDraws();
    // Sub-mesh 5 does not exist, so the last one is drawn, in its stored form as a strip.
    DrawMeshRaw(channels, *mesh, 5);
    ASSERT_EQ(device.Draws().size(), 1u);
    EXPECT_EQ(device.Draws()[0].ranges[0].topology, kPrimitiveTriangleStrip);
    EXPECT_EQ(device.Draws()[0].ranges[0].firstIndex, 3u);
    const std::vector<uint16_t>& drawn = device.Draws()[0].indices;
    // Guards the iterator arithmetic below, which reaches entry 9.
    ASSERT_GE(drawn.size(), 9u);
    EXPECT_EQ(std::vector<uint16_t>(drawn.begin() + 3, drawn.begin() + 9), std::vector<uint16_t>({0, 1, 2, 2, 3, 4}));
    device.ClearDraws();
    Matrix4x4f placed;
    placed.SetTranslate(Vector3f(1, 2, 3));
    // The -1 asks for all sub-meshes, which gives one draw for each of the two.
    DrawMeshNow(channels, *mesh, placed, 0, -1);
    EXPECT_EQ(device.Draws().size(), 2u);

    // An empty mesh has nothing on the device to draw.
    Mesh* empty = MakeMesh();
    // The record still describes the mesh above, so the check also shows that it is reset.
    GetMeshGeometry(*empty, geometry);
    EXPECT_FALSE(geometry.geometry.buffersReady);
    device.ClearDraws();
    DrawMeshRaw(channels, *empty, 0);
    EXPECT_TRUE(device.Draws().empty());
}

// A draw binds the streams the mesh keeps its channels in, and the device's
// constant streams for the channels the shader reads that the mesh lacks;
// every immediate draw of a mesh does.
TEST_F(MeshDeviceTest, ImmediateDrawsBindEveryStreamAndTheConstantStreamsTheShaderNeeds)
{
    Mesh* plain = MakeTriangles(LinePoints(3), {0, 1, 2});
    // A skinned mesh keeps positions, normals and tangents apart from the rest.
    Mesh* skinned = MakeTriangles(LinePoints(3), {0, 1, 2});
    skinned->GetWritableSkin().resize_initialized(3);
    const std::vector<ColorRGBA32> colors(3, ColorRGBA32(255, 0, 0, 255));
    // Colours give the second stream something to hold; with positions in the first, the mask 0x05
    // needs both.
    skinned->SetColors32(colors.data(), 3);
    MeshBuffers split;
    ASSERT_TRUE(skinned->GetMeshBuffers(split, 0x05, nullptr, 0));
    ASSERT_EQ(split.streamCount, 2);

    ChannelAssigns positions;
    positions.Bind(kShaderChannelVertex, 0);
    ChannelAssigns withColor = positions;
    withColor.Bind(kShaderChannelColor, 2);
    // The plain mesh has no colour, so its second stream is the device's constant one; the skinned
    // mesh brings two streams of its own and needs no constant one.
    const struct
    {
        Mesh* mesh;
        const ChannelAssigns* channels;
        const char* streams;
    } cases[] = {
        {plain, &positions, "streams=1"},
        {plain, &withColor, "streams=2"},
        {skinned, &withColor, "streams=2"},
    };
    // The three ways to draw are wrapped in one signature, so that each of them meets the same
    // cases.
    const std::function<void(const ChannelAssigns&, Mesh&)> draws[] = {
        [](const ChannelAssigns& channels, Mesh& mesh) { DrawMeshRaw(channels, mesh, 0); },
        [](const ChannelAssigns& channels, Mesh& mesh) { DrawMeshNow(channels, mesh, Matrix4x4f::identity, 0, -1); },
        [](const ChannelAssigns& channels, Mesh& mesh) { DrawCPUMesh(channels, mesh, channels.sourceMap); },
    };
    for (size_t d = 0; d < std::size(draws); ++d)
        for (const auto& c : cases)
        {
            device.ClearCalls();
            draws[d](*c.channels, *c.mesh);
            const std::vector<std::string> drawn = device.CallsNamed("DrawBuffers");
            ASSERT_EQ(drawn.size(), 1u) << d;
            // rfind from position 0 returns 0 only when the text starts with the prefix. The space
            // after the number keeps streams=1 from matching streams=12.
            EXPECT_EQ(drawn[0].rfind(std::string("DrawBuffers ") + c.streams + " ", 0), 0u) << d << ": " << drawn[0];
        }
}

// The device's buffers carry the mesh's name, so a capture of a frame shows
// which mesh each buffer belongs to.
TEST_F(MeshDeviceTest, UploadedBuffersAreNamedAfterTheMesh)
{
    Mesh* mesh = MakeTriangles(LinePoints(3), {0, 1, 2});
    mesh->SetName("Cube");
    const Vector2f uvs[3] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1)};
    mesh->SetUv(0, &uvs[0].x, 2, 3);
    MeshBuffers buffers;
    ASSERT_TRUE(mesh->GetMeshBuffers(buffers, 0x09, nullptr, 0));
    // One vertex stream and the index buffer.
    EXPECT_EQ(device.CallsNamed("SetBufferName"),
              std::vector<std::string>({"SetBufferName Cube", "SetBufferName Cube"}));
    device.ClearCalls();
    const uint32_t quad[4] = {0, 1, 2, 0};
    // Only the indices change, so a single buffer is uploaded and named again.
    mesh->SetIndices(quad, 4, 0, kPrimitiveQuads, 0);
    ASSERT_TRUE(mesh->GetMeshBuffers(buffers, 0x09, nullptr, 0));
    EXPECT_EQ(device.CallsNamed("SetBufferName"), std::vector<std::string>({"SetBufferName Cube"}));
}

// Every upload ends by dropping the bone-weight buffers, an index-only
// upload too: the next request builds them again.
TEST_F(MeshDeviceTest, AnyUploadDropsTheBoneWeightBuffers)
{
    Mesh* mesh = MakeTriangles(LinePoints(3), {0, 1, 2});
    mesh->GetWritableSkin().resize_initialized(3, BoneInfluence());
    ASSERT_NE(mesh->GetBoneWeightBuffer(4), nullptr);
    device.ClearCalls();
    const uint32_t reversed[3] = {2, 1, 0};
    mesh->SetTriangles(reversed, 3, 0, kPrimitiveTriangles);
    MeshBuffers buffers;
    ASSERT_TRUE(mesh->GetMeshBuffers(buffers, 0x01, nullptr, 0));
    EXPECT_EQ(device.CallsNamed("DeleteBuffer").size(), 1u);
    device.ClearCalls();
    ASSERT_NE(mesh->GetBoneWeightBuffer(4), nullptr);
    EXPECT_EQ(device.CallsNamed("CreateVertexBuffer").size(), 1u);
}

// A copy under a matrix: positions moved, normals by the inverse transpose
// and tangents by the matrix, both normalised, and each tangent keeps the
// sign in its w, which picks the side of the bitangent.
TEST_F(MeshDeviceTest, TransformedCopiesKeepTheTangentSign)
{
    Mesh* source = MakeTriangles(LinePoints(3), {0, 1, 2});
    const Vector3f normals[3] = {Vector3f(0, 1, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)};
    // The third tangent has length 3, so it shows the normalising even though the matrix leaves z
    // unscaled.
    const Vector4f tangents[3] = {Vector4f(1, 0, 0, -1), Vector4f(1, 0, 0, 1), Vector4f(0, 0, 3, -1)};
    source->SetNormals(normals, 3);
    source->SetTangents(tangents, 3);
    Matrix4x4f matrix;
    // The uneven scale makes the inverse transpose differ from the matrix itself, which would turn
    // (1, 1, 0) into (2, 4, 0) and lean the normal the other way.
    matrix.SetScale(Vector3f(2, 4, 1));
    matrix.SetPosition(Vector3f(0, 0, 5));
    Mesh* copy = MakeMesh();
    copy->CopyTransformed(*source, matrix);
    ASSERT_EQ(copy->GetVertexCount(), 3u);
    Vector3f positions[3], copiedNormals[3];
    Vector4f copiedTangents[3];
    copy->GetVertices(positions);
    copy->GetNormals(copiedNormals);
    copy->GetTangents(copiedTangents);
    // The point (1, 0, 0) is scaled to 2 in x and then moved by 5 in z.
    EXPECT_EQ(positions[1].x, 2.0f);
    EXPECT_EQ(positions[1].z, 5.0f);
    // (1, 1, 0) by the inverse transpose (0.5, 0.25, 1): (0.5, 0.25, 0), normalised.
    EXPECT_NEAR(copiedNormals[2].x, 0.5f / std::sqrt(0.3125f), 1e-6f);
    EXPECT_NEAR(copiedNormals[2].y, 0.25f / std::sqrt(0.3125f), 1e-6f);
    const float expectedW[3] = {-1, 1, -1};
    for (int v = 0; v < 3; ++v)
        EXPECT_EQ(copiedTangents[v].w, expectedW[v]) << v;
    EXPECT_EQ(copiedTangents[0].x, 1.0f);
    // The translation must not reach a tangent: multiplied as a full vector with its w of -1, z
    // would become 3 - 5 = -2 instead of 3, which normalises to 1.
    EXPECT_EQ(copiedTangents[2].z, 1.0f);
}
