// One refresh of a 360-degree view with a new 1920x960 frame: upload,
// draw on the sphere, read back into a 1334x750 layer picture. The view
// (ours) beside a plain GLES loop on its own context that uploads the
// frame into one texture, draws the same mesh with the same matrix and
// reads the picture into one buffer. Both end with the picture in memory;
// the two pictures are compared before timing (every channel of every pixel
// within 2 steps), and after each side's timed loop the picture its last
// timed frame left is compared in the same way with the other side's
// picture from before timing, or the run fails.
//
// Goal 0.95x: the view is a layer over GLES. Each refresh makes a new picture
// of 4 MB for the layer; the driver's heap settings had left glibc mapping
// every such block afresh, so a refresh faulted a thousand pages in and
// unmapped them again (17% of the view's time in the kernel, against under
// 1% for the plain loop). Picture-sized blocks now come from the heap, and
// the picture is read into its own block rather than copied out of a kept
// one.
//
// Where it stands, on two cores of a shared machine under load, three runs
// of interleaved repetitions: ours 9.80 ms, plain 9.40 ms (medians), 0.987x
// (runs 0.995x, 0.987x, 0.959x); before, 0.797x (0.797x, 0.752x, 0.92x).
#include "bench/support/RatioReporter.h"
#include "platform/gles/EAGLContext.h"
#include "platform/gles/GLES.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIScreen.h"
#include "platform/video360/SphereCamera.h"
#include "platform/video360/SphereMesh.h"
#include "platform/video360/SphereVideoView.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

constexpr int kFrameWidth = 1920, kFrameHeight = 960;
constexpr int kViewWidth = 1334, kViewHeight = 750; // pixels: 667 x 375 points at 2x

// The equirectangular pattern: red along the longitude, green along the latitude.
CVPixelBufferRef patternFrame()
{
    CVPixelBufferRef frame;
    if (CVPixelBufferCreate(nullptr, kFrameWidth, kFrameHeight, kCVPixelFormatType_32BGRA, nullptr, &frame) !=
        kCVReturnSuccess)
        std::abort();
    for (int y = 0; y < kFrameHeight; ++y)
    {
        std::uint8_t* row = frame->data() + y * frame->bytesPerRow();
        for (int x = 0; x < kFrameWidth; ++x)
        {
            row[4 * x + 0] = 128;
            row[4 * x + 1] = static_cast<std::uint8_t>(255 * y / kFrameHeight);
            row[4 * x + 2] = static_cast<std::uint8_t>(255 * x / kFrameWidth);
            row[4 * x + 3] = 255;
        }
    }
    return frame;
}

const char* const kPlainVertex = R"(#version 300 es
in vec3 position;
in vec2 texCoord;
uniform mat4 matrix;
out vec2 uv;
void main() { uv = texCoord; gl_Position = matrix * vec4(position, 1.0); }
)";
const char* const kPlainFragment = R"(#version 300 es
precision highp float;
uniform sampler2D frame;
in vec2 uv;
out vec4 colour;
void main() { colour = vec4(texture(frame, uv).rgb, 1.0); }
)";

