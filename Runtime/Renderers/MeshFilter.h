// The component that names the mesh its GameObject's mesh renderer draws
// (class 33). It owns no geometry: it keeps one mesh reference and hands it
// to the renderer whenever either of them is added or the reference changes.
#pragma once

#include <cstdint>

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/PPtr.h"

class Mesh;

class MeshFilter : public Kovex::Component
{
public:
    static constexpr int kClassID = 33;
    explicit MeshFilter(MemLabel label) : Kovex::Component(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "MeshFilter"; }
    static const char* GetTypeString() { return "MeshFilter"; }
    void AwakeAfterLoad(int mode) override;

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    int32_t GetSharedMeshID() const { return m_Mesh.GetInstanceID(); }
    Mesh* GetSharedMesh() const;
    // 0 = none. Always passed on to the renderer, which ignores an unchanged mesh.
    void SetSharedMesh(int32_t meshInstanceID);
    // A mesh this filter owns: the shared one copied on first use.
    Mesh* GetInstantiatedMesh();
    void SetInstantiatedMesh(Mesh* mesh);
    void AssignMeshToRenderer();

    static void InitializeClass();

private:
    PPtr<Mesh> m_Mesh;
};
