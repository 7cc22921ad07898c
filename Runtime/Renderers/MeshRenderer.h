// Draws the mesh named by its GameObject's mesh filter, one sub-mesh per
// material (class 23). It caches the resolved mesh, keeps its local bounds
// in step with it and hears the mesh's change messages as one of its users.
#pragma once

#include "Runtime/Renderers/Renderer.h"

class Mesh;
class SharedMeshData;
class SharedMeshRenderingData;
struct MeshBuffers;

// What a mesh renderer's render node keeps of its meshes, in the node
// queue's byte block: drawing reads only this, never the Mesh objects, so a
// mesh may change after culling. Each non-null pointer holds one reference,
// given back by the node's clean-up. The additional-streams pair is null
// when the renderer has none that covers every vertex.
struct MeshRenderData
{
    SharedMeshData* sharedMesh;
    SharedMeshRenderingData* rendering;
    SharedMeshData* additionalSharedMesh;
    SharedMeshRenderingData* additionalRendering;
    int32_t rendererInstanceID;
};

class MeshRenderer : public Renderer
{
public:
    static constexpr int kClassID = 23;
    explicit MeshRenderer(MemLabel label);
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "MeshRenderer"; }
    static const char* GetTypeString() { return "MeshRenderer"; }
    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    int FillRenderNode(RenderNodeQueue& queue, int listIndex, int entryIndex, int tagID) override;
    bool CanBatch() const override { return true; }
    // Static-batched runs as one draw, small meshes merged when dynamic
    // batching is on, the rest one by one.
    void RenderBatch(const DrawBatch& batch, const ChannelAssigns& channels) override;
    int32_t GetStaticBatchKey() const override;
    int32_t GetMeshSortKey() const override;
    void UpdateLocalAABB() override;

    void SetSharedMesh(int32_t meshInstanceID);
    int32_t GetSharedMeshID() const { return m_MeshID; }
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    Mesh* GetAdditionalVertexStreams() const;
    // The stored reference only: reading it loads nothing.
    int32_t GetAdditionalVertexStreamsID() const { return m_AdditionalVertexStreams.GetInstanceID(); }
    void SetAdditionalVertexStreams(int32_t meshInstanceID) { m_AdditionalVertexStreams.SetInstanceID(meshInstanceID); }

    // The device buffers of a node's meshes for a shader's channels: the
    // mesh's streams, then the additional mesh's, then default streams for
    // channels neither has. False (and out cleared) when the mesh has no
    // buffers or no vertices.
    static bool GetMeshBuffers(const MeshRenderData& data, uint32_t channelMask, MeshBuffers& out);
    // The node callbacks of the render loops: one sub-mesh, a batch of
    // nodes, and the release of the node's references.
    static void DrawNode(const RenderNodeQueue& queue, int nodeIndex, const ChannelAssigns& channels, int subsetIndex);
    static void DrawNodeBatch(const RenderNodeQueue& queue, const DrawBatch& batch, const ChannelAssigns& channels,
                              int flag);
    static void CleanupNode(RenderNodeQueue& queue, int nodeIndex);

    // The cached mesh announced a change or its deletion.
    void OnMeshChanged();
    void OnMeshDeleted();

    static void InitializeClass();

private:
    void UpdateCachedMesh();
    // The renderer's meshes as a node would keep them, without references.
    MeshRenderData BorrowRenderData() const;

    Mesh* m_CachedMesh = nullptr;
    int32_t m_MeshID = 0;
    PPtr<Mesh> m_AdditionalVertexStreams;
};
