// A GL program that draws one triangle covering the whole viewport (no
// vertex buffers: the corners come from gl_VertexID) with a fragment
// shader of GLSL ES 3.00, for tests that sample textures straight into a
// framebuffer, and the draw of such a program into a read-back target.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/gles/GLES.h"
#include "platform/gles/GLESReadback.h"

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

// Draws a full-screen triangle with a fragment shader into an RGBA8 target
// of the given size and reads it back bottom row first. The bindings the
// device keeps track of are put back afterwards; the caller invalidates
// the device's other states.
class SamplingDraw
{
public:
    SamplingDraw(const char* fragment, GLenum target)
        : m_Target(target), m_Program(MakeFullScreenProgramGLES(fragment, m_Error))
    {
    }
    ~SamplingDraw() { glDeleteProgram(m_Program); }
    SamplingDraw(const SamplingDraw&) = delete;
    SamplingDraw& operator=(const SamplingDraw&) = delete;
    const std::string& Error() const { return m_Error; }

    std::vector<uint8_t> Draw(GLuint texture, int width, int height)
    {
        GLint program = 0, vertexArray = 0, framebuffer = 0, activeUnit = 0, bound = 0, viewport[4] = {};
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glActiveTexture(GL_TEXTURE0 + kUnit);
        glGetIntegerv(m_Target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_BINDING_CUBE_MAP
                      : m_Target == GL_TEXTURE_3D     ? GL_TEXTURE_BINDING_3D
                                                      : GL_TEXTURE_BINDING_2D,
                      &bound);

        // The target is made before the sampled texture is bound: a 2D
        // texture shares the unit's binding with it.
        GLuint colour = 0, target = 0, vao = 0;
        glGenTextures(1, &colour);
        glBindTexture(GL_TEXTURE_2D, colour);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, width, height);
        glBindTexture(m_Target, texture);
        glGenFramebuffers(1, &target);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glViewport(0, 0, width, height);
        for (GLenum state : {GL_SCISSOR_TEST, GL_CULL_FACE, GL_BLEND, GL_DEPTH_TEST, GL_STENCIL_TEST})
            glDisable(state);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glBindSampler(kUnit, 0);
        glUseProgram(m_Program);
        glUniform1i(glGetUniformLocation(m_Program, "image"), kUnit);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        const RGBAImage read = gles::readTextureRGBA(colour, width, height);

        glUseProgram(GLuint(program));
        glBindVertexArray(GLuint(vertexArray));
        glDeleteVertexArrays(1, &vao);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(framebuffer));
        glDeleteFramebuffers(1, &target);
        glDeleteTextures(1, &colour);
        glBindTexture(m_Target, GLuint(bound));
        glActiveTexture(GLenum(activeUnit));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        return read.pixels;
    }

private:
    static constexpr int kUnit = 7;
    GLenum m_Target;
    std::string m_Error;
    GLuint m_Program = 0;
};
