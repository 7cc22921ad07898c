// OpenGL ES work on a display's surface record. Every operation makes the
// record's context current for its length and puts the caller's back.
#include "Classes/KovexDisplaySurface.h"

#include "Classes/DisplayManager.h"
#include "Classes/KovexAppController.h"
#include "Classes/RenderPluginDelegate.h"
#include "Runtime/Platform/iOS/RenderSurfacesIPhone.h"
#include "Runtime/Platform/iOS/ShellEngineInterface.h"
#include "platform/gles/EAGLContext.h"
#include "platform/gles/GLESEntryPoints.h"
#include "platform/quartz/CAEAGLLayer.h"

#include <cassert>
#include <cstdio>

// Expands at the place of use, so __FILE__ and __LINE__ name the checked call and not this macro.
// The do/while shell makes it a single statement, which lets it stand under an if without braces.
#define GLES_CHK(call)                                                                                                 \
    do                                                                                                                 \
    {                                                                                                                  \
        call;                                                                                                          \
        ReportGLESError(__FILE__, __LINE__);                                                                           \
    } while (0)

namespace
{

constexpr GLenum kColorFormatRGBA8 = 0x8058;
constexpr GLenum kDepth24Stencil8 = 0x88F0;
constexpr GLenum kDepthComponent24 = 0x81A6;
constexpr GLenum kReadFramebufferApple = 0x8CA8;

// All false until InitRenderingGLES fills it in, which has to happen before the first surface is
// built: StoreSurfaceParams would otherwise store 0 samples, and the depth buffer would be made
// without stencil.
GLESSurfaceCapabilities g_Capabilities;

using StorageMultisampleApple = void (*)(GLenum, GLsizei, GLenum, GLsizei, GLsizei);
using ResolveMultisampleApple = void (*)();
using DiscardFramebufferExt = void (*)(GLenum, GLsizei, const GLenum*);

// A record without a context counts as not ES 3.
bool IsES3(const KovexDisplaySurfaceGLES& surface)
{
    return surface.context && surface.context->API() >= kEAGLRenderingAPIOpenGLES3;
}

// Gives storage to whichever renderbuffer is bound, so callers bind theirs first. The size is the
// target's and the sample count the record's, which keeps the colour and depth buffers of one
// framebuffer alike. ES 3 has the call built in; ES 2 reaches it through Apple's extension.
void StorageMultisample(const KovexDisplaySurfaceGLES& surface, GLenum format)
{
    if (IsES3(surface))
    {
        GLES_CHK(glRenderbufferStorageMultisample(GL_RENDERBUFFER, surface.msaaSamples, format,
                                                  static_cast<GLsizei>(surface.targetW),
                                                  static_cast<GLsizei>(surface.targetH)));
    }
    else if (auto apple = reinterpret_cast<StorageMultisampleApple>(gles::extensionEntryPoint(
                 "glRenderbufferStorageMultisampleAPPLE", "GL_APPLE_framebuffer_multisample")))
    {
        GLES_CHK(apple(GL_RENDERBUFFER, surface.msaaSamples, format, static_cast<GLsizei>(surface.targetW),
                       static_cast<GLsizei>(surface.targetH)));
    }
}

// Tells the driver that the attachments' contents are no longer needed, which spares a tile-based
// GPU from writing them out to memory. It acts on the framebuffer bound to the given target, so
// that binding must be right before the call. On ES 2 without the extension nothing happens, which
// costs speed but does not change the picture.
void Discard(const KovexDisplaySurfaceGLES& surface, GLenum target, GLsizei count, const GLenum* attachments)
{
    if (IsES3(surface))
    {
        GLES_CHK(glInvalidateFramebuffer(target, count, attachments));
    }
    else if (g_Capabilities.supportsDiscard)
    {
        if (auto discard = reinterpret_cast<DiscardFramebufferExt>(
                gles::extensionEntryPoint("glDiscardFramebufferEXT", "GL_EXT_discard_framebuffer")))
            GLES_CHK(discard(target == GL_READ_FRAMEBUFFER ? kReadFramebufferApple : target, count, attachments));
    }
}

// Throughout the record a name of 0 means that the object does not exist. Clearing the name
// through the reference keeps that true and makes a second release do nothing.
void DeleteFramebuffer(GLuint& name)
{
    if (name != 0)
        GLES_CHK(glDeleteFramebuffers(1, &name));
    name = 0;
}

void DeleteRenderbuffer(GLuint& name)
{
    if (name != 0)
        GLES_CHK(glDeleteRenderbuffers(1, &name));
    name = 0;
}

// Takes the pointer by reference so that the record's own field is cleared and cannot go on naming
// a destroyed surface.
void DestroySurface(RenderSurfaceBase*& surface)
{
    if (surface != nullptr)
        KovexDestroyRenderSurface(surface);
    surface = nullptr;
}

// The engine is told at least one sample: a stored count of 0 or 1 becomes 1, and 4 stays 4.
KovexSurfaceDescriptor TargetDescriptor(const KovexDisplaySurfaceGLES& surface)
{
    return {static_cast<std::int32_t>(surface.targetW), static_cast<std::int32_t>(surface.targetH), 1,
            surface.msaaSamples > 1 ? surface.msaaSamples : 1, 1};
}

// Single-sampled whatever msaaSamples says, because multisampling is resolved before the picture
// reaches the screen's buffer.
KovexSurfaceDescriptor SystemDescriptor(const KovexDisplaySurfaceGLES& surface)
{
    return {static_cast<std::int32_t>(surface.systemW), static_cast<std::int32_t>(surface.systemH), 1, 1, 1};
}

// The engine renders with the main display's context only; other displays'
// framebuffers are not objects of that context, so over their buffers
// (which the contexts share) the device makes framebuffers of its own.
bool RendersWithEngineContext(const KovexDisplaySurfaceGLES& surface)
{
    // The first test matters when neither context exists: two empty pointers compare equal, and a
    // record without a context would pass for the main display's.
    return surface.context && surface.context == KovexGetMainDisplayEAGLContext();
}

} // namespace

