// Meshes, mesh filters and renderers as scripts reach them. A mesh that
// scripts may not read refuses every channel and index call with its
// message; the channel rules (sizes, index ranges) are the mesh's own.
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/GfxDevice/Base/GfxDeviceTypes.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/Managed/BindingSupport.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Shaders/Materials/Material.h"

namespace RenderingBindings
{
// The elementSize given here must be the size of the native type that the caller then writes
// through scripting_array_element_ptr, since the getters below let the mesh fill the array's
// storage directly. A count of 0 still makes an array, so a getter with nothing to copy returns an
// empty array and not null.
ScriptingArrayPtr NewValueArray(ScriptingClassPtr element, int elementSize, uint32_t count)
{
    if (element == nullptr)
        RaiseKovexException("The engine assembly lacks the element type of the array");
    return scripting_array_new(element, elementSize, count);
}
}

namespace
{
using namespace RenderingBindings;

// The mesh when scripts may touch it; else the message for the channel
// ("vertices", "uv", ...) and null.
Mesh* AccessibleMesh(ScriptingObjectPtr self, const char* channel)
{
    // A dead or missing mesh raises here, so a null result from this function means one thing
    // only: the mesh is alive but scripts may not read it.
    Mesh& mesh = Receiver<Mesh>(self);
    if (mesh.GetIsReadable())
        return &mesh;
    // The refusal is a logged message, not an exception: the script runs on, a getter then returns
    // an empty array and a setter changes nothing.
    ErrorStringObject(FormatString("Not allowed to access %s on mesh '%s'", channel, mesh.GetName()), &mesh);
    return nullptr;
}

// How many elements a getter copies out of a channel: one per vertex, none
// when scripts may not read the mesh or the mesh lacks the channel.
uint32_t ChannelElementCount(Mesh* mesh, int channel)
{
    // Takes the null of a refused mesh, so getters can pass on AccessibleMesh's result untested. A
    // count above 0 therefore also proves that the mesh is not null, and the getters rely on that
    // when they dereference it.
    return mesh != nullptr && mesh->GetVertexData().HasChannel(channel) ? mesh->GetVertexCount() : 0;
}

// The same test as AccessibleMesh with a message that names a call instead of a channel, such as
// "Not allowed to call RecalculateBounds() on mesh 'Rock'".
Mesh* CallableMesh(ScriptingObjectPtr self, const char* call)
{
    Mesh& mesh = Receiver<Mesh>(self);
    if (mesh.GetIsReadable())
        return &mesh;
    ErrorStringObject(FormatString("Not allowed to call %s on mesh '%s'", call, mesh.GetName()), &mesh);
    return nullptr;
}

// A class field can be null when the engine assembly lacks the type; NewValueArray checks for it,
// so callers pass the field on as it is.
const CoreScriptingClasses& Classes()
{
    return GetCoreScriptingClasses();
}

// Here self is the managed object that is still to get its native mesh, so it goes to
// BindScriptingWrapper and not through Receiver, which would raise for it.
void Mesh_CUSTOM_Internal_Create(ScriptingObjectPtr self)
{
    Object* mesh = Object::Produce(Mesh::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault);
    BindScriptingWrapper(self, mesh);
}

void Mesh_CUSTOM_Clear(ScriptingObjectPtr self, bool keepVertexLayout)
{
    // No readability test here: a mesh whose channels are refused can still be cleared.
    Receiver<Mesh>(self).Clear(keepVertexLayout);
}

// Positions.
ScriptingArrayPtr Mesh_Get_Custom_PropVertices(ScriptingObjectPtr self)
{
    Mesh* mesh = AccessibleMesh(self, "vertices");
    // For a refused mesh or an absent channel this is 0, and the steps below then yield an empty
    // array.
    const uint32_t count = ChannelElementCount(mesh, kShaderChannelVertex);
    ScriptingArrayPtr array = NewValueArray(Classes().vector3, sizeof(Vector3f), count);
    // The mesh writes one element per vertex straight into the managed array, so the array has to
    // be exactly as long as the vertex count. With no elements there is no first one to point at,
    // hence the test.
    if (count > 0)
        mesh->GetVertices(static_cast<Vector3f*>(scripting_array_element_ptr(array, 0, sizeof(Vector3f))));
    return array;
}

// The common end of the array and the list setter. A null or empty source arrives as a null
// pointer with a count of 0 and is still handed to the mesh, which decides what that means.
void SetVertices(ScriptingObjectPtr self, const Vector3f* positions, uint32_t count)
{
    if (Mesh* mesh = AccessibleMesh(self, "vertices"))
        mesh->SetVertices(positions, count);
}

void Mesh_Set_Custom_PropVertices(ScriptingObjectPtr self, ScriptingArrayPtr positions)
{
    uint32_t count = 0;
    // Points into the managed array's own storage; nothing is copied on this side.
    const Vector3f* data = ArrayElements<Vector3f>(positions, count);
    SetVertices(self, data, count);
}

void Mesh_CUSTOM_SetVerticesInternal(ScriptingObjectPtr self, ScriptingObjectPtr list)
{
    uint32_t count = 0;
    // A list with 3 items in an array of 8 gives a count of 3, so the spare capacity never reaches
    // the mesh.
    const Vector3f* data = ListElements<Vector3f>(list, count);
    SetVertices(self, data, count);
}

// Normals and tangents.
ScriptingArrayPtr Mesh_Get_Custom_PropNormals(ScriptingObjectPtr self)
{
    Mesh* mesh = AccessibleMesh(self, "normals");
    const uint32_t count = ChannelElementCount(mesh, kShaderChannelNormal);
    ScriptingArrayPtr array = NewValueArray(Classes().vector3, sizeof(Vector3f), count);
    if (count > 0)
        mesh->GetNormals(static_cast<Vector3f*>(scripting_array_element_ptr(array, 0, sizeof(Vector3f))));
    return array;
}

void SetNormals(ScriptingObjectPtr self, const Vector3f* normals, uint32_t count)
{
    if (Mesh* mesh = AccessibleMesh(self, "normals"))
        mesh->SetNormals(normals, count);
}

void Mesh_Set_Custom_PropNormals(ScriptingObjectPtr self, ScriptingArrayPtr normals)
{
    uint32_t count = 0;
    const Vector3f* data = ArrayElements<Vector3f>(normals, count);
    SetNormals(self, data, count);
}

void Mesh_CUSTOM_SetNormalsInternal(ScriptingObjectPtr self, ScriptingObjectPtr list)
{
    uint32_t count = 0;
    const Vector3f* data = ListElements<Vector3f>(list, count);
    SetNormals(self, data, count);
}

// Works as the normals getter does, but with four components per element, so both the class and
// the size change together.
ScriptingArrayPtr Mesh_Get_Custom_PropTangents(ScriptingObjectPtr self)
{
    Mesh* mesh = AccessibleMesh(self, "tangents");
    const uint32_t count = ChannelElementCount(mesh, kShaderChannelTangent);
    ScriptingArrayPtr array = NewValueArray(Classes().vector4, sizeof(Vector4f), count);
    if (count > 0)
        mesh->GetTangents(static_cast<Vector4f*>(scripting_array_element_ptr(array, 0, sizeof(Vector4f))));
    return array;
}

void SetTangents(ScriptingObjectPtr self, const Vector4f* tangents, uint32_t count)
{
    if (Mesh* mesh = AccessibleMesh(self, "tangents"))
        mesh->SetTangents(tangents, count);
}

void Mesh_Set_Custom_PropTangents(ScriptingObjectPtr self, ScriptingArrayPtr tangents)
{
    uint32_t count = 0;
    const Vector4f* data = ArrayElements<Vector4f>(tangents, count);
    SetTangents(self, data, count);
}

void Mesh_CUSTOM_SetTangentsInternal(ScriptingObjectPtr self, ScriptingObjectPtr list)
{
    uint32_t count = 0;
    const Vector4f* data = ListElements<Vector4f>(list, count);
    SetTangents(self, data, count);
}

// Texture coordinates, two components.
ScriptingArrayPtr GetUv(ScriptingObjectPtr self, int channel)
{
    // The message says "uv" whichever channel was asked for.
    Mesh* mesh = AccessibleMesh(self, "uv");
    // Channels count from 0 after the first texture coordinate: channel 1 tests
    // kShaderChannelTexCoord0 + 1.
    const uint32_t count = ChannelElementCount(mesh, kShaderChannelTexCoord0 + channel);
    ScriptingArrayPtr array = NewValueArray(Classes().vector2, sizeof(Vector2f), count);
    // The last argument is the number of floats per element and must agree with the Vector2f array
    // made above.
    if (count > 0)
        mesh->GetUv(channel, static_cast<float*>(scripting_array_element_ptr(array, 0, sizeof(Vector2f))), 2);
    return array;
}

ScriptingArrayPtr Mesh_Get_Custom_PropUv(ScriptingObjectPtr self)
{
    return GetUv(self, 0);
}

// The script's second set is channel 1, because the mesh counts its sets from 0.
ScriptingArrayPtr Mesh_Get_Custom_PropUv2(ScriptingObjectPtr self)
{
    return GetUv(self, 1);
}

void Mesh_Set_Custom_PropUv(ScriptingObjectPtr self, ScriptingArrayPtr uvs)
{
    uint32_t count = 0;
    const Vector2f* data = ArrayElements<Vector2f>(uvs, count);
    if (Mesh* mesh = AccessibleMesh(self, "uv"))
        mesh->SetUv(0, reinterpret_cast<const float*>(data), 2, count);
}

// Hands out the list's own item array, not a copy. It can be longer than the list, which is why
// Mesh_CUSTOM_SetUVsInternal takes the count as a separate argument.
ScriptingArrayPtr Mesh_CUSTOM_ExtractListData(ScriptingObjectPtr list)
{
    return list != nullptr ? reinterpret_cast<const ManagedList*>(list)->items : nullptr;
}

// Only dimensions 2, 3 and 4 set the channel; the count is the list's,
// never more than the array holds.
void Mesh_CUSTOM_SetUVsInternal(ScriptingObjectPtr self, ScriptingArrayPtr uvs, int channel, int dimension, int count)
{
    // Tested before the mesh is resolved, so another dimension returns silently even when the mesh
    // is dead or unreadable.
    if (dimension < 2 || dimension > 4)
        return;
    Mesh* mesh = AccessibleMesh(self, "uv");
    if (mesh == nullptr)
        return;
    // Comes after the readability test: channel 9 on an unreadable mesh logs the refusal and does
    // not raise.
    if (channel < 0 || channel > 3)
        RaiseArgumentException("The uv channel index must be between 0 and 3");
    const int32_t length = scripting_array_length_or_zero(uvs);
    // Clamped at both ends: with an array of 4, a count of 10 becomes 4 and a count of -1 becomes
    // 0.
    const uint32_t used = uint32_t(count < 0 ? 0 : (count > length ? length : count));
    // An element is as many floats as the dimension says: 12 bytes for dimension 3.
    const auto* data =
        used > 0 ? static_cast<const float*>(scripting_array_element_ptr(uvs, 0, int(sizeof(float)) * dimension))
                 : nullptr;
    mesh->SetUv(channel, data, dimension, used);
}

// Needs no readable mesh, unlike the channel getters, and writes the result into the caller's
// structure.
void Mesh_CUSTOM_INTERNAL_get_bounds(ScriptingObjectPtr self, AABB* bounds)
{
    *bounds = Receiver<Mesh>(self).GetLocalAABB();
}

// Vertex colours.
ScriptingArrayPtr Mesh_Get_Custom_PropColors32(ScriptingObjectPtr self)
{
    Mesh* mesh = AccessibleMesh(self, "colors");
    const uint32_t count = ChannelElementCount(mesh, kShaderChannelColor);
    ScriptingArrayPtr array = NewValueArray(Classes().color32, sizeof(ColorRGBA32), count);
    if (count > 0)
        mesh->GetColors32(static_cast<ColorRGBA32*>(scripting_array_element_ptr(array, 0, sizeof(ColorRGBA32))));
    return array;
}

void SetColors32(ScriptingObjectPtr self, const ColorRGBA32* colors, uint32_t count)
{
    if (Mesh* mesh = AccessibleMesh(self, "colors"))
        mesh->SetColors32(colors, count);
}

void Mesh_Set_Custom_PropColors32(ScriptingObjectPtr self, ScriptingArrayPtr colors)
{
    uint32_t count = 0;
    const ColorRGBA32* data = ArrayElements<ColorRGBA32>(colors, count);
    SetColors32(self, data, count);
}

void Mesh_CUSTOM_SetColors32Internal(ScriptingObjectPtr self, ScriptingObjectPtr list)
{
    uint32_t count = 0;
    const ColorRGBA32* data = ListElements<ColorRGBA32>(list, count);
    SetColors32(self, data, count);
}

void Mesh_CUSTOM_RecalculateBounds(ScriptingObjectPtr self)
{
    if (Mesh* mesh = CallableMesh(self, "RecalculateBounds()"))
        mesh->RecalculateBounds();
}

void Mesh_CUSTOM_RecalculateNormals(ScriptingObjectPtr self)
{
    if (Mesh* mesh = CallableMesh(self, "RecalculateNormals()"))
        mesh->RecalculateNormals();
}

// Always returns an array, of length 0 when there are no indices. The int32 class comes from the
// scripting manager's common classes, not from the engine's own classes used for vectors and
// colours.
ScriptingArrayPtr IndexArray(const dynamic_array<uint32_t>& indices)
{
    ScriptingArrayPtr array =
        NewValueArray(GetScriptingManager().GetCommonClasses().int32, sizeof(int32_t), indices.size());
    for (size_t i = 0; i < indices.size(); ++i)
        *static_cast<int32_t*>(scripting_array_element_ptr(array, int32_t(i), sizeof(int32_t))) = int32_t(indices[i]);
    return array;
}

// Every sub-mesh's triangles, one after another.
ScriptingArrayPtr Mesh_Get_Custom_PropTriangles(ScriptingObjectPtr self)
{
    // Stays empty when the mesh refuses, so the script gets an empty array after the message.
    dynamic_array<uint32_t> triangles;
    if (Mesh* mesh = AccessibleMesh(self, "triangles"))
        mesh->GetTriangles(triangles);
    return IndexArray(triangles);
}

bool SetTrianglesOf(Mesh& mesh, const int32_t* indices, uint32_t count, int subMesh, bool isNull)
{
    // A null source and an empty one reach the mesh alike, as a null pointer with a count of 0.
    if (isNull)
        return mesh.SetTriangles(nullptr, 0, subMesh, kPrimitiveTriangles);
    static_assert(sizeof(int32_t) == sizeof(uint32_t), "indices cross as 32-bit integers");
    // The bits are reinterpreted, not checked: an index of -1 arrives as 4294967295 and is left to
    // the mesh's own range rules.
    return mesh.SetTriangles(reinterpret_cast<const uint32_t*>(indices), count, subMesh, kPrimitiveTriangles);
}

// One sub-mesh with these triangles; a refused array leaves the old ones.
void Mesh_Set_Custom_PropTriangles(ScriptingObjectPtr self, ScriptingArrayPtr triangles)
{
    Mesh* mesh = CallableMesh(self, "SetTriangles()");
    if (mesh == nullptr)
        return;
    uint32_t count = 0;
    const int32_t* data = ArrayElements<int32_t>(triangles, count);
    // Sub-mesh 0 has to exist and be the only one before it is filled, so a mesh with 3
    // sub-meshes, or with none, is brought to 1 first. A null array skips this and leaves the
    // sub-mesh count alone.
    if (triangles != nullptr && mesh->GetSubMeshCount() != 1)
        mesh->SetSubMeshCount(1, false);
    SetTrianglesOf(*mesh, data, count, 0, triangles == nullptr);
}

// Unlike the triangles property this keeps the sub-mesh count, and subMesh goes to the mesh as
// given.
void Mesh_CUSTOM_SetTrianglesInternal(ScriptingObjectPtr self, ScriptingObjectPtr list, int subMesh)
{
    Mesh* mesh = CallableMesh(self, "SetTriangles()");
    if (mesh == nullptr)
        return;
    uint32_t count = 0;
    const int32_t* data = ListElements<int32_t>(list, count);
    SetTrianglesOf(*mesh, data, count, subMesh, list == nullptr);
}

ScriptingArrayPtr Mesh_CUSTOM_GetIndices(ScriptingObjectPtr self, int subMesh)
{
    dynamic_array<uint32_t> indices;
    if (Mesh* mesh = CallableMesh(self, "GetIndices()"))
        mesh->GetIndices(indices, subMesh);
    return IndexArray(indices);
}

// Available for unreadable meshes too, since no channel data is handed out.
int Mesh_Get_Custom_PropVertexCount(ScriptingObjectPtr self)
{
    return int(Receiver<Mesh>(self).GetVertexCount());
}

void Mesh_CUSTOM_MarkDynamic(ScriptingObjectPtr self)
{
    Receiver<Mesh>(self).MarkDynamic();
}

// MeshFilter: the owned copy (made on first access) or the mesh as set.
ScriptingObjectPtr MeshFilter_Get_Custom_PropMesh(ScriptingObjectPtr self)
{
    return WrapperOrNull(Receiver<MeshFilter>(self).GetInstantiatedMesh());
}

void MeshFilter_Set_Custom_PropMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    Receiver<MeshFilter>(self).SetInstantiatedMesh(OptionalArgument<Mesh>(mesh));
}

