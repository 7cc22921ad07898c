// Render-surface storage, render targets, clears, resolves, grabs and
// read-back of the OpenGL ES device.
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/ReadbackPixelsGLES.h"
#include "Runtime/Textures/Formats/TextureFormat.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

// The row constants index the format table that CallLayerGLES::FormatRow reads and surfaces keep
// in formatRow, so they must stay in step with that table's order.
enum
{
    kDepthStencilRowGLES = 30,
    kDepthRowGLES = 29,
    kStencilRowGLES = 31,
    kRGBA8RowGLES = 3,
    kStoreDontCareGLES = 1
};

// A null pointer stays null through the cast, so callers convert first and test afterwards. The
// cast checks nothing at run time: every surface handed to this device must really be a
// RenderSurfaceGLES.
RenderSurfaceGLES* SurfaceGLES(RenderSurfaceBase* surface)
{
    return static_cast<RenderSurfaceGLES*>(surface);
}

// The temporary single-sample copy of a multisampled source.
struct ResolvedCopyGLES
{
    GLuint texture = 0;
    GLuint framebuffer = 0;
};

// Makes a one-sample texture in the source's format, attaches it to a new framebuffer and blits
// the whole source into it. The caller owns both GL names and must hand the result to
// DropTemporaryGLES.
ResolvedCopyGLES ResolveToTemporaryGLES(CallLayerGLES& layer, GLuint source, int row, int width, int height)
{
    ResolvedCopyGLES copy;
    copy.texture = layer.CreateTexture(2, row, 1, width, height, 1, false);
    // Sampled as a surface's texture is: clamped at its edges.
    layer.BindTexture(copy.texture, 2);
    layer.gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    layer.gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    copy.framebuffer = layer.GenerateFramebuffer();
    // Attaching works on the bound draw framebuffer, so the draw binding is borrowed for the
    // attachment and put back before the blit.
    const GLuint previous = layer.CurrentFramebuffer(0);
    layer.BindFramebuffer(0, copy.framebuffer);
    layer.gl.glFramebufferTexture2D(layer.Tables().framebufferTarget[0], GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                    copy.texture, 0);
    layer.BindFramebuffer(0, previous);
    layer.BlitWhole(source, 3, copy.framebuffer, width, height, 0);
    return copy;
}

// Callers run this whether or not a copy was made: with both names 0 it does nothing, and the
// reset at the end makes a second call harmless.
void DropTemporaryGLES(CallLayerGLES& layer, ResolvedCopyGLES& copy)
{
    if (copy.framebuffer != 0)
    {
        const GLuint name = copy.framebuffer;
        // GL falls back to framebuffer 0 by itself when a bound one is deleted. Unbinding through
        // the layer first keeps the binding it reports in step with GL, for both the draw (0) and
        // the read (1) side.
        if (layer.CurrentFramebuffer(0) == name)
            layer.BindFramebuffer(0, 0);
        if (layer.CurrentFramebuffer(1) == name)
            layer.BindFramebuffer(1, 0);
        layer.gl.glDeleteFramebuffers(1, &name);
    }
    if (copy.texture != 0)
        layer.DeleteTexture(copy.texture);
    copy = ResolvedCopyGLES();
}

} // namespace

// ---- storage ----

bool GfxDeviceGLES::CreateColorRenderSurfacePlatform(RenderSurfaceBase* base, int format)
{
    RenderSurfaceGLES* surface = SurfaceGLES(base);
    // The sRGB flag selects the table row here, so the choice is fixed when the storage is made. A
    // row of 0 or less means the format has no GL form, and creation fails before any GL call.
    const int row = RenderTextureFormatRowGLES(format, (surface->flags & kSurfaceSRGB) != 0);
    if (row <= 0)
        return false;
    if (!CreateCheckedSurfaceStorageGLES(*this, *surface, row))
        return false;
    // Random writes bind the texture as an image of this format.
    if (surface->textureID != 0 && FindTexture(surface->textureID) != nullptr)
        TextureRecord(surface->textureID).renderTextureFormat = format;
    return true;
}

