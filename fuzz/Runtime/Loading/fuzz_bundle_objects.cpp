// Feeds damaged data to the readers of a bundle's own objects, AssetBundle
// (its preload table, container of named assets, main asset, name and
// dependencies) and PreloadData: the stream read, the byte-swapped stream
// read and the safe read through the class's own tree, of the input itself
// or of objects written by the engine's writer with the input's byte
// patches. The first byte picks the object, the reader and the patching,
// the second the offset inside a larger buffer the reader is bound to. Bad
// data must come out as reported errors, never as a crash, a read outside
// a buffer, a huge allocation or work out of proportion to the input.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Loading/Objects/AssetBundle.h"
#include "Runtime/Loading/Objects/PreloadData.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "Runtime/Serialize/SafeReadTables.h"
#include "tests/support/Serialize/SerializeTestSupport.h"
#include "fuzz/support/QuietConsole.h"

namespace
{
struct StoredObject
{
    int classID = 0;
    const char* type = "";
    TypeTree tree;
    dynamic_array<uint8_t> bytes;
};

Object* NewObject(int classID)
{
    return Object::Produce(classID, 0, MemLabel::BaseObject, kCreateObjectDefault);
}

StoredObject WriteBundle()
{
    StoredObject stored;
    stored.classID = AssetBundle::kClassID;
    stored.type = AssetBundle::GetClassStringStatic();
    auto* bundle = static_cast<AssetBundle*>(NewObject(AssetBundle::kClassID));
    for (int i = 0; i < 3; ++i)
    {
        AssetInfo info;
        info.preloadIndex = i;
        info.preloadSize = 1;
        bundle->m_PreloadTable.push_back(info.asset);
        bundle->m_Container.emplace("assets/item" + std::to_string(i), info);
        bundle->m_MainAsset = info;
    }
    bundle->m_AssetBundleName = "heroes";
    bundle->m_Dependencies = {"shared", "materials"};
    GenerateTypeTree(*bundle, stored.type, stored.tree, 0);
    stored.bytes = WriteStream(*bundle);
    DestroySingleObject(bundle);
    return stored;
}

StoredObject WritePreloadData()
{
    StoredObject stored;
    stored.classID = PreloadData::kClassID;
    stored.type = PreloadData::GetClassStringStatic();
    auto* preload = static_cast<PreloadData*>(NewObject(PreloadData::kClassID));
    preload->SetName("preload");
    preload->m_Assets.resize_initialized(4, PPtr<Object>());
    preload->m_Dependencies = {"level0", "sharedassets0.assets"};
    GenerateTypeTree(*preload, stored.type, stored.tree, 0);
    stored.bytes = WriteStream(*preload);
    DestroySingleObject(preload);
    return stored;
}

const StoredObject& Form(int which)
{
    static const StoredObject forms[2] = {WriteBundle(), WritePreloadData()};
    return forms[which];
}

template <class T>
void ReadObject(const StoredObject& form, const dynamic_array<uint8_t>& buffer, size_t offset, int reader)
{
    T* object = static_cast<T*>(NewObject(form.classID));
    MemoryCacheReader source(buffer);
    size_t end = 0;
    if (reader == 2)
    {
        SafeReadTransfer safe;
        safe.SetupRead(form.tree.Root(), offset, buffer.size() - offset, 0, MemLabel::DynamicArray);
        safe.GetCachedReader().InitRead(source, offset, buffer.size() - offset);
        safe.TransferWithTypeString(*object, KOVEX_COMMON_STRING("Base"), form.type);
        end = safe.GetCachedReader().End();
    }
    else if (reader == 1)
    {
        StreamReadSwappedTransfer swapped(0, MemLabel::DynamicArray);
        swapped.GetCachedReader().InitRead(source, offset, buffer.size() - offset);
        swapped.Transfer(*object, "Base");
        end = swapped.GetCachedReader().End();
    }
    else
    {
        StreamReadTransfer plain(0, MemLabel::DynamicArray);
        plain.GetCachedReader().InitRead(source, offset, buffer.size() - offset);
        plain.Transfer(*object, "Base");
        end = plain.GetCachedReader().End();
    }
    if (end > buffer.size() + 3)
        abort();
    DestroySingleObject(object);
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
    InitializeObjectModel(hooks);
    Form(0);
    Form(1);
    // The object model's tables live in memory the leak check cannot see
    // into: they go at exit, before that check runs.
    std::atexit([] { CleanupObjectModel(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const StoredObject& form = Form(data[0] % 2);
    const int reader = data[0] / 2 % 3;
    const bool patched = (data[0] / 6) % 2 == 1;
    const size_t offset = data[1] % 16;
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

    if (form.classID == AssetBundle::kClassID)
        ReadObject<AssetBundle>(form, buffer, offset, reader);
    else
        ReadObject<PreloadData>(form, buffer, offset, reader);
    return 0;
}
