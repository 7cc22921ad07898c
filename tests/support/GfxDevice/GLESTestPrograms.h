// GLSL program texts for the GLES device's tests and benchmarks: every
// stage in one text, the object's matrix as the built-in and a per-draw
// colour.
#pragma once

// The version line and the vertex stage, which the tests' programs share;
// the fragment stage follows.
#define KOVEX_TEST_VERTEX_STAGE_ES3                                                                                    \
    "#version 300 es\n"                                                                                                \
    "uniform highp mat4 glstate_matrix_mvp;\n"                                                                         \
    "#ifdef VERTEX\n"                                                                                                  \
    "in highp vec4 in_POSITION0;\n"                                                                                    \
    "void main() { gl_Position = glstate_matrix_mvp * in_POSITION0; }\n"                                               \
    "#endif\n"

// The vertex stage passing the first texture coordinate on as uv.
#define KOVEX_TEST_UV_VERTEX_STAGE_ES3                                                                                 \
    "#version 300 es\n"                                                                                                \
    "uniform highp mat4 glstate_matrix_mvp;\n"                                                                         \
    "#ifdef VERTEX\n"                                                                                                  \
    "in highp vec4 in_POSITION0;\n"                                                                                    \
    "in highp vec2 in_TEXCOORD0;\n"                                                                                    \
    "out highp vec2 uv;\n"                                                                                             \
    "void main() { gl_Position = glstate_matrix_mvp * in_POSITION0; uv = in_TEXCOORD0; }\n"                            \
    "#endif\n"

// The vertex stage passing the world-space normal on as normal.
#define KOVEX_TEST_NORMAL_VERTEX_STAGE_ES3                                                                             \
    "#version 300 es\n"                                                                                                \
    "uniform highp mat4 glstate_matrix_mvp;\n"                                                                         \
    "uniform highp mat4 _Object2World;\n"                                                                              \
    "#ifdef VERTEX\n"                                                                                                  \
    "in highp vec4 in_POSITION0;\n"                                                                                    \
    "in highp vec3 in_NORMAL0;\n"                                                                                      \
    "out highp vec3 normal;\n"                                                                                         \
    "void main() { gl_Position = glstate_matrix_mvp * in_POSITION0; normal = (_Object2World * vec4(in_NORMAL0, "       \
    "0.0)).xyz; }\n"                                                                                                   \
    "#endif\n"

// The start of a shadow receiver: the matrices and the vertex stage's
// position; the stage's outputs and main follow.
#define KOVEX_TEST_SHADOW_RECEIVER_START_ES3                                                                           \
    "#version 300 es\n"                                                                                                \
    "uniform highp mat4 glstate_matrix_mvp;\n"                                                                         \
    "uniform highp mat4 _Object2World;\n"                                                                              \
    "uniform highp mat4 _World2Shadow;\n"                                                                              \
    "#ifdef VERTEX\n"                                                                                                  \
    "in highp vec4 in_POSITION0;\n"

// The solid-colour program at ES 2.0: the fragment text names no
// precision, the device adds it.
inline const char* const kDeviceProgramES2 = "#version 100\n"
                                             "uniform highp mat4 glstate_matrix_mvp;\n"
                                             "#ifdef VERTEX\n"
                                             "attribute highp vec4 _glesVertex;\n"
                                             "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
                                             "#endif\n"
                                             "#ifdef FRAGMENT\n"
                                             "uniform vec4 _Color;\n"
                                             "void main() { gl_FragColor = _Color; }\n"
                                             "#endif\n";

inline const char* const kSolidColourProgramES3 = KOVEX_TEST_VERTEX_STAGE_ES3 "#ifdef FRAGMENT\n"
                                                                              "uniform mediump vec4 _Color;\n"
                                                                              "out mediump vec4 fragColor;\n"
                                                                              "void main() { fragColor = _Color; }\n"
                                                                              "#endif\n";

// _Color lit by one directional light: ambient 0.25 plus the light's colour
// times n.l.
inline const char* const kLitDirectionalProgramES3 = KOVEX_TEST_NORMAL_VERTEX_STAGE_ES3
    "#ifdef FRAGMENT\n"
    "uniform mediump vec4 _Color;\n"
    "uniform highp vec4 _WorldSpaceLightPos0;\n"
    "uniform mediump vec4 _LightColor0;\n"
    "in highp vec3 normal;\n"
    "out mediump vec4 fragColor;\n"
    "void main() {\n"
    "  highp float d = max(0.0, dot(normalize(normal), normalize(_WorldSpaceLightPos0.xyz)));\n"
    "  fragColor = vec4(_Color.rgb * (0.25 + _LightColor0.rgb * d), 1.0);\n"
    "}\n"
    "#endif\n";

// _MainTex as it is.
inline const char* const kTexturedProgramES3 =
    KOVEX_TEST_UV_VERTEX_STAGE_ES3 "#ifdef FRAGMENT\n"
                                   "uniform lowp sampler2D _MainTex;\n"
                                   "in highp vec2 uv;\n"
                                   "out mediump vec4 fragColor;\n"
                                   "void main() { fragColor = texture(_MainTex, uv); }\n"
                                   "#endif\n";

// The UI's: canvas-space position tested against _ClipRect (min x, min y,
// max x, max y; outside is discarded), then the texture plus the alpha-only
// addition, times the vertex colour.
inline const char* const kUIProgramES3 =
    "#version 300 es\n"
    "uniform highp mat4 glstate_matrix_mvp;\n"
    "#ifdef VERTEX\n"
    "in highp vec4 in_POSITION0;\n"
    "in lowp vec4 in_COLOR0;\n"
    "in highp vec2 in_TEXCOORD0;\n"
    "out highp vec2 uv;\n"
    "out lowp vec4 colour;\n"
    "out highp vec2 canvasPosition;\n"
    "void main() {\n"
    "  gl_Position = glstate_matrix_mvp * in_POSITION0;\n"
    "  uv = in_TEXCOORD0; colour = in_COLOR0; canvasPosition = in_POSITION0.xy;\n"
    "}\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform lowp sampler2D _MainTex;\n"
    "uniform highp vec4 _TextureSampleAdd;\n"
    "uniform highp vec4 _ClipRect;\n"
    "in highp vec2 uv;\n"
    "in lowp vec4 colour;\n"
    "in highp vec2 canvasPosition;\n"
    "out mediump vec4 fragColor;\n"
    "void main() {\n"
    "  if (canvasPosition.x < _ClipRect.x || canvasPosition.y < _ClipRect.y ||\n"
    "      canvasPosition.x >= _ClipRect.z || canvasPosition.y >= _ClipRect.w) discard;\n"
    "  fragColor = (texture(_MainTex, uv) + _TextureSampleAdd) * colour;\n"
    "}\n"
    "#endif\n";
