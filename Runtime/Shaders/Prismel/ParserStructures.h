// What parsing a shader text produces: the shader with its properties,
// sub-shaders, passes (with the render state in force when each closed),
// texture stages and program blocks, fallback, dependencies and editor.
#pragma once

#include <cstdint>
#include <map>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/GfxDevice/Base/ShaderChannels.h"
#include "Runtime/Core/Memory/LabelAllocator.h"
#include "Runtime/GfxDevice/Base/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"

class ShaderErrors;

// A render-state value: a float literal, or a property reference (name set,
// value 0) resolved from the material's sheet at run time.
struct FloatOrProperty
{
    float val = 0.0f;
    FastPropertyName name;

    static FloatOrProperty Literal(float value)
    {
        FloatOrProperty result;
        result.val = value;
        return result;
    }
    bool IsProperty() const { return name.IsValid(); }
};

struct ColorOrProperty
{
    FloatOrProperty x, y, z, w;
    FastPropertyName name;
    EngineString nameText;

    static ColorOrProperty Literal(float r, float g, float b, float a)
    {
        ColorOrProperty c;
        c.x = FloatOrProperty::Literal(r);
        c.y = FloatOrProperty::Literal(g);
        c.z = FloatOrProperty::Literal(b);
        c.w = FloatOrProperty::Literal(a);
        return c;
    }
};

const int kShaderVertexInputCount = 28;

// Shader vertex inputs bound to mesh source channels (the device's record).
// With check, an invalid pair is reported and not bound.
void BindChannelChecked(ChannelAssigns& assigns, int sourceChannel, int target, bool check, ShaderErrors* errors);
// Takes every bound input of other, overriding this one's.
void MergeChannelAssigns(ChannelAssigns& assigns, const ChannelAssigns& other);

// Whether a source channel may feed a shader input; reports the pair when not.
bool CheckChannelBinding(int sourceChannel, int target, ShaderErrors* errors);

typedef std::map<int32_t, int32_t, std::less<int32_t>,
                 LabelAllocator<std::pair<const int32_t, int32_t>, MemLabel::Shader>>
    ShaderTagMap;

// Inserts the entries of source that dest does not have.
void MergeShaderTags(ShaderTagMap& dest, const ShaderTagMap& source);

namespace Prismel
{
struct StencilFaceState
{
    FloatOrProperty pass, fail, zFail, comp;
};

enum GpuProgramType : int
{
    kGpuProgramNone = 0,
    kGpuProgramVertex = 1,
    kGpuProgramFragment = 2,
    kGpuProgramGeometry = 3,
    kGpuProgramHull = 4,
    kGpuProgramDomain = 5,
    kGpuProgramSlotCount = 6,
};

struct ParserShaderState
{
    EngineString name;
    FloatOrProperty zTest, zWrite;
    int32_t alphaTest = 0;
    FloatOrProperty alphaTestRef, shininess, cull, offsetFactor, offsetUnits;
    uint8_t lighting = 0;
    FloatOrProperty alphaToMask;
    FloatOrProperty srcBlend, destBlend, srcBlendAlpha, destBlendAlpha;
    FloatOrProperty blendOp, blendOpAlpha;
    FloatOrProperty colorMask;
    ColorOrProperty fixedColor;
    ColorOrProperty matDiffuse, matAmbient, matSpecular, matEmission;
    uint8_t separateSpecular = 0;
    StencilFaceState stencil, stencilFront, stencilBack;
    FloatOrProperty stencilReadMask, stencilWriteMask, stencilRef;
    FloatOrProperty fogStart, fogEnd, fogDensity;
    ColorOrProperty fogColor;
    int32_t fogMode = -1;
    int32_t gpuProgramID = -1;
    int32_t colorMaterial = 0;
    ChannelAssigns channels;
    ShaderTagMap tags;
    int32_t lod = 0;
};

// The start-up values of the root state, with the fog parameter references.
void InitRootShaderState(ParserShaderState& state);

struct VectorParameter
{
    EngineString name;
    int32_t type = 0; // 0 float, 1 integer, 2 boolean, 3 half, 4 short
    int32_t index = 0;
    int32_t dimension = 0;
};

struct MatrixParameter
{
    EngineString name;
    int32_t type = 0;
    int32_t index = 0;
    int32_t rows = 0;
};

struct TextureParameter
{
    EngineString name;
    int32_t index = 0;
    int32_t samplerIndex = 0;
    int32_t dimension = 0;
};

struct BufferParameter
{
    EngineString name;
    int32_t index = 0;
};

struct ConstantBuffer
{
    EngineString name;
    dynamic_array<MatrixParameter> matrixParams{MemLabel::Shader};
    dynamic_array<VectorParameter> vectorParams{MemLabel::Shader};
    int32_t size = 0;
};

struct ConstantBufferBinding
{
    EngineString name;
    int32_t bindIndex = 0;
};

// One variant of a program: filled by the parser from a SUBPROGRAM block, or
// by the compiled sub-program record reader.
struct ParserSubProgram
{
    int32_t programType = 0;
    dynamic_array<uint8_t> source{MemLabel::Shader};
    int32_t gpuProgramIndex = -1;
    uint32_t programFlags = 0;
    ChannelAssigns channels;
    ShaderKeywordSet keywords;
    dynamic_array<VectorParameter> vectorParams{MemLabel::Shader};
    dynamic_array<MatrixParameter> matrixParams{MemLabel::Shader};
    dynamic_array<TextureParameter> textureParams{MemLabel::Shader};
    dynamic_array<BufferParameter> bufferParams{MemLabel::Shader};
    dynamic_array<ConstantBuffer> constantBuffers{MemLabel::Shader};
    dynamic_array<ConstantBufferBinding> constantBufferBindings{MemLabel::Shader};
};

struct ParserProgram
{
    dynamic_array<ParserSubProgram*> subPrograms{MemLabel::Shader};

