#include "Runtime/Shaders/Prismel/PrismelParser.h"

#include <cmath>
#include <cstring>

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/Core/Text/StringCompare.h"
#include "Runtime/Shaders/CurrentShaderName.h"
#include "Runtime/Shaders/Prismel/ParseShaderText.h"
#include "Runtime/Shaders/Prismel/PrismelLexer.h"
#include "Runtime/Shaders/Prismel/ShaderErrors.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/GfxDevice/Base/ShaderChannels.h"

// Every parse step answers false once the parse has failed; the failure
// then unwinds to the entry.
#define PARSE(step)                                                                                                    \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!(step))                                                                                                   \
            return false;                                                                                              \
    } while (0)

namespace Prismel
{
namespace
{
int32_t FloatToInt(float value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0f)
        return 2147483647;
    if (value <= -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<int32_t>(value);
}

int32_t FloatToUnsignedBits(float value)
{
    // Negative values wrap as the unsigned conversion of their integer part.
    if (std::isnan(value) || value >= 4294967296.0f || value <= -2147483648.0f)
        return 0;
    const int64_t whole = static_cast<int64_t>(value);
    return static_cast<int32_t>(static_cast<uint32_t>(whole));
}

struct KnownAttribute
{
    const char* name;
    uint32_t flag;
};
const KnownAttribute kKnownAttributes[] = {
    {"HideInInspector", kPropFlagHideInInspector},
    {"PerRendererData", kPropFlagPerRendererData},
    {"NoScaleOffset", kPropFlagNoScaleOffset},
    {"Normal", kPropFlagNormal},
    {"HDR", kPropFlagHDR},
    {"Gamma", kPropFlagGamma},
    {"sRGB", kPropFlagGamma},
};

class Parser
{
public:
    Parser(const char* text, size_t length, int platformCode, ParserShader& shader, ShaderErrors& errors)
        : m_Lexer(text, length, &errors), m_Shader(shader), m_Errors(errors), m_Platform(platformCode),
          m_CopyBudget(static_cast<int64_t>(length) * 16 + (1 << 20))
    {
    }
    ~Parser()
    {
        // A failed parse can leave open blocks and pending programs.
        while (m_Stack.size() > 1)
            PopState();
        for (ParserProgram*& program : m_Pending)
        {
            KOVEX_DELETE(program, MemLabel::Shader);
            program = nullptr;
        }
    }

    int Run(const ParserShaderState& root)
    {
        m_Root = &root;
        m_Stack.push_back(const_cast<ParserShaderState*>(&root));
        const bool parsed = ParseShader() && Expect(kTokEnd);
        if (parsed)
            return kParseOK;
        return m_Result == kParseOK ? kParseSyntaxError : m_Result;
    }

private:
    // Tokens ----------------------------------------------------------------
    int Peek()
    {
        if (!m_HaveToken)
        {
            m_Token = m_Lexer.Next(m_Value);
            m_HaveToken = true;
        }
        return m_Token;
    }
    TokenValue Take()
    {
        Peek();
        m_HaveToken = false;
        ++m_TokensTaken;
        return m_Value;
    }
    bool Accept(int token)
    {
        if (Peek() != token)
            return false;
        m_HaveToken = false;
        ++m_TokensTaken;
        return true;
    }
    bool Expect(int token)
    {
        if (Accept(token))
            return true;
        return Fail(kParseSyntaxError, "syntax error");
    }
    bool ExpectValue(int token, TokenValue& value)
    {
        if (Peek() != token)
            return Fail(kParseSyntaxError, "syntax error");
        value = Take();
        return true;
    }
    bool Fail(int result, const char* message)
    {
        if (m_Result == kParseOK)
        {
            m_Result = result;
            ReportParseError(message);
        }
        return false;
    }
    void ReportParseError(const char* message)
    {
        EngineString text("Parse error: ");
        text += message;
        m_Errors.AddShaderError(text.c_str(), m_Lexer.GetLine(), false);
    }
    void Warn(const char* message) { m_Errors.AddShaderError(message, m_Lexer.GetLine(), true); }
    void Error(const char* message) { m_Errors.AddShaderError(message, m_Lexer.GetLine(), false); }

    // A NUL-terminated copy of a token's text, valid until the next call.
    const char* Text(std::string_view text)
    {
        m_Scratch.assign(text.data(), text.size());
        return m_Scratch.c_str();
    }
    FastPropertyName PropertyName(std::string_view text)
    {
        FastPropertyName name;
        name.Init(Text(text));
        return name;
    }