// glGetError hands over a recorded error and clears it. An error left by an unchecked GL call is
// therefore reported at the next checked one, so the printed place can be later than the cause.
void ReportGLESError(const char* file, int line)
{
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        std::printf("OpenGLES error 0x%04X in %s:%i\n", error, file, line);
}

const GLESSurfaceCapabilities& GetGLESSurfaceCapabilities()
{
    return g_Capabilities;
}

void InitRenderingGLES(int api)
{
    assert((api == apiOpenGLES2 || api == apiOpenGLES3) && "api == apiOpenGLES2 || api == apiOpenGLES3");
    // Framebuffer invalidation, multisampled renderbuffers and packed depth-stencil are all part
    // of core ES 3, so no extension has to be looked up.
    if (api == apiOpenGLES3)
    {
        g_Capabilities = {true, true, true};
        return;
    }
    // Asked of the device, in its context: a render-thread device holds it.
    g_Capabilities.supportsDiscard = KovexHasGLExtension("GL_EXT_discard_framebuffer");
    g_Capabilities.supportsMSAA = KovexHasGLExtension("GL_APPLE_framebuffer_multisample");
    g_Capabilities.supportsPackedDepthStencil = KovexHasGLExtension("GL_OES_packed_depth_stencil");
}

// Given a context, the new one joins its sharegroup and takes its API, and the api argument is
// ignored. Textures and renderbuffers are then visible to both, but framebuffers are not. Without
// a context, api is cast straight to EAGLRenderingAPI, so its values have to match that
// enumeration.
std::shared_ptr<EAGLContext> MakeSharedEAGLContext(const std::shared_ptr<EAGLContext>& context, int api)
{
    if (!context)
        return EAGLContext::initWithAPI(static_cast<EAGLRenderingAPI>(api));
    return EAGLContext::initWithAPISharegroup(context->API(), context->sharegroup());
}

void KovexSetCurrentEAGLContext(const std::shared_ptr<EAGLContext>& context)
{
    EAGLContext::setCurrentContext(context);
}

std::shared_ptr<EAGLContext> KovexGetCurrentEAGLContext()
{
    return EAGLContext::currentContext();
}

// Acts on the renderbuffer bound at that moment in the given context, taking its storage from the
// layer. The context must be current and the renderbuffer bound beforehand.
void AttachRenderbufferToLayer(EAGLContext& context, const std::shared_ptr<CAEAGLLayer>& layer)
{
    context.renderbufferStorageFromDrawable(GL_RENDERBUFFER, layer);
}

