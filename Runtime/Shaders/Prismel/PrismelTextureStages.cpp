// Fixed-function texture stages and their combiners.
#include "Runtime/Shaders/Prismel/PrismelParserSteps.h"

#include "Runtime/Core/Text/FormatString.h"

namespace Prismel
{
bool Parser::ParseTextureStage(dynamic_array<ParserTextureStage>& stages)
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

void Parser::WarnTextureMatrix(std::string_view name)
{
    EngineString message =
        FormatString("Fixed function texture matrix '%s' used; they don't do anything now", Text(name));
    Warn(message.c_str());
}

bool Parser::ParseCombineSource(uint32_t& out)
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

bool Parser::ParseCombiner(TextureCombiner& out)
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
} // namespace Prismel
