/*
 * Keeps the table that leads from a shader name to a shader, and resolves names for lookups and
 * dependencies. The map from instance ID to name is the stored data; the name index is derived
 * from it. A lookup tries the name as given, then the alias table of older names, and takes the
 * alias through the same index. Dependency lookups either search a caller's list by declared name
 * or go through the manager and extend that list. Parsing changes a global current shader name, so
 * the functions here that may cause a parse save that name and put it back.
 */
#include "Runtime/Shaders/Runtime/ScriptMapper.h"

#include <cstring>
#include <string>

#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Shaders/Runtime/Shader.h"

namespace
{
// The stored table: the pairs of shader and name in ascending instance-ID
// order, stored as the map they come from.
struct StoredShaderTable
{
    // A vector instead of a map, because the serializer fills elements in place and map keys
    // cannot be changed there.
    std::vector<std::pair<PPtr<Shader>, EngineString>> entries;
};

// The stored form of the name-to-object map: only its map from shader to
// name travels; the name index is rebuilt after a read.
struct StoredNameToObjectMap
{
    StoredShaderTable m_ObjectToName;
    static const char* GetTypeString() { return "NameToObjectMap"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ObjectToName, "m_ObjectToName");
    }
};
}

template <>
struct SerializeTraits<StoredShaderTable> : SerializeTraitsContainer<StoredShaderTable>
{
    // Presents the vector under the type name of a map, so the stored type does not show how the
    // entries are held in memory.
    static const char* GetTypeString() { return KOVEX_COMMON_STRING("map"); }
};

template <>
struct SerializeContainer<StoredShaderTable>
{
    typedef std::pair<PPtr<Shader>, EngineString> Element;
    static constexpr bool kContiguous = true;
    static size_t Size(const StoredShaderTable& table) { return table.entries.size(); }
    static Element* Data(StoredShaderTable& table) { return table.entries.data(); }
    // The label goes unused because the vector brings its own allocator. The result is always
    // true.
    static bool Resize(StoredShaderTable& table, size_t count, MemLabel)
    {
        table.entries.resize(count);
        return true;
    }
};

