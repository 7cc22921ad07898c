// The GLES call layer on a real context: entry points and extensions, GLSL
// compilation with its failure reports, the state cache, and draws read back
// as pixels.
#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"
#include "Runtime/GfxDevice/opengles/BuffersGLES.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "platform/gles/EAGLContext.h"
#include "tests/support/Log/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{

// Drives CallLayerGLES on ES 2.0 and ES 3 contexts and checks its results against GL's own state,
// counted calls and pixels. The environment prepares the main thread before the first test, and
// the fixture then gives each test its own context and layer. Drawing tests go through makeTarget,
// buildProgram, drawTriangle and pixel, in that order. Counting tests swap slots in the layer's
// function table for wrappers that pass the call on to the saved entry. Raw calls through
// layer_.gl bypass the cache, so tests put back the bindings that the cache believes in.
class GLESLayerEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Thread::SetMainThreadID();
        GetMemoryManager().ThreadInitialize();
    }
};
::testing::Environment* const gGLESLayerEnvironment = ::testing::AddGlobalTestEnvironment(new GLESLayerEnvironment);

// GL calls counted by name for the slots a test wraps.
std::map<std::string, int> gCalls;
// The entries that countCalls replaced. They are globals because a lambda stored in a plain
// function pointer cannot capture anything.
decltype(&::glUseProgram) gRealUseProgram;
decltype(&::glEnable) gRealEnable;
decltype(&::glBindTexture) gRealBindTexture;
decltype(&::glActiveTexture) gRealActiveTexture;
decltype(&::glBufferData) gRealBufferData;
decltype(&::glBufferSubData) gRealBufferSubData;
decltype(&::glBindBuffer) gRealBindBuffer;
// The target and name of each glBindBuffer call, in order. They are kept as a list because tests
// check which target was used.
std::vector<std::pair<GLenum, GLuint>> gBufferBinds;

// Saves the layer's entries and puts counting wrappers in their place. Call it once for a layer: a
// second call would save the wrappers as the real entries, and each wrapper would then call itself
// without end. Calls made earlier are not counted, and both records start empty.
void countCalls(CallLayerGLES& layer)
{
    gCalls.clear();
    gRealUseProgram = layer.gl.glUseProgram;
    gRealEnable = layer.gl.glEnable;
    gRealBindTexture = layer.gl.glBindTexture;
    gRealActiveTexture = layer.gl.glActiveTexture;
    layer.gl.glUseProgram = [](GLuint p)
    {
        ++gCalls["glUseProgram"];
        gRealUseProgram(p);
    };
    layer.gl.glEnable = [](GLenum c)
    {
        ++gCalls["glEnable"];
        gRealEnable(c);
    };
    layer.gl.glBindTexture = [](GLenum t, GLuint n)
    {
        ++gCalls["glBindTexture"];
        gRealBindTexture(t, n);
    };
    layer.gl.glActiveTexture = [](GLenum u)
    {
        ++gCalls["glActiveTexture"];
        gRealActiveTexture(u);
    };
    gRealBufferData = layer.gl.glBufferData;
    gRealBufferSubData = layer.gl.glBufferSubData;
    gRealBindBuffer = layer.gl.glBindBuffer;
    gBufferBinds.clear();
    layer.gl.glBufferData = [](GLenum t, GLsizeiptr n, const void* d, GLenum u)
    {
        ++gCalls["glBufferData"];
        gRealBufferData(t, n, d, u);
    };
    layer.gl.glBufferSubData = [](GLenum t, GLintptr o, GLsizeiptr n, const void* d)
    {
        ++gCalls["glBufferSubData"];
        gRealBufferSubData(t, o, n, d);
    };
    layer.gl.glBindBuffer = [](GLenum t, GLuint n)
    {
        gBufferBinds.emplace_back(t, n);
        gRealBindBuffer(t, n);
    };
}

// Used at both context levels. The attribute p gets location 0 in buildProgram, which is where the
// draws feed their points.
const char* const kVertexSource = "#version 300 es\nin vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }\n";

// The text goes between the brackets of vec4(), so "1.0, 0.0, 0.0, 1.0" gives opaque red and "1.0"
// alone sets all four components to 1.
std::string fragmentSource(const char* color)
{
    return std::string("#version 300 es\nprecision mediump float; out vec4 c; void main() { c = vec4(") + color +
           "); }\n";
}

class CallLayerGLESTest : public ::testing::TestWithParam<EAGLRenderingAPI>
{
protected:
    void SetUp() override
    {
        context_ = EAGLContext::initWithAPI(GetParam());
        ASSERT_TRUE(context_);
        // GL calls act on the current context, so it is made current before the layer is
        // initialised.
        ASSERT_TRUE(EAGLContext::setCurrentContext(context_));
        // The layer counts its levels from 1 for ES 2.0, with 2 for ES 3.
        int level = GetParam() == kEAGLRenderingAPIOpenGLES2 ? 1 : 2;
        layer_.Init(context_.get(), level);
    }
    void TearDown() override
    {
        // The deletes need a current context, so they come before it is released. Tests that never
        // call makeTarget leave both names at 0.
        if (IsGLName(framebuffer_))
            layer_.gl.glDeleteFramebuffers(1, &framebuffer_);
        if (IsGLName(colour_))
            layer_.gl.glDeleteRenderbuffers(1, &colour_);
        EAGLContext::setCurrentContext(nullptr);
    }
    bool es2() const { return GetParam() == kEAGLRenderingAPIOpenGLES2; }

    // A program of the two stages, or kGLNoName with the failures reported.
    GLuint buildProgram(const std::string& vertex, const std::string& fragment)
    {
        // Stages are numbered in the order of CreateProgram's arguments: 0 is the vertex stage and
        // 4 the fragment stage, and the three between them are passed as 0.
        GLuint vs = layer_.CompileShader(0, vertex.c_str());
        GLuint fs = layer_.CompileShader(4, fragment.c_str());
        // The single & is deliberate in effect: both shaders are checked even if the first one
        // failed, so each failure gets its report. With && the fragment stage would go unchecked
        // after a bad vertex stage.
        const bool compiled = layer_.CheckShader(vs) & layer_.CheckShader(fs);
        if (!compiled)
        {
            layer_.DeleteShader(vs);
            layer_.DeleteShader(fs);
            return kGLNoName;
        }
        GLuint program = layer_.CreateProgram(vs, 0, 0, 0, fs);
        // An attribute location takes effect only at the next link, so it has to be bound before
        // LinkProgram.
        layer_.gl.glBindAttribLocation(program, 0, "p");
        layer_.LinkProgram(program);
        // After a failed link the caller receives kGLNoName, as the unmatched varying case
        // expects.
        layer_.CheckProgram(program);
        // GL keeps a deleted shader alive while it is attached to a program, so the program stays
        // usable.
        layer_.DeleteShader(vs);
        layer_.DeleteShader(fs);
        return program;
    }

