/*
 * Writes small meshes to byte streams and serialized files, reads them back and compares the
 * result with the source or with hand-computed values. The fixture supplies a four-vertex sample
 * at a chosen compression level and a byte-exact comparison. Tests go through plain and
 * byte-swapped streams or through a reader driven by a type tree, which can also take an older
 * layout. Several patch the written bytes at places worked out from the field order, so a change
 * to the stored layout has to be followed here.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Meshes/MeshTransfer.h"
#include "tests/Runtime/Meshes/MeshTestSupport.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/Serialize/SerializeTestSupport.h"
#include "tests/support/Serialize/SerializedFileBuilder.h"
#include "tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "Runtime/Serialize/Persistent/SerializedObjectReader.h"
#include "Runtime/Serialize/Persistent/SerializedObjectWriter.h"
#include "Runtime/Serialize/SerializedFileWriter.h"

namespace
{
class MeshSerializationTest : public MeshTest
{
protected:
    // Builds a quad of two triangles. Positions go in first, because the triangles, normals and
    // per-vertex arrays refer to those four vertices. The raised fourth corner (z = 0.5) keeps the
    // bounds from being flat, which gives the packed form a z range to preserve. The fixture owns
    // the returned mesh.
    Mesh* MakeSample(uint8_t compression)
    {
        Mesh* mesh = MakeMesh("Sample");
        const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0.5f)};
        mesh->SetVertices(positions, 4);
        const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
        mesh->SetTriangles(indices, 6, 0, kPrimitiveTriangles);
        mesh->RecalculateNormals();
        const ColorRGBA32 colors[4] = {ColorRGBA32(1, 2, 3, 4), ColorRGBA32(5, 6, 7, 8), ColorRGBA32(9, 10, 11, 12),
                                       ColorRGBA32(13, 14, 15, 16)};
        mesh->SetColors32(colors, 4);
        const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
        mesh->SetUv(0, uv, 2, 4);
        mesh->GetWritableBindPose().push_back(Matrix4x4f());
        // The level takes effect when the mesh is written; the data held in memory stays plain,
        // which lets the object-copy check compare it exactly.
        mesh->SetMeshCompression(compression);
        mesh->SetMeshUsageFlags(0);
        return mesh;
    }

    // Compares raw buffers, so it suits pairs that should hold identical data, not a source
    // against its lossy packed copy. Each size is asserted before its memcmp, which keeps the
    // comparison from running past a shorter buffer. A failed assert leaves this helper alone; the
    // calling test carries on.
    static void ExpectSameData(const Mesh& a, const Mesh& b)
    {
        ASSERT_EQ(a.GetIndexBuffer().size(), b.GetIndexBuffer().size());
        EXPECT_EQ(0, std::memcmp(a.GetIndexBuffer().data(), b.GetIndexBuffer().data(), a.GetIndexBuffer().size()));
        ASSERT_EQ(a.GetVertexData().GetDataSize(), b.GetVertexData().GetDataSize());
        EXPECT_EQ(0, std::memcmp(a.GetVertexData().GetDataPtr(), b.GetVertexData().GetDataPtr(),
                                 a.GetVertexData().GetDataSize()));
        EXPECT_EQ(a.GetVertexData().GetChannels(), b.GetVertexData().GetChannels());
        EXPECT_EQ(a.GetSubMeshCount(), b.GetSubMeshCount());
        EXPECT_EQ(a.GetSubMesh(0).indexCount, b.GetSubMesh(0).indexCount);
        EXPECT_EQ(a.GetLocalAABB(), b.GetLocalAABB());
        EXPECT_STREQ(a.GetName(), b.GetName());
    }
};

// Four round trips of one uncompressed mesh: the plain and the swapped stream, each read once by
// the matching stream reader and once by the tree-driven one. All must give the source's in-memory
// bytes, so a swap missed on one side or applied twice shows up.
TEST_F(MeshSerializationTest, PlainMeshesReadBackInBothByteOrdersAndEveryReader)
{
    Mesh* source = MakeSample(0);
    TypeTree tree;
    BuildTypeTree(*source, tree);
    {
        Mesh* read = MakeMesh();
        ReadStream(*read, WriteStream(*source));
        ExpectSameData(*source, *read);
    }
    {
        Mesh* read = MakeMesh();
        ReadStreamSwapped(*read, WriteStreamSwapped(*source));
        ExpectSameData(*source, *read);
    }
    {
        Mesh* read = MakeMesh();
        SafeRead(*read, tree, WriteStream(*source));
        ExpectSameData(*source, *read);
    }
    {
        Mesh* read = MakeMesh();
        // The stream does not say which byte order it is in, so the reader has to be told through
        // the flag; the tree is the same for both orders.
        SafeRead(*read, tree, WriteStreamSwapped(*source), kTransferSwapEndian);
        ExpectSameData(*source, *read);
    }
}

// A round trip would still pass if writer and reader both forgot to swap the indices, so this
// looks at the stored bytes themselves. Sixteen-bit 0, 1, 2 is 00 00 00 01 00 02 with the high
// byte first, against 00 00 01 00 02 00 in little-endian order.
TEST_F(MeshSerializationTest, BigEndianIndicesAreStoredInTheirOrder)
{
    Mesh* source = MakeTriangles({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)}, {0, 1, 2});
    const dynamic_array<uint8_t> bytes = WriteStreamSwapped(*source);
    // The index buffer follows the name and the fixed fields; find the
    // big-endian 0, 1, 2 as bytes.
    const uint8_t expected[6] = {0, 0, 0, 1, 0, 2};
    bool found = false;
    for (size_t i = 0; i + 6 <= bytes.size() && !found; ++i)
        found = std::memcmp(bytes.data() + i, expected, 6) == 0;
    EXPECT_TRUE(found);
}

// The declared tree, node by node where it carries more than its name: the
// type names, fixed sizes (-1 for arrays and variable records), record
// versions and meta flags (1 on every field, 0x200000 on the vectors of
// blend-shape vertices and of bounds, and the padding marks: inside byte
// arrays and strings on their "Array", after the records that end padded).
TEST_F(MeshSerializationTest, TheTypeTreeDeclaresEveryFieldsTypeSizeVersionAndFlags)
{
    TypeTree tree;
    BuildTypeTree(*MakeSample(0), tree);
    EXPECT_STREQ(tree.Root().Name(), "Base");
    EXPECT_STREQ(tree.Root().Type(), "Mesh");
    EXPECT_EQ(tree.Root().GetNode().version, 8);
    struct Expected
    {
        const char* path;
        const char* type;
        // Fixed sizes are sums of the stored members without trailing padding: a sub-mesh is five
        // 4-byte words plus a 24-byte AABB, 44, and a MeshBlendShape is 10 although its last bool
        // is marked for padding.
        int32_t byteSize;
        int16_t version;
        uint32_t metaFlags;
    };
    // Two marks work together: 0x4000 sits on the node after which the stream is padded, and
    // 0x8000 on the records that contain such a node. For m_IndexBuffer the "Array" holds 0x4001
    // and the vector 0x8001; m_VertexData has both, 0xC001.
    const Expected rows[] = {
        {"m_SubMeshes", "vector", -1, 1, 0x1},
        {"m_SubMeshes.Array.data", "SubMesh", 44, 2, 0x1},
        {"m_SubMeshes.Array.data.topology", "int", 4, 1, 0x1},
        {"m_SubMeshes.Array.data.localAABB", "AABB", 24, 1, 0x1},
        {"m_SubMeshes.Array.data.localAABB.m_Center", "Vector3f", 12, 1, 0x200001},
        {"m_SubMeshes.Array.data.localAABB.m_Extent.z", "float", 4, 1, 0x200001},
        {"m_Shapes", "BlendShapeData", -1, 1, 0x8001},
        {"m_Shapes.vertices.Array.data", "BlendShapeVertex", 40, 1, 0x1},
        {"m_Shapes.vertices.Array.data.tangent.y", "float", 4, 1, 0x200001},
        {"m_Shapes.vertices.Array.data.index", "unsigned int", 4, 1, 0x1},
        {"m_Shapes.shapes.Array.data", "MeshBlendShape", 10, 1, 0x8001},
        {"m_Shapes.shapes.Array.data.hasNormals", "bool", 1, 1, 0x1},
        {"m_Shapes.shapes.Array.data.hasTangents", "bool", 1, 1, 0x4001},
        {"m_Shapes.channels.Array.data.name", "string", -1, 1, 0x8001},
        {"m_Shapes.channels.Array.data.name.Array", "Array", -1, 1, 0x4001},
        {"m_Shapes.channels.Array.data.frameCount", "int", 4, 1, 0x1},
        {"m_Shapes.fullWeights.Array.data", "float", 4, 1, 0x1},
        {"m_BindPose.Array.data", "Matrix4x4f", 64, 1, 0x1},
        {"m_BindPose.Array.data.e12", "float", 4, 1, 0x1},
        {"m_BoneNameHashes.Array.data", "unsigned int", 4, 1, 0x1},
        {"m_RootBoneNameHash", "unsigned int", 4, 1, 0x1},
        {"m_MeshCompression", "UInt8", 1, 1, 0x1},
        {"m_IsReadable", "bool", 1, 1, 0x1},
        {"m_KeepVertices", "bool", 1, 1, 0x1},
        {"m_KeepIndices", "bool", 1, 1, 0x4001},
        {"m_IndexBuffer", "vector", -1, 1, 0x8001},
        {"m_IndexBuffer.Array", "Array", -1, 1, 0x4001},
        {"m_IndexBuffer.Array.data", "UInt8", 1, 1, 0x1},
        {"m_Skin", "vector", -1, 1, 0x1},
        {"m_Skin.Array.data", "BoneInfluence", 32, 1, 0x1},
        {"m_Skin.Array.data.boneIndex[3]", "int", 4, 1, 0x1},
        {"m_VertexData", "VertexData", -1, 1, 0xC001},
        {"m_CompressedMesh", "CompressedMesh", -1, 1, 0x8001},
        {"m_CompressedMesh.m_Vertices", "PackedBitVector", -1, 1, 0x8001},
        {"m_CompressedMesh.m_Vertices.m_Range", "float", 4, 1, 0x1},
        {"m_CompressedMesh.m_Vertices.m_Data", "vector", -1, 1, 0x8001},
        {"m_CompressedMesh.m_Vertices.m_Data.Array", "Array", -1, 1, 0x4001},
        {"m_CompressedMesh.m_Vertices.m_BitSize", "UInt8", 1, 1, 0x4001},
        {"m_CompressedMesh.m_Weights.m_Data.Array", "Array", -1, 1, 0x4001},
        {"m_CompressedMesh.m_Triangles.m_BitSize", "UInt8", 1, 1, 0x4001},
        {"m_CompressedMesh.m_UVInfo", "unsigned int", 4, 1, 0x1},
        {"m_LocalAABB", "AABB", 24, 1, 0x1},
        {"m_LocalAABB.m_Extent", "Vector3f", 12, 1, 0x200001},
        {"m_MeshUsageFlags", "int", 4, 1, 0x1},
        {"m_BakedConvexCollisionMesh", "vector", -1, 1, 0x8001},
        {"m_BakedConvexCollisionMesh.Array", "Array", -1, 1, 0x4001},
        {"m_BakedTriangleCollisionMesh", "vector", -1, 1, 0x8001},
        {"m_BakedTriangleCollisionMesh.Array", "Array", -1, 1, 0x4001},
    };
    for (const Expected& row : rows)
    {
        const TypeTreeIterator node = TypeTree::FindNodeByPath(tree.Root(), row.path);
        ASSERT_TRUE(node) << row.path;
        EXPECT_STREQ(node.Type(), row.type) << row.path;
        EXPECT_EQ(node.GetNode().byteSize, row.byteSize) << row.path;
        EXPECT_EQ(node.GetNode().version, row.version) << row.path;
        EXPECT_EQ(node.GetNode().metaFlags, row.metaFlags) << std::hex << row.path;
    }
    // The fields in stream order after the name.
    std::vector<std::string> fields;
    // Walks the root's direct children by sibling links. Plain streams hold values without names,
    // so the order of the fields is itself part of the format.
    for (TypeTreeIterator field = tree.Root().Children(); field; field = field.Next())
        fields.push_back(field.Name());
    EXPECT_EQ(fields, (std::vector<std::string>{"m_Name", "m_SubMeshes", "m_Shapes", "m_BindPose", "m_BoneNameHashes",
                                                "m_RootBoneNameHash", "m_MeshCompression", "m_IsReadable",
                                                "m_KeepVertices", "m_KeepIndices", "m_IndexBuffer", "m_Skin",
                                                "m_VertexData", "m_CompressedMesh", "m_LocalAABB", "m_MeshUsageFlags",
                                                "m_BakedConvexCollisionMesh", "m_BakedTriangleCollisionMesh"}));
}

TEST_F(MeshSerializationTest, CompressedMeshesStoreOnlyThePackedFormUnlessCopied)
{
    Mesh* source = MakeSample(2);
    const dynamic_array<uint8_t> packed = WriteStream(*source);
    Mesh* plainTwin = MakeSample(0);
    TypeTree compressedTree, plainTree;
    BuildTypeTree(*source, compressedTree);
    BuildTypeTree(*plainTwin, plainTree);
    // The level changes the stored contents but not the declared layout: plain and packed fields
    // are in the tree at either level, so one tree serves both.
    EXPECT_TRUE(TypeTree::IsEqual(compressedTree.Root(), plainTree.Root()));
    EXPECT_EQ(compressedTree.GetNodeCount(), plainTree.GetNodeCount());

    Mesh* read = MakeMesh();
    ReadStream(*read, packed);
    EXPECT_EQ(read->GetMeshCompression(), 2);
    ASSERT_EQ(read->GetVertexCount(), 4u);
    EXPECT_EQ(read->GetIndexBuffer().size(), 12u);
    std::vector<Vector3f> positions(4);
    read->GetVertices(positions.data());
    EXPECT_NEAR(positions[3].z, 0.5f, 1e-3f);

    Mesh* swapped = MakeMesh();
    ReadStreamSwapped(*swapped, WriteStreamSwapped(*source));
    // The comparison is with the other decoded mesh, not the source: both streams hold the same
    // rounded values, so the decoded buffers must agree exactly.
    ExpectSameData(*read, *swapped);

    // An in-memory copy keeps the exact plain data.
    Mesh* copy = MakeMesh();
    // The copy flag goes to the writer and the reader alike. The sample still has level 2, yet the
    // result must equal the source byte for byte, which a trip through the packed form could not
    // promise.
    ReadStream(*copy, WriteStream(*source, kTransferForObjectCopy), kTransferForObjectCopy);
    ExpectSameData(*source, *copy);
}

// Damages one count in a valid stream and reads it into a mesh that already holds three vertices.
// The file's mesh has four, so the final vertex count tells which data survived.
TEST_F(MeshSerializationTest, ACorruptPackedFormLeavesThePlainDataAndTheFieldsBefore)
{
    Mesh* source = MakeSample(1);
    dynamic_array<uint8_t> bytes = WriteStream(*source);
    Mesh* read = MakeTriangles({Vector3f(5, 5, 5), Vector3f(6, 6, 6), Vector3f(7, 7, 7)}, {0, 1, 2});
    // The packed positions' item count is the first word of the compressed
    // form; make it not a multiple of three.
    CompressedMesh form;
    // Packing the same mesh with the same settings reproduces the count and range that the stream
    // contains, which gives the search its pattern.
    form.Compress(*source, GetMeshCompressionSettings(1));
    const uint32_t items = form.m_Vertices.m_NumItems;
    bool patched = false;
    for (size_t i = 0; i + 8 <= bytes.size() && !patched; i += 4)
    {
        uint32_t word, next;
        std::memcpy(&word, bytes.data() + i, 4);
        std::memcpy(&next, bytes.data() + i + 4, 4);
        float range;
        std::memcpy(&range, &next, 4);
        // Four positions give 12 packed items, and a 12 may well occur elsewhere in the stream, so
        // the next word must also equal the packed range. The count then becomes 13, which three
        // does not divide.
        if (word == items && range == form.m_Vertices.m_Range)
        {
            const uint32_t damaged = items + 1;
            std::memcpy(bytes.data() + i, &damaged, 4);
            patched = true;
        }
    }
    ASSERT_TRUE(patched);
    LogCapture log;
    ReadStream(*read, bytes);
    EXPECT_TRUE(log.Contains("Corrupt compressed mesh"));
    // Three is the target's own count. The compression level below is the file's, because that
    // field comes before the packed form in the stream and has been read by the time the unpacking
    // fails.
    EXPECT_EQ(read->GetVertexCount(), 3u);
    EXPECT_EQ(read->GetSubMeshCount(), 1);
    EXPECT_EQ(read->GetMeshCompression(), 1);
}

// A file's sub-mesh ranges are brought inside the mesh's own data, since
// drawing, batching, collision cooking and scripts read indices and
// vertices by them: whole indices within the index buffer (an odd byte
// offset would address half an index), vertices within the vertex count.
TEST_F(MeshSerializationTest, StoredSubMeshRangesAreKeptInsideTheMeshsData)
{
    // A case patches one 32-bit word of the stored sub-mesh and gives the range expected after the
    // read. Word 2, the topology, is left alone.
    struct Case
    {
        const char* name;
        size_t field; // word of the stored sub-mesh: 0 firstByte, 1 indexCount, 3 firstVertex, 4 vertexCount
        uint32_t stored;
        uint32_t firstByte, indexCount, firstVertex, vertexCount;
    };
    // The mesh has 12 index bytes and 4 vertices. A first byte of 1 drops to 0, the start of a
    // whole index; 40 is cut to 12, which leaves (12 - 12) / 2 = 0 indices; a count of 30000 from
    // byte 0 is cut to 12 / 2 = 6. A first vertex of 10 becomes 4 with no vertices after it.
    const Case cases[] = {
        {"as written", 1, 6, 0, 6, 0, 4},
        {"half an index in", 0, 1, 0, 6, 0, 4},
        {"more indices than stored", 1, 30000, 0, 6, 0, 4},
        {"beyond the indices", 0, 40, 12, 0, 0, 4},
        {"first vertex beyond the vertices", 3, 10, 0, 6, 4, 0},
        {"more vertices than stored", 4, 10, 0, 6, 0, 4},
    };
    Mesh* source = MakeSample(0);
    const dynamic_array<uint8_t> written = WriteStream(*source);
    // The name "Sample" (a length and 6 bytes padded to 8), then the
    // sub-mesh count, then the first sub-mesh's words.
    const size_t subMesh = 4 + 8 + 4;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dynamic_array<uint8_t> bytes = written;
        // The sub-mesh begins at byte 16, so word 3, the first vertex, is at 16 + 4 * 3 = 28.
        std::memcpy(bytes.data() + subMesh + 4 * c.field, &c.stored, 4);
        LogCapture log;
        Mesh* read = MakeMesh();
        ReadStream(*read, bytes);
        ASSERT_EQ(read->GetSubMeshCount(), 1);
        const SubMesh& sub = read->GetSubMesh(0);
        EXPECT_EQ(sub.firstByte, c.firstByte);
        EXPECT_EQ(sub.indexCount, c.indexCount);
        EXPECT_EQ(sub.firstVertex, c.firstVertex);
        EXPECT_EQ(sub.vertexCount, c.vertexCount);
        // A stored value of 6 marks the untouched case, since it writes back the index count
        // already there; the other rows use different values and must log the warning.
        EXPECT_EQ(log.Contains("Sub-mesh ranges reach past the mesh's indices or vertices"), c.stored != 6);
        dynamic_array<uint32_t> triangles(MemLabel::TempAlloc);
        read->GetTriangles(triangles);
        EXPECT_EQ(triangles.size(), c.indexCount);
    }
}

namespace
{
// A sub-mesh as version 1 stored it: a strip flag in place of the topology.
struct VersionOneSubMesh
{
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    uint32_t isTriStrip = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    AABB localAABB;

    // Shares the present sub-mesh's type name, so a tree built from this struct passes for an old
    // sub-mesh and differs by version and fields.
    static const char* GetTypeString() { return "SubMesh"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The present layout declares version 2; the number recorded in the tree lets a reader
        // tell the two apart.
        transfer.SetVersion(1);
        TRANSFER(firstByte);
        TRANSFER(indexCount);
        TRANSFER(isTriStrip);
        TRANSFER(firstVertex);
        TRANSFER(vertexCount);
        TRANSFER(localAABB);
    }
};
} // namespace

TEST_F(MeshSerializationTest, AVersionOneSubMeshIsAStripWhenItsFlagIsSet)
{
    // Using 7 shows that the flag counts as set when it is non-zero, not just when it is 1.
    for (const auto& [flag, topology] :
         {std::pair<uint32_t, int>{7, kPrimitiveTriangleStrip}, std::pair<uint32_t, int>{0, kPrimitiveTriangles}})
    {
        SCOPED_TRACE(flag);
        VersionOneSubMesh old;
        old.firstByte = 4;
        old.indexCount = 5;
        old.isTriStrip = flag;
        old.vertexCount = 9;
        TypeTree tree;
        BuildTypeTree(old, tree);
        SubMesh read;
        // Starts from a topology that neither case expects, so a conversion that leaves the field
        // alone cannot pass.
        read.topology = kPrimitiveQuads;
        // An old layout needs the tree-driven reader, because the raw bytes carry neither a
        // version nor field names.
        SafeRead(read, tree, WriteStream(old));
        EXPECT_EQ(read.topology, topology);
        EXPECT_EQ(read.firstByte, 4u);
        EXPECT_EQ(read.indexCount, 5u);
        EXPECT_EQ(read.vertexCount, 9u);
    }
}

TEST_F(MeshSerializationTest, BakedCollisionBytesBecomeThePhysicsMeshesAndAreNotWrittenBack)
{
    Mesh* source = MakeSample(0);
    dynamic_array<uint8_t> bytes = WriteStream(*source);
    // The two baked vectors are the last eight bytes (two empty counts).
    ASSERT_GE(bytes.size(), 8u);
    // Swaps the two empty vectors for a filled convex one and an empty triangle one: a
    // little-endian count of 3, three bytes, one byte of padding to a 4-byte boundary, then a zero
    // count, 12 bytes in place of 8.
    bytes.resize_uninitialized(bytes.size() - 8);
    const uint8_t convex[4] = {3, 0, 0, 0};
    for (uint8_t b : convex)
        bytes.push_back(b);
    for (uint8_t b : {0xC1, 0xC2, 0xC3})
        bytes.push_back(b);
    bytes.push_back(0);
    for (int i = 0; i < 4; ++i)
        bytes.push_back(0);
    Mesh* read = MakeMesh();
    ReadStream(*read, bytes);
    // The cast holds because the fixture installs PassThroughPhysics, whose baked-data call
    // returns a KitMesh holding a copy of the bytes.
    auto* kit = static_cast<PassThroughPhysics::KitMesh*>(read->GetCollisionData().sharedConvexMesh);
    ASSERT_NE(kit, nullptr);
    EXPECT_TRUE(kit->convex);
    EXPECT_EQ(kit->bytes, (std::vector<uint8_t>{0xC1, 0xC2, 0xC3}));
    EXPECT_EQ(read->GetCollisionData().sharedTriangleMesh, nullptr);
    const dynamic_array<uint8_t> rewritten = WriteStream(*read);
    // Eight zero bytes are the two empty counts again: the baked bytes went to the physics module
    // on reading and are not stored a second time.
    const uint8_t tail[8] = {};
    EXPECT_EQ(0, std::memcmp(rewritten.data() + rewritten.size() - 8, tail, 8));
    // The flags would bake a convex mesh too: the baked one is kept.
    read->SetMeshUsageFlags(kMeshBakeConvexAfterLoad);
    // Called with a convex mesh already present; the same pointer and a cook count of zero show
    // that nothing was cooked to replace it.
    BakeRequestedCollisionData(*read);
    EXPECT_EQ(read->GetCollisionData().sharedConvexMesh, kit);
    EXPECT_EQ(physics.cooked, 0);
}

TEST_F(MeshSerializationTest, MeshesLoadFromSerializedFilesOfBothByteOrders)
{
    enum Writer
    {
        kEngineWriter,
        kLittleEndianBuilder,
        kBigEndianBuilder,
    };
    struct Case
    {
        const char* what;
        Writer writer;
        uint8_t compression;
    } cases[] = {
        {"plain, engine writer", kEngineWriter, 0},        {"compressed, engine writer", kEngineWriter, 3},
        {"plain, little-endian", kLittleEndianBuilder, 0}, {"plain, big-endian", kBigEndianBuilder, 0},
        {"compressed, big-endian", kBigEndianBuilder, 3},
    };
    for (const Case& c : cases)
    {
        Mesh* source = MakeSample(c.compression);
        std::vector<uint8_t> file;
        if (c.writer == kEngineWriter)
        {
            SerializedFileWriter writer;
            ASSERT_TRUE(AddObjectToSerializedFile(writer, 1, *source, 0)) << c.what;
            dynamic_array<uint8_t> bytes;
            ASSERT_TRUE(writer.WriteToBytes(bytes)) << c.what;
            file.assign(bytes.begin(), bytes.end());
        }
        else
        {
            SerializedFileBuilder builder;
            builder.bigEndian = c.writer == kBigEndianBuilder;
            builder.AddObject(1, kClassMesh, *source);
            file = builder.Build();
        }
        OpenedSerializedFile opened = OpenSerializedFileInMemory(file);
        ASSERT_EQ(opened.result, 0) << c.what;
        EXPECT_EQ(opened.file->IsBigEndian(), c.writer == kBigEndianBuilder) << c.what;
        ASSERT_EQ(opened.file->GetClassID(1), kClassMesh) << c.what;
        Mesh* read = MakeMesh();
        // Capturing starts after the file is open, so the empty-log check covers the object read
        // alone.
        LogCapture log;
        ReadObjectFromSerializedFile(*opened.file, 1, kReadObjectProduceReferences, true, *read);
        EXPECT_TRUE(log.Empty()) << c.what;
        EXPECT_STREQ(read->GetName(), "Sample") << c.what;
        ASSERT_EQ(read->GetVertexCount(), 4u) << c.what;
        ASSERT_EQ(read->GetIndexBuffer().size(), 12u) << c.what;
        EXPECT_EQ(0, std::memcmp(read->GetIndexBuffer().data(), source->GetIndexBuffer().data(), 12)) << c.what;
        EXPECT_EQ(read->GetSharedData().m_BindPose.size(), 1u) << c.what;
        // Zero makes EXPECT_NEAR demand equal values for plain meshes; packed positions are
        // rounded and get 0.01. The indices above must match exactly at either level.
        const float tolerance = c.compression == 0 ? 0 : 0.01f;
        Vector3f expectedPositions[4], readPositions[4];
        source->GetVertices(expectedPositions);
        read->GetVertices(readPositions);
        for (uint32_t v = 0; v < 4; ++v)
        {
            const Vector3f& expected = expectedPositions[v];
            const Vector3f& actual = readPositions[v];
            EXPECT_NEAR(actual.x, expected.x, tolerance) << c.what << " vertex " << v;
            EXPECT_NEAR(actual.y, expected.y, tolerance) << c.what << " vertex " << v;
            EXPECT_NEAR(actual.z, expected.z, tolerance) << c.what << " vertex " << v;
        }
    }
}
}