// Format 0 counts as success: the surface is only marked as having no storage, and later code
// tests that flag. Format 1 gets the depth-only row, and every other value gets the packed depth
// and stencil row.
bool GfxDeviceGLES::CreateDepthRenderSurfacePlatform(RenderSurfaceBase* base, int depthFormat)
{
    RenderSurfaceGLES* surface = SurfaceGLES(base);
    // Depth formats: 0 none, 1 16-bit, 2 24-bit with stencil.
    if (depthFormat == 0)
    {
        surface->flags |= kSurfaceNoStorage;
        return true;
    }
    return CreateCheckedSurfaceStorageGLES(*this, *surface, depthFormat == 1 ? kDepthRowGLES : kDepthStencilRowGLES);
}

// Wraps CreateSurfaceStorageGLES with size checks before and a GL error check after, so that a
// failure is logged and returned. Surfaces without storage skip the checks, but still pass through
// to get their format row and sample count.
bool CreateCheckedSurfaceStorageGLES(GfxDeviceGLES& device, RenderSurfaceGLES& surface, int row)
{
    if (surface.flags & kSurfaceNoStorage)
        return CreateSurfaceStorageGLES(device, surface, row);
    // GL would make storage of none of these sizes, and a framebuffer of
    // such a surface is never complete.
    if (!device.IsValidRenderTextureSize(surface.width, surface.height))
    {
        ErrorString(FormatString("RenderTexture: cannot create a %dx%d render surface: the size must be 1 to %d",
                                 surface.width, surface.height, GetGraphicsCaps().maxRenderTextureSize));
        return false;
    }
    const int volumeLimit = GetGraphicsCaps().max3DTextureSize;
    // Volumes have their own limit, which applies to all three sizes. With a limit of 2048,
    // 256x256x0 and 4096x16x16 are both refused, even where 4096 is a valid 2D size.
    if (surface.dimension == 3 && (surface.depth < 1 || surface.depth > volumeLimit || surface.width > volumeLimit ||
                                   surface.height > volumeLimit))
    {
        ErrorString(
            FormatString("RenderTexture: cannot create a %dx%dx%d volume render surface: each size must be 1 to %d",
                         surface.width, surface.height, surface.depth, volumeLimit));
        return false;
    }
    CallLayerGLES& layer = device.Layer();
    // GL keeps errors until they are read. Without emptying them first, an error from an earlier
    // unrelated call would be reported as a failure of this surface.
    DiscardPendingErrorsGLES(layer);
    const bool made = CreateSurfaceStorageGLES(device, surface, row);
    const GLenum error = layer.gl.glGetError();
    // Both tests are needed: a GL name can exist although allocating its storage failed, for
    // example for lack of memory, and only glGetError tells that.
    if (made && error == GL_NO_ERROR)
        return true;
    ErrorString(FormatString("RenderTexture: creating the storage of a %dx%d render surface failed (GL error 0x%04X)",
                             surface.width, surface.height, error));
    return false;
}

