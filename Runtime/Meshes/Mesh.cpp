/*
 * Holds a mesh's vertex, index and skin data and brings it to the graphics device. The data lives
 * in a reference-counted block, which UnshareMeshData copies when someone else holds it too. Edits
 * set changed bits; UploadMeshData turns them into device buffers, on waking or when
 * GetMeshBuffers is asked for something to draw. Reduced bone weights, the highest bone index and
 * the weight buffers are derived from the skin on demand and dropped by ClearSkinCache. Once
 * uploaded, a mesh that is neither readable nor skinned can give up its data in main memory.
 */
#include "Runtime/Meshes/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Pools/VersionedHandlePool.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/MeshDrawing.h"
#include "Runtime/Meshes/MeshTriangles.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Lifecycle/CloneBlockMemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Objects/ProvidedClassFactories.h"

namespace
{
// Null before startup and after cleanup. Meshes can be destroyed outside that span, so users of
// the pool test the pointer first.
VersionedHandlePool* g_MeshIDPool = nullptr;

const int kAwakeFromCode = 4;

// The source's serialized state read into the copy, as an in-memory copy
// (plain data even for a compressed mesh).
void CopySerialized(Object& source, Object& copy)
{
    BlockMemoryCacheWriter blocks(MemLabel::TempAlloc);
    StreamWriteTransfer write(kTransferForObjectCopy);
    write.GetCachedWriter().InitWrite(blocks);
    source.VirtualRedirectTransfer(write);
    // If writing fails, nothing has been read yet and the copy stays as it was constructed.
    if (!write.GetCachedWriter().CompleteWriting())
        return;
    const size_t size = blocks.GetFileLength();
    // The reader works on the writer's own blocks, so the writer has to stay alive until reading
    // has ended.
    MemoryCacherReadBlocks reader(blocks.GetBlocks(), size, BlockMemoryCacheWriter::kBlockSize);
    StreamReadTransfer read(kTransferForObjectCopy, copy.GetMemoryLabel());
    read.GetCachedReader().InitRead(reader, 0, size);
    copy.VirtualRedirectTransfer(read);
    read.GetCachedReader().End();
}

// Gives up one reference; other holders keep the object. The label is the one both shared blocks
// of a mesh are allocated with.
void ReleaseShared(ThreadSharedObject* object)
{
    if (object != nullptr)
        object->Release(MemLabel::VertexData);
}
}

namespace
{
void InitializeMeshStatics(void*)
{
    InitializeMeshIDPool();
}
void CleanupMeshStatics(void*)
{
    CleanupMeshIDPool();
}
InitCleanupRegistration g_MeshStaticsRegistration(InitializeMeshStatics, CleanupMeshStatics);
}

// A second call keeps the existing pool, and with it the IDs already given out.
void InitializeMeshIDPool()
{
    if (g_MeshIDPool == nullptr)
        g_MeshIDPool = KOVEX_NEW(VersionedHandlePool, MemLabel::Resource)(MemLabel::Resource);
}

void CleanupMeshIDPool()
{
    KOVEX_DELETE(g_MeshIDPool, MemLabel::Resource);
    // Meshes destroyed from here on see null and skip the pool, and a later initialisation can
    // create a new one.
    g_MeshIDPool = nullptr;
}

// Even an empty mesh starts with one sub-mesh, so sub-mesh 0 exists from the beginning.
SharedMeshData::SharedMeshData(MemLabel label)
    : m_IndexBuffer(MemLabel::VertexData), m_BindPose(label), m_Skin(label), m_Skin2(label), m_Skin1(label)
{
    m_SubMeshes.resize(1);
}

// The base class is not named in the initialiser list, so the copy starts with a reference count
// of its own and not with the source's.
SharedMeshData::SharedMeshData(const SharedMeshData& source, MemLabel label)
    : m_VertexData(source.m_VertexData, source.m_VertexData.GetChannelMask()), m_IndexBuffer(source.m_IndexBuffer),
      m_SubMeshes(source.m_SubMeshes), m_BindPose(source.m_BindPose), m_Skin(source.m_Skin), m_Skin2(source.m_Skin2),
      m_Skin1(source.m_Skin1)
{
    (void)label;
}

void BlendShapeData::Clear()
{
    vertices.clear();
    shapes.clear();
    channels.clear();
    fullWeights.clear();
}

// Both shared blocks are created here, and the methods below use them without testing for null.
// Each later replacement puts the new block in place at once.
Mesh::Mesh(MemLabel label)
    : NamedObject(label), m_SharedData(KOVEX_NEW_ALIGNED(SharedMeshData, MemLabel::VertexData, 16)(label)),
      m_RenderingData(KOVEX_NEW(SharedMeshRenderingData, MemLabel::VertexData)()),
      m_LocalAABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), m_BoneNameHashes(label), m_VertexCache(label)
{
}

