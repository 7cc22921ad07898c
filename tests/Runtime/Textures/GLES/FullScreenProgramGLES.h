// A GL program that draws one triangle covering the whole viewport (no
// vertex buffers: the corners come from gl_VertexID) with a fragment
// shader of GLSL ES 3.00, for tests that sample textures straight into a
// framebuffer.
#pragma once

#include <string>
#include <utility>

#include "platform/gles/GLES.h"

// The linked program, or 0 with the compiler's or linker's complaint in
// error (the program is deleted then).
inline GLuint MakeFullScreenProgramGLES(const char* fragment, std::string& error)
{
    const char* vertex = "#version 300 es\n"
                         "void main() {\n"
                         "  vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));\n"
                         "  gl_Position = vec4(p, 0.0, 1.0);\n"
                         "}\n";
    const GLuint program = glCreateProgram();
    for (auto [kind, text] : {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, vertex}, {GL_FRAGMENT_SHADER, fragment}})
    {
        const GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        GLint compiled = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
        if (!compiled)
        {
            char log[512] = {};
            glGetShaderInfoLog(shader, sizeof log, nullptr, log);
            error += log;
        }
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked || !error.empty())
    {
        if (error.empty())
            error = "the program does not link";
        glDeleteProgram(program);
        return 0;
    }
    return program;
}
