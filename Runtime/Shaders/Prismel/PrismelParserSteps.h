// The shader language's recursive-descent parser: its token and state-stack
// steps, and the parse steps of each part of the grammar, defined by purpose
// in PrismelParser.cpp (values and the shader's structure),
// PrismelStateCommands.cpp, PrismelTextureStages.cpp, PrismelPrograms.cpp and
// PrismelProperties.cpp. Internal to the parser; PrismelParser.h is its entry.
#pragma once

#include <cmath>
#include <cstring>

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Shaders/Prismel/ParseShaderText.h"
#include "Runtime/Shaders/Prismel/PrismelLexer.h"
#include "Runtime/Shaders/Prismel/PrismelParser.h"
#include "Runtime/Shaders/Prismel/ShaderErrors.h"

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
// Drives a recursive-descent parse with one token of lookahead over the lexer. Run puts the root
// state at the bottom of the stack and starts at ParseShader; the steps then look with Peek,
// consume with Take, Accept or Expect, and push and pop state copies around blocks. The first
// failure is recorded by Fail and unwinds through PARSE as false, whereas Warn and Error only
// report and let parsing go on. The stack, the pending programs and the copy budget are shared by
// the steps, and the destructor frees what a failed parse leaves behind.
inline int32_t FloatToInt(float value)
{
    if (std::isnan(value))
        return 0;
    // As a float this limit rounds up to 2147483648, so the test catches the values that would
    // overflow the cast. Out-of-range input saturates and NaN gives 0, since casting either
    // directly is undefined behavior.
    if (value >= 2147483647.0f)
        return 2147483647;
    if (value <= -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<int32_t>(value);
}

// Meant for one Run: the result, budget and token count are set at construction and not reset. The
// text, shader, errors and root must outlive it, as it holds pointers or references to them.
class Parser
{
public:
    // The copy budget grows with the text: a text of 1000 characters gets 16000 + 1048576 =
    // 1064576 units. Short shaders thus have ample room, while the total copying stays
    // proportional to the input size.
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
        // The usual depth (root, shader, subshader, pass, a category or two)
        // in one allocation: growing from empty cost three for every text.
        m_Stack.reserve(8);
        // The cast only lets root share the stack's element type. Categories, subshaders and
        // passes push a copy before their state commands run, so those commands don't write to
        // root.
        m_Stack.push_back(const_cast<ParserShaderState*>(&root));
        // Requiring the end token makes text after the shader's closing brace a syntax error.
        const bool parsed = ParseShader() && Expect(kTokEnd);
        if (parsed)
            return kParseOK;
        // A step that returned false without recording a reason through Fail still yields a syntax
        // error, so a failed parse can't answer kParseOK.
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
    // Returns a copy, because the next Peek overwrites m_Value. The copy's text is a view into the
    // scanned text and stays readable after more tokens are taken.
    TokenValue Take()
    {
        Peek();
        m_HaveToken = false;
        ++m_TokensTaken;
        return m_Value;
    }
    // Leaves a token that doesn't match in place, so callers can try alternatives one after
    // another.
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
    // On a mismatch nothing is consumed and value is unchanged.
    bool ExpectValue(int token, TokenValue& value)
    {
        if (Peek() != token)
            return Fail(kParseSyntaxError, "syntax error");
        value = Take();
        return true;
    }
    bool Fail(int result, const char* message)
    {
        // Only the first failure is kept and reported. Steps that fail while the parse unwinds
        // neither replace its result nor add a message.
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
    // Doesn't touch m_Result, so a shader with such errors can still finish as kParseOK and the
    // caller has to look at the error list too.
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
        // Goes through Text, so it overwrites the scratch buffer and ends the life of a pointer
        // that Text returned earlier.
        name.Init(Text(text));
        return name;
    }

    // State stack -----------------------------------------------------------
    ParserShaderState& Top() { return *m_Stack[m_Stack.size() - 1]; }
    // Charges a copy by its rough size: a state with 3 tags and a 5-character name costs 96 + 5 +
    // 64 = 165. The budget is never refilled, so many shallow copies of a large state run out just
    // as deep nesting does.
    bool ChargeCopy(const ParserShaderState& state)
    {
        m_CopyBudget -= static_cast<int64_t>(state.tags.size()) * 32 + static_cast<int64_t>(state.name.size()) + 64;
        if (m_CopyBudget < 0)
            return Fail(kParseExhausted, "memory exhausted");
        return true;
    }
    // The root entry counts toward the limit, so at most 1999 copies can be open above it. Depth
    // and budget are checked before allocating, and a failure leaves the stack as it was.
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
    // Deletes the popped state unless it is root. References obtained from Top before this call
    // must not be used afterwards.
    void PopState()
    {
        ParserShaderState* state = m_Stack[m_Stack.size() - 1];
        m_Stack.pop_back();
        if (state != m_Root)
            KOVEX_DELETE(state, MemLabel::Shader);
    }

    // Values ----------------------------------------------------------------
    bool ParseValue(FloatOrProperty& out);
    bool ParseNumber(float& out);
    bool ParseClassArg(int tokenClass, FloatOrProperty& out);
    bool ParseToggle(FloatOrProperty& out);
    bool ParseOnOff(uint8_t& out);
    bool ParseColorArg(ColorOrProperty& out);
    bool ParseVectorLiteral(float (&out)[4]);

    // Shader structure ------------------------------------------------------
    bool ParseShader();
    bool ParseShaderItems();
    bool ParseCategory();
    bool ParseSubShader();
    // The inherited argument is passed by reference so that the first empty pass of a run can
    // store the shared copy for the passes after it.
    bool ParsePass(ParserBasePass*& out, ParserSubShader& owner, const ParserShaderState*& inherited);
    bool ParseGrabPass(ParserBasePass*& out);
    bool ParseGrabPassItems(ParserGrabPass& pass);
    static EngineString UpperCase(std::string_view text);
    bool ParseNormalPass(ParserBasePass*& out, ParserSubShader& owner, const ParserShaderState*& inherited);
    bool MakeEmptyPass(ParserBasePass*& out, ParserSubShader& owner, const ParserShaderState*& inherited);
    bool ParseTagBlock(ShaderTagMap& tags);

    // State commands --------------------------------------------------------
    bool ParseStateCommands();
    bool ParseAlphaTest(ParserShaderState& state);
    bool ParseBlendOp(ParserShaderState& state);
    bool ParseOffset(ParserShaderState& state);
    bool ParseBlend(ParserShaderState& state);
    bool ParseBindChannels(ParserShaderState& state);
    bool ParseMaterialBlock();
    bool ParseFogBlock();
    bool ParseStencilBlock();

    // Texture stages ----------------------------------------------------------
    bool ParseTextureStage(dynamic_array<ParserTextureStage>& stages);
    void WarnTextureMatrix(std::string_view name);
    bool ParseCombineSource(uint32_t& out);
    bool ParseCombiner(TextureCombiner& out);

    // Programs --------------------------------------------------------------
    bool ParseProgramBlock();
    bool ParseProgramList(ParserProgram& program);
    dynamic_array<VectorParameter>& VectorList(ParserSubProgram& body);
    dynamic_array<MatrixParameter>& MatrixList(ParserSubProgram& body);
    bool ParseVectorParam(ParserSubProgram* body, int type, bool dimensionNeeded, bool dimensionAllowed,
                          int defaultDimension);
    bool ParseMatrixParam(ParserSubProgram* body, int type);
    bool ParseSubProgramBody(ParserSubProgram* body);
    bool ParseTextureParam(ParserSubProgram* body);

    // Properties --------------------------------------------------------------
    bool ParseProperties();
    bool ParseProperty();
    bool ParseTextureOptions();

    Lexer m_Lexer;
    ParserShader& m_Shader;
    ShaderErrors& m_Errors;
    int m_Platform;
    const ParserShaderState* m_Root = nullptr;
    // The bottom entry is the borrowed root; the entries above it are owned by the parser.
    dynamic_array<ParserShaderState*> m_Stack{MemLabel::Shader};
    // Programs parsed but not yet taken by a pass, indexed by type slot. The parser owns them
    // until ParseNormalPass moves them out; slot 0 stays empty.
    ParserProgram* m_Pending[kGpuProgramSlotCount] = {};
    // True while the sub-program being read belongs to a platform that is skipped.
    bool m_Skip = false;
    EngineString m_ShaderName;
    // The single buffer behind Text, reused by each call.
    EngineString m_Scratch;
    int m_Token = 0;
    TokenValue m_Value;
    bool m_HaveToken = false;
    // Tokens consumed so far: tells whether a stretch of text set anything.
    uint64_t m_TokensTaken = 0;
    int m_Result = kParseOK;
    int64_t m_CopyBudget;
};
} // namespace Prismel
