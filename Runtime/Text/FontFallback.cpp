// Which face supplies a character: the font's own faces, the system's faces
// by family name, the faces fallback fonts already opened, then the fixed
// list of system fallback families. Faces open once per font and key; the
// system is asked once per family and style, and a file is scanned once.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <map>
#include <set>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Text/FontFaces.h"
#include "platform/coretext/SystemFonts.h"

namespace
{
struct OSFontLocation
{
    std::string path;
    int faceIndex = 0;
};

std::map<FontFaceKey, OSFontLocation>* g_OSNameCache = nullptr;
std::set<std::string>* g_ScannedFiles = nullptr;
std::vector<EngineString>* g_FallbackNames = nullptr;
const char* const* (*g_SystemFallbackNames)() = nullptr;

FontFaceKey KeyOf(const EngineString& name, int style)
{
    return FontFaceKey(std::string(name.c_str(), name.size()), style);
}

// Removes the first occurrence of part; false when there is none.
bool RemovePart(std::string& name, const char* part)
{
    const size_t at = name.find(part);
    if (at == std::string::npos)
        return false;
    name.erase(at, std::strlen(part));
    return true;
}
} // namespace

struct SystemFontInfo
{
    std::string fontName, familyName, styleName, path;
    bool bold = false, italic = false;
};

SystemFontInfo KovexSystemFontInfo(const std::string& family, bool bold, bool italic)
{
    const SystemFontDescription match = MatchSystemFontFamily(family, bold, italic);
    SystemFontInfo info;
    info.fontName = match.fontName;
    info.familyName = match.familyName;
    info.styleName = match.styleName;
    info.path = match.path;
    info.bold = match.bold;
    info.italic = match.italic;
    return info;
}

const std::vector<EngineString>& GetOSFallbackFontNames()
{
    if (g_FallbackNames == nullptr)
        g_FallbackNames = new std::vector<EngineString>();
    if (g_FallbackNames->empty())
    {
        for (const char* name :
             {"Arial", "Arial Unicode MS", "Microsoft Sans Serif", "Microsoft YaHei", "Gulim", "MS Gothic"})
            g_FallbackNames->push_back(EngineString(name));
        if (const char* const* platform = g_SystemFallbackNames != nullptr ? g_SystemFallbackNames() : nullptr)
            for (; *platform != nullptr; ++platform)
                g_FallbackNames->push_back(EngineString(*platform));
        g_FallbackNames->push_back(EngineString("LastResort"));
    }
    return *g_FallbackNames;
}

void SetSystemFallbackFontNamesSource(const char* const* (*source)())
{
    g_SystemFallbackNames = source;
}

void RegisterOSFontFace(const FontFaceKey& key, const std::string& path, int faceIndex)
{
    if (g_OSNameCache == nullptr)
        g_OSNameCache = new std::map<FontFaceKey, OSFontLocation>();
    g_OSNameCache->emplace(key, OSFontLocation{path, faceIndex});
}

void ScanOSFontFile(const std::string& path)
{
    FT_Library library = GetFreeTypeLibrary();
    if (library == nullptr)
        return;
    long faceCount = 1;
    for (long i = 0; i < faceCount; ++i)
    {
        FT_Face face = nullptr;
        if (FT_New_Face(library, path.c_str(), i, &face) != 0)
            continue;
        faceCount = face->num_faces;
        if (face->family_name != nullptr && (face->face_flags & FT_FACE_FLAG_SCALABLE) != 0)
            RegisterOSFontFace(FontFaceKey(face->family_name, FontStyleOfFace(face)), path, int(i));
        FT_Done_Face(face);
    }
}

FT_Face LoadOSFontFace(FontFaceCache& cache, const FontFaceKey& key)
{
    if (g_OSNameCache == nullptr)
        g_OSNameCache = new std::map<FontFaceKey, OSFontLocation>();
    if (g_ScannedFiles == nullptr)
        g_ScannedFiles = new std::set<std::string>();
    OSFontLocation location;
    auto known = g_OSNameCache->find(key);
    if (known != g_OSNameCache->end())
        location = known->second;
    else
    {
        const SystemFontInfo info =
            KovexSystemFontInfo(key.first, (key.second & kStyleBold) != 0, (key.second & kStyleItalic) != 0);
        if (info.path.empty())
            g_OSNameCache->emplace(key, OSFontLocation());
        else
        {
            if (g_ScannedFiles->insert(info.path).second)
                ScanOSFontFile(info.path);
            if (key.first == info.familyName)
            {
                auto entry = g_OSNameCache->find(key);
                if (entry != g_OSNameCache->end())
                    location = entry->second;
                else
                    g_OSNameCache->emplace(key, OSFontLocation());
            }
            else
            {
                // Matched under another family name: the request becomes an
                // alias of the matched family's entry.
                const FontFaceKey matched(info.familyName,
                                          (info.bold ? kStyleBold : 0) | (info.italic ? kStyleItalic : 0));
                auto entry = g_OSNameCache->find(matched);
                if (entry != g_OSNameCache->end())
                {
                    location = entry->second;
                    g_OSNameCache->emplace(key, location);
                }
                else
                {
                    g_OSNameCache->emplace(key, OSFontLocation());
                    g_OSNameCache->emplace(matched, OSFontLocation());
                }
            }
        }
    }
    if (location.path.empty() || GetFreeTypeLibrary() == nullptr)
        return nullptr;
    FT_Face& slot = cache[key];
    if (slot == nullptr && FT_New_Face(GetFreeTypeLibrary(), location.path.c_str(), location.faceIndex, &slot) != 0)
        slot = nullptr;
    return slot;
}

