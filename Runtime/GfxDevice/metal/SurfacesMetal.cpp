// Render surfaces of the Metal device (render textures and the back
// buffer), their copies and resolves, and reading pixels back. Read-back
// commits the frame so far and waits, as on the device; the Metal here keeps
// only the pixels the CPU and blit copies wrote, not what draws would have.
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/ReadbackPixelsMetal.h"
#include "Runtime/Textures/Formats/TextureFormat.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Gives the Metal format for an engine render texture format, or invalid for a number not listed,
// which makes surface creation fail. The sRGB flag matters only for the 8-bit formats 0, 20, 7 and
// 16; the others ignore it.
unsigned long RenderTextureFormatToMetal(int format, bool sRGB)
{
    switch (format)
    {
    case 0:
    case 20:
        return sRGB ? MTLPixelFormatBGRA8Unorm_sRGB : MTLPixelFormatBGRA8Unorm;
    case 2:
        return MTLPixelFormatRGBA16Float;
    case 4:
        return MTLPixelFormatB5G6R5Unorm;
    case 5:
        return MTLPixelFormatABGR4Unorm;
    case 6:
        return MTLPixelFormatA1BGR5Unorm;
    case 7:
        return sRGB ? MTLPixelFormatRGBA8Unorm_sRGB : MTLPixelFormatRGBA8Unorm;
    case 8:
        return MTLPixelFormatRGB10A2Unorm;
    case 9:
        return MTLPixelFormatRG11B10Float;
    case 11:
        return MTLPixelFormatRGBA32Float;
    case 12:
        return MTLPixelFormatRG32Float;
    case 13:
        return MTLPixelFormatRG16Float;
    case 14:
        return MTLPixelFormatR32Float;
    case 15:
        return MTLPixelFormatR16Float;
    case 16:
        return sRGB ? MTLPixelFormatR8Unorm_sRGB : MTLPixelFormatR8Unorm;
    case 17:
        return MTLPixelFormatRGBA32Uint;
    case 18:
        return MTLPixelFormatRG32Uint;
    case 19:
        return MTLPixelFormatR32Uint;
    default:
        return MTLPixelFormatInvalid;
    }
}

// The format pixels of a texture are read back in.
TextureFormat ReadbackFormatOf(unsigned long pixelFormat)
{
    // The sRGB variants share the format of the linear ones: the stored bytes are handed over
    // without any conversion of the curve.
    switch (pixelFormat)
    {
    case MTLPixelFormatRGBA8Unorm:
    case MTLPixelFormatRGBA8Unorm_sRGB:
        return kTexFormatRGBA32;
    case MTLPixelFormatRGBA16Float:
        return kTexFormatRGBAHalf;
    case MTLPixelFormatRGBA32Float:
        return kTexFormatRGBAFloat;
    case MTLPixelFormatBGRA8Unorm:
    case MTLPixelFormatBGRA8Unorm_sRGB:
        return kTexFormatBGRA32;
    default:
        // The pixels of other targets (one or two channels, packed 16-bit,
        // 10-bit, integer) read as BGRA would be meaningless: none.
        return kTexFormatNone;
    }
}

// The cast is unchecked and the pointer is dereferenced at once, so callers test for null first.
// Every surface passed in must have been allocated as a RenderSurfaceMetal.
RenderSurfaceMetal& AsMetal(RenderSurfaceBase* surface)
{
    return *static_cast<RenderSurfaceMetal*>(surface);
}
const RenderSurfaceMetal& AsMetal(const RenderSurfaceBase* surface)
{
    return *static_cast<const RenderSurfaceMetal*>(surface);
}

bool IsPlaceholder(const RenderSurfaceBase* surface)
{
    return (surface->flags & kSurfaceNoStorage) != 0;
}