    // An RGBA framebuffer object of the size, bound for drawing after the
    // full state reset.
    void makeTarget(int width, int height)
    {
        layer_.gl.glGenRenderbuffers(1, &colour_);
        layer_.gl.glBindRenderbuffer(GL_RENDERBUFFER, colour_);
        // ES 2.0 itself does not promise RGBA8 renderbuffers, so its target has 4 bits a channel.
        // Only multiples of 17 (255 / 15) come back exactly from it, and tests that compare exact
        // colours at both levels must keep to those.
        layer_.gl.glRenderbufferStorage(GL_RENDERBUFFER, es2() ? GL_RGBA4 : GL_RGBA8, width, height);
        layer_.gl.glGenFramebuffers(1, &framebuffer_);
        layer_.BindFramebuffer(0, framebuffer_);
        layer_.BindFramebuffer(1, framebuffer_);
        layer_.gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
        ASSERT_EQ(layer_.gl.glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        layer_.gl.glViewport(0, 0, width, height);
        // The reset makes the cache valid, with framebuffer_ bound for drawing and 0 for reading.
        // From here on the layer may skip calls that it takes for redundant.
        layer_.ResetState(framebuffer_, 0);
        // Without separate targets (ES 2.0) the reset's read binding of 0
        // takes the draw binding too: draw into the target again.
        layer_.BindFramebuffer(0, framebuffer_);
        width_ = width;
        height_ = height;
    }

    // A triangle over the middle of the target.
    void drawTriangle(GLuint program)
    {
        // The corners run counter-clockwise, which the culling test depends on. In a 64x64 target
        // they span 6.4 to 57.6 both ways, so (32, 24) is inside and (1, 62) is outside.
        static const GLfloat points[] = {-0.8f, -0.8f, 0.8f, -0.8f, 0.0f, 0.8f};
        layer_.UseProgram(program, false);
        layer_.gl.glEnableVertexAttribArray(0);
        // The pointer is an address in client memory, which GL accepts only while no buffer is
        // bound to GL_ARRAY_BUFFER.
        layer_.gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, points);
        layer_.DrawArrays(0, 0, 3, 1);
        // The attribute was enabled behind the layer's back, so it is disabled the same way and
        // the cache stays right.
        layer_.gl.glDisableVertexAttribArray(0);
    }

    // (x, y) from the bottom-left corner of the target. The state reset
    // leaves reading bound to 0, so the target is bound for reading here.
    std::array<int, 4> pixel(int x, int y)
    {
        // On ES 2.0 this takes the draw binding too, which does no harm because it is the same
        // framebuffer that tests draw into.
        layer_.BindFramebuffer(1, framebuffer_);
        std::array<GLubyte, 4> p{};
        layer_.gl.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        // The bytes are widened to int to match Colour, and a failed comparison then prints
        // numbers instead of characters.
        return {p[0], p[1], p[2], p[3]};
    }

    // Declared before layer_, so the context object outlives the layer when the fixture is
    // destroyed.
    std::shared_ptr<EAGLContext> context_;
    CallLayerGLES layer_;
    GLuint framebuffer_ = 0, colour_ = 0;
    int width_ = 0, height_ = 0;
};

using Colour = std::array<int, 4>;
// Every channel is 0 or 255, which the 4-bit target of ES 2.0 holds exactly.
const Colour kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

// What only ES 3 has: float render targets with texelFetch, integer
// textures, framebuffer blits and buffer copies.
class CallLayerGLES3Test : public CallLayerGLESTest
{
};

TEST_P(CallLayerGLESTest, ResolvesEntryPointsAndReportsTheDriverAndItsExtensions)
{
    // Init in SetUp has already made this layer the current one.
    EXPECT_EQ(GetCurrentGLLayer(), &layer_);
    // The blit and texture storage entries are expected on the ES 2.0 context as well, although
    // they are not part of core ES 2.0.
    for (auto slot :
         {reinterpret_cast<void*>(layer_.gl.glDrawArrays), reinterpret_cast<void*>(layer_.gl.glUseProgram),
          reinterpret_cast<void*>(layer_.gl.glBlitFramebuffer), reinterpret_cast<void*>(layer_.gl.glTexStorage2D)})
        EXPECT_NE(slot, nullptr);
    const std::string extensions = layer_.GetExtensionString();
    std::printf("GL level %d\n  vendor: %s\n  renderer: %s\n  version: %s\n  extensions:%s\n", layer_.Level(),
                layer_.GetDriverString(0), layer_.GetDriverString(1), layer_.GetDriverString(2), extensions.c_str());
    EXPECT_NE(std::string(layer_.GetDriverString(2)).find("OpenGL ES"), std::string::npos);
    // The list starts with a space, so even its first entry has a separator in front of it.
    EXPECT_EQ(extensions.front(), ' ');
    // Whole entries only: a prefix of a listed name is not an extension.
    EXPECT_TRUE(layer_.QueryExtension("GL_EXT_texture_compression_s3tc"));
    EXPECT_FALSE(layer_.QueryExtension("GL_EXT_texture_compression"));
    EXPECT_FALSE(layer_.QueryExtension("GL_IMG_texture_compression_pvrtc"));
    EXPECT_EQ(layer_.HasDebugLabel(), layer_.QueryExtension("GL_EXT_debug_label"));
}

