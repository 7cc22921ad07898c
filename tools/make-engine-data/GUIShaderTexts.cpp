/*
 * Pairs the pass state of four GUI and texture shaders with the GLSL that runs in them, and
 * returns the pairs as one constant table. GUI_TEXTURE_SHADER joins a name, property lines and a
 * blend line into the shader text. The three clipped programs are GUI_CLIP_VERTEX plus a fragment
 * main of their own, while the unclipped one is written out whole. Each program string holds both
 * stages, split by the VERTEX and FRAGMENT defines. The pieces are string literals joined at
 * compile time, so the pointers in the table never dangle and nothing is formatted at run time.
 */
#include "tools/make-engine-data/GUIShaderTexts.h"

namespace
{
// Every shader tints by the vertex colour, which is where a GUI draw puts
// its colour, and leaves depth alone: a GUI draw comes after everything else.
#define GUI_TEXTURE_SHADER(name, properties, blend)                                                                    \
    "Shader \"" name "\" {\n"                                                                                          \
    "Properties {\n" properties "}\n"                                                                                  \
    "SubShader {\n"                                                                                                    \
    " Pass {\n"                                                                                                        \
    "  ZTest Always\n"                                                                                                 \
    "  Cull Off\n"                                                                                                     \
    "  ZWrite Off\n"                                                                                                   \
    "  " blend "\n"                                                                                                    \
    "  Program \"vp\" { SubProgram { GpuProgramIndex 0 } }\n"                                                          \
    "  Program \"fp\" { SubProgram { GpuProgramIndex 1 } }\n"                                                          \
    " }\n"                                                                                                             \
    "}\n"                                                                                                              \
    "Fallback Off\n"                                                                                                   \
    "}\n"

// White is the neutral value here: with no texture set, each sample is 1 in every channel, so the
// programs return the vertex colour unchanged and text counts as fully covered. The leading space
// and trailing newline let further property lines be appended directly, as the clip-text row does
// with "_Color".
#define GUI_MAIN_TEXTURE " _MainTex (\"Texture\", 2D) = \"white\" {}\n"
// Straight alpha: the hardware multiplies the colour by alpha, so a program must not do so itself.
// Source 1.0 with alpha 0.25 over 0.4 gives 0.25 * 1.0 + 0.75 * 0.4 = 0.55. At alpha 0 the target
// keeps its value, which is why scaling alpha alone is enough to clip.
#define GUI_BLEND "Blend SrcAlpha OneMinusSrcAlpha"

// The vertex stage of the clipped shaders: the clip texture's coordinate is
// the vertex's GUI position (through the world matrix, which text draws
// move) mapped by the clip matrix.
#define GUI_CLIP_VERTEX                                                                                                \
    "#version 300 es\n"                                                                                                \
    "uniform highp mat4 glstate_matrix_mvp;\n"                                                                         \
    "uniform highp mat4 _Object2World;\n"                                                                              \
    "uniform highp mat4 _GUIClipTextureMatrix;\n"                                                                      \
    "#ifdef VERTEX\n"                                                                                                  \
    "in highp vec4 in_POSITION0;\n"                                                                                    \
    "in lowp vec4 in_COLOR0;\n"                                                                                        \
    "in highp vec2 in_TEXCOORD0;\n"                                                                                    \
    "out highp vec2 uv;\n"                                                                                             \
    "out highp vec2 clipUV;\n"                                                                                         \
    "out lowp vec4 tint;\n"                                                                                            \
    "void main() {\n"                                                                                                  \
    "  gl_Position = glstate_matrix_mvp * in_POSITION0;\n"                                                             \
    "  clipUV = (_GUIClipTextureMatrix * (_Object2World * in_POSITION0)).xy;\n"                                        \
    "  uv = in_TEXCOORD0;\n"                                                                                           \
    "  tint = in_COLOR0;\n"                                                                                            \
    "}\n"                                                                                                              \
    "#endif\n"                                                                                                         \
    "#ifdef FRAGMENT\n"                                                                                                \
    "uniform lowp sampler2D _MainTex;\n"                                                                               \
    "uniform lowp sampler2D _GUIClipTexture;\n"                                                                        \
    "in highp vec2 uv;\n"                                                                                              \
    "in highp vec2 clipUV;\n"                                                                                          \
    "in lowp vec4 tint;\n"                                                                                             \
    "out mediump vec4 fragColor;\n"

const char* const kClipProgram = GUI_CLIP_VERTEX "void main() {\n"
                                                 "  fragColor = texture(_MainTex, uv) * tint;\n"
                                                 "  fragColor.a *= texture(_GUIClipTexture, clipUV).a;\n"
                                                 "}\n"
                                                 "#endif\n";

// Written without blending: outside the clip rectangle nothing is written.
const char* const kBlitProgram = GUI_CLIP_VERTEX "void main() {\n"
                                                 "  if (texture(_GUIClipTexture, clipUV).a < 0.5) discard;\n"
                                                 "  fragColor = texture(_MainTex, uv) * tint;\n"
                                                 "}\n"
                                                 "#endif\n";

// Font atlases hold coverage in alpha alone: the colour is the vertices'
// (the text's colour, and the colours of its markup), the atlas only says
// how much of it covers the pixel.
const char* const kClipTextProgram = GUI_CLIP_VERTEX
    "void main() {\n"
    "  fragColor = vec4(tint.rgb, tint.a * texture(_MainTex, uv).a * texture(_GUIClipTexture, clipUV).a);\n"
    "}\n"
    "#endif\n";

// Has its own vertex stage because it reads neither the clip matrix nor the clip texture, so a
// draw with it does not depend on what clip state was set last. The outputs uv and tint must keep
// the same names and types in both stages, or the program does not link. The matrix is declared
// before the first #ifdef, so both stages see one declaration.
const char* const kTextureProgram = "#version 300 es\n"
                                    "uniform highp mat4 glstate_matrix_mvp;\n"
                                    "#ifdef VERTEX\n"
                                    "in highp vec4 in_POSITION0;\n"
                                    "in lowp vec4 in_COLOR0;\n"
                                    "in highp vec2 in_TEXCOORD0;\n"
                                    "out highp vec2 uv;\n"
                                    "out lowp vec4 tint;\n"
                                    "void main() {\n"
                                    "  gl_Position = glstate_matrix_mvp * in_POSITION0;\n"
                                    "  uv = in_TEXCOORD0;\n"
                                    "  tint = in_COLOR0;\n"
                                    "}\n"
                                    "#endif\n"
                                    "#ifdef FRAGMENT\n"
                                    "uniform lowp sampler2D _MainTex;\n"
                                    "in highp vec2 uv;\n"
                                    "in lowp vec4 tint;\n"
                                    "out mediump vec4 fragColor;\n"
                                    "void main() { fragColor = texture(_MainTex, uv) * tint; }\n"
                                    "#endif\n";
} // namespace