// The main texture of a surface: a cube, else 2D or multisampled 2D by its
// samples (at most 4; a cube takes one), the full mip chain when it has
// mips.
MTLTextureDescriptor SurfaceTextureDescriptor(const RenderSurfaceBase& surface, unsigned long pixelFormat)
{
    // A sample count of 0 becomes 1 and 8 becomes 4, so the texture may have fewer samples than
    // the record says.
    const size_t samples = static_cast<size_t>(std::clamp(surface.samples, 1, 4));
    MTLTextureDescriptor descriptor = MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(
        pixelFormat, static_cast<size_t>(surface.width), static_cast<size_t>(surface.height),
        (surface.flags & kSurfaceHasMips) != 0);
    // Dimension 4 is the cube, and it wins over the sample count. With any other dimension, one
    // sample gives a plain 2D texture and two or more a multisampled one.
    descriptor.textureType = surface.dimension == 4 ? MTLTextureTypeCube
                             : samples == 1         ? MTLTextureType2D
                                                    : MTLTextureType2DMultisample;
    descriptor.sampleCount = descriptor.textureType == MTLTextureTypeCube ? 1 : samples;
    return descriptor;
}

// A surface refers to each texture through a heap-allocated shared_ptr, its holder, and a null
// holder means no texture. The caller gets its own strong reference, so the texture outlives a
// later change of the surface.
std::shared_ptr<MTLTexture> Held(std::shared_ptr<MTLTexture>* holder)
{
    return holder != nullptr ? *holder : std::shared_ptr<MTLTexture>();
}

// Replaces the texture in a holder and keeps the rule that a holder exists only while there is a
// texture: an empty texture deletes it, and the first real one allocates it. The surface owns the
// holder, so copying the bare pointer to another surface would lead to a double delete.
void Hold(std::shared_ptr<MTLTexture>*& holder, std::shared_ptr<MTLTexture> texture)
{
    if (!texture)
    {
        delete holder;
        holder = nullptr;
        return;
    }
    if (holder == nullptr)
        holder = new std::shared_ptr<MTLTexture>();
    *holder = std::move(texture);
}
} // namespace

std::shared_ptr<MTLTexture> GfxDeviceMetal::MainTexture(const RenderSurfaceBase* surface)
{
    return surface != nullptr ? Held(AsMetal(surface).mainTexture) : nullptr;
}

std::shared_ptr<MTLTexture> GfxDeviceMetal::SecondTexture(const RenderSurfaceBase* surface)
{
    return surface != nullptr ? Held(AsMetal(surface).secondTexture) : nullptr;
}

// Both slots are replaced together, so passing null drops what the slot had. The second slot holds
// the resolve texture of a colour surface and the stencil texture of a depth surface. The
// arguments are held by value, so textures taken from this same surface stay alive during the
// exchange.
void GfxDeviceMetal::SetSurfaceTextures(RenderSurfaceBase* surface, std::shared_ptr<MTLTexture> main,
                                        std::shared_ptr<MTLTexture> second)
{
    if (surface == nullptr)
        return;
    Hold(AsMetal(surface).mainTexture, std::move(main));
    Hold(AsMetal(surface).secondTexture, std::move(second));
}

// Has to run before the surface record is freed: the holders are raw pointers, and the textures
// behind them would otherwise never be released.
void GfxDeviceMetal::ReleaseSurfaceHolders(RenderSurfaceBase* surface)
{
    SetSurfaceTextures(surface, nullptr, nullptr);
}

// Checked before a descriptor is built, where the signed sizes are cast to size_t and a negative
// one would turn into a huge number.
bool GfxDeviceMetal::CheckSurfaceSize(const RenderSurfaceBase& surface) const
{
    if (IsValidRenderTextureSize(surface.width, surface.height))
        return true;
    ErrorString(FormatString("RenderTexture: cannot create a %dx%d render surface: the size must be 1 to %d",
                             surface.width, surface.height, GetGraphicsCaps().maxRenderTextureSize));
    return false;
}

void GfxDeviceMetal::RegisterSurfaceTexture(const RenderSurfaceBase& surface)
{
    // Shaders sample a render texture by its ID.
    if (surface.textureID == 0)
        return;
    TextureEntryMetal& entry = m_Textures[surface.textureID];
    // The entry is reset first, so sampling set earlier under this ID returns to its defaults.
    // ResolveColorSurface, in contrast, changes only the texture.
    entry = TextureEntryMetal();
    entry.texture = MainTexture(&surface);
}

