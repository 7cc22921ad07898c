/*
 * Gives each keyword name a small index through one process-wide map, and converts between
 * space-separated keyword text and bit sets. Parsing hands each word to Create, which answers the
 * known index or registers the word under the next free one; going back to text looks up the name
 * of each set bit and sorts the names. The map is built on first use by Create or GetKeywordName,
 * with the built-ins going in ahead of other names, and lasts until Cleanup frees it together with
 * its names.
 */
#include "Runtime/Shaders/ShaderKeywords.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/Core/Memory/LabelAllocator.h"
#include "Runtime/Core/Text/NameCompare.h"

namespace
{
// The keys are raw pointers to copies made in Create. The map does not free them, so Cleanup has
// to.
typedef std::map<const char*, int, CStringLess, LabelAllocator<std::pair<const char* const, int>, MemLabel::Shader>>
    KeywordMap;

KeywordMap* g_Keywords = nullptr;

// The mode the limit message is reported with, once per distinct text.
const int kKeywordLimitReportMode = 256;

// Names refused at the limit that have had their message. Every message
// lists all keywords and is kept by the report-once set, so a text of
// thousands of new names (a material's or a shader's, outside data) would
// hold a gigabyte of messages: the first few names are reported, the rest
// are refused silently.
constexpr size_t kMaxReportedRefusedKeywords = 16;
std::vector<std::string>* g_ReportedRefusedKeywords = nullptr;

// The position here becomes the index, because Initialize registers the names in this order into
// an empty map. "SHADOWS_SCREEN" at position 7 has to match kShaderKeywordShadowsScreen, so
// moving, removing or repeating a name shifts the ones after it.
const char* const kBuiltinKeywords[kBuiltinShaderKeywordCount] = {
    "SPOT",
    "DIRECTIONAL",
    "DIRECTIONAL_COOKIE",
    "POINT",
    "POINT_COOKIE",
    "SHADOWS_OFF",
    "SHADOWS_DEPTH",
    "SHADOWS_SCREEN",
    "SHADOWS_CUBE",
    "SHADOWS_SOFT",
    "SHADOWS_SPLIT_SPHERES",
    "SHADOWS_NATIVE",
    "SHADOWS_SINGLE_CASCADE",
    "LIGHTMAP_OFF",
    "LIGHTMAP_ON",
    "DIRLIGHTMAP_OFF",
    "DIRLIGHTMAP_COMBINED",
    "DIRLIGHTMAP_SEPARATE",
    "DYNAMICLIGHTMAP_OFF",
    "DYNAMICLIGHTMAP_ON",
    "FOG_LINEAR",
    "FOG_EXP",
    "FOG_EXP2",
    "_EMISSION",
    "VERTEXLIGHT_ON",
    "SOFTPARTICLES_ON",
    "HDR_LIGHT_PREPASS_ON",
    "ENABLE_LOD_FADE",
    "KOVEX_HDR_ON",
    "LOD_FADE_PERCENTAGE",
    "LOD_FADE_CROSSFADE",
};

void ReportKeywordLimit(const char* name)
{
    if (g_ReportedRefusedKeywords == nullptr)
        g_ReportedRefusedKeywords = KOVEX_NEW(std::vector<std::string>, MemLabel::Shader)();
    std::vector<std::string>& reported = *g_ReportedRefusedKeywords;
    if (std::find(reported.begin(), reported.end(), name) == reported.end())
    {
        // The cap applies to names not yet recorded: the 17th distinct one returns before the long
        // message is built, while a recorded one still reaches the report-once call.
        if (reported.size() >= kMaxReportedRefusedKeywords)
            return;
        reported.push_back(name);
    }
    EngineString message = FormatString("Maximum number (%i) of shader keywords exceeded, keyword %s will be ignored.\n"
                                        "You will have to delete some shaders or make them use less keywords.\n"
                                        "Keywords used in project now:",
                                        kMaxShaderKeywords, name);
    for (const auto& entry : *g_Keywords)
    {
        message += ' ';
        message += entry.first;
    }
    ReportDebugMessageOnce(message.c_str(), kKeywordLimitReportMode, 0);
}
}

