/*
 * Supplies the root render state, the rules for binding and merging channels and tags, and the
 * teardown of a parsed tree. Ownership runs downward from shader to sub-shaders, passes, pass
 * bodies, programs and sub-programs, each destructor deleting the level below. A pass without a
 * body only borrows its state, which its sub-shader frees.
 */
#include "Runtime/Shaders/Prismel/ParserStructures.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/Shaders/Prismel/ShaderErrors.h"

// Targets -1 and 12 to 27 take any source. Otherwise source 0 feeds only target 0, sources 1 and 2
// cross over to targets 2 and 1, and sources 3 to 7 feed any of 3 to 11: (1, 2) passes, (1, 1)
// fails. A null errors gives a silent test.
bool CheckChannelBinding(int sourceChannel, int target, ShaderErrors* errors)
{
    const bool valid = (sourceChannel == 0 && target == 0) || target == -1 || (target >= 12 && target <= 27) ||
                       (sourceChannel == 1 && target == 2) || (sourceChannel == 2 && target == 1) ||
                       (sourceChannel >= 3 && sourceChannel <= 7 && target >= 3 && target <= 11);
    if (!valid && errors != nullptr)
    {
        EngineString message = FormatString("Invalid channel binding (%d to %d)", sourceChannel, target);
        errors->AddShaderError(message.c_str(), 0, false);
    }
    return valid;
}

void BindChannelChecked(ChannelAssigns& assigns, int sourceChannel, int target, bool check, ShaderErrors* errors)
{
    if (check && !CheckChannelBinding(sourceChannel, target, errors))
        return;
    assigns.Bind(sourceChannel, target);
}

void MergeChannelAssigns(ChannelAssigns& assigns, const ChannelAssigns& other)
{
    for (int i = 0; i < kShaderVertexInputCount; ++i)
    {
        // -1 marks an input that other leaves unbound, so the binding assigns has there stays.
        const int channel = other.channels[i];
        if (channel != -1)
            assigns.Bind(channel, i);
    }
}

void MergeShaderTags(ShaderTagMap& dest, const ShaderTagMap& source)
{
    // insert leaves an existing key alone, so dest wins, unlike in the channel merge: {1:5} merged
    // with {1:7, 2:8} gives {1:5, 2:8}.
    for (const auto& entry : source)
        dest.insert(entry);
}

namespace Prismel
{
void InitRootShaderState(ParserShaderState& state)
{
    // The reset drops tags, channels and property names left from earlier use; the fields not set
    // below keep their member defaults.
    state = ParserShaderState();
    state.zTest = FloatOrProperty::Literal(4);
    state.zWrite = FloatOrProperty::Literal(1);
    state.cull = FloatOrProperty::Literal(2);
    state.srcBlend = FloatOrProperty::Literal(1);
    state.destBlend = FloatOrProperty::Literal(0);
    state.srcBlendAlpha = FloatOrProperty::Literal(1);
    state.destBlendAlpha = FloatOrProperty::Literal(0);
    state.colorMask = FloatOrProperty::Literal(15);
    state.fixedColor = ColorOrProperty::Literal(0, 0, 0, 1.1f);
    state.matDiffuse = state.matAmbient = state.matSpecular = state.matEmission = ColorOrProperty::Literal(0, 0, 0, 1);
    for (StencilFaceState* face : {&state.stencil, &state.stencilFront, &state.stencilBack})
        face->comp = FloatOrProperty::Literal(8);
    state.stencilReadMask = FloatOrProperty::Literal(255);
    state.stencilWriteMask = FloatOrProperty::Literal(255);
    // A valid name turns these into property references, so fog values are resolved at run time
    // and val stays 0.
    state.fogColor.name.Init("kovex_FogColor");
    state.fogColor.nameText = "kovex_FogColor";
    state.fogStart.name.Init("kovex_FogStart");
    state.fogEnd.name.Init("kovex_FogEnd");
    state.fogDensity.name.Init("kovex_FogDensity");
    state.fogMode = -1;
    state.gpuProgramID = -1;
}

ParserProgram::~ParserProgram()
{
    for (ParserSubProgram* subProgram : subPrograms)
        KOVEX_DELETE(subProgram, MemLabel::Shader);
}

ParserPassBody::~ParserPassBody()
{
    for (ParserProgram*& program : programs)
    {
        KOVEX_DELETE(program, MemLabel::Shader);
        program = nullptr;
    }
}

// body must not be null, and the pass takes ownership of it; m_State points inside it, so the two
// live equally long.
ParserPass::ParserPass(ParserPassBody* body) : ParserBasePass(kParserPassNormal), m_State(&body->ownState), m_Body(body)
{
}

ParserPass::ParserPass(const ParserShaderState* inherited)
    : ParserBasePass(kParserPassNormal), m_State(inherited), m_Body(nullptr)
{
}

ParserPass::~ParserPass()
{
    // m_State is not deleted, since it lies inside m_Body or belongs to the sub-shader.
    KOVEX_DELETE(m_Body, MemLabel::Shader);
}

const dynamic_array<ParserTextureStage>& ParserPass::TextureStages() const
{
    // One static empty array lets a pass without a body return a reference that outlives the call.
    static const dynamic_array<ParserTextureStage> none(MemLabel::Shader);
    return m_Body != nullptr ? m_Body->textureStages : none;
}

ParserSubShader::~ParserSubShader()
{
    // Passes go before the inherited states, because empty passes still point at them.
    for (ParserBasePass* pass : passes)
        KOVEX_DELETE(pass, MemLabel::Shader);
    for (ParserShaderState* state : inheritedStates)
        KOVEX_DELETE(state, MemLabel::Shader);
}

ParserShader::~ParserShader()
{
    for (ParserSubShader* subShader : subShaders)
        KOVEX_DELETE(subShader, MemLabel::Shader);
}
}
