/*
 * Keeps the stored references of a skinned renderer (mesh, bones, root bone) in step with m_Skin,
 * the plain state that the skinning pass works on. Loading and the setters change the references
 * and then copy them into the state; entering the renderer scene puts the state's address into the
 * pass's list, and leaving takes it out. The pass fills the vertex buffer and the bounds through a
 * geometry job, so drawing, bounds updates and cleanup wait for that job's handle before they
 * touch its results. A change of mesh drops the earlier results until the next pass.
 */
#include "Runtime/Renderers/SkinnedMeshRenderer.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshDrawing.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Renderers/MeshUserMessages.h"
#include "Runtime/Renderers/RendererTransfer.h"
#include "Runtime/Shaders/ProgramParameterValues.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

// The base settings come first. Quality and blend shape weights go straight into m_Skin, but the
// mesh and bone references reach it later, when AwakeAfterLoad copies them.
template <class TransferFunction>
void SkinnedMeshRenderer::Transfer(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    int32_t quality = m_Skin.quality;
    transfer.Transfer(quality, "m_Quality");
    m_Skin.quality = quality;
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Bones, "m_Bones");
    transfer.Transfer(m_Skin.blendShapeWeights, "m_BlendShapeWeights");
    transfer.Transfer(m_RootBone, "m_RootBone");
}

SkinnedMeshRenderer::SkinnedMeshRenderer(MemLabel label) : Renderer(label, kRendererDefault), m_Bones(label)
{
    m_Skin.instanceID = 0;
}

// CleanupBeforeDestroy has normally left the list already, and then this does nothing. It keeps
// the list from holding a pointer into a dead object.
SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    LeaveSkinnedList();
}

// The order matters: the state leaves the list first so that no pass picks it up again, then the
// running job is finished, and after that the buffer it writes and the mesh it reads are let go.
// Each member is reset, so a second call finds nothing to release.
void SkinnedMeshRenderer::CleanupBeforeDestroy()
{
    Renderer::CleanupBeforeDestroy();
    LeaveSkinnedList();
    ReleaseAnimatorBinding(m_Skin);
    if (m_Skin.geometryJobHandle != 0 && IsGfxDevice())
        GetGfxDevice().FinishGeometryJob(m_Skin.geometryJobHandle);
    m_Skin.geometryJobHandle = 0;
    if (m_Skin.skinnedVertexBuffer != nullptr && IsGfxDevice())
        GetGfxDevice().DeleteBuffer(m_Skin.skinnedVertexBuffer);
    m_Skin.skinnedVertexBuffer = nullptr;
    if (m_Skin.mesh != nullptr)
        m_Skin.mesh->RemoveObjectUser(this);
    m_Skin.mesh = nullptr;
}

// The state is filled before the base class wakes up, so it is complete by the time the renderer
// can enter the scene. A component without a GameObject gets a null own transform.
void SkinnedMeshRenderer::AwakeAfterLoad(int mode)
{
    m_Skin.instanceID = GetInstanceID();
    Kovex::GameObject* gameObject = GetGameObjectPtr();
    m_Skin.ownTransform = gameObject != nullptr ? dynamic_cast<Transform*>(gameObject->GetTransform()) : nullptr;
    SyncBones();
    UpdateCachedMesh();
    Renderer::AwakeAfterLoad(mode);
}

// The flag makes repeated calls harmless: entering twice still leaves one entry, so the pass does
// not skin the same state twice in a frame.
void SkinnedMeshRenderer::SceneMembershipChanged(bool inScene)
{
    if (!inScene)
    {
        LeaveSkinnedList();
        return;
    }
    if (m_InSkinnedList)
        return;
    GetSkinnedMeshList().push_back(&m_Skin);
    m_InSkinnedList = true;
}

void SkinnedMeshRenderer::LeaveSkinnedList()
{
    if (!m_InSkinnedList)
        return;
    dynamic_array<SkinnedMeshState*>& list = GetSkinnedMeshList();
    // Removes the entry by address and keeps the order of the others.
    list.erase(std::remove(list.begin(), list.end(), &m_Skin), list.end());
    m_InSkinnedList = false;
}

void SkinnedMeshRenderer::SetMesh(int32_t meshInstanceID)
{
    m_Mesh.SetInstanceID(meshInstanceID);
    UpdateCachedMesh();
}

// An empty array is a valid argument: it clears the state's bones, and the next PrepareSkinJob
// then looks for an Animator's skeleton.
void SkinnedMeshRenderer::SetBones(const dynamic_array<int32_t>& bones)
{
    m_Bones.resize_initialized(bones.size(), PPtr<Transform>());
    for (size_t i = 0; i < bones.size(); ++i)
        m_Bones[i].SetInstanceID(bones[i]);
    SyncBones();
}

void SkinnedMeshRenderer::SetRootBone(int32_t transformInstanceID)
{
    m_RootBone.SetInstanceID(transformInstanceID);
    m_Skin.rootBone = transformInstanceID;
}

