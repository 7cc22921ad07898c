// The shader language's lexer: splits one text into tokens, keeps the line
// number, handles the #LINE, #ERROR and #WARNING directives, nested block
// comments and line comments, and switches its keyword vocabulary by start
// condition as the tokens it returns ask. It reads the text in place and
// allocates nothing: token texts are views into the scanned text.
#pragma once

#include <cstddef>

#include "Runtime/Shaders/Prismel/PrismelTokens.h"

class ShaderErrors;

namespace Prismel
{
class Lexer
{
public:
    // errors receives the directives' messages and the lexer's own errors
    // (as "Parse error: ..."); may be null.
    Lexer(const char* text, size_t length, ShaderErrors* errors);

    // The next token (0 at the end of the input) and its value.
    int Next(TokenValue& value);

    int GetLine() const { return m_Line; }
    StartCondition GetCondition() const { return m_Condition; }
    size_t GetPosition() const { return static_cast<size_t>(m_Cursor - m_Begin); }

private:
    int ScanColorMaterial(TokenValue& value);
    bool SkipBlockComment();
    bool ReadLineDirective();
    bool ReadMessageDirective(bool isError);
    int ScanWord(TokenValue& value);
    int ScanNumberOrDigitKeyword(TokenValue& value);
    int ReturnKeyword(int token, int number, size_t length, TokenValue& value);
    void ApplyConditionChange(int token);
    void ReportError(const char* message);
    void EndInput()
    {
        m_Cursor = m_End;
        m_Ended = true;
    }

    const char* m_Begin;
    const char* m_Cursor;
    const char* m_End;
    ShaderErrors* m_Errors;
    int m_Line = 1;
    StartCondition m_Condition = kCondInitial;
    bool m_Ended = false;
    // After a search for a closing quote reached the end, no quote follows.
    bool m_NoMoreQuotes = false;
};

// Counts the tokens of a text with the same rules (the scan the benchmark
// compares the parser with).
size_t CountTokens(const char* text, size_t length);
}