Mesh::~Mesh()
{
    m_CollisionData.ReleaseCollisionData();
    ReleaseShared(m_SharedData);
    ReleaseShared(m_RenderingData);
    // ID 0 means none. CleanupBeforeDestroy frees the ID and sets it to 0, so it is not freed a
    // second time here.
    if (m_MeshID != 0 && g_MeshIDPool != nullptr)
        g_MeshIDPool->FreeIndex(m_MeshID);
}

// Copy on write: a count of 1 means this mesh is the only holder and may write in place. Otherwise
// the other holders keep the old block unchanged and the mesh moves to a copy. References and
// pointers into m_SharedData taken before this call may therefore belong to the old block
// afterwards and must be fetched again.
void Mesh::UnshareMeshData()
{
    if (m_SharedData->GetRefCount() == 1)
        return;
    SharedMeshData* copy = KOVEX_NEW_ALIGNED(SharedMeshData, MemLabel::VertexData, 16)(*m_SharedData, GetMemoryLabel());
    ReleaseShared(m_SharedData);
    m_SharedData = copy;
}

// The caller owns the added reference and must release it. While it is held, UnshareMeshData sees
// a count above 1 and copies instead of writing in place.
SharedMeshData* Mesh::AcquireSharedMeshData()
{
    m_SharedData->AddRef();
    return m_SharedData;
}

SharedMeshRenderingData* Mesh::AcquireRenderingData()
{
    m_RenderingData->AddRef();
    return m_RenderingData;
}

// Chooses which channels go into which vertex stream when the data is laid out anew. Meshes with a
// skin or blend shapes get the fixed split layout; others keep the layout they have.
void Mesh::GetStreamsLayout(uint32_t masks[kMaxVertexStreams]) const
{
    if (!m_SharedData->m_Skin.empty() || !m_Shapes.channels.empty())
    {
        std::copy(SplitStreamLayout, SplitStreamLayout + kMaxVertexStreams, masks);
        return;
    }
    GetVertexData().GetStreamMasks(masks);
    // Stream 0 takes every channel that streams 1 to 3 do not claim, so a channel about to be
    // added has a place too. If stream 1 holds mask 0x8 and the other two are empty, stream 0 gets
    // everything but 0x8.
    masks[0] = kShaderChannelsAll & ~(masks[1] | masks[2] | masks[3]);
}

// Sets the vertex count and makes the channel set exactly the one asked for. With channels 0b0011
// present and 0b0110 wanted, 0b0100 is added and 0b0001 dropped. Channels in reformatChannels are
// rebuilt in the given formats even if they are already there.
void Mesh::FormatVertices(uint32_t vertexCount, uint32_t channels, uint32_t reformatChannels,
                          const ChannelFormats formats)
{
    const uint32_t current = GetAvailableChannels();
    if (vertexCount == GetVertexCount() && reformatChannels == 0 && channels == current)
        return;
    UnshareMeshData();
    uint32_t masks[kMaxVertexStreams];
    GetStreamsLayout(masks);
    m_SharedData->m_VertexData.Resize(vertexCount, reformatChannels | (channels & ~current), current & ~channels, masks,
                                      formats);
    dynamic_array<BoneInfluence>& skin = m_SharedData->m_Skin;
    // The skin must keep one entry per vertex. New vertices get a default influence; a mesh
    // without a skin stays without one.
    if (!skin.empty())
        skin.resize_initialized(vertexCount, BoneInfluence());
    m_StateBits |= kMeshVerticesChanged;
}

void Mesh::ResizeVertices(uint32_t vertexCount, uint32_t channels)
{
    FormatVertices(vertexCount, channels, 0, DefaultChannelFormats);
}

void Mesh::RemoveChannel(int channel)
{
    const uint32_t remaining = GetAvailableChannels() & ~(1u << channel);
    uint32_t masks[kMaxVertexStreams];
    GetStreamsLayout(masks);
    m_SharedData->m_VertexData.Resize(GetVertexCount(), 0, 1u << channel, masks, DefaultChannelFormats);
    (void)remaining;
}

