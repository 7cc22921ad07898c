// Stand-ins for the renderer classes of the rendering subsystems: only the
// fields and calls that object creation uses (a mesh filter's mesh, a
// renderer's material list). The real classes replace this file. Meshes are
// the mesh library's; here they are only referred to.
// Materials are the shader library's; object creation reaches the default
// material through the query that library installs.
#pragma once

#include <cstdint>
#include <string>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Objects/NamedObject.h"

class Mesh;

// The instance ID of the default material (0 = none); null until the
// material code installs it.
typedef int32_t (*DefaultMaterialQuery)();
void SetDefaultMaterialQuery(DefaultMaterialQuery query);
int32_t GetDefaultMaterialInstanceID();

class MeshFilter : public Kovex::Component
{
public:
    static constexpr int kClassID = kClassMeshFilter;
    explicit MeshFilter(MemLabel label) : Kovex::Component(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "MeshFilter"; }

    // 0 = none.
    void SetSharedMesh(int32_t meshInstanceID) { m_Mesh.SetInstanceID(meshInstanceID); }
    int32_t GetSharedMeshInstanceID() const { return m_Mesh.GetInstanceID(); }

private:
    PPtr<Mesh> m_Mesh;
};

class Renderer : public Kovex::Component
{
public:
    static constexpr int kClassID = kClassRenderer;
    explicit Renderer(MemLabel label) : Kovex::Component(label), m_Materials(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "Renderer"; }

    int GetMaterialCount() const { return static_cast<int>(m_Materials.size()); }
    void SetMaterialCount(int count) { m_Materials.resize_initialized(count, 0); }
    // The list is sized by the caller; an index outside it is ignored.
    void SetMaterial(int32_t materialInstanceID, int index);
    int32_t GetMaterialInstanceID(int index) const;

private:
    dynamic_array<int32_t> m_Materials;
};

class MeshRenderer : public Renderer
{
public:
    static constexpr int kClassID = kClassMeshRenderer;
    explicit MeshRenderer(MemLabel label) : Renderer(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "MeshRenderer"; }
};