// Makes the main texture and, for a multisampled surface, a single-sampled one to resolve into. A
// null or placeholder surface succeeds with nothing made. The surface is changed only after the
// main texture exists, so the failures before that leave its old textures in place.
bool GfxDeviceMetal::CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int format)
{
    if (surface == nullptr || IsPlaceholder(surface))
        return true;
    if (!CheckSurfaceSize(*surface))
        return false;
    const unsigned long pixelFormat = RenderTextureFormatToMetal(format, (surface->flags & kSurfaceSRGB) != 0);
    if (pixelFormat == MTLPixelFormatInvalid)
    {
        ErrorString(FormatString("RenderTexture: render texture format %d is not supported on Metal", format));
        return false;
    }
    const MTLTextureDescriptor descriptor = SurfaceTextureDescriptor(*surface, pixelFormat);
    std::shared_ptr<MTLTexture> main = m_Device->newTextureWithDescriptor(descriptor);
    if (!main)
        return false;
    std::shared_ptr<MTLTexture> resolve;
    // The test uses the descriptor's count rather than the surface's, so a cube, forced to one
    // sample, gets no resolve texture.
    if (descriptor.sampleCount > 1)
    {
        MTLTextureDescriptor single = descriptor;
        single.sampleCount = 1;
        single.textureType = MTLTextureType2D;
        resolve = m_Device->newTextureWithDescriptor(single);
    }
    SetSurfaceTextures(surface, main, resolve);
    RegisterSurfaceTexture(*surface);
    return true;
}

// Makes a 32-bit float depth texture for every depth format except 0, which means no depth and
// succeeds with nothing made. Format 2 adds a separate stencil texture.
bool GfxDeviceMetal::CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int depthFormat)
{
    if (surface == nullptr || IsPlaceholder(surface) || depthFormat == 0)
        return true;
    if (!CheckSurfaceSize(*surface))
        return false;
    MTLTextureDescriptor descriptor = SurfaceTextureDescriptor(*surface, MTLPixelFormatDepth32Float);
    // Depth gets a single level even when the surface is flagged as having mips.
    descriptor.mipmapLevelCount = 1;
    std::shared_ptr<MTLTexture> depth = m_Device->newTextureWithDescriptor(descriptor);
    if (!depth)
        return false;
    std::shared_ptr<MTLTexture> stencil;
    if (depthFormat == 2)
    {
        // Reusing the descriptor gives the stencil the same size, type and sample count as the
        // depth, as attachments of one pass need.
        descriptor.pixelFormat = MTLPixelFormatStencil8;
        stencil = m_Device->newTextureWithDescriptor(descriptor);
    }
    SetSurfaceTextures(surface, depth, stencil);
    RegisterSurfaceTexture(*surface);
    return true;
}

// Removes each reference the device has to the surface before its textures go: the active targets,
// then the entry under its texture ID, then the holders. The surface record itself is not freed
// here.
void GfxDeviceMetal::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    // The same surface may sit in several colour slots, so the loop does not stop at the first
    // match.
    for (int i = 0; i < kMaxColorTargets; ++i)
        if (m_Active.color[i].object == surface)
            m_Active.color[i] = RenderSurfaceHandle();
    if (m_Active.depth.object == surface)
        m_Active.depth = RenderSurfaceHandle();
    if (surface->textureID != 0)
        DeleteTexture(surface->textureID);
    ReleaseSurfaceHolders(surface);
}

// Makes the destination describe the same surface as the source and share its textures. The
// texture ID comes along with the other plain fields, so both surfaces then name the same texture
// entry.
void GfxDeviceMetal::CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source)
{
    if (destination == nullptr || source == nullptr || destination == source)
        return;
    // The head as plain data; the textures by strong reference.
    RenderSurfaceMetal& d = AsMetal(destination);
    // The destination's own holders are put aside and restored around the copy. Each surface must
    // keep holders of its own, because Hold deletes them.
    std::shared_ptr<MTLTexture>* mainHolder = d.mainTexture;
    std::shared_ptr<MTLTexture>* secondHolder = d.secondTexture;
    *static_cast<RenderSurfaceBase*>(destination) = *source;
    d.mainTexture = mainHolder;
    d.secondTexture = secondHolder;
    SetSurfaceTextures(destination, MainTexture(source), SecondTexture(source));
}

