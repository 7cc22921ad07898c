// The engine's mesh asset (class 43): sub-meshes over one 16-bit index
// buffer, the vertex data, blend shapes, bind poses and bone weights, bounds,
// and the flags that decide whether the CPU copy survives loading. The bulk
// data lives in a reference-counted SharedMeshData that jobs, the device and
// physics may hold while the main thread goes on: every change copies it
// first when another holder exists. Device buffers are refreshed lazily,
// when a draw or skinning asks for them after a change. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Pools/ThreadSharedObject.h"
#include "Runtime/GfxDevice/Base/GfxDeviceTypes.h"
#include "Runtime/Meshes/MeshCollisionData.h"
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/Meshes/VertexFormat.h"
#include "Runtime/Objects/NamedObject.h"

struct MessageIdentifier;
struct BatchVertexData;

struct SubMesh
{
    int32_t topology = kPrimitiveTriangles;
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    // Triangle-list form of strips and quads, made by the upload.
    uint32_t triangleFirstByte = 0;
    uint32_t triangleIndexCount = 0;
    AABB localAABB;

    // Its stream form is a fixed run of bytes: stream reads take it as one block.
    static constexpr bool kFixedStreamLayout = true;
    static const char* GetTypeString() { return "SubMesh"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct BoneInfluence
{
    float weight[4] = {};
    int32_t boneIndex[4] = {};

    // Its stream form is a fixed run of bytes: stream reads take it as one block.
    static constexpr bool kFixedStreamLayout = true;
    static const char* GetTypeString() { return "BoneInfluence"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(BoneInfluence) == 32, "the four-bone kernels read these records");

struct BoneInfluence2
{
    float weight[2] = {};
    int32_t boneIndex[2] = {};
};

struct BlendShapeVertex
{
    Vector3f vertex = Vector3f(0, 0, 0);
    Vector3f normal = Vector3f(0, 0, 0);
    Vector3f tangent = Vector3f(0, 0, 0);
    uint32_t index = 0;

    // Its stream form is a fixed run of bytes: stream reads take it as one block.
    static constexpr bool kFixedStreamLayout = true;
    static const char* GetTypeString() { return "BlendShapeVertex"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct MeshBlendShape
{
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    bool hasNormals = false;
    bool hasTangents = false;

    // Its stream form is a fixed run of bytes: stream reads take it as one block.
    static constexpr bool kFixedStreamLayout = true;
    static const char* GetTypeString() { return "MeshBlendShape"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct MeshBlendShapeChannel
{
    ConstantString name;
    uint32_t nameHash = 0;
    int32_t frameIndex = 0;
    int32_t frameCount = 0;

    static const char* GetTypeString() { return "MeshBlendShapeChannel"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct BlendShapeData
{
    dynamic_array<BlendShapeVertex> vertices;
    dynamic_array<MeshBlendShape> shapes;
    std::vector<MeshBlendShapeChannel> channels;
    dynamic_array<float> fullWeights;

    void Clear();
    static const char* GetTypeString() { return "BlendShapeData"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class SharedMeshData : public ThreadSharedObject
{
public:
    explicit SharedMeshData(MemLabel label);
    // A deep copy; the vertex data keeps only its current channels.
    SharedMeshData(const SharedMeshData& source, MemLabel label);

    VertexData m_VertexData;
    dynamic_array<uint8_t> m_IndexBuffer;
    std::vector<SubMesh> m_SubMeshes;
    dynamic_array<Matrix4x4f> m_BindPose;
    dynamic_array<BoneInfluence> m_Skin;
    dynamic_array<BoneInfluence2> m_Skin2;
    dynamic_array<int32_t> m_Skin1;
};

enum MeshStateBits : uint8_t
{
    kMeshVerticesChanged = 1 << 0,
    kMeshIndicesChanged = 1 << 1,
    kMeshDynamic = 1 << 2,
    kMeshColorsInDeviceOrder = 1 << 4,
};

enum MeshUsageFlags : int32_t
{
    kMeshBakeConvexAfterLoad = 2,
    kMeshBakeTriangleAfterLoad = 4,
};

class Mesh : public NamedObject
{
public:
    static constexpr int kClassID = kClassMesh;
    explicit Mesh(MemLabel label);
    ~Mesh() override;
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "Mesh"; }
    static const char* GetTypeString() { return "Mesh"; }
    bool IsExcludedFromDependencyTracking() const override { return true; }
    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void AwakeAfterLoadThreaded() override;

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Sharing.
    void UnshareMeshData();
    SharedMeshData* AcquireSharedMeshData();
    SharedMeshRenderingData* AcquireRenderingData();
    const SharedMeshData& GetSharedData() const { return *m_SharedData; }
    const SharedMeshRenderingData& GetRenderingData() const { return *m_RenderingData; }

    // Vertex layout.
    void ResizeVertices(uint32_t vertexCount, uint32_t channels);
    void FormatVertices(uint32_t vertexCount, uint32_t channels, uint32_t reformatChannels,
                        const ChannelFormats formats);
    void RemoveChannel(int channel);
    void GetStreamsLayout(uint32_t masks[kMaxVertexStreams]) const;
    // (pointer, stride) of a channel stored as format with at least
    // minDimension components; null otherwise.
    uint8_t* GetChannelBegin(int channel, int format, int minDimension, uint32_t& stride) const;
    uint8_t* GetChannelEnd(int channel, int format, int minDimension, uint32_t& stride) const;
    const VertexData& GetVertexData() const { return m_SharedData->m_VertexData; }
    VertexData& GetWritableVertexData() { return m_SharedData->m_VertexData; }
    uint32_t GetVertexCount() const { return GetVertexData().GetVertexCount(); }
    uint32_t GetAvailableChannels() const { return GetVertexData().GetChannelMask(); }

    // Change tracking.
    void SetChannelsDirty(uint32_t changedChannels, bool indicesChanged);
    void ClearSkinCache();
    void NotifyObjectUsers(const MessageIdentifier& message);
    void AddObjectUser(Object* user);
    void RemoveObjectUser(Object* user);
    uint8_t GetStateBits() const { return m_StateBits; }
    void SetStateBits(uint8_t bits) { m_StateBits = bits; }

    // Device side.
    void UploadMeshData();
    bool GetMeshBuffers(MeshBuffers& buffers, uint32_t shaderChannels, Mesh* additional, int flags);
    void GetVertexBufferData(BatchVertexData& record) const;
    void FormatVerticesForDevice();

    // Sub-meshes.
    int GetSubMeshCount() const { return int(m_SharedData->m_SubMeshes.size()); }
    const SubMesh& GetSubMesh(int index) const { return m_SharedData->m_SubMeshes[size_t(index)]; }
    const uint16_t* GetSubMeshIndices16(int index) const;
    void SwapIndexBufferEndianness();
    // Brings stored sub-mesh ranges inside the mesh's own data: whole
    // indices within the index buffer, vertices within the vertex count.
    void KeepSubMeshesInsideData();
    SubMesh GetSubMeshForDrawing(int index, bool stripsAllowed) const;
    const dynamic_array<uint8_t>& GetIndexBuffer() const { return m_SharedData->m_IndexBuffer; }

    // Bone weights.
    bool VerifyBoneIndices(int boneCount);
    const void* GetBoneWeights(int bonesPerVertex);
    VertexBuffer* GetBoneWeightBuffer(int bonesPerVertex);
    const dynamic_array<BoneInfluence>& GetSkin() const { return m_SharedData->m_Skin; }
    dynamic_array<BoneInfluence>& GetWritableSkin() { return m_SharedData->m_Skin; }
    dynamic_array<Matrix4x4f>& GetWritableBindPose() { return m_SharedData->m_BindPose; }
    // The name hash of each bone's path and of the root bone's (0: none), by
    // which a skinned renderer without bone transforms finds its bones in an
    // Animator's skeleton.
    const dynamic_array<uint32_t>& GetBoneNameHashes() const { return m_BoneNameHashes; }
    dynamic_array<uint32_t>& GetWritableBoneNameHashes() { return m_BoneNameHashes; }
    uint32_t GetRootBoneNameHash() const { return m_RootBoneNameHash; }
    void SetRootBoneNameHash(uint32_t hash) { m_RootBoneNameHash = hash; }
    BlendShapeData& GetBlendShapes() { return m_Shapes; }

    void CopyTransformed(const Mesh& source, const Matrix4x4f& matrix);

    // Script operations.
    bool GetIsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    void SetKeepVertices(bool keep) { m_KeepVertices = keep; }
    void SetKeepIndices(bool keep) { m_KeepIndices = keep; }
    void SetVertices(const Vector3f* positions, uint32_t count);
    void SetNormals(const Vector3f* normals, uint32_t count);
    void SetTangents(const Vector4f* tangents, uint32_t count);
    void SetUv(int channel, const float* uvs, int dimension, uint32_t count);
    void SetColors32(const ColorRGBA32* colors, uint32_t count);
    // Flag 1: 16-bit indices, else 32-bit; flag 4 invalidates the collision data.
    bool SetIndices(const void* indices, uint32_t count, int subMesh, int topology, int flags);
    bool SetTriangles(const uint32_t* indices, uint32_t count, int subMesh, int topology);
    void SetSubMeshCount(int count, bool notify);
    void Clear(bool keepVertexLayout);
    void MarkDynamic() { m_StateBits |= kMeshDynamic; }
    void GetVertices(Vector3f* destination) const;
    // Zeros for a channel the mesh lacks.
    void GetNormals(Vector3f* destination) const;
    void GetTangents(Vector4f* destination) const;
    void GetColors32(ColorRGBA32* destination) const;
    void GetColors(ColorRGBAf* destination) const;
    void GetUv(int channel, float* destination, int dimension) const;
    void GetTriangles(dynamic_array<uint32_t>& triangles) const;
    bool GetTriangles(dynamic_array<uint32_t>& triangles, int subMesh) const;
    void GetIndices(dynamic_array<uint32_t>& indices, int subMesh) const;
    int GetPrimitiveCount() const;
    void RecalculateBounds();
    void RecalculateSubMeshBounds(int subMesh);
    void RecalculateNormals();

    // Collision data.
    void* GetSharedTriangleMesh();
    void* GetSharedConvexMesh();
    MeshCollisionData& GetCollisionData() { return m_CollisionData; }
    // The physics kit's meshes from the bytes a file stored; empty arrays
    // leave the kept meshes as they are.
    void CreateCollisionMeshesFromBakedData(const dynamic_array<uint8_t>& convex,
                                            const dynamic_array<uint8_t>& triangle);

    const AABB& GetLocalAABB() const { return m_LocalAABB; }
    void SetLocalAABB(const AABB& bounds) { m_LocalAABB = bounds; }
    uint8_t GetMeshCompression() const { return m_MeshCompression; }
    void SetMeshCompression(uint8_t level) { m_MeshCompression = level; }
    int32_t GetMeshUsageFlags() const { return m_MeshUsageFlags; }
    void SetMeshUsageFlags(int32_t flags) { m_MeshUsageFlags = flags; }
    uint32_t GetMeshID() const { return m_MeshID; }
    int32_t GetOwnerFilter() const { return m_OwnerFilter; }
    void SetOwnerFilter(int32_t filter) { m_OwnerFilter = filter; }

private:
    void CopyIntoChannel(int channel, int format, int dimension, const void* source, uint32_t count);
    void CopyOutOfChannel(int channel, int format, int dimension, void* destination) const;
    void EnsureChannel(int channel, int format, int dimension);
    AABB BoundsOfIndices(uint32_t firstByte, uint32_t indexCount) const;
    template <class TransferFunction>
    void TransferOldVertices(TransferFunction& transfer);
    // The three bone-weight buffers of device skinning, built again on request.
    void DeleteBoneWeightBuffers();

    SharedMeshData* m_SharedData;
    SharedMeshRenderingData* m_RenderingData;
    uint8_t m_MeshCompression = 0;
    bool m_IsReadable = true;
    bool m_KeepVertices = false;
    bool m_KeepIndices = false;
    uint8_t m_StateBits = kMeshVerticesChanged | kMeshIndicesChanged;
    AABB m_LocalAABB;
    BlendShapeData m_Shapes;
    dynamic_array<uint32_t> m_BoneNameHashes;
    uint32_t m_RootBoneNameHash = 0;
    dynamic_array<uint8_t> m_VertexCache;
    int m_MaxBoneIndex = -1;
    VertexBuffer* m_BoneWeightBuffers[3] = {};
    MeshCollisionData m_CollisionData;
    int32_t m_MeshUsageFlags = 0;
    uint32_t m_MeshID = 0;
    std::vector<Object*> m_ObjectUsers;
    int32_t m_OwnerFilter = 0;
};

// The private mesh behind a mesh filter's mesh: source itself when it was
// made for that filter, else a copy named "<name> Instance" (or a new empty
// mesh named after the filter).
Mesh* GetInstantiatedMesh(Mesh* source, Object& filter);

// Provides the mesh class's factory to the class list (start-up hook).
void RegisterMeshClasses();
// The engine-wide pool of mesh IDs; the init registry creates it.
void InitializeMeshIDPool();
void CleanupMeshIDPool();