// The format must match exactly, while the dimension is only a minimum: a request for three floats
// accepts a channel of four floats but not one of three halves. On failure the result is null and
// the stride 0.
uint8_t* Mesh::GetChannelBegin(int channel, int format, int minDimension, uint32_t& stride) const
{
    const ChannelInfo& info = GetVertexData().GetChannel(channel);
    if (info.format != format || info.dimension < minDimension)
    {
        stride = 0;
        return nullptr;
    }
    uint8_t* begin = GetVertexData().GetChannelIterator(channel, 0, stride);
    if (begin == nullptr)
        stride = 0;
    return begin;
}

// One past the last vertex, for use as a loop's end with the same arguments as GetChannelBegin.
// The product is formed in size_t so that a large mesh does not overflow 32 bits.
uint8_t* Mesh::GetChannelEnd(int channel, int format, int minDimension, uint32_t& stride) const
{
    uint8_t* begin = GetChannelBegin(channel, format, minDimension, stride);
    return begin != nullptr ? begin + size_t(GetVertexCount()) * stride : nullptr;
}

void Mesh::NotifyObjectUsers(const MessageIdentifier& message)
{
    MessageData data;
    data.SetData(this, kClassMesh);
    // Handlers may add or remove users while the messages go out, which would invalidate iterators
    // into the member, so the loop runs over a copy. A user added meanwhile does not get this
    // message.
    const std::vector<Object*> users = m_ObjectUsers;
    for (Object* user : users)
        GetMessageHandler().HandleMessage(user, user->GetClassID(), message.messageID, data);
}

// The list holds each user once, so a user gets one message per change however often it registers.
// The pointers are not owned: a user has to remove itself before it goes away.
void Mesh::AddObjectUser(Object* user)
{
    if (std::find(m_ObjectUsers.begin(), m_ObjectUsers.end(), user) == m_ObjectUsers.end())
        m_ObjectUsers.push_back(user);
}

void Mesh::RemoveObjectUser(Object* user)
{
    m_ObjectUsers.erase(std::remove(m_ObjectUsers.begin(), m_ObjectUsers.end(), user), m_ObjectUsers.end());
}

// To be called after vertex or index data was edited. It only marks the change; the upload follows
// later, so several edits can share one.
void Mesh::SetChannelsDirty(uint32_t changedChannels, bool indicesChanged)
{
    if (changedChannels != 0)
        m_StateBits |= kMeshVerticesChanged;
    if (indicesChanged)
        m_StateBits |= kMeshIndicesChanged;
    // Collision data and the vertex cache depend on positions and indices alone, so a change of
    // normals or colours leaves them valid.
    if ((changedChannels & (1u << kShaderChannelVertex)) || indicesChanged)
    {
        m_CollisionData.MarkCollisionDataStale();
        m_VertexCache.clear();
    }
    NotifyObjectUsers(kOnDidModifyMesh);
}

// Needed whenever the skin's contents change. GetBoneWeights notices a stale reduced array only by
// its size, so new weights for the same number of vertices would otherwise go unseen.
void Mesh::ClearSkinCache()
{
    m_VertexCache.clear();
    m_SharedData->m_Skin2.clear();
    m_SharedData->m_Skin1.clear();
    // -1 makes the next VerifyBoneIndices scan the skin again.
    m_MaxBoneIndex = -1;
    DeleteBoneWeightBuffers();
}