    // State stack -----------------------------------------------------------
    ParserShaderState& Top() { return *m_Stack[m_Stack.size() - 1]; }
    bool ChargeCopy(const ParserShaderState& state)
    {
        m_CopyBudget -= static_cast<int64_t>(state.tags.size()) * 32 + static_cast<int64_t>(state.name.size()) + 64;
        if (m_CopyBudget < 0)
            return Fail(kParseExhausted, "memory exhausted");
        return true;
    }
    bool PushState()
    {
        if (static_cast<int>(m_Stack.size()) >= kMaxParserStateDepth)
            return Fail(kParseExhausted, "memory exhausted");
        PARSE(ChargeCopy(Top()));
        ParserShaderState* copy = KOVEX_NEW(ParserShaderState, MemLabel::Shader)(Top());
        if (copy == nullptr)
            return Fail(kParseExhausted, "memory exhausted");
        m_Stack.push_back(copy);
        return true;
    }
    void PopState()
    {
        ParserShaderState* state = m_Stack[m_Stack.size() - 1];
        m_Stack.pop_back();
        if (state != m_Root)
            KOVEX_DELETE(state, MemLabel::Shader);
    }

    // Values ----------------------------------------------------------------
    bool ParseValue(FloatOrProperty& out)
    {
        if (Peek() == kTokNumber)
        {
            out = FloatOrProperty::Literal(Take().real);
            return true;
        }
        if (Peek() == kTokPropRef)
        {
            out = FloatOrProperty();
            out.name = PropertyName(Take().text);
            return true;
        }
        return Fail(kParseSyntaxError, "syntax error");
    }
    bool ParseNumber(float& out)
    {
        TokenValue value;
        PARSE(ExpectValue(kTokNumber, value));
        out = value.real;
        return true;
    }
    // propref or a keyword of one class, as a literal of its number.
    bool ParseClassArg(int tokenClass, FloatOrProperty& out)
    {
        if (Peek() == kTokPropRef)
            return ParseValue(out);
        TokenValue value;
        PARSE(ExpectValue(tokenClass, value));
        out = FloatOrProperty::Literal(static_cast<float>(value.number));
        return true;
    }
    bool ParseToggle(FloatOrProperty& out)
    {
        if (Accept(kTokOn))
            out = FloatOrProperty::Literal(1);
        else if (Accept(kTokOff))
            out = FloatOrProperty::Literal(0);
        else if (Peek() == kTokPropRef)
            return ParseValue(out);
        else
            return Fail(kParseSyntaxError, "syntax error");
        return true;
    }
    bool ParseOnOff(uint8_t& out)
    {
        if (Accept(kTokOn))
            out = 1;
        else if (Accept(kTokOff))
            out = 0;
        else
            return Fail(kParseSyntaxError, "syntax error");
        return true;
    }
    bool ParseColorArg(ColorOrProperty& out)
    {
        if (Peek() == kTokPropRef)
        {
            const TokenValue value = Take();
            out = ColorOrProperty::Literal(0, 0, 0, 0);
            out.nameText.assign(value.text.data(), value.text.size());
            out.name = PropertyName(value.text);
            return true;
        }
        ColorOrProperty color = ColorOrProperty::Literal(0, 0, 0, 1);
        PARSE(Expect('('));
        PARSE(ParseValue(color.x));
        PARSE(Expect(','));
        PARSE(ParseValue(color.y));
        PARSE(Expect(','));
        PARSE(ParseValue(color.z));
        if (Accept(','))
            PARSE(ParseValue(color.w));
        PARSE(Expect(')'));
        out = color;
        return true;
    }
    bool ParseVectorLiteral(float (&out)[4])
    {
        PARSE(Expect('('));
        PARSE(ParseNumber(out[0]));
        PARSE(Expect(','));
        PARSE(ParseNumber(out[1]));
        PARSE(Expect(','));
        PARSE(ParseNumber(out[2]));
        out[3] = 1.0f;
        if (Accept(','))
            PARSE(ParseNumber(out[3]));
        return Expect(')');
    }

    // Shader structure ------------------------------------------------------
    bool ParseShader()
    {
        PARSE(Expect(kTokShader));
        TokenValue name;
        PARSE(ExpectValue(kTokString, name));
        m_Shader.name.assign(name.text.data(), name.text.size());
        m_ShaderName = m_Shader.name;
        SetCurrentShaderName(m_Shader.name.c_str());
        PARSE(Expect('{'));
        PARSE(ParseProperties());
        PARSE(ParseShaderItems());
        return Expect('}');
    }

