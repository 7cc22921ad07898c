/*
 * Keeps the engine's render surfaces over Metal textures, together with the command queue, the
 * open command buffer and the bound target pair. A surface counts as Metal exactly when its
 * address is a key in the shared map, which is how callers choose between this path and the GL
 * one. Drawing for a present is encoded into the current command buffer and reaches the GPU only
 * once KovexCommitMetalCommandBuffer runs. The state has no lock, so its users must stay on one
 * thread.
 */
#include "Runtime/Platform/iOS/RenderSurfacesMetal.h"

#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Shaders/ShaderTexture.h"
#include "Runtime/Textures/LowerResBlitTexture.h"
#include "platform/metal/Metal.h"

#include <unordered_map>

namespace
{
// The engine is handed the address of the surface inside this record. Records live on the heap
// behind a unique_ptr, so that address holds while the map grows and until the surface is
// destroyed.
struct MetalSurfaceRecord
{
    RenderSurfaceBase surface{};
    KovexMetalSurfaceTextures textures;
};

struct MetalFrameState
{
    // Keyed by the surface the engine was handed.
    std::unordered_map<const RenderSurfaceBase*, std::unique_ptr<MetalSurfaceRecord>> surfaces;
    std::shared_ptr<MTLCommandQueue> queue;
    // Opened on first request and kept until it is committed or the queue is replaced.
    std::shared_ptr<MTLCommandBuffer> buffer;
    // The bound pair is not owned; DestroyMetalRenderSurface clears whichever pointer refers to
    // the surface going away.
    RenderSurfaceBase* boundColor = nullptr;
    RenderSurfaceBase* boundDepth = nullptr;
};

MetalFrameState& MetalState()
{
    static MetalFrameState state;
    return state;
}

// Compares addresses without reading through the pointer, so a GL surface can be asked about too
// and gives null.
MetalSurfaceRecord* FindMetalRecord(const RenderSurfaceBase* surface)
{
    auto& surfaces = MetalState().surfaces;
    const auto found = surfaces.find(surface);
    return found == surfaces.end() ? nullptr : found->second.get();
}

// A surface that is not a Metal one is left alone: it belongs to another
// device.
MetalSurfaceRecord* MetalRecordFor(RenderSurfaceBase* surface)
{
    if (surface != nullptr)
        return FindMetalRecord(surface);
    auto record = std::make_unique<MetalSurfaceRecord>();
    // The raw pointer is taken first, since the record is moved into the map in the same call that
    // needs its address as the key.
    MetalSurfaceRecord* made = record.get();
    MetalState().surfaces.emplace(&made->surface, std::move(record));
    return made;
}

void ResetMetalSurface(MetalSurfaceRecord& record, bool color, const KovexSurfaceDescriptor& descriptor, int samples)
{
    RenderSurfaceBase& surface = record.surface;
    // Everything from an earlier wrap is cleared while the address stays the same, so holders of
    // the pointer see the new size and kind.
    surface = RenderSurfaceBase{};
    surface.width = descriptor.width;
    surface.height = descriptor.height;
    surface.samples = samples;
    surface.depth = 1;
    surface.dimension = kTexDim2D;
    surface.colorSurface = color;
}
} // namespace

RenderSurfaceBase* KovexWrapMTLTexture(RenderSurfaceBase* surface, bool color, std::shared_ptr<MTLTexture> texture,
                                       const KovexSurfaceDescriptor& descriptor)
{
    MetalSurfaceRecord* record = MetalRecordFor(surface);
    if (record == nullptr)
        return surface;
    // A sample count below 2 becomes 1: a descriptor with 0 gives 1, one with 4 keeps 4.
    ResetMetalSurface(*record, color, descriptor, descriptor.samples > 1 ? descriptor.samples : 1);
    record->textures = KovexMetalSurfaceTextures{std::move(texture), nullptr, nullptr};
    return &record->surface;
}

namespace
{
// A colour surface keeps its resolve texture beside it, a depth surface its
// stencil texture.
RenderSurfaceBase* WrapMetalPair(RenderSurfaceBase* surface, bool color, std::shared_ptr<MTLTexture> texture,
                                 std::shared_ptr<MTLTexture> companion, const KovexSurfaceDescriptor& descriptor)
{
    RenderSurfaceBase* wrapped = KovexWrapMTLTexture(surface, color, std::move(texture), descriptor);
    // The companion is set after the wrap, because wrapping replaces all three textures and would
    // clear it. A surface that is not Metal has no record, and comes back untouched.
    if (MetalSurfaceRecord* record = FindMetalRecord(wrapped))
        (color ? record->textures.resolve : record->textures.stencil) = std::move(companion);
    return wrapped;
}
} // namespace

