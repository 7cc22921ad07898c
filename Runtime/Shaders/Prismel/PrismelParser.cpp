// The parser's entry, its value steps and the shader's structure: the
// shader, its categories, subshaders and passes, grab passes and tags.
#include "Runtime/Shaders/Prismel/PrismelParserSteps.h"

#include "Runtime/Shaders/CurrentShaderName.h"
#include "Runtime/Shaders/Prismel/ParseShaderText.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace Prismel
{
// Builds the shader's tree of subshaders and passes from tokens, with render state handled as a
// stack of copies. ParseShader reads the header and hands its body to ParseShaderItems, which
// recurses through categories and opens subshaders. A category, subshader or non-empty pass pushes
// a copy of the enclosing state, lets the state commands change that copy and pops it at its
// closing brace, so settings flow inward and not back out. Finished nodes are attached to their
// parent. A failing step returns false, and states still on the stack are then freed by the
// Parser's destructor.
bool Parser::ParseValue(FloatOrProperty& out)
{
    if (Peek() == kTokNumber)
    {
        out = FloatOrProperty::Literal(Take().real);
        return true;
    }
    if (Peek() == kTokPropRef)
    {
        // Starting from a default object drops whatever value out held before, so a property
        // reference doesn't carry an old literal along with its name.
        out = FloatOrProperty();
        out.name = PropertyName(Take().text);
        return true;
    }
    return Fail(kParseSyntaxError, "syntax error");
}

// Takes a literal number alone, so a property reference is a syntax error here, unlike in
// ParseValue. On failure out keeps its old value, which lets callers preset a default.
bool Parser::ParseNumber(float& out)
{
    TokenValue value;
    PARSE(ExpectValue(kTokNumber, value));
    out = value.real;
    return true;
}

// propref or a keyword of one class, as a literal of its number.
bool Parser::ParseClassArg(int tokenClass, FloatOrProperty& out)
{
    if (Peek() == kTokPropRef)
        return ParseValue(out);
    TokenValue value;
    PARSE(ExpectValue(tokenClass, value));
    // The keyword's number from the lexer is stored as a float literal, so keyword arguments and
    // property references share one FloatOrProperty representation.
    out = FloatOrProperty::Literal(static_cast<float>(value.number));
    return true;
}

// On becomes the literal 1 and Off the literal 0, while a property reference leaves the choice to
// the property's value. ParseOnOff is the stricter form, for fields that hold a plain byte and
// can't name a property.
bool Parser::ParseToggle(FloatOrProperty& out)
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

bool Parser::ParseOnOff(uint8_t& out)
{
    if (Accept(kTokOn))
        out = 1;
    else if (Accept(kTokOff))
        out = 0;
    else
        return Fail(kParseSyntaxError, "syntax error");
    return true;
}

// Accepts one property for the whole color, or a bracketed list in which each component may itself
// be a number or a property. The list is gathered in a local, so out is unchanged when a component
// or bracket is missing.
bool Parser::ParseColorArg(ColorOrProperty& out)
{
    if (Peek() == kTokPropRef)
    {
        const TokenValue value = Take();
        // The whole color comes from the property, so the components are zeroed. The name is kept
        // both as text and as a FastPropertyName.
        out = ColorOrProperty::Literal(0, 0, 0, 0);
        out.nameText.assign(value.text.data(), value.text.size());
        out.name = PropertyName(value.text);
        return true;
    }
    // The fourth component starts at 1 and is replaced only if a third comma follows: (0.5, 0, 0)
    // gives 0.5, 0, 0, 1.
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

// Components must be plain numbers, and they are written straight into out, so a failure midway
// leaves the earlier ones already changed.
bool Parser::ParseVectorLiteral(float (&out)[4])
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
bool Parser::ParseShader()
{
    PARSE(Expect(kTokShader));
    TokenValue name;
    PARSE(ExpectValue(kTokString, name));
    m_Shader.name.assign(name.text.data(), name.text.size());
    m_ShaderName = m_Shader.name;
    // The name is published before the body is parsed, so it is already set while the properties
    // and items below are read.
    SetCurrentShaderName(m_Shader.name.c_str());
    PARSE(Expect('{'));
    PARSE(ParseProperties());
    PARSE(ParseShaderItems());
    return Expect('}');
}

// Reads items in any order until a token it doesn't know, which it leaves unread for the caller to
// check against its closing brace. It serves both the shader's body and a category's, so a
// fallback, dependency or editor inside a category still lands on the one shader. For a repeated
// fallback name or editor the last one wins, while dependencies add up.
bool Parser::ParseShaderItems()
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
                // Only the flag is set: a fallback name read earlier stays in place. The break
                // leaves the switch, not the loop, so further items are still read.
                m_Shader.fallbackOff = 1;
                break;
            }
            TokenValue fallback;
            PARSE(ExpectValue(kTokString, fallback));
            if (Accept(','))
            {
                // A number after the fallback name is accepted as part of the syntax, and its
                // value is dropped.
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

// State commands must come before the nested items, since they change the copy pushed here and the
// items then inherit it. Popping discards that copy, so a sibling after the category sees the
// outer state again. Categories can nest through ParseShaderItems, and the depth limit in
// PushState also bounds that recursion.
bool Parser::ParseCategory()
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

bool Parser::ParseSubShader()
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
    // Each round reads state commands and then requires a pass. A subshader therefore needs at
    // least one pass, and commands after its last pass are a syntax error.
    do
    {
        const uint64_t before = m_TokensTaken;
        PARSE(ParseStateCommands());
        // The token count is compared, not the state itself, so even a command that sets the same
        // value again ends the sharing.
        if (m_TokensTaken != before)
            inherited = nullptr;
        ParserBasePass* pass = nullptr;
        PARSE(ParsePass(pass, *subShader, inherited));
        subShader->passes.push_back(pass);
    } while (Peek() != '}');
    Take();
    PARSE(ChargeCopy(Top()));
    // Tags and LOD are read after the loop, so commands between passes count as well as those
    // before the first. The copy of the tags is charged to the budget like a pushed state.
    subShader->tags = Top().tags;
    subShader->lod = Top().lod;
    PopState();
    return true;
}

// Sets out only on success and hands ownership of the new pass to the caller. The reference of a
// use pass is read before the pass is allocated, so a syntax error there leaves nothing to free.
bool Parser::ParsePass(ParserBasePass*& out, ParserSubShader& owner, const ParserShaderState*& inherited)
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

bool Parser::ParseGrabPass(ParserBasePass*& out)
{
    Take();
    PARSE(Expect('{'));
    ParserGrabPass* pass = KOVEX_NEW(ParserGrabPass, MemLabel::Shader)();
    if (pass == nullptr)
        return Fail(kParseExhausted, "memory exhausted");
    // The pass has no owner until out is set, so a failure in its items or at the closing brace
    // must delete it here.
    const bool parsed = ParseGrabPassItems(*pass) && Expect('}');
    if (!parsed)
    {
        KOVEX_DELETE(pass, MemLabel::Shader);
        return false;
    }
    out = pass;
    return true;
}

bool Parser::ParseGrabPassItems(ParserGrabPass& pass)
{
    for (;;)
    {
        if (Accept(kTokTags))
        {
            // The block is read into its own map and merged once it is complete, so a syntax error
            // inside it leaves the pass's tags as they were.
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
            // A bare string names the texture to grab into. If several are given, the last one
            // stays.
            const TokenValue texture = Take();
            pass.textureName.assign(texture.text.data(), texture.text.size());
        }
        else
            return true;
    }
}

EngineString Parser::UpperCase(std::string_view text)
{
    EngineString upper(text);
    // Changes only the ASCII letters a to z, independent of locale: "Grab_1" becomes "GRAB_1", and
    // bytes of multi-byte characters pass through.
    for (char& c : upper)
        c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return upper;
}

bool Parser::ParseNormalPass(ParserBasePass*& out, ParserSubShader& owner, const ParserShaderState*& inherited)
{
    Take();
    PARSE(Expect('{'));
    // Programs still pending from before this pass are deleted first, so the pass collects only
    // those parsed inside its own braces.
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
    // The body takes its own copy of the state, because the stack's copy is deleted by PopState
    // below. That makes two charged copies for a non-empty pass.
    ParserPassBody* body = KOVEX_NEW(ParserPassBody, MemLabel::Shader)(Top());
    if (body == nullptr)
        return Fail(kParseExhausted, "memory exhausted");
    for (int i = 0; i < kGpuProgramSlotCount; ++i)
    {
        // Ownership moves to the body. Clearing the slot keeps the next pass and the destructor
        // from deleting the same program again.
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
bool Parser::MakeEmptyPass(ParserBasePass*& out, ParserSubShader& owner, const ParserShaderState*& inherited)
{
    if (inherited == nullptr)
    {
        PARSE(ChargeCopy(Top()));
        ParserShaderState* copy = KOVEX_NEW(ParserShaderState, MemLabel::Shader)(Top());
        if (copy == nullptr)
            return Fail(kParseExhausted, "memory exhausted");
        // The subshader owns the shared copy and the passes just point at it, so it outlives the
        // stack entry it was made from. Two empty passes in a row, with no command between them,
        // get the same pointer.
        owner.inheritedStates.push_back(copy);
        inherited = copy;
    }
    ParserPass* pass = KOVEX_NEW(ParserPass, MemLabel::Shader)(inherited);
    if (pass == nullptr)
        return Fail(kParseExhausted, "memory exhausted");
    out = pass;
    return true;
}

bool Parser::ParseTagBlock(ShaderTagMap& tags)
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
        // The value must be the same kind of token as its key: a quoted key needs a quoted value
        // and a bare word needs a bare word.
        PARSE(ExpectValue(token, value));
        // The key's ID must be taken before the value's, because both texts pass through the one
        // scratch buffer of Text. A repeated key overwrites the earlier value.
        const int32_t keyID = GetShaderTagID(Text(key.text));
        tags[keyID] = GetShaderTagID(Text(value.text));
    }
    return Expect('}');
}

int PrismelParse(const char* text, size_t length, int platformCode, ParserShader& shader, const ParserShaderState& root,
                 ShaderErrors& errors)
{
    // The parser lives for this one call and keeps references to shader and errors. After a
    // failure, subshaders already attached stay in shader, while open states and pending programs
    // go with the parser.
    Parser parser(text, length, platformCode, shader, errors);
    return parser.Run(root);
}
} // namespace Prismel