    bool ParseShaderItems()
    {
        for (;;)
        {
            switch (Peek())
            {
            case kTokCategory:
                PARSE(ParseCategory());
                break;
            case kTokSubShader:
                PARSE(ParseSubShader());
                break;
            case kTokFallback:
            {
                Take();
                if (Accept(kTokOff))
                {
                    m_Shader.fallbackOff = 1;
                    break;
                }
                TokenValue fallback;
                PARSE(ExpectValue(kTokString, fallback));
                if (Accept(','))
                {
                    float ignored;
                    PARSE(ParseNumber(ignored));
                }
                m_Shader.fallback.assign(fallback.text.data(), fallback.text.size());
                break;
            }
            case kTokDependency:
            {
                Take();
                TokenValue first, second;
                PARSE(ExpectValue(kTokString, first));
                PARSE(Expect('='));
                PARSE(ExpectValue(kTokString, second));
                ShaderDependency dependency;
                dependency.name.assign(first.text.data(), first.text.size());
                dependency.shaderName.assign(second.text.data(), second.text.size());
                m_Shader.dependencies.push_back(std::move(dependency));
                break;
            }
            case kTokCustomEditor:
            {
                Take();
                TokenValue editor;
                PARSE(ExpectValue(kTokString, editor));
                m_Shader.customEditor.assign(editor.text.data(), editor.text.size());
                break;
            }
            default:
                return true;
            }
        }
    }

    bool ParseCategory()
    {
        Take();
        PARSE(Expect('{'));
        PARSE(PushState());
        PARSE(ParseStateCommands());
        PARSE(ParseShaderItems());
        PARSE(Expect('}'));
        PopState();
        return true;
    }

    bool ParseSubShader()
    {
        Take();
        PARSE(Expect('{'));
        PARSE(PushState());
        ParserSubShader* subShader = KOVEX_NEW(ParserSubShader, MemLabel::Shader)();
        if (subShader == nullptr)
            return Fail(kParseExhausted, "memory exhausted");
        // Owned by the shader at once, so a failure below frees it with the shader.
        m_Shader.subShaders.push_back(subShader);
        // The copy of this level's state that empty passes share;
        // a state command between passes makes the next such pass take a
        // new one.
        const ParserShaderState* inherited = nullptr;
        do
        {
            const uint64_t before = m_TokensTaken;
            PARSE(ParseStateCommands());
            if (m_TokensTaken != before)
                inherited = nullptr;
            ParserBasePass* pass = nullptr;
            PARSE(ParsePass(pass, *subShader, inherited));
            subShader->passes.push_back(pass);
        } while (Peek() != '}');
        Take();
        PARSE(ChargeCopy(Top()));
        subShader->tags = Top().tags;
        subShader->lod = Top().lod;
        PopState();
        return true;
    }

    bool ParsePass(ParserBasePass*& out, ParserSubShader& owner, const ParserShaderState*& inherited)
    {
        switch (Peek())
        {
        case kTokPass:
            return ParseNormalPass(out, owner, inherited);
        case kTokUsePass:
        {
            Take();
            TokenValue reference;
            PARSE(ExpectValue(kTokString, reference));
            ParserUsePass* pass = KOVEX_NEW(ParserUsePass, MemLabel::Shader)();
            if (pass == nullptr)
                return Fail(kParseExhausted, "memory exhausted");
            pass->reference.assign(reference.text.data(), reference.text.size());
            out = pass;
            return true;
        }
        case kTokGrabPass:
            return ParseGrabPass(out);
        default:
            return Fail(kParseSyntaxError, "syntax error");
        }
    }

    bool ParseGrabPass(ParserBasePass*& out)
    {
        Take();
        PARSE(Expect('{'));
        ParserGrabPass* pass = KOVEX_NEW(ParserGrabPass, MemLabel::Shader)();
        if (pass == nullptr)
            return Fail(kParseExhausted, "memory exhausted");
        const bool parsed = ParseGrabPassItems(*pass) && Expect('}');
        if (!parsed)
        {
            KOVEX_DELETE(pass, MemLabel::Shader);
            return false;
        }
        out = pass;
        return true;
    }

    bool ParseGrabPassItems(ParserGrabPass& pass)
    {
        for (;;)
        {
            if (Accept(kTokTags))
            {
                ShaderTagMap tags;
                PARSE(ParseTagBlock(tags));
                MergeShaderTags(pass.tags, tags);
            }
            else if (Accept(kTokName))
            {
                TokenValue name;
                PARSE(ExpectValue(kTokString, name));
                pass.name = UpperCase(name.text);
            }
            else if (Peek() == kTokString)
            {
                const TokenValue texture = Take();
                pass.textureName.assign(texture.text.data(), texture.text.size());
            }
            else
                return true;
        }
    }