// No pixels are copied: the destination is pointed at the source's resolved texture, or at its
// main texture if it has no second one, and shares it from then on. The local reference keeps that
// texture alive even if both handles name the same surface.
void GfxDeviceMetal::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    if (!source.IsValid() || !destination.IsValid())
        return;
    // The resolve itself happened at the end of the source's pass.
    std::shared_ptr<MTLTexture> resolved = SecondTexture(source.object);
    if (!resolved)
        resolved = MainTexture(source.object);
    SetSurfaceTextures(destination.object, resolved, nullptr);
    if (destination.object->textureID != 0 && resolved)
    {
        // Only the texture of the entry changes, so the sampling set for the destination stays.
        TextureEntryMetal& entry = m_Textures[destination.object->textureID];
        entry.texture = resolved;
    }
}

void GfxDeviceMetal::DiscardContents(RenderSurfaceHandle& surface)
{
    // The load action is the engine's own value, not Metal's enumeration: 2 lets the contents go,
    // while 0 keeps them.
    if (surface.object != nullptr)
        surface.object->loadAction = 2;
}

void GfxDeviceMetal::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    if (surface == nullptr || name == nullptr || IsPlaceholder(surface))
        return;
    if (std::shared_ptr<MTLTexture> main = MainTexture(surface))
        main->setLabel(name);
    if (std::shared_ptr<MTLTexture> second = SecondTexture(surface))
        second->setLabel(name);
}

// ---- read-back and copies ----

void GfxDeviceMetal::ResetLoadActionsForReadback()
{
    // The next pass keeps what was drawn.
    if (m_Active.color[0].object != nullptr)
        m_Active.color[0].object->loadAction = 0;
    if (m_Active.depth.object != nullptr)
        m_Active.depth.object->loadAction = 0;
    // The active target state has its own copy of the load actions, so it is reset together with
    // the surfaces. A clear left in either could wipe the earlier draws when the interrupted pass
    // is started again.
    m_Active.colorLoadAction[0] = 0;
    m_Active.depthLoadAction = 0;
}

