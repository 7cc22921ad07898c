// One stage of one pass: the compiled variants of that stage, one per
// keyword combination it was compiled for, the best-fit choice of a variant
// for the active keywords with a cache of earlier choices, and the
// retirement of variants whose GPU program turns out unusable.
#pragma once

#include <cstdint>
#include <string>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Pools/ThreadSharedObject.h"
#include "Runtime/GfxDevice/Base/ShaderChannels.h"
#include "Runtime/Shaders/ShaderKeywordSetMap.h"
#include "Runtime/Shaders/ShaderKeywords.h"

class GpuProgram;
class GpuProgramParameters;

namespace Prismel
{
// One compiled variant. It owns its parameters and GPU program through raw pointers, so copying is
// disabled to keep them from being destroyed twice.
class SubProgram
{
public:
    SubProgram(int programType, const uint8_t* source, size_t sourceSize, void* creationContext);
    ~SubProgram();
    SubProgram(const SubProgram&) = delete;
    SubProgram& operator=(const SubProgram&) = delete;

    // Creates the GPU program on first need; the source and name go once it
    // exists.
    void EnsureGpuProgram();

    GpuProgramParameters& GetParameters() { return *m_Parameters; }
    const GpuProgramParameters& GetParameters() const { return *m_Parameters; }
    ChannelAssigns& GetChannels() { return m_Channels; }
    const ChannelAssigns& GetChannels() const { return m_Channels; }
    // Null until EnsureGpuProgram has succeeded.
    GpuProgram* GetGpuProgram() const { return m_GpuProgram; }
    const ShaderKeywordSet& GetKeywords() const { return m_Keywords; }
    // Call this before Program::AddSubProgram, which copies the set for its searches; a later
    // change does not reach that copy.
    void SetKeywords(const ShaderKeywordSet& keywords) { m_Keywords = keywords; }
    int GetProgramType() const { return m_ProgramType; }
    const dynamic_array<uint8_t>& GetSource() const { return m_Source; }

private:
    // Never null after construction, but EnsureGpuProgram may replace the object, so a reference
    // from GetParameters should not be held across that call.
    GpuProgramParameters* m_Parameters;
    ChannelAssigns m_Channels;
    GpuProgram* m_GpuProgram = nullptr;
    ShaderKeywordSet m_Keywords;
    int32_t m_ProgramType;
    dynamic_array<uint8_t> m_Source;
    std::string m_Name;
    // Only stored here and passed to the device when the program is created; the destructor does
    // not free it.
    void* m_CreationContext;
};

enum FindVariantStatus : int
{
    kFindVariantOK = 0,
    // The returned sub-program is not null, but its GPU program is missing or unsupported and its
    // keywords are now marked broken.
    kFindVariantRetired = 2,
};

class Program : public ThreadSharedObject
{
public:
    Program(int expectedVariantCount, int stage);
    ~Program() override;

    void AddSubProgram(SubProgram* subProgram);
    // Sets actual to the keywords of the variant found, or to the requested set if there is none.
    // Check status before using the result, since a retired variant is returned as well.
    SubProgram* FindVariant(const ShaderKeywordSet& requested, ShaderKeywordSet& actual, int& status);
    static int FindBestVariant(const ShaderKeywordSet& requested, const dynamic_array<ShaderKeywordSet>& candidates,
                               const dynamic_array<ShaderKeywordSet>& excluded);
    void MarkKeywordSetBroken(const ShaderKeywordSet& set);
    void RemoveVariants(const dynamic_array<ShaderKeywordSet>& sets);
    // False when every added variant was rejected: loading is then recorded, but nothing was
    // stored.
    bool IsValid() const { return m_Loaded && !m_SubPrograms.empty(); }
    void UpdateShadowKeywordFlag();
    void Release() { ThreadSharedObject::Release(MemLabel::Shader); }

    int GetSubProgramCount() const { return static_cast<int>(m_SubPrograms.size()); }
    // The index is not checked, and RemoveVariants reorders the entries, so indices do not survive
    // it.
    SubProgram* GetSubProgram(int index) const { return m_SubPrograms[index]; }
    const dynamic_array<ShaderKeywordSet>& GetBrokenKeywordSets() const { return m_Broken; }
    int GetGpuProgramID() const { return m_GpuProgramID; }
    void SetGpuProgramID(int id) { m_GpuProgramID = id; }
    int GetStage() const { return m_Stage; }
    bool UsesShadowKeywords() const { return m_UsesShadowKeywords; }
    size_t GetCacheSize() const { return m_Cache.Size(); }

private:
    static void DestroySubProgram(SubProgram* subProgram);

    dynamic_array<SubProgram*> m_SubPrograms;
    // Entry i holds the keywords of m_SubPrograms[i].
    dynamic_array<ShaderKeywordSet> m_VariantKeywords;
    // Keyed by the requested set, not the variant's own. The pointers are not owned.
    ShaderKeywordSetMap<SubProgram*> m_Cache;
    int32_t m_GpuProgramID = -1;
    int32_t m_Stage;
    // Keyword sets that FindVariant passes over when it chooses a variant.
    dynamic_array<ShaderKeywordSet> m_Broken;
    bool m_Loaded = false;
    bool m_UsesShadowKeywords = false;
};
}
