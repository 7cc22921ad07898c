// A shader at run time: sub-shaders of passes with tags and a level of
// detail, the render queue and shader-level tags, fallback and dependency
// resolution, removal of what the device cannot run, and pass application
// (variant choice, programs and render states handed to the device).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/Shaders/CurrentShaderName.h"
#include "Runtime/GfxDevice/Base/FastPropertyName.h"
#include "Runtime/Shaders/Prismel/ParserStructures.h"
#include "Runtime/Shaders/Runtime/ShaderProgram.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

class Shader;
class ShaderErrors;

// What applying a pass needs besides the material.
struct ShaderPassContext
{
    explicit ShaderPassContext(MemLabel label = MemLabel::Shader) : properties(label) {}
    // Copies the leading word, keywords and sheet; keeps this apply-stencil flag.
    void CopyFrom(const ShaderPassContext& other);

    int32_t leading = 0;
    ShaderKeywordSet keywords;
    ShaderPropertySheet properties;
    int32_t applyStencil = 1;
};

// The process-wide context the render loops copy.
ShaderPassContext& GetDefaultPassContext();
void CreateDefaultPassContext();
void DestroyDefaultPassContext();

// INT_MAX until set.
int GetGlobalMaximumLOD();
void SetGlobalMaximumLODValue(int lod);
void InitGlobalMaximumLOD();
void ResetShaderGlobals();

bool ParseQueueName(const char* text, int& queue);
// Index into the light-mode list, or -1 when the text names none.
int FindLightMode(const char* text);
int GetLightModeRenderPath(int lightMode);

namespace Prismel
{
enum PassKind : int32_t
{
    kPassNormal = 0,
    kPassUsePlaceholder = 1,
    kPassGrab = 2,
};

// The blend values in the order the state block reads them.
enum BlendValue : int
{
    kBlendSrc = 0,
    kBlendDst,
    kBlendSrcAlpha,
    kBlendDstAlpha,
    kBlendOp,
    kBlendOpAlpha,
    kBlendColorMask,
    kBlendAlphaToMask,
    kBlendValueCount,
};

// A stencil group: compare, pass, fail, depth-fail.
struct StencilGroup
{
    FloatOrProperty values[4] = {FloatOrProperty::Literal(8), FloatOrProperty::Literal(0), FloatOrProperty::Literal(0),
                                 FloatOrProperty::Literal(0)};
    bool IsUnset() const;
};

struct PassStateBlock
{
    uint32_t key = 0;
    DeviceBlendState* blend = nullptr;
    DeviceDepthState* depth = nullptr;
    DeviceRasterState* raster = nullptr;
    DeviceStencilState* stencil = nullptr;
};

class Pass;

class PassState
{
public:
    PassState();
    ~PassState();
    PassState(const PassState&) = delete;
    PassState& operator=(const PassState&) = delete;

    void SetProgram(int stage, Program* program);
    void RemoveBrokenVariants();
    // The six sub-programs for the context's keywords; substitutes the error
    // shader's when a stage cannot run. Returns whether it substituted.
    bool ResolvePrograms(Shader* shader, const ShaderPassContext& context, SubProgram* out[kGpuProgramSlotCount]);
    void GetStateBlock(uint32_t key, const ShaderPropertySheet* material, const ShaderPropertySheet* global);
    const PassStateBlock* FindStateBlock(uint32_t key) const;
    void CollectStateProperties(const ShaderPropertySheet* shaderDefaults, dynamic_array<FastPropertyName>& shaderList);
    bool IsBlendSupported() const;

    Program* programs[kGpuProgramSlotCount] = {};
    FloatOrProperty blend[kBlendValueCount];
    FloatOrProperty depthWrite, depthCompare;
    FloatOrProperty cull, offsetFactor, offsetUnits;
    FloatOrProperty stencilReadMask = FloatOrProperty::Literal(255);
    FloatOrProperty stencilWriteMask = FloatOrProperty::Literal(255);
    StencilGroup stencilBoth, stencilFront, stencilBack;
    FloatOrProperty stencilRef = FloatOrProperty::Literal(0);
    dynamic_array<FastPropertyName> stateProperties;
    bool usesUndeclaredProperties = false;
    dynamic_array<ShaderKeywordSet> brokenKeywordSets;
    bool invalid = false;
    dynamic_array<PassStateBlock> stateBlocks;
    // Every property the state and programs refer to, sorted by identifier.
    std::vector<int32_t> referencedNames;
};

class Pass
{
public:
    explicit Pass(PassKind passKind) : kind(passKind) {}
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    void AddRef() { ++refCount; }
    void Release();
    int GetRefCount() const { return refCount; }