// Reads a rectangle into tightly packed rows, the texture's top row first, and reports their
// format. In a surface 100 high, y = 10 with height 20 starts at texture row 100 - 10 - 20 = 70.
// The command buffer is committed even when the call then fails, so every caller has to get a new
// one afterwards.
bool GfxDeviceMetal::ReadbackSurface(const RenderSurfaceBase* surface, int x, int y, int width, int height,
                                     std::vector<uint8_t>& pixels, int& format)
{
    ResetLoadActionsForReadback();
    // Metal does not allow a command buffer to be committed while an encoder on it is still open.
    EndEncoder();
    std::shared_ptr<MTLTexture> source = SecondTexture(surface);
    // A multisampled colour surface is read from its resolve texture. The second texture of a
    // depth surface is its stencil, so there the main one is used. A null surface leaves the
    // source empty and is reported below, before any of its fields are read.
    if (!source || !surface->colorSurface)
        source = MainTexture(surface);
    if (m_CommandBuffer)
    {
        // The wait makes the GPU's work on the texture finish before the CPU reads it.
        m_CommandBuffer->commit();
        m_CommandBuffer->waitUntilCompleted();
    }
    if (!source || x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > surface->width ||
        y + height > surface->height)
    {
        ErrorString("Metal: read-back of a region outside the surface, or of a surface without a texture");
        return false;
    }
    // y counts from the bottom of the surface.
    const MTLRegion region =
        MTLRegionMake3D(size_t(x), size_t(surface->height - y - height), 0, size_t(width), size_t(height), 1);
    // Rows as wide as the texture's own pixels: a half or float target
    // takes 8 or 16 bytes a pixel.
    format = ReadbackFormatOf(source->pixelFormat());
    if (format == kTexFormatNone)
    {
        ErrorString(
            FormatString("Metal: pixels cannot be read back from a surface of pixel format %lu", source->pixelFormat())
                .c_str());
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(GetRowBytesFromWidthAndFormat(width, TextureFormat(format)));
    pixels.assign(rowBytes * static_cast<size_t>(height), 0);
    std::shared_ptr<NSError> error = source->getBytes(pixels.data(), rowBytes, region, 0);
    if (error)
    {
        ErrorString(
            ("Metal: reading pixels back failed: " + error->localizedDescription + ". " + error->localizedFailureReason)
                .c_str());
        return false;
    }
    return true;
}

namespace
{
// The texture's rows run from the top, an image's from the bottom: the last
// row read is the image's first.
bool CopyRowsFlipped(const std::vector<uint8_t>& pixels, int format, int width, int height, uint8_t* destination,
                     size_t destinationRowBytes, int destinationFormat)
{
    const size_t rowBytes = static_cast<size_t>(GetRowBytesFromWidthAndFormat(width, TextureFormat(format)));
    // With three rows, image row 0 comes from read row 2 and image row 2 from read row 0. A failed
    // conversion stops the loop and leaves the rows before it written.
    for (int row = 0; row < height; ++row)
        if (!ConvertReadbackPixelsMetal(pixels.data() + size_t(height - 1 - row) * rowBytes, format,
                                        destination + size_t(row) * destinationRowBytes, destinationFormat, width))
            return false;
    return true;
}
}

// The buffer must have room for width * height * 4 bytes, as the rows are written without gaps,
// bottom row first.
bool GfxDeviceMetal::CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32)
{
    std::vector<uint8_t> pixels;
    int format = 0;
    const bool read = rgba32 != nullptr && ReadbackSurface(backBufferColor, x, y, width, height, pixels, format) &&
                      CopyRowsFlipped(pixels, format, width, height, rgba32, size_t(width) * 4, kTexFormatRGBA32);
    // Runs after a failure too, because ReadbackSurface commits the command buffer before it
    // checks the rectangle.
    NewCommandBufferAfterReadback();
    return read;
}

// Reads from the first active colour target into a rectangle of the caller's image, converting to
// the image's format. If the rectangle does not fit or there is no target, nothing is read and the
// image stays untouched.
bool GfxDeviceMetal::ReadbackImage(const GfxReadbackImage& image, int x, int y, int width, int height, int destinationX,
                                   int destinationY)
{
    const RenderSurfaceBase* target = m_Active.color[0].object;
    const int pixelBytes = ReadbackPixelBytesMetal(image.format);
    // The rectangle must lie inside the destination image.
    const bool fits = image.pixels != nullptr && pixelBytes > 0 && destinationX >= 0 && destinationY >= 0 &&
                      width > 0 && height > 0 && destinationX + width <= image.width &&
                      destinationY + height <= image.height && image.rowBytes >= image.width * pixelBytes;
    std::vector<uint8_t> pixels;
    int format = 0;
    bool read = fits && target != nullptr && ReadbackSurface(target, x, y, width, height, pixels, format);
    if (read)
    {
        // Skips whole rows, then the pixels left of the rectangle. For RGBA32 with 256 bytes a
        // row, destination (3, 2) starts at 2 * 256 + 3 * 4 = 524.
        uint8_t* first = image.pixels + size_t(image.rowBytes) * size_t(destinationY) +
                         size_t(CalculateImageSize(destinationX, 1, TextureFormat(image.format)));
        read = CopyRowsFlipped(pixels, format, width, height, first, size_t(image.rowBytes), image.format);
    }
    NewCommandBufferAfterReadback();
    return read;
}