namespace TextRenderingPrivate
{
FT_Face Font::GetFace(const FontFaceKey& key)
{
    auto own = m_FaceCache.find(key);
    if (own != m_FaceCache.end())
        return own->second;
    for (const PPtr<Font>& reference : m_FallbackFonts)
        if (Font* fallback = reference)
        {
            auto it = fallback->m_FaceCache.find(key);
            if (it != fallback->m_FaceCache.end())
                return it->second;
        }
    return LoadOSFontFace(m_FaceCache, key);
}

FT_Face Font::GetFaceWithCharacter(const FontFaceKey& key, int character)
{
    FT_Face face = GetFace(key);
    if (face != nullptr && FT_Get_Char_Index(face, FT_ULong(character)) != 0)
        return face;
    if (key.second != 0)
        return GetFaceWithCharacter(FontFaceKey(key.first, 0), character);
    return nullptr;
}

FT_Face Font::FindFaceForCharacter(int style, int character)
{
    for (const EngineString& name : m_FontNames)
    {
        const FontFaceKey key = KeyOf(name, style);
        if (FT_Face face = GetFaceWithCharacter(key, character))
            return face;
        FontFaceKey derived = key;
        if (RemovePart(derived.first, " Bold"))
            derived.second |= kStyleBold;
        if (RemovePart(derived.first, " Italic"))
            derived.second |= kStyleItalic;
        if (FT_Face face = GetFaceWithCharacter(derived, character))
            return face;
    }
    for (const EngineString& name : GetOSFallbackFontNames())
        if (FT_Face face = GetFaceWithCharacter(KeyOf(name, style), character))
            return face;
    return nullptr;
}

void Font::SetupDynamicFont()
{
    FT_Library library = GetFreeTypeLibrary();
    if (!m_FontData.empty() && m_FaceCache.empty() && library != nullptr)
    {
        FT_Face face = nullptr;
        if (FT_New_Memory_Face(library, m_FontData.data(), FT_Long(m_FontData.size()), 0, &face) != 0)
            ErrorString("Failed to load font from memory");
        else
        {
            const std::string family = face->family_name != nullptr ? face->family_name : "Unreadeable font name.";
            if (m_FontNames.empty() || std::string(m_FontNames[0].c_str(), m_FontNames[0].size()) != family)
                m_FontNames.insert(m_FontNames.begin(), EngineString(family.c_str()));
            const int style = FontStyleOfFace(face);
            m_FaceCache[FontFaceKey(family, style)] = face;
            if (style != 0)
            {
                FT_Face normal = nullptr;
                if (FT_New_Memory_Face(library, m_FontData.data(), FT_Long(m_FontData.size()), 0, &normal) == 0)
                {
                    FT_Face& slot = m_FaceCache[FontFaceKey(family, 0)];
                    if (slot != nullptr)
                        FT_Done_Face(slot);
                    slot = normal;
                }
            }
        }
    }
    if (m_Ascent == 0 && !ComputeFontMetrics(m_FontNames, m_FontSize))
        ComputeFontMetrics(GetOSFallbackFontNames(), m_FontSize);
}

bool Font::ComputeFontMetrics(const std::vector<EngineString>& names, int pixelSize)
{
    for (const EngineString& name : names)
    {
        FT_Face face = GetFace(KeyOf(name, 0));
        if (face == nullptr)
            continue;
        FT_Set_Pixel_Sizes(face, FT_UInt(pixelSize), 0);
        const float unitsPerEm = face->units_per_EM != 0 ? float(face->units_per_EM) : 1.0f;
        m_Ascent = float(face->ascender) * float(face->size->metrics.y_ppem) / unitsPerEm;
        m_LineSpacing = float(face->height) * float(face->size->metrics.y_ppem) / unitsPerEm;
        return true;
    }
    return false;
}
} // namespace TextRenderingPrivate

void CleanupOSFontCaches()
{
    delete g_OSNameCache;
    g_OSNameCache = nullptr;
    delete g_ScannedFiles;
    g_ScannedFiles = nullptr;
    delete g_FallbackNames;
    g_FallbackNames = nullptr;
    ReleaseSystemFontCatalogue();
}