// The table is a function-local static: it is built on the first call, and later calls return the
// same vector. Callers may keep the reference, or pointers to its rows, for the rest of the run.
const std::vector<GUIShaderText>& GetGUIShaderTexts()
{
    // All three fields of a row are const char*, so swapped strings would still compile; keep the
    // order resource name, shader text, program. The blend line and the program of a row belong
    // together. The blit row has "Blend Off", where alpha 0 would still overwrite the target, so
    // its program discards outside the clip rectangle; the clip and clip-text rows rely on
    // blending to make alpha 0 invisible.
    static const std::vector<GUIShaderText> texts = {
        {"Internal-GUITextureClip.shader",
         GUI_TEXTURE_SHADER("Hidden/Internal-GUITextureClip", GUI_MAIN_TEXTURE, GUI_BLEND), kClipProgram},
        {"Internal-GUITextureClipText.shader",
         GUI_TEXTURE_SHADER("Hidden/Internal-GUITextureClipText",
                            GUI_MAIN_TEXTURE " _Color (\"Text Color\", Color) = (1,1,1,1)\n", GUI_BLEND),
         kClipTextProgram},
        {"Internal-GUITexture.shader", GUI_TEXTURE_SHADER("Hidden/Internal-GUITexture", GUI_MAIN_TEXTURE, GUI_BLEND),
         kTextureProgram},
        {"Internal-GUITextureBlit.shader",
         GUI_TEXTURE_SHADER("Hidden/Internal-GUITextureBlit", GUI_MAIN_TEXTURE, "Blend Off"), kBlitProgram},
    };
    return texts;
}
