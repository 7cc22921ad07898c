// The texts of the built-in shaders compiled from one GLSL text each: the
// error shader, the sprites' default shader, and the hidden shaders the
// engine finds by name through the script mapper (a camera's cube-face copy,
// the reflection probes' cube blend, copy and blur, the screen-space shadow
// collection and the camera's depth-normals replacement). Each is one pass whose vertex and fragment programs are
// compiled from the same GLSL ES 3 text (its VERTEX and FRAGMENT blocks), the programs at indices 0 and 1 of the
// shader's compiled blob. The data writer ships them in the built-in resource file; tests that need the same shaders
// use these texts.
#pragma once

#include <cstdint>
#include <vector>

// The cube shaders' vertex stage: the face corner's direction passed on
// (tests write their own cube programs over it).
#define KOVEX_CUBE_FACE_VERTEX_STAGE                                                                                   \
    "#version 300 es\n"                                                                                                \
    "uniform highp mat4 glstate_matrix_mvp;\n"                                                                         \
    "#ifdef VERTEX\n"                                                                                                  \
    "in highp vec4 in_POSITION0;\n"                                                                                    \
    "in highp vec3 in_TEXCOORD0;\n"                                                                                    \
    "out highp vec3 dir;\n"                                                                                            \
    "void main() { gl_Position = glstate_matrix_mvp * in_POSITION0; dir = in_TEXCOORD0; }\n"                           \
    "#endif\n"

// Magenta wherever it draws.
extern const char* const kErrorProgram;
// "_MainTex" times the vertex colour times "_Color", premultiplied by its
// alpha (the pass blends One, OneMinusSrcAlpha).
extern const char* const kSpritesDefaultProgram;
// The UI's: ("_MainTex" plus "_TextureSampleAdd") times the vertex colour
// times "_Color", its alpha cleared outside "_ClipRect" (min x, min y, max
// x, max y in canvas space, both ends inside) while "_UseClipRect" is set.
extern const char* const kUIDefaultProgram;
// The source texture at the quad's texture coordinate ("_MainTex").
extern const char* const kBlitCopyProgram;
// A face quad whose texture coordinate is the direction through each pixel;
// the cube "_MainTex" looked up there at mip "_Level".
extern const char* const kCubeCopyProgram;
// The mix of the cubes "_TexA" and "_TexB" at mip "_Level" by "_value".
extern const char* const kCubeBlendProgram;
// A Gaussian blur of the cube "_MainTex" at mip "_Level" over
// (2 "_Radius" + 1)^2 taps on the face plane, one tap per texel of the
// target ("_Texel" its size in face coordinates 0..1, times "_Scale").
extern const char* const kCubeBlurProgram;
// Each pixel's view position from the camera depth and the far-plane ray
// (the quad's normal), its cascade from the eye depth and the shadow map
// compared there: 1 lit, 0 shadowed.
extern const char* const kCollectShadowsProgram;

// The camera's depth-normals replacement for opaque objects: the view-space
// normal in red and green (stereographic, 0.5 0.5 facing the camera), the
// view depth over the far plane in blue and alpha (high and low byte), as
// the texture's clear colour (0.5, 0.5, 1, 1) reads for nothing drawn.
extern const char* const kDepthNormalsProgram;

struct HiddenShaderText
{
    const char* name;         // the name the script mapper finds it by
    const char* resourceName; // its row in the built-in table, or null
    int64_t localID;          // where the built-in file keeps it
    const char* shader;       // the shader text
    const char* program;      // the program of both stages
};

// Every hidden shader, in ascending local ID.
const std::vector<HiddenShaderText>& GetHiddenShaderTexts();
