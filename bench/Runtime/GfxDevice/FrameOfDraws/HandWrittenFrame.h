// The frame of 2,000 draws written by hand in plain GLES: the program a
// careful author would write for the same quads, matrices and colours, with
// the same three GL calls a draw as the device makes. The draw benchmarks
// time it beside the devices.
#pragma once

#include "bench/Runtime/GfxDevice/FrameOfDraws/Frame2000Draws.h"
#include "platform/gles/EAGLContext.h"

#include <GLES3/gl3.h>

#include <memory>
#include <vector>

namespace frame2000
{

inline GLuint CompileStage(GLenum stage, const char* text)
{
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    return shader;
}

// The hand-written side: the same quads, matrices and colours in plain GL.
class HandWrittenScene
{
public:
    static constexpr const char* kSide = "by the hand-written timed frames";
    // Must succeed before the other methods are used. It returns false when no context can be made
    // current; the bindings it leaves at the end are the ones Frame draws with.
    bool Start()
    {
        StartEngine();
        context_ = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3);
        if (!context_ || !EAGLContext::setCurrentContext(context_))
            return false;
        vs_ = CompileStage(GL_VERTEX_SHADER, "#version 300 es\nuniform highp mat4 mvp;\nin highp vec4 p;\n"
                                             "void main() { gl_Position = mvp * p; }\n");
        fs_ = CompileStage(GL_FRAGMENT_SHADER, "#version 300 es\nuniform mediump vec4 colour;\n"
                                               "out mediump vec4 c;\nvoid main() { c = colour; }\n");
        program_ = glCreateProgram();
        glAttachShader(program_, vs_);
        glAttachShader(program_, fs_);
        // Attribute locations take effect at link time, so this comes before glLinkProgram; slot 0
        // is the one the vertex array fills below.
        glBindAttribLocation(program_, 0, "p");
        glLinkProgram(program_);
        mvpLocation_ = glGetUniformLocation(program_, "mvp");
        colourLocation_ = glGetUniformLocation(program_, "colour");
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, kSize, kSize);
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
        glGenVertexArrays(1, &vertexArray_);
        // Bound before the buffers because the vertex array records the index buffer binding and
        // the attribute setup; Frame then needs neither buffer bound again.
        glBindVertexArray(vertexArray_);
        glGenBuffers(2, buffers_);
        glBindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
        glBufferData(GL_ARRAY_BUFFER, sizeof(kQuad), kQuad, GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(kQuadIndices), kQuadIndices, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        // Twelve bytes is three tightly packed floats. The shader's vec4 gets w = 1 by default,
        // which lets the matrix's translation apply.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
        glUseProgram(program_);
        glDisable(GL_CULL_FACE);
        draws_ = MakeDraws();
        return true;
    }
    // Sets the target, viewport and clear colour itself, but relies on the program and vertex
    // array still being bound from Start.
    void Frame()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glViewport(0, 0, kSize, kSize);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        const Matrix4x4f viewProjection; // identity projection and view
        for (int i = 0; i < kDraws; ++i)
        {
            // With an identity start the product equals the world matrix, yet the multiplication
            // is still done for every draw and so counts towards the frame's cost.
            Matrix4x4f mvp = viewProjection;
            mvp *= draws_[i].world;
            glUniformMatrix4fv(mvpLocation_, 1, GL_FALSE, mvp.GetPtr());
            glUniform4fv(colourLocation_, 1, draws_[i].colour);
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        }
        // Waits until the GL has completed the draws, so a caller's timing covers their execution
        // and not just their submission.
        glFinish();
    }
    // The target filled with magenta, which the frame does not draw.
    void SpoilFrame()
    {
        // Overwrites the last picture, so pixels read before another Frame cannot be that earlier
        // result; Frame's own clear removes this fill.
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glClearColor(1, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
    }
    std::vector<uint8_t> Pixels()
    {
        // 64 x 64 x 4 = 16,384 bytes. A row is 256 bytes, a multiple of the default pack alignment
        // of 4, so rows have no padding.
        std::vector<uint8_t> pixels(kSize * kSize * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // An empty result signals failure. The GL keeps an error until it is queried, so one
        // raised by an earlier call also empties it.
        if (glGetError() != GL_NO_ERROR)
            pixels.clear();
        return pixels;
    }
    ~HandWrittenScene()
    {
        // Without a context Start created no GL objects.
        if (!context_)
            return;
        glDeleteBuffers(2, buffers_);
        glDeleteVertexArrays(1, &vertexArray_);
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteTextures(1, &texture_);
        glDeleteProgram(program_);
        glDeleteShader(vs_);
        glDeleteShader(fs_);
        // Unbinds only after the deletions, which act on the current context; context_ itself is
        // released after this body ends.
        EAGLContext::setCurrentContext(nullptr);
    }

private:
    std::shared_ptr<EAGLContext> context_;
    GLuint vs_ = 0, fs_ = 0, program_ = 0;
    // GL ignores uniform writes to location -1.
    GLint mvpLocation_ = -1, colourLocation_ = -1;
    GLuint texture_ = 0, framebuffer_ = 0, buffers_[2] = {}, vertexArray_ = 0;
    std::vector<DrawInput> draws_;
};

} // namespace frame2000
