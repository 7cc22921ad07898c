// The GLES call layer on a real context: entry points and extensions, GLSL
// compilation with its failure reports, the state cache, and draws read back
// as pixels.
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "platform/gles/EAGLContext.h"
#include "tests/support/GfxDevice/GfxLogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <string>

namespace {

class GLESLayerEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        Thread::SetMainThreadID();
        GetMemoryManager().ThreadInitialize();
    }
};
::testing::Environment* const gGLESLayerEnvironment =
    ::testing::AddGlobalTestEnvironment(new GLESLayerEnvironment);

// GL calls counted by name for the slots a test wraps.
std::map<std::string, int> gCalls;
decltype(&::glUseProgram) gRealUseProgram;
decltype(&::glEnable) gRealEnable;
decltype(&::glBindTexture) gRealBindTexture;
decltype(&::glActiveTexture) gRealActiveTexture;

void countCalls(CallLayerGLES& layer) {
    gCalls.clear();
    gRealUseProgram = layer.gl.glUseProgram;
    gRealEnable = layer.gl.glEnable;
    gRealBindTexture = layer.gl.glBindTexture;
    gRealActiveTexture = layer.gl.glActiveTexture;
    layer.gl.glUseProgram = [](GLuint p) { ++gCalls["glUseProgram"]; gRealUseProgram(p); };
    layer.gl.glEnable = [](GLenum c) { ++gCalls["glEnable"]; gRealEnable(c); };
    layer.gl.glBindTexture = [](GLenum t, GLuint n) { ++gCalls["glBindTexture"]; gRealBindTexture(t, n); };
    layer.gl.glActiveTexture = [](GLenum u) { ++gCalls["glActiveTexture"]; gRealActiveTexture(u); };
}

const char* const kVertexSource =
    "#version 300 es\nin vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }\n";

std::string fragmentSource(const char* color) {
    return std::string("#version 300 es\nprecision mediump float; out vec4 c; void main() { c = vec4(") +
           color + "); }\n";
}

class CallLayerGLESTest : public ::testing::TestWithParam<EAGLRenderingAPI> {
protected:
    void SetUp() override {
        context_ = EAGLContext::initWithAPI(GetParam());
        ASSERT_TRUE(context_);
        ASSERT_TRUE(EAGLContext::setCurrentContext(context_));
        int level = GetParam() == kEAGLRenderingAPIOpenGLES2 ? 1 : 2;
        layer_.Init(context_.get(), level);
    }
    void TearDown() override {
        if (IsGLName(framebuffer_)) layer_.gl.glDeleteFramebuffers(1, &framebuffer_);
        if (IsGLName(colour_)) layer_.gl.glDeleteRenderbuffers(1, &colour_);
        EAGLContext::setCurrentContext(nullptr);
    }
    bool es2() const { return GetParam() == kEAGLRenderingAPIOpenGLES2; }

    // A program of the two stages, or kGLNoName with the failures reported.
    GLuint buildProgram(const std::string& vertex, const std::string& fragment) {
        GLuint vs = layer_.CompileShader(0, vertex.c_str());
        GLuint fs = layer_.CompileShader(4, fragment.c_str());
        const bool compiled = layer_.CheckShader(vs) & layer_.CheckShader(fs);
        if (!compiled) {
            layer_.DeleteShader(vs);
            layer_.DeleteShader(fs);
            return kGLNoName;
        }
        GLuint program = layer_.CreateProgram(vs, 0, 0, 0, fs);
        layer_.gl.glBindAttribLocation(program, 0, "p");
        layer_.LinkProgram(program);
        layer_.CheckProgram(program);
        layer_.DeleteShader(vs);
        layer_.DeleteShader(fs);
        return program;
    }

    // An RGBA framebuffer object of the size, bound for drawing after the
    // full state reset.
    void makeTarget(int width, int height) {
        layer_.gl.glGenRenderbuffers(1, &colour_);
        layer_.gl.glBindRenderbuffer(GL_RENDERBUFFER, colour_);
        layer_.gl.glRenderbufferStorage(GL_RENDERBUFFER, es2() ? GL_RGBA4 : GL_RGBA8, width, height);
        layer_.gl.glGenFramebuffers(1, &framebuffer_);
        layer_.BindFramebuffer(0, framebuffer_);
        layer_.BindFramebuffer(1, framebuffer_);
        layer_.gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
        ASSERT_EQ(layer_.gl.glCheckFramebufferStatus(GL_FRAMEBUFFER),
                  static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        layer_.gl.glViewport(0, 0, width, height);
        layer_.ResetState(framebuffer_, 0);
        // Without separate targets (ES 2.0) the reset's read binding of 0
        // takes the draw binding too: draw into the target again.
        layer_.BindFramebuffer(0, framebuffer_);
        width_ = width;
        height_ = height;
    }

    // A triangle over the middle of the target.
    void drawTriangle(GLuint program) {
        static const GLfloat points[] = {-0.8f, -0.8f, 0.8f, -0.8f, 0.0f, 0.8f};
        layer_.UseProgram(program, false);
        layer_.gl.glEnableVertexAttribArray(0);
        layer_.gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, points);
        layer_.DrawArrays(0, 0, 3, 1);
        layer_.gl.glDisableVertexAttribArray(0);
    }

