/*
 * Collects geometry in parallel vertex streams plus an index list, then copies it out as a mesh or
 * as a flat triangle stream. Entry i of each vertex stream describes the same vertex, which is why
 * the AddVertex overloads funnel into the one that pushes to all six. Mesh effects can expand the
 * geometry with ToTriangleStream, edit it and load it back with SetFromTriangleStream. The lists
 * are borrowed from pools for the helper's lifetime.
 */
#include "scripts/ui/VertexHelper.h"

#include <algorithm>
#include <stdexcept>

namespace KovexEngine::UI
{
VertexHelper::VertexHelper()
    : m_Positions(ListPool<Vector3>::Get()), m_Colors(ListPool<Color32>::Get()), m_Uv0s(ListPool<Vector2>::Get()),
      m_Uv1s(ListPool<Vector2>::Get()), m_Normals(ListPool<Vector3>::Get()), m_Tangents(ListPool<Vector4>::Get()),
      m_Indices(ListPool<int32_t>::Get())
{
}

// Delegating first means the object counts as constructed, so if a copy below throws, the
// destructor still returns the lists. Each stream keeps its own length from the mesh.
VertexHelper::VertexHelper(const MeshStreams& mesh) : VertexHelper()
{
    m_Positions->assign(mesh.vertices.begin(), mesh.vertices.end());
    m_Colors->assign(mesh.colors.begin(), mesh.colors.end());
    m_Uv0s->assign(mesh.uv0.begin(), mesh.uv0.end());
    m_Uv1s->assign(mesh.uv1.begin(), mesh.uv1.end());
    m_Normals->assign(mesh.normals.begin(), mesh.normals.end());
    m_Tangents->assign(mesh.tangents.begin(), mesh.tangents.end());
    m_Indices->assign(mesh.triangles.begin(), mesh.triangles.end());
}

VertexHelper::~VertexHelper()
{
    ListPool<Vector3>::Release(m_Positions);
    ListPool<Color32>::Release(m_Colors);
    ListPool<Vector2>::Release(m_Uv0s);
    ListPool<Vector2>::Release(m_Uv1s);
    ListPool<Vector3>::Release(m_Normals);
    ListPool<Vector4>::Release(m_Tangents);
    ListPool<int32_t>::Release(m_Indices);
}

void VertexHelper::Clear()
{
    m_Positions->clear();
    m_Colors->clear();
    m_Uv0s->clear();
    m_Uv1s->clear();
    m_Normals->clear();
    m_Tangents->clear();
    m_Indices->clear();
}

void VertexHelper::ReadVertex(UIVertex& vertex, int i) const
{
    // A negative index becomes a huge size_t, so at() rejects it like one past the end. With
    // streams of equal length the first at() throws before anything is written.
    const auto at = static_cast<size_t>(i);
    vertex.position = m_Positions->at(at);
    vertex.color = m_Colors->at(at);
    vertex.uv0 = m_Uv0s->at(at);
    vertex.uv1 = m_Uv1s->at(at);
    vertex.normal = m_Normals->at(at);
    vertex.tangent = m_Tangents->at(at);
}

void VertexHelper::WriteVertex(const UIVertex& vertex, int i)
{
    const auto at = static_cast<size_t>(i);
    m_Positions->at(at) = vertex.position;
    m_Colors->at(at) = vertex.color;
    m_Uv0s->at(at) = vertex.uv0;
    m_Uv1s->at(at) = vertex.uv1;
    m_Normals->at(at) = vertex.normal;
    m_Tangents->at(at) = vertex.tangent;
}

void VertexHelper::AddVertex(Vector3 position, Color32 color, Vector2 uv0, Vector2 uv1, Vector3 normal, Vector4 tangent)
{
    m_Positions->push_back(position);
    m_Colors->push_back(color);
    m_Uv0s->push_back(uv0);
    m_Uv1s->push_back(uv1);
    m_Normals->push_back(normal);
    m_Tangents->push_back(tangent);
}

void VertexHelper::AddVertex(Vector3 position, Color32 color, Vector2 uv0)
{
    AddVertex(position, color, uv0, Vector2{0.0f, 0.0f}, kDefaultNormal, kDefaultTangent);
}

void VertexHelper::AddVertex(const UIVertex& v)
{
    AddVertex(v.position, v.color, v.uv0, v.uv1, v.normal, v.tangent);
}

void VertexHelper::AddTriangle(int a, int b, int c)
{
    // Indices are stored unchecked, so triangles may be added before their vertices;
    // ToTriangleStream throws on one that is still out of range.
    m_Indices->push_back(a);
    m_Indices->push_back(b);
    m_Indices->push_back(c);
}

void VertexHelper::AddUIVertexQuad(const UIVertex (&quad)[4])
{
    // Must be read before the vertices are added. With 4 vertices present, start is 4 and the
    // triangles are (4, 5, 6) and (6, 7, 4).
    const int start = vertexCount();
    for (const UIVertex& v : quad)
        AddVertex(v);
    AddTriangle(start, start + 1, start + 2);
    AddTriangle(start + 2, start + 3, start);
}

void VertexHelper::SetFromTriangleStream(const std::vector<UIVertex>& stream)
{
    Clear();
    for (const UIVertex& v : stream)
        AddVertex(v);
    // One index per vertex, in order, without merging duplicates: a quad of 4 vertices and 6
    // indices comes back from a round trip with 6 vertices.
    m_Indices->resize(stream.size());
    for (size_t i = 0; i < stream.size(); ++i)
        (*m_Indices)[i] = static_cast<int32_t>(i);
}

void VertexHelper::ToTriangleStream(std::vector<UIVertex>& stream) const
{
    stream.clear();
    stream.reserve(m_Indices->size());
    for (int32_t index : *m_Indices)
    {
        UIVertex v;
        ReadVertex(v, index);
        stream.push_back(v);
    }
}

void VertexHelper::FillMesh(MeshStreams& mesh) const
{
    mesh.Clear();
    // The limit itself is refused: 64999 vertices pass, 65000 throw.
    if (vertexCount() >= kVertexHelperMaxVertices)
        throw std::invalid_argument("Mesh can not have more than 65000 vertices");
    mesh.vertices = *m_Positions;
    mesh.colors = *m_Colors;
    mesh.uv0 = *m_Uv0s;
    mesh.uv1 = *m_Uv1s;
    mesh.normals = *m_Normals;
    mesh.tangents = *m_Tangents;
    mesh.triangles = *m_Indices;
    if (!mesh.vertices.empty())
    {
        // Seeded from a real vertex, because starting at zero would stretch the box to the origin:
        // x values 2 and 5 give 2..5, not 0..5. An empty mesh keeps zero bounds from Clear.
        mesh.boundsMin = mesh.boundsMax = mesh.vertices.front();
        for (const Vector3& p : mesh.vertices)
        {
            mesh.boundsMin = {std::min(mesh.boundsMin.x, p.x), std::min(mesh.boundsMin.y, p.y),
                              std::min(mesh.boundsMin.z, p.z)};
            mesh.boundsMax = {std::max(mesh.boundsMax.x, p.x), std::max(mesh.boundsMax.y, p.y),
                              std::max(mesh.boundsMax.z, p.z)};
        }
    }
}
}