RenderSurfaceBase* KovexWrapMTLColorTexture(RenderSurfaceBase* surface, std::shared_ptr<MTLTexture> texture,
                                            std::shared_ptr<MTLTexture> resolve,
                                            const KovexSurfaceDescriptor& descriptor)
{
    return WrapMetalPair(surface, true, std::move(texture), std::move(resolve), descriptor);
}

RenderSurfaceBase* KovexWrapMTLDepthTexture(RenderSurfaceBase* surface, std::shared_ptr<MTLTexture> depth,
                                            std::shared_ptr<MTLTexture> stencil,
                                            const KovexSurfaceDescriptor& descriptor)
{
    return WrapMetalPair(surface, false, std::move(depth), std::move(stencil), descriptor);
}

RenderSurfaceBase* KovexCreateEmptyRenderSurfaceMTL(RenderSurfaceBase* surface, bool color,
                                                    const KovexSurfaceDescriptor& descriptor)
{
    MetalSurfaceRecord* record = MetalRecordFor(surface);
    if (record == nullptr)
        return surface;
    // An empty surface has one sample whatever the descriptor says, and no textures behind it.
    ResetMetalSurface(*record, color, descriptor, 1);
    record->textures = KovexMetalSurfaceTextures{};
    return &record->surface;
}

bool KovexIsMetalRenderSurface(const RenderSurfaceBase* surface)
{
    return surface != nullptr && FindMetalRecord(surface) != nullptr;
}

// The result shares ownership of the textures, so they outlive the surface for as long as the
// caller holds it. Null and non-Metal surfaces give an empty set.
KovexMetalSurfaceTextures KovexGetMetalSurfaceTextures(const RenderSurfaceBase* surface)
{
    const MetalSurfaceRecord* record = surface != nullptr ? FindMetalRecord(surface) : nullptr;
    return record != nullptr ? record->textures : KovexMetalSurfaceTextures{};
}

void DestroyMetalRenderSurface(RenderSurfaceBase* surface)
{
    MetalFrameState& state = MetalState();
    // Both bindings are cleared before the erase frees the record they would point into.
    if (state.boundColor == surface)
        state.boundColor = nullptr;
    if (state.boundDepth == surface)
        state.boundDepth = nullptr;
    state.surfaces.erase(surface);
}

void KovexSetMetalCommandQueue(std::shared_ptr<MTLCommandQueue> queue)
{
    MetalFrameState& state = MetalState();
    state.queue = std::move(queue);
    // A buffer belongs to the queue that made it, so the open one is dropped uncommitted; work
    // encoded in it has to be committed before the queue is changed.
    state.buffer.reset();
}

// Callers share one buffer until the next commit, so their work goes out together. Without a queue
// the result is null.
std::shared_ptr<MTLCommandBuffer> KovexCurrentMetalCommandBuffer()
{
    MetalFrameState& state = MetalState();
    if (!state.buffer && state.queue)
        state.buffer = state.queue->commandBuffer();
    return state.buffer;
}

void KovexCommitMetalCommandBuffer()
{
    MetalFrameState& state = MetalState();
    if (state.buffer)
        state.buffer->commit();
    // A committed command buffer accepts no more encoding, so the next request must open a new
    // one.
    state.buffer.reset();
}

void BindMetalRenderTargets(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    MetalFrameState& state = MetalState();
    state.boundColor = color;
    state.boundDepth = depth;
}

void GetBoundMetalRenderTargets(RenderSurfaceBase*& color, RenderSurfaceBase*& depth)
{
    color = MetalState().boundColor;
    depth = MetalState().boundDepth;
}

void PreparePresentMetal(RenderSurfaceBase* rendered, RenderSurfaceBase* systemColor, RenderSurfaceBase* systemDepth)
{
    const KovexMetalSurfaceTextures source = KovexGetMetalSurfaceTextures(rendered);
    // With multisampling the resolve texture holds the finished single-sample image, so it is
    // preferred when present.
    const std::shared_ptr<MTLTexture>& image = source.resolve ? source.resolve : source.texture;
    // The Metal image is upside down against the GL one the blit texture
    // describes.
    ScreenManager* screens = GetScreenManagerPtr();
    if (auto* blit =
            screens != nullptr ? dynamic_cast<LowerResBlitTexture*>(screens->GetLowerResBlitTexture()) : nullptr)
        blit->SetSurfaceSize(rendered->width, rendered->height, true);
    // The system pair stays bound after the present.
    BindMetalRenderTargets(systemColor, systemDepth);
    const std::shared_ptr<MTLTexture> target = KovexGetMetalSurfaceTextures(systemColor).texture;
    if (std::shared_ptr<MTLCommandBuffer> buffer = KovexCurrentMetalCommandBuffer())
        buffer->drawTexture(image, target);
}