// Makes a renderbuffer for a surface with no texture ID and a texture for one that has an ID. It
// leaves GL errors unread; CreateCheckedSurfaceStorageGLES collects them.
bool CreateSurfaceStorageGLES(GfxDeviceGLES& device, RenderSurfaceGLES& surface, int row)
{
    CallLayerGLES& layer = device.Layer();
    // The row and the sample count are set even for surfaces without storage. With a device
    // maximum of 4, a request for 8 samples becomes 4 and a request for 0 becomes 1; the inner max
    // keeps the upper bound at 1 or more, as std::clamp requires.
    surface.formatRow = row;
    // Detection found how many samples the device renders with.
    surface.samples = std::clamp(surface.samples, 1, std::max(1, static_cast<int>(GetGraphicsCaps().gles.maxSamples)));
    if (surface.flags & kSurfaceNoStorage)
        return true;
    if (surface.textureID == 0)
    {
        // An existing renderbuffer is kept as it is; only a missing one is made.
        if (surface.renderbuffer == 0)
            surface.renderbuffer = layer.CreateRenderbuffer(surface.samples, row, surface.width, surface.height);
        // Where depth and stencil cannot share one renderbuffer, a format that has both gets a
        // second one for stencil. It takes the same size and sample count, because a framebuffer
        // whose attachments differ in samples is not complete.
        const uint32_t depthStencil = kGLFormatDepth | kGLFormatStencil;
        if (surface.stencilRenderbuffer == 0 && GetGraphicsCaps().hasDepthCubeTextures &&
            !device.UsesPackedDepthStencil() && (layer.FormatRow(row).flags & depthStencil) == depthStencil)
            surface.stencilRenderbuffer =
                layer.CreateRenderbuffer(surface.samples, kStencilRowGLES, surface.width, surface.height);
        return IsGLName(surface.renderbuffer);
    }
    // A volume keeps its slices; cube maps and volumes set no sampling here.
    const int dimension = surface.dimension == 4 ? 4 : surface.dimension == 3 ? 3 : 2;
    // Only a volume passes its depth on; a 2D or cube surface passes 1 whatever its depth field
    // holds.
    const int depth = dimension == 3 ? std::max(surface.depth, 1) : 1;
    // A volume's chain goes on while its depth still halves.
    const int mips = (surface.flags & kSurfaceHasMips) ? CalculateMipMapCount(surface.width, surface.height, depth) : 1;
    TextureGLES& texture =
        device.CreateTextureStorage(surface.textureID, dimension, row, mips, surface.width, surface.height, depth);
    if (!IsGLName(texture.name))
        return false;
    // Bound as the device binds a texture for drawing, on unit 0, so that
    // the unit that happens to be active keeps the texture a draw put there
    // and the device's record of its units stays true.
    const TextureBinding unit0{0, -1, surface.textureID};
    device.SetTextures(kShaderFragment, 1, &unit0);
    // These calls act on the texture bound to unit 0 just above, so the binding must come first.
    // GL's default minifying filter reads mips, and a texture without its full chain could then
    // not be sampled.
    if (dimension == 2)
    {
        // Bilinear without mips until the texture's own settings are applied.
        layer.gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        layer.gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        layer.gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        layer.gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // Shadow maps compare in the sampler, where the device can sample the
    // texture at the surface's sample count; ES 2.0 knows the parameters only
    // with shadow samplers.
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!surface.colorSurface && (surface.flags & kSurfaceDepthCompare) &&
        (surface.samples < 2 || caps.gles.hasTextureMultisample) && (layer.Level() >= 2 || caps.hasShadowSamplers))
    {
        const GLenum target = layer.Tables().textureTarget[dimension];
        // With this comparison a lookup returns 1 where the reference depth is at most the stored
        // one: against a stored 0.5, a reference of 0.4 gives 1 and 0.6 gives 0.
        layer.gl.glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        layer.gl.glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
    return true;
}

// GL contexts can share textures and renderbuffers but not framebuffer objects, so each context
// may have its own framebuffers that use this surface. The current context's record does the
// release and is given the records of all the others.
void GfxDeviceGLES::DestroyRenderSurfacePlatform(RenderSurfaceBase* base)
{
    std::vector<FramebufferGLES*> others;
    for (auto& entry : m_Contexts->contexts)
        if (entry.second.get() != m_Contexts->current)
            others.push_back(&entry.second->framebuffer);
    CurrentFramebuffer().ReleaseSurface(SurfaceGLES(base), others);
}

void GfxDeviceGLES::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    CurrentFramebuffer().SetBackBufferSurfaces(SurfaceGLES(color), SurfaceGLES(depth));
    GfxDevice::SetBackBufferColorDepthSurface(color, depth);
}

// ---- targets and clears ----

void GfxDeviceGLES::SetRenderTargets(const RenderSurfaceSetup& setup)
{
    // Nothing is bound here: the setup is only stored as pending. Methods that read or copy the
    // targets call Prepare first and then look at Bound().
    FramebufferGLES& framebuffer = CurrentFramebuffer();
    // A setup equal to the pending one is dropped and not counted as a change. The colour count is
    // compared besides the key, and flag 0x10 skips the comparison, so such a setup always becomes
    // pending.
    if (!(setup.flags & 0x10) && FramebufferGLES::KeyOf(setup) == FramebufferGLES::KeyOf(framebuffer.Pending()) &&
        setup.colorCount == framebuffer.Pending().colorCount)
        return;
    ++stats.counters.renderTargetChanges;
    framebuffer.SetPending(setup);
}

RenderSurfaceHandle GfxDeviceGLES::GetActiveRenderColorSurface(int index) const
{
    // These getters answer from the pending setup, so they report the last targets asked for even
    // before those are bound. An index outside the colour targets gives an empty handle.
    const RenderSurfaceSetup& pending = m_Contexts->current->framebuffer.Pending();
    return index >= 0 && index < kMaxColorTargets ? pending.color[index] : RenderSurfaceHandle();
}

