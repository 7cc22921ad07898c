// Feeds arbitrary bytes to the text readers: a font's stream read (then its
// glyph tables rebuilt, as loading does for a static font), and a text with
// markup laid out over a font of fixed glyphs. The first byte picks the
// reader, the second the offset inside a larger buffer the font reader is
// bound to. Bad data must come out as reported errors, never as a crash, a
// read or write outside a buffer, a huge allocation or work out of
// proportion to the input.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Text/TextRegistration.h"
#include "fuzz/support/QuietConsole.h"

namespace
{
// Made on first use and destroyed at exit.
Font* g_GridFont = nullptr;

Font* GridFont()
{
    if (g_GridFont == nullptr)
    {
        auto* f = static_cast<Font*>(Object::Produce(kClassFont, 0, MemLabel::BaseObject, kCreateObjectDefault));
        f->Reset();
        f->m_FontSize = 16;
        f->m_LineSpacing = 20;
        for (int c = 32; c < 127; ++c)
        {
            CharacterInfo info;
            info.index = uint32_t(c);
            info.vert = Rectf(0, 0, 10, -12);
            info.advance = 10;
            f->m_CharacterRects.push_back(info);
        }
        f->RebuildLookupTables();
        g_GridFont = f;
    }
    return g_GridFont;
}

// The object model and what the target made live in memory the leak check
// cannot see into: both go at exit, before that check runs.
void ShutDown()
{
    if (g_GridFont != nullptr)
        DestroySingleObject(g_GridFont);
    g_GridFont = nullptr;
    CleanupObjectModel();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Thread::SetMainThreadID();
    GetMemoryManager().ThreadInitialize();
    fuzz_support::SilenceConsole();
    RunInitCallbacks();
    ObjectModelStartupHooks hooks;
    hooks.registerClassList = &RegisterAllClasses;
    hooks.registerClasses = &RegisterTextClasses;
    InitializeObjectModel(hooks);
    std::atexit(&ShutDown);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t mode = data[0] % 2;
    if (mode == 0)
    {
        const size_t offset = data[1] % 16;
        dynamic_array<uint8_t> buffer(MemLabel::DynamicArray);
        buffer.resize_initialized(offset + (size - 2), 0xEE);
        std::memcpy(buffer.data() + offset, data + 2, size - 2);
        Font font(MemLabel::Font);
        MemoryCacheReader source(buffer);
        StreamReadTransfer reader(0, MemLabel::DynamicArray);
        reader.GetCachedReader().InitRead(source, offset, buffer.size() - offset);
        reader.Transfer(font, "Base");
        if (reader.GetCachedReader().End() > buffer.size() + 3)
            abort();
        font.RebuildLookupTables();
        return 0;
    }
    // The rest as UTF-16 text, laid out with markup, wrapping and the
    // settings' second byte.
    std::vector<uint16_t> text((size - 2) / 2);
    if (!text.empty())
        std::memcpy(text.data(), data + 2, text.size() * 2);
    TextMeshSettings settings;
    settings.richText = true;
    settings.wrapWidth = float(data[1] % 8) * 25;
    settings.alignment = data[1] % 3;
    settings.pixelCorrect = (data[1] & 8) != 0;
    std::vector<UIVertex> vertices(text.size() * 4 + 4);
    TextMeshGenerator generator(text.data(), int(text.size()), *GridFont(), settings, vertices.data(),
                                int(vertices.size()));
    generator.Prepare();
    generator.Generate();
    for (int m = 0; m < TextMeshGenerator::kMaxMaterials; ++m)
        for (uint16_t index : generator.GetIndices(m))
            if (index >= generator.GetVertexCount())
                abort();
    return 0;
}
