// The one entry of the shader language's front end: parses a whole text
// into the parser structures, every message going to the shader's error
// list. Also the platform filter of SUBPROGRAM blocks.
#pragma once

#include <cstddef>

#include "Runtime/Shaders/Prismel/ParserStructures.h"

class ShaderErrors;

namespace Prismel
{
// Parser results.
enum ParseResult : int
{
    kParseOK = 0,
    kParseSyntaxError = 1,
    kParseExhausted = 2,
};

// The parsed shader (owned by the caller, free with DestroyParserShader), or
// null when the text does not parse. platformCode is the device's renderer.
ParserShader* ParseShaderText(const char* text, size_t length, int platformCode, ShaderErrors& errors);
void DestroyParserShader(ParserShader* shader);

// Whether a SUBPROGRAM block with that platform string is to be discarded;
// platformName may be null (no platform string: always kept).
bool IsSubProgramPlatformSkipped(int platformCode, const char* platformName);
}