// A null drawable takes the layer's storage away from the bound renderbuffer, so the same binding
// rule holds as for attaching.
void DetachRenderbufferFromLayer(EAGLContext& context)
{
    context.renderbufferStorageFromDrawable(GL_RENDERBUFFER, nullptr);
}

ScopedEAGLContextSwitch::ScopedEAGLContextSwitch(std::shared_ptr<EAGLContext> wanted)
    : old_(EAGLContext::currentContext()), wanted_(std::move(wanted))
{
    // Switching is skipped when the wanted context is already current. That keeps nesting cheap: a
    // set-up function opens a scope and calls its release function, whose own scope then neither
    // switches nor restores. An empty wanted context leaves none current for the scope.
    if (old_ != wanted_)
    {
        EAGLContext::setCurrentContext(wanted_);
        switched_ = true;
    }
}

ScopedEAGLContextSwitch::ScopedEAGLContextSwitch(const KovexDisplaySurfaceGLES& surface)
{
    // Returning here leaves switched_ false, so the destructor does nothing either.
    if (surface.api == apiMetal)
        return;
    old_ = EAGLContext::currentContext();
    wanted_ = surface.context;
    if (old_ != wanted_)
    {
        EAGLContext::setCurrentContext(wanted_);
        switched_ = true;
    }
}

ScopedEAGLContextSwitch::~ScopedEAGLContextSwitch()
{
    // Restores only what this object changed. old_ is an owning pointer, so the earlier context
    // cannot disappear while the scope lasts.
    if (switched_)
        EAGLContext::setCurrentContext(old_);
}

// Makes the renderbuffer that the layer shows and the framebuffer around it. It must come before
// the target and depth steps: it sets the colorFormat that multisample storage uses, and its
// framebuffer is the one depth falls back to.
void SetUpSystemColorBufferGLES(KovexDisplaySurfaceGLES& surface)
{
    ScopedEAGLContextSwitch scope(surface);
    // Anything from an earlier build goes first, so the function serves both for the first set-up
    // and for a rebuild.
    ReleaseSystemColorBufferGLES(surface);
    surface.layer->setOpaque(true);
    surface.layer->setDrawableProperties({false, kEAGLColorFormatRGBA8});
    surface.colorFormat = kColorFormatRGBA8;
    GLES_CHK(glGenRenderbuffers(1, &surface.systemColorRB));
    GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, surface.systemColorRB));
    // The storage comes from the layer, not from glRenderbufferStorage, and goes to the
    // renderbuffer bound just above.
    AttachRenderbufferToLayer(*surface.context, surface.layer);
    GLES_CHK(glGenFramebuffers(1, &surface.systemFB));
    GLES_CHK(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, surface.systemFB));
    GLES_CHK(
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface.systemColorRB));
}

void ReleaseSystemColorBufferGLES(KovexDisplaySurfaceGLES& surface)
{
    ScopedEAGLContextSwitch scope(surface);
    GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, 0));
    GLES_CHK(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0));
    if (surface.systemColorRB != 0)
    {
        // Bound again just for the detaching, which works on the current binding; the layer's
        // storage is let go before the name is deleted.
        GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, surface.systemColorRB));
        DetachRenderbufferFromLayer(*surface.context);
        GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, 0));
        DeleteRenderbuffer(surface.systemColorRB);
    }
    // Without a target or multisample buffer the depth buffer hangs on the
    // system framebuffer.
    if (surface.targetFB == 0 && surface.msaaFB == 0)
        DeleteRenderbuffer(surface.depthRB);
    DeleteFramebuffer(surface.systemFB);
}