TEST_P(CallLayerGLESTest, EnumTablesFollowTheContextsLevel)
{
    // Framebuffer targets and half floats differ between ES 2.0 and later;
    // each layer has the tables of its own context, whatever came before.
    CallLayerGLES other;
    // The other context is of the level this run does not have. Over the two runs each level is
    // initialised once before and once after the other.
    auto otherContext = EAGLContext::initWithAPI(es2() ? kEAGLRenderingAPIOpenGLES3 : kEAGLRenderingAPIOpenGLES2);
    ASSERT_TRUE(EAGLContext::setCurrentContext(otherContext));
    int otherLevel = es2() ? 2 : 1;
    other.Init(otherContext.get(), otherLevel);
    // Both tables are read only after both Inits. If the layers shared one table, the second Init
    // would overwrite the first and one of the checks below would fail.
    const EnumTablesGLES* es2Tables = es2() ? &layer_.Tables() : &other.Tables();
    const EnumTablesGLES* es3Tables = es2() ? &other.Tables() : &layer_.Tables();
    EXPECT_EQ(es2Tables->framebufferTarget[0], static_cast<GLenum>(GL_FRAMEBUFFER));
    EXPECT_EQ(es3Tables->framebufferTarget[0], static_cast<GLenum>(GL_DRAW_FRAMEBUFFER));
    EXPECT_EQ(es3Tables->framebufferTarget[1], static_cast<GLenum>(GL_READ_FRAMEBUFFER));
    // The OES extension's half float enum has another value than the core one of ES 3, so the two
    // entries cannot be used for each other.
    EXPECT_EQ(es2Tables->vertexComponent[1], static_cast<GLenum>(GL_HALF_FLOAT_OES));
    EXPECT_EQ(es3Tables->vertexComponent[1], static_cast<GLenum>(GL_HALF_FLOAT));
    // The 3D target follows the capability: llvmpipe's ES 2.0 offers it
    // through GL_OES_texture_3D.
    EXPECT_EQ(es2Tables->textureTarget[3], static_cast<GLenum>(GL_TEXTURE_3D));
    EXPECT_EQ(es3Tables->textureTarget[3], static_cast<GLenum>(GL_TEXTURE_3D));
    // The other layer is destroyed at the end of this test, so layer_ and its context are made
    // current again for TearDown.
    SetCurrentGLLayer(&layer_);
    ASSERT_TRUE(EAGLContext::setCurrentContext(context_));
}

TEST_P(CallLayerGLESTest, CompiledAndLinkedProgramDrawsIntoAFramebuffer)
{
    makeTarget(64, 64);
    GLuint program = buildProgram(kVertexSource, fragmentSource("1.0, 0.0, 0.0, 1.0"));
    ASSERT_TRUE(IsGLName(program));
    // Mode 0 culls nothing, so the triangle shows whatever its winding.
    layer_.SetCullMode(0);
    const float blue[4] = {0, 0, 1, 1};
    layer_.Clear(GL_COLOR_BUFFER_BIT, blue, 1.0f, 0);
    drawTriangle(program);
    // The first point lies inside the triangle. The other two are near opposite corners and must
    // still have the clear colour, which shows that the draw did not fill the whole target.
    EXPECT_EQ(pixel(32, 24), kRed);
    EXPECT_EQ(pixel(1, 62), kBlue);
    EXPECT_EQ(pixel(62, 1), kBlue);
    layer_.DeleteProgram(program);
    // The delete clears the caller's variable and the cached current program. Otherwise a later
    // program that GL gave the same name could be taken for the current one and never be bound.
    EXPECT_EQ(program, kGLNoName);
    EXPECT_EQ(layer_.CurrentProgram(), 0u);
}

