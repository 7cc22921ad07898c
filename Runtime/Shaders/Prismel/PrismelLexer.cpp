/*
 * Splits shader text into tokens on demand: each call to Next skips blanks, comments and
 * directives, then returns one token and fills the TokenValue. What a word means depends on a
 * start condition, which the keyword lookup reads and the returned token may change, so tokens
 * have to be drawn in source order from one Lexer. The cursor, the line count and the condition
 * are the state the scanning methods share. Text values are views into the source buffer, which
 * must outlive them. Unterminated comments and directives are reported and end the token stream.
 */
#include "Runtime/Shaders/Prismel/PrismelLexer.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Shaders/Prismel/PrismelKeywords.h"
#include "Runtime/Core/Text/NameCompare.h"
#include "Runtime/Shaders/Prismel/ShaderErrors.h"

namespace Prismel
{
namespace
{
bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
// '#' counts as a letter so that directives are first read as whole words. A '#' word that is no
// directive comes out as an ordinary identifier.
bool IsIdentStart(char c)
{
    return IsLetter(c) || c == '_' || c == '#';
}
bool IsIdentChar(char c)
{
    return IsIdentStart(c) || IsDigit(c);
}
// Covers text such as "Enum(Off, 0)" between brackets. Line breaks are not in the set, so a
// property reference cannot span lines and needs no line counting.
bool IsPropRefChar(char c)
{
    return IsIdentChar(c) || c == ' ' || c == '(' || c == ')' || c == ',' || c == '.';
}
// A prefix test: it does not check what follows the word, so callers that need a whole word
// compare the length too. The word must be given in upper case.
bool MatchesUpper(const char* text, const char* end, const char* word)
{
    for (; *word != '\0'; ++word, ++text)
        if (text >= end || UpperASCII(*text) != *word)
            return false;
    return true;
}
// '0' is a valid letter that adds no bit, hence -1 rather than 0 for characters that do not belong
// in a mask.
int ColorMaskBit(char c)
{
    switch (UpperASCII(c))
    {
    case 'R':
        return 8;
    case 'G':
        return 4;
    case 'B':
        return 2;
    case 'A':
        return 1;
    case '0':
        return 0;
    default:
        return -1;
    }
}

// The length of a number at p: -?[0-9]+(\.[0-9]*)? or -?\.[0-9]+; 0 when none.
size_t NumberLength(const char* p, const char* end)
{
    const char* q = p;
    if (q < end && *q == '-')
        ++q;
    if (q < end && IsDigit(*q))
    {
        while (q < end && IsDigit(*q))
            ++q;
        if (q < end && *q == '.')
        {
            ++q;
            while (q < end && IsDigit(*q))
                ++q;
        }
        return static_cast<size_t>(q - p);
    }
    // A leading point needs a digit after it, so "." and "-" alone give 0 while "-.5" gives 3.
    // Exponents are not part of a number: "1e5" is the number 1 followed by the identifier e5.
    if (q + 1 < end && *q == '.' && IsDigit(q[1]))
    {
        q += 2;
        while (q < end && IsDigit(*q))
            ++q;
        return static_cast<size_t>(q - p);
    }
    return 0;
}

// Expects a range measured by NumberLength, so the syntax is already valid and only the magnitude
// can fail. from_chars ignores the locale and needs no terminator after the range.
float NumberValue(const char* p, size_t length)
{
    float value = 0.0f;
    const std::from_chars_result result = std::from_chars(p, p + length, value);
    if (result.ec == std::errc::result_out_of_range)
    {
        // Too large is infinite, too small is zero, as the C conversion gives.
        bool nonZeroInteger = false;
        // Without exponents, a nonzero digit before the point means a magnitude of at least 1, so
        // the failure must be overflow. Otherwise the value is below 1 and it must be underflow.
        for (const char* q = p; q < p + length && *q != '.'; ++q)
            nonZeroInteger = nonZeroInteger || (*q >= '1' && *q <= '9');
        value = nonZeroInteger ? HUGE_VALF : 0.0f;
        if (*p == '-')
            value = -value;
    }
    return value;
}
}

// Keeps pointers into the caller's text without copying it. The errors pointer may be null, in
// which case messages are dropped but scanning stops at the same places.
Lexer::Lexer(const char* text, size_t length, ShaderErrors* errors)
    : m_Begin(text), m_Cursor(text), m_End(text + length), m_Errors(errors)
{
}

void Lexer::ReportError(const char* message)
{
    if (m_Errors == nullptr)
        return;
    EngineString text("Parse error: ");
    text += message;
    m_Errors->AddShaderError(text.c_str(), m_Line, false);
}

// Common exit for keyword tokens. The condition changes only after the word has been looked up, so
// it takes effect from the next token on.
int Lexer::ReturnKeyword(int token, int number, size_t length, TokenValue& value)
{
    value.number = number;
    m_Cursor += length;
    ApplyConditionChange(token);
    return token;
}

// The transitions of the lexer. Some conditions last for one operand and others until a closing
// brace. For "ZTest Less", ZTEST sets Compare, LESS is then known as a compare function, and that
// token returns to Initial.
void Lexer::ApplyConditionChange(int token)
{
    switch (token)
    {
    case kTokSetTexture:
    case kTokTextureDim:
    // The mode is the operand of TEXGEN, which is only known inside a texture block, so the lexer
    // goes back there and not to Initial.
    case kTokTexGenMode:
        m_Condition = kCondTexture;
        break;
    case kTokTexGen:
        m_Condition = kCondTexGen;
        break;
    case kTokFog:
        m_Condition = kCondFog;
        break;
    case kTokStencil:
        m_Condition = kCondStencil;
        break;
    case kTokColorMaterial:
        m_Condition = kCondColorMaterial;
        break;
    case kTokBind:
        // Inside a texture block BIND is a plain property of the texture. Elsewhere it introduces
        // a channel name, which needs the Bind vocabulary.
        if (m_Condition != kCondTexture)
            m_Condition = kCondBind;
        break;
    case kTokChannel:
    case kTokColorMaskValue:
    case kTokColorMaterialMode:
    case kTokUsePass:
    case kTokGrabPass:
    case kTokBlend:
    case kTokBlendOp:
    case kTokProgram:
    case kTokSubProgram:
        m_Condition = kCondInitial;
        break;
    case kTokPass:
        // In a stencil block PASS labels an operation, and leaving the condition would make the
        // following KEEP or REPLACE an identifier.
        if (m_Condition != kCondStencil)
            m_Condition = kCondInitial;
        break;
    case kTokZTest:
    case kTokAlphaTest:
        m_Condition = kCondCompare;
        break;
    case kTokCompareFunc:
        // Stencil blocks use the same compare functions but have to last until their brace.
        if (m_Condition == kCondCompare)
            m_Condition = kCondInitial;
        break;
    case kTokColorMask:
        m_Condition = kCondColorMask;
        break;
    case '}':
        if (m_Condition == kCondTexture || m_Condition == kCondFog || m_Condition == kCondStencil)
            m_Condition = kCondInitial;
        break;
    default:
        break;
    }
}

bool Lexer::SkipBlockComment()
{
    // The cursor is past the opening "/*".
    int depth = 1;
    while (m_Cursor < m_End)
    {
        const char c = *m_Cursor++;
        if (c == '\n')
            ++m_Line;
        else if (c == '\r')
        {
            ++m_Line;
            if (m_Cursor < m_End && *m_Cursor == '\n')
                ++m_Cursor;
        }
        else if (c == '/' && m_Cursor < m_End && *m_Cursor == '*')
        {
            ++m_Cursor;
            ++depth;
        }
        else if (c == '*' && m_Cursor < m_End && *m_Cursor == '/')
        {
            ++m_Cursor;
            if (--depth == 0)
                return true;
        }
    }
    ReportError("Block comment not closed (EOF in comment)");
    EndInput();
    return false;
}

bool Lexer::ReadLineDirective()
{
    // The cursor is past "#LINE".
    int64_t line = 0;
    int digits = 0;
    while (m_Cursor < m_End)
    {
        const char c = *m_Cursor++;
        if (c == ' ' || c == '\t')
            continue;
        if (IsDigit(c))
        {
            if (digits < 255)
            {
                ++digits;
                // Stops growing once the int limit is reached, so the 64-bit value cannot overflow
                // however many digits follow. 99999999999 ends up as 2147483647 through the clamp
                // below.
                if (line < 0x7FFFFFFF)
                    line = line * 10 + (c - '0');
            }
            continue;
        }
        m_Line = static_cast<int>(line > 0x7FFFFFFF ? 0x7FFFFFFF : line);
        return true;
    }
    ReportError("EOF in #LINE directive");
    EndInput();
    return false;
}

// Passes the rest of the line on as an error or a warning. An empty message, or one that runs into
// the end of the input, is itself an error and stops the lexer.
bool Lexer::ReadMessageDirective(bool isError)
{
    while (m_Cursor < m_End && (*m_Cursor == ' ' || *m_Cursor == '\t'))
        ++m_Cursor;
    const char* start = m_Cursor;
    while (m_Cursor < m_End && *m_Cursor != '\n' && *m_Cursor != '\r')
        ++m_Cursor;
    if (m_Cursor == start || m_Cursor >= m_End)
    {
        ReportError(isError ? "#error not terminated" : "#warning not terminated");
        EndInput();
        return false;
    }
    if (m_Errors != nullptr)
    {
        EngineString message(start, static_cast<size_t>(m_Cursor - start));
        // Reported before the line break is counted, so the message carries the directive's own
        // line.
        m_Errors->AddShaderError(message.c_str(), m_Line, !isError);
    }
    const char first = *m_Cursor++;
    // Two different break characters in a row form one line break, while two equal ones are two
    // lines.
    if (m_Cursor < m_End && (*m_Cursor == '\n' || *m_Cursor == '\r') && *m_Cursor != first)
        ++m_Cursor;
    ++m_Line;
    return true;
}

// Discards everything up to one of the two mode names, without producing tokens for what it skips.
// Only line breaks are noted on the way, to keep the line count right.
int Lexer::ScanColorMaterial(TokenValue& value)
{
    while (m_Cursor < m_End)
    {
        const char c = *m_Cursor;
        if (c == '\n' || c == '\r')
        {
            ++m_Cursor;
            if (m_Cursor < m_End && (*m_Cursor == '\n' || *m_Cursor == '\r') && *m_Cursor != c)
                ++m_Cursor;
            ++m_Line;
            continue;
        }
        if (MatchesUpper(m_Cursor, m_End, "EMISSION"))
            return ReturnKeyword(kTokColorMaterialMode, 1, 8, value);
        if (MatchesUpper(m_Cursor, m_End, "AMBIENTANDDIFFUSE"))
            return ReturnKeyword(kTokColorMaterialMode, 2, 17, value);
        ++m_Cursor;
    }
    return kTokEnd;
}

// Returns a token, or -1, -2 or -3 for #LINE, #WARNING and #ERROR with the cursor just past the
// word, leaving the rest to Next. The caller has already checked the first character.
int Lexer::ScanWord(TokenValue& value)
{
    const char* p = m_Cursor;
    const char* q = p + 1;
    while (q < m_End && IsIdentChar(*q))
        ++q;
    const size_t length = static_cast<size_t>(q - p);

    if (*p == '#')
    {
        // Directives beat identifiers of the same length.
        if (length == 5 && MatchesUpper(p, m_End, "#LINE"))
        {
            m_Cursor = q;
            return -1;
        }
        if (length == 8 && MatchesUpper(p, m_End, "#WARNING"))
        {
            m_Cursor = q;
            return -2;
        }
        if (length == 6 && MatchesUpper(p, m_End, "#ERROR"))
        {
            m_Cursor = q;
            return -3;
        }
    }
    // Has to come before the single-word lookup, which would return "texture" alone and leave
    // "alpha" as an identifier. "texture alpha" gives 1 + 4 = 5 and consumes 7 + 6 characters; the
    // plain sources use 0 to 3, so the two ranges do not overlap.
    if (m_Condition == kCondTexture && q + 6 <= m_End && *q == ' ' && MatchesUpper(q + 1, m_End, "ALPHA"))
    {
        // Two-word combiner sources, exactly one blank between the words.
        const KeywordEntry* source = FindKeyword(p, length, kCondTexture);
        if (source != nullptr && source->token == kTokCombineSource)
            return ReturnKeyword(kTokCombineSource, source->value + 4, length + 6, value);
    }
    if (const KeywordEntry* keyword = FindKeyword(p, length, m_Condition))
        return ReturnKeyword(keyword->token, keyword->value, length, value);
    // The whole word must consist of mask letters: "RGB" gives 8 + 4 + 2 = 14, while "RGX" falls
    // through and becomes an identifier.
    if (m_Condition == kCondColorMask)
    {
        int mask = 0;
        size_t run = 0;
        while (run < length && ColorMaskBit(p[run]) >= 0)
            mask |= ColorMaskBit(p[run++]);
        if (run == length)
            return ReturnKeyword(kTokColorMaskValue, mask, length, value);
    }
    value.text = std::string_view(p, length);
    m_Cursor = q;
    return kTokIdent;
}

// Handles keywords that start with a digit, which never reach ScanWord, and picks the longer of
// keyword and number. Returns 0 when neither is there, as for a lone '-'.
int Lexer::ScanNumberOrDigitKeyword(TokenValue& value)
{
    const char* p = m_Cursor;
    const size_t numberLength = NumberLength(p, m_End);
    size_t keywordLength = 0;
    int keywordToken = 0;
    int keywordValue = 0;
    if ((m_Condition == kCondInitial || m_Condition == kCondTexture) && (*p == '2' || *p == '3') && p + 1 < m_End &&
        UpperASCII(p[1]) == 'D')
    {
        keywordLength = 2;
        keywordToken = kTokTextureDim;
        keywordValue = *p - '0';
    }
    else if (m_Condition == kCondColorMask && *p == '0')
    {
        int mask = 0;
        while (p + keywordLength < m_End && ColorMaskBit(p[keywordLength]) >= 0)
            mask |= ColorMaskBit(p[keywordLength++]);
        keywordToken = kTokColorMaskValue;
        keywordValue = mask;
    }
    // A tie goes to the keyword, so "0" after ColorMask is the empty mask. "0.5" is longer as a
    // number and stays one; "2D" beats the number 2.
    if (keywordLength != 0 && keywordLength >= numberLength)
        return ReturnKeyword(keywordToken, keywordValue, keywordLength, value);
    if (numberLength == 0)
        return 0;
    value.real = NumberValue(p, numberLength);
    m_Cursor += numberLength;
    return kTokNumber;
}

// Whatever is skipped continues the loop; a character that starts nothing longer leaves the switch
// and is returned as itself.
int Lexer::Next(TokenValue& value)
{
    if (m_Ended)
        return kTokEnd;
    // One test before the loop is enough, because the condition changes only when a token is about
    // to be returned.
    if (m_Condition == kCondColorMaterial)
        return ScanColorMaterial(value);
    while (m_Cursor < m_End)
    {
        const char c = *m_Cursor;
        switch (c)
        {
        case ' ':
        case '\t':
            ++m_Cursor;
            continue;
        case '\n':
        case '\r':
            ++m_Cursor;
            if (m_Cursor < m_End && (*m_Cursor == '\n' || *m_Cursor == '\r') && *m_Cursor != c)
                ++m_Cursor;
            ++m_Line;
            continue;
        case '/':
            if (m_Cursor + 1 < m_End && m_Cursor[1] == '/')
            {
                // Stops in front of the line break so that the loop counts it.
                while (m_Cursor < m_End && *m_Cursor != '\n' && *m_Cursor != '\r')
                    ++m_Cursor;
                continue;
            }
            if (m_Cursor + 1 < m_End && m_Cursor[1] == '*')
            {
                m_Cursor += 2;
                if (!SkipBlockComment())
                    return kTokEnd;
                continue;
            }
            break;
        case '[':
        {
            const char* q = m_Cursor + 1;
            if (q < m_End && IsIdentStart(*q))
            {
                while (q < m_End && IsPropRefChar(*q))
                    ++q;
                if (q < m_End && *q == ']')
                {
                    value.text = std::string_view(m_Cursor + 1, static_cast<size_t>(q - m_Cursor - 1));
                    m_Cursor = q + 1;
                    return kTokPropRef;
                }
            }
            break;
        }
        case '"':
        {
            if (m_NoMoreQuotes)
                break;
            const char* close =
                static_cast<const char*>(memchr(m_Cursor + 1, '"', static_cast<size_t>(m_End - m_Cursor - 1)));
            // An unclosed quote is no error here: it becomes a one-character token and scanning
            // goes on behind it.
            if (close == nullptr)
            {
                m_NoMoreQuotes = true;
                break;
            }
            value.text = std::string_view(m_Cursor + 1, static_cast<size_t>(close - m_Cursor - 1));
            // The cursor jumps over the whole string, so newlines inside it have to be counted
            // here.
            for (char t : value.text)
                m_Line += t == '\n' ? 1 : 0;
            m_Cursor = close + 1;
            return kTokString;
        }
        default:
            if (IsIdentStart(c))
            {
                const int token = ScanWord(value);
                if (token >= 0)
                    return token;
                const bool read = token == -1 ? ReadLineDirective() : ReadMessageDirective(token == -3);
                if (!read)
                    return kTokEnd;
                continue;
            }
            if (IsDigit(c) || c == '-' || c == '.')
            {
                const int token = ScanNumberOrDigitKeyword(value);
                if (token != 0)
                    return token;
            }
            break;
        }
        // Any other character is a token of its own.
        ++m_Cursor;
        const int token = static_cast<unsigned char>(c);
        ApplyConditionChange(token);
        // A NUL byte in the text is returned as kTokLast, for which TokenName gives "NUL".
        return token == 0 ? static_cast<int>(kTokLast) : token;
    }
    return kTokEnd;
}

// Runs a separate lexer over the text without an error sink. The end token is not counted, and a
// comment or directive that ends the input early also ends the count.
size_t CountTokens(const char* text, size_t length)
{
    Lexer lexer(text, length, nullptr);
    TokenValue value;
    size_t count = 0;
    while (lexer.Next(value) != kTokEnd)
        ++count;
    return count;
}

// Gives a printable name for messages. The pointers refer to static storage, so callers need not
// copy or free them.
const char* TokenName(int token)
{
    static const char* const kNames[] = {
        "SHADER",
        "PROPERTIES",
        "SUBSHADER",
        "CATEGORY",
        "PASS",
        "USEPASS",
        "GRABPASS",
        "TAGS",
        "LOD",
        "NAME",
        "FALLBACK",
        "DEPENDENCY",
        "CUSTOMEDITOR",
        "BINDCHANNELS",
        "LIGHTING",
        "SEPARATESPECULAR",
        "ALPHATOMASK",
        "OFFSET",
        "ZWRITE",
        "ZTEST",
        "ALPHATEST",
        "CULL",
        "BLEND",
        "BLENDOP",
        "COLORMASK",
        "COLORMATERIAL",
        "MATERIAL",
        "AMBIENT",
        "DIFFUSE",
        "SPECULAR",
        "EMISSION",
        "SHININESS",
        "COLOR",
        "RANGE",
        "FOG",
        "STENCIL",
        "PROGRAM",
        "SUBPROGRAM",
        "GPUPROGRAMID",
        "ON",
        "OFF",
        "BIND",
        "SETTEXTURE",
        "FLOAT",
        "VECTOR",
        "MATRIX",
        "MATRIXHALF",
        "KEYWORDS",
        "CONSTBUFFER",
        "BINDCB",
        "SETBUFFER",
        "GPUPROGRAMINDEX",
        "VECTORINT",
        "SCALARINT",
        "VECTORBOOL",
        "SCALARBOOL",
        "VECTORHALF",
        "SCALARHALF",
        "VECTORSHORT",
        "SCALARSHORT",
        "CONSTANTCOLOR",
        "COMBINE",
        "ONE",
        "QUAD",
        "DOUBLE",
        "LERP",
        "DOT3",
        "DOT3RGBA",
        "LIGHTMAPMODE",
        "TEXGEN",
        "MODE",
        "DENSITY",
        "REF",
        "READMASK",
        "WRITEMASK",
        "COMP",
        "FAIL",
        "ZFAIL",
        "COMPFRONT",
        "PASSFRONT",
        "FAILFRONT",
        "ZFAILFRONT",
        "COMPBACK",
        "PASSBACK",
        "FAILBACK",
        "ZFAILBACK",
        "cull_mode",
        "blend_factor",
        "blend_op_value",
        "compare_func",
        "stencil_op",
        "texgen_mode",
        "color_mask_value",
        "channel",
        "fog_mode",
        "combine_source",
        "texture_dim",
        "color_material_mode",
        "ident",
        "string",
        "propref",
        "number",
        "NUL",
    };
    // Checks the number of names only. Their order must follow the token enumeration, since the
    // name is found by its distance from kTokFirstKeyword.
    static_assert(sizeof(kNames) / sizeof(kNames[0]) == kTokLast - kTokFirstKeyword + 1, "one name per token");
    if (token == kTokEnd)
        return "end of input";
    if (token >= kTokFirstKeyword && token <= kTokLast)
        return kNames[token - kTokFirstKeyword];
    // Each character has its own row, so two names can be used in one message. The second byte is
    // never written and stays zero, which terminates the string.
    static char single[256][2];
    if (token > 0 && token < 256)
    {
        single[token][0] = static_cast<char>(token);
        return single[token];
    }
    return "?";
}
}