void Mesh::UploadMeshData()
{
    // Without a device (the engine starts without graphics) the changes stay
    // marked and go up with the first upload after it exists.
    if ((m_StateBits & (kMeshVerticesChanged | kMeshIndicesChanged)) == 0 || !IsGfxDevice())
        return;
    // The extra reference covers the pointers into the vertex and index arrays that are passed to
    // the device below. It is given back through the device at the end.
    SharedMeshData* shared = AcquireSharedMeshData();
    // Another holder of the rendering data keeps the block it acquired, and the new buffers go
    // into a copy that belongs to this mesh.
    if (m_RenderingData->GetRefCount() > 1)
    {
        SharedMeshRenderingData* copy = KOVEX_NEW(SharedMeshRenderingData, MemLabel::VertexData)(*m_RenderingData);
        ReleaseShared(m_RenderingData);
        m_RenderingData = copy;
    }
    GfxDevice& device = GetGfxDevice();
    const VertexData& vertices = shared->m_VertexData;
    if (m_StateBits & kMeshVerticesChanged)
    {
        DeleteBoneWeightBuffers();
        for (uint32_t s = 0; s < kMaxVertexStreams; ++s)
        {
            const StreamInfo& stream = vertices.GetStream(int(s));
            // A stream of stride 32 with 100 vertices uploads 3200 bytes from its offset. A stream
            // without channels or data gives up its buffer, so GetMeshBuffers cannot hand out an
            // old one.
            if (stream.channelMask != 0 && vertices.GetVertexCount() > 0 && vertices.GetDataPtr() != nullptr)
            {
                VertexBuffer* buffer = m_RenderingData->CreateVertexBuffer(int(s));
                if (buffer != nullptr)
                {
                    device.UpdateBuffer(buffer, (m_StateBits & kMeshDynamic) ? 1 : 0, 0,
                                        size_t(stream.stride) * vertices.GetVertexCount(),
                                        vertices.GetDataPtr() + stream.offset, 1);
                    device.SetBufferName(buffer, GetName());
                }
                m_RenderingData->SetStride(int(s), stream.stride);
            }
            else
                m_RenderingData->ReleaseVertexBuffer(int(s));
        }
        // GetMeshBuffers takes a null vertex format to mean that no vertices were ever uploaded.
        m_RenderingData->SetVertexFormat(GetMeshVertexFormatManager().GetVertexFormat(vertices.GetChannels()));
    }
    if (m_StateBits & kMeshIndicesChanged)
    {
        const dynamic_array<uint8_t>& indices = shared->m_IndexBuffer;
        // Indices have 16 bits, so fewer than two bytes hold none.
        if (indices.size() < 2)
            m_RenderingData->ReleaseIndexBuffer();
        else if (IndexBuffer* buffer = m_RenderingData->CreateIndexBuffer())
        {
            // One sub-mesh of quads or strips is enough to build the longer buffer, which holds
            // the indices as they are followed by triangle lists for those sub-meshes.
            bool converted = false;
            for (const SubMesh& sub : shared->m_SubMeshes)
                converted = converted || sub.topology == kPrimitiveQuads || sub.topology == kPrimitiveTriangleStrip;
            if (converted)
            {
                dynamic_array<uint16_t> all(MemLabel::TempAlloc);
                all.resize_uninitialized(indices.size() / 2);
                // The existing indices stay in front, so each sub-mesh's firstByte remains valid
                // in the device's buffer too.
                std::memcpy(all.data(), indices.data(), all.size() * 2);
                for (SubMesh& sub : shared->m_SubMeshes)
                {
                    if (sub.topology != kPrimitiveQuads && sub.topology != kPrimitiveTriangleStrip)
                        continue;
                    const uint16_t* source = GetSubMeshIndices16(int(&sub - shared->m_SubMeshes.data()));
                    const size_t start = all.size();
                    if (source != nullptr)
                    {
                        // A non-null source only proves that the range starts inside the buffer,
                        // so the count is cut to the indices that remain.
                        const uint32_t count =
                            std::min<uint32_t>(sub.indexCount, uint32_t((indices.size() - sub.firstByte) / 2));
                        std::vector<uint16_t> triangles;
                        AppendTriangleList(source, count, sub.topology, triangles);
                        for (uint16_t index : triangles)
                            all.push_back(index);
                    }
                    // For a single quad, the 4 indices in front put start at 4. Its two triangles
                    // add 6 more, giving triangleFirstByte 8, triangleIndexCount 6 and a buffer of
                    // 20 bytes.
                    sub.triangleFirstByte = uint32_t(start * 2);
                    sub.triangleIndexCount = uint32_t(all.size() - start);
                }
                device.UpdateBuffer(buffer, 0, 0, all.size() * 2, all.data(), 0);
            }
            else
                device.UpdateBuffer(buffer, 0, 0, indices.size(), indices.data(), 1);
            device.SetBufferName(buffer, GetName());
        }
    }
    device.ReleaseSharedMeshData(shared);
    // AwakeAfterLoad reads the cleared bits as proof that the upload took place.
    m_StateBits &= ~(kMeshVerticesChanged | kMeshIndicesChanged);
    DeleteBoneWeightBuffers();
}

void Mesh::DeleteBoneWeightBuffers()
{
    for (VertexBuffer*& buffer : m_BoneWeightBuffers)
    {
        if (buffer != nullptr && IsGfxDevice())
            GetGfxDevice().DeleteBuffer(buffer);
        // The loop variable is a reference to the slot, so this empties the slot itself and the
        // buffer is created again on demand. Without a device the pointer is just forgotten.
        buffer = nullptr;
    }
}