    static EngineString UpperCase(std::string_view text)
    {
        EngineString upper(text);
        for (char& c : upper)
            c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        return upper;
    }

    bool ParseNormalPass(ParserBasePass*& out, ParserSubShader& owner, const ParserShaderState*& inherited)
    {
        Take();
        PARSE(Expect('{'));
        for (ParserProgram*& program : m_Pending)
        {
            KOVEX_DELETE(program, MemLabel::Shader);
            program = nullptr;
        }
        if (Accept('}'))
            return MakeEmptyPass(out, owner, inherited);
        PARSE(PushState());
        PARSE(ParseStateCommands());
        dynamic_array<ParserTextureStage> stages(MemLabel::Shader);
        while (Peek() == kTokSetTexture)
            PARSE(ParseTextureStage(stages));
        PARSE(Expect('}'));
        PARSE(ChargeCopy(Top()));
        ParserPassBody* body = KOVEX_NEW(ParserPassBody, MemLabel::Shader)(Top());
        if (body == nullptr)
            return Fail(kParseExhausted, "memory exhausted");
        for (int i = 0; i < kGpuProgramSlotCount; ++i)
        {
            body->programs[i] = m_Pending[i];
            m_Pending[i] = nullptr;
        }
        body->textureStages.swap(stages);
        ParserPass* pass = KOVEX_NEW(ParserPass, MemLabel::Shader)(body);
        if (pass == nullptr)
        {
            KOVEX_DELETE(body, MemLabel::Shader);
            return Fail(kParseExhausted, "memory exhausted");
        }
        PopState();
        out = pass;
        return true;
    }

    // A pass of nothing takes the sub-shader's current state, copied once
    // for the run of such passes.
    bool MakeEmptyPass(ParserBasePass*& out, ParserSubShader& owner, const ParserShaderState*& inherited)
    {
        if (inherited == nullptr)
        {
            PARSE(ChargeCopy(Top()));
            ParserShaderState* copy = KOVEX_NEW(ParserShaderState, MemLabel::Shader)(Top());
            if (copy == nullptr)
                return Fail(kParseExhausted, "memory exhausted");
            owner.inheritedStates.push_back(copy);
            inherited = copy;
        }
        ParserPass* pass = KOVEX_NEW(ParserPass, MemLabel::Shader)(inherited);
        if (pass == nullptr)
            return Fail(kParseExhausted, "memory exhausted");
        out = pass;
        return true;
    }

    bool ParseTagBlock(ShaderTagMap& tags)
    {
        PARSE(Expect('{'));
        for (;;)
        {
            const int token = Peek();
            if (token != kTokIdent && token != kTokString)
                break;
            const TokenValue key = Take();
            PARSE(Expect('='));
            TokenValue value;
            PARSE(ExpectValue(token, value));
            const int32_t keyID = GetShaderTagID(Text(key.text));
            tags[keyID] = GetShaderTagID(Text(value.text));
        }
        return Expect('}');
    }

    // State commands --------------------------------------------------------
    bool ParseStateCommands()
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
            {
                Take();
                FloatOrProperty color, alpha;
                PARSE(ParseClassArg(kTokBlendOpValue, color));
                alpha = color;
                if (Accept(','))
                    PARSE(ParseClassArg(kTokBlendOpValue, alpha));
                state.blendOp = color;
                state.blendOpAlpha = alpha;
                break;
            }
            case kTokOffset:
            {
                Take();
                FloatOrProperty factor, units;
                PARSE(ParseValue(factor));
                PARSE(Expect(','));
                PARSE(ParseValue(units));
                state.offsetFactor = factor;
                state.offsetUnits = units;
                break;
            }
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

    bool ParseBlend(ParserShaderState& state)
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

    bool ParseBindChannels(ParserShaderState& state)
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

    bool ParseMaterialBlock()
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

    bool ParseFogBlock()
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

    bool ParseStencilBlock()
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