RenderSurfaceHandle GfxDeviceGLES::GetActiveRenderDepthSurface() const
{
    return m_Contexts->current->framebuffer.Pending().depth;
}

int GfxDeviceGLES::GetActiveRenderTargetCount() const
{
    return m_Contexts->current->framebuffer.Pending().colorCount;
}

void GfxDeviceGLES::Clear(uint32_t clearFlags, const float color[4], float depth, uint32_t stencil)
{
    CurrentFramebuffer().Clear(clearFlags, color, depth, static_cast<int>(stencil));
}

// ---- resolve, grab, read-back ----

bool GfxDeviceGLES::NeedsResolveGLES(const RenderSurfaceGLES& source, const RenderSurfaceGLES* destination)
{
    // Tells whether a source has to be resolved before its pixels can be read or copied. The
    // answer depends on sample counts and, when a destination is given, on the two formats.
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Where textures render multisampled themselves nothing is resolved.
    if (!caps.hasMultiSample || caps.hasMultisampledRenderToTexture)
        return false;
    if (destination != nullptr && caps.gles.hasFramebufferBlit)
    {
        // A float or half-float format on just one side also asks for a resolve, even with one
        // sample: a half-float source grabbed into an 8-bit destination returns true.
        // ReadbackImage passes no destination and so skips this test.
        const uint32_t floats = kGLFormatFloat | kGLFormatHalf;
        const bool fromFloat = (m_Layer.FormatRow(source.formatRow).flags & floats) != 0;
        const bool toFloat = (m_Layer.FormatRow(destination->formatRow).flags & floats) != 0;
        if (fromFloat != toFloat)
            return true;
    }
    if (source.backBuffer)
    {
        // GL_SAMPLES describes the framebuffer bound for drawing, so the back buffer must be bound
        // when this runs; callers prepare the framebuffer first.
        GLint samples = 0;
        m_Layer.gl.glGetIntegerv(GL_SAMPLES, &samples);
        // GL reports 0 for a framebuffer without multisampling, whereas a surface's own count
        // starts at 1. Hence the different thresholds.
        return samples > 0;
    }
    return source.samples > 1;
}

// Picks the row for a single-sample copy of the source. The back buffer's format comes from the
// device caps, a surface's from its recorded row, and a surface whose row is still 0 is treated as
// RGBA8.
int GfxDeviceGLES::TemporaryResolveRowGLES(const RenderSurfaceGLES& source) const
{
    if (source.backBuffer)
        return RenderTextureFormatRowGLES(GetGraphicsCaps().gles.backBufferFormat, (source.flags & kSurfaceSRGB) != 0);
    return source.formatRow != 0 ? source.formatRow : kRGBA8RowGLES;
}

void GfxDeviceGLES::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    RenderSurfaceGLES* from = SurfaceGLES(source.object);
    RenderSurfaceGLES* to = SurfaceGLES(destination.object);
    if (from == nullptr || to == nullptr || !from->colorSurface || !to->colorSurface)
    {
        WarningString("RenderTexture: Resolving non-color surfaces.");
        return;
    }
    const TextureGLES* texture = FindTexture(to->textureID);
    // The source must have a renderbuffer and the destination a texture; any other pair is
    // reported and left alone.
    if (texture == nullptr || !IsGLName(texture->name) || !IsGLName(from->renderbuffer))
    {
        WarningString("RenderTexture: Resolving NULL buffers.");
        return;
    }
    // Image writes into the destination land before the resolve overwrites it.
    ImmediateBarrierGLES(kBarrierFramebuffer, texture->writeSerial);
    // Binds the pending targets, because ResolveIntoGLES searches the bound setup for the source.
    CurrentFramebuffer().Prepare();
    ResolveIntoGLES(*to, *from);
}