TEST_P(CallLayerGLESTest, FailedCompileAndLinkAreReportedWithTheirLogs)
{
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    struct Case
    {
        const char* what;
        std::string vertex, fragment;
        const char* report;
    };
    // The cases fail in turn at the fragment compile, the vertex compile and the link. In the
    // first two the other stage is valid, so exactly one report is due.
    const Case cases[] = {
        {"undeclared name", kVertexSource,
         "#version 300 es\nprecision mediump float; out vec4 c; void main() { c = nosuch; }\n",
         "GLSL compilation failed (fragment evaluation shader)"},
        {"stage that does not parse", "#version 300 es\nvoid main() { gl_Position = ; }\n", fragmentSource("1.0"),
         "GLSL compilation failed (vertex shader)"},
        // A varying the vertex stage never writes cannot link.
        {"unmatched varying", kVertexSource,
         "#version 300 es\nprecision mediump float; in vec4 v; out vec4 c; void main() { c = v; }\n",
         "-------- GLSL link error: "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Messages of the case before would otherwise be counted with this one.
        log.Clear();
        GLuint program = buildProgram(c.vertex, c.fragment);
        EXPECT_EQ(program, kGLNoName);
        EXPECT_EQ(log.Count(c.report), 1u);
        // The compiler's own words come with the report.
        bool withLog = false;
        // The message must exceed the heading by more than 4 characters, so a heading followed
        // only by a line break or two does not pass as a log.
        for (const std::string& m : log.Messages())
            if (m.find(c.report) != std::string::npos)
                withLog = m.size() > std::string(c.report).size() + 4;
        EXPECT_TRUE(withLog);
    }
}

TEST_P(CallLayerGLESTest, CacheSkipsRedundantCallsOnlyOnceValid)
{
    // The wrappers go in before any layer call, so the calls made while the cache is not yet valid
    // are counted too.
    countCalls(layer_);
    GLuint texture = 0;
    layer_.gl.glGenTextures(1, &texture);
    // Before the first reset every call is made.
    layer_.UseProgram(0, false);
    // The same value for a second time still reaches GL, because the cache has nothing it can rely
    // on: two calls for each pair.
    layer_.UseProgram(0, false);
    layer_.Enable(0);
    layer_.Enable(0);
    EXPECT_EQ(gCalls["glUseProgram"], 2);
    EXPECT_EQ(gCalls["glEnable"], 2);

    layer_.ResetState(0, 0);
    EXPECT_TRUE(layer_.IsCacheValid());
    EXPECT_EQ(layer_.ActiveTextureUnit(), 0);
    EXPECT_EQ(layer_.CurrentProgram(), 0u);
    // The reset makes GL calls of its own, which must not count below.
    gCalls.clear();
    layer_.UseProgram(0, false);
    layer_.Enable(0);
    layer_.Enable(0);
    // Unit 3 is activated and the texture bound: one call each. The repeat makes none. Going to
    // unit 0 and binding there adds one more of each, which gives the two and two expected below.
    layer_.BindTextureOnUnit(3, texture, 2);
    layer_.BindTextureOnUnit(3, texture, 3); // the dimension is not compared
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
    for (int unit : {0, 3})
    {
        // GL is asked directly here, since the cache's own record would prove nothing. The binding
        // query answers for the active unit only, so each unit is activated first.
        layer_.gl.glActiveTexture(GL_TEXTURE0 + unit);
        GLint bound = -1;
        layer_.gl.glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(bound, 0) << "unit " << unit;
    }
    // The loop moved the active unit without the cache knowing. Unit 0 is what the cache still
    // holds.
    layer_.gl.glActiveTexture(GL_TEXTURE0);
}

TEST_P(CallLayerGLESTest, CacheNeverSkipsANeededChange)
{
    makeTarget(32, 32);
    layer_.SetCullMode(0);
    GLuint red = buildProgram(kVertexSource, fragmentSource("1.0, 0.0, 0.0, 1.0"));
    GLuint green = buildProgram(kVertexSource, fragmentSource("0.0, 1.0, 0.0, 1.0"));
    const float blue[4] = {0, 0, 1, 1};
    // Going back to red after green shows that the cache compares with the program now in use, not
    // with one that was bound at some time.
    for (GLuint program : {red, green, red})
    {
        // Clearing before each draw keeps the pixel of the last draw from passing for this one.
        layer_.Clear(GL_COLOR_BUFFER_BIT, blue, 1.0f, 0);
        drawTriangle(program);
        EXPECT_EQ(pixel(16, 12), program == red ? kRed : kGreen);
    }
    // The triangle is counter-clockwise, front-facing under GL_CCW: culling
    // front faces hides it, culling back faces or none shows it.
    struct
    {
        int mode;
        // Each row changes the mode of the row before. If the step from 1 to 0 were skipped, the
        // triangle would stay hidden and the second row would read blue.
        Colour expected;
    } culls[] = {{1, kBlue}, {0, kGreen}, {2, kGreen}, {0, kGreen}};
    layer_.gl.glFrontFace(GL_CCW);
    for (const auto& c : culls)
    {
        layer_.SetCullMode(c.mode);
        layer_.Clear(GL_COLOR_BUFFER_BIT, blue, 1.0f, 0);
        drawTriangle(green);
        EXPECT_EQ(pixel(16, 12), c.expected) << "cull mode " << c.mode;
    }
    layer_.DeleteProgram(red);
    layer_.DeleteProgram(green);
}

// Each format row filled with one texel value, sampled by texelFetch into a
// float target after the row's swizzle, and compared with what it holds.
TEST_P(CallLayerGLES3Test, FormatRowsUploadAndSampleTheirTexels)
{
    // ES 3.0 core cannot render to float formats, so the RGBA32F target below depends on this
    // extension.
    ASSERT_TRUE(layer_.QueryExtension("GL_EXT_color_buffer_float"));
    layer_.gl.glGenRenderbuffers(1, &colour_);
    layer_.gl.glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    // The 4x4 target matches the 4x4 textures, one pixel to a texel, and float storage keeps the
    // sampled values without rounding them to 8 bits.
    layer_.gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA32F, 4, 4);
    framebuffer_ = layer_.GenerateFramebuffer();
    layer_.ResetState(framebuffer_, 0);
    // The reset left reading bound to 0, and both the completeness check and glReadPixels concern
    // this framebuffer.
    layer_.BindFramebuffer(1, framebuffer_);
    layer_.gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    ASSERT_TRUE(layer_.CheckFramebuffer(framebuffer_));
    layer_.gl.glViewport(0, 0, 4, 4);
    layer_.SetCullMode(0);
    // The sampler uniform is not set, so it has GL's initial value 0 and reads unit 0, where each
    // texture is bound. texelFetch takes no filtering, so every pixel is exactly one texel.
    GLuint program =
        buildProgram(kVertexSource, "#version 300 es\nprecision highp float; uniform highp sampler2D t; out vec4 c;\n"
                                    "void main() { c = texelFetch(t, ivec2(gl_FragCoord.xy), 0); }\n");
    ASSERT_TRUE(IsGLName(program));

    using Bytes = std::vector<std::uint8_t>;
    // Writes the low byte first, so 0x3800 becomes 00 38. That is how GL reads a 16-bit texel on a
    // little-endian machine.
    auto u16 = [](std::initializer_list<std::uint16_t> v)
    {
        Bytes b;
        for (std::uint16_t x : v)
            b.insert(b.end(), {std::uint8_t(x), std::uint8_t(x >> 8)});
        return b;
    };
    auto f32 = [](std::initializer_list<float> v)
    {
        Bytes b(v.size() * 4);
        std::memcpy(b.data(), std::data(v), b.size());
        return b;
    };
    // s and q are the bytes 128 and 64 as fractions, about 0.502 and 0.251. srgb128 is 128 after
    // sRGB decoding. Alpha is never decoded, so the 64 in row 4 still reads as q.
    const float s = 128 / 255.0f, q = 64 / 255.0f, srgb128 = 0.2158f;
    struct Case
    {
        int row;
        Bytes texel; // one texel, or one 4x4 block for compressed rows
        // What the shader sees after the swizzle. Channels a row does not store read as 0 for
        // colour and 1 for alpha, except in the alpha-only rows 13 and 14, whose colour is 0.
        std::array<float, 4> expected;
    };
    const Case cases[] = {
        {1, {255, 0, 128}, {1, 0, s, 1}},
        {2, {255, 0, 128}, {1, 0, srgb128, 1}},
        {3, {255, 0, 128, 64}, {1, 0, s, q}},
        {4, {255, 0, 128, 64}, {1, 0, srgb128, q}},
        {5, {255, 0, 128}, {s, 0, 1, 1}},
        {6, {255, 0, 128}, {srgb128, 0, 1, 1}},
        {7, {255, 0, 128, 64}, {s, 0, 1, q}},
        {8, {255, 0, 128, 64}, {srgb128, 0, 1, q}},
        {9, {255, 0, 128, 64}, {q, 1, 0, s}},
        {10, {255, 0, 128, 64}, {q, 1, 0, srgb128}},
        {11, {0xFF, 0x03, 0x00, 0xE0}, {1, 0, 512 / 1023.0f, 1}}, // r 1023, g 0, b 512, a 3
        {12, {128}, {s, 0, 0, 1}},
        {13, {128}, {0, 0, 0, s}},
        {14, u16({32768}), {0, 0, 0, 32768 / 65535.0f}},
        {15, u16({0xF81F}), {1, 0, 1, 1}},
        {16, u16({0xF801}), {1, 0, 0, 1}},
        {17, u16({0xF008}), {1, 0, 0, 8 / 15.0f}},
        {18, u16({0xF008}), {0, 0, 1, 8 / 15.0f}},
        {19, u16({0x3800}), {0.5f, 0, 0, 1}},
        {20, u16({0x3800, 0x3C00}), {0.5f, 1, 0, 1}},
        {21, u16({0x3800, 0x3C00, 0x0000, 0x3400}), {0.5f, 1, 0, 0.25f}},
        {22, f32({0.25f}), {0.25f, 0, 0, 1}},
        {23, f32({0.25f, 0.75f}), {0.25f, 0.75f, 0, 1}},
        {24, f32({0.25f, 0.75f, 0.5f}), {0.25f, 0.75f, 0.5f, 1}},
        {25, f32({0.25f, 0.75f, 0.5f, 0.125f}), {0.25f, 0.75f, 0.5f, 0.125f}},
        // DXT1: both end points pure red, every index 0.
        {33, {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0}, {1, 0, 0, 1}},
        {34, {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0}, {1, 0, 0, 1}},
        // DXT5: alpha end points 255 and 0, index 0 everywhere; colour as above.
        {37, {255, 0, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0}, {1, 0, 0, 1}},
        // ETC2 individual mode: red 15, green and blue 0, table 0, index 0 (+2).
        {51, {0xFF, 0x00, 0x00, 0x00, 0, 0, 0, 0}, {1, 2 / 255.0f, 2 / 255.0f, 1}},
        // ASTC 4x4 constant-colour block: opaque red.
        {61, {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF}, {1, 0, 0, 1}},
    };
    // One oversized triangle covers the whole viewport: its long edge passes through the corner
    // (1, 1).
    static const GLfloat fullScreen[] = {-1, -1, 3, -1, -1, 3};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("row " + std::to_string(c.row));
        const FormatRowGLES& row = layer_.FormatRow(c.row);
        const bool compressed = row.flags & kGLFormatCompressed;
        Bytes data;
        // A compressed row needs one block for the whole 4x4 texture, the others 16 texels: row 1
        // uploads 16 * 3 = 48 bytes. A line of four texels is always a multiple of 4 bytes, which
        // suits GL's default unpack alignment.
        for (int i = 0; i < (compressed ? 1 : 16); ++i)
            data.insert(data.end(), c.texel.begin(), c.texel.end());
        GLuint texture = layer_.CreateTexture(2, c.row, 1, 4, 4, 1, false);
        // Checked once after creation and again after the upload. glGetError clears what it
        // returns, so a failure points to the right step.
        EXPECT_EQ(layer_.gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        layer_.BindTextureOnUnit(0, texture, 2);
        layer_.UploadTextureLevel(-1, 2, c.row, 0, 4, 4, 1, GLsizei(data.size()), data.data());
        // The call names no texture: it changes the one bound just above, so the bind has to come
        // first.
        layer_.SetTextureSwizzle(2, int(row.swizzle));
        EXPECT_EQ(layer_.gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        layer_.UseProgram(program, false);
        layer_.gl.glEnableVertexAttribArray(0);
        layer_.gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, fullScreen);
        layer_.DrawArrays(0, 0, 3, 1);
        std::array<float, 16 * 4> texels{};
        layer_.gl.glReadPixels(0, 0, 4, 4, GL_RGBA, GL_FLOAT, texels.data());
        // All 16 pixels are compared, so a wrong line pitch shows as well. The tolerance is about
        // 0.0098, enough for rounding in the coarser formats but far less than the gap between 128
        // read as linear (0.502) and as sRGB (0.216).
        for (int i = 0; i < 16; ++i)
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(texels[i * 4 + k], c.expected[k], 2.5f / 255) << "channel " << k;
        layer_.DeleteTexture(texture);
    }
    layer_.DeleteProgram(program);
}