ScriptingObjectPtr MeshFilter_Get_Custom_PropSharedMesh(ScriptingObjectPtr self)
{
    return WrapperOrNull(Receiver<MeshFilter>(self).GetSharedMesh());
}

void MeshFilter_Set_Custom_PropSharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    // The mesh is resolved before the filter, so a dead mesh raises without the filter being
    // touched. The filter keeps shared meshes by instance ID, with 0 for none.
    Mesh* native = OptionalArgument<Mesh>(mesh);
    Receiver<MeshFilter>(self).SetSharedMesh(native != nullptr ? native->GetInstanceID() : 0);
}

// Renderer: materials per slot, copied for the renderer on first access
// through the non-shared forms.
void Renderer_Set_Custom_PropEnabled(ScriptingObjectPtr self, bool enabled)
{
    Receiver<Renderer>(self).SetEnabled(enabled);
}

ScriptingObjectPtr Renderer_Get_Custom_PropMaterial(ScriptingObjectPtr self)
{
    return WrapperOrNull(Receiver<Renderer>(self).GetAndInstantiateMaterial(0));
}

// One entry per material slot, in slot order. With instantiate the renderer supplies its own copy
// for each slot; without it the assigned materials are looked up by ID and nothing is copied.
ScriptingArrayPtr MaterialArray(Renderer& renderer, bool instantiate)
{
    const int count = renderer.GetMaterialCount();
    // Material is looked up by name in the assembly that holds engineObject. If no class is found,
    // NewValueArray raises before any slot is instantiated.
    ScriptingClassPtr klass =
        scripting_class_from_name(GetCoreScriptingClasses().engineObject != nullptr
                                      ? scripting_class_get_image(GetCoreScriptingClasses().engineObject)
                                      : nullptr,
                                  "KovexEngine", "Material");
    ScriptingArrayPtr array = NewValueArray(klass, sizeof(ScriptingObjectPtr), uint32_t(count));
    for (int i = 0; i < count; ++i)
    {
        // An ID of 0, or one whose object is gone, gives null, and the entry stays in place so
        // that array indices still match slots.
        Object* material = instantiate ? static_cast<Object*>(renderer.GetAndInstantiateMaterial(i))
                                       : static_cast<Object*>(ObjectOfID<Kovex::Material>(renderer.GetMaterialID(i)));
        scripting_array_set_element(array, i, WrapperOrNull(material));
    }
    return array;
}