void GfxDeviceGLES::ResolveIntoGLES(RenderSurfaceGLES& destination, RenderSurfaceGLES& source)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Repeated from NeedsResolveGLES because ResolveColorSurface comes here without asking it.
    if (!caps.hasMultiSample || caps.hasMultisampledRenderToTexture)
        return;
    FramebufferGLES& framebuffer = CurrentFramebuffer();
    const RenderSurfaceSetup& bound = framebuffer.Bound();
    // A depth nobody keeps is dropped before the framebuffer is read.
    if (RenderSurfaceBase* depth = bound.depth.object; depth != nullptr && depth->storeAction == kStoreDontCareGLES)
    {
        // The array is all false, so only depth is invalidated. Clearing the store action
        // afterwards keeps a second resolve from invalidating it again.
        const bool noColor[kMaxColorTargets] = {};
        framebuffer.Invalidate(noColor, true);
        depth->storeAction = 0;
    }
    // The source is read where it is bound; a source that is not bound is
    // read from a framebuffer of its own, not from whatever is bound.
    int attachment = -1;
    // Stops at the first match. A source bound as colour target 2 leaves attachment at 2 and is
    // read with selector 3 + 2 = 5; a source that is not bound ends at 0 and selector 3 in its own
    // framebuffer.
    for (int i = 0; i < bound.colorCount && i < kMaxColorTargets && attachment < 0; ++i)
    {
        const RenderSurfaceGLES* candidate = SurfaceGLES(bound.color[i].object);
        if (candidate == nullptr)
            continue;
        // Surfaces are matched by their GL storage, not by record address. The test against 0
        // matters: two surfaces without a texture both have ID 0 and would otherwise look the
        // same.
        const bool same = IsGLName(source.renderbuffer)
                              ? candidate->renderbuffer == source.renderbuffer
                              : source.textureID != 0 && candidate->textureID == source.textureID;
        if (same)
            attachment = i;
    }
    const GLuint readFrom = attachment >= 0 ? framebuffer.BoundName() : framebuffer.GetSurfaceFramebuffer(&source);
    attachment = std::max(attachment, 0);
    const GLuint draw = framebuffer.GetSurfaceFramebuffer(&destination);
    const GLuint previousRead = m_Layer.CurrentFramebuffer(1);
    if (m_Layer.Level() == 1 && source.samples > 1)
    {
        // ES 2.0 resolves the whole read framebuffer into the draw one.
        if (m_Layer.gl.glResolveMultisampleFramebufferAPPLE != nullptr)
        {
            m_Layer.BindFramebuffer(1, readFrom);
            m_Layer.BindFramebuffer(0, draw);
            m_Layer.gl.glResolveMultisampleFramebufferAPPLE();
        }
    }
    else if (caps.gles.hasFramebufferBlit)
        m_Layer.BlitWhole(readFrom, 3 + attachment, draw, destination.width, destination.height, 0);
    // The read side returns to what the caller had, the draw side to the framebuffer of the bound
    // targets, so drawing goes on where it was.
    m_Layer.BindFramebuffer(1, previousRead);
    m_Layer.BindFramebuffer(0, framebuffer.BoundName());
    framebuffer.ReapplyLoadActions();
}

// Copies the depth of the bound targets into a depth texture of the same
// format, for shaders that read the scene's depth while it stays bound.
void GfxDeviceGLES::ResolveDepthIntoTexture(RenderSurfaceHandle, RenderSurfaceHandle depth)
{
    RenderSurfaceGLES* to = SurfaceGLES(depth.object);
    FramebufferGLES& framebuffer = CurrentFramebuffer();
    framebuffer.Prepare();
    RenderSurfaceGLES* from = SurfaceGLES(framebuffer.Bound().depth.object);
    // Both sides must be depth surfaces, and they must differ, since a surface cannot be copied
    // onto itself.
    if (to == nullptr || from == nullptr || to == from || to->colorSurface || from->colorSurface)
        return;
    if (const TextureGLES* texture = FindTexture(to->textureID))
        ImmediateBarrierGLES(kBarrierFramebuffer, texture->writeSerial);
    const GLuint read = framebuffer.BoundName();
    const GLuint draw = framebuffer.GetSurfaceFramebuffer(to);
    const GLuint previousRead = m_Layer.CurrentFramebuffer(1);
    // Selector 1 takes the depth, where colour attachments start at 3. The size is the smaller one
    // in each direction: 1920x1080 into 1024x1024 uses 1024x1024.
    m_Layer.BlitWhole(read, 1, draw, std::min(from->width, to->width), std::min(from->height, to->height), 1);
    m_Layer.BindFramebuffer(1, previousRead);
    m_Layer.BindFramebuffer(0, framebuffer.BoundName());
}