    // Texture stages ----------------------------------------------------------
    bool ParseTextureStage(dynamic_array<ParserTextureStage>& stages)
    {
        Take();
        TokenValue texture;
        PARSE(ExpectValue(kTokPropRef, texture));
        ParserTextureStage stage;
        if (Accept('{'))
        {
            for (bool more = true; more;)
            {
                switch (Peek())
                {
                case kTokConstantColor:
                    Take();
                    PARSE(ParseColorArg(stage.constantColor));
                    stage.constantColorSet = 1;
                    break;
                case kTokCombine:
                {
                    Take();
                    TextureCombiner color = 0;
                    PARSE(ParseCombiner(color));
                    TextureCombiner alpha = color;
                    if (Accept(','))
                    {
                        PARSE(ParseCombiner(alpha));
                        alpha |= 0x00040004u;
                    }
                    stage.colorCombiner = color;
                    stage.alphaCombiner = alpha;
                    break;
                }
                case kTokMatrix:
                {
                    Take();
                    TokenValue matrix;
                    PARSE(ExpectValue(kTokPropRef, matrix));
                    if (matrix.text == "kovex_LightmapMatrix")
                        stage.lightmapMatrix = 1;
                    else
                        WarnTextureMatrix(matrix.text);
                    break;
                }
                default:
                    more = false;
                    break;
                }
            }
            PARSE(Expect('}'));
        }
        stage.texture = PropertyName(texture.text);
        stages.push_back(stage);
        return true;
    }

    void WarnTextureMatrix(std::string_view name)
    {
        EngineString message =
            FormatString("Fixed function texture matrix '%s' used; they don't do anything now", Text(name));
        Warn(message.c_str());
    }

    bool ParseCombineSource(uint32_t& out)
    {
        if (Accept(kTokOne))
        {
            PARSE(Expect('-'));
            TokenValue source;
            PARSE(ExpectValue(kTokCombineSource, source));
            out = static_cast<uint32_t>(source.number) + 8;
            return true;
        }
        TokenValue source;
        PARSE(ExpectValue(kTokCombineSource, source));
        out = static_cast<uint32_t>(source.number);
        return true;
    }

    bool ParseCombiner(TextureCombiner& out)
    {
        uint32_t a = 0, b = 0, op = 0;
        const char* removed = nullptr;
        PARSE(ParseCombineSource(a));
        switch (Peek())
        {
        case '*':
        {
            Take();
            uint32_t second = 0;
            PARSE(ParseCombineSource(second));
            if (Accept('+'))
            {
                if (Accept('-'))
                    removed = "Support for SetTexture combiner *+- has been removed";
                PARSE(ParseCombineSource(b));
                op = 0xA0 + second;
            }
            else if (Accept('-'))
            {
                removed = "Support for SetTexture combiner *- has been removed";
                PARSE(ParseCombineSource(b));
                op = 0xA0 + second;
            }
            else
            {
                op = 1;
                b = second;
            }
            break;
        }
        case '+':
            Take();
            if (Accept('-'))
                Warn("Support for SetTexture combiner +- has been removed");
            op = 2;
            PARSE(ParseCombineSource(b));
            break;
        case '-':
            Take();
            op = 4;
            PARSE(ParseCombineSource(b));
            break;
        case kTokDot3:
            Take();
            Warn("Support for SetTexture combiner dot3 has been removed");
            op = 2;
            PARSE(ParseCombineSource(b));
            break;
        case kTokDot3Rgba:
            Take();
            Warn("Support for SetTexture combiner dot3rgba has been removed");
            op = 2;
            PARSE(ParseCombineSource(b));
            break;
        case kTokLerp:
        {
            Take();
            PARSE(Expect('('));
            TokenValue source;
            PARSE(ExpectValue(kTokCombineSource, source));
            PARSE(Expect(')'));
            op = 0x80 + static_cast<uint32_t>(source.number);
            PARSE(ParseCombineSource(b));
            break;
        }
        default:
            break;
        }
        uint32_t scale = 1;
        if (Accept(kTokDouble))
            scale = 2;
        else if (Accept(kTokQuad))
            scale = 4;
        if (removed != nullptr)
            Warn(removed);
        out = (scale << 24) | ((a & 0xFF) << 16) | ((op & 0xFF) << 8) | (b & 0xFF);
        return true;
    }

