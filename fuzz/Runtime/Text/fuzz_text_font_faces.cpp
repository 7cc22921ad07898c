// Arbitrary bytes as a font file of the system's that the engine's fallback
// scans: the scan registers the file's faces by family and style, and each
// face is then sized, transformed and rendered as the glyph renderer does,
// in every rendering mode. The file lies in a folder of this process's own,
// removed at exit.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Runtime/Text/FontFaces.h"

namespace
{

constexpr int kCharacters[] = {'A', 'g', 0x6797, 0x1F3A4};
constexpr long kFacesRendered = 4;

struct FontFolder
{
    FontFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kovex-fuzz-fonts-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            abort();
        folder = pattern;
        InitializeFreeType();
        if (GetFreeTypeLibrary() == nullptr)
            abort();
    }
    ~FontFolder()
    {
        CleanupOSFontCaches();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string folder;
};

std::string WriteFontFile(const uint8_t* data, size_t size)
{
    static FontFolder folder;
    const std::string path = folder.folder + "/font.ttf";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
        abort();
    return path;
}

void RenderAsGlyphsAre(FT_Face face)
{
    (void)FontStyleOfFace(face);
    FT_Matrix matrix{0x14000, 0x4000, 0, 0x10000};
    FT_Set_Transform(face, &matrix, nullptr);
    if (FT_Set_Char_Size(face, 0, FT_F26Dot6(16 * 64), 72, 72) != 0)
        return;
    for (int mode = 0; mode < 4; ++mode)
        for (int character : kCharacters)
        {
            const FT_UInt glyph = FT_Get_Char_Index(face, FT_ULong(character));
            const int32_t flags = GetFreeTypeLoadFlags(mode);
            if (glyph == 0 || FT_Load_Glyph(face, glyph, flags) != 0)
                continue;
            if (face->glyph->format != FT_GLYPH_FORMAT_BITMAP)
                (void)FT_Render_Glyph(face->glyph, FT_Render_Mode((flags >> 16) & 15));
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = WriteFontFile(data, size);
    ScanOSFontFile(path);
    long faces = 1;
    for (long index = 0; index < faces && index < kFacesRendered; ++index)
    {
        FT_Face face = nullptr;
        if (FT_New_Face(GetFreeTypeLibrary(), path.c_str(), index, &face) != 0)
            continue;
        faces = face->num_faces;
        RenderAsGlyphsAre(face);
        FT_Done_Face(face);
    }
    // The next input is another file under the same name.
    CleanupOSFontCaches();
    return 0;
}
