// The managed VertexHelper's bodies: each reaches the native helper in
// m_Peer (a disposed helper's is null: NullReferenceException), the lists
// of UIVertex a script passes are copied in and out whole, and a vertex
// index outside the streams raises the list's index error.
#include <stdexcept>

#include "platform/zarvik/ClassDef.h"
#include "scripts/ui/ScriptMesh.h"
#include "scripts/ui/VertexHelperObject.h"
#include "scripts/ui/ScriptVertexList.h"

namespace KovexEngine::UI
{
VertexHelper& NativeVertexHelper(VertexHelperObject* self)
{
    return *zarvik::NullCheck(static_cast<VertexHelper*>(zarvik::NullCheck(self)->m_Peer));
}

namespace
{
// The one managed helper lent out, made on first use and kept alive.
VertexHelperObject* LendingObject()
{
    static VertexHelperObject* const object = []
    {
        auto* made = reinterpret_cast<VertexHelperObject*>(zarvik_object_new(VertexHelperObject::zarvik_class));
        zarvik_gchandle_new(made, false);
        return made;
    }();
    return object;
}

VertexHelper& PeerOf(VertexHelperObject* self)
{
    return NativeVertexHelper(self);
}

template <class Body>
auto IndexChecked(Body body)
{
    try
    {
        return body();
    }
    catch (const std::out_of_range&)
    {
        ZarvikRaiseException(zarvik_get_exception_index_out_of_range());
    }
}
}

LentVertexHelper::LentVertexHelper(VertexHelper& native) : m_Object(LendingObject()), m_Before(m_Object->m_Peer)
{
    m_Object->m_Peer = &native;
}

LentVertexHelper::~LentVertexHelper()
{
    m_Object->m_Peer = m_Before;
}

void VertexHelper_ctor(VertexHelperObject* self, const ZarvikMethod*)
{
    zarvik::NullCheck(self)->m_Peer = new VertexHelper();
}

void VertexHelper_ctor_mesh(VertexHelperObject* self, Mesh* m, const ZarvikMethod*)
{
    MeshStreams streams = ReadScriptMesh(zarvik::NullCheck(m));
    zarvik::NullCheck(self)->m_Peer = new VertexHelper(streams);
}

void VertexHelper_Clear(VertexHelperObject* self, const ZarvikMethod*)
{
    PeerOf(self).Clear();
}

int32_t VertexHelper_get_vertexCount(VertexHelperObject* self, const ZarvikMethod*)
{
    return PeerOf(self).vertexCount();
}

void VertexHelper_ReadVertex(VertexHelperObject* self, UIVertex* vertex, int32_t i, const ZarvikMethod*)
{
    IndexChecked([&] { PeerOf(self).ReadVertex(*vertex, i); });
}

void VertexHelper_WriteVertex(VertexHelperObject* self, UIVertex vertex, int32_t i, const ZarvikMethod*)
{
    IndexChecked([&] { PeerOf(self).WriteVertex(vertex, i); });
}

void VertexHelper_AddVertexStreams(VertexHelperObject* self, Vector3 position, Color32 color, Vector2 uv0, Vector2 uv1,
                                   Vector3 normal, Vector4 tangent, const ZarvikMethod*)
{
    PeerOf(self).AddVertex(position, color, uv0, uv1, normal, tangent);
}

void VertexHelper_AddVertex(VertexHelperObject* self, Vector3 position, Color32 color, Vector2 uv0, const ZarvikMethod*)
{
    PeerOf(self).AddVertex(position, color, uv0);
}

void VertexHelper_AddVertexRecord(VertexHelperObject* self, UIVertex v, const ZarvikMethod*)
{
    PeerOf(self).AddVertex(v);
}

void VertexHelper_AddTriangle(VertexHelperObject* self, int32_t idx0, int32_t idx1, int32_t idx2, const ZarvikMethod*)
{
    PeerOf(self).AddTriangle(idx0, idx1, idx2);
}

// Four vertices at least; the first four are the quad.
void VertexHelper_AddQuad(VertexHelperObject* self, ZarvikArray* verts, const ZarvikMethod*)
{
    VertexHelper& helper = PeerOf(self);
    if (zarvik_array_length32(zarvik::NullCheck(verts)) < 4)
        ZarvikRaiseException(zarvik_get_exception_index_out_of_range());
    UIVertex quad[4];
    for (int32_t i = 0; i < 4; ++i)
        quad[i] = zarvik::ArrayAt<UIVertex>(verts, i);
    helper.AddUIVertexQuad(quad);
}

void VertexHelper_SetFromTriangleStream(VertexHelperObject* self, UIVertexList* verts, const ZarvikMethod*)
{
    VertexHelper& helper = PeerOf(self);
    PooledList<UIVertex> stream;
    CopyFromScriptList(zarvik::NullCheck(verts), *stream);
    helper.SetFromTriangleStream(*stream);
}

void VertexHelper_ToTriangleStream(VertexHelperObject* self, UIVertexList* verts, const ZarvikMethod*)
{
    VertexHelper& helper = PeerOf(self);
    PooledList<UIVertex> stream;
    helper.ToTriangleStream(*stream);
    CopyToScriptList(*stream, zarvik::NullCheck(verts));
}

// The mesh is cleared first, and stays so when the helper has too many
// vertices for it (ArgumentException).
void VertexHelper_FillMesh(VertexHelperObject* self, Mesh* mesh, const ZarvikMethod*)
{
    VertexHelper& helper = PeerOf(self);
    zarvik::NullCheck(mesh);
    MeshStreams streams;
    try
    {
        helper.FillMesh(streams);
    }
    catch (const std::invalid_argument& refused)
    {
        Mesh_Clear(mesh, nullptr);
        ZarvikRaiseException(zarvik_get_exception_argument(refused.what()));
    }
    WriteScriptMesh(mesh, streams);
}

// The lists go back to their pools; a second dispose does nothing. A lent
// helper's belong to the graphic: disposing it only lets go of them.
void VertexHelper_Dispose(VertexHelperObject* self, const ZarvikMethod*)
{
    if (zarvik::NullCheck(self) == LendingObject())
    {
        self->m_Peer = nullptr;
        return;
    }
    delete static_cast<VertexHelper*>(zarvik::NullCheck(self)->m_Peer);
    self->m_Peer = nullptr;
}

#include "scripts/ui/VertexHelper.bindings.inc"
}