namespace
{

// Whether the destination's channels are all in the source: a resolve may
// then write it directly.
bool CoversChannelsGLES(const FormatRowGLES& from, const FormatRowGLES& to)
{
    // A one-channel source does not cover a two-channel destination (1 < 2), but the reverse
    // holds. A destination with alpha needs a source with alpha, and a format whose channels
    // cannot be told counts as not covered.
    int fromChannels = 0, toChannels = 0;
    bool fromAlpha = false, toAlpha = false;
    return GetFormatChannelsGLES(from, &fromChannels, &fromAlpha) && GetFormatChannelsGLES(to, &toChannels, &toAlpha) &&
           fromChannels >= toChannels && (fromAlpha || !toAlpha);
}

} // namespace

// Copies a region of the first bound colour target to (0, 0) of the destination. A whole-surface
// grab that needs a resolve may resolve straight into the destination; otherwise the region is
// drawn by the blit program, or copied by CopyFromFramebufferGLES when no draw is possible.
void GfxDeviceGLES::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int x, int y, int width,
                                          int height)
{
    RenderSurfaceGLES* destination = SurfaceGLES(color.object);
    if (destination == nullptr || destination->backBuffer)
        return;
    FramebufferGLES& framebuffer = CurrentFramebuffer();
    framebuffer.Prepare();
    const TextureGLES* texture = FindTexture(destination->textureID);
    if (texture == nullptr || !IsGLName(texture->name))
        return;
    RenderSurfaceGLES* source = SurfaceGLES(framebuffer.Bound().color[0].object);
    if (source == nullptr)
        return;
    // Saved after Prepare, which may change the bindings, so that every later exit can restore the
    // prepared state.
    const GLuint previousRead = m_Layer.CurrentFramebuffer(1), previousDraw = m_Layer.CurrentFramebuffer(0);
    GLuint readFrom = framebuffer.BoundName();
    m_Layer.BindFramebuffer(1, readFrom);
    // The source's texture when it has one the blit program can sample: 2D,
    // drawn at level 0.
    TextureID sourceTexture = source->dimension == 2 && framebuffer.Bound().mipLevel == 0 ? source->textureID : 0;
    ResolvedCopyGLES temporary;
    TextureID temporaryTexture = 0;
    const int sourceRow = TemporaryResolveRowGLES(*source);
    if (NeedsResolveGLES(*source, destination))
    {
        // Image writes into the destination land before it is written.
        ImmediateBarrierGLES(kBarrierTextureFetch, texture->writeSerial);
        // A multisampled resolve converts no format on ES.
        const bool converts = GetGraphicsCaps().isDesktopGL || (!source->backBuffer && source->samples < 2);
        // ResolveIntoGLES takes no region, so only a grab of the full source qualifies. From a
        // 1280x720 source, a 640x720 grab takes the temporary copy below instead.
        if (x == 0 && y == 0 && width == source->width && height == source->height &&
            (sourceRow == destination->formatRow ||
             (converts && CoversChannelsGLES(m_Layer.FormatRow(sourceRow), m_Layer.FormatRow(destination->formatRow)))))
        {
            ResolveIntoGLES(*destination, *source);
            m_Layer.BindFramebuffer(1, previousRead);
            m_Layer.BindFramebuffer(0, previousDraw);
            return;
        }
        // The whole source is resolved even for a small region, so x and y mean the same place in
        // the copy as in the source.
        temporary = ResolveToTemporaryGLES(m_Layer, readFrom, sourceRow, source->width, source->height);
        readFrom = temporary.framebuffer;
        // The resolved copy is a texture the blit program draws from.
        temporaryTexture = CreateTextureID();
        // The blit program finds its source by texture ID, so the bare GL texture gets an ID and a
        // record for the length of this call.
        TextureGLES& record = TextureRecord(temporaryTexture);
        record.name = temporary.texture;
        record.row = sourceRow;
        record.width = source->width;
        record.height = source->height;
        record.levels = 1;
        sourceTexture = temporaryTexture;
    }
    const TextureBinding unit0{0, -1, destination->textureID};
    SetTextures(kShaderFragment, 1, &unit0);
    ImmediateBarrierGLES(kBarrierTextureUpdate, texture->writeSerial);
    const FormatRowGLES& from = m_Layer.FormatRow(sourceRow);
    const FormatRowGLES& to = m_Layer.FormatRow(destination->formatRow);
    const TextureGLES* sourceRecord = sourceTexture != 0 ? FindTexture(sourceTexture) : nullptr;
    BlitProgramGLES* blit = nullptr;
    // An integer format on either side cannot go through a sampled draw.
    if (sourceRecord != nullptr && IsGLName(sourceRecord->name) && ((from.flags | to.flags) & kGLFormatInteger) == 0)
        blit = framebuffer.GetBlitPrograms();
    // No blit program is set when the source has no texture to sample, as with a plain
    // renderbuffer or back buffer, or when a format is an integer one.
    if (blit != nullptr)
    {
        // The region drawn into (0, 0) of the destination.
        const GLuint into = framebuffer.GetSurfaceFramebuffer(destination);
        m_Layer.BindFramebuffer(0, into);
        m_Layer.BindFramebuffer(1, into);
        blit->BlitRegion(*this, source->width, source->height, sourceTexture, x, y, width, height, 0, 0, width, height);
        m_Layer.BindFramebuffer(0, previousDraw);
    }
    else
        CopyFromFramebufferGLES(readFrom, source, *destination, texture->name, x, y, width, height);
    m_Layer.BindFramebuffer(1, previousRead);
    m_Layer.BindFramebuffer(0, previousDraw);
    // The ID's record goes first, then DropTemporaryGLES deletes the GL texture, so no record is
    // left naming a deleted texture.
    if (temporaryTexture != 0)
        ForgetTextureRecord(temporaryTexture);
    DropTemporaryGLES(m_Layer, temporary);
}

