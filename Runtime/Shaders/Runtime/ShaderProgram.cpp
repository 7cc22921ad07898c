/*
 * Creates, owns and picks the compiled variants of a shader stage. AddSubProgram stores a variant
 * whose GPU program may not exist yet. FindVariant scores the stored keyword sets against a
 * request, has EnsureGpuProgram build the winner and caches the choice. A winner that proves
 * unusable is marked broken and reported as retired, but stays stored until RemoveVariants deletes
 * it. Sub-programs and their keyword sets sit in parallel arrays, which must change together.
 */
#include "Runtime/Shaders/Runtime/ShaderProgram.h"

#include <climits>
#include <cstring>

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"

namespace Prismel
{
SubProgram::SubProgram(int programType, const uint8_t* source, size_t sourceSize, void* creationContext)
    : m_Parameters(KOVEX_NEW(GpuProgramParameters, MemLabel::GfxDevice)()), m_ProgramType(programType),
      m_Source(MemLabel::Shader), m_Name(GetCurrentShaderName()), m_CreationContext(creationContext)
{
    if (sourceSize > 0)
        m_Source.assign(source, source + sourceSize);
    if (IsGfxDevice())
        m_Parameters->SetRenderer(GetGfxDevice().GetRenderer());
}

SubProgram::~SubProgram()
{
    // Both go through the device so that its other work is ordered before them.
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device != nullptr)
    {
        if (m_GpuProgram != nullptr)
            device->DestroyGpuProgram(m_GpuProgram);
        device->DestroyGpuProgramParameters(m_Parameters);
    }
    else
    {
        KOVEX_DELETE(m_GpuProgram, MemLabel::GfxDevice);
        KOVEX_DELETE(m_Parameters, MemLabel::GfxDevice);
    }
}