namespace ShaderKeywordMap
{
void Initialize()
{
    if (g_Keywords != nullptr)
        return;
    // The pointer is set before the loop because Create calls Initialize while it is null; the
    // other order would recurse without end.
    g_Keywords = KOVEX_NEW(KeywordMap, MemLabel::Shader)();
    for (const char* name : kBuiltinKeywords)
        Create(name);
}

void Cleanup()
{
    if (g_Keywords == nullptr)
        return;
    for (auto& entry : *g_Keywords)
        KOVEX_FREE(MemLabel::Shader, const_cast<char*>(entry.first));
    KOVEX_DELETE(g_Keywords, MemLabel::Shader);
    g_Keywords = nullptr;
    KOVEX_DELETE(g_ReportedRefusedKeywords, MemLabel::Shader);
    g_ReportedRefusedKeywords = nullptr;
}

bool Exists()
{
    return g_Keywords != nullptr;
}

int Create(const char* name)
{
    if (g_Keywords == nullptr)
        Initialize();
    KeywordMap::const_iterator found = g_Keywords->find(name);
    if (found != g_Keywords->end())
        return found->second;
    // Entries are not removed one by one, so the size is also the next free index: 31 after the
    // built-ins, and 127 for the last name accepted.
    const int count = static_cast<int>(g_Keywords->size());
    if (count >= kMaxShaderKeywords)
    {
        ReportKeywordLimit(name);
        return kInvalidShaderKeyword;
    }
    // The map needs its own copy, since the caller's text may be short-lived: ParseKeywordSet
    // overwrites its scratch buffer with every word.
    const size_t size = strlen(name) + 1;
    char* copy = static_cast<char*>(KOVEX_MALLOC(MemLabel::Shader, size));
    if (copy == nullptr)
        return kInvalidShaderKeyword;
    memcpy(copy, name, size);
    g_Keywords->emplace(copy, count);
    return count;
}

const char* GetKeywordName(int index)
{
    if (g_Keywords == nullptr)
        Initialize();
    // The map is ordered by name, so finding an index takes a full scan. The pointer returned
    // belongs to the map and dies with Cleanup.
    for (const auto& entry : *g_Keywords)
        if (entry.second == index)
            return entry.first;
    return "";
}

int Count()
{
    return g_Keywords != nullptr ? static_cast<int>(g_Keywords->size()) : 0;
}
}

ShaderKeywordSet ParseKeywordSet(const char* text)
{
    ShaderKeywordSet set;
    const size_t length = strlen(text);
    const size_t scratchSize = length + 16;
    char stackScratch[2000];
    // A single word can be as long as the whole text, so the buffer is sized from that. Texts up
    // to 1983 bytes (1983 + 16 = 1999) use the stack.
    char* scratch =
        scratchSize <= 1999 ? stackScratch : static_cast<char*>(KOVEX_MALLOC(MemLabel::TempAlloc, scratchSize));
    if (scratch == nullptr)
        return set;
    size_t start = 0;
    while (start < length)
    {
        size_t end = start;
        while (end < length && text[end] != ' ')
            ++end;
        if (end > start)
        {
            memcpy(scratch, text + start, end - start);
            scratch[end - start] = '\0';
            set.Enable(ShaderKeywordMap::Create(scratch));
        }
        // Steps over the space. In "A  B" the second space starts an empty word, which the length
        // test above drops.
        start = end + 1;
    }
    if (scratch != stackScratch)
        KOVEX_FREE(MemLabel::TempAlloc, scratch);
    return set;
}

void KeywordSetToNames(const ShaderKeywordSet& set, dynamic_array<EngineString>& names)
{
    names.clear();
    names.reserve(static_cast<size_t>(set.Count()));
    for (int i = 0; i < kMaxShaderKeywords; ++i)
        if (set.IsEnabled(i))
            names.push_back(EngineString(ShaderKeywordMap::GetKeywordName(i)));
    std::sort(names.begin(), names.end(),
              [](const EngineString& a, const EngineString& b) { return a.view() < b.view(); });
}

EngineString KeywordSetToString(const ShaderKeywordSet& set)
{
    dynamic_array<EngineString> names;
    KeywordSetToNames(set, names);
    size_t total = 0;
    for (const EngineString& name : names)
        total += name.size() + 1;
    EngineString text;
    text.reserve(total);
    for (const EngineString& name : names)
    {
        if (!text.empty())
            text += ' ';
        text += name;
    }
    return text;
}