// Copies a framebuffer region to (0, 0) of the destination texture by the cheapest way the two
// formats allow: glCopyTexSubImage2D, then a framebuffer blit, then reading the pixels back and
// uploading them.
void GfxDeviceGLES::CopyFromFramebufferGLES(GLuint readFrom, const RenderSurfaceGLES* source,
                                            RenderSurfaceGLES& destination, GLuint destinationTexture, int x, int y,
                                            int width, int height)
{
    const FormatRowGLES& from =
        m_Layer.FormatRow(source != nullptr && source->formatRow != 0 ? source->formatRow : kRGBA8RowGLES);
    const FormatRowGLES& to = m_Layer.FormatRow(destination.formatRow);
    int fromChannels = 0, toChannels = 0;
    bool fromAlpha = false, toAlpha = false;
    const bool signatures =
        GetFormatChannelsGLES(from, &fromChannels, &fromAlpha) && GetFormatChannelsGLES(to, &toChannels, &toAlpha);
    // The exclusive or is set when exactly one side is an integer format; two integer formats do
    // not count as a mismatch.
    const bool integerMismatch = ((from.flags ^ to.flags) & kGLFormatInteger) != 0;
    // Desktop GL copies between any two formats of one kind; ES copies
    // neither floats nor into channels the source lacks.
    const bool eitherFloat = ((from.flags | to.flags) & (kGLFormatFloat | kGLFormatHalf)) != 0;
    // On ES a one-channel source cannot fill a two-channel destination (1 < 2), nor a source
    // without alpha one that has it. Formats whose channels are unknown are treated as impossible
    // to copy.
    const bool esCannotCopy = !m_Layer.IsDesktopLevel() &&
                              (eitherFloat || !signatures || (fromChannels == 0 && !fromAlpha) ||
                               (toChannels == 0 && !toAlpha) || fromChannels < toChannels || (toAlpha && !fromAlpha));
    // Equal rows go straight to the copy below, float formats included, and so does a call without
    // a source surface.
    if (source != nullptr && source->formatRow != destination.formatRow && (integerMismatch || esCannotCopy))
    {
        // glCopyTexSubImage cannot make channels the source lacks: blit,
        // or where GL cannot, read the pixels and upload them.
        if (GetGraphicsCaps().gles.hasFramebufferBlit && !integerMismatch)
        {
            // Both rectangles have the same size, so the blit only moves the region and never
            // scales it.
            const int sourceRect[4] = {x, y, width, height};
            const int destinationRect[4] = {0, 0, width, height};
            m_Layer.Blit(readFrom, 3, CurrentFramebuffer().GetSurfaceFramebuffer(&destination), 0, sourceRect,
                         destinationRect, 0);
        }
        else
        {
            CopyThroughPixelsGLES(readFrom, destination, x, y, width, height);
        }
        return;
    }
    // glCopyTexSubImage2D reads the bound read framebuffer and writes the bound texture, so both
    // must be bound just before it.
    m_Layer.BindFramebuffer(1, readFrom);
    m_Layer.BindTexture(destinationTexture, 2);
    m_Layer.gl.glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
}

