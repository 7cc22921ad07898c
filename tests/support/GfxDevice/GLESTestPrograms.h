// A GLSL program text for the GLES device's tests and benchmarks: every
// stage in one text, the object's matrix as the built-in and a per-draw
// colour.
#pragma once

// The version line and the vertex stage, which the tests' programs share;
// the fragment stage follows.
#define KOVEX_TEST_VERTEX_STAGE_ES3                                       \
    "#version 300 es\n"                                                   \
    "uniform highp mat4 glstate_matrix_mvp;\n"                            \
    "#ifdef VERTEX\n"                                                     \
    "in highp vec4 in_POSITION0;\n"                                       \
    "void main() { gl_Position = glstate_matrix_mvp * in_POSITION0; }\n" \
    "#endif\n"

inline const char* const kSolidColourProgramES3 =
    KOVEX_TEST_VERTEX_STAGE_ES3
    "#ifdef FRAGMENT\n"
    "uniform mediump vec4 _Color;\n"
    "out mediump vec4 fragColor;\n"
    "void main() { fragColor = _Color; }\n"
    "#endif\n";