// Makes up to two buffers in front of the system one: a texture when the frame cannot be drawn at
// the screen's size or has to come from the texture cache, and a multisampled renderbuffer. With
// neither, targetFB and msaaFB stay 0 and the engine draws straight into the system framebuffer.
void SetUpTargetColorBufferGLES(KovexDisplaySurfaceGLES& surface)
{
    ScopedEAGLContextSwitch scope(surface);
    ReleaseTargetColorBufferGLES(surface);
    const GLsizei w = static_cast<GLsizei>(surface.targetW), h = static_cast<GLsizei>(surface.targetH);
    // A 960x540 target on a 1920x1080 system buffer needs the texture. Equal sizes need it only
    // when the texture cache is asked for.
    if (surface.targetW != surface.systemW || surface.targetH != surface.systemH || surface.useCVTextureCache)
    {
        if (surface.useCVTextureCache)
            surface.cvTextureCache = KovexCreateCVTextureCache();
        if (surface.cvTextureCache)
        {
            surface.cvTextureCacheTexture =
                KovexCreateCVTextureAndPixelBuffer(surface.cvTextureCache, w, h, &surface.cvPixelBuffer);
            if (surface.cvTextureCacheTexture)
                surface.targetColorRT = GetGLTextureFromCVTextureCache(surface.cvTextureCacheTexture);
        }
        // Without a cache, or without a texture from it, a plain texture.
        const bool fromCache = surface.targetColorRT != 0;
        if (!fromCache)
            GLES_CHK(glGenTextures(1, &surface.targetColorRT));
        // Whoever uses this context may rely on its 2D texture binding, so it is noted here and
        // put back once the framebuffer is complete.
        GLint previous = 0;
        GLES_CHK(glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous));
        GLES_CHK(glBindTexture(GL_TEXTURE_2D, surface.targetColorRT));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
        // The default minifying filter expects mipmaps, and this texture has one level only. ES 2
        // also requires a filter without mipmaps and clamped edges for sizes that are not powers
        // of two.
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
        // A texture from the cache already has the pixel buffer as its storage; only the plain one
        // needs memory allocated.
        if (!fromCache)
            GLES_CHK(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr));
        GLES_CHK(glGenFramebuffers(1, &surface.targetFB));
        GLES_CHK(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, surface.targetFB));
        GLES_CHK(
            glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface.targetColorRT, 0));
        GLES_CHK(glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous)));
    }
    // Independent of the texture above, so both can exist. The engine then draws into the
    // multisampled buffer, PreparePresentGLES resolves that into the texture, and the texture is
    // drawn to the screen's buffer.
    if (g_Capabilities.supportsMSAA && surface.msaaSamples > 1)
    {
        GLES_CHK(glGenRenderbuffers(1, &surface.msaaColorRB));
        GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, surface.msaaColorRB));
        GLES_CHK(glGenFramebuffers(1, &surface.msaaFB));
        GLES_CHK(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, surface.msaaFB));
        StorageMultisample(surface, surface.colorFormat);
        GLES_CHK(
            glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface.msaaColorRB));
    }
}

void ReleaseTargetColorBufferGLES(KovexDisplaySurfaceGLES& surface)
{
    ScopedEAGLContextSwitch scope(surface);
    // A name from the texture cache belongs to the cache's texture object and is not deleted here.
    // The test needs cvTextureCacheTexture, so it has to run before that reference is dropped
    // below.
    if (surface.targetColorRT != 0 && !surface.cvTextureCacheTexture)
        GLES_CHK(glDeleteTextures(1, &surface.targetColorRT));
    surface.targetColorRT = 0;
    GLES_CHK(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0));
    GLES_CHK(glBindFramebuffer(GL_READ_FRAMEBUFFER, 0));
    // The texture and its pixel buffer are let go before the cache they came from.
    surface.cvTextureCacheTexture = nullptr;
    surface.cvPixelBuffer = nullptr;
    surface.cvTextureCache = nullptr;
    DeleteFramebuffer(surface.targetFB);
    DeleteRenderbuffer(surface.msaaColorRB);
    DeleteFramebuffer(surface.msaaFB);
}

