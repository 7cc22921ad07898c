// The player-wide graphics settings (class 30, global manager slot 6): the
// shaders the built-in render paths draw with, the shaders kept with a
// build, the variant collections warmed up when graphics start, and the
// screen-space shadows switch. The render loops read it when they need it.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Objects/GameManager.h"
#include "Runtime/Camera/RenderLoops/ShaderVariantCollection.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Shaders/Runtime/Shader.h"

namespace Kovex
{
class Material;
}

struct BuiltinShaderSettings
{
    PPtr<Shader> m_Shader;
    int32_t m_Mode = 1; // 0 switches the feature off

    static const char* GetTypeString() { return "BuiltinShaderSettings"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Mode, "m_Mode");
        transfer.Transfer(m_Shader, "m_Shader");
    }
};

struct PlatformShaderSettings
{
    bool useScreenSpaceShadows = false;

    static const char* GetTypeString() { return "PlatformShaderSettings"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(useScreenSpaceShadows, "useScreenSpaceShadows");
        transfer.Align();
    }
};

enum BuiltinShaderKind : int
{
    kBuiltinShaderDeferred = 0,
    kBuiltinShaderDeferredReflections = 1,
    kBuiltinShaderLegacyDeferred = 2,
};

class GraphicsSettings final : public GlobalGameManager
{
public:
    static constexpr int kClassID = 30;
    explicit GraphicsSettings(MemLabel label);
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "GraphicsSettings"; }
    void AwakeAfterLoad(int) override {}
    void ResetToContextDefaults() override;

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void WarmUpPreloadedShaders();

    BuiltinShaderSettings m_Deferred;
    BuiltinShaderSettings m_DeferredReflections;
    BuiltinShaderSettings m_LegacyDeferred;
    std::vector<PPtr<Shader>> m_AlwaysIncludedShaders;
    std::vector<PPtr<ShaderVariantCollection>> m_PreloadedShaders;
    PlatformShaderSettings m_ShaderSettings;
};

// The manager the global-managers file created; null when it made none.
GraphicsSettings* GetGraphicsSettingsPtr();
GraphicsSettings& GetGraphicsSettings();
// Kinds other than 1 and 2 give the deferred-lighting record.
BuiltinShaderSettings& GetBuiltinShaderSettings(GraphicsSettings& settings, int kind);
// Makes or retargets the material a render path keeps for a built-in
// shader; the slot keeps what it held when the shader is missing or has
// fewer passes than the path needs.
void SetupBuiltinShaderMaterial(const BuiltinShaderSettings& settings, Kovex::Material*& slot, int minimumPassCount);
// Screen-space shadows are on when the settings exist and ask for them.
bool UseScreenSpaceShadows();

class StreamWriteTransfer;
class StreamReadTransfer;
class PPtrRemapTransfer;
class TypeTreeTransfer;
class StreamReadSwappedTransfer;
class SafeReadTransfer;
extern template void GraphicsSettings::Transfer<StreamWriteTransfer>(StreamWriteTransfer&);
extern template void GraphicsSettings::Transfer<StreamReadTransfer>(StreamReadTransfer&);
extern template void GraphicsSettings::Transfer<PPtrRemapTransfer>(PPtrRemapTransfer&);
extern template void GraphicsSettings::Transfer<TypeTreeTransfer>(TypeTreeTransfer&);
extern template void GraphicsSettings::Transfer<StreamReadSwappedTransfer>(StreamReadSwappedTransfer&);
extern template void GraphicsSettings::Transfer<SafeReadTransfer>(SafeReadTransfer&);