void SubProgram::EnsureGpuProgram()
{
    // Does nothing once a program exists. Without a device the source stays in place, so a later
    // call can still build it.
    if (m_GpuProgram != nullptr || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // The device reads the text up to its terminator.
    std::string text(reinterpret_cast<const char*>(m_Source.data()), m_Source.size());
    CreatedGpuProgramData output;
    output.backEndWord = reinterpret_cast<intptr_t>(m_CreationContext);
    output.shaderName = m_Name.c_str();
    // On failure the pointer stays null and the source and name are kept, so another call tries
    // again.
    m_GpuProgram = device.CreateGpuProgram(m_ProgramType, text.c_str(), output);
    if (m_GpuProgram != nullptr)
        device.SetGpuProgramName(m_GpuProgram, m_Name.c_str());
    if (output.params != nullptr && output.params != m_Parameters)
    {
        // A device that reflects its programs keeps the parameters it made:
        // the sub-program takes them over instead of copying them, so that
        // the values written for a draw and the device's program read one
        // object that lives as long as the program.
        device.DestroyGpuProgramParameters(m_Parameters);
        m_Parameters = output.params;
        output.params = nullptr;
    }
    if (output.channels != nullptr)
        m_Channels = *output.channels;
    if (m_GpuProgram != nullptr)
    {
        // Swapping with an empty temporary frees the buffer at the end of this statement;
        // GetSource is empty from here on.
        dynamic_array<uint8_t>(MemLabel::Shader).swap(m_Source);
        m_Name.clear();
        m_Name.shrink_to_fit();
    }
}

namespace
{
// Also true when there is no device. Variants are then kept even though they have no usable GPU
// program.
bool IsNullRenderer()
{
    return !IsGfxDevice() || GetGfxDevice().GetRenderer() == kGfxRendererNull;
}

bool ContainsSet(const dynamic_array<ShaderKeywordSet>& sets, const ShaderKeywordSet& set)
{
    for (const ShaderKeywordSet& s : sets)
        if (s == set)
            return true;
    return false;
}
}

Program::Program(int expectedVariantCount, int stage)
    : m_SubPrograms(MemLabel::DynamicArray), m_VariantKeywords(MemLabel::DynamicArray), m_Stage(stage),
      m_Broken(MemLabel::DynamicArray)
{
    if (expectedVariantCount > 0)
    {
        m_SubPrograms.reserve(expectedVariantCount);
        m_VariantKeywords.reserve(expectedVariantCount);
    }
}

Program::~Program()
{
    for (SubProgram* subProgram : m_SubPrograms)
        DestroySubProgram(subProgram);
}

void Program::DestroySubProgram(SubProgram* subProgram)
{
    KOVEX_DELETE(subProgram, MemLabel::Shader);
}

// Takes ownership and may delete the sub-program before returning, so the caller must not use the
// pointer afterwards.
void Program::AddSubProgram(SubProgram* subProgram)
{
    m_Loaded = true;
    GpuProgram* gpu = subProgram->GetGpuProgram();
    // A null GPU program is accepted because it is normally created only when FindVariant first
    // picks the variant.
    if (gpu == nullptr || gpu->IsSupported() || IsNullRenderer())
    {
        m_SubPrograms.push_back(subProgram);
        m_VariantKeywords.push_back(subProgram->GetKeywords());
        UpdateShadowKeywordFlag();
        return;
    }
    m_Broken.push_back(subProgram->GetKeywords());
    DestroySubProgram(subProgram);
}

int Program::FindBestVariant(const ShaderKeywordSet& requested, const dynamic_array<ShaderKeywordSet>& candidates,
                             const dynamic_array<ShaderKeywordSet>& excluded)
{
    int best = -1;
    int bestScore = INT_MIN;
    for (size_t i = 0; i < candidates.size(); ++i)
    {
        const ShaderKeywordSet& candidate = candidates[i];
        if (ContainsSet(excluded, candidate))
            continue;
        int matched = 0;
        int extra = 0;
        for (int w = 0; w < 2; ++w)
        {
            matched += __builtin_popcountll(candidate.words[w] & requested.words[w]);
            extra += __builtin_popcountll(candidate.words[w] & ~requested.words[w]);
        }
        // One unrequested keyword outweighs up to 15 matches. For a request of {A, B}, candidate
        // {A} scores 1, the empty set 0 and {A, B, C} 2 - 16 = -14, so {A} wins.
        const int score = matched - 16 * extra;
        // The strict comparison keeps the earlier candidate on a tie.
        if (best < 0 || score > bestScore)
        {
            best = static_cast<int>(i);
            bestScore = score;
        }
    }
    return best;
}

SubProgram* Program::FindVariant(const ShaderKeywordSet& requested, ShaderKeywordSet& actual, int& status)
{
    status = kFindVariantOK;
    actual = requested;
    if (m_GpuProgramID == -1 && m_SubPrograms.empty())
        return nullptr;
    // A cached null counts as a hit: it records that no variant could be chosen, which saves
    // repeating the search.
    if (SubProgram** cached = m_Cache.Find(requested))
    {
        if (*cached != nullptr)
            actual = (*cached)->GetKeywords();
        return *cached;
    }
    const int index = FindBestVariant(requested, m_VariantKeywords, m_Broken);
    SubProgram* subProgram = index >= 0 ? m_SubPrograms[index] : nullptr;
    if (subProgram != nullptr)
    {
        actual = subProgram->GetKeywords();
        subProgram->EnsureGpuProgram();
        GpuProgram* gpu = subProgram->GetGpuProgram();
        if ((gpu == nullptr || !gpu->IsSupported()) && !IsNullRenderer())
        {
            MarkKeywordSetBroken(requested);
            MarkKeywordSetBroken(actual);
            m_Loaded = true;
            status = kFindVariantRetired;
        }
    }
    // A retired choice is returned but not cached, so the next request searches again and skips
    // the sets just marked broken.
    if (status != kFindVariantRetired)
        m_Cache.Set(requested, subProgram);
    return subProgram;
}

void Program::MarkKeywordSetBroken(const ShaderKeywordSet& set)
{
    if (!ContainsSet(m_Broken, set))
        m_Broken.push_back(set);
}

void Program::RemoveVariants(const dynamic_array<ShaderKeywordSet>& sets)
{
    // Cached pointers may refer to sub-programs deleted below, so the cache has to be emptied
    // first.
    m_Cache.Clear();
    for (const ShaderKeywordSet& set : sets)
    {
        for (size_t i = 0; i < m_SubPrograms.size();)
        {
            if (m_VariantKeywords[i] != set)
            {
                ++i;
                continue;
            }
            DestroySubProgram(m_SubPrograms[i]);
            // The last entry fills the gap and i stays put so that the moved entry is tested too.
            // Removing A from [A, B, C] gives [C, B], and C is checked next at index 0.
            m_SubPrograms[i] = m_SubPrograms.back();
            m_VariantKeywords[i] = m_VariantKeywords.back();
            m_SubPrograms.pop_back();
            m_VariantKeywords.pop_back();
        }
    }
}

void Program::UpdateShadowKeywordFlag()
{
    // Recomputed from every stored set: true if one of them has any of bits 6 to 8 of its first
    // word set.
    m_UsesShadowKeywords = false;
    for (const ShaderKeywordSet& set : m_VariantKeywords)
        if ((set.words[0] & 0x1C0u) != 0)
            m_UsesShadowKeywords = true;
}
}
