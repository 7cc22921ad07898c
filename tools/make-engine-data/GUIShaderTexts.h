// The texts of the two built-in shaders scripts draw textures with through
// the GUI's materials: "Internal-GUITextureBlit.shader" (the blit material:
// the texture tinted by the vertex colour, written as it is) and
// "Internal-GUITextureClip.shader" (the blend material: the same, blended
// over what is there by its alpha). Each is one pass drawn over everything,
// from both sides, without depth, its programs compiled from one GLSL ES 3
// text. They are built-in resources only: the script mapper does not list
// them, so the other files of the data folder do not change with them.
#pragma once

#include <cstdint>
#include <vector>

struct GUIShaderText
{
    const char* resourceName; // its row in the built-in table
    const char* shader;       // the shader text
    const char* program;      // the program of both stages
};

const std::vector<GUIShaderText>& GetGUIShaderTexts();
