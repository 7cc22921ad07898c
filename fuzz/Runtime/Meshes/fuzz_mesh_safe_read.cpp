// Feeds damaged data to the mesh's safe read, which looks every field up
// by name in a stored tree: the current class's tree (a plain and a
// compressed mesh) or the tree of a mesh of class version 5 with its old
// per-channel vertex arrays. The first byte picks the tree and whether the
// data is the input itself or a mesh written by the engine's writer with
// the input's byte patches; the second the offset inside a larger buffer
// the reader is bound to. Bad data must come out as reported errors, never
// as a crash, a read or write outside a buffer, a huge allocation or work
// out of proportion to the input.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Meshes/MeshTransfer.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "Runtime/Serialize/SafeReadTables.h"
#include "tests/Runtime/Meshes/OldVertexArraysMesh.h"
#include "tests/support/Serialize/SerializeTestSupport.h"
#include "fuzz/Runtime/Meshes/LoadedMeshUse.h"
#include "fuzz/support/QuietConsole.h"

namespace
{
Mesh* NewSafeReadMesh()
{
    return static_cast<Mesh*>(Object::Produce(kClassMesh, 0, MemLabel::BaseObject, kCreateObjectDefault));
}

struct StoredForm
{
    TypeTree tree;
    dynamic_array<uint8_t> bytes;
};

// A quad with normals, colours, texture coordinates and a bind pose.
Mesh* SampleMesh(uint8_t compression)
{
    Mesh* mesh = NewSafeReadMesh();
    const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0.5f)};
    mesh->SetVertices(positions, 4);
    const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    mesh->SetTriangles(indices, 6, 0, kPrimitiveTriangles);
    mesh->RecalculateNormals();
    const ColorRGBA32 colors[4] = {ColorRGBA32(1, 2, 3, 4), ColorRGBA32(5, 6, 7, 8), ColorRGBA32(9, 10, 11, 12),
                                   ColorRGBA32(13, 14, 15, 16)};
    mesh->SetColors32(colors, 4);
    const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    mesh->SetUv(0, uv, 2, 4);
    mesh->GetWritableBindPose().push_back(Matrix4x4f());
    mesh->SetMeshCompression(compression);
    return mesh;
}

StoredForm CurrentForm(uint8_t compression)
{
    StoredForm form;
    Mesh* mesh = SampleMesh(compression);
    BuildTypeTree(*mesh, form.tree);
    form.bytes = WriteStream(*mesh);
    DestroySingleObject(mesh);
    return form;
}

StoredForm OldForm()
{
    OldVertexArraysMesh old;
    for (int i = 0; i < 4; ++i)
    {
        old.vertices.push_back(Vector3f(float(i), 1, 2));
        old.normals.push_back(Vector3f(0, 0, 1));
        old.uv.push_back(Vector2f(float(i), 0));
        old.uv1.push_back(Vector2f(0, float(i)));
        old.tangents.push_back(Vector4f(1, 0, 0, 1));
        old.colors.push_back(ColorRGBA32(uint8_t(i), 2, 3, 4));
    }
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    old.indexBuffer.resize_initialized(sizeof indices, 0);
    std::memcpy(old.indexBuffer.data(), indices, sizeof indices);
    SubMesh sub;
    sub.indexCount = 6;
    sub.vertexCount = 4;
    old.subMeshes.push_back(sub);
    StoredForm form;
    BuildTypeTree(old, form.tree);
    form.bytes = WriteStream(old);
    return form;
}

const StoredForm& Form(int which)
{
    static const StoredForm forms[3] = {CurrentForm(0), CurrentForm(1), OldForm()};
    return forms[which];
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Thread::SetMainThreadID();
    GetMemoryManager().ThreadInitialize();
    fuzz_support::SilenceConsole();
    RunInitCallbacks();
    RegisterSafeReadConversions();
    ObjectModelStartupHooks hooks;
    hooks.registerClassList = &RegisterAllClasses;
    hooks.registerClasses = &RegisterMeshClasses;
    InitializeObjectModel(hooks);
    for (int i = 0; i < 3; ++i)
        Form(i);
    // The object model's tables live in memory the leak check cannot see
    // into: they go at exit, before that check runs.
    std::atexit([] { CleanupObjectModel(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // Tree: plain, compressed, old; data: the input or patches of the form.
    const int which = data[0] % 3;
    const bool patched = (data[0] / 3) % 2 == 1;
    const bool swapped = (data[0] / 6) % 2 == 1;
    const size_t offset = data[1] % 16;
    const StoredForm& form = Form(which);
    dynamic_array<uint8_t> stored(MemLabel::DynamicArray);
    if (patched)
    {
        stored = form.bytes;
        // Three bytes a patch: a 16-bit position and the byte to store.
        for (size_t at = 2; at + 3 <= size; at += 3)
            stored[(size_t(data[at]) << 8 | data[at + 1]) % stored.size()] = data[at + 2];
    }
    else
    {
        stored.assign(data + 2, data + size);
    }
    dynamic_array<uint8_t> buffer(MemLabel::DynamicArray);
    buffer.resize_initialized(offset + stored.size(), 0xEE);
    if (!stored.empty())
        std::memcpy(buffer.data() + offset, stored.data(), stored.size());

    Mesh* mesh = NewSafeReadMesh();
    MemoryCacheReader source(buffer);
    SafeReadTransfer reader;
    reader.SetupRead(form.tree.Root(), offset, buffer.size() - offset, swapped ? uint32_t{kTransferSwapEndian} : 0u,
                     MemLabel::DynamicArray);
    reader.GetCachedReader().InitRead(source, offset, buffer.size() - offset);
    reader.TransferWithTypeString(*mesh, KOVEX_COMMON_STRING("Base"), Mesh::GetTypeString());
    if (reader.GetCachedReader().End() > buffer.size() + 3)
        abort();
    UseLoadedMesh(*mesh);
    DestroySingleObject(mesh);
    return 0;
}