void SkinnedMeshRenderer::SyncBones()
{
    m_Skin.bones.resize_uninitialized(m_Bones.size());
    for (size_t i = 0; i < m_Bones.size(); ++i)
        m_Skin.bones[i] = m_Bones[i].GetInstanceID();
    m_Skin.rootBone = m_RootBone.GetInstanceID();
    // Bone transforms replace an Animator's skeleton, and the other way.
    ReleaseAnimatorBinding(m_Skin);
}

// Compares resolved pointers, so setting the same mesh again keeps its skinned results. On a real
// change the user registration moves from the old mesh to the new one; each AddObjectUser has to
// be paired with a removal, or the old mesh would go on notifying this renderer.
void SkinnedMeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_Mesh.GetInstanceID() != 0 ? static_cast<Mesh*>(m_Mesh) : nullptr;
    if (mesh == m_Skin.mesh)
        return;
    if (m_Skin.mesh != nullptr)
        m_Skin.mesh->RemoveObjectUser(this);
    ReleaseAnimatorBinding(m_Skin);
    m_Skin.mesh = mesh;
    if (mesh != nullptr)
        mesh->AddObjectUser(this);
    OnMeshChanged();
}

void SkinnedMeshRenderer::OnMeshChanged()
{
    // Skinned vertices of the mesh as it was may be fewer than it has now.
    m_Skin.skinnedVerticesReady = false;
    m_Skin.skinnedBoundsValid = false;
    // SetBlendShapeWeight checks its index against this count, so it has to follow the mesh.
    m_Skin.blendShapeCount = m_Skin.mesh != nullptr ? int32_t(m_Skin.mesh->GetBlendShapes().channels.size()) : 0;
    MarkTransformInfoDirty();
    SetBoundsDirty();
}

// Drops the pointer without RemoveObjectUser, as the mesh itself is going away. With a null mesh
// Render draws nothing and PrepareSkinJob makes no job.
void SkinnedMeshRenderer::OnMeshDeleted()
{
    ReleaseAnimatorBinding(m_Skin);
    m_Skin.mesh = nullptr;
    m_Skin.skinnedVerticesReady = false;
    m_Skin.skinnedBoundsValid = false;
}

// No mesh gives an empty box at the origin, and a mesh without valid skinned bounds gives its
// stored box. Otherwise the box comes from the skin job, which may still be writing it.
void SkinnedMeshRenderer::UpdateLocalAABB()
{
    if (m_Skin.mesh == nullptr)
    {
        m_LocalAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        return;
    }
    if (!m_Skin.skinnedBoundsValid)
    {
        m_LocalAABB = m_Skin.mesh->GetLocalAABB();
        return;
    }
    // Where the frame's skinning put the vertices, once its job is done.
    if (m_Skin.geometryJobHandle != 0 && IsGfxDevice())
        GetGfxDevice().FinishGeometryJob(m_Skin.geometryJobHandle);
    m_LocalAABB = m_Skin.skinnedLocalAABB;
}

// Takes the mesh's buffers and swaps in the skinned one for stream 0 alone. The stride stays the
// mesh's, which works because PrepareSkinJob gives the output the input's stride.
void SkinnedMeshRenderer::Render(int subsetIndex, const ChannelAssigns& channels)
{
    Mesh* mesh = m_Skin.mesh;
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    // The frame's skin job writes the buffer this draw reads.
    if (m_Skin.geometryJobHandle != 0)
        device.FinishGeometryJob(m_Skin.geometryJobHandle);
    MeshBuffers buffers;
    if (!mesh->GetMeshBuffers(buffers, channels.sourceMap, nullptr, 0) || buffers.streamCount == 0)
        return;
    // Until it was first skinned the mesh draws as it is stored.
    if (m_Skin.skinnedVerticesReady && m_Skin.skinnedVertexBuffer != nullptr)
        buffers.streams[0].buffer = m_Skin.skinnedVertexBuffer;
    if (const ShaderPropertySheet* sheet = GetCustomProperties())
        ApplySharedPropertySheet(device, *sheet);
    // Subsets past the end use the last submesh: with three submeshes, subset 5 draws submesh 2.
    const DrawBuffersRange range =
        SubMeshDrawRange(mesh->GetSubMesh(std::clamp(subsetIndex, 0, mesh->GetSubMeshCount() - 1)));
    if (range.indexCount == 0 && range.vertexCount == 0)
        return;
    device.DrawBuffers(buffers.indexBuffer, buffers.streams, buffers.streamCount, &range, 1, buffers.vertexDeclaration,
                       channels);
}

void SkinnedMeshRenderer::InitializeClass()
{
    RegisterMeshUserMessages<SkinnedMeshRenderer>();
}

IMPLEMENT_OBJECT_SERIALIZE(SkinnedMeshRenderer)
INSTANTIATE_OBJECT_TRANSFER(SkinnedMeshRenderer)
