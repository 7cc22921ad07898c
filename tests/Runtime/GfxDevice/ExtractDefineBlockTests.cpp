/*
 * Checks the function that cuts the blocks guarded by one define out of shader source, returning
 * their joined text and optionally the source that is left. A table of small sources covers
 * nesting, repeated blocks and incomplete input, each run with and without the second output. A
 * generated source then tries very deep nesting.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/GfxDevice/ExtractDefineBlock.h"

TEST(ExtractDefineBlock, CutsEveryTopLevelBlockOfTheStage)
{
    // The name must match as a whole word, so VERTEXCOLOR is left alone. The block keeps the
    // character after the name, while the line break after its #endif is dropped. A block that is
    // never closed stays in the remaining text.
    const struct
    {
        const char* source;
        const char* block;
        const char* remaining;
    } cases[] = {
        {"A\n#ifdef VERTEX\nv\n#endif\nB", "\nv\n", "A\nB"},
        {"#ifdef VERTEXCOLOR\nc\n#endif\n#ifdef VERTEX\nv\n#endif\n", "\nv\n", "#ifdef VERTEXCOLOR\nc\n#endif\n"},
        {"#ifdef VERTEX\n#if X\nx\n#endif\nv\n#endif\nrest", "\n#if X\nx\n#endif\nv\n", "rest"},
        {"a\n#ifdef VERTEX\n1\n#endif\nb\n#ifdef VERTEX\n2\n#endif\nc", "\n1\n\n2\n", "a\nb\nc"},
        {"no blocks here\n#ifdef FRAGMENT\nf\n#endif\n", "", "no blocks here\n#ifdef FRAGMENT\nf\n#endif\n"},
        {"a\n#ifdef VERTEX\n1\n#endif\nb\n#ifdef VERTEX\nopen", "\n1\n", "a\nb\n#ifdef VERTEX\nopen"},
        {"#ifdef VERTEX\tv\n#endif", "\tv\n", ""},
        {"#ifdef VERTEX", "", "#ifdef VERTEX"},
        {"", "", ""},
    };
    for (const auto& c : cases)
    {
        // Pre-filled to show that the output is replaced and not appended to, even for an empty
        // source.
        std::string remaining = "stale";
        EXPECT_EQ(ExtractDefineBlock("VERTEX", c.source, &remaining), c.block) << c.source;
        EXPECT_EQ(remaining, c.remaining) << c.source;
        EXPECT_EQ(ExtractDefineBlock("VERTEX", c.source, nullptr), c.block);
    }
}

TEST(ExtractDefineBlock, DeepNestingStaysLinear)
{
    // Many opening directives before their closers: each is looked at once.
    const int depth = 20000;
    std::string source = "#ifdef VERTEX\n";
    for (int i = 0; i < depth; ++i)
        source += "#if A\n";
    for (int i = 0; i < depth; ++i)
        source += "#endif\n";
    source += "#endif\ntail";
    std::string remaining;
    const std::string block = ExtractDefineBlock("VERTEX", source, &remaining);
    EXPECT_EQ(remaining, "tail");
    // All that is missing from the block is its own opening directive, its closing one and the
    // tail; the nested directives remain in it.
    EXPECT_EQ(block.size(), source.size() - strlen("#ifdef VERTEX") - strlen("#endif\ntail"));
}
