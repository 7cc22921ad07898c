// Draws a mesh deformed by its bones and blend shapes (class 137). The
// frame's skinning pass writes the deformed first stream (positions,
// normals, tangents) into the renderer's own vertex buffer, which the draw
// takes in place of the mesh's; the other streams and the indices stay the
// mesh's. Without bone transforms the bones follow the Animator on the
// GameObject or an ancestor. The renderer is in the pass's list while it is
// in the renderer scene.
#pragma once

#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/Skinning.h"

class Mesh;

class SkinnedMeshRenderer : public Renderer
{
public:
    static constexpr int kClassID = 137;
    explicit SkinnedMeshRenderer(MemLabel label);
    ~SkinnedMeshRenderer() override;
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "SkinnedMeshRenderer"; }
    static const char* GetTypeString() { return "SkinnedMeshRenderer"; }
    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    void UpdateLocalAABB() override;

    void SetMesh(int32_t meshInstanceID);
    Mesh* GetMesh() const { return m_Skin.mesh; }
    // Transform instance IDs, one per bind pose; none to follow an Animator.
    void SetBones(const dynamic_array<int32_t>& bones);
    void SetRootBone(int32_t transformInstanceID);
    // Bones per vertex: 0 takes the quality level's, else 1, 2 or 4.
    void SetQuality(int bonesPerVertex) { m_Skin.quality = bonesPerVertex; }
    const SkinnedMeshState& GetSkinState() const { return m_Skin; }
    SkinnedMeshState& GetSkinState() { return m_Skin; }

    // The mesh announced a change or its deletion.
    void OnMeshChanged();
    void OnMeshDeleted();

    static void InitializeClass();

protected:
    void SceneMembershipChanged(bool inScene) override;

private:
    void UpdateCachedMesh();
    void SyncBones();
    void LeaveSkinnedList();

    PPtr<Mesh> m_Mesh;
    dynamic_array<PPtr<Transform>> m_Bones;
    PPtr<Transform> m_RootBone;
    SkinnedMeshState m_Skin;
    bool m_InSkinnedList = false;
};
