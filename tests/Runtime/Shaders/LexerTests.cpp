/*
 * Feeds short shader texts to the Prismel lexer and compares the tokens, the final line and the
 * final start condition with a table. The lexer carries state from one token to the next: the
 * start condition selects the vocabulary a word is matched against, so the same word can be a
 * keyword in one place and an identifier in another. Further tests check the errors reported for
 * bad directives and unclosed comments, and the token counts of very long inputs.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Shaders/Prismel/PrismelLexer.h"
#include "Runtime/Shaders/Prismel/ShaderErrors.h"
#include "tests/Runtime/Shaders/ShaderTestSupport.h"

namespace
{
using namespace Prismel;

// One text and what lexing all of it has to give. In tokens, entries are joined by spaces: a bare
// name or character, name:text for tokens with a text or number, and name=value for enumerated
// ones.
struct LexCase
{
    const char* text;
    const char* tokens;
    // The line the lexer has reached at the end of the text, counted from 1 unless a #LINE
    // directive changes it.
    int line;
    // The condition left behind by the last token. It shows whether a vocabulary was left again,
    // which the tokens alone may not reveal.
    StartCondition condition;
};

TEST(PrismelLexer, TokensStartConditionsAndLines)
{
    // The last two columns explain many rows. In "ZTest LEqual SetTexture" the compare function
    // ends the compare vocabulary, so SetTexture is a keyword again and moves on to the texture
    // vocabulary. With "[_Z]" no compare function arrives, the compare condition stays, and
    // SetTexture is a plain identifier. ColorMask works alike: "RGB" ends its vocabulary, while
    // "0.5" and "Back" leave it active. The values 14 for RGB and 15 for rgba put alpha in the
    // lowest bit.
    const LexCase cases[] = {
        // Keywords ignore case; a longer word is an identifier.
        {"Pass PASS pass PassX", "PASS PASS PASS ident:PassX", 1, kCondInitial},
        {"ZWrite zwrite ZWRITE True false", "ZWRITE ZWRITE ZWRITE ON OFF", 1, kCondInitial},
        // Property references and their edges.
        {"[_MainTex] [My Prop (1)] []", "propref:_MainTex propref:My Prop (1) [ ]", 1, kCondInitial},
        {"[1a]", "[ number:1 ident:a ]", 1, kCondInitial},
        // Numbers.
        {"-.5 -0.5 - . 1e3 7.", "number:-0.5 number:-0.5 - . number:1 ident:e3 number:7", 1, kCondInitial},
        // Strings keep their line breaks and count them.
        {"\"a\nb\" x", "string:a\nb ident:x", 2, kCondInitial},
        {"\"open", "\" ident:open", 1, kCondInitial},
        // Line breaks of every kind count once.
        {"a\r\nb\n\rc\rd\ne", "ident:a ident:b ident:c ident:d ident:e", 5, kCondInitial},
        // Comments.
        {"a // note\nb", "ident:a ident:b", 2, kCondInitial},
        {"a /* x /* y */ z */ b", "ident:a ident:b", 1, kCondInitial},
        {"/* one\r\ntwo\n*/ c", "ident:c", 3, kCondInitial},
        // #LINE: the line break after the digits ends it uncounted; "\r\n" leaves "\n" counted.
        {"#LINE 100\nx", "ident:x", 100, kCondInitial},
        {"#line 100\r\nx", "ident:x", 101, kCondInitial},
        {"#LINE\nx", "ident:x", 0, kCondInitial},
        {"#LINE100 x", "ident:#LINE100 ident:x", 1, kCondInitial},
        // ZTest switches to the compare vocabulary until a compare function.
        {"ZTest LEqual SetTexture", "ZTEST compare_func=4 SETTEXTURE", 1, kCondTexture},
        {"ZTest [_Z] SetTexture", "ZTEST propref:_Z ident:SetTexture", 1, kCondCompare},
        {"LEqual", "ident:LEqual", 1, kCondInitial},
        // ColorMask values.
        {"ColorMask RGB", "COLORMASK color_mask_value=14", 1, kCondInitial},
        {"ColorMask 0", "COLORMASK color_mask_value=0", 1, kCondInitial},
        {"ColorMask rgba", "COLORMASK color_mask_value=15", 1, kCondInitial},
        {"ColorMask 0.5", "COLORMASK number:0.5", 1, kCondColorMask},
        {"ColorMask Back", "COLORMASK cull_mode=2", 1, kCondColorMask},
        // Texture stages: two-word sources need exactly one blank.
        {"SetTexture [_T] { combine previous alpha * one - texture alpha }",
         "SETTEXTURE propref:_T { COMBINE combine_source=4 * ONE - combine_source=5 }", 1, kCondInitial},
        {"SetTexture [_T] { combine previous  alpha", "SETTEXTURE propref:_T { COMBINE combine_source=0 ident:alpha", 1,
         kCondTexture},
        {"2D 3d Cube RECT any 2Dx",
         "texture_dim=2 texture_dim=3 texture_dim=4 texture_dim=2 texture_dim=5 texture_dim=2 ident:x", 1,
         kCondTexture},
        {"Float Int Color Range", "FLOAT FLOAT COLOR RANGE", 1, kCondInitial},
        {"2D Color Range", "texture_dim=2 ident:Color ident:Range", 1, kCondTexture},
        // Fog, stencil and colour material vocabularies.
        {"Fog { Mode Off Color (1,1,1,1) } Off",
         "FOG { MODE fog_mode=0 COLOR ( number:1 , number:1 , number:1 , number:1 ) } OFF", 1, kCondInitial},
        {"Stencil { Pass Zero Comp Less } ZTest", "STENCIL { PASS stencil_op=1 COMP compare_func=2 } ZTEST", 1,
         kCondCompare},
        {"ColorMaterial x { y\n AmbientAndDiffuse z", "COLORMATERIAL color_material_mode=2 ident:z", 2, kCondInitial},
        // Channel bindings; BIND after a texture dimension does not switch.
        {"Bind \"normal\", Color", "BIND string:normal , channel=1", 1, kCondInitial},
        {"Bind \"v\" TEXCOORD7 ATTR15", "BIND string:v channel=11 ident:ATTR15", 1, kCondInitial},
        {"2D Bind \"v\" Vertex", "texture_dim=2 BIND string:v ident:Vertex", 1, kCondTexture},
        // TexGen modes return to the texture vocabulary.
        {"2D TexGen CubeReflect }", "texture_dim=2 TEXGEN texgen_mode=0 }", 1, kCondInitial},
        // Everything else is a character of its own.
        {"{ } ( ) , = * + - @ \xC3\xA9", "{ } ( ) , = * + - @ \xC3 \xA9", 1, kCondInitial},
    };
    for (const LexCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        int line = 0;
        StartCondition condition = kCondInitial;
        // Fills line and condition as well, so it has to run before the two checks below.
        EXPECT_EQ(DescribeTokens(c.text, &line, &condition), c.tokens);
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(condition, c.condition);
    }
}