// Integer rows are read back from a framebuffer they are attached to.
TEST_P(CallLayerGLES3Test, IntegerRowsReadBackTheirValues)
{
    // The negative first value shows that the sign survives the upload and the read.
    const GLint value[4] = {-7, 12, 0, 1 << 20};
    const int channels[] = {1, 2, 0, 4};
    for (int row : {26, 27, 28})
    {
        SCOPED_TRACE("row " + std::to_string(row));
        const int n = channels[row - 26];
        std::vector<GLint> data;
        for (int i = 0; i < 16; ++i)
            data.insert(data.end(), value, value + n);
        GLuint texture = layer_.CreateTexture(2, row, 1, 4, 4, 1, false);
        layer_.BindTextureOnUnit(0, texture, 2);
        layer_.UploadTextureLevel(-1, 2, row, 0, 4, 4, 1, 0, data.data());
        GLuint fbo = layer_.GenerateFramebuffer();
        // The texture is attached for reading only, so the draw binding is not involved.
        layer_.BindFramebuffer(1, fbo);
        layer_.gl.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        std::array<GLint, 4> out{};
        // An integer attachment can be read only with an integer format; GL_RGBA with a normalised
        // type would be a GL error.
        layer_.gl.glReadPixels(1, 2, 1, 1, GL_RGBA_INTEGER, GL_INT, out.data());
        for (int k = 0; k < n; ++k)
            EXPECT_EQ(out[k], value[k]);
        // The delete below is a raw call that the cache does not see, so the name is unbound
        // through the layer first.
        layer_.BindFramebuffer(1, 0);
        layer_.gl.glDeleteFramebuffers(1, &fbo);
        layer_.DeleteTexture(texture);
    }
}

TEST_P(CallLayerGLESTest, FramebufferChecksLeaveTheDrawBindingAlone)
{
    makeTarget(8, 8);
    // It has no attachments, which makes it incomplete, so the check must return false.
    GLuint empty = layer_.GenerateFramebuffer();
    EXPECT_FALSE(layer_.CheckFramebuffer(empty));
    EXPECT_TRUE(layer_.CheckFramebuffer(framebuffer_));
    EXPECT_EQ(layer_.CurrentFramebuffer(0), framebuffer_);
    // The cached binding alone could agree while GL had moved, so GL is asked too.
    GLint bound = -1;
    layer_.gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), framebuffer_);
    layer_.gl.glDeleteFramebuffers(1, &empty);
}

