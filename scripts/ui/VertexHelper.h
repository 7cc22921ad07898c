// VertexHelper: the builder every graphic fills with its geometry. Six
// parallel vertex streams and a triangle list, each taken from the list
// pool of its element type and given back when the helper goes away.
//
// The mesh it fills is the engine mesh's stream set (MeshStreams); the
// managed Mesh class that carries it to the canvas renderer wraps the same
// streams.
#pragma once

#include <cstdint>
#include <vector>

#include "scripts/ui/Collections.h"
#include "scripts/ui/UIVertex.h"

namespace KovexEngine::UI
{
// A mesh as the vertex helper reads and writes it: sub-mesh 0 only.
struct MeshStreams
{
    std::vector<Vector3> vertices;
    std::vector<Color32> colors;
    std::vector<Vector2> uv0, uv1;
    std::vector<Vector3> normals;
    std::vector<Vector4> tangents;
    std::vector<int32_t> triangles;
    Vector3 boundsMin{0, 0, 0}, boundsMax{0, 0, 0};
    void Clear() { *this = MeshStreams{}; }
};

// A mesh holds at most this many vertices from a helper.
inline constexpr int kVertexHelperMaxVertices = 65000;

class VertexHelper
{
public:
    VertexHelper();
    explicit VertexHelper(const MeshStreams& mesh);
    ~VertexHelper();
    VertexHelper(const VertexHelper&) = delete;
    VertexHelper& operator=(const VertexHelper&) = delete;

    void Clear();
    int vertexCount() const { return static_cast<int>(m_Positions->size()); }
    int currentIndexCount() const { return static_cast<int>(m_Indices->size()); }

    // Index errors (std::out_of_range) for i outside the streams.
    void ReadVertex(UIVertex& vertex, int i) const;
    void WriteVertex(const UIVertex& vertex, int i);

    void AddVertex(Vector3 position, Color32 color, Vector2 uv0, Vector2 uv1, Vector3 normal, Vector4 tangent);
    void AddVertex(Vector3 position, Color32 color, Vector2 uv0);
    void AddVertex(const UIVertex& vertex);
    void AddTriangle(int a, int b, int c);
    // Four vertices, then triangles (s, s+1, s+2) and (s+2, s+3, s).
    void AddUIVertexQuad(const UIVertex (&quad)[4]);

    void SetFromTriangleStream(const std::vector<UIVertex>& stream);
    void ToTriangleStream(std::vector<UIVertex>& stream) const;
    // Refuses 65000 vertices or more with std::invalid_argument; the mesh
    // is cleared either way.
    void FillMesh(MeshStreams& mesh) const;

    const std::vector<int32_t>& indices() const { return *m_Indices; }

private:
    std::vector<Vector3>* m_Positions;
    std::vector<Color32>* m_Colors;
    std::vector<Vector2>* m_Uv0s;
    std::vector<Vector2>* m_Uv1s;
    std::vector<Vector3>* m_Normals;
    std::vector<Vector4>* m_Tangents;
    std::vector<int32_t>* m_Indices;
};
}
