// A frame of 10,000 draws of a two-triangle mesh into a small framebuffer
// object, in runs as a renderer sorts them: the program changes every 4
// draws, the texture every 8, blending every 16; depth test, culling, the
// index buffer and the vertex attribute are the same for every draw. "ours"
// makes them through CallLayerGLES, which skips what would change nothing;
// "direct" makes every one of those GL calls itself through the same entry
// points. Both end the frame with glFinish, so the driver's work counts.
// A second pair makes the same calls with empty draws, to show the calls'
// own cost. The target is cleared before each side's timed frames; after
// them the driver's own state is read back (what the frame's last draw
// needed: its program, texture, blending, depth test, culling, buffers and
// attribute) and so is the target, where the last draw's colour (its
// program's colour times its texture's texel) must cover the quad's pixels
// and nothing else, or nothing at all with empty draws: a call the cache
// skipped that it should have made fails the run. A primitives query spans
// the timed frames: every draw of every frame must have reached the driver
// with its two triangles (none with empty draws).
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"
#include "bench/support/RatioReporter.h"
#include "platform/gles/EAGLContext.h"

#include <GLES3/gl32.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
constexpr int kDraws = 10000;

struct Scene
{
    std::shared_ptr<EAGLContext> context;
    CallLayerGLES layer;
    GLuint framebuffer = 0, colour = 0;
    GLuint programs[2] = {};
    GLuint textures[2] = {};
    GLuint vertices = 0, indices = 0;
};

int QuietConsole(int, const char*, va_list)
{
    return 0;
}

GLuint BuildProgram(CallLayerGLES& layer, const char* colour)
{
    const char* vertex = "#version 300 es\nin vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }\n";
    char fragment[256];
    std::snprintf(fragment, sizeof(fragment),
                  "#version 300 es\nprecision mediump float; uniform sampler2D t; out vec4 c;\n"
                  "void main() { c = vec4(%s) * texture(t, vec2(0.5)); }\n",
                  colour);
    GLuint vs = layer.CompileShader(0, vertex);
    GLuint fs = layer.CompileShader(4, fragment);
    if (!layer.CheckShader(vs) || !layer.CheckShader(fs))
        std::abort();
    GLuint program = layer.CreateProgram(vs, 0, 0, 0, fs);
    layer.gl.glBindAttribLocation(program, 0, "p");
    layer.LinkProgram(program);
    if (!layer.CheckProgram(program))
        std::abort();
    layer.DeleteShader(vs);
    layer.DeleteShader(fs);
    return program;
}

Scene& GetScene()
{
    static Scene* scene = []
    {
        Thread::SetMainThreadID();
        GetMemoryManager().ThreadInitialize();
        // Rasterising on the calling thread keeps the busy machine's
        // scheduling of the driver's own threads out of the timings.
        setenv("LP_NUM_THREADS", "0", 0);
        auto* s = new Scene;
        s->context = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3);
        if (!s->context || !EAGLContext::setCurrentContext(s->context))
            std::abort();
        // The capability report is not what is measured.
        SetConsoleHook(QuietConsole);
        int level = 2;
        s->layer.Init(s->context.get(), level);
        SetConsoleHook(nullptr);
        CallLayerGLES& layer = s->layer;
        auto& gl = layer.gl;
        gl.glGenRenderbuffers(1, &s->colour);
        gl.glBindRenderbuffer(GL_RENDERBUFFER, s->colour);
        gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 16, 16);
        s->framebuffer = layer.GenerateFramebuffer();
        layer.BindFramebuffer(0, s->framebuffer);
        gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s->colour);
        gl.glViewport(0, 0, 16, 16);
        s->programs[0] = BuildProgram(layer, "1.0, 0.5, 0.25, 1.0");
        s->programs[1] = BuildProgram(layer, "0.25, 0.5, 1.0, 0.5");
        const GLubyte texels[2][4] = {{255, 255, 255, 255}, {128, 128, 128, 255}};
        for (int i = 0; i < 2; ++i)
        {
            s->textures[i] = layer.CreateTexture(2, 3, 1, 1, 1, 1, false);
            layer.BindTextureOnUnit(0, s->textures[i], 2);
            layer.UploadTextureLevel(-1, 2, 3, 0, 1, 1, 1, 4, texels[i]);
        }
        // A quad over a few pixels, so that the draws and not the fill are
        // timed. Its triangles wind clockwise, the front faces the layer
        // sets up, so that culling the back faces leaves them drawn.
        const GLfloat quad[] = {-0.1f, -0.1f, 0.1f, -0.1f, 0.1f, 0.1f, -0.1f, 0.1f};
        const GLushort corners[] = {0, 2, 1, 0, 3, 2};
        s->vertices = layer.CreateBuffer(1, sizeof(quad), quad, GL_STATIC_DRAW);
        s->indices = layer.CreateBuffer(0, sizeof(corners), corners, GL_STATIC_DRAW);
        layer.ResetState(s->framebuffer, 0);
        return s;
    }();
    return *scene;
}

