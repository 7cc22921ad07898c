// The grammar of the shader language as a recursive-descent parser over the
// lexer's tokens, with the semantic actions that build the parser
// structures in the order the grammar's rules run them. Block nesting is
// bounded (deeper text is "memory exhausted"), as is the work of copying
// inherited render state into nested blocks.
#pragma once

#include <cstddef>

#include "Runtime/Shaders/Prismel/ParserStructures.h"

class ShaderErrors;

namespace Prismel
{
// How deep CATEGORY, SUBSHADER, PASS and state blocks may nest.
const int kMaxParserStateDepth = 2000;

// Runs the parser over text into shader; root is the state in force at the
// top. Answers a ParseResult.
int PrismelParse(const char* text, size_t length, int platformCode, ParserShader& shader, const ParserShaderState& root,
                 ShaderErrors& errors);
}