ScriptingArrayPtr Renderer_Get_Custom_PropMaterials(ScriptingObjectPtr self)
{
    return MaterialArray(Receiver<Renderer>(self), true);
}

ScriptingObjectPtr Renderer_Get_Custom_PropSharedMaterial(ScriptingObjectPtr self)
{
    Renderer& renderer = Receiver<Renderer>(self);
    // Without slots there is no slot 0 to ask for, so the script gets null.
    if (renderer.GetMaterialCount() == 0)
        return nullptr;
    return WrapperOrNull(ObjectOfID<Kovex::Material>(renderer.GetMaterialID(0)));
}

ScriptingArrayPtr Renderer_Get_Custom_PropSharedMaterials(ScriptingObjectPtr self)
{
    return MaterialArray(Receiver<Renderer>(self), false);
}

// Serves both the material and the sharedMaterial setter, which therefore behave the same: the
// given material itself is assigned by ID, and no copy is made here.
void SetFirstMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    Renderer& renderer = Receiver<Renderer>(self);
    Kovex::Material* native = OptionalArgument<Kovex::Material>(material);
    // Runs after both objects are resolved, so a dead material raises before a slot is added. A
    // renderer without slots gets one, because the assignment below needs slot 0.
    if (renderer.GetMaterialCount() == 0)
        renderer.SetMaterialCount(1);
    renderer.SetMaterial(native != nullptr ? native->GetInstanceID() : 0, 0);
}