    // Programs --------------------------------------------------------------
    bool ParseProgramBlock()
    {
        Take();
        TokenValue type;
        PARSE(ExpectValue(kTokString, type));
        PARSE(Expect('{'));
        ParserProgram* program = KOVEX_NEW(ParserProgram, MemLabel::Shader)();
        if (program == nullptr)
            return Fail(kParseExhausted, "memory exhausted");
        const bool parsed = ParseProgramList(*program) && Expect('}');
        if (!parsed)
        {
            KOVEX_DELETE(program, MemLabel::Shader);
            return false;
        }
        static const char* const kTypeNames[kGpuProgramSlotCount] = {nullptr, "vp", "fp", "gp", "hp", "dp"};
        int slot = 0;
        for (int i = 1; i < kGpuProgramSlotCount; ++i)
            if (type.text == kTypeNames[i])
                slot = i;
        if (slot == 0)
        {
            Error("Shader program had errors");
            KOVEX_DELETE(program, MemLabel::Shader);
            return true;
        }
        if (m_Pending[slot] != nullptr)
        {
            EngineString message = FormatString("Shader program of type '%s' already exists", kTypeNames[slot]);
            Error(message.c_str());
            KOVEX_DELETE(m_Pending[slot], MemLabel::Shader);
        }
        m_Pending[slot] = program;
        return true;
    }

    bool ParseProgramList(ParserProgram& program)
    {
        while (Accept(kTokSubProgram))
        {
            bool hasPlatform = false;
            if (Peek() == kTokString)
            {
                hasPlatform = true;
                m_Skip = IsSubProgramPlatformSkipped(m_Platform, Text(Take().text));
            }
            PARSE(Expect('{'));
            ParserSubProgram* body = m_Skip ? nullptr : KOVEX_NEW(ParserSubProgram, MemLabel::Shader)();
            const bool parsed = ParseSubProgramBody(body) && Expect('}');
            m_Skip = false;
            if (!parsed)
            {
                KOVEX_DELETE(body, MemLabel::Shader);
                return false;
            }
            if (body != nullptr || !hasPlatform)
                program.subPrograms.push_back(body);
        }
        return true;
    }

    // The parameter lists vector and matrix parameters go to: those of the
    // last constant buffer declared so far, else the global ones.
    dynamic_array<VectorParameter>& VectorList(ParserSubProgram& body)
    {
        return body.constantBuffers.empty() ? body.vectorParams
                                            : body.constantBuffers[body.constantBuffers.size() - 1].vectorParams;
    }
    dynamic_array<MatrixParameter>& MatrixList(ParserSubProgram& body)
    {
        return body.constantBuffers.empty() ? body.matrixParams
                                            : body.constantBuffers[body.constantBuffers.size() - 1].matrixParams;
    }

    bool ParseVectorParam(ParserSubProgram* body, int type, bool dimensionNeeded, bool dimensionAllowed,
                          int defaultDimension)
    {
        Take();
        float index, dimension = static_cast<float>(defaultDimension);
        TokenValue name;
        PARSE(ParseNumber(index));
        PARSE(ExpectValue(kTokPropRef, name));
        if (dimensionNeeded || (dimensionAllowed && Peek() == kTokNumber))
            PARSE(ParseNumber(dimension));
        if (body != nullptr)
        {
            VectorParameter parameter;
            parameter.name.assign(name.text.data(), name.text.size());
            parameter.type = type;
            parameter.index = FloatToInt(index);
            parameter.dimension = FloatToInt(dimension);
            VectorList(*body).push_back(std::move(parameter));
        }
        return true;
    }

    bool ParseMatrixParam(ParserSubProgram* body, int type)
    {
        Take();
        float index, rows = 4;
        TokenValue name;
        PARSE(ParseNumber(index));
        PARSE(ExpectValue(kTokPropRef, name));
        if (Peek() == kTokNumber)
            PARSE(ParseNumber(rows));
        if (body != nullptr)
        {
            MatrixParameter parameter;
            parameter.name.assign(name.text.data(), name.text.size());
            parameter.type = type;
            parameter.index = FloatToInt(index);
            parameter.rows = FloatToInt(rows);
            MatrixList(*body).push_back(std::move(parameter));
        }
        return true;
    }