// Copies part of the current colour target into another texture in the middle of a pass. It works
// only while the pass is open, and it interrupts that pass: the encoder is gone afterwards and
// later draws need a new one. The depth handle is not used.
void GfxDeviceMetal::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int x, int y, int width,
                                           int height)
{
    if (!m_Encoder || m_PassState != PassState::Open || !color.IsValid())
        return;
    const RenderSurfaceBase* target = m_Active.color[0].object;
    // The resolve texture is preferred, as for a read-back. Without an active target both lookups
    // give null and the call returns below.
    std::shared_ptr<MTLTexture> source = SecondTexture(target);
    if (!source)
        source = MainTexture(target);
    std::shared_ptr<MTLTexture> destination = MainTexture(color.object);
    ResetLoadActionsForReadback();
    if (!source || !destination)
        return;
    if (source->pixelFormat() == destination->pixelFormat())
    {
        // Only one encoder can be open on a command buffer, so the render encoder has to end
        // before the blit encoder is asked for.
        m_Encoder->endEncoding();
        m_Encoder.reset();
        // The region is clipped to both textures.
        const int w = std::min({width, int(source->width()) - x, int(destination->width())});
        const int h = std::min({height, int(source->height()) - y, int(destination->height())});
        // The clipped size can be zero or negative when the origin lies beyond the source, and
        // then nothing is copied. With a source 100 wide, x = 80, width 50 and a destination 64
        // wide, w is min(50, 20, 64) = 20.
        if (m_CommandBuffer && x >= 0 && y >= 0 && w > 0 && h > 0)
            if (std::shared_ptr<MTLBlitCommandEncoder> blit = m_CommandBuffer->blitCommandEncoder())
            {
                blit->copyFromTexture(source, 0, 0, MTLOrigin{size_t(x), size_t(y), 0},
                                      MTLSize{size_t(w), size_t(h), 1}, destination, 0, 0, MTLOrigin{});
                blit->endEncoding();
            }
    }
    else
    {
        // Different formats go through the CPU: read back, convert, and
        // replace the destination's top-left corner. The pixels are written
        // in the destination's own format (RGBA half for the usual HDR
        // target) rather than always as halves, so an 8-bit or float
        // destination gets bytes of its own size; the region is clipped to
        // the destination.
        const int w = std::min(width, int(destination->width()));
        const int h = std::min(height, int(destination->height()));
        const int format = ReadbackFormatOf(destination->pixelFormat());
        // replaceRegion takes the bytes as they are, so the converted pixel must be exactly as
        // large as the destination's texel.
        const bool convertible = destination->keptTexelBytes() == size_t(ReadbackPixelBytesMetal(format));
        std::vector<uint8_t> pixels;
        int readFormat = 0;
        // The conversion test comes after the read-back, which commits the draws so far. A
        // destination that cannot be converted to therefore misses the grab but does not cost the
        // frame those draws.
        if (w > 0 && h > 0 && ReadbackSurface(target, x, y, w, h, pixels, readFormat) && convertible)
        {
            const size_t rowBytes = size_t(w) * size_t(ReadbackPixelBytesMetal(format));
            const size_t readRowBytes =
                static_cast<size_t>(GetRowBytesFromWidthAndFormat(w, TextureFormat(readFormat)));
            std::vector<uint8_t> converted(rowBytes * size_t(h));
            bool done = true;
            // Source and destination are both textures with the top row first, so the rows keep
            // their order, unlike in CopyRowsFlipped.
            for (int row = 0; row < h && done; ++row)
                done = ConvertReadbackPixelsMetal(pixels.data() + size_t(row) * readRowBytes, readFormat,
                                                  converted.data() + size_t(row) * rowBytes, format, w);
            // The destination is written only when all rows were converted, so it never receives a
            // partly converted image.
            if (done)
                destination->replaceRegion(MTLRegionMake3D(0, 0, 0, size_t(w), size_t(h), 1), 0, 0, converted.data(),
                                           rowBytes, rowBytes * size_t(h));
        }
        // A committed command buffer takes no more encoders, so it is dropped and a fresh one made
        // for the rest of the frame.
        m_CommandBuffer.reset();
        EnsureCommandBuffer();
    }
    // A new Metal encoder starts with nothing bound. The pass goes back to pending and the
    // remembered state is invalidated, so that later draws do not rely on bindings of the ended
    // encoder.
    m_PassState = PassState::Pending;
    InvalidateState();
}