GLuint plainShader(GLenum kind, const char* source)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// The hand-written loop's objects, on a context of its own.
struct Plain
{
    std::shared_ptr<EAGLContext> context = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3);
    GLuint program = 0, texture = 0, vertices = 0, indices = 0, framebuffer = 0, colour = 0;
    GLsizei count = 0;
    GLint matrix = -1;
    std::vector<std::uint32_t> picture = std::vector<std::uint32_t>(kViewWidth * kViewHeight);

    Plain()
    {
        if (!context || !EAGLContext::setCurrentContext(context))
            std::abort();
        program = glCreateProgram();
        glAttachShader(program, plainShader(GL_VERTEX_SHADER, kPlainVertex));
        glAttachShader(program, plainShader(GL_FRAGMENT_SHADER, kPlainFragment));
        glBindAttribLocation(program, 0, "position");
        glBindAttribLocation(program, 1, "texCoord");
        glLinkProgram(program);
        matrix = glGetUniformLocation(program, "matrix");
        const SphereMesh mesh = SphereMesh::make(10, 72, 36);
        glGenBuffers(1, &vertices);
        glBindBuffer(GL_ARRAY_BUFFER, vertices);
        glBufferData(GL_ARRAY_BUFFER, mesh.vertices.size() * sizeof(float), mesh.vertices.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &indices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, mesh.indices.size() * 2, mesh.indices.data(), GL_STATIC_DRAW);
        count = static_cast<GLsizei>(mesh.indices.size());
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kFrameWidth, kFrameHeight, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, nullptr);
        glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kViewWidth, kViewHeight);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        const GLsizei stride = SphereMesh::kFloatsPerVertex * sizeof(float);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
        glUseProgram(program);
        glViewport(0, 0, kViewWidth, kViewHeight);
        SphereEye eye;
        eye.aspect = static_cast<double>(kViewWidth) / kViewHeight;
        const SphereMatrix m = sphereViewProjection(eye, true);
        glUniformMatrix4fv(matrix, 1, GL_FALSE, m.data());
        EAGLContext::setCurrentContext(nullptr);
    }

    void frame(const CVPixelBufferRef& frame)
    {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kFrameWidth, kFrameHeight, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                        frame->data());
        glClear(GL_COLOR_BUFFER_BIT);
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, nullptr);
        glReadPixels(0, 0, kViewWidth, kViewHeight, GL_BGRA_EXT, GL_UNSIGNED_BYTE, picture.data());
    }
};

// The worst channel difference of two pictures, or 256 when their sizes differ.
int worstDifference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
{
    if (a.size() != b.size())
        return 256;
    int worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (int shift = 0; shift < 32; shift += 8)
            worst = std::max(worst, std::abs(int((a[i] >> shift) & 255) - int((b[i] >> shift) & 255)));
    return worst;
}

// The same picture, give or take a rounding step.
constexpr int kTolerance = 2;

struct Setup
{
    CVPixelBufferRef frame;
    std::shared_ptr<SphereVideoView> view;
    Plain plain;
    std::vector<std::uint32_t> oursBefore, plainBefore; // each side's picture from before timing

    Setup()
    {
        UIScreen::setMainScreenSize({375, 667}, 2);
        frame = patternFrame();
        view = std::make_shared<SphereVideoView>(CGRect{{0, 0}, {667, 375}});
        view->setFollowsAttitude(false);
        if (!view->drawFrame(frame))
        {
            std::fprintf(stderr, "the view drew nothing: no GLES here?\n");
            std::exit(1);
        }
        EAGLContext::setCurrentContext(plain.context);
        plain.frame(frame);
        EAGLContext::setCurrentContext(nullptr);
        oursBefore = view->layer()->contents()->argbPixels();
        plainBefore = plain.picture;
        const int worst = worstDifference(oursBefore, plainBefore);
        if (worst > kTolerance)
        {
            std::fprintf(stderr, "the pictures differ (by %d)\n", worst);
            std::exit(1);
        }
    }
};

Setup& setup()
{
    static Setup* s = []
    {
        // Rasterising on the calling thread keeps the busy machine's
        // scheduling of the driver's own threads out of the timings.
        setenv("LP_NUM_THREADS", "0", 0);
        return new Setup;
    }();
    return *s;
}

void ours(benchmark::State& state)
{
    Setup& s = setup();
    s.view->layer()->setContents(nullptr); // what the timed frames draw, not the checked one
    for (auto _ : state)
    {
        if (!s.view->drawFrame(s.frame))
            state.SkipWithError("nothing drawn");
    }
    const std::shared_ptr<UIImage>& picture = s.view->layer()->contents();
    if (!picture || worstDifference(picture->argbPixels(), s.plainBefore) > kTolerance)
        state.SkipWithError("the view's last timed frame differs from the plain loop's picture");
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void plain(benchmark::State& state)
{
    Setup& s = setup();
    EAGLContext::setCurrentContext(s.plain.context);
    std::fill(s.plain.picture.begin(), s.plain.picture.end(), 0u); // as above
    for (auto _ : state)
        s.plain.frame(s.frame);
    EAGLContext::setCurrentContext(nullptr);
    if (worstDifference(s.plain.picture, s.oursBefore) > kTolerance)
        state.SkipWithError("the plain loop's last timed frame differs from the view's picture");
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(ours)->Name("SphereView1334x750/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(plain)->Name("SphereView1334x750/plainGLES")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCH_MAIN_WITH_RATIOS_INTERLEAVED()