    bool ParseSubProgramBody(ParserSubProgram* body)
    {
        for (;;)
        {
            switch (Peek())
            {
            case kTokString:
            {
                const TokenValue source = Take();
                if (body != nullptr)
                    body->source.assign(source.text.begin(), source.text.end());
                break;
            }
            case kTokGpuProgramIndex:
            {
                Take();
                float index;
                PARSE(ParseNumber(index));
                if (body != nullptr)
                    body->gpuProgramIndex = FloatToUnsignedBits(index);
                break;
            }
            case kTokBind:
            {
                Take();
                TokenValue name, channel;
                PARSE(ExpectValue(kTokString, name));
                PARSE(ExpectValue(kTokChannel, channel));
                if (body != nullptr)
                    BindChannelChecked(body->channels, GetShaderChannelFromName(Text(name.text)), channel.number, false,
                                       nullptr);
                break;
            }
            case kTokFloat:
                PARSE(ParseVectorParam(body, 0, false, false, 1));
                break;
            case kTokVector:
                PARSE(ParseVectorParam(body, 0, false, true, 4));
                break;
            case kTokScalarInt:
                PARSE(ParseVectorParam(body, 1, false, false, 1));
                break;
            case kTokVectorInt:
                PARSE(ParseVectorParam(body, 1, true, true, 4));
                break;
            case kTokScalarBool:
                PARSE(ParseVectorParam(body, 2, false, false, 1));
                break;
            case kTokVectorBool:
                PARSE(ParseVectorParam(body, 2, true, true, 4));
                break;
            case kTokScalarHalf:
                PARSE(ParseVectorParam(body, 3, false, false, 1));
                break;
            case kTokVectorHalf:
                PARSE(ParseVectorParam(body, 3, true, true, 4));
                break;
            case kTokScalarShort:
                PARSE(ParseVectorParam(body, 4, false, false, 1));
                break;
            case kTokVectorShort:
                PARSE(ParseVectorParam(body, 4, true, true, 4));
                break;
            case kTokMatrix:
                PARSE(ParseMatrixParam(body, 0));
                break;
            case kTokMatrixHalf:
                PARSE(ParseMatrixParam(body, 3));
                break;
            case kTokSetTexture:
                PARSE(ParseTextureParam(body));
                break;
            case kTokKeywords:
            {
                Take();
                PARSE(Expect('{'));
                if (body != nullptr)
                    body->keywords.Reset();
                while (Peek() == kTokString)
                {
                    const TokenValue keyword = Take();
                    if (body != nullptr)
                        body->keywords.Enable(ShaderKeywordMap::Create(Text(keyword.text)));
                }
                PARSE(Expect('}'));
                break;
            }
            case kTokConstBuffer:
            {
                Take();
                TokenValue name;
                float size;
                PARSE(ExpectValue(kTokString, name));
                PARSE(ParseNumber(size));
                if (body != nullptr)
                {
                    ConstantBuffer buffer;
                    buffer.name.assign(name.text.data(), name.text.size());
                    buffer.size = FloatToInt(size);
                    body->constantBuffers.push_back(std::move(buffer));
                }
                break;
            }
            case kTokBindCB:
            {
                Take();
                TokenValue name;
                float index;
                PARSE(ExpectValue(kTokString, name));
                PARSE(ParseNumber(index));
                if (body != nullptr)
                {
                    ConstantBufferBinding binding;
                    binding.name.assign(name.text.data(), name.text.size());
                    binding.bindIndex = FloatToInt(index);
                    body->constantBufferBindings.push_back(std::move(binding));
                }
                break;
            }
            case kTokSetBuffer:
            {
                Take();
                float index;
                TokenValue name;
                PARSE(ParseNumber(index));
                PARSE(ExpectValue(kTokPropRef, name));
                if (body != nullptr)
                {
                    BufferParameter parameter;
                    parameter.name.assign(name.text.data(), name.text.size());
                    parameter.index = FloatToInt(index);
                    body->bufferParams.push_back(std::move(parameter));
                }
                break;
            }
            default:
                return true;
            }
        }
    }

    bool ParseTextureParam(ParserSubProgram* body)
    {
        Take();
        TextureParameter parameter;
        TokenValue name, dimension;
        if (Peek() == kTokPropRef)
        {
            name = Take();
            PARSE(ExpectValue(kTokTextureDim, dimension));
            const int32_t count = body != nullptr ? static_cast<int32_t>(body->textureParams.size()) : 0;
            parameter.index = parameter.samplerIndex = count;
        }
        else
        {
            float index;
            PARSE(ParseNumber(index));
            PARSE(ExpectValue(kTokPropRef, name));
            PARSE(ExpectValue(kTokTextureDim, dimension));
            parameter.index = parameter.samplerIndex = FloatToInt(index);
            if (Peek() == kTokNumber)
            {
                float sampler;
                PARSE(ParseNumber(sampler));
                parameter.samplerIndex = FloatToInt(sampler);
            }
        }
        if (body != nullptr)
        {
            parameter.name.assign(name.text.data(), name.text.size());
            parameter.dimension = dimension.number;
            body->textureParams.push_back(std::move(parameter));
        }
        return true;
    }

