// 256 Texture2D objects of 512x512 RGBA32 uploaded again through the engine
// (the texture's upload decisions, the GLES device refilling their storage,
// the sampler calls) on llvmpipe, beside 256 plain glTexImage2D calls of the
// same pixels into as many GL textures. Before timing, the first and last
// texture of each side are read back through a framebuffer and must hold the
// same pixels; after each side's timed loop, every one of its textures is
// read back and must hold the pixels it was given, or the run fails.
#include <GLES3/gl3.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "Runtime/Textures/Texture2D.h"
#include "bench/support/RatioReporter.h"
#include "platform/gles/EAGLContext.h"

namespace
{
// One texture is 512 * 512 * 4 bytes = 1 MiB, so one Upload call moves 256 MiB.
constexpr int kTextures = 256;
constexpr int kSize = 512;

// The function-local static runs the startup once per process, although both sides call this from
// Start and a side may be built several times. The thread and its memory come before the init
// callbacks, and those before the object model.
void StartEngine()
{
    static const bool started = []
    {
        Thread::SetMainThreadID();
        GetMemoryManager().ThreadInitialize();
        RunInitCallbacks();
        ObjectModelStartupHooks hooks;
        hooks.registerClassList = &RegisterAllClasses;
        hooks.registerClasses = &RegisterTextureClasses;
        InitializeObjectModel(hooks);
        return true;
    }();
    (void)started;
}

// Depends on nothing but its arguments, so SourcePixels can build the expected bytes again instead
// of keeping a copy. Texture 1 at byte 512 gives 3584 + 13 = 3597, XOR 1 = 3596, cut to 8 bits =
// 12. Without the shift the values would repeat every 256 bytes, and every row of 2048 bytes would
// be alike.
uint8_t PixelByte(int texture, size_t i)
{
    return static_cast<uint8_t>((i * 7 + texture * 13) ^ (i >> 9));
}

std::vector<uint8_t> ReadTexture(GLuint texture)
{
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // An error left by an earlier GL call is picked up here too. The empty result can't equal the
    // 1 MiB from SourcePixels, so a failed read counts as a difference.
    if (glGetError() != GL_NO_ERROR)
        pixels.clear();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    return pixels;
}

// Texture t's pixels, as both sides fill them.
std::vector<uint8_t> SourcePixels(int texture)
{
    std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = PixelByte(texture, i);
    return pixels;
}

class EngineUploads
{
public:
    bool Start()
    {
        StartEngine();
        device_ = std::make_unique<GfxDeviceGLES>();
        if (!device_->Init(2))
            return false;
        SetGfxDevice(device_.get());
        SetRealGfxDevice(device_.get());
        for (int t = 0; t < kTextures; ++t)
        {
            auto* texture = dynamic_cast<Texture2D*>(
                Object::Produce(Texture2D::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
            if (texture == nullptr || !texture->InitTexture(kSize, kSize, kTexFormatRGBA32, 0))
                return false;
            uint8_t* pixels = texture->GetTextureData()->GetLevel(0, 0);
            // Written once into the texture's own pixel memory, outside the timing; every Upload
            // sends these bytes again.
            for (size_t i = 0; i < size_t(kSize) * kSize * 4; ++i)
                pixels[i] = PixelByte(t, i);
            textures_.push_back(texture);
        }
        return true;
    }
    void Upload()
    {
        for (Texture2D* texture : textures_)
            texture->UploadTexture(false);
        // Waits until GL has carried out the uploads, so that an iteration's time holds the work
        // and not just its queueing. PlainUploads ends the same way.
        glFinish();
    }
    // The device hands back the GL texture name inside a pointer-sized value, which is cut to a
    // GLuint for ReadTexture.
    std::vector<uint8_t> Read(int index)
    {
        return ReadTexture(
            GLuint(reinterpret_cast<uintptr_t>(device_->GetNativeTexturePointer(textures_[index]->GetTextureID()))));
    }
    // This body runs before the members are released, so device_ still exists while the textures
    // are destroyed. Both global device pointers are then cleared, so that neither is left
    // pointing at a deleted device.
    ~EngineUploads()
    {
        for (Texture2D* texture : textures_)
            DestroySingleObject(texture);
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
    }

private:
    std::unique_ptr<GfxDeviceGLES> device_;
    std::vector<Texture2D*> textures_;
};

class PlainUploads
{
public:
    bool Start()
    {
        StartEngine();
        context_ = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3);
        if (!context_ || !EAGLContext::setCurrentContext(context_))
            return false;
        names_.resize(kTextures);
        glGenTextures(kTextures, names_.data());
        pixels_.resize(kTextures);
        for (int t = 0; t < kTextures; ++t)
        {
            pixels_[t].resize(size_t(kSize) * kSize * 4);
            for (size_t i = 0; i < pixels_[t].size(); ++i)
                pixels_[t][i] = PixelByte(t, i);
        }
        return true;
    }
    void Upload()
    {
        for (int t = 0; t < kTextures; ++t)
        {
            glBindTexture(GL_TEXTURE_2D, names_[t]);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels_[t].data());
            // The default minification filter needs mipmaps, and only level 0 is given; GL_LINEAR
            // makes the texture complete for sampling.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        }
        glFinish();
    }
    std::vector<uint8_t> Read(int index) { return ReadTexture(names_[index]); }
    ~PlainUploads()
    {
        if (!context_)
            return;
        glDeleteTextures(kTextures, names_.data());
        EAGLContext::setCurrentContext(nullptr);
    }

private:
    std::shared_ptr<EAGLContext> context_;
    std::vector<GLuint> names_;
    std::vector<std::vector<uint8_t>> pixels_;
};

// Start, the read-backs and the destructor sit outside the state loop and so are not timed. Each
// call builds a new side and tears it down, so no texture carries over to the next case.
template <typename Side>
void Uploads(benchmark::State& state)
{
    Side side;
    if (!side.Start())
    {
        state.SkipWithError("no ES 3 context");
        return;
    }
    for (auto _ : state)
        side.Upload();
    int differing = 0;
    for (int t = 0; t < kTextures; ++t)
        differing += side.Read(t) != SourcePixels(t) ? 1 : 0;
    if (differing != 0)
    {
        std::printf("after the timed uploads, %d of %d textures hold other pixels than they were given\n", differing,
                    kTextures);
        state.SkipWithError("a texture holds other pixels after the timed uploads");
    }
    state.SetItemsProcessed(state.iterations() * kTextures);
}

// Each side lives in its own block: its read-backs need its context current, and the engine's
// device is destroyed before the plain context is made.
bool BothSidesHoldTheSamePixels()
{
    std::vector<uint8_t> ours[2], theirs[2];
    {
        EngineUploads side;
        if (!side.Start())
            return false;
        side.Upload();
        ours[0] = side.Read(0);
        ours[1] = side.Read(kTextures - 1);
    }
    {
        PlainUploads side;
        if (!side.Start())
            return false;
        side.Upload();
        theirs[0] = side.Read(0);
        theirs[1] = side.Read(kTextures - 1);
    }
    bool same = true;
    // Two failed read-backs are both empty and would compare equal, hence the test for empty.
    for (int i = 0; i < 2; ++i)
        same = same && !ours[i].empty() && ours[i] == theirs[i];
    std::printf("check: textures 0 and %d read back %s on both sides\n", kTextures - 1,
                same ? "the same" : "DIFFERENT");
    return same;
}
}

BENCHMARK(Uploads<EngineUploads>)->Name("Upload256Textures512/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(Uploads<PlainUploads>)->Name("Upload256Textures512/glTexImage2D")->Unit(benchmark::kMillisecond);

// The check runs first and ends the process with 1, so no times are printed for sides that differ.
int main(int argc, char** argv)
{
    if (!BothSidesHoldTheSamePixels())
    {
        std::fprintf(stderr, "the two sides do not hold the same pixels: no ratio\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.Failed() ? 1 : 0;
}
