/*
 * Decides which sub shaders and passes of a shader can be used and which one serves each render
 * path. ResolveFallback appends the fallback's sub shaders, ResolveDependencies then drops what
 * the hardware cannot run and collects state properties, and PostLoad derives masks, queues and
 * the active sub shader from what is left. PostLoad needs the lightMode values that the support
 * check fills in, so it belongs after the other two. Passes are shared between shaders by
 * reference count, while each shader owns its SubShader objects.
 */
#include "Runtime/Shaders/Runtime/RuntimeShader.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include "Runtime/Core/Text/StringCompare.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Shaders/Runtime/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
int g_GlobalMaximumLOD = INT_MAX;
bool g_GlobalMaximumLODInitialized = false;

struct QueueName
{
    const char* name;
    int value;
};
const QueueName kQueueNames[] = {
    {"BACKGROUND", 1000}, {"GEOMETRY", 2000}, {"ALPHATEST", 2450}, {"TRANSPARENT", 3000}, {"OVERLAY", 4000},
};

struct LightModeEntry
{
    const char* name;
    int renderPath;
};
// The index in this table is the light mode number, and SubShader::PostLoad tests such numbers
// directly (0 ALWAYS, 5 FORWARDADD, 10 DEFERRED), so entries must not be reordered. The second
// value is the render path.
const LightModeEntry kLightModes[] = {
    {"ALWAYS", 5},       {"VERTEX", 0},          {"VERTEXLM", 1},    {"VERTEXLMRGBM", 1},
    {"FORWARDBASE", 2},  {"FORWARDADD", 2},      {"PREPASSBASE", 3}, {"PREPASSFINAL", 3},
    {"SHADOWCASTER", 5}, {"SHADOWCOLLECTOR", 5}, {"DEFERRED", 4},    {"META", 5},
};
const int kLightModeCount = static_cast<int>(sizeof(kLightModes) / sizeof(kLightModes[0]));

bool TagIsTrue(const ShaderTagMap& tags, int32_t tag)
{
    ShaderTagMap::const_iterator found = tags.find(tag);
    return found != tags.end() && found->second == kShaderTagTrue;
}

void ReportUndefinedQueue(const char* value)
{
    std::string message = std::string("Undefined Queue: '") + value + "'";
    ErrorString(message.c_str());
}

bool IsShadowCasterValue(int32_t value)
{
    return value >= 0 && StrICmp(GetShaderTagName(value), "SHADOWCASTER") == 0;
}
}

int GetGlobalMaximumLOD()
{
    return g_GlobalMaximumLOD;
}

void SetGlobalMaximumLODValue(int lod)
{
    g_GlobalMaximumLOD = lod;
    // A level that was set is the level: the first shader made later must
    // not put the start value back over it.
    g_GlobalMaximumLODInitialized = true;
}

void InitGlobalMaximumLOD()
{
    if (g_GlobalMaximumLODInitialized)
        return;
    g_GlobalMaximumLODInitialized = true;
    g_GlobalMaximumLOD = INT_MAX;
}

void ResetShaderGlobals()
{
    SetCurrentShaderName("");
    // The level itself stays as it is until InitGlobalMaximumLOD runs again and puts INT_MAX back.
    g_GlobalMaximumLODInitialized = false;
}

// Accepts a queue name in any case with an optional offset: "Geometry" gives 2000, "Geometry+10"
// gives 2010 and "Transparent-1" gives 2999. Returns false and leaves queue untouched for an
// unknown name or for a rest that is no number, as in "GeometryX".
bool ParseQueueName(const char* text, int& queue)
{
    std::string upper = text != nullptr ? text : "";
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    for (const QueueName& entry : kQueueNames)
    {
        const size_t length = strlen(entry.name);
        if (upper.size() < length || upper.compare(0, length, entry.name) != 0)
            continue;
        if (upper.size() == length)
        {
            queue = entry.value;
            return true;
        }
        const char* rest = upper.c_str() + length;
        char* end = nullptr;
        const long offset = strtol(rest, &end, 10);
        if (end != rest)
        {
            queue = entry.value + static_cast<int>(offset);
            return true;
        }
    }
    return false;
}

int FindLightMode(const char* text)
{
    for (int i = 0; i < kLightModeCount; ++i)
        if (StrICmp(text, kLightModes[i].name) == 0)
            return i;
    return -1;
}