    // Properties --------------------------------------------------------------
    bool ParseProperties()
    {
        if (!Accept(kTokProperties))
            return true;
        PARSE(Expect('{'));
        while (Peek() == kTokPropRef || Peek() == kTokIdent)
            PARSE(ParseProperty());
        return Expect('}');
    }

    bool ParseProperty()
    {
        ParserProperty property;
        while (Peek() == kTokPropRef)
        {
            const TokenValue attribute = Take();
            const char* text = Text(attribute.text);
            uint32_t flag = 0;
            for (const KnownAttribute& known : kKnownAttributes)
                if (StrICmp(text, known.name) == 0)
                    flag = known.flag;
            if (flag != 0)
                property.flags |= flag;
            else
                property.attributes.push_back(EngineString(attribute.text));
        }
        TokenValue name, description;
        PARSE(ExpectValue(kTokIdent, name));
        PARSE(Expect('('));
        PARSE(ExpectValue(kTokString, description));
        PARSE(Expect(','));
        property.name.assign(name.text.data(), name.text.size());
        property.description.assign(description.text.data(), description.text.size());
        switch (Peek())
        {
        case kTokColor:
            Take();
            PARSE(Expect(')'));
            PARSE(Expect('='));
            property.kind = kParserPropColor;
            PARSE(ParseVectorLiteral(property.defaults));
            break;
        case kTokVector:
            Take();
            PARSE(Expect(')'));
            PARSE(Expect('='));
            property.kind = kParserPropVector;
            PARSE(ParseVectorLiteral(property.defaults));
            break;
        case kTokFloat:
            Take();
            PARSE(Expect(')'));
            PARSE(Expect('='));
            if (Peek() == '(')
            {
                property.kind = kParserPropVector;
                PARSE(ParseVectorLiteral(property.defaults));
            }
            else
            {
                property.kind = kParserPropFloat;
                PARSE(ParseNumber(property.defaults[0]));
            }
            break;
        case kTokRange:
            Take();
            PARSE(Expect('('));
            PARSE(ParseNumber(property.defaults[1]));
            PARSE(Expect(','));
            PARSE(ParseNumber(property.defaults[2]));
            PARSE(Expect(')'));
            PARSE(Expect(')'));
            PARSE(Expect('='));
            property.kind = kParserPropRange;
            PARSE(ParseNumber(property.defaults[0]));
            break;
        case kTokTextureDim:
        {
            property.kind = kParserPropTexture;
            property.textureDimension = Take().number;
            PARSE(Expect(')'));
            PARSE(Expect('='));
            TokenValue texture;
            PARSE(ExpectValue(kTokString, texture));
            property.textureDefault.assign(texture.text.data(), texture.text.size());
            if (Accept('{'))
            {
                PARSE(ParseTextureOptions());
                PARSE(Expect('}'));
            }
            break;
        }
        default:
            return Fail(kParseSyntaxError, "syntax error");
        }
        m_Shader.properties.push_back(std::move(property));
        return true;
    }

    bool ParseTextureOptions()
    {
        for (;;)
        {
            switch (Peek())
            {
            case kTokTextureDim:
                Take();
                break;
            case kTokTexGen:
                Take();
                PARSE(Expect(kTokTexGenMode));
                Warn("Fixed function TexGen used; it doesn't do anything now");
                break;
            case kTokMatrix:
            {
                Take();
                TokenValue matrix;
                PARSE(ExpectValue(kTokPropRef, matrix));
                WarnTextureMatrix(matrix.text);
                break;
            }
            case kTokLightmapMode:
                Take();
                break;
            default:
                return true;
            }
        }
    }

    Lexer m_Lexer;
    ParserShader& m_Shader;
    ShaderErrors& m_Errors;
    int m_Platform;
    const ParserShaderState* m_Root = nullptr;
    dynamic_array<ParserShaderState*> m_Stack{MemLabel::Shader};
    ParserProgram* m_Pending[kGpuProgramSlotCount] = {};
    bool m_Skip = false;
    EngineString m_ShaderName;
    EngineString m_Scratch;
    int m_Token = 0;
    TokenValue m_Value;
    bool m_HaveToken = false;
    // Tokens consumed so far: tells whether a stretch of text set anything.
    uint64_t m_TokensTaken = 0;
    int m_Result = kParseOK;
    int64_t m_CopyBudget;
};
}

int PrismelParse(const char* text, size_t length, int platformCode, ParserShader& shader, const ParserShaderState& root,
                 ShaderErrors& errors)
{
    Parser parser(text, length, platformCode, shader, errors);
    return parser.Run(root);
}
}
