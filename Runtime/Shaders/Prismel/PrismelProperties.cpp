// The Properties block: each property with its attributes, kind, default
// and texture options.
#include "Runtime/Shaders/Prismel/PrismelParserSteps.h"

#include "Runtime/Core/Text/StringCompare.h"

namespace Prismel
{
namespace
{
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
} // namespace

bool Parser::ParseProperties()
{
    if (!Accept(kTokProperties))
        return true;
    PARSE(Expect('{'));
    while (Peek() == kTokPropRef || Peek() == kTokIdent)
        PARSE(ParseProperty());
    return Expect('}');
}

bool Parser::ParseProperty()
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

bool Parser::ParseTextureOptions()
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
} // namespace Prismel
