// The render-state commands of passes and blocks: culling, depth, blending,
// channels bindings, the fixed-function material, fog and stencil blocks.
#include "Runtime/Shaders/Prismel/PrismelParserSteps.h"

#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/GfxDevice/Base/ShaderChannels.h"

namespace Prismel
{
bool Parser::ParseStateCommands()
{
    for (;;)
    {
        ParserShaderState& state = Top();
        switch (Peek())
        {
        case kTokLod:
        {
            Take();
            float lod;
            PARSE(ParseNumber(lod));
            state.lod = FloatToInt(lod);
            break;
        }
        case kTokName:
        {
            Take();
            TokenValue name;
            PARSE(ExpectValue(kTokString, name));
            state.name = UpperCase(name.text);
            break;
        }
        case kTokTags:
        {
            Take();
            ShaderTagMap tags;
            PARSE(ParseTagBlock(tags));
            MergeShaderTags(state.tags, tags);
            break;
        }
        case kTokBindChannels:
            PARSE(ParseBindChannels(state));
            break;
        case kTokMaterial:
            PARSE(ParseMaterialBlock());
            break;
        case kTokFog:
            PARSE(ParseFogBlock());
            break;
        case kTokStencil:
            PARSE(ParseStencilBlock());
            break;
        case kTokColor:
            Take();
            PARSE(ParseColorArg(state.fixedColor));
            break;
        case kTokLighting:
            Take();
            PARSE(ParseOnOff(state.lighting));
            break;
        case kTokSeparateSpecular:
            Take();
            PARSE(ParseOnOff(state.separateSpecular));
            break;
        case kTokAlphaToMask:
            Take();
            PARSE(ParseToggle(state.alphaToMask));
            break;
        case kTokZTest:
            Take();
            if (Accept(kTokOn))
                state.zTest = FloatOrProperty::Literal(4);
            else if (Accept(kTokOff))
                state.zTest = FloatOrProperty::Literal(0);
            else
                PARSE(ParseClassArg(kTokCompareFunc, state.zTest));
            break;
        case kTokZWrite:
            Take();
            PARSE(ParseToggle(state.zWrite));
            break;
        case kTokColorMaterial:
        {
            Take();
            TokenValue mode;
            PARSE(ExpectValue(kTokColorMaterialMode, mode));
            state.colorMaterial = mode.number;
            break;
        }
        case kTokColorMask:
            Take();
            if (Accept(kTokOff))
                state.colorMask = FloatOrProperty::Literal(0);
            else
                PARSE(ParseClassArg(kTokColorMaskValue, state.colorMask));
            break;
        case kTokAlphaTest:
            PARSE(ParseAlphaTest(state));
            break;
        case kTokCull:
            Take();
            if (Accept(kTokOff))
                state.cull = FloatOrProperty::Literal(0);
            else
                PARSE(ParseClassArg(kTokCullMode, state.cull));
            break;
        case kTokBlend:
            PARSE(ParseBlend(state));
            break;
        case kTokBlendOp:
            PARSE(ParseBlendOp(state));
            break;
        case kTokOffset:
            PARSE(ParseOffset(state));
            break;
        case kTokGpuProgramID:
        {
            Take();
            float id;
            PARSE(ParseNumber(id));
            state.gpuProgramID = FloatToInt(id);
            break;
        }
        case kTokProgram:
            PARSE(ParseProgramBlock());
            break;
        default:
            return true;
        }
    }
}

bool Parser::ParseAlphaTest(ParserShaderState& state)
{
    Take();
    if (Accept(kTokOff))
        state.alphaTest = 0;
    else if (Accept(kTokOn))
    {
        PARSE(ParseValue(state.alphaTestRef));
        state.alphaTest = 4;
    }
    else
    {
        FloatOrProperty compare;
        PARSE(ParseClassArg(kTokCompareFunc, compare));
        PARSE(ParseValue(state.alphaTestRef));
        state.alphaTest = FloatToInt(compare.val);
    }
    return true;
}

bool Parser::ParseBlendOp(ParserShaderState& state)
{
    Take();
    FloatOrProperty color, alpha;
    PARSE(ParseClassArg(kTokBlendOpValue, color));
    alpha = color;
    if (Accept(','))
        PARSE(ParseClassArg(kTokBlendOpValue, alpha));
    state.blendOp = color;
    state.blendOpAlpha = alpha;
    return true;
}

bool Parser::ParseOffset(ParserShaderState& state)
{
    Take();
    FloatOrProperty factor, units;
    PARSE(ParseValue(factor));
    PARSE(Expect(','));
    PARSE(ParseValue(units));
    state.offsetFactor = factor;
    state.offsetUnits = units;
    return true;
}

bool Parser::ParseBlend(ParserShaderState& state)
{
    Take();
    if (Accept(kTokOff))
    {
        state.srcBlend = state.srcBlendAlpha = FloatOrProperty::Literal(1);
        state.destBlend = state.destBlendAlpha = FloatOrProperty::Literal(0);
        return true;
    }
    FloatOrProperty src, dst;
    PARSE(ParseClassArg(kTokBlendFactor, src));
    PARSE(ParseClassArg(kTokBlendFactor, dst));
    FloatOrProperty srcAlpha = src, dstAlpha = dst;
    if (Accept(','))
    {
        PARSE(ParseClassArg(kTokBlendFactor, srcAlpha));
        PARSE(ParseClassArg(kTokBlendFactor, dstAlpha));
    }
    state.srcBlend = src;
    state.destBlend = dst;
    state.srcBlendAlpha = srcAlpha;
    state.destBlendAlpha = dstAlpha;
    return true;
}

bool Parser::ParseBindChannels(ParserShaderState& state)
{
    Take();
    PARSE(Expect('{'));
    ChannelAssigns binds;
    while (Accept(kTokBind))
    {
        TokenValue name, channel;
        PARSE(ExpectValue(kTokString, name));
        PARSE(Expect(','));
        PARSE(ExpectValue(kTokChannel, channel));
        BindChannelChecked(binds, GetShaderChannelFromName(Text(name.text)), channel.number, true, &m_Errors);
    }
    PARSE(Expect('}'));
    MergeChannelAssigns(state.channels, binds);
    return true;
}

bool Parser::ParseMaterialBlock()
{
    Take();
    PARSE(Expect('{'));
    PARSE(PushState());
    for (bool more = true; more;)
    {
        ParserShaderState& block = Top();
        switch (Peek())
        {
        case kTokAmbient:
            Take();
            PARSE(ParseColorArg(block.matAmbient));
            break;
        case kTokDiffuse:
            Take();
            PARSE(ParseColorArg(block.matDiffuse));
            break;
        case kTokSpecular:
            Take();
            PARSE(ParseColorArg(block.matSpecular));
            break;
        case kTokEmission:
            Take();
            PARSE(ParseColorArg(block.matEmission));
            break;
        case kTokShininess:
            Take();
            PARSE(ParseValue(block.shininess));
            break;
        default:
            more = false;
            break;
        }
    }
    PARSE(Expect('}'));
    const ParserShaderState& block = Top();
    ParserShaderState& outer = *m_Stack[m_Stack.size() - 2];
    outer.matAmbient = block.matAmbient;
    outer.matDiffuse = block.matDiffuse;
    outer.matSpecular = block.matSpecular;
    outer.matEmission = block.matEmission;
    outer.shininess = block.shininess;
    PopState();
    return true;
}

bool Parser::ParseFogBlock()
{
    Take();
    PARSE(Expect('{'));
    PARSE(PushState());
    for (bool more = true; more;)
    {
        ParserShaderState& block = Top();
        switch (Peek())
        {
        case kTokColor:
            Take();
            PARSE(ParseColorArg(block.fogColor));
            break;
        case kTokMode:
        {
            Take();
            TokenValue mode;
            PARSE(ExpectValue(kTokFogMode, mode));
            block.fogMode = mode.number;
            break;
        }
        case kTokDensity:
            Take();
            PARSE(ParseValue(block.fogDensity));
            break;
        case kTokRange:
        {
            Take();
            FloatOrProperty start, end;
            PARSE(ParseValue(start));
            PARSE(Expect(','));
            PARSE(ParseValue(end));
            block.fogStart = start;
            block.fogEnd = end;
            break;
        }
        default:
            more = false;
            break;
        }
    }
    PARSE(Expect('}'));
    const ParserShaderState& block = Top();
    ParserShaderState& outer = *m_Stack[m_Stack.size() - 2];
    outer.fogStart = block.fogStart;
    outer.fogEnd = block.fogEnd;
    outer.fogDensity = block.fogDensity;
    outer.fogColor = block.fogColor;
    outer.fogMode = block.fogMode;
    PopState();
    return true;
}

bool Parser::ParseStencilBlock()
{
    Take();
    PARSE(Expect('{'));
    PARSE(PushState());
    for (bool more = true; more;)
    {
        ParserShaderState& block = Top();
        switch (Peek())
        {
        case kTokRef:
            Take();
            PARSE(ParseValue(block.stencilRef));
            break;
        case kTokReadMask:
            Take();
            PARSE(ParseValue(block.stencilReadMask));
            break;
        case kTokWriteMask:
            Take();
            PARSE(ParseValue(block.stencilWriteMask));
            break;
        case kTokComp:
            Take();
            PARSE(ParseClassArg(kTokCompareFunc, block.stencil.comp));
            break;
        case kTokPass:
            Take();
            PARSE(ParseClassArg(kTokStencilOp, block.stencil.pass));
            break;
        case kTokFail:
            Take();
            PARSE(ParseClassArg(kTokStencilOp, block.stencil.fail));
            break;
        case kTokZFail:
            Take();
            PARSE(ParseClassArg(kTokStencilOp, block.stencil.zFail));
            break;
        case kTokCompFront:
            Take();
            PARSE(ParseClassArg(kTokCompareFunc, block.stencilFront.comp));
            break;
        case kTokPassFront:
            Take();
            PARSE(ParseClassArg(kTokStencilOp, block.stencilFront.pass));
            break;
        case kTokFailFront:
            Take();
            PARSE(ParseClassArg(kTokStencilOp, block.stencilFront.fail));
            break;
        case kTokZFailFront:
            Take();
            PARSE(ParseClassArg(kTokStencilOp, block.stencilFront.zFail));
            break;
        case kTokCompBack:
            Take();
            PARSE(ParseClassArg(kTokCompareFunc, block.stencilBack.comp));
            break;
        case kTokPassBack:
            Take();
            PARSE(ParseClassArg(kTokStencilOp, block.stencilBack.pass));
            break;
        case kTokFailBack:
            Take();
            PARSE(ParseClassArg(kTokStencilOp, block.stencilBack.fail));
            break;
        case kTokZFailBack:
            Take();
            PARSE(ParseClassArg(kTokStencilOp, block.stencilBack.zFail));
            break;
        default:
            more = false;
            break;
        }
    }
    PARSE(Expect('}'));
    const ParserShaderState& block = Top();
    ParserShaderState& outer = *m_Stack[m_Stack.size() - 2];
    outer.stencil = block.stencil;
    outer.stencilFront = block.stencilFront;
    outer.stencilBack = block.stencilBack;
    outer.stencilReadMask = block.stencilReadMask;
    outer.stencilWriteMask = block.stencilWriteMask;
    outer.stencilRef = block.stencilRef;
    PopState();
    return true;
}
} // namespace Prismel
