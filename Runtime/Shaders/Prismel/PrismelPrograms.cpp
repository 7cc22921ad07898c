// Program blocks: the sub-programs of each platform with their bound
// parameters, textures and matrices.
#include "Runtime/Shaders/Prismel/PrismelParserSteps.h"

#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/Shaders/Prismel/ParseShaderText.h"
#include "Runtime/GfxDevice/Base/ShaderChannels.h"

namespace Prismel
{
namespace
{
// Turns program blocks into ParserProgram objects and leaves them in m_Pending for the enclosing
// pass to collect. ParseProgramBlock reads one typed block, ParseProgramList its sub-programs, and
// ParseSubProgramBody the source, bindings and parameters of each. A sub-program for a skipped
// platform is parsed with a null body, so its syntax is still checked but nothing is stored. Order
// in the text matters: vector and matrix parameters go to the constant buffer declared last before
// them.
int32_t FloatToUnsignedBits(float value)
{
    // Negative values wrap as the unsigned conversion of their integer part.
    if (std::isnan(value) || value >= 4294967296.0f || value <= -2147483648.0f)
        return 0;
    // Going through a 64-bit integer keeps both halves of the range defined: 3000000000 becomes
    // the bit pattern of -1294967296, and -2.7 is cut to -2.
    const int64_t whole = static_cast<int64_t>(value);
    return static_cast<int32_t>(static_cast<uint32_t>(whole));
}
} // namespace

// The block is parsed in full before its type is judged, so an unknown or repeated type is
// reported as an error without stopping the parse. A syntax error inside the block does stop it,
// and the program is then deleted here because nothing owns it yet.
bool Parser::ParseProgramBlock()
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
    // Slot 0 has no name and means that no type matched. The search starts at 1, as a string view
    // must not be compared with a null pointer.
    static const char* const kTypeNames[kGpuProgramSlotCount] = {nullptr, "vp", "fp", "gp", "hp", "dp"};
    int slot = 0;
    for (int i = 1; i < kGpuProgramSlotCount; ++i)
        if (type.text == kTypeNames[i])
            slot = i;
    // The block was well formed, so the program is dropped and true is returned; parsing goes on
    // after its closing brace.
    if (slot == 0)
    {
        Error("Shader program had errors");
        KOVEX_DELETE(program, MemLabel::Shader);
        return true;
    }
    // The later program replaces the earlier one of the same type, which must be deleted before
    // its slot is overwritten.
    if (m_Pending[slot] != nullptr)
    {
        EngineString message = FormatString("Shader program of type '%s' already exists", kTypeNames[slot]);
        Error(message.c_str());
        KOVEX_DELETE(m_Pending[slot], MemLabel::Shader);
    }
    m_Pending[slot] = program;
    return true;
}

// Zero sub-programs are allowed. The loop ends at the first other token, which the caller then
// checks against the closing brace.
bool Parser::ParseProgramList(ParserProgram& program)
{
    while (Accept(kTokSubProgram))
    {
        bool hasPlatform = false;
        if (Peek() == kTokString)
        {
            hasPlatform = true;
            // Set only when a platform name is given; a sub-program without one keeps m_Skip false
            // and is therefore built.
            m_Skip = IsSubProgramPlatformSkipped(m_Platform, Text(Take().text));
        }
        PARSE(Expect('{'));
        // The null body of a skipped platform tells the parse steps below to read their tokens and
        // store nothing.
        ParserSubProgram* body = m_Skip ? nullptr : KOVEX_NEW(ParserSubProgram, MemLabel::Shader)();
        const bool parsed = ParseSubProgramBody(body) && Expect('}');
        // Cleared before the result is looked at, so the skip can't carry over to the next
        // sub-program.
        m_Skip = false;
        if (!parsed)
        {
            KOVEX_DELETE(body, MemLabel::Shader);
            return false;
        }
        // A sub-program skipped for its platform adds no entry, so the list's indexes don't count
        // it.
        if (body != nullptr || !hasPlatform)
            program.subPrograms.push_back(body);
    }
    return true;
}

// The parameter lists vector and matrix parameters go to: those of the
// last constant buffer declared so far, else the global ones.
dynamic_array<VectorParameter>& Parser::VectorList(ParserSubProgram& body)
{
    // With buffers A and then B declared, a parameter after B goes to B. Once one buffer exists,
    // no later parameter reaches the global list.
    return body.constantBuffers.empty() ? body.vectorParams
                                        : body.constantBuffers[body.constantBuffers.size() - 1].vectorParams;
}

dynamic_array<MatrixParameter>& Parser::MatrixList(ParserSubProgram& body)
{
    return body.constantBuffers.empty() ? body.matrixParams
                                        : body.constantBuffers[body.constantBuffers.size() - 1].matrixParams;
}

