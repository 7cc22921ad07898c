// Feeds damaged data to a font's readers: its safe read through the
// class's own tree (the data the input itself, or a font written by the
// engine's writer with the input's byte patches), and a dynamic font whose
// stored face bytes are the input, opened by FreeType, measured and asked
// for glyphs, kerning and metrics as text layout does. The first byte picks
// the reader. Bad data must come out as reported errors, never as a crash,
// a read or write outside a buffer, a huge allocation or work out of
// proportion to the input.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "Runtime/Serialize/SafeReadTables.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextRegistration.h"
#include "tests/support/Serialize/SerializeTestSupport.h"
#include "fuzz/support/QuietConsole.h"

namespace
{
struct StoredFont
{
    TypeTree tree;
    dynamic_array<uint8_t> bytes;
};

// A static font of a few glyphs with kerning and a fallback name.
const StoredFont& SampleFont()
{
    static const StoredFont stored = []
    {
        StoredFont built;
        Font font(MemLabel::Font);
        font.Reset();
        font.m_FontSize = 16;
        font.m_LineSpacing = 20;
        for (int c = 'a'; c <= 'e'; ++c)
        {
            CharacterInfo info;
            info.index = uint32_t(c);
            info.uv = Rectf(0.1f * float(c - 'a'), 0, 0.1f, 0.1f);
            info.vert = Rectf(0, 0, 10, -12);
            info.advance = 10;
            font.m_CharacterRects.push_back(info);
        }
        font.m_KerningValues[{uint16_t('a'), uint16_t('b')}] = -1.5f;
        font.m_FontNames.push_back(EngineString("Sample"));
        BuildTypeTree(font, built.tree);
        built.bytes = WriteStream(font);
        return built;
    }();
    return stored;
}

void SafeReadFont(const uint8_t* data, size_t size, bool patched)
{
    const StoredFont& stored = SampleFont();
    dynamic_array<uint8_t> bytes(MemLabel::DynamicArray);
    if (patched)
    {
        bytes = stored.bytes;
        // Three bytes a patch: a 16-bit position and the byte to store.
        for (size_t at = 0; at + 3 <= size; at += 3)
            bytes[(size_t(data[at]) << 8 | data[at + 1]) % bytes.size()] = data[at + 2];
    }
    else
    {
        bytes.assign(data, data + size);
    }
    Font font(MemLabel::Font);
    MemoryCacheReader source(bytes);
    SafeReadTransfer reader;
    reader.SetupRead(stored.tree.Root(), 0, bytes.size(), 0, MemLabel::DynamicArray);
    reader.GetCachedReader().InitRead(source, 0, bytes.size());
    reader.TransferWithTypeString(font, KOVEX_COMMON_STRING("Base"), Font::GetTypeString());
    if (reader.GetCachedReader().End() > bytes.size() + 3)
        abort();
    font.RebuildLookupTables();
    float advance = 0;
    font.GetKerning('a', 'b', advance);
    font.GetCharacterAdvance('c', 0, 0);
}

void OpenFace(const uint8_t* data, size_t size, int pixelSize)
{
    Font font(MemLabel::Font);
    font.Reset();
    font.m_ConvertCase = Font::kDynamicConvertCase;
    font.m_FontSize = pixelSize;
    font.m_FontData.assign(data, data + size);
    font.SetupDynamicFont();
    font.ComputeFontMetrics(font.m_FontNames, pixelSize);
    for (int character : {int('A'), int('g'), int(' '), 0x00E9, 0x4E00})
    {
        uint32_t width = 0, rows = 0, pitch = 0;
        Rectf vert;
        float advance = 0;
        const uint8_t* pixels =
            font.RenderGlyphBitmap(character, pixelSize, 0, 1.0f, width, rows, pitch, vert, advance);
        // Every row the bitmap says it has is read, as the atlas copy does.
        uint32_t sum = 0;
        for (uint32_t y = 0; pixels != nullptr && y < rows; ++y)
            for (uint32_t x = 0; x < width; ++x)
                sum += pixels[size_t(y) * pitch + x];
        (void)sum;
    }
    float kerning = 0;
    font.GetKerning('A', 'V', kerning);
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
    hooks.registerClasses = &RegisterTextClasses;
    InitializeObjectModel(hooks);
    SampleFont();
    // The object model's tables live in memory the leak check cannot see
    // into: they go at exit, before that check runs.
    std::atexit([] { CleanupObjectModel(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    switch (data[0] % 3)
    {
    case 0:
        SafeReadFont(data + 1, size - 1, false);
        break;
    case 1:
        SafeReadFont(data + 1, size - 1, true);
        break;
    default:
        OpenFace(data + 1, size - 1, 8 + data[0] / 3 % 40);
        break;
    }
    return 0;
}