// A triangle drawn into a source is blitted into a half-size target: from a
// single-sample source in one step, from a 4-sample one through the
// intermediate framebuffer (no scaled resolve on this driver).
TEST_P(CallLayerGLES3Test, BlitsCopyPixelsAndRestoreTheBindings)
{
    makeTarget(32, 32); // the destination
    const GLuint destination = framebuffer_;
    GLuint red = buildProgram(kVertexSource, fragmentSource("1.0, 0.0, 0.0, 1.0"));
    layer_.SetCullMode(0);
    for (int samples : {1, 4})
    {
        SCOPED_TRACE(std::to_string(samples) + " samples");
        // Colour storage of format row 3, the same row the texture tests use for RGBA bytes, with
        // one or four samples.
        GLuint sourceColour = layer_.CreateRenderbuffer(samples, 3, 64, 64);
        GLuint source = layer_.GenerateFramebuffer();
        layer_.BindFramebuffer(0, source);
        layer_.gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sourceColour);
        ASSERT_TRUE(layer_.CheckFramebuffer(source));
        // The middle framebuffer has the source's size and format but one sample. ES 3.0 resolves
        // samples only between equal rectangles of matching format, so the scaling to half size
        // needs a second step from here.
        GLuint middleColour = layer_.CreateRenderbuffer(1, 3, 64, 64);
        GLuint middle = layer_.GenerateFramebuffer();
        layer_.BindFramebuffer(0, middle);
        layer_.gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, middleColour);
        // Attaching the middle renderbuffer moved the draw binding, so the source is bound again
        // before it is drawn into.
        layer_.BindFramebuffer(0, source);
        layer_.gl.glViewport(0, 0, 64, 64);
        const float blue[4] = {0, 0, 1, 1};
        layer_.Clear(GL_COLOR_BUFFER_BIT, blue, 1.0f, 0);
        drawTriangle(red);
        layer_.BindFramebuffer(0, destination);
        layer_.BindFramebuffer(1, destination);
        // Black appears nowhere in the source, so red and blue in the destination can only have
        // come from the blit.
        const float black[4] = {0, 0, 0, 1};
        layer_.Clear(GL_COLOR_BUFFER_BIT, black, 1.0f, 0);
        const int from[4] = {0, 0, 64, 64}, to[4] = {0, 0, 32, 32};
        layer_.Blit(source, 3, destination, middle, from, to, 0);
        EXPECT_EQ(layer_.gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(layer_.CurrentFramebuffer(0), destination);
        EXPECT_EQ(layer_.CurrentFramebuffer(1), destination);
        // At half size (16, 12) comes from around (32, 24) inside the triangle, and (1, 30) from
        // around (2, 60), above its top at 57.6.
        EXPECT_EQ(pixel(16, 12), kRed);
        EXPECT_EQ(pixel(1, 30), kBlue);
        layer_.gl.glDeleteFramebuffers(1, &source);
        layer_.gl.glDeleteFramebuffers(1, &middle);
        layer_.DeleteRenderbuffer(sourceColour);
        layer_.DeleteRenderbuffer(middleColour);
        EXPECT_EQ(sourceColour, kGLNoName);
    }
    layer_.DeleteProgram(red);
}

TEST_P(CallLayerGLES3Test, PooledVertexBufferFeedsADraw)
{
    makeTarget(32, 32);
    // Installed before the upload, whose buffer calls are checked below.
    countCalls(layer_);
    GLuint green = buildProgram(kVertexSource, fragmentSource("0.0, 1.0, 0.0, 1.0"));
    BufferPoolGLES& pool = BufferPoolGLES::Get();
    // 24 bytes is exactly the six floats of the triangle, so the upload covers the whole buffer.
    DataBufferGLES* vertices = pool.Acquire(24, 1, false);
    const GLfloat points[] = {-0.8f, -0.8f, 0.8f, -0.8f, 0.0f, 0.8f};
    gBufferBinds.clear();
    vertices->Upload(0, sizeof(points), points);
    // The whole buffer at offset 0: one allocation with the data, bound at
    // the generic upload target, the array binding untouched.
    EXPECT_EQ(gCalls["glBufferData"], 1);
    EXPECT_EQ(gCalls["glBufferSubData"], 0);
    ASSERT_EQ(gBufferBinds.size(), 1u);
    EXPECT_EQ(gBufferBinds[0].first, static_cast<GLenum>(GL_COPY_WRITE_BUFFER));
    EXPECT_EQ(layer_.CachedBuffer(1), 0u);

    layer_.SetCullMode(0);
    const float blue[4] = {0, 0, 1, 1};
    layer_.Clear(GL_COLOR_BUFFER_BIT, blue, 1.0f, 0);
    layer_.UseProgram(green, false);
    // Bound with a raw call, and set back to 0 after the draw, because the cache holds 0 for the
    // array binding.
    layer_.gl.glBindBuffer(GL_ARRAY_BUFFER, vertices->Name());
    layer_.gl.glEnableVertexAttribArray(0);
    // With a buffer bound the pointer is an offset into it, so null means its first byte.
    layer_.gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    layer_.DrawArrays(0, 0, 3, 1);
    layer_.gl.glDisableVertexAttribArray(0);
    layer_.gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    vertices->MarkUsed();
    EXPECT_EQ(pixel(16, 12), kGreen);
    EXPECT_EQ(pixel(1, 30), kBlue);

    // Deleting a buffer the cache holds unbinds it before it goes.
    GLuint name = vertices->Name();
    // Puts the name into the cache's slot 2. The delete must then clear that slot, and the bind
    // recorded below shows that GL was told as well.
    layer_.BindBuffer(name, 2);
    gBufferBinds.clear();
    // Only the local copy becomes kGLNoName. The buffer object still holds the old number, and GL
    // ignores the deletion of a name that no longer exists.
    layer_.DeleteBuffer(name);
    EXPECT_EQ(name, kGLNoName);
    EXPECT_EQ(layer_.CachedBuffer(2), 0u);
    EXPECT_FALSE(gBufferBinds.empty());
    delete vertices; // its name is already gone
    layer_.DeleteProgram(green);
    BufferPoolGLES::Destroy();
}