    ParserProgram() = default;
    ParserProgram(const ParserProgram&) = delete;
    ParserProgram& operator=(const ParserProgram&) = delete;
    ~ParserProgram();
};

// A fixed-function texture combiner: scale in bits 24-31, first source in
// 16-23, operation in 8-15, second source in 0-7.
typedef uint32_t TextureCombiner;

struct ParserTextureStage
{
    FastPropertyName texture;
    TextureCombiner colorCombiner = 0x01010000u;
    TextureCombiner alphaCombiner = 0x01050004u;
    ColorOrProperty constantColor = ColorOrProperty::Literal(0, 0, 0, 0);
    uint8_t constantColorSet = 0;
    uint8_t lightmapMatrix = 0;
};

enum ParserPassKind : int32_t
{
    kParserPassNormal = 0,
    kParserPassUse = 1,
    kParserPassGrab = 2,
};

class ParserBasePass
{
public:
    explicit ParserBasePass(ParserPassKind kind) : m_Kind(kind) {}
    virtual ~ParserBasePass() = default;
    ParserPassKind GetKind() const { return m_Kind; }

private:
    ParserPassKind m_Kind;
};

// What a pass holds when it has any content: its own state, texture stages
// and programs.
struct ParserPassBody
{
    explicit ParserPassBody(const ParserShaderState& state) : ownState(state) {}
    ParserPassBody(const ParserPassBody&) = delete;
    ParserPassBody& operator=(const ParserPassBody&) = delete;
    ~ParserPassBody();

    ParserShaderState ownState;
    dynamic_array<ParserTextureStage> textureStages{MemLabel::Shader};
    ParserProgram* programs[kGpuProgramSlotCount] = {};
};

// An empty pass ("Pass { }") has no body: its state is the one it
// inherited, kept once by its sub-shader for a run of such passes, so that
// a text of empty passes costs a small multiple of its size.
class ParserPass : public ParserBasePass
{
public:
    // A pass of its own state, stages and programs.
    explicit ParserPass(ParserPassBody* body);
    // A pass with nothing of its own.
    explicit ParserPass(const ParserShaderState* inherited);
    ParserPass(const ParserPass&) = delete;
    ParserPass& operator=(const ParserPass&) = delete;
    ~ParserPass() override;

    const ParserShaderState& State() const { return *m_State; }
    const dynamic_array<ParserTextureStage>& TextureStages() const;
    ParserProgram* Program(int slot) const { return m_Body != nullptr ? m_Body->programs[slot] : nullptr; }

private:
    const ParserShaderState* m_State;
    ParserPassBody* m_Body;
};

class ParserUsePass : public ParserBasePass
{
public:
    ParserUsePass() : ParserBasePass(kParserPassUse) {}
    EngineString reference;
};

class ParserGrabPass : public ParserBasePass
{
public:
    ParserGrabPass() : ParserBasePass(kParserPassGrab) {}
    EngineString name;
    EngineString textureName;
    ShaderTagMap tags;
};

struct ParserSubShader
{
    dynamic_array<ParserBasePass*> passes{MemLabel::Shader};
    // The states its empty passes share, one per state the sub-shader had
    // when such passes followed.
    dynamic_array<ParserShaderState*> inheritedStates{MemLabel::Shader};
    ShaderTagMap tags;
    int32_t lod = 0;

    ParserSubShader() = default;
    ParserSubShader(const ParserSubShader&) = delete;
    ParserSubShader& operator=(const ParserSubShader&) = delete;
    ~ParserSubShader();
};

enum ParserPropertyKind : int32_t
{
    kParserPropColor = 0,
    kParserPropVector = 1,
    kParserPropFloat = 2,
    kParserPropRange = 3,
    kParserPropTexture = 4,
};

enum ParserPropertyFlags : uint32_t
{
    kPropFlagHideInInspector = 1u << 0,
    kPropFlagPerRendererData = 1u << 1,
    kPropFlagNoScaleOffset = 1u << 2,
    kPropFlagNormal = 1u << 3,
    kPropFlagHDR = 1u << 4,
    kPropFlagGamma = 1u << 5,
};

struct ParserProperty
{
    EngineString name;
    EngineString description;
    dynamic_array<EngineString> attributes{MemLabel::Shader};
    int32_t kind = 0;
    uint32_t flags = 0;
    float defaults[4] = {0, 0, 0, 0};
    EngineString textureDefault;
    int32_t textureDimension = 5;
};

struct ShaderDependency
{
    EngineString name;
    EngineString shaderName;
};

struct ParserShader
{
    dynamic_array<ParserProperty> properties{MemLabel::Shader};
    dynamic_array<ParserSubShader*> subShaders{MemLabel::Shader};
    EngineString name;
    EngineString customEditor;
    EngineString fallback;
    dynamic_array<ShaderDependency> dependencies{MemLabel::Shader};
    uint8_t fallbackOff = 0;

    ParserShader() = default;
    ParserShader(const ParserShader&) = delete;
    ParserShader& operator=(const ParserShader&) = delete;
    ~ParserShader();
};
}
