/*
 * Renders through real GL ES contexts and checks what comes back: a triangle drawn into a
 * drawable's renderbuffer is presented, read back and written as a PNG. Other tests check which
 * API levels a context accepts, what a sharegroup shares, how a context is held by one thread at a
 * time, and how extension names are looked up. GL calls act on the calling thread's current
 * context, so each test makes one current before using GL and clears it before finishing.
 */
#include "platform/gles/EAGLContext.h"
#include "platform/gles/GLESEntryPoints.h"
#include "platform/gles/GLESReadback.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

// A drawable of a fixed pixel size that keeps what was presented.
class FixedDrawable final : public EAGLDrawable {
public:
    FixedDrawable(int width, int height) : width_(width), height_(height) {}
    int drawablePixelWidth() const override { return width_; }
    int drawablePixelHeight() const override { return height_; }
    EAGLDrawableProperties drawableProperties() const override { return {}; }
    // Takes the presented frame over by move, so the test can inspect it after the present call
    // has returned.
    void drawablePresented(RGBAImage frame) override { presented = std::move(frame); }
    RGBAImage presented;

private:
    int width_, height_;
};

// A failed compile is recorded as a test failure but does not stop the caller, which still gets
// the shader name and must delete it. The null length argument means the source is read up to its
// terminating zero.
GLuint compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    EXPECT_EQ(ok, GL_TRUE);
    return shader;
}

// A red triangle over a blue clear, covering the lower middle of the target.
void drawTriangle(int width, int height) {
    const char* vs = "attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }";
    const char* fs = "precision mediump float; void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }";
    GLuint program = glCreateProgram();
    GLuint v = compile(GL_VERTEX_SHADER, vs), f = compile(GL_FRAGMENT_SHADER, fs);
    glAttachShader(program, v);
    glAttachShader(program, f);
    // An attribute binding takes effect only at the next link, so this must precede glLinkProgram;
    // the vertex array calls below rely on p being at index 0.
    glBindAttribLocation(program, 0, "p");
    glLinkProgram(program);
    const GLfloat points[] = {-0.8f, -0.8f, 0.8f, -0.8f, 0.0f, 0.8f};
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program);
    glEnableVertexAttribArray(0);
    // With no buffer bound to GL_ARRAY_BUFFER the last argument is a client memory address, read
    // when the draw is issued, so points must stay alive until then.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, points);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDisableVertexAttribArray(0);
    // A program in use is only marked for deletion, so it is unbound first. Deleting it detaches
    // the shaders, which can then go as well.
    glUseProgram(0);
    glDeleteProgram(program);
    glDeleteShader(v);
    glDeleteShader(f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Clears the current context on every way out of a scope, including the early return of a failed
// ASSERT. It sets none rather than restoring an earlier context, so scopes must follow one another
// and not nest.
struct CurrentContextScope {
    explicit CurrentContextScope(std::shared_ptr<EAGLContext> c) { EXPECT_TRUE(EAGLContext::setCurrentContext(c)); }
    ~CurrentContextScope() { EAGLContext::setCurrentContext(nullptr); }
};

// The parameter is the API level, so the whole drawing path runs once for ES 2 and once for ES 3.
class EAGLContextLevels : public ::testing::TestWithParam<EAGLRenderingAPI> {};

TEST_P(EAGLContextLevels, TriangleInTheDrawableReadsBackAsDrawn) {
    auto context = EAGLContext::initWithAPI(GetParam());
    ASSERT_TRUE(context);
    EXPECT_EQ(context->API(), GetParam());
    CurrentContextScope current(context);
    EXPECT_EQ(EAGLContext::currentContext(), context);
    const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(version.rfind("OpenGL ES ", 0), 0u) << version;

    auto drawable = std::make_shared<FixedDrawable>(64, 48);
    GLuint renderbuffer = 0, framebuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    // Storage is given to the renderbuffer bound just above, and must exist before the
    // completeness check: an attachment without storage leaves the framebuffer incomplete.
    ASSERT_TRUE(context->renderbufferStorageFromDrawable(GL_RENDERBUFFER, drawable));
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    drawTriangle(64, 48);
    // The renderbuffer is still bound from the setup above; the call names only the target, not
    // the object.
    ASSERT_TRUE(context->presentRenderbuffer(GL_RENDERBUFFER));

    const RGBAImage& frame = drawable->presented;
    ASSERT_EQ(frame.width, 64);
    ASSERT_EQ(frame.height, 48);
    using Pixel = std::array<std::uint8_t, 4>;
    // The triangle spans -0.8 to 0.8 in both axes. In 48 rows, the centre of row 30 lies at 1 -
    // 30.5 / 24 = -0.27, inside it, while rows 2 and 45 lie at about 0.9 and -0.9, beyond its apex
    // and base.
    EXPECT_EQ(frame.pixel(32, 30), (Pixel{255, 0, 0, 255}));  // inside, below the middle
    EXPECT_EQ(frame.pixel(2, 2), (Pixel{0, 0, 255, 255}));    // top left: clear colour
    EXPECT_EQ(frame.pixel(32, 2), (Pixel{0, 0, 255, 255}));   // above the apex: the image is top-down
    EXPECT_EQ(frame.pixel(32, 45), (Pixel{0, 0, 255, 255}));  // below the base

    // The same pixels straight from the framebuffer, and as a PNG file.
    const RGBAImage direct = gles::readFramebufferRGBA(framebuffer, 64, 48);
    // Compares every byte, so both ways of reading must agree on row order and channel order, not
    // just on the four sampled pixels.
    EXPECT_EQ(direct.pixels, frame.pixels);
    // The API value in the name keeps the two parameter runs from writing to the same file.
    const auto png =
        std::filesystem::temp_directory_path() / ("velora-triangle-" + std::to_string(GetParam()) + ".png");
    std::string error;
    ASSERT_TRUE(writeRGBAImagePNG(frame, png.string(), &error)) << error;
    std::ifstream in(png, std::ios::binary);
    char signature[8] = {};
    in.read(signature, 8);
    // A PNG file opens with the byte 0x89 followed by the letters PNG, hence the offset of 1.
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    std::filesystem::remove(png);

    // Done while the context is still current: the scope object clears it only when the test
    // returns.
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &renderbuffer);
}