// Fills in the buffers for a draw, uploading pending changes first. Returns false with cleared
// buffers when nothing was uploaded or there are no vertices.
bool Mesh::GetMeshBuffers(MeshBuffers& buffers, uint32_t shaderChannels, Mesh* additional, int flags)
{
    // The data of other meshes may already have been dropped after their first upload. Uploading
    // again would find no vertices and release the buffers that are still in use.
    if ((m_IsReadable || m_KeepVertices) && (m_StateBits & (kMeshVerticesChanged | kMeshIndicesChanged)))
        UploadMeshData();
    if (m_RenderingData->GetVertexFormat() == nullptr || GetVertexCount() == 0)
    {
        buffers.Clear();
        return false;
    }
    // With any flag set, the caller's index buffer and stream count stay, and the streams below
    // are appended to those already there.
    if (flags == 0)
    {
        buffers.indexBuffer = m_RenderingData->GetIndexBuffer();
        buffers.streamCount = 0;
    }
    auto appendStreams = [&buffers](const SharedMeshRenderingData& data)
    {
        int appended = 0;
        for (uint32_t s = 0; s < kMaxVertexStreams && buffers.streamCount < MeshBuffers::kMaxStreams; ++s)
        {
            // Streams are taken in order up to the first one without a buffer.
            if (data.GetVertexBuffer(int(s)) == nullptr)
                break;
            VertexStreamSource& stream = buffers.streams[buffers.streamCount++];
            stream.buffer = data.GetVertexBuffer(int(s));
            stream.stride = data.GetStride(int(s));
            ++appended;
        }
        return appended;
    };
    appendStreams(*m_RenderingData);
    uint32_t available = GetAvailableChannels();
    VertexFormat* additionalFormat = nullptr;
    // The additional mesh's format and channels count only if at least one of its streams found
    // room.
    if (additional != nullptr && appendStreams(*additional->m_RenderingData) > 0)
    {
        additionalFormat = additional->m_RenderingData->GetVertexFormat();
        available |= additional->GetAvailableChannels();
    }
    if ((flags & 1) == 0)
    {
        AddDefaultStreamsToMeshBuffers(GetGfxDevice(), buffers, GetVertexCount(), shaderChannels, available);
        buffers.vertexDeclaration =
            m_RenderingData->GetVertexFormat()->GetVertexDeclaration(shaderChannels, additionalFormat);
    }
    return buffers.indexBuffer != nullptr || buffers.streamCount > 0;
}

// The leading :: below picks the free function; without it, the name would find this member.
void Mesh::GetVertexBufferData(BatchVertexData& record) const
{
    ::GetVertexBufferData(GetVertexData(), record);
}

void Mesh::FormatVerticesForDevice()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    ChannelFormats formats;
    GetVertexData().GetChannelFormats(formats);
    uint32_t reformat = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!GetVertexData().HasChannel(c))
            continue;
        // Byte channels become floats on every device, half floats only where the device cannot
        // read them. Other formats stay as they are.
        const bool fromByte = formats[c].format == kChannelFormatByte;
        const bool fromHalf = formats[c].format == kChannelFormatFloat16 && !caps.hasHalfVertexFormat;
        if (!fromByte && !fromHalf)
            continue;
        formats[c].format = kChannelFormatFloat;
        // A normal comes out with three components whatever it had before; the other channels keep
        // their dimension.
        if (c == kShaderChannelNormal)
            formats[c].dimension = 3;
        reformat |= 1u << c;
    }
    if (reformat == 0)
        return;
    UnshareMeshData();
    uint32_t masks[kMaxVertexStreams];
    GetStreamsLayout(masks);
    m_SharedData->m_VertexData.Resize(GetVertexCount(), reformat, 0, masks, formats);
    m_StateBits |= kMeshVerticesChanged;
}

// Null for an empty index buffer, an unknown sub-mesh or a range that starts at or past the end.
// The sub-mesh's index count is not checked here, and the pointer holds only as long as the index
// buffer is not changed or replaced.
const uint16_t* Mesh::GetSubMeshIndices16(int index) const
{
    const dynamic_array<uint8_t>& indices = m_SharedData->m_IndexBuffer;
    if (indices.empty() || index < 0 || index >= GetSubMeshCount())
        return nullptr;
    const uint32_t firstByte = GetSubMesh(index).firstByte;
    if (firstByte >= indices.size())
        return nullptr;
    return reinterpret_cast<const uint16_t*>(indices.data() + firstByte);
}