    // (x, y) from the bottom-left corner of the target. The state reset
    // leaves reading bound to 0, so the target is bound for reading here.
    std::array<int, 4> pixel(int x, int y) {
        layer_.BindFramebuffer(1, framebuffer_);
        std::array<GLubyte, 4> p{};
        layer_.gl.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        return {p[0], p[1], p[2], p[3]};
    }

    std::shared_ptr<EAGLContext> context_;
    CallLayerGLES layer_;
    GLuint framebuffer_ = 0, colour_ = 0;
    int width_ = 0, height_ = 0;
};

using Colour = std::array<int, 4>;
const Colour kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

TEST_P(CallLayerGLESTest, ResolvesEntryPointsAndReportsTheDriverAndItsExtensions) {
    EXPECT_EQ(GetCurrentGLLayer(), &layer_);
    for (auto slot : {reinterpret_cast<void*>(layer_.gl.glDrawArrays), reinterpret_cast<void*>(layer_.gl.glUseProgram),
                      reinterpret_cast<void*>(layer_.gl.glBlitFramebuffer),
                      reinterpret_cast<void*>(layer_.gl.glTexStorage2D)})
        EXPECT_NE(slot, nullptr);
    const std::string extensions = layer_.GetExtensionString();
    std::printf("GL level %d\n  vendor: %s\n  renderer: %s\n  version: %s\n  extensions:%s\n", layer_.Level(),
                layer_.GetDriverString(0), layer_.GetDriverString(1), layer_.GetDriverString(2),
                extensions.c_str());
    EXPECT_NE(std::string(layer_.GetDriverString(2)).find("OpenGL ES"), std::string::npos);
    EXPECT_EQ(extensions.front(), ' ');
    // Whole entries only: a prefix of a listed name is not an extension.
    EXPECT_TRUE(layer_.QueryExtension("GL_EXT_texture_compression_s3tc"));
    EXPECT_FALSE(layer_.QueryExtension("GL_EXT_texture_compression"));
    EXPECT_FALSE(layer_.QueryExtension("GL_IMG_texture_compression_pvrtc"));
    EXPECT_EQ(layer_.HasDebugLabel(), layer_.QueryExtension("GL_EXT_debug_label"));
}

TEST_P(CallLayerGLESTest, EnumTablesFollowTheContextsLevel) {
    // Framebuffer targets and half floats differ between ES 2.0 and later;
    // each layer has the tables of its own context, whatever came before.
    CallLayerGLES other;
    auto otherContext = EAGLContext::initWithAPI(es2() ? kEAGLRenderingAPIOpenGLES3 : kEAGLRenderingAPIOpenGLES2);
    ASSERT_TRUE(EAGLContext::setCurrentContext(otherContext));
    int otherLevel = es2() ? 2 : 1;
    other.Init(otherContext.get(), otherLevel);
    const EnumTablesGLES* es2Tables = es2() ? &layer_.Tables() : &other.Tables();
    const EnumTablesGLES* es3Tables = es2() ? &other.Tables() : &layer_.Tables();
    EXPECT_EQ(es2Tables->framebufferTarget[0], static_cast<GLenum>(GL_FRAMEBUFFER));
    EXPECT_EQ(es3Tables->framebufferTarget[0], static_cast<GLenum>(GL_DRAW_FRAMEBUFFER));
    EXPECT_EQ(es3Tables->framebufferTarget[1], static_cast<GLenum>(GL_READ_FRAMEBUFFER));
    EXPECT_EQ(es2Tables->vertexComponent[1], static_cast<GLenum>(GL_HALF_FLOAT_OES));
    EXPECT_EQ(es3Tables->vertexComponent[1], static_cast<GLenum>(GL_HALF_FLOAT));
    EXPECT_EQ(es2Tables->textureTarget[3], kGLNoEnum);
    EXPECT_EQ(es3Tables->textureTarget[3], static_cast<GLenum>(GL_TEXTURE_3D));
    SetCurrentGLLayer(&layer_);
    ASSERT_TRUE(EAGLContext::setCurrentContext(context_));
}

TEST_P(CallLayerGLESTest, CompiledAndLinkedProgramDrawsIntoAFramebuffer) {
    makeTarget(64, 64);
    GLuint program = buildProgram(kVertexSource, fragmentSource("1.0, 0.0, 0.0, 1.0"));
    ASSERT_TRUE(IsGLName(program));
    layer_.SetCullMode(0);
    const float blue[4] = {0, 0, 1, 1};
    layer_.Clear(GL_COLOR_BUFFER_BIT, blue, 1.0f, 0);
    drawTriangle(program);
    EXPECT_EQ(pixel(32, 24), kRed);
    EXPECT_EQ(pixel(1, 62), kBlue);
    EXPECT_EQ(pixel(62, 1), kBlue);
    layer_.DeleteProgram(program);
    EXPECT_EQ(program, kGLNoName);
    EXPECT_EQ(layer_.CurrentProgram(), 0u);
}