// Before the timed frames: the target cleared to zero.
void ClearTarget(Scene& s)
{
    const GLESEntryPoints& gl = s.layer.gl;
    gl.glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
    gl.glClearColor(0, 0, 0, 0);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    gl.glFinish();
}

// After the timed frames: empty when the driver holds the state the last
// draw (number kDraws - 1) asked for and the target holds what it drew.
const char* LastDrawMismatch(Scene& s, bool drewMesh)
{
    const GLESEntryPoints& gl = s.layer.gl;
    constexpr int kLast = kDraws - 1;
    auto integer = [&](GLenum name)
    {
        GLint value = -1;
        gl.glGetIntegerv(name, &value);
        return value;
    };
    GLint attributeEnabled = 0, attributeBuffer = 0;
    gl.glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &attributeEnabled);
    gl.glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &attributeBuffer);
    gl.glActiveTexture(GL_TEXTURE0);
    if (GLuint(integer(GL_CURRENT_PROGRAM)) != s.programs[(kLast / 4) & 1] ||
        GLuint(integer(GL_TEXTURE_BINDING_2D)) != s.textures[(kLast / 8) & 1] ||
        bool(gl.glIsEnabled(GL_BLEND)) != bool((kLast / 16) & 1) || gl.glIsEnabled(GL_DEPTH_TEST) ||
        !gl.glIsEnabled(GL_CULL_FACE) || integer(GL_CULL_FACE_MODE) != GL_BACK ||
        GLuint(integer(GL_ELEMENT_ARRAY_BUFFER_BINDING)) != s.indices || !attributeEnabled ||
        GLuint(attributeBuffer) != s.vertices)
        return "the driver's state differs from what the last draw asked for";
    // The quad covers the four centre pixels; the last draw's program 1
    // gives (0.25, 0.5, 1, 0.5), its texture 1 the texel (128, 128, 128,
    // 255) of 255.
    GLubyte pixels[16 * 16 * 4];
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, s.framebuffer);
    gl.glReadPixels(0, 0, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    const int expected[4] = {32, 64, 128, 128};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const bool covered = drewMesh && (x == 7 || x == 8) && (y == 7 || y == 8);
            for (int c = 0; c < 4; ++c)
            {
                const int got = pixels[(y * 16 + x) * 4 + c];
                if (covered ? std::abs(got - expected[c]) > 1 : got != 0)
                    return "the target holds other pixels than the last draw gives";
            }
        }
    return nullptr;
}