// A text that has to produce exactly one entry in ShaderErrors, with its message, line and
// severity.
struct LexErrorCase
{
    const char* text;
    const char* message;
    int line;
    bool warning;
};

TEST(PrismelLexer, DirectivesAndUnterminatedInputReportAtTheirLine)
{
    const LexErrorCase cases[] = {
        {"a /* open\n\n", "Parse error: Block comment not closed (EOF in comment)", 3, false},
        {"x\n#LINE 12", "Parse error: EOF in #LINE directive", 2, false},
        {"#warning\n", "Parse error: #warning not terminated", 1, false},
        {"#error text without end", "Parse error: #error not terminated", 1, false},
        {"\n#WARNING  look here\r\nx", "look here", 2, true},
        {"#Error broken\nx", "broken", 1, false},
    };
    for (const LexErrorCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        ShaderErrors errors;
        const std::string text = c.text;
        Lexer lexer(text.data(), text.size(), &errors);
        TokenValue value;
        // Reads to the end and drops the tokens, because an unclosed comment or directive shows up
        // once the input runs out.
        while (lexer.Next(value) != kTokEnd)
        {
        }
        // Has to stop the test on failure, since the first entry is dereferenced next.
        ASSERT_EQ(errors.Size(), 1u);
        const ShaderErrorEntry& entry = *errors.GetEntries().begin();
        EXPECT_EQ(entry.message, c.message);
        EXPECT_EQ(entry.line, c.line);
        EXPECT_EQ(entry.warning, c.warning);
    }
}

TEST(PrismelLexer, LongRunsOfQuotesAndOpenBrackets)
{
    // An odd number of quotes: 200000 of them pair up into 100000 empty strings, and the last one
    // has no partner and becomes a token of its own.
    std::string text(200001, '"');
    EXPECT_EQ(CountTokens(text.data(), text.size()), 100001u);
    std::string brackets;
    for (int i = 0; i < 50000; ++i)
        brackets += "[a ";
    // No bracket is ever closed, so each "[a " gives two tokens, the bracket and the identifier.
    // The text is 150000 characters long, and a lexer that searched to its end for every bracket
    // would need time quadratic in the length.
    EXPECT_EQ(CountTokens(brackets.data(), brackets.size()), 100000u);
}
}