TEST_P(CallLayerGLESTest, PoolRecyclesOnlyBuffersOutOfFlightAndCloseInSize)
{
    // The pool outlives a test, so it is destroyed first: frame numbers and free lists then start
    // anew.
    BufferPoolGLES::Destroy();
    BufferPoolGLES& pool = BufferPoolGLES::Get();
    // Gives the buffer real storage and marks it as used in the current frame, which is what keeps
    // it pending after its release.
    auto make = [&](int size)
    {
        DataBufferGLES* b = pool.Acquire(size, 8, false);
        b->EnsureSize(size);
        b->MarkUsed();
        return b;
    };
    DataBufferGLES* b150 = make(150);
    DataBufferGLES* b300 = make(300);
    pool.Release(b150);
    pool.Release(b300);
    // Used in this frame: pending until the difference reaches 4.
    for (int frame = 1; frame <= 3; ++frame)
    {
        pool.AdvanceFrame();
        EXPECT_EQ(pool.PendingCount(), 2u) << "frame " << frame;
    }
    // The fourth advance brings the difference to 4, and both buffers move to the free list of
    // usage 8.
    pool.AdvanceFrame();
    EXPECT_EQ(pool.PendingCount(), 0u);
    EXPECT_EQ(pool.FreeCount(8), 2u);
    // The first free buffer at least as large and less than twice the size.
    EXPECT_EQ(pool.Acquire(100, 8, false), b150);
    // Only b300 is left for this usage, and 300 is not less than 2 * 100, so a new buffer is made.
    DataBufferGLES* fresh = pool.Acquire(100, 8, false);
    EXPECT_NE(fresh, b300);
    // By size b300 would do, since 300 lies between 250 and 500. Only the usage keeps it out.
    DataBufferGLES* otherUsage = pool.Acquire(250, 9, false);
    EXPECT_NE(otherUsage, b300); // another usage's list is not searched
    delete otherUsage;
    delete fresh;
    // b300 is still on the pool's free list, so it is not deleted here.
    delete b150;
    BufferPoolGLES::Destroy();

    // Trimming on every tenth frame: unused for 58 frames a 12,000-byte
    // buffer goes, for 55 frames it stays, and so does a small one.
    BufferPoolGLES& trimmed = BufferPoolGLES::Get();
    // Advances the pool to the frame and uses a buffer there. The pool only moves forward, so
    // calls must come with frames that do not decrease.
    auto usedAt = [&](std::uint32_t frame, int size)
    {
        while (trimmed.Frame() < frame)
            trimmed.AdvanceFrame();
        DataBufferGLES* b = trimmed.Acquire(size, 8, false);
        b->EnsureSize(size);
        b->MarkUsed();
        return b;
    };
    DataBufferGLES* old = usedAt(2, 12000);
    DataBufferGLES* recent = usedAt(5, 12000);
    DataBufferGLES* small = usedAt(5, 100);
    for (DataBufferGLES* b : {old, recent, small})
        trimmed.Release(b);
    // Frame 50 is too early for the oldest buffer, then unused for 48 frames. The trim at frame 60
    // is the one that takes it, and old must not be touched afterwards.
    while (trimmed.Frame() < 60)
        trimmed.AdvanceFrame();
    EXPECT_EQ(trimmed.FreeCount(8), 2u);
    // The 100-byte buffer is also free but too small, so the request shows that the large one left
    // is the recent one.
    EXPECT_EQ(trimmed.Acquire(12000, 8, false), recent);
    delete recent;
    BufferPoolGLES::Destroy();
}

// The internal blit program on both levels (its prologue differs): a 2x2
// texture copied into a 2x2 target texel for texel, alpha by the mode.
TEST_P(CallLayerGLESTest, BlitProgramCopiesATextureOverTheViewport)
{
    makeTarget(2, 2);
    layer_.SetCullMode(0);
    // Alphas that the 4-bit target of the ES 2.0 context keeps exactly.
    const std::uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 136, 0, 0, 255, 68, 255, 255, 255, 0};
    GLuint texture = layer_.CreateTexture(2, 3, 1, 2, 2, 1, false);
    layer_.BindTextureOnUnit(0, texture, 2);
    layer_.UploadTextureLevel(-1, 2, 3, 0, 2, 2, 1, sizeof(texels), texels);
    // Mode 0 writes alpha 255 whatever the texture holds; mode 1 copies the texture's alpha.
    for (int alphaMode : {0, 1})
    {
        SCOPED_TRACE("alpha mode " + std::to_string(alphaMode));
        LogCapture log(LogCapture::kPlainLinesAsMessages);
        BlitProgramGLES blit;
        ASSERT_TRUE(blit.Create(layer_, alphaMode, 0));
        EXPECT_TRUE(log.Messages().empty());
        // Another create keeps the program and the modes it was made with.
        const GLuint made = blit.Program();
        // The second create asks for the opposite alpha mode and still succeeds. The pixels below
        // show that the first mode remains in force.
        ASSERT_TRUE(blit.Create(layer_, 1 - alphaMode, 1));
        EXPECT_EQ(blit.Program(), made);
        blit.Blit(layer_, texture);
        EXPECT_EQ(layer_.CachedBuffer(0), 0u);
        // Texel i lands at (i % 2, i / 2). Texture data and framebuffer both start at the bottom
        // row, so the copy is not flipped: texel 2, blue, is at (0, 1).
        for (int i = 0; i < 4; ++i)
        {
            Colour expected{texels[i * 4], texels[i * 4 + 1], texels[i * 4 + 2], alphaMode ? texels[i * 4 + 3] : 255};
            EXPECT_EQ(pixel(i % 2, i / 2), expected) << "texel " << i;
        }
        blit.Destroy(layer_);
        EXPECT_EQ(blit.Program(), 0u);
    }
    layer_.DeleteTexture(texture);
}

TEST_P(CallLayerGLESTest, UnchangedVertexAttributeMakesNoCall)
{
    // The cache skips calls only once a reset has made it valid, so without this every attribute
    // call would reach GL.
    layer_.ResetState(0, 0);
    GLuint a = layer_.CreateBuffer(1, 64, nullptr, GL_STATIC_DRAW);
    GLuint b = layer_.CreateBuffer(1, 64, nullptr, GL_STATIC_DRAW);
    countCalls(layer_);
    static int pointers;
    // The static counter outlives the run at the other level, so it is set to 0 each time.
    pointers = 0;
    static decltype(&::glVertexAttribPointer) realPointer;
    realPointer = layer_.gl.glVertexAttribPointer;
    layer_.gl.glVertexAttribPointer = [](GLuint i, GLint n, GLenum t, GLboolean z, GLsizei s, const void* p)
    {
        ++pointers;
        realPointer(i, n, t, z, s, p);
    };
    // The first two calls each set a pointer. The third repeats the first and adds none, although
    // the other buffer was bound in between: two in all.
    layer_.SetVertexAttribute(0, a, 0, 4, 0, 16, 0);
    layer_.SetVertexAttribute(1, b, 1, 4, 2, 4, 0); // another attribute's buffer in between
    layer_.SetVertexAttribute(0, a, 0, 4, 0, 16, 0);
    EXPECT_EQ(pointers, 2);
    layer_.SetVertexAttribute(0, a, 0, 4, 0, 16, 8); // a new offset is a change
    EXPECT_EQ(pointers, 3);
    layer_.DisableVertexAttribute(0);
    layer_.DisableVertexAttribute(1);
    layer_.DeleteBuffer(a);
    layer_.DeleteBuffer(b);
}