namespace
{
const uint32_t kHiddenFlagsAll = 61;
const int kScriptMapperSlot = 4;

struct LegacyAlias
{
    const char* oldName;
    const char* currentName;
};

// Old names that map to the same name under "Legacy Shaders/".
const char* const kLegacyPrefixed[] = {
    "Diffuse",
    "Bumped Specular",
    "Bumped Diffuse",
    "VertexLit",
    "Parallax Specular",
    "Parallax Diffuse",
    "Specular",
    "Diffuse Detail",
    "Decal",
    "Reflective/Bumped Diffuse",
    "Reflective/VertexLit",
    "Reflective/Parallax Specular",
    "Reflective/Parallax Diffuse",
    "Reflective/Specular",
    "Reflective/Diffuse",
    "Reflective/Bumped VertexLit",
    "Reflective/Bumped Specular",
    "Reflective/Bumped Unlit",
    "Self-Illumin/Bumped Diffuse",
    "Self-Illumin/Parallax Specular",
    "Self-Illumin/Parallax Diffuse",
    "Self-Illumin/Specular",
    "Self-Illumin/Diffuse",
    "Self-Illumin/Bumped Specular",
    "Self-Illumin/VertexLit",
    "Transparent/Bumped Diffuse",
    "Transparent/VertexLit",
    "Transparent/Parallax Specular",
    "Transparent/Parallax Diffuse",
    "Transparent/Specular",
    "Transparent/Diffuse",
    "Transparent/Bumped Specular",
    "Transparent/Cutout/VertexLit",
    "Transparent/Cutout/Soft Edge Unlit",
    "Transparent/Cutout/Specular",
    "Transparent/Cutout/Diffuse",
    "Transparent/Cutout/Bumped Specular",
    "Transparent/Cutout/Bumped Diffuse",
};
const char* const kLegacyPrefixedLate[] = {
    "Lightmapped/VertexLit",      "Lightmapped/Diffuse",         "Lightmapped/Specular",
    "Lightmapped/Bumped Diffuse", "Lightmapped/Bumped Specular", "Diffuse Fast",
};
// The leading spaces are part of the old names: " Diffuse" here and "Diffuse" in the first list
// are separate rows that lead to the same current name.
const LegacyAlias kLegacyRenamed[] = {
    {"RenderFX/Skybox Cubed", "Skybox/Cubemap"},
    {"RenderFX/Skybox", "Skybox/6 Sided"},
    {" VertexLit", "Legacy Shaders/VertexLit"},
    {" Diffuse", "Legacy Shaders/Diffuse"},
    {" Glossy", "Legacy Shaders/Specular"},
    {" Bumped", "Legacy Shaders/Bumped Diffuse"},
    {" BumpedSpecular", "Legacy Shaders/Bumped Specular"},
    {"ParallaxBump/Diffuse", "Legacy Shaders/Parallax Diffuse"},
    {"ParallaxBump/Specular", "Legacy Shaders/Parallax Specular"},
    {"Alpha/VertexLit", "Legacy Shaders/Transparent/VertexLit"},
    {"Alpha/Diffuse", "Legacy Shaders/Transparent/Diffuse"},
    {"Alpha/Glossy", "Legacy Shaders/Transparent/Specular"},
    {"Alpha/Bumped", "Legacy Shaders/Transparent/Bumped Diffuse"},
    {"Alpha/BumpedSpecular", "Legacy Shaders/Transparent/Bumped Specular"},
    {"ParallaxBump/AlphaDiffuse", "Legacy Shaders/Transparent/Parallax Diffuse"},
    {"ParallaxBump/AlphaSpecular", "Legacy Shaders/Transparent/Parallax Specular"},
    {"Reflective/Glossy", "Legacy Shaders/Reflective/Specular"},
    {"Reflective/Bumped", "Legacy Shaders/Reflective/Bumped Diffuse"},
    {"Reflective/BumpedSpecular", "Legacy Shaders/Reflective/Bumped Specular"},
    {"ParallaxBump/ReflectDiffuse", "Legacy Shaders/Reflective/Parallax Diffuse"},
    {"ParallaxBump/ReflectSpecular", "Legacy Shaders/Reflective/Parallax Specular"},
    {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
};
const LegacyAlias kLegacyRenamedLate[] = {
    {"Self-Illumin/Glossy", "Legacy Shaders/Self-Illumin/Specular"},
    {"Self-Illumin/Bumped", "Legacy Shaders/Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/BumpedSpecular", "Legacy Shaders/Self-Illumin/Bumped Specular"},
    {"ParallaxBump/IlluminDiffuse", "Legacy Shaders/Self-Illumin/Parallax Diffuse"},
    {"ParallaxBump/IlluminSpecular", "Legacy Shaders/Self-Illumin/Parallax Specular"},
    {" DiffuseDetail", "Legacy Shaders/Diffuse Detail"},
    {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
    {" Decal", "Legacy Shaders/Decal"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"},
};

// The table in row order, with the prefixed names spelled out once.
struct AliasTable
{
    std::vector<std::pair<std::string, std::string>> rows;
    // Row order matters only if an old name occurs twice, since the search takes the first match.
    // A prefixed entry such as "Decal" becomes the row "Decal", "Legacy Shaders/Decal".
    AliasTable()
    {
        for (const char* name : kLegacyPrefixed)
            rows.emplace_back(name, std::string("Legacy Shaders/") + name);
        for (const LegacyAlias& alias : kLegacyRenamed)
            rows.emplace_back(alias.oldName, alias.currentName);
        for (const char* name : kLegacyPrefixedLate)
            rows.emplace_back(name, std::string("Legacy Shaders/") + name);
        for (const LegacyAlias& alias : kLegacyRenamedLate)
            rows.emplace_back(alias.oldName, alias.currentName);
    }
};

// Built on the first call and not changed afterwards, so pointers into its strings stay valid
// after the lookup returns.
const AliasTable& GetAliasTable()
{
    static const AliasTable table;
    return table;
}
}

// Compares whole names, case included, row by row. The name must not be null, because it is
// compared with a std::string. The returned text belongs to the table and must not be freed.
const char* GetLegacyShaderAlias(const char* name)
{
    for (const auto& row : GetAliasTable().rows)
        if (row.first == name)
            return row.second.c_str();
    return nullptr;
}

// Several shaders may share a name. They are visited in ascending instance ID, because the index
// is filled in map order and a multimap keeps equal keys in insertion order. The name must not be
// null.
Shader* NameToObjectMap::Find(const char* name) const
{
    Shader* result = nullptr;
    auto range = m_NameIndex.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
    {
        PPtr<Shader> reference;
        reference.SetInstanceID(it->second);
        // The conversion resolves the ID to an object; an entry whose shader cannot be had is
        // skipped and does not end the search.
        Shader* shader = reference;
        if (shader == nullptr)
            continue;
        // The first live shader is taken whatever its flags; after that only one that lacks some
        // bit of the mask replaces it. With flags 61, 60 and 61 in turn the second wins, since 60
        // & 61 is 60 and not the full mask. Among several such shaders the last one wins.
        if (result == nullptr || (shader->GetHideFlags() & kHiddenFlagsAll) != kHiddenFlagsAll)
            result = shader;
    }
    return result;
}

// Starts from an empty index, so names dropped from the map disappear too.
void NameToObjectMap::RebuildNameIndex()
{
    m_NameIndex.clear();
    for (const auto& entry : m_ObjectToName)
        m_NameIndex.emplace(std::string(entry.second.c_str(), entry.second.size()), entry.first);
}

// A null shader is ignored. An ID already in the table keeps its first name, because emplace does
// not overwrite. Every call rebuilds the whole index, so adding many shaders one by one costs time
// that grows with the square of their number.
void NameToObjectMap::Add(Shader* shader, const char* name)
{
    if (shader == nullptr)
        return;
    m_ObjectToName.emplace(shader->GetInstanceID(), EngineString(name));
    RebuildNameIndex();
}

// The exact name goes first, so a shader that really is called "Diffuse" wins over "Legacy
// Shaders/Diffuse". The alias is followed for one step only.
Shader* ScriptMapper::FindShader(const char* name) const
{
    if (Shader* shader = m_Shaders.Find(name))
        return shader;
    const char* current = GetLegacyShaderAlias(name);
    return current != nullptr ? m_Shaders.Find(current) : nullptr;
}

// One body serves reading, writing and the walk that remaps references. Each goes through a
// temporary vector, and what happens to the live map afterwards depends on the kind of transfer.
template <class TransferFunction>
void ScriptMapper::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    // The table always travels through a stream or a type tree: a reader
    // learns the preload flag only after the table's place, so skipping it
    // on either side by that flag would let the reader misread what the
    // writer wrote. The unused-asset collector's walk, which stores nothing,
    // meets the table only when the shaders are preloaded, so that shaders
    // nothing else uses can be unloaded (and loaded again when found).
    bool walkTable = true;
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
        walkTable = (transfer.GetFlags() & kTransferForUnusedAssetCollection) == 0 || m_PreloadShaders;
    if (walkTable)
    {
        StoredNameToObjectMap stored;
        std::vector<std::pair<PPtr<Shader>, EngineString>>& entries = stored.m_ObjectToName.entries;
        // Copies the live map out for everything but a read; a read starts with an empty vector
        // that the transfer fills.
        if constexpr (!TransferFunction::kIsReading)
            for (const auto& entry : m_Shaders.m_ObjectToName)
            {
                PPtr<Shader> reference;
                reference.SetInstanceID(entry.first);
                entries.emplace_back(reference, entry.second);
            }
        transfer.Transfer(stored, "m_Shaders");
        if constexpr (TransferFunction::kIsReading)
        {
            // A read replaces the table instead of merging into it. If the data holds an ID twice,
            // the first entry stays.
            m_Shaders.m_ObjectToName.clear();
            for (const auto& entry : entries)
                m_Shaders.m_ObjectToName.emplace(entry.first.GetInstanceID(), entry.second);
            m_Shaders.RebuildNameIndex();
        }
        else if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
        {
            // The walk may have changed the IDs in the copied references, and a map's keys cannot
            // be edited in place, so a new map is built and swapped in. Entries that end up with
            // the same ID collapse into the first.
            std::map<int32_t, EngineString> remapped;
            for (const auto& entry : entries)
                remapped.emplace(entry.first.GetInstanceID(), entry.second);
            m_Shaders.m_ObjectToName.swap(remapped);
        }
    }
    transfer.Transfer(m_PreloadShaders, "m_PreloadShaders");
}

IMPLEMENT_OBJECT_SERIALIZE(ScriptMapper)

ScriptMapper* GetScriptMapper()
{
    // The cast also gives null when the slot holds an object of another type.
    return dynamic_cast<ScriptMapper*>(GetGlobalManager(kScriptMapperSlot));
}

// Parse empties the current shader name and then takes the declared name from it. When one
// shader's parse triggers another's, the outer shader would end up with the inner one's name if it
// were not restored here.
void EnsureShaderParsed(Shader& shader)
{
    if (!shader.NeedsParse())
        return;
    const std::string saved = GetCurrentShaderName();
    shader.ParseIfNeeded();
    SetCurrentShaderName(saved.c_str());
}

// With useListOnly the list is the whole search space and stays unchanged. Otherwise the manager
// finds the shader and the list gains it, so the list can later serve a search of the first kind.
// Returns null when nothing matches or there is no manager.
Shader* FindDependencyShader(const char* name, std::vector<PPtr<Shader>>& list, bool useListOnly)
{
    const std::string saved = GetCurrentShaderName();
    Shader* result = nullptr;
    if (useListOnly)
    {
        const char* alias = GetLegacyShaderAlias(name);
        for (const PPtr<Shader>& reference : list)
        {
            Shader* shader = reference;
            if (shader == nullptr)
                continue;
            // The parse is what records the declared name, so it has to come before the
            // comparison.
            EnsureShaderParsed(*shader);
            const char* declared = shader->GetDeclaredName();
            // Accepts the name as asked or its current form: a request for "Diffuse" also matches
            // a shader that declares "Legacy Shaders/Diffuse". The first match in list order wins.
            if (strcmp(declared, name) == 0 || (alias != nullptr && strcmp(alias, declared) == 0))
            {
                result = shader;
                break;
            }
        }
    }
    else if (ScriptMapper* mapper = GetScriptMapper())
        result = mapper->FindShader(name);
    // Finding a shader can load it, and loading can parse it, so the name is restored even when
    // nothing was found.
    SetCurrentShaderName(saved.c_str());
    if (result == nullptr)
        return nullptr;
    EnsureShaderParsed(*result);
    if (!useListOnly)
    {
        bool present = false;
        // Comparing instance IDs tells whether the shader is listed without resolving every
        // reference to an object.
        for (const PPtr<Shader>& reference : list)
            present = present || reference.GetInstanceID() == result->GetInstanceID();
        if (!present)
            list.push_back(PPtr<Shader>(result));
    }
    return result;
}
