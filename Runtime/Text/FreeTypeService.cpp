#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_MODULE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Text/FontFaces.h"

namespace
{
void* FreeTypeAlloc(FT_Memory, long size)
{
    return KOVEX_MALLOC_ALIGNED(MemLabel::Font, size_t(size), 16);
}

void FreeTypeFree(FT_Memory, void* block)
{
    KOVEX_FREE(MemLabel::Font, block);
}

void* FreeTypeRealloc(FT_Memory, long, long newSize, void* block)
{
    return KOVEX_REALLOC_ALIGNED(MemLabel::Font, block, size_t(newSize), 16);
}

const FT_MemoryRec_ kMemoryTemplate = {nullptr, &FreeTypeAlloc, &FreeTypeFree, &FreeTypeRealloc};

FT_Library g_Library = nullptr;
// Each live library with the memory record it runs on, freed after it.
std::vector<std::pair<FT_Library, FT_Memory>>& LibraryMemories()
{
    static std::vector<std::pair<FT_Library, FT_Memory>> memories;
    return memories;
}
bool g_LibraryCreated = false;
FT_Bitmap g_ConversionBitmap;
bool g_ConversionBitmapInitialised = false;
FreeTypeRecordAllocationHook g_RecordAllocationHook = nullptr;

FT_MemoryRec_* AllocateMemoryRecord()
{
    if (g_RecordAllocationHook != nullptr && !g_RecordAllocationHook())
        return nullptr;
    return static_cast<FT_MemoryRec_*>(KOVEX_MALLOC_ALIGNED(MemLabel::Font, 32, 16));
}
} // namespace

void SetFreeTypeRecordAllocationHookForTesting(FreeTypeRecordAllocationHook hook)
{
    g_RecordAllocationHook = hook;
}

FT_Library GetFreeTypeLibrary()
{
    return g_Library;
}

int InitFreeTypeLibrary(FT_Library& library, const FT_MemoryRec_& memoryTemplate)
{
    FT_MemoryRec_* memory = AllocateMemoryRecord();
    if (memory == nullptr)
    {
        ErrorString("FT_Init_FreeType: cannot allocate memory manager");
        library = nullptr;
        return kFreeTypeRecordAllocationFailed;
    }
    *memory = memoryTemplate;
    const FT_Error error = FT_New_Library(memory, &library);
    if (error != 0)
    {
        KOVEX_FREE(MemLabel::Font, memory);
        library = nullptr;
        return error;
    }
    FT_Add_Default_Modules(library);
    LibraryMemories().emplace_back(library, memory);
    return 0;
}

int DoneFreeTypeLibrary(FT_Library library)
{
    if (library != nullptr)
    {
        FT_Done_Library(library);
        auto& memories = LibraryMemories();
        auto entry = std::find_if(memories.begin(), memories.end(),
                                  [library](const auto& known) { return known.first == library; });
        if (entry != memories.end())
        {
            KOVEX_FREE(MemLabel::Font, entry->second);
            memories.erase(entry);
        }
    }
    return 0;
}

int32_t GetFreeTypeLoadFlags(int mode)
{
    switch (mode)
    {
    case 0:
    case 3:
        return FT_LOAD_NO_HINTING;
    case 1:
        return FT_LOAD_DEFAULT;
    case 2:
        return FT_LOAD_TARGET_MONO;
    default:
        ErrorString("Unknown font rendering mode.");
        return FT_LOAD_NO_HINTING;
    }
}

void CloseFontFaces(FontFaceCache& cache)
{
    for (auto& entry : cache)
        if (entry.second != nullptr)
            FT_Done_Face(entry.second);
    cache.clear();
}

int FontStyleOfFace(FT_Face face)
{
    int style = 0;
    if ((face->style_flags & FT_STYLE_FLAG_ITALIC) != 0)
        style |= kStyleItalic;
    if ((face->style_flags & FT_STYLE_FLAG_BOLD) != 0)
        style |= kStyleBold;
    return style;
}

void InitializeFreeType()
{
    if (InitFreeTypeLibrary(g_Library, kMemoryTemplate) != 0)
        ErrorString("Could not initialize FreeType");
    g_LibraryCreated = true;
}

