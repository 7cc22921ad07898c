/*
 * Interns strings as dense 32-bit IDs. A case-insensitive map turns text into an ID, and an array
 * of pointers to the map's own keys turns the ID back into text. The registry is built by the init
 * call or on the first lookup, and the fixed tags go in before all others, which gives them the
 * lowest IDs.
 */
#include "Runtime/Shaders/ShaderTags.h"

#include <map>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Core/Text/StringCompare.h"
#include "Runtime/Core/Memory/LabelAllocator.h"

namespace
{
struct CaseInsensitiveLess
{
    bool operator()(const EngineString& a, const EngineString& b) const { return StrICmp(a.c_str(), b.c_str()) < 0; }
};

typedef std::map<EngineString, int32_t, CaseInsensitiveLess,
                 LabelAllocator<std::pair<const EngineString, int32_t>, MemLabel::Shader>>
    TagMap;

struct TagRegistry
{
    TagMap ids;
    dynamic_array<const EngineString*> names{MemLabel::Shader};
};

TagRegistry* g_Tags = nullptr;

// Array position becomes the ID, so the order must match ShaderTagID: "QUEUE" at index 7 is
// kShaderTagQueue.
const char* const kFixedTags[] = {
    "LIGHTMODE", "SHADOWCASTER",   "SHADOWCOLLECTOR",      "Vertex",          "VertexLM",     "VertexLMRGBM", "true",
    "QUEUE",     "REQUIREOPTIONS", "FORCENOSHADOWCASTING", "IGNOREPROJECTOR", "SHADOWSUPPORT"};
}

void InitShaderTags()
{
    if (g_Tags != nullptr)
        return;
    g_Tags = KOVEX_NEW(TagRegistry, MemLabel::Shader)();
    // g_Tags is already set here; GetShaderTagID would otherwise call back into this function
    // without end.
    for (const char* tag : kFixedTags)
        GetShaderTagID(tag);
}

void CleanupShaderTags()
{
    KOVEX_DELETE(g_Tags, MemLabel::Shader);
    g_Tags = nullptr;
}

int32_t GetShaderTagID(const char* text)
{
    if (g_Tags == nullptr)
        InitShaderTags();
    EngineString key(text);
    TagMap::const_iterator found = g_Tags->ids.find(key);
    if (found != g_Tags->ids.end())
        return found->second;
    const int32_t id = static_cast<int32_t>(g_Tags->names.size());
    auto inserted = g_Tags->ids.emplace(std::move(key), id);
    // Map nodes do not move as the map grows, so the key's address stays valid.
    g_Tags->names.push_back(&inserted.first->first);
    return id;
}

const char* GetShaderTagName(int32_t id)
{
    if (g_Tags == nullptr || id < 0 || static_cast<size_t>(id) >= g_Tags->names.size())
        return "<unknown tag>";
    return g_Tags->names[static_cast<size_t>(id)]->c_str();
}