void Renderer_Set_Custom_PropMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    SetFirstMaterial(self, material);
}

void Renderer_Set_Custom_PropSharedMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    SetFirstMaterial(self, material);
}

void Renderer_Set_Custom_PropSharedMaterials(ScriptingObjectPtr self, ScriptingArrayPtr materials)
{
    Renderer& renderer = Receiver<Renderer>(self);
    // Only a null array raises; an empty one is accepted and leaves the renderer with 0 slots.
    if (materials == nullptr)
        RaiseNullReferenceException("material array is null");
    const int32_t count = scripting_array_length_or_zero(materials);
    // All IDs are gathered before the renderer is changed. If the second of three materials is
    // dead, the loop raises there and the renderer keeps its former slots.
    std::vector<int32_t> ids(size_t(count), 0);
    for (int32_t i = 0; i < count; ++i)
    {
        Kovex::Material* native = OptionalArgument<Kovex::Material>(scripting_array_get_element(materials, i));
        ids[size_t(i)] = native != nullptr ? native->GetInstanceID() : 0;
    }
    // The count is set first so that every index written below exists. Going from 3 slots to an
    // array of 2 drops the last slot.
    renderer.SetMaterialCount(count);
    for (int32_t i = 0; i < count; ++i)
        renderer.SetMaterial(ids[size_t(i)], i);
}

int Renderer_Get_Custom_PropSortingLayerID(ScriptingObjectPtr self)
{
    return Receiver<Renderer>(self).GetSortingLayerID();
}

int Renderer_Get_Custom_PropSortingOrder(ScriptingObjectPtr self)
{
    return Receiver<Renderer>(self).GetSortingOrder();
}
}

namespace RenderingBindings
{
// The calls of the managed classes' tables (scripts/engine/Mesh.bindings, MeshFilter.bindings, Renderer.bindings).
#include "Runtime/Renderers/Managed/MeshBindings.calls.inc"

// The functions above have internal linkage, so the table that names them has to be included in
// this source file, below their definitions. RegisterRenderingCalls runs this along with the other
// registrations.
void RegisterMeshCalls()
{
    RegisterModuleCalls(kMeshBindingsCalls);
}
}
