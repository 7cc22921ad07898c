// A display's rendering-surface record: the buffers the engine renders a
// screen's frame into and the buffers the screen shows, and the values that
// rebuild them. The OpenGL ES tail and its operations follow.
#pragma once

#include "Classes/CVTextureCache.h"
#include "platform/gles/GLES.h"

#include <cstdint>
#include <memory>

class CAEAGLLayer;
class EAGLContext;
struct RenderSurfaceBase;

struct KovexDisplaySurfaceBase
{
    RenderSurfaceBase* engineColorBuffer = nullptr;
    RenderSurfaceBase* engineDepthBuffer = nullptr;
    RenderSurfaceBase* systemColorBuffer = nullptr;
    RenderSurfaceBase* systemDepthBuffer = nullptr;
    // Only with useCVTextureCache: the cache, the target's texture from it
    // and the BGRA pixel buffer behind that texture.
    KovexCVTextureCacheRef cvTextureCache;
    KovexCVTextureRef cvTextureCacheTexture;
    CVPixelBufferRef cvPixelBuffer;
    std::uint32_t targetW = 0, targetH = 0;
    std::uint32_t systemW = 0, systemH = 0;
    std::int32_t msaaSamples = 0;
    std::int32_t useCVTextureCache = 0;
    std::int32_t srgb = 0;
    std::int32_t disableDepthAndStencil = 0;
    std::int32_t allowScreenshot = 0;
    std::int32_t api = 0;
};

struct KovexDisplaySurfaceGLES : KovexDisplaySurfaceBase
{
    std::shared_ptr<CAEAGLLayer> layer;
    std::shared_ptr<EAGLContext> context;
    GLuint systemFB = 0;
    GLuint systemColorRB = 0;
    GLuint targetFB = 0;
    GLuint targetColorRT = 0;
    GLuint msaaFB = 0;
    GLuint msaaColorRB = 0;
    RenderSurfaceBase* resolvedColorBuffer = nullptr;
    GLuint depthRB = 0;
    std::uint32_t colorFormat = 0;
    std::uint32_t depthFormat = 0;
};

// What a surface is rebuilt with; a render size of 0 or less takes the
// drawable's in that direction.
struct RenderingSurfaceParams
{
    std::int32_t msaaSampleCount = 0;
    std::int32_t renderW = 0;
    std::int32_t renderH = 0;
    std::int32_t srgb = 0;
    std::int32_t disableDepthAndStencil = 0;
    std::int32_t useCVTextureCache = 0;
};

// Which buffers a rebuild sets up again; only those whose inputs changed.
struct SurfaceRebuildSteps
{
    bool systemColor = false;
    bool target = false;
    bool depth = false;
    bool engineSurfaces = false;
    bool operator==(const SurfaceRebuildSteps&) const = default;
};

// Compares the new values with the record (hasSystemBuffer: the screen's
// buffer exists already), then stores them in it.
SurfaceRebuildSteps StoreSurfaceParams(KovexDisplaySurfaceBase& surface, const RenderingSurfaceParams& params,
                                       std::uint32_t drawableW, std::uint32_t drawableH, bool hasSystemBuffer,
                                       bool supportsMSAA);

// Capabilities of the GLES device, set once it exists.
struct GLESSurfaceCapabilities
{
    bool supportsDiscard = false;
    bool supportsMSAA = false;
    bool supportsPackedDepthStencil = false;
};
const GLESSurfaceCapabilities& GetGLESSurfaceCapabilities();
// With the selected API's context current.
void InitRenderingGLES(int api);

void SetUpSystemColorBufferGLES(KovexDisplaySurfaceGLES& surface);
void ReleaseSystemColorBufferGLES(KovexDisplaySurfaceGLES& surface);
void SetUpTargetColorBufferGLES(KovexDisplaySurfaceGLES& surface);
void ReleaseTargetColorBufferGLES(KovexDisplaySurfaceGLES& surface);
void SetUpDepthBufferGLES(KovexDisplaySurfaceGLES& surface);
void ReleaseDepthBufferGLES(KovexDisplaySurfaceGLES& surface);
inline void BeginSurfaceFrameGLES(KovexDisplaySurfaceGLES&) {}
inline void EndSurfaceFrameGLES(KovexDisplaySurfaceGLES&) {}
// The multisample resolve and the discards before the screen shows it.
void PreparePresentGLES(KovexDisplaySurfaceGLES& surface);
void PresentSurfaceGLES(KovexDisplaySurfaceGLES& surface);
// The surface's buffers for new values and drawable size; answers the
// steps that ran.
SurfaceRebuildSteps RecreateSurfaceGLES(KovexDisplaySurfaceGLES& surface, const RenderingSurfaceParams& params,
                                        std::uint32_t drawableW, std::uint32_t drawableH);
// The engine's render surfaces over the buffers, and the framebuffer that
// rendering into them binds.
void WrapSurfaceBuffersGLES(KovexDisplaySurfaceGLES& surface);
void ReleaseSurfaceBuffersGLES(KovexDisplaySurfaceGLES& surface);
// The graphics device is going and frees the engine surfaces itself.
void ForgetSurfaceBuffersGLES(KovexDisplaySurfaceGLES& surface);
// Releases every buffer, in the order a display connection's end does.
void ReleaseSurfaceGLES(KovexDisplaySurfaceGLES& surface);
// The framebuffer the engine renders the surface's frame into.
GLuint RenderingFramebufferGLES(const KovexDisplaySurfaceGLES& surface);

void ReportGLESError(const char* file, int line);
std::shared_ptr<EAGLContext> MakeSharedEAGLContext(const std::shared_ptr<EAGLContext>& context, int api);
void KovexSetCurrentEAGLContext(const std::shared_ptr<EAGLContext>& context);
std::shared_ptr<EAGLContext> KovexGetCurrentEAGLContext();
void AttachRenderbufferToLayer(EAGLContext& context, const std::shared_ptr<CAEAGLLayer>& layer);
void DetachRenderbufferFromLayer(EAGLContext& context);

// Makes a context current for a scope and puts the previous one back; a
// Metal surface changes nothing.
class ScopedEAGLContextSwitch
{
public:
    explicit ScopedEAGLContextSwitch(std::shared_ptr<EAGLContext> wanted);
    explicit ScopedEAGLContextSwitch(const KovexDisplaySurfaceGLES& surface);
    ~ScopedEAGLContextSwitch();
    ScopedEAGLContextSwitch(const ScopedEAGLContextSwitch&) = delete;
    ScopedEAGLContextSwitch& operator=(const ScopedEAGLContextSwitch&) = delete;

private:
    std::shared_ptr<EAGLContext> old_;
    std::shared_ptr<EAGLContext> wanted_;
    bool switched_ = false;
};