int GetLightModeRenderPath(int lightMode)
{
    // Numbers outside the table get path 5, the same as ALWAYS.
    return lightMode >= 0 && lightMode < kLightModeCount ? kLightModes[lightMode].renderPath : 5;
}

namespace Prismel
{
SubShader::~SubShader()
{
    for (Pass* pass : passes)
        pass->Release();
}

// Takes over the caller's reference without adding one; the destructor releases it.
void SubShader::AddPass(Pass* pass)
{
    passes.push_back(pass);
}

void SubShader::PostLoad()
{
    renderPathMask = 0;
    hasForwardAdd = false;
    forwardAddShadows = false;
    hasLitPasses = false;
    bool hasAlways = false;
    for (Pass* pass : passes)
    {
        const int m = pass->lightMode;
        // Modes 1 to 7 and 10 name a render path; ALWAYS, the shadow passes and META do not.
        // FORWARDBASE, for example, is mode 4 on path 2 and sets bit value 4.
        if ((m >= 1 && m <= 7) || m == 10)
            renderPathMask |= 1u << GetLightModeRenderPath(m);
        // 0xD covers paths 0, 2 and 3, so a sub shader with nothing but paths 1 or 4 does not
        // count as lit.
        hasLitPasses = hasLitPasses || (renderPathMask & 0xDu) != 0;
        if (m == 0)
            hasAlways = true;
        if (m == 5)
        {
            hasForwardAdd = true;
            bool shadows = pass->HasTag(kShaderTagShadowSupport);
            for (Program* program : pass->state.programs)
                if (program != nullptr && program->UsesShadowKeywords())
                    shadows = true;
            forwardAddShadows = forwardAddShadows || shadows;
        }
    }
    // A sub shader whose passes name no path but include an ALWAYS pass serves paths 0 and 2 (1 +
    // 4 = 5). This comes after the loop, so it does not make the sub shader lit.
    if (renderPathMask == 0 && hasAlways)
        renderPathMask = 5;
    shadowCasterPass = FindShadowCasterPass();
    if (TagIsTrue(tags, kShaderTagForceNoShadowCasting))
        castsShadows = false;
    // -1 means no queue of its own, also after a name that fails to parse; GetSubShaderQueue then
    // gives the shader's queue.
    queue = -1;
    ShaderTagMap::const_iterator found = tags.find(kShaderTagQueue);
    if (found != tags.end())
    {
        int parsed = -1;
        if (ParseQueueName(GetShaderTagName(found->second), parsed))
            queue = parsed;
        else
            ReportUndefinedQueue(GetShaderTagName(found->second));
    }
}

// Reads the tag and not lightMode, so it works before the support check has run. The first match
// wins; -1 means none.
int SubShader::FindShadowCasterPass() const
{
    for (size_t i = 0; i < passes.size(); ++i)
        if (IsShadowCasterValue(passes[i]->GetTag(kShaderTagLightMode)))
            return static_cast<int>(i);
    return -1;
}

// Returns false when the sub shader as a whole is unusable. Passes may already have been removed
// by then, so the caller has to delete it.
bool SubShader::RemoveUnsupportedPasses()
{
    uint32_t removedPaths = 0;
    bool removedAny = false;
    for (size_t i = 0; i < passes.size();)
    {
        Pass* pass = passes[i];
        if (pass->IsSupported())
        {
            ++i;
            continue;
        }
        const int32_t value = pass->GetTag(kShaderTagLightMode);
        // A failing pass with no light mode, or with one of the vertex modes, cannot be left out,
        // so the whole sub shader goes.
        if (value < 0 || value == kShaderTagVertex || value == kShaderTagVertexLM || value == kShaderTagVertexLMRGBM)
            return false;
        removedPaths |= 1u << GetLightModeRenderPath(pass->lightMode);
        pass->Release();
        passes.erase(passes.begin() + static_cast<long>(i));
        removedAny = true;
    }
    if (removedPaths != 0)
    {
        // A path with a missing pass would draw incompletely, so its other passes go too: losing
        // PREPASSFINAL also removes PREPASSBASE, as both are on path 3.
        for (size_t i = 0; i < passes.size();)
        {
            if ((removedPaths & (1u << GetLightModeRenderPath(passes[i]->lightMode))) == 0)
            {
                ++i;
                continue;
            }
            passes[i]->Release();
            passes.erase(passes.begin() + static_cast<long>(i));
        }
    }
    // Erasing shifts the later passes, so the stored index has to be found again.
    if (shadowCasterPass != -1 && removedAny)
        shadowCasterPass = FindShadowCasterPass();
    if (!passes.empty())
        return true;
    ConsolePrint("WARNING: Shader ");
    ConsolePrint("Unsupported: '%s' - All passes removed\n", GetCurrentShaderName());
    return false;
}

// Shares the source's passes by adding references and does not clone them. The derived fields are
// reset and stay so until PostLoad computes them for the new owner.
void SubShader::Copy(const SubShader& source)
{
    for (Pass* pass : source.passes)
    {
        pass->AddRef();
        passes.push_back(pass);
    }
    tags = source.tags;
    lod = source.lod;
    castsShadows = source.castsShadows;
    shadowCasterPass = source.shadowCasterPass;
    renderPathMask = 0;
    hasForwardAdd = forwardAddShadows = hasLitPasses = false;
    queue = -1;
}

// Adds every pass with exactly this name; no match adds nothing and reports nothing.
void SubShader::AddPassesNamed(const SubShader& source, const char* name)
{
    for (Pass* pass : source.passes)
        if (pass->name == name)
        {
            pass->AddRef();
            passes.push_back(pass);
        }
}

RuntimeShader::RuntimeShader()
    : statePropertyIDs(MemLabel::DynamicArray),
      defaultProperties(KOVEX_NEW(ShaderPropertySheet, MemLabel::Shader)(MemLabel::Shader))
{
}

RuntimeShader::~RuntimeShader()
{
    defaultProperties->Release(MemLabel::Shader);
    for (SubShader* subShader : subShaders)
        KOVEX_DELETE(subShader, MemLabel::Shader);
}

void RuntimeShader::ResolveFallback(ShaderLookupFunc lookup, void* context)
{
    if (fallbackName.empty())
        return;
    Shader* fallback = lookup != nullptr ? lookup(fallbackName.c_str(), context) : nullptr;
    if (fallback == nullptr)
    {
        ConsolePrint("Shader '%s': fallback shader '%s' not found\n", GetCurrentShaderName(), fallbackName.c_str());
        return;
    }
    RuntimeShader* other = fallback->GetRuntimeShader();
    // A shader cannot be its own fallback: the loop below would append to the list it is walking.
    if (other == nullptr || other == this)
    {
        ConsolePrint("Shader '%s': failed to set fallback shader '%s'\n", GetCurrentShaderName(), fallbackName.c_str());
        return;
    }
    // The copies go behind the shader's own sub shaders, so PostLoad, which takes the first match,
    // prefers the shader's own.
    for (SubShader* source : other->subShaders)
    {
        SubShader* copy = KOVEX_NEW(SubShader, MemLabel::Shader)();
        copy->Copy(*source);
        subShaders.push_back(copy);
    }
}

void RuntimeShader::ResolveDependencies(ShaderLookupFunc lookup, void* context)
{
    // A missing dependency is just logged; the shader stays usable.
    for (const auto& dependency : dependencies)
        if (lookup == nullptr || lookup(dependency.second.c_str(), context) == nullptr)
            ConsolePrint("Shader '%s': dependency '%s' shader '%s' not found\n", GetCurrentShaderName(),
                         dependency.first.c_str(), dependency.second.c_str());
    RemoveUnsupportedSubShaders();
    // Runs after the removal, so refused passes add no names. Passes copied from a fallback are
    // shared, so a property missing from these defaults marks the pass for the fallback's own
    // draws as well.
    for (SubShader* subShader : subShaders)
        for (Pass* pass : subShader->passes)
            pass->state.CollectStateProperties(defaultProperties, statePropertyIDs);
}

void RuntimeShader::RemoveUnsupportedSubShaders()
{
    // Goes backwards so that erasing an entry does not shift those still to be checked.
    for (size_t i = subShaders.size(); i-- > 0;)
    {
        if (subShaders[i]->RemoveUnsupportedPasses())
            continue;
        KOVEX_DELETE(subShaders[i], MemLabel::Shader);
        subShaders.erase(subShaders.begin() + static_cast<long>(i));
    }
}

void RuntimeShader::PostLoad()
{
    hasLitPasses = false;
    for (SubShader* subShader : subShaders)
    {
        subShader->PostLoad();
        hasLitPasses = hasLitPasses || subShader->hasLitPasses;
    }
    // A maximumLOD of -1 means the shader sets no limit and follows the global one.
    const int limit = maximumLOD == -1 ? GetGlobalMaximumLOD() : maximumLOD;
    auto eligible = [&](const SubShader* s) { return !s->passes.empty() && s->lod <= limit; };
    activeSubShader = -1;
    for (int p = 0; p < 5; ++p)
    {
        pathSubShaders[p] = -1;
        for (size_t i = 0; i < subShaders.size(); ++i)
        {
            if (!eligible(subShaders[i]))
                continue;
            // The first sub shader within the limit becomes active, whether or not it serves a
            // path.
            if (activeSubShader == -1)
                activeSubShader = static_cast<int>(i);
            if ((subShaders[i]->renderPathMask & (1u << p)) != 0)
            {
                pathSubShaders[p] = static_cast<int>(i);
                break;
            }
        }
        // A path is dropped if a lower-numbered path is served by an earlier sub shader. With path
        // 0 in sub shader 0 and path 2 in sub shader 1, path 2 becomes -1. Path 1 is never dropped
        // itself.
        if (p != 1 && pathSubShaders[p] != -1)
            for (int q = 0; q < p; ++q)
                if (pathSubShaders[q] != -1 && pathSubShaders[q] < pathSubShaders[p])
                {
                    pathSubShaders[p] = -1;
                    break;
                }
    }
    // With nothing eligible the first sub shader is used despite the limit. The index is 0 even
    // for an empty list, so check the count before using it.
    if (activeSubShader == -1)
        activeSubShader = 0;

    queue = 2000;
    ignoreProjector = false;
    disableBatching = 0;
    if (subShaders.empty())
        return;
    // These settings come from the active sub shader alone, so a change of the limit can change
    // them once PostLoad runs again.
    const ShaderTagMap& tags = subShaders[activeSubShader]->tags;
    ShaderTagMap::const_iterator found = tags.find(kShaderTagQueue);
    if (found != tags.end())
    {
        int parsed = 2000;
        if (ParseQueueName(GetShaderTagName(found->second), parsed))
            queue = parsed;
        else
            ReportUndefinedQueue(GetShaderTagName(found->second));
    }
    ignoreProjector = TagIsTrue(tags, kShaderTagIgnoreProjector);
    found = tags.find(GetShaderTagID("DisableBatching"));
    if (found != tags.end())
    {
        if (found->second == kShaderTagTrue)
            disableBatching = 1;
        else if (found->second == GetShaderTagID("LodFading"))
            disableBatching = 2;
    }
}

// With currentOnly just the active sub shader is asked; otherwise the first sub shader that has
// the tag answers. -1 means not found.
int32_t RuntimeShader::GetTag(int32_t tag, bool currentOnly) const
{
    if (currentOnly)
    {
        if (activeSubShader < 0 || activeSubShader >= GetSubShaderCount())
            return -1;
        ShaderTagMap::const_iterator found = subShaders[activeSubShader]->tags.find(tag);
        return found != subShaders[activeSubShader]->tags.end() ? found->second : -1;
    }
    for (const SubShader* subShader : subShaders)
    {
        ShaderTagMap::const_iterator found = subShader->tags.find(tag);
        if (found != subShader->tags.end())
            return found->second;
    }
    return -1;
}

int RuntimeShader::GetSubShaderQueue(int index) const
{
    const int own = subShaders[index]->queue;
    return own != -1 ? own : queue;
}

// Stores a block under the same key in every pass, so that ApplyPass finds it with that key.
// Passes that already hold the key are left alone, so changed property values need a new key.
void RuntimeShader::PrepareStateBlocks(uint32_t key, const ShaderPropertySheet* material,
                                       const ShaderPropertySheet* global)
{
    for (SubShader* subShader : subShaders)
        for (Pass* pass : subShader->passes)
            pass->state.GetStateBlock(key, material, global);
}
}