void Mesh::KeepSubMeshesInsideData()
{
    // Every reader of a sub-mesh (drawing, batching, collision cooking,
    // scripts) trusts its ranges; a file's ranges are only numbers. A mesh
    // copied without its index bytes (non-readable, indices not kept) keeps
    // its ranges, which then address nothing.
    const size_t indexBytes = m_SharedData->m_IndexBuffer.size();
    const uint32_t vertexCount = GetVertexCount();
    bool changed = false;
    for (SubMesh& sub : m_SharedData->m_SubMeshes)
    {
        SubMesh kept = sub;
        if (indexBytes != 0)
        {
            // The start is cut to the buffer and rounded down to a whole index, then the count to
            // what is left. In 12 bytes, a start of 9 becomes 8, and a count of 6 becomes (12 - 8)
            // / 2 = 2.
            kept.firstByte = uint32_t(std::min<size_t>(sub.firstByte, indexBytes)) & ~1u;
            kept.indexCount = uint32_t(std::min<size_t>(sub.indexCount, (indexBytes - kept.firstByte) / 2));
        }
        // The first vertex is limited before the count, so the subtraction below cannot wrap. Of
        // 100 vertices, a range of 20 from 90 keeps 10, and one that starts at 150 becomes an
        // empty range at 100.
        kept.firstVertex = std::min(sub.firstVertex, vertexCount);
        kept.vertexCount = std::min(sub.vertexCount, vertexCount - kept.firstVertex);
        changed = changed || kept.firstByte != sub.firstByte || kept.indexCount != sub.indexCount ||
                  kept.firstVertex != sub.firstVertex || kept.vertexCount != sub.vertexCount;
        sub = kept;
    }
    // Reported once per mesh, however many sub-meshes had to be cut.
    if (changed)
        ErrorStringObject("Sub-mesh ranges reach past the mesh's indices or vertices", this);
}

// Swaps the two bytes of each index in place, so a second call undoes the first. An odd byte at
// the end stays as it is.
void Mesh::SwapIndexBufferEndianness()
{
    dynamic_array<uint8_t>& indices = m_SharedData->m_IndexBuffer;
    for (size_t i = 0; i + 1 < indices.size(); i += 2)
        std::swap(indices[i], indices[i + 1]);
}

SubMesh Mesh::GetSubMeshForDrawing(int index, bool stripsAllowed) const
{
    // The inner max keeps the upper bound from falling to -1 on a mesh without sub-meshes, since
    // std::clamp requires bounds in order. Such a mesh yields a default SubMesh.
    index = std::clamp(index, 0, std::max(GetSubMeshCount() - 1, 0));
    SubMesh copy = GetSubMeshCount() > 0 ? GetSubMesh(index) : SubMesh();
    if ((copy.topology == kPrimitiveTriangleStrip && stripsAllowed) ||
        (copy.topology == kPrimitiveQuads && !stripsAllowed))
    {
        copy.topology = kPrimitiveTriangles;
        copy.firstByte = copy.triangleFirstByte;
        copy.indexCount = copy.triangleIndexCount;
    }
    return copy;
}

// True if every bone index in the skin is below boneCount: with a highest index of 23, 24 bones
// pass and 23 do not. The scan's result is kept in m_MaxBoneIndex, where -1 means not scanned, -2
// means a negative index was found, and anything else is the highest index.
bool Mesh::VerifyBoneIndices(int boneCount)
{
    if (m_MaxBoneIndex == -2)
        return false;
    if (m_MaxBoneIndex < 0)
    {
        int highest = 0;
        for (const BoneInfluence& influence : m_SharedData->m_Skin)
            for (int k = 0; k < 4; ++k)
            {
                // All four indices are checked, even those whose weight is 0.
                if (influence.boneIndex[k] < 0)
                {
                    m_MaxBoneIndex = -2;
                    return false;
                }
                highest = std::max(highest, influence.boneIndex[k]);
            }
        m_MaxBoneIndex = highest;
    }
    return m_MaxBoneIndex < boneCount;
}

// Returns the skin reduced to 4, 2 or 1 bones per vertex, or null for any other number or without
// a skin. The reduced arrays are built on first use and kept until ClearSkinCache.
const void* Mesh::GetBoneWeights(int bonesPerVertex)
{
    SharedMeshData& data = *m_SharedData;
    if (data.m_Skin.empty())
        return nullptr;
    if (bonesPerVertex == 4)
        return data.m_Skin.data();
    if (bonesPerVertex == 2)
    {
        if (data.m_Skin2.size() != data.m_Skin.size())
        {
            data.m_Skin2.resize_uninitialized(data.m_Skin.size());
            for (size_t i = 0; i < data.m_Skin.size(); ++i)
            {
                const BoneInfluence& source = data.m_Skin[i];
                // The first two weights are scaled to add up to 1 again: 0.5 and 0.3 become 0.625
                // and 0.375. If both are 0 they stay 0, which avoids a division by zero.
                const float sum = source.weight[0] + source.weight[1];
                BoneInfluence2& two = data.m_Skin2[i];
                two.weight[0] = sum != 0 ? source.weight[0] / sum : 0;
                two.weight[1] = sum != 0 ? source.weight[1] / sum : 0;
                two.boneIndex[0] = source.boneIndex[0];
                two.boneIndex[1] = source.boneIndex[1];
            }
        }
        return data.m_Skin2.data();
    }
    if (bonesPerVertex == 1)
    {
        if (data.m_Skin1.size() != data.m_Skin.size())
        {
            data.m_Skin1.resize_uninitialized(data.m_Skin.size());
            // A single bone needs no weight, so this form holds nothing but the index.
            for (size_t i = 0; i < data.m_Skin.size(); ++i)
                data.m_Skin1[i] = data.m_Skin[i].boneIndex[0];
        }
        return data.m_Skin1.data();
    }
    return nullptr;
}

