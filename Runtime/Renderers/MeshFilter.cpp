/*
 * Keeps one mesh reference and pushes its ID to the MeshRenderer on the same GameObject. The push
 * happens after loading, on the added-component message and on each SetSharedMesh, and it goes one
 * way: the filter never takes a mesh from the renderer.
 */
#include "Runtime/Renderers/MeshFilter.h"

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Renderers/MeshRenderer.h"

namespace
{
MeshRenderer* RendererOf(const MeshFilter& filter)
{
    Kovex::GameObject* gameObject = filter.GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    // The lookup goes by exact class ID, so a renderer of another class counts as none.
    return dynamic_cast<MeshRenderer*>(gameObject->QueryComponentExactClassID(MeshRenderer::kClassID));
}

void OnDidAddComponentMessage(Object* receiver, int, MessageData&)
{
    static_cast<MeshFilter*>(receiver)->AssignMeshToRenderer();
}
} // namespace

template <class TransferFunction>
void MeshFilter::Transfer(TransferFunction& transfer)
{
    Kovex::Component::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh", 0x800);
}

void MeshFilter::AwakeAfterLoad(int mode)
{
    Kovex::Component::AwakeAfterLoad(mode);
    AssignMeshToRenderer();
}

Mesh* MeshFilter::GetSharedMesh() const
{
    return m_Mesh;
}

void MeshFilter::SetSharedMesh(int32_t meshInstanceID)
{
    m_Mesh.SetInstanceID(meshInstanceID);
    if (MeshRenderer* renderer = RendererOf(*this))
        renderer->SetSharedMesh(meshInstanceID);
}

void MeshFilter::AssignMeshToRenderer()
{
    MeshRenderer* renderer = RendererOf(*this);
    // Loading and the added-component message can both arrive for one mesh; comparing IDs leaves a
    // renderer that already has it alone.
    if (renderer != nullptr && renderer->GetSharedMeshID() != m_Mesh.GetInstanceID())
        renderer->SetSharedMesh(m_Mesh.GetInstanceID());
}

Mesh* MeshFilter::GetInstantiatedMesh()
{
    Mesh* mesh = ::GetInstantiatedMesh(m_Mesh, *this);
    // A different ID means the filter now has its own copy, so the renderer must switch to it too.
    if (mesh != nullptr && mesh->GetInstanceID() != m_Mesh.GetInstanceID())
        SetSharedMesh(mesh->GetInstanceID());
    return mesh;
}

void MeshFilter::SetInstantiatedMesh(Mesh* mesh)
{
    // Null becomes ID 0, which clears the renderer's mesh as well.
    SetSharedMesh(mesh != nullptr ? mesh->GetInstanceID() : 0);
}

void MeshFilter::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(kClassID, kOnDidAddComponent, &OnDidAddComponentMessage,
                                                kClassComponent);
}

IMPLEMENT_OBJECT_SERIALIZE(MeshFilter)
INSTANTIATE_OBJECT_TRANSFER(MeshFilter)