// Builds the depth buffer for the framebuffer the engine draws into. It has to run after the
// colour steps, because they decide which framebuffer that is.
void SetUpDepthBufferGLES(KovexDisplaySurfaceGLES& surface)
{
    ScopedEAGLContextSwitch scope(surface);
    ReleaseDepthBufferGLES(surface);
    // depthRB stays 0 after the release above, and WrapSurfaceBuffersGLES reads that as a request
    // for an empty depth surface.
    if (surface.disableDepthAndStencil)
        return;
    const bool packed = g_Capabilities.supportsPackedDepthStencil;
    // Without the packed format there is depth only and no stencil.
    surface.depthFormat = packed ? kDepth24Stencil8 : kDepthComponent24;
    GLES_CHK(glGenRenderbuffers(1, &surface.depthRB));
    GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, surface.depthRB));
    // Depth has to have as many samples as the colour buffer beside it, or the framebuffer is
    // incomplete. The condition therefore mirrors the one that creates msaaFB.
    if (!g_Capabilities.supportsMSAA || surface.msaaSamples <= 1)
        GLES_CHK(glRenderbufferStorage(GL_RENDERBUFFER, surface.depthFormat, static_cast<GLsizei>(surface.targetW),
                                       static_cast<GLsizei>(surface.targetH)));
    else
        StorageMultisample(surface, surface.depthFormat);
    const GLuint fb = surface.msaaFB != 0     ? surface.msaaFB
                      : surface.targetFB != 0 ? surface.targetFB
                                              : surface.systemFB;
    GLES_CHK(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fb));
    GLES_CHK(glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, surface.depthRB));
    // One renderbuffer holds both parts, so the same name is attached a second time as stencil.
    if (packed)
        GLES_CHK(
            glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, surface.depthRB));
}

void ReleaseDepthBufferGLES(KovexDisplaySurfaceGLES& surface)
{
    ScopedEAGLContextSwitch scope(surface);
    DeleteRenderbuffer(surface.depthRB);
}

// The order follows the path of a frame from its start: the multisampled buffer if there is one,
// then the target texture, then the screen's own buffer. SetUpDepthBufferGLES and
// WrapSurfaceBuffersGLES make the same choice, and the three must stay in step.
GLuint RenderingFramebufferGLES(const KovexDisplaySurfaceGLES& surface)
{
    if (surface.msaaFB != 0)
        return surface.msaaFB;
    return surface.targetFB != 0 ? surface.targetFB : surface.systemFB;
}

// Takes the finished frame to the screen's buffer: resolve the samples, take a requested
// screenshot, tell the render delegate, draw the target texture into the system buffer, then
// discard what is no longer needed. The order matters, as each stage reads what the one before it
// wrote. Showing the result is left to PresentSurfaceGLES.
void PreparePresentGLES(KovexDisplaySurfaceGLES& surface)
{
    {
        ScopedEAGLContextSwitch scope(surface);
        if (g_Capabilities.supportsMSAA && surface.msaaSamples > 1)
        {
            // With a target texture the resolve ends there and the later draw scales it. Without
            // one, it goes straight into the screen's framebuffer and no draw is needed.
            const GLuint destination = surface.targetFB != 0 ? surface.targetFB : surface.systemFB;
            GLES_CHK(glBindFramebuffer(GL_READ_FRAMEBUFFER, surface.msaaFB));
            GLES_CHK(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, destination));
            const GLenum depthStencil[] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
            // Only colour is resolved, so depth and stencil can be dropped before it.
            Discard(surface, GL_READ_FRAMEBUFFER, 2, depthStencil);
            if (!IsES3(surface))
            {
                // Apple's resolve takes no arguments: it reads the framebuffer bound for reading
                // and writes the one bound for drawing, as set above.
                if (auto resolve = reinterpret_cast<ResolveMultisampleApple>(gles::extensionEntryPoint(
                        "glResolveMultisampleFramebufferAPPLE", "GL_APPLE_framebuffer_multisample")))
                    GLES_CHK(resolve());
            }
            else
            {
                // Source and destination rectangles are the same because ES 3 does not let a blit
                // from a multisampled buffer scale. Any change of size is left to the draw further
                // down.
                const GLint w = static_cast<GLint>(surface.targetW), h = static_cast<GLint>(surface.targetH);
                GLES_CHK(glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST));
            }
        }
        if (surface.allowScreenshot && KovexIsScreenshotRequested())
        {
            // Reading is pointed at the single-sampled picture, since pixels cannot be read back
            // from a multisampled framebuffer.
            GLES_CHK(
                glBindFramebuffer(GL_READ_FRAMEBUFFER, surface.targetFB != 0 ? surface.targetFB : surface.systemFB));
            KovexCaptureScreenshot();
        }
    }
    auto controller = KovexGetAppController();
    // The scope above has ended, so the delegate is called with the caller's context current,
    // after the resolve and before the picture is drawn to the screen's buffer.
    if (controller && controller->renderDelegate())
        controller->renderDelegate()->onFrameResolved();
    // Needed only when the frame ended in the target texture. With multisampling alone
    // targetColorRT is 0, as the resolve has already filled the screen's buffer.
    if (surface.targetColorRT != 0 && surface.systemColorBuffer != nullptr)
    {
        ScopedEAGLContextSwitch scope(KovexGetMainDisplayEAGLContext());
        assert(surface.systemColorBuffer != nullptr && surface.systemDepthBuffer != nullptr &&
               "surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0");
        // With multisampling, engineColorBuffer wraps the multisampled renderbuffer, so the
        // resolved texture is the source to use. Without it resolvedColorBuffer is null, and the
        // engine's colour buffer is the texture itself.
        KovexPreparePresent(surface.resolvedColorBuffer ? surface.resolvedColorBuffer : surface.engineColorBuffer,
                            surface.systemColorBuffer, surface.systemDepthBuffer);
    }
    // Comes after the draw above, which still reads the target texture; discarding earlier would
    // lose the picture.
    if (g_Capabilities.supportsDiscard)
    {
        ScopedEAGLContextSwitch scope(surface);
        const GLenum all[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
        if (surface.msaaFB != 0)
            Discard(surface, GL_READ_FRAMEBUFFER, 3, all);
        if (surface.targetFB != 0)
        {
            GLES_CHK(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, surface.targetFB));
            Discard(surface, GL_DRAW_FRAMEBUFFER, 3, all);
        }
        GLES_CHK(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, surface.systemFB));
        // Starting at the second entry with a count of 2 names depth and stencil only. The colour
        // attachment must survive, because it is what gets presented.
        Discard(surface, GL_DRAW_FRAMEBUFFER, 2, all + 1);
    }
}

