/*
 * Draws the current video frame on the inside of a sphere, once for each eye, into an offscreen
 * framebuffer and reads the result back as ARGB words. make() sets up the context, program, mesh
 * buffers and texture cache once; setFrame then swaps the texture that draw samples, and draw may
 * run many times on one frame. The GL work happens on the renderer's own context, which a
 * SphereContextScope makes current and then gives back, so callers keep theirs. Until a frame has
 * been set, draw gives a black picture.
 */
#include "platform/video360/SphereRenderer.h"

#include "platform/gles/GLESEntryPoints.h"
#include "platform/video360/SphereMesh.h"

#include <cstdio>
#include <cstring>

namespace {

// Content 10 units away keeps the eyes' offsets small against it.
constexpr float kSphereRadius = 10;
// That makes 73 * 37 = 2701 vertices and 72 * 36 * 6 = 15552 indices, well within 16-bit indexing.
constexpr int kSphereSlices = 72, kSphereStacks = 36;  // 5 degrees a cell

// uSource picks the part of the frame an eye sees: its origin in xy, its size in zw. With (0, 0.5,
// 1, 0.5) a v of 0.25 samples 0.5 + 0.25 * 0.5 = 0.625, in the frame's second half.
const char* const kSphereVertexShader = R"(
attribute vec3 aPosition;
attribute vec2 aTexCoord;
uniform mat4 uMatrix;
uniform vec4 uSource;
varying vec2 vTexCoord;
void main() {
    vTexCoord = uSource.xy + aTexCoord * uSource.zw;
    gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

const char* const kSphereFragmentShader = R"(
precision highp float;
uniform sampler2D uFrame;
varying vec2 vTexCoord;
void main() {
    gl_FragColor = vec4(texture2D(uFrame, vTexCoord).rgb, 1.0);
}
)";

// 0, which GL never gives a shader as its name, tells build() of a failure; the log goes to
// stderr.
GLuint compileSphereShader(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    char log[512] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    std::fprintf(stderr, "sphere shader: %s\n", log);
    glDeleteShader(shader);
    return 0;
}

// The renderer's context current for a scope; the thread's own afterwards.
class SphereContextScope {
public:
    explicit SphereContextScope(const std::shared_ptr<EAGLContext>& context)
        : previous_(EAGLContext::currentContext()) {
        // No switch is made when the context is already current. After a failed switch current_ is
        // false, and the caller must make no GL calls.
        current_ = previous_ == context || EAGLContext::setCurrentContext(context);
    }
    ~SphereContextScope() {
        if (EAGLContext::currentContext() != previous_) EAGLContext::setCurrentContext(previous_);
    }
    SphereContextScope(const SphereContextScope&) = delete;
    SphereContextScope& operator=(const SphereContextScope&) = delete;
    bool current() const { return current_; }

private:
    std::shared_ptr<EAGLContext> previous_;
    bool current_ = false;
};

}  // namespace

// Token is defined only in this file, so code elsewhere can't create one to pass to the
// constructor; make() is the way to a renderer.
struct SphereRenderer::Token {};

SphereRenderer::SphereRenderer(const Token&, std::shared_ptr<EAGLContext> context) : context_(std::move(context)) {}

std::unique_ptr<SphereRenderer> SphereRenderer::make() {
    auto context = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3);
    if (!context) return nullptr;
    auto renderer = std::make_unique<SphereRenderer>(Token{}, std::move(context));
    if (!renderer->build()) return nullptr;
    return renderer;
}

bool SphereRenderer::build() {
    SphereContextScope scope(context_);
    if (!scope.current()) return false;
    if (CVOpenGLESTextureCacheCreate(nullptr, nullptr, context_, nullptr, &cache_) != kCVReturnSuccess) return false;
    const GLuint vertex = compileSphereShader(GL_VERTEX_SHADER, kSphereVertexShader);
    const GLuint fragment = compileSphereShader(GL_FRAGMENT_SHADER, kSphereFragmentShader);
    if (!vertex || !fragment) return false;
    program_ = glCreateProgram();
    glAttachShader(program_, vertex);
    glAttachShader(program_, fragment);
    glLinkProgram(program_);
    // Attached shaders live on until the program goes; deleting them here only marks them.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (!linked) return false;
    matrixUniform_ = glGetUniformLocation(program_, "uMatrix");
    sourceUniform_ = glGetUniformLocation(program_, "uSource");
    frameUniform_ = glGetUniformLocation(program_, "uFrame");
    positionAttribute_ = glGetAttribLocation(program_, "aPosition");
    texCoordAttribute_ = glGetAttribLocation(program_, "aTexCoord");

    const SphereMesh mesh = SphereMesh::make(kSphereRadius, kSphereSlices, kSphereStacks);
    glGenBuffers(1, &vertexBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(float)), mesh.vertices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &indexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint16_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    indexCount_ = static_cast<GLsizei>(mesh.indices.size());
    glGenFramebuffers(1, &framebuffer_);
    // Only a name so far: resizeTarget gives it storage once a size is known.
    glGenRenderbuffers(1, &colour_);
    // Reading BGRA gives the layer's ARGB words as they are.
    readsBGRA_ = gles::hasExtension("GL_EXT_read_format_bgra");
    // A location of -1 means the linked program has no such attribute. It is refused here because
    // draw casts both locations to GLuint.
    return glGetError() == GL_NO_ERROR && positionAttribute_ >= 0 && texCoordAttribute_ >= 0;
}

