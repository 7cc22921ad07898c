// The shader asset: Prismel text with the compressed block of compiled
// sub-programs it refers to, parsed into a runtime shader. A shader that
// cannot run points at the error shader's runtime shader. The class also
// keeps the error and clear shaders, the global maximum level of detail and
// the two lists through which pass application asks for a shader to be
// trimmed or switched to the error shader at a safe point of the frame.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"

class Shader : public NamedObject
{
public:
    static constexpr int kClassID = kClassShader;
    Shader(MemLabel label, ObjectCreationMode mode);
    explicit Shader(MemLabel label) : Shader(label, kCreateObjectDefault) {}
    ~Shader() override;
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "Shader"; }
    const char* GetName() const override { return m_DeclaredName.c_str(); }
    const char* GetDeclaredName() const { return m_DeclaredName.c_str(); }
    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void AwakeAfterLoadThreaded() override;

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    bool SetScript(const char* text);
    const EngineString& GetScript() const { return m_Script; }
    void ParseIfNeeded();
    void Parse();
    void PostLoadRuntimeShader();
    bool NeedsParse() const { return m_NeedsParse; }

    bool IsSupported() const { return m_RuntimeShader != GetDefaultRuntimeShader(); }
    Prismel::RuntimeShader* GetRuntimeShader() const { return m_RuntimeShader; }
    int GetActiveSubShaderIndex() const { return m_RuntimeShader != nullptr ? m_RuntimeShader->activeSubShader : 0; }
    Prismel::Pass* GetShadowCasterPass(int subShaderIndex, int& passIndex) const;
    Prismel::Pass* GetShadowCasterPass() const { return m_ShadowCasterPass; }
    int GetSubShaderWithTagValue(int32_t tag, int32_t value) const;
    bool IsBatchingDisabled(float lodFade) const;
    // The compiled record of sub-program index in the decoded block; false
    // when the index, or the record's place, lies outside the block.
    bool GetSubProgramData(uint32_t index, const uint8_t*& data, uint32_t& size) const;

    // The decoded sub-program block and what the asset stores of it.
    void SetCompiledBlob(const dynamic_array<uint8_t>& compressed, uint32_t decompressedSize);
    const dynamic_array<uint8_t>& GetDecodedBlob() const { return m_SubProgramBlob; }
    std::vector<PPtr<Shader>>& GetDependencies() { return m_Dependencies; }
    bool IsBaked() const { return m_ShaderIsBaked; }
    void SetBaked(bool baked) { m_ShaderIsBaked = baked; }

    static Shader* GetErrorShader();
    static Shader* GetClearShader();
    static Prismel::RuntimeShader* GetDefaultRuntimeShader();
    static Prismel::Pass* FindShadowCasterPass(const Prismel::RuntimeShader* shader, int& index);
    static void SetGlobalMaximumLOD(int lod);
    static int GetGlobalMaximumLOD();
    static void ScheduleDefaultFallback(Shader* shader);
    static void ScheduleUnsupportedRemoval(Shader* shader);
    static void ProcessScheduled();
    static void ReleaseDefaultShader();
    static void CleanupClass();

private:
    void DestroyOwnRuntimeShader();
    void DecodeBlob();
    void ReportUndecodableBlob();

    EngineString m_Script;
    EngineString m_PathName;
    Prismel::RuntimeShader* m_RuntimeShader = nullptr;
    Prismel::Pass* m_ShadowCasterPass = nullptr;
    int32_t m_ShadowCasterIndex = 0;
    EngineString m_DeclaredName;
    dynamic_array<uint8_t> m_SubProgramBlob;
    // What was read, kept so that writing the asset keeps its programs.
    dynamic_array<uint8_t> m_CompressedBlob;
    uint32_t m_DecompressedSize = 0;
    std::vector<PPtr<Shader>> m_Dependencies;
    bool m_ShaderIsBaked = false;
    bool m_NeedsParse = false;
};

// Registers the shader classes' factories with the object model.
void RegisterShaderClassFactories();
