// Feeds arbitrary bytes to the mesh readers: the mesh's stream read and
// byte-swapped stream read (plain or compressed, whichever the bytes say),
// the compressed form read and decoded into a mesh, and a compressed
// rotation curve read and rebuilt. The first byte picks the reader, the
// second the offset inside a larger buffer the reader is bound to (an
// object's place in its file). Bad data must come out as reported errors,
// never as a crash, a read or write outside a buffer, a huge allocation or
// work out of proportion to the input.
#include <cstring>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Meshes/CompressedQuaternionCurve.h"
#include "Runtime/Meshes/MeshTransfer.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "fuzz/Runtime/Meshes/LoadedMeshUse.h"
#include "fuzz/support/QuietConsole.h"

namespace
{
template <class Reader, class T>
void ReadAt(T& object, const dynamic_array<uint8_t>& buffer, size_t start)
{
    MemoryCacheReader source(buffer);
    Reader reader(0, MemLabel::DynamicArray);
    reader.GetCachedReader().InitRead(source, start, buffer.size() - start);
    reader.Transfer(object, "Base");
    if (reader.GetCachedReader().End() > buffer.size() + 3)
        abort();
}

Mesh* NewMesh()
{
    return static_cast<Mesh*>(Object::Produce(kClassMesh, 0, MemLabel::BaseObject, kCreateObjectDefault));
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Thread::SetMainThreadID();
    GetMemoryManager().ThreadInitialize();
    fuzz_support::SilenceConsole();
    RunInitCallbacks();
    ObjectModelStartupHooks hooks;
    hooks.registerClassList = &RegisterAllClasses;
    hooks.registerClasses = &RegisterMeshClasses;
    InitializeObjectModel(hooks);
    // The object model's tables live in memory the leak check cannot see
    // into: they go at exit, before that check runs.
    std::atexit([] { CleanupObjectModel(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t mode = data[0] % 4;
    const size_t offset = data[1] % 16;
    dynamic_array<uint8_t> buffer(MemLabel::DynamicArray);
    buffer.resize_initialized(offset + (size - 2), 0xEE);
    std::memcpy(buffer.data() + offset, data + 2, size - 2);
    switch (mode)
    {
    case 0:
    case 1:
    {
        Mesh* mesh = NewMesh();
        if (mode == 0)
            ReadAt<StreamReadTransfer>(*mesh, buffer, offset);
        else
            ReadAt<StreamReadSwappedTransfer>(*mesh, buffer, offset);
        UseLoadedMesh(*mesh);
        DestroySingleObject(mesh);
        break;
    }
    case 2:
    {
        CompressedMesh form;
        ReadAt<StreamReadTransfer>(form, buffer, offset);
        Mesh* mesh = NewMesh();
        form.Decompress(*mesh);
        UseLoadedMesh(*mesh);
        DestroySingleObject(mesh);
        break;
    }
    default:
    {
        CompressedAnimationCurve compressed;
        ReadAt<StreamReadTransfer>(compressed, buffer, offset);
        QuaternionCurve curve;
        compressed.DecompressQuaternionCurve(curve);
        break;
    }
    }
    return 0;
}
