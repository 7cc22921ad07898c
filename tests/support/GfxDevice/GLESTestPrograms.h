// A GLSL program text for the GLES device's tests and benchmarks: every
// stage in one text, the object's matrix as the built-in and a per-draw
// colour.
#pragma once

inline const char* const kSolidColourProgramES3 =
    "#version 300 es\n"
    "uniform highp mat4 glstate_matrix_mvp;\n"
    "#ifdef VERTEX\n"
    "in highp vec4 in_POSITION0;\n"
    "void main() { gl_Position = glstate_matrix_mvp * in_POSITION0; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform mediump vec4 _Color;\n"
    "out mediump vec4 fragColor;\n"
    "void main() { fragColor = _Color; }\n"
    "#endif\n";