VertexBuffer* Mesh::GetBoneWeightBuffer(int bonesPerVertex)
{
    const void* weights = GetBoneWeights(bonesPerVertex);
    if (weights == nullptr)
        return nullptr;
    MeshBuffers buffers;
    // This has to come before the slot is looked at, because an upload started here deletes the
    // weight buffers.
    if (!GetMeshBuffers(buffers, GetAvailableChannels(), nullptr, 0))
        return nullptr;
    if (!IsGfxDevice())
        return nullptr;
    const int slot = bonesPerVertex == 4 ? 0 : bonesPerVertex == 2 ? 1 : 2;
    if (m_BoneWeightBuffers[slot] != nullptr)
        return m_BoneWeightBuffers[slot];
    VertexBuffer* buffer = GetGfxDevice().CreateVertexBuffer();
    if (buffer == nullptr)
        return nullptr;
    // Bytes per vertex of the arrays from GetBoneWeights: four weights and four indices make 32,
    // two of each make 16, and a lone index 4. A change to those structs has to be repeated here.
    const size_t perVertex = slot == 0 ? 32 : slot == 1 ? 16 : 4;
    GetGfxDevice().UpdateBuffer(buffer, 0, 0, perVertex * GetVertexCount(), weights, 0);
    m_BoneWeightBuffers[slot] = buffer;
    return buffer;
}

void Mesh::CleanupBeforeDestroy()
{
    // Users are told first, while the mesh still has its data and buffers.
    NotifyObjectUsers(kOnDidModifyMeshDelete);
    m_ObjectUsers.clear();
    m_CollisionData.ReleaseCollisionData();
    m_RenderingData->ReleaseAll();
    ClearSkinCache();
    // The device buffers are gone, so everything counts as not uploaded.
    m_StateBits |= kMeshVerticesChanged | kMeshIndicesChanged;
    if (m_MeshID != 0 && g_MeshIDPool != nullptr)
        g_MeshIDPool->FreeIndex(m_MeshID);
    m_MeshID = 0;
    NamedObject::CleanupBeforeDestroy();
}

// Finishes a mesh after loading or creation. Formats are converted before the upload because the
// conversion marks the vertices as changed, and data is dropped only after the upload has read it.
void Mesh::AwakeAfterLoad(int mode)
{
    NamedObject::AwakeAfterLoad(mode);
    ClearSkinCache();
    FormatVerticesForDevice();
    if (m_StateBits & (kMeshVerticesChanged | kMeshIndicesChanged))
        UploadMeshData();
    // Asked again because UploadMeshData returns without doing anything when there is no device.
    // The data in memory is then the only copy and has to stay.
    const bool uploaded = (m_StateBits & (kMeshVerticesChanged | kMeshIndicesChanged)) == 0;
    if (!m_IsReadable && m_SharedData->m_Skin.empty() && uploaded)
    {
        // Other holders of the block keep their vertices and indices; only this mesh's own copy is
        // emptied.
        UnshareMeshData();
        if (!m_KeepVertices)
            m_SharedData->m_VertexData.Deallocate();
        if (!m_KeepIndices)
            m_SharedData->m_IndexBuffer.clear();
    }
    // The ID is given once and survives further awakenings. Only the index part of the handle is
    // kept, and that is what FreeIndex gets back.
    if (m_MeshID == 0 && g_MeshIDPool != nullptr)
        m_MeshID = g_MeshIDPool->Allocate() & VersionedHandlePool::kIndexMask;
}

void Mesh::AwakeAfterLoadThreaded()
{
    BakeRequestedCollisionData(*this);
}