void PresentSurfaceGLES(KovexDisplaySurfaceGLES& surface)
{
    // A record that was never set up, or was already released, has nothing to show and is passed
    // over quietly.
    if (!surface.context || surface.systemColorRB == 0)
        return;
    ScopedEAGLContextSwitch scope(surface);
    // Presenting shows the renderbuffer that is bound, so the layer's own has to be bound first.
    GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, surface.systemColorRB));
    surface.context->presentRenderbuffer(GL_RENDERBUFFER);
}

// Runs just the steps whose inputs changed. Going from 0 to 4 samples at the same size on a device
// with multisampling rebuilds target, depth and engine surfaces but leaves the layer's buffer
// alone. System, target, depth is a fixed order, as the later steps use formats and framebuffers
// made by the earlier ones.
SurfaceRebuildSteps RecreateSurfaceGLES(KovexDisplaySurfaceGLES& surface, const RenderingSurfaceParams& params,
                                        std::uint32_t drawableW, std::uint32_t drawableH)
{
    const SurfaceRebuildSteps steps =
        StoreSurfaceParams(surface, params, drawableW, drawableH, surface.systemFB != 0, g_Capabilities.supportsMSAA);
    if (steps.systemColor)
        SetUpSystemColorBufferGLES(surface);
    if (steps.target)
        SetUpTargetColorBufferGLES(surface);
    if (steps.depth)
        SetUpDepthBufferGLES(surface);
    // A new depth buffer alone is a new renderbuffer too: the engine's depth
    // surface must not keep the deleted one.
    if (steps.engineSurfaces || steps.depth)
        WrapSurfaceBuffersGLES(surface);
    return steps;
}

