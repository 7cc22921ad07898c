/*
 * Turns shader text into a parser tree and decides, by renderer code, which sub-program platform
 * strings are kept. A parse strips a byte order mark, sets up a root state, allocates the shader
 * and lets the parser fill it in place. When parsing fails the partial tree is destroyed here, so
 * the caller frees only a non-null result.
 */
#include "Runtime/Shaders/Prismel/ParseShaderText.h"

#include <cstring>

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Shaders/Prismel/PrismelParser.h"
#include "Runtime/Shaders/Prismel/ShaderErrors.h"
#include "Runtime/GfxDevice/Base/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"

namespace Prismel
{
ParserShader* ParseShaderText(const char* text, size_t length, int platformCode, ShaderErrors& errors)
{
    // The length test comes first so that a shorter text is not read past its end; a text of just
    // these three bytes goes on with length 0.
    if (length > 2 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
        static_cast<unsigned char>(text[2]) == 0xBF)
    {
        text += 3;
        length -= 3;
    }
    ParserShaderState root;
    InitRootShaderState(root);
    ParserShader* shader = KOVEX_NEW(ParserShader, MemLabel::Shader)();
    if (shader == nullptr)
    {
        errors.AddShaderError("Parse error: memory exhausted", 0, false);
        return nullptr;
    }
    const int result = PrismelParse(text, length, platformCode, *shader, root, errors);
    if (result != kParseOK)
    {
        DestroyParserShader(shader);
        return nullptr;
    }
    return shader;
}

void DestroyParserShader(ParserShader* shader)
{
    KOVEX_DELETE(shader, MemLabel::Shader);
}

// The match is by substring: for code 1, "d3d9 d3d11" is kept and "ps4" is skipped. A code without
// a case keeps every block.
bool IsSubProgramPlatformSkipped(int platformCode, const char* platformName)
{
    if (platformName == nullptr)
        return false;
    const char* word = nullptr;
    switch (platformCode)
    {
    case 0:
        word = "opengl";
        break;
    case 1:
        word = "d3d9";
        break;
    case 2:
        word = "d3d11";
        break;
    case 3:
        word = "ps3";
        break;
    case 6:
        word = "xbox360";
        break;
    case 12:
        word = "psp2";
        break;
    case 13:
        word = "ps4";
        break;
    case 14:
        word = "xboxone";
        break;
    case kGfxRendererOpenGLES20:
    case kGfxRendererOpenGLES3x:
    case kGfxRendererOpenGLCore:
    {
        // Here one matching variant name is enough to keep the block; with no names listed, it is
        // skipped.
        const GraphicsCaps& caps = GetGraphicsCaps();
        for (int i = 0; i < caps.shaderVariantNameCount; ++i)
            if (caps.shaderVariantNames[i] != nullptr && strstr(platformName, caps.shaderVariantNames[i]) != nullptr)
                return false;
        return true;
    }
    default:
        return false;
    }
    return strstr(platformName, word) == nullptr;
}
}