// The triangles the driver was given between Begin and End.
class TriangleCount
{
public:
    explicit TriangleCount(const GLESEntryPoints& gl) : gl_(gl)
    {
        gl_.glGenQueries(1, &query_);
        gl_.glBeginQuery(GL_PRIMITIVES_GENERATED, query_);
    }
    GLuint End()
    {
        gl_.glEndQuery(GL_PRIMITIVES_GENERATED);
        GLuint count = 0;
        gl_.glGetQueryObjectuiv(query_, GL_QUERY_RESULT, &count);
        gl_.glDeleteQueries(1, &query_);
        return count;
    }

private:
    const GLESEntryPoints& gl_;
    GLuint query_ = 0;
};

void CheckLastDraw(benchmark::State& state, Scene& s, bool drewMesh, GLuint triangles)
{
    if (triangles != (drewMesh ? GLuint(state.iterations()) * kDraws * 2 : 0))
        state.SkipWithError("the timed frames gave the driver another number of triangles");
    else if (const char* mismatch = LastDrawMismatch(s, drewMesh))
        state.SkipWithError(mismatch);
}

// indexCount 6 draws the mesh; 0 makes the same calls with nothing to
// rasterise, which leaves the cost of the state calls themselves.
void DrawsThroughTheCache(benchmark::State& state, GLsizei indexCount)
{
    Scene& s = GetScene();
    CallLayerGLES& layer = s.layer;
    ClearTarget(s);
    layer.ResetState(s.framebuffer, 0);
    TriangleCount triangles(layer.gl);
    for (auto _ : state)
    {
        for (int i = 0; i < kDraws; ++i)
        {
            layer.UseProgram(s.programs[(i / 4) & 1], false);
            layer.BindTextureOnUnit(0, s.textures[(i / 8) & 1], 2);
            if ((i / 16) & 1)
                layer.Enable(0);
            else
                layer.Disable(0);
            layer.Disable(6);
            layer.SetCullMode(2);
            layer.BindElementBuffer(s.indices);
            layer.SetVertexAttribute(0, s.vertices, 0, 2, 0, 8, 0);
            layer.DrawElements(0, 0, indexCount, 0, 1);
        }
        layer.Submit(1);
    }
    CheckLastDraw(state, s, indexCount != 0, triangles.End());
    state.counters["draws/s"] = benchmark::Counter(kDraws, benchmark::Counter::kIsIterationInvariantRate);
}

void DrawsDirect(benchmark::State& state, GLsizei indexCount)
{
    Scene& s = GetScene();
    ClearTarget(s);
    s.layer.ResetState(s.framebuffer, 0);
    const GLESEntryPoints& gl = s.layer.gl;
    TriangleCount triangles(gl);
    for (auto _ : state)
    {
        for (int i = 0; i < kDraws; ++i)
        {
            gl.glUseProgram(s.programs[(i / 4) & 1]);
            gl.glActiveTexture(GL_TEXTURE0);
            gl.glBindTexture(GL_TEXTURE_2D, s.textures[(i / 8) & 1]);
            if ((i / 16) & 1)
                gl.glEnable(GL_BLEND);
            else
                gl.glDisable(GL_BLEND);
            gl.glDisable(GL_DEPTH_TEST);
            gl.glCullFace(GL_BACK);
            gl.glEnable(GL_CULL_FACE);
            gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.indices);
            gl.glEnableVertexAttribArray(0);
            gl.glBindBuffer(GL_ARRAY_BUFFER, s.vertices);
            gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
            gl.glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, nullptr);
        }
        gl.glFinish();
    }
    CheckLastDraw(state, s, indexCount != 0, triangles.End());
    state.counters["draws/s"] = benchmark::Counter(kDraws, benchmark::Counter::kIsIterationInvariantRate);
}
}

BENCHMARK_CAPTURE(DrawsThroughTheCache, mesh, 6)
    ->Name("GLESDraws10000/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(DrawsDirect, mesh, 6)->Name("GLESDraws10000/direct")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(DrawsThroughTheCache, calls, 0)
    ->Name("GLESStateCalls10000/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(DrawsDirect, calls, 0)
    ->Name("GLESStateCalls10000/direct")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCH_MAIN_WITH_RATIOS()
