/*
 * Works out which of a display's buffers must be rebuilt when its rendering values or drawable
 * size change, and brings the surface record up to date. All comparisons are made before the first
 * store, since afterwards old and new would be equal. RecreateSurfaceGLES runs the set-up steps
 * that the answer names.
 */
#include "Classes/KovexDisplaySurface.h"

SurfaceRebuildSteps StoreSurfaceParams(KovexDisplaySurfaceBase& surface, const RenderingSurfaceParams& params,
                                       std::uint32_t drawableW, std::uint32_t drawableH, bool hasSystemBuffer,
                                       bool supportsMSAA)
{
    const bool sizeChanged = drawableW != surface.systemW || drawableH != surface.systemH;
    // A render size of 0 or less means "follow the drawable", so it counts as a change only if the
    // target differed from the system size. With target 960 on system 1920, a renderW of 0 gives a
    // change; with both at 1920 it gives none.
    const bool targetChanged = (params.renderW > 0 && static_cast<std::uint32_t>(params.renderW) != surface.targetW) ||
                               (params.renderH > 0 && static_cast<std::uint32_t>(params.renderH) != surface.targetH) ||
                               (params.renderW <= 0 && surface.targetW != surface.systemW) ||
                               (params.renderH <= 0 && surface.targetH != surface.systemH);
    // Without multisampling support the stored count stays 0, so a requested count of 4 must not
    // be seen as a change on every call.
    const bool samplesChanged = supportsMSAA && surface.msaaSamples != params.msaaSampleCount;
    const bool cacheChanged = surface.useCVTextureCache != params.useCVTextureCache;
    const bool depthChanged = surface.disableDepthAndStencil != params.disableDepthAndStencil;

    surface.disableDepthAndStencil = params.disableDepthAndStencil;
    surface.systemW = drawableW;
    surface.systemH = drawableH;
    surface.targetW = params.renderW > 0 ? static_cast<std::uint32_t>(params.renderW) : surface.systemW;
    surface.targetH = params.renderH > 0 ? static_cast<std::uint32_t>(params.renderH) : surface.systemH;
    surface.msaaSamples = supportsMSAA ? params.msaaSampleCount : 0;
    surface.useCVTextureCache = params.useCVTextureCache;
    surface.srgb = params.srgb;

    SurfaceRebuildSteps steps;
    steps.systemColor = sizeChanged || !hasSystemBuffer;
    steps.target = samplesChanged || cacheChanged || sizeChanged || targetChanged;
    steps.depth = samplesChanged || depthChanged || sizeChanged || targetChanged;
    steps.engineSurfaces = steps.systemColor || samplesChanged || cacheChanged || sizeChanged || targetChanged;
    return steps;
}