SphereRenderer::~SphereRenderer() {
    SphereContextScope scope(context_);
    texture_.reset();
    cache_.reset();  // deletes its textures on the context
    // GL names belong to a context: without this one current, the deletes could hit another
    // context's objects with the same numbers.
    if (!scope.current()) return;
    glDeleteProgram(program_);
    glDeleteBuffers(1, &vertexBuffer_);
    glDeleteBuffers(1, &indexBuffer_);
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteRenderbuffers(1, &colour_);
}

bool SphereRenderer::setFrame(const CVPixelBufferRef& frame) {
    if (!frame) return false;
    SphereContextScope scope(context_);
    if (!scope.current()) return false;
    CVOpenGLESTextureRef texture;
    // The texture before is given back first, so that the cache refills it.
    texture_.reset();
    CVOpenGLESTextureCacheFlush(cache_, 0);
    // GL_BGRA_EXT tells GL the order of the frame's bytes, so the shader reads rgb the right way
    // round. On failure texture_ stays empty, and draw gives black, not the previous frame.
    const CVReturn made = CVOpenGLESTextureCacheCreateTextureFromImage(
        nullptr, cache_, frame, nullptr, GL_TEXTURE_2D, GL_RGBA, static_cast<GLsizei>(frame->width()),
        static_cast<GLsizei>(frame->height()), GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0, &texture);
    if (made != kCVReturnSuccess) return false;
    texture_ = std::move(texture);
    return true;
}

bool SphereRenderer::resizeTarget(int width, int height) {
    if (width == targetWidth_ && height == targetHeight_) return true;
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // Forgetting the size makes the next call try again, even for the same width and height.
        targetWidth_ = targetHeight_ = 0;
        return false;
    }
    targetWidth_ = width;
    targetHeight_ = height;
    return true;
}

bool SphereRenderer::draw(int width, int height, const std::vector<SphereEyeView>& eyes,
                          std::vector<std::uint32_t>& argb) {
    if (width <= 0 || height <= 0) return false;
    SphereContextScope scope(context_);
    if (!scope.current()) return false;
    // Errors left by earlier calls are cleared first, because readBack takes any error it finds as
    // a failure of this picture.
    while (glGetError() != GL_NO_ERROR) {
    }
    if (!resizeTarget(width, height)) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glDisable(GL_DEPTH_TEST);  // seen from inside, no two cells of the sphere overlap
    // The top-down matrix negates y and so reverses the triangles' winding; with culling off
    // either winding is drawn.
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    // glClear is held to the scissor box but not to the viewport, so with the test off it blackens
    // the whole target, including what no eye covers.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (texture_) {
        glUseProgram(program_);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, CVOpenGLESTextureGetName(texture_));
        glUniform1i(frameUniform_, 0);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
        // Five floats make 20 bytes a vertex: the position starts at byte 0, u and v at byte 12.
        const GLsizei stride = SphereMesh::kFloatsPerVertex * sizeof(float);
        glEnableVertexAttribArray(static_cast<GLuint>(positionAttribute_));
        glVertexAttribPointer(static_cast<GLuint>(positionAttribute_), 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(static_cast<GLuint>(texCoordAttribute_));
        glVertexAttribPointer(static_cast<GLuint>(texCoordAttribute_), 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(3 * sizeof(float)));
        for (const SphereEyeView& view : eyes) {
            // A negative size would raise a GL error, and readBack would then refuse the whole
            // picture.
            if (view.width <= 0 || view.height <= 0) continue;
            // The picture is drawn top-down, so framebuffer rows count from the top.
            glViewport(view.x, view.y, view.width, view.height);
            const SphereMatrix matrix = sphereViewProjection(view.eye, true);
            glUniformMatrix4fv(matrixUniform_, 1, GL_FALSE, matrix.data());
            glUniform4f(sourceUniform_, view.source.u, view.source.v, view.source.width, view.source.height);
            glDrawElements(GL_TRIANGLES, indexCount_, GL_UNSIGNED_SHORT, nullptr);
        }
        glDisableVertexAttribArray(static_cast<GLuint>(positionAttribute_));
        glDisableVertexAttribArray(static_cast<GLuint>(texCoordAttribute_));
    }
    // Must come while the framebuffer is still bound, since glReadPixels reads from it.
    const bool read = readBack(width, height, argb);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return read;
}

bool SphereRenderer::readBack(int width, int height, std::vector<std::uint32_t>& argb) {
    // Read into a picture of its own, handed over only when the read worked.
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(width) * height);
    // Rows are 4 * width bytes, a multiple of 4, so GL adds no padding and the picture fits width
    // * height words exactly.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    if (readsBGRA_) {
        // B, G, R, A bytes are the native ARGB word of a little-endian machine.
        glReadPixels(0, 0, width, height, GL_BGRA_EXT, GL_UNSIGNED_BYTE, picture.data());
    } else {
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, picture.data());
        for (std::uint32_t& word : picture) {
            std::uint8_t p[4];
            std::memcpy(p, &word, 4);
            // The bytes come as R, G, B, A: hex 10, 20, 30, FF become the word 0xFF102030.
            word = (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
        }
    }
    if (glGetError() != GL_NO_ERROR) return false;
    argb = std::move(picture);
    return true;
}