// Describes the GL buffers to the engine. The surfaces from an earlier call are handed in and
// replaced by the results, so it can run after every rebuild. It must come last, once all the GL
// names are final.
void WrapSurfaceBuffersGLES(KovexDisplaySurfaceGLES& surface)
{
    const bool ownFramebuffers = RendersWithEngineContext(surface);
    const KovexSurfaceDescriptor target = TargetDescriptor(surface);
    // Starts from drawing directly to the screen's buffer and changes that if a multisampled or
    // target buffer exists. Either texture or renderbuffer is non-zero, never both, because a
    // colour buffer is one or the other.
    GLuint framebuffer = surface.systemFB, texture = 0, renderbuffer = surface.systemColorRB;
    if (surface.msaaFB != 0)
    {
        framebuffer = surface.msaaFB;
        renderbuffer = surface.msaaColorRB;
    }
    else if (surface.targetFB != 0)
    {
        framebuffer = surface.targetFB;
        texture = surface.targetColorRT;
        renderbuffer = 0;
    }
    surface.engineColorBuffer =
        KovexWrapGLESRenderbuffer(surface.engineColorBuffer, true, texture, renderbuffer, surface.colorFormat, target);
    surface.engineDepthBuffer = surface.depthRB != 0
                                    ? KovexWrapGLESRenderbuffer(surface.engineDepthBuffer, false, 0, surface.depthRB,
                                                                surface.depthFormat, target)
                                    : KovexCreateEmptyRenderSurface(surface.engineDepthBuffer, false, target);
    // Framebuffer names mean nothing in another context, so they are passed on only if the engine
    // draws with this record's own.
    if (ownFramebuffers)
        KovexSetSurfaceFramebufferGLES(surface.engineColorBuffer, surface.engineDepthBuffer, framebuffer);
    // The engine's buffers are the screen's buffers here, so separate system surfaces would wrap
    // the same thing twice. Those left from an earlier layout, such as a smaller render size, are
    // destroyed.
    if (surface.msaaFB == 0 && surface.targetFB == 0)
    {
        DestroySurface(surface.systemColorBuffer);
        DestroySurface(surface.systemDepthBuffer);
        DestroySurface(surface.resolvedColorBuffer);
        return;
    }
    const KovexSurfaceDescriptor system = SystemDescriptor(surface);
    surface.systemColorBuffer = KovexWrapGLESRenderbuffer(surface.systemColorBuffer, true, 0, surface.systemColorRB,
                                                          surface.colorFormat, system);
    // Nothing is depth-tested on the way to the screen, so an empty surface stands beside the
    // colour one.
    surface.systemDepthBuffer = KovexCreateEmptyRenderSurface(surface.systemDepthBuffer, false, system);
    if (ownFramebuffers)
        KovexSetSurfaceFramebufferGLES(surface.systemColorBuffer, surface.systemDepthBuffer, surface.systemFB);
    // With both buffers present, say 4 samples at 960x540 on a larger screen, the engine's colour
    // surface is the multisampled one. The texture it resolves into needs a surface of its own,
    // the same size but with one sample.
    if (surface.msaaFB != 0 && surface.targetFB != 0)
    {
        KovexSurfaceDescriptor resolved = target;
        resolved.samples = 1;
        surface.resolvedColorBuffer = KovexWrapGLESRenderbuffer(
            surface.resolvedColorBuffer, true, surface.targetColorRT, 0, surface.colorFormat, resolved);
    }
    else
    {
        DestroySurface(surface.resolvedColorBuffer);
    }
}

// For use while the graphics device still exists, as it asks the engine to destroy each surface.
// The GL buffers underneath are released separately.
void ReleaseSurfaceBuffersGLES(KovexDisplaySurfaceGLES& surface)
{
    DestroySurface(surface.engineColorBuffer);
    DestroySurface(surface.systemColorBuffer);
    DestroySurface(surface.engineDepthBuffer);
    DestroySurface(surface.systemDepthBuffer);
    DestroySurface(surface.resolvedColorBuffer);
}

// Only clears the pointers. The device frees these surfaces itself, so destroying them here as
// well would free them twice.
void ForgetSurfaceBuffersGLES(KovexDisplaySurfaceGLES& surface)
{
    surface.engineColorBuffer = surface.systemColorBuffer = nullptr;
    surface.engineDepthBuffer = surface.systemDepthBuffer = nullptr;
    surface.resolvedColorBuffer = nullptr;
}

void ReleaseSurfaceGLES(KovexDisplaySurfaceGLES& surface)
{
    // Goes first, while targetFB and msaaFB still tell whether the depth buffer hangs on the
    // system framebuffer. If it does, it is deleted here and the depth step below finds a 0 name
    // and does nothing; otherwise it lives until that step.
    ReleaseSystemColorBufferGLES(surface);
    ReleaseTargetColorBufferGLES(surface);
    ReleaseDepthBufferGLES(surface);
    ReleaseSurfaceBuffersGLES(surface);
}