    // The vertex stage's channel assigns of what was bound, or null.
    const ChannelAssigns* ApplyPass(uint32_t stateKey, const ShaderPropertySheet* material, ShaderPassContext& context,
                                    Shader* shader, int passIndex);
    bool IsSupported();
    void DetermineLightMode();
    bool HasTag(int32_t tag) const { return tags.find(tag) != tags.end(); }
    int32_t GetTag(int32_t tag) const;

    PassKind kind;
    int32_t refCount = 1;
    std::string name;
    ShaderTagMap tags;
    int32_t lightMode = 0;
    // A disabled pass is left out by the skybox draws.
    bool disabled = false;
    bool requiresSoftVegetation = false;
    FastPropertyName grabTextureName;
    PassState state;

private:
    ~Pass() = default;
    const ChannelAssigns* ApplyProgramAndStates(uint32_t stateKey, const ShaderPropertySheet* material,
                                                ShaderPassContext& context, Shader* shader);
};

uint32_t ComputeStateValueHash(const PassState& state, const ShaderPropertySheet* material,
                               const ShaderPropertySheet* global);
uint32_t ComputeProgramValueHash(Pass& pass, const ShaderKeywordSet& keywords, const ShaderPropertySheet* material,
                                 const ShaderPassContext& context);

class SubShader
{
public:
    SubShader() = default;
    ~SubShader();
    SubShader(const SubShader&) = delete;
    SubShader& operator=(const SubShader&) = delete;

    void AddPass(Pass* pass); // takes the caller's reference
    void PostLoad();
    bool RemoveUnsupportedPasses();
    int FindShadowCasterPass() const;
    void Copy(const SubShader& source);
    void AddPassesNamed(const SubShader& source, const char* name);

    int GetPassCount() const { return static_cast<int>(passes.size()); }
    Pass* GetPass(int index) const { return passes[index]; }

    std::vector<Pass*> passes;
    ShaderTagMap tags;
    int32_t lod = 0;
    uint32_t renderPathMask = 0;
    bool hasForwardAdd = false;
    bool forwardAddShadows = false;
    bool hasLitPasses = false;
    bool castsShadows = true;
    int32_t shadowCasterPass = -1;
    int32_t queue = -1;
};

// Finds a shader by name for fallbacks, dependencies and UsePass.
typedef Shader* (*ShaderLookupFunc)(const char* name, void* context);

class RuntimeShader
{
public:
    RuntimeShader();
    ~RuntimeShader();
    RuntimeShader(const RuntimeShader&) = delete;
    RuntimeShader& operator=(const RuntimeShader&) = delete;

    void ResolveFallback(ShaderLookupFunc lookup, void* context);
    void ResolveDependencies(ShaderLookupFunc lookup, void* context);
    void RemoveUnsupportedSubShaders();
    void PostLoad();
    int32_t GetTag(int32_t tag, bool currentOnly) const;
    int GetSubShaderQueue(int index) const;
    void PrepareStateBlocks(uint32_t key, const ShaderPropertySheet* material, const ShaderPropertySheet* global);

    int GetSubShaderCount() const { return static_cast<int>(subShaders.size()); }
    SubShader& GetSubShader(int index) const { return *subShaders[index]; }
    SubShader& GetActiveSubShader() const { return *subShaders[activeSubShader]; }
    ShaderPropertySheet& GetDefaultProperties() { return *defaultProperties; }
    const ShaderPropertySheet& GetDefaultProperties() const { return *defaultProperties; }

    std::vector<SubShader*> subShaders;
    int32_t pathSubShaders[5] = {-1, -1, -1, -1, -1};
    int32_t activeSubShader = 0;
    int32_t queue = 2000;
    int32_t maximumLOD = -1;
    bool ignoreProjector = false;
    int32_t disableBatching = 0;
    bool hasLitPasses = false;
    // A flag byte of the parsed description: while it is clear, a skybox
    // material of six passes is drawn face by face.
    uint8_t descriptionFlag = 0;
    dynamic_array<FastPropertyName> statePropertyIDs;
    ShaderPropertySheet* defaultProperties;
    std::string customEditorName;
    std::string fallbackName;
    std::vector<std::pair<std::string, std::string>> dependencies;
};
}
