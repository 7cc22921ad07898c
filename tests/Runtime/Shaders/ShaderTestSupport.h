// Helpers shared by the shader tests: property names from text, reading the
// corpus of shader texts and rendering a lexer's tokens as text.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/Base/FastPropertyName.h"
#include "Runtime/Shaders/Prismel/PrismelLexer.h"

inline FastPropertyName Name(const char* text)
{
    FastPropertyName name;
    name.Init(text);
    return name;
}

// The project's colour space as the player reports it: 1 installs player
// settings that ask for linear rendering on a device that has it, 0 removes
// them (gamma).
inline void SetActiveColorSpace(int colorSpace)
{
    static PlayerSettings* settings = nullptr;
    if (settings == nullptr)
        settings = KOVEX_NEW(PlayerSettings, MemLabel::BaseObject)(MemLabel::BaseObject);
    settings->m_ActiveColorSpace = colorSpace;
    GetGraphicsCaps().hasLinearRendering = colorSpace == 1;
    SetActiveColorSpaceSource(&ReadPlayerColorSpace);
    SetGlobalManager(kPlayerSettings, colorSpace == 1 ? settings : nullptr);
    GetActiveColorSpace();
}

inline std::string ShaderCorpusPath(const std::string& name)
{
    const char* root = getenv("VELORA_SOURCE_DIR");
    return std::string(root != nullptr ? root : ".") + "/tests/Runtime/Shaders/corpus/" + name;
}

inline std::string ReadShaderCorpus(const std::string& name)
{
    std::ifstream file(ShaderCorpusPath(name), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Tokens separated by single spaces: keywords by name, keyword classes as
// name=value, texts as class:text, numbers as number:%g, characters as themselves.
inline std::string DescribeTokens(const std::string& text, int* finalLine = nullptr,
                                  Prismel::StartCondition* finalCondition = nullptr)
{
    Prismel::Lexer lexer(text.data(), text.size(), nullptr);
    Prismel::TokenValue value;
    std::string out;
    for (int token = lexer.Next(value); token != Prismel::kTokEnd; token = lexer.Next(value))
    {
        if (!out.empty())
            out += ' ';
        out += Prismel::TokenName(token);
        if (token >= Prismel::kTokCullMode && token <= Prismel::kTokColorMaterialMode)
            out += "=" + std::to_string(value.number);
        else if (token == Prismel::kTokIdent || token == Prismel::kTokString || token == Prismel::kTokPropRef)
            out += ":" + std::string(value.text);
        else if (token == Prismel::kTokNumber)
        {
            char number[32];
            snprintf(number, sizeof(number), ":%g", value.real);
            out += number;
        }
    }
    if (finalLine != nullptr)
        *finalLine = lexer.GetLine();
    if (finalCondition != nullptr)
        *finalCondition = lexer.GetCondition();
    return out;
}
