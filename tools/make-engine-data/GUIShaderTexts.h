// The texts of the built-in shaders the GUI and texture drawing use, each
// one pass drawn over everything, from both sides, without depth, its
// programs compiled from one GLSL ES 3 text:
// - "Internal-GUITextureClip.shader" (the GUI's clip or blend material):
//   the texture tinted by the vertex colour, blended over what is there by
//   its alpha, faded outside the GUI clip rectangle;
// - "Internal-GUITextureBlit.shader" (the blit material): the same written
//   as it is inside the clip rectangle, nothing outside;
// - "Internal-GUITextureClipText.shader" (the clip-text material): text in
//   the vertex colour with the font atlas's alpha as its coverage, clipped
//   like the blend;
// - "Internal-GUITexture.shader" (what texture drawing without a material
//   of its own uses): the texture tinted by the vertex colour, blended,
//   never clipped.
// The clip rectangle reaches the programs as the device's GUI clip matrix
// ("_GUIClipTextureMatrix"), which maps a vertex's GUI position onto the
// global clip texture ("_GUIClipTexture"). They are built-in resources
// only: the script mapper does not list them, so the other files of the
// data folder do not change with them.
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