void GfxDeviceGLES::CopyThroughPixelsGLES(GLuint readFrom, const RenderSurfaceGLES& destination, int x, int y,
                                          int width, int height)
{
    const TextureGLES* texture = FindTexture(destination.textureID);
    if (texture == nullptr)
        return;
    ImmediateBarrierGLES(kBarrierPixelBuffer, texture->writeSerial);
    // The pixels are read and uploaded as four bytes each, so only an RGBA8 destination can take
    // them. Any other format is reported and the destination keeps its contents.
    if (destination.formatRow != kRGBA8RowGLES)
    {
        ReportDebugMessage(FormatString("Unsupported render texture format :%d", destination.formatRow).c_str(), 0, "",
                           0, 1, 0);
        return;
    }
    // What does not fit the destination is not copied.
    width = std::min(width, destination.width);
    height = std::min(height, destination.height);
    if (width <= 0 || height <= 0)
        return;
    // The cast makes the product a size_t, so it is not computed in int; 64x32 gives 8192 bytes.
    // Rows of four-byte pixels need no padding at GL's default pack alignment of 4.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    m_Layer.BindFramebuffer(1, readFrom);
    m_Layer.gl.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    m_Layer.UploadTextureSubRegion(texture->name, 2, kRGBA8RowGLES, 0, 0, 0, 0, width, height, 1,
                                   static_cast<GLsizei>(pixels.size()), pixels.data());
}

bool GfxDeviceGLES::ReadbackImage(const GfxReadbackImage& target, int x, int y, int width, int height, int destX,
                                  int destY)
{
    const int bytesPerPixel = ReadbackImageBytesPerPixelGLES(target.format);
    // The limits are written as subtractions so that destX + width cannot overflow: in an image
    // 100 wide, a region of 40 may start at 60 at most. All checks come before Prepare, so a
    // refused request leaves the GL state alone.
    if (bytesPerPixel == 0 || target.pixels == nullptr || width <= 0 || height <= 0 || destX < 0 || destY < 0 ||
        destX > target.width - width || destY > target.height - height ||
        target.rowBytes < target.width * bytesPerPixel)
        return false;
    FramebufferGLES& framebuffer = CurrentFramebuffer();
    framebuffer.Prepare();
    const RenderSurfaceGLES* source = SurfaceGLES(framebuffer.Bound().color[0].object);
    // A surface that failed (or was made without storage) holds no pixels.
    if (source != nullptr && !source->backBuffer && (source->flags & kSurfaceNoStorage))
        return false;
    const GLuint previousRead = m_Layer.CurrentFramebuffer(1);
    GLuint readFrom = framebuffer.BoundName();
    ResolvedCopyGLES temporary;
    // A multisampled framebuffer cannot be read by glReadPixels, so its pixels are taken from a
    // one-sample copy. The copy has the full size of the source, so x and y still apply.
    if (source != nullptr && NeedsResolveGLES(*source, nullptr))
    {
        temporary =
            ResolveToTemporaryGLES(m_Layer, readFrom, TemporaryResolveRowGLES(*source), source->width, source->height);
        readFrom = temporary.framebuffer;
    }
    m_Layer.BindFramebuffer(1, readFrom);
    const bool read = ReadPixelsIntoImageGLES(m_Layer, target, x, y, width, height, destX, destY);
    // The caller's read framebuffer is restored before the temporary is deleted; the other way
    // round, the deletion would find it bound and switch to 0 first.
    m_Layer.BindFramebuffer(1, previousRead);
    DropTemporaryGLES(m_Layer, temporary);
    return read;
}

bool GfxDeviceGLES::CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32)
{
    if (rgba32 == nullptr || width <= 0 || height <= 0)
        return false;
    // Describes the caller's memory as tightly packed rows: 640 pixels wide means 2560 bytes a
    // row. The buffer must hold width * height * 4 bytes, which cannot be checked here.
    const GfxReadbackImage image{width, height, width * 4, 4, rgba32};
    return ReadbackImage(image, x, y, width, height, 0, 0);
}