TEST_P(CallLayerGLESTest, FailedCompileAndLinkAreReportedWithTheirLogs) {
    GfxLogCapture log;
    struct Case {
        const char* what;
        std::string vertex, fragment;
        const char* report;
    };
    const Case cases[] = {
        {"undeclared name", kVertexSource,
         "#version 300 es\nprecision mediump float; out vec4 c; void main() { c = nosuch; }\n",
         "GLSL compilation failed (fragment evaluation shader)"},
        {"stage that does not parse", "#version 300 es\nvoid main() { gl_Position = ; }\n",
         fragmentSource("1.0"), "GLSL compilation failed (vertex shader)"},
        // A varying the vertex stage never writes cannot link.
        {"unmatched varying", kVertexSource,
         "#version 300 es\nprecision mediump float; in vec4 v; out vec4 c; void main() { c = v; }\n",
         "-------- GLSL link error: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        GLuint program = buildProgram(c.vertex, c.fragment);
        EXPECT_EQ(program, kGLNoName);
        EXPECT_EQ(log.Count(c.report), 1);
        // The compiler's own words come with the report.
        bool withLog = false;
        for (const std::string& m : log.Messages())
            if (m.find(c.report) != std::string::npos) withLog = m.size() > std::string(c.report).size() + 4;
        EXPECT_TRUE(withLog);
    }
}

TEST_P(CallLayerGLESTest, CacheSkipsRedundantCallsOnlyOnceValid) {
    countCalls(layer_);
    GLuint texture = 0;
    layer_.gl.glGenTextures(1, &texture);
    // Before the first reset every call is made.
    layer_.UseProgram(0, false);
    layer_.UseProgram(0, false);
    layer_.Enable(0);
    layer_.Enable(0);
    EXPECT_EQ(gCalls["glUseProgram"], 2);
    EXPECT_EQ(gCalls["glEnable"], 2);

    layer_.ResetState(0, 0);
    EXPECT_TRUE(layer_.IsCacheValid());
    EXPECT_EQ(layer_.ActiveTextureUnit(), 0);
    EXPECT_EQ(layer_.CurrentProgram(), 0u);
    gCalls.clear();
    layer_.UseProgram(0, false);
    layer_.Enable(0);
    layer_.Enable(0);
    layer_.BindTextureOnUnit(3, texture, 2);
    layer_.BindTextureOnUnit(3, texture, 3);  // the dimension is not compared
    layer_.ActivateTextureUnit(0);
    layer_.BindTexture(texture, 2);
    EXPECT_EQ(gCalls["glUseProgram"], 0);
    EXPECT_EQ(gCalls["glEnable"], 1);
    EXPECT_EQ(gCalls["glBindTexture"], 2);
    EXPECT_EQ(gCalls["glActiveTexture"], 2);

    // Deleting a texture bound on units 0 and 3 unbinds both and leaves the
    // active unit as it was.
    layer_.DeleteTexture(texture);
    EXPECT_EQ(texture, kGLNoName);
    EXPECT_EQ(layer_.ActiveTextureUnit(), 0);
    for (int unit : {0, 3}) {
        layer_.gl.glActiveTexture(GL_TEXTURE0 + unit);
        GLint bound = -1;
        layer_.gl.glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(bound, 0) << "unit " << unit;
    }
    layer_.gl.glActiveTexture(GL_TEXTURE0);
}

TEST_P(CallLayerGLESTest, CacheNeverSkipsANeededChange) {
    makeTarget(32, 32);
    layer_.SetCullMode(0);
    GLuint red = buildProgram(kVertexSource, fragmentSource("1.0, 0.0, 0.0, 1.0"));
    GLuint green = buildProgram(kVertexSource, fragmentSource("0.0, 1.0, 0.0, 1.0"));
    const float blue[4] = {0, 0, 1, 1};
    for (GLuint program : {red, green, red}) {
        layer_.Clear(GL_COLOR_BUFFER_BIT, blue, 1.0f, 0);
        drawTriangle(program);
        EXPECT_EQ(pixel(16, 12), program == red ? kRed : kGreen);
    }
    // The triangle is counter-clockwise, front-facing under GL_CCW: culling
    // front faces hides it, culling back faces or none shows it.
    struct { int mode; Colour expected; } culls[] = {{1, kBlue}, {0, kGreen}, {2, kGreen}, {0, kGreen}};
    layer_.gl.glFrontFace(GL_CCW);
    for (const auto& c : culls) {
        layer_.SetCullMode(c.mode);
        layer_.Clear(GL_COLOR_BUFFER_BIT, blue, 1.0f, 0);
        drawTriangle(green);
        EXPECT_EQ(pixel(16, 12), c.expected) << "cull mode " << c.mode;
    }
    layer_.DeleteProgram(red);
    layer_.DeleteProgram(green);
}

INSTANTIATE_TEST_SUITE_P(Levels, CallLayerGLESTest,
                         ::testing::Values(kEAGLRenderingAPIOpenGLES2, kEAGLRenderingAPIOpenGLES3),
                         [](const auto& info) { return info.param == kEAGLRenderingAPIOpenGLES2 ? "ES2" : "ES3"; });

} // namespace