// Reads an index, a property name and perhaps a dimension. If dimensionNeeded is set the number
// must be there; if only dimensionAllowed is set it is read when present; otherwise
// defaultDimension stands. A vector without a number thus gets 4, and a scalar gets 1.
bool Parser::ParseVectorParam(ParserSubProgram* body, int type, bool dimensionNeeded, bool dimensionAllowed,
                              int defaultDimension)
{
    Take();
    float index, dimension = static_cast<float>(defaultDimension);
    TokenValue name;
    PARSE(ParseNumber(index));
    PARSE(ExpectValue(kTokPropRef, name));
    // For scalars a number here is left unread. The body parser doesn't know a bare number, so it
    // ends there and the missing brace becomes a syntax error.
    if (dimensionNeeded || (dimensionAllowed && Peek() == kTokNumber))
        PARSE(ParseNumber(dimension));
    if (body != nullptr)
    {
        VectorParameter parameter;
        parameter.name.assign(name.text.data(), name.text.size());
        parameter.type = type;
        // FloatToInt cuts off a fraction and saturates out-of-range values, so a number in the
        // text can't cause an undefined cast.
        parameter.index = FloatToInt(index);
        parameter.dimension = FloatToInt(dimension);
        VectorList(*body).push_back(std::move(parameter));
    }
    return true;
}

bool Parser::ParseMatrixParam(ParserSubProgram* body, int type)
{
    Take();
    // The row count is optional and stays 4 when no number follows the name.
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

// Accepts entries in any order and leaves the first unknown token for the caller's brace check.
// The body may be null, so each store is guarded while the tokens are consumed either way;
// otherwise a skipped sub-program would leave the parser in the middle of its text.
bool Parser::ParseSubProgramBody(ParserSubProgram* body)
{
    for (;;)
    {
        switch (Peek())
        {
        case kTokString:
        {
            const TokenValue source = Take();
            // Copies exactly the token's characters out of the scanned text and adds no
            // terminator. A second source string replaces the first.
            if (body != nullptr)
                body->source.assign(source.text.begin(), source.text.end());
            break;
        }
        case kTokGpuProgramIndex:
        {
            Take();
            float index;
            PARSE(ParseNumber(index));
            // Uses the wrapping conversion, not FloatToInt, so an index from 2147483648 up to the
            // unsigned limit keeps its bits in place of being clamped.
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
            // Both tokens have been checked by now, so a malformed binding fails even in a skipped
            // sub-program.
            if (body != nullptr)
                BindChannelChecked(body->channels, GetShaderChannelFromName(Text(name.text)), channel.number, false,
                                   nullptr);
            break;
        }
        case kTokFloat:
            // The second argument is the type number stored with the parameter: 0 for float, 1 for
            // int, 2 for bool, 3 for half and 4 for short. The flags after it decide whether a
            // dimension may or must follow.
            PARSE(ParseVectorParam(body, 0, false, false, 1));
            break;
        case kTokVector:
            PARSE(ParseVectorParam(body, 0, false, true, 4));
            break;
        case kTokScalarInt:
            PARSE(ParseVectorParam(body, 1, false, false, 1));
            break;
        case kTokVectorInt:
            // Unlike the plain vector above, the typed vectors require their dimension, so the
            // default of 4 passed here is always overwritten.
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
            // Clearing first makes a second keyword block replace the earlier one rather than add
            // to it. An empty block leaves no keywords enabled.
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
                // From here on VectorList and MatrixList return this buffer's lists, until another
                // buffer is declared.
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
                // The binding is stored by name and isn't matched to a declared buffer here, so it
                // may come before or after the declaration.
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

// Takes two forms: a name and dimension alone, or an index, a name, a dimension and an optional
// sampler index. The first token tells them apart, since the short form starts with the property
// name.
bool Parser::ParseTextureParam(ParserSubProgram* body)
{
    Take();
    TextureParameter parameter;
    TokenValue name, dimension;
    if (Peek() == kTokPropRef)
    {
        name = Take();
        PARSE(ExpectValue(kTokTextureDim, dimension));
        // Without an index the texture gets the number of textures stored so far: the third one
        // gets 2. It is a count and not the highest index in use. For a skipped body the value 0
        // is never stored.
        const int32_t count = body != nullptr ? static_cast<int32_t>(body->textureParams.size()) : 0;
        parameter.index = parameter.samplerIndex = count;
    }
    else
    {
        float index;
        PARSE(ParseNumber(index));
        PARSE(ExpectValue(kTokPropRef, name));
        PARSE(ExpectValue(kTokTextureDim, dimension));
        // The sampler shares the texture's index unless a number follows the dimension: index 2
        // followed by 5 gives texture 2 with sampler 5.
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
} // namespace Prismel
