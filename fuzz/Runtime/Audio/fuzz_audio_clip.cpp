// Feeds damaged data to AudioClip's stored form: the stream read, the
// byte-swapped stream read and the safe read through the class's own tree,
// of the input itself or of a clip written by the engine's writer with the
// input's byte patches; then the clip is awoken as a load does (with no
// audio output running) and asked what it holds. The first byte picks the
// reader and the patching, the second the offset inside a larger buffer
// the reader is bound to. Bad data must come out as reported errors, never
// as a crash, a read outside a buffer, a huge allocation or work out of
// proportion to the input.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioRegistration.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "Runtime/Serialize/SafeReadTables.h"
#include "tests/support/Serialize/SerializeTestSupport.h"
#include "fuzz/support/QuietConsole.h"

namespace
{
AudioClip* NewClip()
{
    return static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
}

struct StoredClip
{
    TypeTree tree;
    dynamic_array<uint8_t> bytes;
};

const StoredClip& StoredSampleClip()
{
    static const StoredClip stored = []
    {
        StoredClip built;
        AudioClip* clip = NewClip();
        clip->SetName("voice");
        clip->m_Channels = 2;
        clip->m_Frequency = 44100;
        clip->m_BitsPerSample = 16;
        clip->m_Length = 1.5f;
        clip->m_Resource.m_Source = "archive:/CAB-voice/CAB-voice.resS";
        clip->m_Resource.m_Offset = 4096;
        clip->m_Resource.m_Size = 264600;
        clip->m_CompressionFormat = 2;
        GenerateTypeTree(*clip, AudioClip::GetClassStringStatic(), built.tree, 0);
        built.bytes = WriteStream(*clip);
        DestroySingleObject(clip);
        return built;
    }();
    return stored;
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
    hooks.registerClasses = &RegisterAudioClasses;
    InitializeObjectModel(hooks);
    StoredSampleClip();
    // The object model's tables live in memory the leak check cannot see
    // into: they go at exit, before that check runs.
    std::atexit([] { CleanupObjectModel(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int reader = data[0] % 3;
    const bool patched = (data[0] / 3) % 2 == 1;
    const size_t offset = data[1] % 16;
    const StoredClip& form = StoredSampleClip();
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

    AudioClip* clip = NewClip();
    MemoryCacheReader source(buffer);
    size_t end = 0;
    if (reader == 2)
    {
        SafeReadTransfer safe;
        safe.SetupRead(form.tree.Root(), offset, buffer.size() - offset, 0, MemLabel::DynamicArray);
        safe.GetCachedReader().InitRead(source, offset, buffer.size() - offset);
        safe.TransferWithTypeString(*clip, KOVEX_COMMON_STRING("Base"), AudioClip::GetClassStringStatic());
        end = safe.GetCachedReader().End();
    }
    else if (reader == 1)
    {
        StreamReadSwappedTransfer swapped(0, MemLabel::DynamicArray);
        swapped.GetCachedReader().InitRead(source, offset, buffer.size() - offset);
        swapped.Transfer(*clip, "Base");
        end = swapped.GetCachedReader().End();
    }
    else
    {
        StreamReadTransfer plain(0, MemLabel::DynamicArray);
        plain.GetCachedReader().InitRead(source, offset, buffer.size() - offset);
        plain.Transfer(*clip, "Base");
        end = plain.GetCachedReader().End();
    }
    if (end > buffer.size() + 3)
        abort();
    clip->AwakeAfterLoad(0);
    clip->GetSoundResource();
    clip->GetLengthSeconds();
    clip->GetLoadState();
    DestroySingleObject(clip);
    return 0;
}
