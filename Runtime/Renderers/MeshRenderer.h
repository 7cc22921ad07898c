// Draws the mesh named by its GameObject's mesh filter, one sub-mesh per
// material (class 23). It caches the resolved mesh, keeps its local bounds
// in step with it and hears the mesh's change messages as one of its users.
#pragma once

#include "Runtime/Renderers/Renderer.h"

class Mesh;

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
    int32_t GetStaticBatchKey() const override;
    int32_t GetMeshSortKey() const override;
    void UpdateLocalAABB() override;

    void SetSharedMesh(int32_t meshInstanceID);
    int32_t GetSharedMeshID() const { return m_MeshID; }
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    Mesh* GetAdditionalVertexStreams() const;
    void SetAdditionalVertexStreams(int32_t meshInstanceID) { m_AdditionalVertexStreams.SetInstanceID(meshInstanceID); }

    // The cached mesh announced a change or its deletion.
    void OnMeshChanged();
    void OnMeshDeleted();

    static void InitializeClass();

private:
    void UpdateCachedMesh();

    Mesh* m_CachedMesh = nullptr;
    int32_t m_MeshID = 0;
    PPtr<Mesh> m_AdditionalVertexStreams;
};