INSTANTIATE_TEST_SUITE_P(Levels, EAGLContextLevels,
                         ::testing::Values(kEAGLRenderingAPIOpenGLES2, kEAGLRenderingAPIOpenGLES3));

TEST(EAGLContext, LevelsOtherThanTwoAndThreeAreRefused) {
    EXPECT_FALSE(EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES1));
    EXPECT_FALSE(EAGLContext::initWithAPI(static_cast<EAGLRenderingAPI>(4)));
}

// Texture names are plain numbers, so sharing is tested by asking each context whether the name
// made in the first one is a texture there.
TEST(EAGLContext, SharegroupSharesObjectsAndOnlyIt) {
    auto first = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3);
    ASSERT_TRUE(first);
    auto shared = EAGLContext::initWithAPISharegroup(kEAGLRenderingAPIOpenGLES3, first->sharegroup());
    auto alone = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3);
    ASSERT_TRUE(shared && alone);
    EXPECT_EQ(shared->sharegroup(), first->sharegroup());
    GLuint texture = 0;
    {
        CurrentContextScope current(first);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);  // a name becomes a texture when bound
        glBindTexture(GL_TEXTURE_2D, 0);
        // Completes the first context's commands before another context looks for the texture.
        glFinish();
    }
    {
        CurrentContextScope current(shared);
        EXPECT_TRUE(glIsTexture(texture));
    }
    {
        CurrentContextScope current(alone);
        // This context has made no texture itself, so the name could be known here only through
        // unwanted sharing.
        EXPECT_FALSE(glIsTexture(texture));
    }
}

TEST(EAGLContext, CurrentPerThreadAndOnOneThreadAtATime) {
    auto context = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3);
    ASSERT_TRUE(context);
    ASSERT_TRUE(EAGLContext::setCurrentContext(context));
    bool sawNone = false, refusedWhileHeld = true, tookItLater = false;
    std::thread([&] {
        sawNone = EAGLContext::currentContext() == nullptr;
        // The main thread is blocked in join and still holds the context, so this attempt has to
        // fail.
        refusedWhileHeld = !EAGLContext::setCurrentContext(context);
    }).join();
    // The holder must let go first; otherwise the second thread would be refused just like the
    // first.
    EAGLContext::setCurrentContext(nullptr);
    std::thread([&] {
        tookItLater = EAGLContext::setCurrentContext(context) && EAGLContext::currentContext() == context;
        // Released on the thread that took it, so the context is not left current on a thread that
        // has ended.
        EAGLContext::setCurrentContext(nullptr);
    }).join();
    EXPECT_TRUE(sawNone);
    EXPECT_TRUE(refusedWhileHeld);
    EXPECT_TRUE(tookItLater);
    // The second thread's use of the context must not have changed what is current on this one.
    EXPECT_EQ(EAGLContext::currentContext(), nullptr);
}

TEST(GLESEntryPoints, SuffixedNamesAreDecidedByTheExtensionList) {
    EXPECT_FALSE(gles::hasExtension("GL_EXT_texture_format_BGRA8888"));  // no context
    auto context = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES2);
    ASSERT_TRUE(context);
    CurrentContextScope current(context);
    EXPECT_NE(gles::entryPoint("glDrawArrays"), nullptr);
    EXPECT_TRUE(gles::hasExtension("GL_EXT_texture_format_BGRA8888"));
    // A plain substring search would find this inside the BGRA8888 entry, so the lookup has to
    // compare whole names.
    EXPECT_FALSE(gles::hasExtension("GL_EXT_texture_format_BGRA"));  // a prefix of a listed name
    EXPECT_NE(gles::extensionEntryPoint("glDiscardFramebufferEXT", "GL_EXT_discard_framebuffer"), nullptr);
    // A pointer for a made-up name proves nothing; the list decides.
    EXPECT_EQ(gles::extensionEntryPoint("glNoSuchCallVELORA", "GL_VELORA_no_such_extension"), nullptr);
    const std::string list = gles::extensionString();
    EXPECT_NE(list.find("GL_EXT_discard_framebuffer"), std::string::npos);
}

TEST(GLESEntryPoints, TheExtensionListReadsTheSameAtTheES3Level) {
    auto context = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3);
    ASSERT_TRUE(context);
    CurrentContextScope current(context);
    EXPECT_TRUE(gles::hasExtension("GL_EXT_texture_format_BGRA8888"));
    EXPECT_FALSE(gles::hasExtension("GL_EXT_texture_format_BGRA"));
    const std::string list = gles::extensionString();
    // Starting with GL_ rules out a leading space, and the next check rules out empty entries
    // between names.
    EXPECT_EQ(list.rfind("GL_", 0), 0u);  // entries joined by single spaces
    EXPECT_EQ(list.find("  "), std::string::npos);
}

}  // namespace
