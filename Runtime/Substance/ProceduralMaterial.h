// A material whose textures the procedural texture kit generates from a
// package and a set of named inputs (class 185). It owns its output
// textures (ProceduralTexture), the input values, the loading behaviour and
// the data block the substance system snapshots, links and generates on
// its processing thread; everything here runs on the main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Substance/ProceduralMaterialData.h"

struct SubstanceHandle;
class SubstanceArchive;

class ProceduralMaterial : public Kovex::Material
{
public:
    static constexpr int kClassID = 185;
    static constexpr int kBaseClassID = Kovex::Material::kClassID;
    explicit ProceduralMaterial(MemLabel label);
    ~ProceduralMaterial() override;
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "ProceduralMaterial"; }
    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void AwakeAfterLoadThreaded() override {}

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Allocated under the label, given a runtime ID, reset and woken with
    // the mode (4 when cloning).
    static ProceduralMaterial* Create(int mode, MemLabel label);
    // A copy sharing the textures until its first generation clones them;
    // the copy of an animated material is animated too.
    ProceduralMaterial* Clone();

    void SetInputValue(const char* name, const float value[4], int32_t texture = 0);
    void UpdateAnimation(float time);
    void RequestGeneration();
    void RebuildTextures();
    void RebindTextures();
    void ResolveAlphaSources();
    void ReleaseLinkedData();
    SubstanceHandle* GetSubstanceHandle() const;
    void ApplySnapshot(const ProceduralMaterialData& snapshot);
    // Every procedural material: wait, unload the generated textures,
    // regenerate (or reload baked data), wait again.
    static void ReloadAll(bool unloadTextures, bool regenerate);

    ProceduralMaterialData& GetData() { return m_Data; }
    const ProceduralMaterialData& GetData() const { return m_Data; }
    int32_t GetPendingGenerationCount() const { return m_PendingGenerations; }
    void DecrementPendingGenerations() { --m_PendingGenerations; }

    void SetPackage(SubstanceArchive* package);
    int32_t GetPackageInstanceID() const { return m_SubstancePackage; }
    void SetTextures(const std::vector<int32_t>& textures) { m_Textures = textures; }
    const std::vector<int32_t>& GetTextures() const { return m_Textures; }
    void SetAnimationUpdateRate(int32_t milliseconds) { m_AnimationUpdateRate = milliseconds; }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    void SetSize(int32_t width, int32_t height)
    {
        m_Width = width;
        m_Height = height;
    }
    bool GetGenerateMipmaps() const { return m_GenerateMipmaps; }
    void SetGenerateMipmaps(bool generate) { m_GenerateMipmaps = generate; }
    bool IsReadable() const { return m_Data.HasFlag(kProceduralReadable); }
    SubstanceInput* FindInput(const char* name);

private:
    int32_t m_PendingGenerations = 0;
    int32_t m_SubstancePackage = 0;
    int32_t m_Width = 9, m_Height = 9;
    bool m_GenerateMipmaps = true;
    std::vector<int32_t> m_Textures;
    ProceduralMaterialData m_Data;
    int32_t m_AnimationUpdateRate = 42;
    float m_LastAnimationTime = 0;
};
