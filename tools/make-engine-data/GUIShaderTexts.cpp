#include "tools/make-engine-data/GUIShaderTexts.h"

namespace
{
// Both shaders tint by the vertex colour, which is where a GUI draw puts
// its colour, and leave depth alone: a GUI draw comes after everything else.
#define GUI_TEXTURE_SHADER(name, blend)                                                                                \
    "Shader \"" name "\" {\n"                                                                                          \
    "Properties {\n _MainTex (\"Texture\", 2D) = \"white\" {}\n}\n"                                                    \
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

const char* const kGUITextureProgram = "#version 300 es\n"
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

const std::vector<GUIShaderText>& GetGUIShaderTexts()
{
    static const std::vector<GUIShaderText> texts = {
        {"Internal-GUITextureClip.shader",
         GUI_TEXTURE_SHADER("Hidden/Internal-GUITextureClip", "Blend SrcAlpha OneMinusSrcAlpha"), kGUITextureProgram},
        {"Internal-GUITextureBlit.shader", GUI_TEXTURE_SHADER("Hidden/Internal-GUITextureBlit", "Blend Off"),
         kGUITextureProgram},
    };
    return texts;
}