// Deleting a buffer unbinds it from the attributes that read it; a buffer
// made again under the same name must be bound to them again.
TEST_P(CallLayerGLESTest, AnAttributeIsPointedAgainAtABufferRemadeUnderADeletedName)
{
    layer_.ResetState(0, 0);
    GLuint a = layer_.CreateBuffer(1, 64, nullptr, GL_STATIC_DRAW);
    // The delete sets a to kGLNoName, so the number is saved first.
    const GLuint name = a;
    layer_.SetVertexAttribute(0, a, 0, 4, 0, 16, 0);
    layer_.DeleteBuffer(a);
    // The name made again by binding it, as ES allows.
    layer_.gl.glBindBuffer(GL_ARRAY_BUFFER, name);
    layer_.gl.glBufferData(GL_ARRAY_BUFFER, 64, nullptr, GL_STATIC_DRAW);
    // The raw bind above went past the cache, which holds 0 for the array binding since the
    // delete.
    layer_.gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    // The arguments equal those of the first call. If the cache still held the old attribute it
    // would skip this one, and GL would report buffer 0 for the attribute.
    layer_.SetVertexAttribute(0, name, 0, 4, 0, 16, 0);
    GLint bound = -1;
    ::glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), name);
    layer_.DisableVertexAttribute(0);
    // The delete writes to its argument, so it gets the variable and not the constant.
    a = name;
    layer_.DeleteBuffer(a);
}

// A set of attributes is disabled with one call for each attribute of it
// that is enabled, and GL's own enable state agrees afterwards.
TEST_P(CallLayerGLESTest, DisablingASetOfAttributesCallsOnlyForTheEnabledOnes)
{
    layer_.ResetState(0, 0);
    GLuint a = layer_.CreateBuffer(1, 64, nullptr, GL_STATIC_DRAW);
    static int disables;
    disables = 0;
    static decltype(&::glDisableVertexAttribArray) realDisable;
    realDisable = layer_.gl.glDisableVertexAttribArray;
    layer_.gl.glDisableVertexAttribArray = [](GLuint index)
    {
        ++disables;
        realDisable(index);
    };
    // Asks GL itself for the enable state, so that a mistake in the layer's own record cannot
    // hide.
    auto enabled = [](int index)
    {
        GLint on = -1;
        ::glGetVertexAttribiv(static_cast<GLuint>(index), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &on);
        return on == GL_TRUE;
    };
    for (int index : {1, 2, 5})
        layer_.SetVertexAttribute(index, a, 0, 4, 0, 16, 0);
    // Of the four bits only 2 and 5 are enabled, hence two calls. Attribute 1 is not in the set
    // and stays on.
    layer_.DisableVertexAttributes(1u << 2 | 1u << 3 | 1u << 5 | 1u << 20); // 3 was never enabled; 20 is no attribute
    EXPECT_EQ(disables, 2);
    EXPECT_TRUE(enabled(1));
    EXPECT_FALSE(enabled(2));
    EXPECT_FALSE(enabled(5));
    // Both are off by now, so the count does not move.
    layer_.DisableVertexAttributes(1u << 2 | 1u << 5);
    EXPECT_EQ(disables, 2);
    // Enabled again after the set was disabled: the next set sees it.
    layer_.SetVertexAttribute(2, a, 0, 4, 0, 16, 0);
    EXPECT_TRUE(enabled(2));
    // With every bit set, only attributes 1 and 2 are still enabled: two more calls make four.
    layer_.DisableVertexAttributes(~0u);
    EXPECT_EQ(disables, 4);
    for (int index = 0; index < 11; ++index)
        EXPECT_FALSE(enabled(index)) << index;
    layer_.gl.glDisableVertexAttribArray = realDisable;
    layer_.DeleteBuffer(a);
}

// Without separate targets (ES 2.0) a draw binding is a read binding too.
TEST_P(CallLayerGLESTest, FramebufferBindingsFollowTheContextsTargets)
{
    GLuint names[2] = {};
    layer_.gl.glGenFramebuffers(2, names);
    layer_.BindFramebuffer(0, names[0]);
    EXPECT_EQ(layer_.CurrentFramebuffer(0), names[0]);
    // No reset has run, so on ES 3 the read binding is still unknown to the cache, while on ES 2.0
    // the draw bind has filled it.
    EXPECT_EQ(layer_.CurrentFramebuffer(1), es2() ? names[0] : kGLNoName);
    layer_.BindFramebuffer(1, names[1]);
    EXPECT_EQ(layer_.CurrentFramebuffer(0), es2() ? names[1] : names[0]);
    GLint draw = -1, read = -1;
    // ES 2.0 has a single binding to query, so there both queries return the same name.
    layer_.gl.glGetIntegerv(es2() ? GL_FRAMEBUFFER_BINDING : GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    layer_.gl.glGetIntegerv(es2() ? GL_FRAMEBUFFER_BINDING : GL_READ_FRAMEBUFFER_BINDING, &read);
    EXPECT_EQ(GLuint(draw), layer_.CurrentFramebuffer(0));
    EXPECT_EQ(GLuint(read), layer_.CurrentFramebuffer(1));
    // Unbound through the layer before the raw delete, so the cache is not left with deleted
    // names.
    layer_.BindFramebuffer(0, 0);
    layer_.BindFramebuffer(1, 0);
    layer_.gl.glDeleteFramebuffers(2, names);
}

// These tests belong to the derived fixture and run on ES 3 only. Those of the base fixture are
// instantiated separately below, for both levels.
INSTANTIATE_TEST_SUITE_P(ES3, CallLayerGLES3Test, ::testing::Values(kEAGLRenderingAPIOpenGLES3),
                         [](const auto&) { return "ES3"; });

INSTANTIATE_TEST_SUITE_P(Levels, CallLayerGLESTest,
                         ::testing::Values(kEAGLRenderingAPIOpenGLES2, kEAGLRenderingAPIOpenGLES3),
                         [](const auto& info) { return info.param == kEAGLRenderingAPIOpenGLES2 ? "ES2" : "ES3"; });

} // namespace