void CleanupFreeType()
{
    if (g_ConversionBitmapInitialised)
    {
        FT_Bitmap_Done(g_Library, &g_ConversionBitmap);
        g_ConversionBitmapInitialised = false;
    }
    if (g_LibraryCreated)
    {
        DoneFreeTypeLibrary(g_Library);
        g_Library = nullptr;
        g_LibraryCreated = false;
    }
}

namespace TextRenderingPrivate
{
const uint8_t* Font::RenderGlyphBitmap(int character, int size, int style, float scale, uint32_t& width, uint32_t& rows,
                                       uint32_t& pitch, Rectf& vert, float& advance)
{
    if (size == 0)
        size = m_FontSize;
    // Sizes come from data and scripts: FreeType is asked only for what a
    // texture could hold.
    const float pixels = float(size) * scale;
    if (!(pixels > 0 && pixels <= 8192))
        return nullptr;
    FT_Face face = FindFaceForCharacter(style, character);
    if (face == nullptr)
    {
        Font* builtin = GetBuiltinFont();
        if (builtin == nullptr || builtin == this)
            return nullptr;
        face = builtin->FindFaceForCharacter(style, character);
        if (face == nullptr)
            return nullptr;
    }
    FT_Matrix matrix;
    matrix.xx = (style & kStyleBold) != 0 && (face->style_flags & FT_STYLE_FLAG_BOLD) == 0 ? 0x14000 : 0x10000;
    matrix.xy = (style & kStyleItalic) != 0 && (face->style_flags & FT_STYLE_FLAG_ITALIC) == 0 ? 0x4000 : 0;
    matrix.yx = 0;
    matrix.yy = 0x10000;
    FT_Set_Transform(face, &matrix, nullptr);
    if (FT_Set_Char_Size(face, 0, FT_F26Dot6(pixels * 64.0f), 72, 72) != 0)
        return nullptr;
    const FT_UInt glyphIndex = FT_Get_Char_Index(face, FT_ULong(character));
    if (glyphIndex == 0)
        return nullptr;
    const int32_t flags = GetFreeTypeLoadFlags(m_FontRenderingMode);
    if (FT_Load_Glyph(face, glyphIndex, flags) != 0)
        return nullptr;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_Render_Mode((flags >> 16) & 15)) != 0)
        return nullptr;
    FT_Bitmap* bitmap = &slot->bitmap;
    // A space has no pixels, and a damaged face can give a glyph a size but
    // none: nothing to convert or to copy then, only the metrics to report.
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY && bitmap->buffer != nullptr)
    {
        if (!g_ConversionBitmapInitialised)
        {
            FT_Bitmap_Init(&g_ConversionBitmap);
            g_ConversionBitmapInitialised = true;
        }
        if (FT_Bitmap_Convert(GetFreeTypeLibrary(), bitmap, &g_ConversionBitmap, 4) != 0)
            return nullptr;
        if (g_ConversionBitmap.num_grays != 256 && g_ConversionBitmap.num_grays > 1)
        {
            const float factor = 1.0f / float(g_ConversionBitmap.num_grays - 1);
            const size_t bytes = size_t(g_ConversionBitmap.rows) * size_t(std::abs(g_ConversionBitmap.pitch));
            for (size_t i = 0; i < bytes; ++i)
                g_ConversionBitmap.buffer[i] = uint8_t(float(g_ConversionBitmap.buffer[i]) * factor * 255.0f);
        }
        bitmap = &g_ConversionBitmap;
    }
    width = bitmap->width;
    rows = bitmap->rows;
    pitch = uint32_t(std::abs(bitmap->pitch));
    vert = Rectf(float(slot->bitmap_left) / scale, float(slot->bitmap_top) / scale, float(width) / scale,
                 -(float(rows) / scale));
    advance = std::floor(float(slot->metrics.horiAdvance) / 64.0f / scale + 0.5f);
    if (width == 0 || rows == 0 || bitmap->buffer == nullptr)
        return nullptr;
    return bitmap->buffer;
}
} // namespace TextRenderingPrivate