void Mesh::CopyTransformed(const Mesh& source, const Matrix4x4f& matrix)
{
    // Comes first because the source may share this mesh's block. If the two still have the same
    // data afterwards, the mesh is being transformed in place.
    UnshareMeshData();
    const bool sameData = source.m_SharedData == m_SharedData;
    const VertexData& from = source.GetVertexData();
    ChannelFormats formats;
    from.GetChannelFormats(formats);
    uint32_t masks[kMaxVertexStreams];
    from.GetStreamMasks(masks);
    const uint32_t channels = from.GetChannelMask();
    if (!sameData)
    {
        // Channels the source lacks are removed, and the rest take over its formats and streams.
        m_SharedData->m_VertexData.Resize(from.GetVertexCount(), channels, ~channels, masks, formats);
        m_SharedData->m_IndexBuffer = source.m_SharedData->m_IndexBuffer;
        m_SharedData->m_SubMeshes = source.m_SharedData->m_SubMeshes;
        m_SharedData->m_Skin = source.m_SharedData->m_Skin;
    }
    VertexData& to = m_SharedData->m_VertexData;
    const uint32_t count = from.GetVertexCount();
    Matrix4x4f normalMatrix;
    Matrix4x4f::InvertFull(matrix, normalMatrix);
    // Normals need the inverse transpose to stay perpendicular under uneven scaling. With x scaled
    // by 2, the surface direction (1, -1, 0) becomes (2, -1, 0) and the normal (1, 1, 0) becomes
    // (0.5, 1, 0); their product is 1 - 1 = 0.
    normalMatrix.Transpose();
    auto transform = [&](int channel, bool point, bool normalize, const Matrix4x4f& m)
    {
        uint32_t inStride, outStride;
        const uint8_t* in = from.GetChannelIterator(channel, 0, inStride);
        uint8_t* out = to.GetChannelIterator(channel, 0, outStride);
        if (in == nullptr || out == nullptr || from.GetChannel(channel).format != kChannelFormatFloat)
            return;
        for (uint32_t v = 0; v < count; ++v, in += inStride, out += outStride)
        {
            Vector3f value;
            // The value is read out in full before anything is written, so input and output may be
            // the same memory.
            std::memcpy(&value, in, 12);
            Vector3f result = point ? m.MultiplyPoint3(value) : m.MultiplyVector3(value);
            // A vector of length zero cannot be normalised and is written as it is.
            if (normalize && SqrMagnitude(result) > 0)
                result = Normalize(result);
            std::memcpy(out, &result, 12);
            // A tangent's w is the bitangent's sign: it goes along unchanged.
            if (channel == kShaderChannelTangent && from.GetChannel(channel).dimension >= 4 &&
                to.GetChannel(channel).dimension >= 4)
                std::memmove(out + 12, in + 12, 4);
        }
    };
    transform(kShaderChannelVertex, true, false, matrix);
    transform(kShaderChannelNormal, false, true, normalMatrix);
    transform(kShaderChannelTangent, false, true, matrix);
    if (!sameData)
        CopyChannels(count, channels & (0x04 | kShaderChannelsTexCoords), from, to);
    m_LocalAABB = source.m_LocalAABB;
    m_CollisionData.MarkCollisionDataStale();
    SetChannelsDirty(channels, true);
    // The skin may have been replaced by one of the same size, which the size test in
    // GetBoneWeights would not notice.
    ClearSkinCache();
}

Mesh* GetInstantiatedMesh(Mesh* source, Object& filter)
{
    // A mesh that already belongs to this filter is returned as it is, so repeated calls do not
    // pile up copies.
    if (source != nullptr && source->GetOwnerFilter() == filter.GetInstanceID())
        return source;
    Mesh* taken = source;
    if (source == nullptr || source->GetVertexData().GetDataPtr() != nullptr)
    {
        Mesh* copy = KOVEX_NEW(Mesh, MemLabel::BaseObject)(MemLabel::BaseObject);
        Object::AssignRuntimeInstanceID(copy);
        if (source != nullptr)
        {
            CopySerialized(*source, *copy);
            copy->SetName((std::string(source->GetName()) + " Instance").c_str());
            copy->SetOwnerFilter(filter.GetInstanceID());
            return copy;
        }
        taken = copy;
    }
    taken->Reset();
    taken->SetName(filter.GetName());
    taken->SetOwnerFilter(filter.GetInstanceID());
    taken->AwakeAfterLoad(kAwakeFromCode);
    return taken;
}

namespace
{
// The object is allocated under the label it is given, and the creation mode makes no difference.
Object* ProduceMesh(MemLabel label, ObjectCreationMode)
{
    return KOVEX_NEW(Mesh, label)(label);
}
}

void RegisterMeshClasses()
{
    ProvideClassFactory(kClassMesh, &ProduceMesh, static_cast<int>(sizeof(Mesh)));
}
