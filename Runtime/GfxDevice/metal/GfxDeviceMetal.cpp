// The Metal device itself: creation and the capability record, the frame
// flow with the shell (the frame's command buffer from the main display's
// queue, its completion reporting the finished frame), matrices and the
// render-state setters, and program bookkeeping.
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/metal/GpuProgramsMetal.h"
#include "platform/system/SystemInfo.h"

#include <cstring>

ShellHooksMetal& GetShellHooksMetal()
{
    static ShellHooksMetal hooks;
    return hooks;
}

namespace
{
// The built-in matrices the device writes besides the projection.
constexpr int kViewMatrix = 0;
constexpr int kViewProjectionMatrix = 2;

GfxDeviceMetal* RealDeviceMetal()
{
    return dynamic_cast<GfxDeviceMetal*>(GetRealGfxDevice());
}

Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f result = a;
    result *= b;
    return result;
}

// A quarter of the next power of two at or above the physical memory.
float EstimateVideoMemoryMB(int physicalMB)
{
    int power = 1;
    while (power < physicalMB && power < (1 << 30))
        power <<= 1;
    return static_cast<float>(power / 4);
}

void InitGraphicsCapsMetal(const MTLDevice& device)
{
    ConsolePrint("Initializing Metal device caps\n");
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.rendererString = device.name();
    caps.vendorString = "Apple";
    caps.driverVersionString = "Metal";
    caps.fixedVersionString = "Metal";
    caps.driverVersionDetail = "Metal";
    caps.shaderCaps = 30;
    caps.alwaysAvailableChannels = 134;
    const ShellHooksMetal& hooks = GetShellHooksMetal();
    caps.videoMemoryMB = EstimateVideoMemoryMB(hooks.physicalMemoryMB != nullptr ? hooks.physicalMemoryMB()
                                                                                 : systeminfo::GetPhysicalMemoryMB());
    caps.maxTextureSize = caps.maxCubeMapSize = caps.maxRenderTextureSize = 4096;
    caps.maxAnisoLevel = 16;
    caps.maxTexUnits = caps.maxTexImageUnits = caps.maxTexImageUnitsCombined = 16;
    caps.hasAnisoFilter = true;
    caps.maxMRTs = 4;
    caps.hasMultiSample = true;
    caps.hasMipMaxLevel = true;
    caps.npot = caps.npotRT = 2;
    caps.has3DTextures = true;
    caps.hasDepthTextures = caps.hasDepthCubeTextures = caps.hasFullDepthSupport = caps.hasShadowSamplers = true;
    caps.hasHalfVertexFormat = true;
    caps.hasBlendMinMax = true;
    caps.hasTimerQuery = caps.hasTransformFeedback = false;
    caps.isGLES = caps.isES2 = false;
    caps.hasRenderToTexture = caps.hasTwoSidedStencil = caps.hasInstancing = true;
    caps.hasLinearRendering = true;
    caps.useAlternativeVertexInputs = true;
    caps.hasClearForAnyViewport = false;
    for (int format : {14, 15, 16, 17, 18, 19, 20, 30, 31, 32, 33, 41, 42, 43, 44, 45, 46, 47})
        caps.supportsTextureFormat[format] = true;
    caps.supportsTextureFormat[9] = false;
    for (int format : {0, 1, 2, 3, 4, 5, 6, 8, 11, 12, 13, 14, 15, 16, 17, 18, 19})
        caps.supportsRenderTextureFormat[format] = true;
}

int ShellValue(int (*hook)(), int fallback)
{
    return hook != nullptr ? hook() : fallback;
}
} // namespace

GfxDevice* CreateGfxDeviceMetal()
{
    const ShellHooksMetal& hooks = GetShellHooksMetal();
    if (hooks.initMainDisplayRendering != nullptr)
        hooks.initMainDisplayRendering();
    ConsolePrint("Init: screen size %ux%u\n", static_cast<unsigned>(ShellValue(hooks.screenWidth, 0)),
                 static_cast<unsigned>(ShellValue(hooks.screenHeight, 0)));
    std::shared_ptr<MTLDevice> device = hooks.metalDevice != nullptr ? hooks.metalDevice() : nullptr;
    if (!device)
        return nullptr;
    InitGraphicsCapsMetal(*device);
    RegisterGpuProgramFactoryMetal();
    return KOVEX_NEW(GfxDeviceMetal, MemLabel::GfxDevice)(std::move(device));
}

GfxDeviceMetal::GfxDeviceMetal(std::shared_ptr<MTLDevice> device) : device_(std::move(device))
{
    ring_.Attach(device_.get(), &frameCounter_, &completedFrame_);
    // The two back-buffer records the shell's surfaces are copied into.
    backBufferColor = AllocRenderSurface(true);
    backBufferDepth = AllocRenderSurface(false);
    for (RenderSurfaceBase* surface : {backBufferColor, backBufferDepth})
    {
        surface->dimension = 2;
        surface->backBuffer = true;
    }
    active_.color[0] = RenderSurfaceHandle(backBufferColor);
    active_.depth = RenderSurfaceHandle(backBufferDepth);
    active_.colorCount = 1;
    active_.cubeFace = -1;
    ring_.Rotate();
    InvalidateState();
    ResetFrameStats();
    renderer = kGfxRendererMetal;
    isThreadable = true;
    globalDepthBiasFactor = globalDepthBiasUnits = 0;
    userBackfaceMode = false;
    const float ones[4] = {1, 1, 1, 1};
    defaultChannelBuffer_ = device_->newBufferWithBytes(ones, sizeof(ones), 0);
}

GfxDeviceMetal::~GfxDeviceMetal()
{
    EndEncoder();
    ReleaseDynamicVBO();
    declarations_.Clear();
    ring_.Clear();
    samplers_.clear();
    ReleaseSurfaceHolders(backBufferColor);
    ReleaseSurfaceHolders(backBufferDepth);
    DestroyDeviceOwnedResources();
    backBufferColor = backBufferDepth = nullptr;
}

void GfxDeviceMetal::InvalidateState()
{
    GfxDevice::InvalidateState();
    rasterDirty_ = depthStencilDirty_ = texturesDirty_ = true;
    for (int i = 0; i < 4; ++i)
    {
        boundVertexBuffers_[i].reset();
        boundVertexOffsets_[i] = -1;
    }
    currentPipeline_.reset();
    pipelineBound_ = false;
    stencilReference_ = -1;
}

void GfxDeviceMetal::SetFlipProjection(bool flip)
{
    if (flip == invertProjectionMatrix)
        return;
    GfxDevice::SetFlipProjection(flip);
    matrixDirty_ |= 4;
    rasterDirty_ = depthStencilDirty_ = true;
}

// ---- render state ----

void GfxDeviceMetal::SetRasterState(const DeviceRasterState* state)
{
    if (state != raster_)
        rasterDirty_ = true;
    raster_ = state;
}

void GfxDeviceMetal::SetDepthState(const DeviceDepthState* state)
{
    if (state != depth_)
        depthStencilDirty_ = true;
    depth_ = state;
}

void GfxDeviceMetal::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    if (state != stencil_ || stencilRef != stencilReference_)
        depthStencilDirty_ = true;
    stencil_ = state;
    stencilReference_ = stencilRef;
    this->stencilRef = stencilRef;
}

void GfxDeviceMetal::SetStencilRef(int ref)
{
    if (ref != stencilReference_)
        depthStencilDirty_ = true;
    stencilReference_ = ref;
    stencilRef = ref;
}

void GfxDeviceMetal::SetUserBackfaceMode(bool enable)
{
    if (enable != userBackfaceMode)
        rasterDirty_ = true;
    userBackfaceMode = enable;
}

void GfxDeviceMetal::SetForceCullMode(int cullMode)
{
    if (cullMode != forceCullMode)
        rasterDirty_ = true;
    forceCullMode = cullMode;
}

void GfxDeviceMetal::SetWireframe(bool wire)
{
    if (wire != wireframe_)
        rasterDirty_ = true;
    wireframe_ = wire;
}

void GfxDeviceMetal::SetNegativeScaleFaceFlip(bool enable)
{
    if (enable != negativeScaleFlip_)
        rasterDirty_ = true;
    negativeScaleFlip_ = enable;
}

void GfxDeviceMetal::SetGlobalDepthBias(float factor, float units)
{
    GfxDevice::SetGlobalDepthBias(factor, units);
    rasterDirty_ = true;
}

// ---- matrices ----

void GfxDeviceMetal::SetWorldMatrix(const Matrix4x4f& matrix)
{
    world_ = matrix;
    matrixDirty_ |= 1;
}

void GfxDeviceMetal::SetViewMatrix(const Matrix4x4f& matrix)
{
    matrixDirty_ |= 3;
    builtinParams.matrices[kViewMatrix] = matrix;
    builtinParams.matrices[kViewProjectionMatrix] = Multiply(deviceProjection_, matrix);
    world_.SetIdentity();
}

void GfxDeviceMetal::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    projection_ = matrix;
    deviceProjection_ = matrix;
    CalculateDeviceProjectionMatrix(deviceProjection_, false, invertProjectionMatrix);
    builtinParams.matrices[kBuiltinMatrixProjection] = deviceProjection_;
    matrixDirty_ |= 4;
}

const Matrix4x4f& GfxDeviceMetal::GetWorldViewMatrix() const
{
    if (matrixDirty_ & 3)
    {
        worldView_ = Multiply(builtinParams.matrices[kViewMatrix], world_);
        matrixDirty_ &= ~3u;
    }
    return worldView_;
}

const Matrix4x4f& GfxDeviceMetal::GetViewMatrix() const
{
    return builtinParams.matrices[kViewMatrix];
}

const Matrix4x4f& GfxDeviceMetal::GetDeviceProjectionMatrix() const
{
    return deviceProjection_;
}

// ---- frames ----

void GfxDeviceMetal::EnsureCommandBuffer()
{
    if (commandBuffer_)
        return;
    const ShellHooksMetal& hooks = GetShellHooksMetal();
    std::shared_ptr<MTLCommandQueue> queue =
        hooks.mainDisplayCommandQueue != nullptr ? hooks.mainDisplayCommandQueue() : nullptr;
    if (queue)
        commandBuffer_ = queue->commandBuffer();
}

void GfxDeviceMetal::StartFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    frameCounter_.fetch_add(1, std::memory_order_acq_rel);
    EnsureCommandBuffer();
    SetBackBufferColorDepthSurface(color, depth);
    backBufferColor->loadAction = backBufferDepth->loadAction = 1;
    RenderSurfaceSetup setup;
    setup.color[0] = RenderSurfaceHandle(backBufferColor);
    setup.depth = RenderSurfaceHandle(backBufferDepth);
    setup.colorCount = 1;
    setup.cubeFace = -1;
    SetRenderTargets(setup);
    FitViewportToBackBuffer();
    ring_.Rotate();
}

void GfxDeviceMetal::FitViewportToBackBuffer()
{
    // The records are the same ones whatever size the shell's surfaces
    // have, so setting them as targets changes nothing: the viewport and
    // scissor of a pass not yet open follow their size here.
    if (active_.color[0].object == backBufferColor && passState_ != PassState::Open)
        ResetViewportToTarget();
}

void GfxDeviceMetal::BeginFrame()
{
    const int frame = frameCounter_.load();
    if (lastRefreshedFrame_ != frame)
    {
        const ShellHooksMetal& hooks = GetShellHooksMetal();
        if (hooks.startDisplayFrameRendering != nullptr)
            hooks.startDisplayFrameRendering();
        RenderSurfaceBase* color = hooks.mainDisplayColorSurface != nullptr ? hooks.mainDisplayColorSurface() : nullptr;
        RenderSurfaceBase* depth = hooks.mainDisplayDepthSurface != nullptr ? hooks.mainDisplayDepthSurface() : nullptr;
        if (color != nullptr)
            CopyRenderSurfaceDesc(backBufferColor, color);
        if (depth != nullptr)
            CopyRenderSurfaceDesc(backBufferDepth, depth);
        backBufferColor->backBuffer = backBufferDepth->backBuffer = true;
        lastRefreshedFrame_ = frame;
        FitViewportToBackBuffer();
    }
    insideFrame = true;
    EnsureCommandBuffer();
}

void GfxDeviceMetal::PresentToScreen()
{
    EndRenderPass();
    if (const ShellHooksMetal& hooks = GetShellHooksMetal(); hooks.presentFrame != nullptr)
        hooks.presentFrame();
    InvalidateState();
}

std::shared_ptr<MTLCommandBuffer> GfxDeviceMetal::FinishCommandBuffer()
{
    // A pass still open would be committed unfinished.
    EndRenderPass();
    std::shared_ptr<MTLCommandBuffer> buffer = std::move(commandBuffer_);
    commandBuffer_.reset();
    if (buffer)
    {
        // The frame this buffer finishes, read now: the handler runs on
        // Metal's thread and only stores it.
        const int frame = frameCounter_.load();
        std::atomic<int>* completed = &completedFrame_;
        buffer->addCompletedHandler([completed, frame](MTLCommandBuffer&) { completed->store(frame); });
    }
    return buffer;
}

void GfxDeviceMetal::NewCommandBufferAfterReadback()
{
    commandBuffer_.reset();
    EnsureCommandBuffer();
    passState_ = PassState::Pending;
    InvalidateState();
}

void StartMetalFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (GfxDeviceMetal* device = RealDeviceMetal())
        device->StartFrame(color, depth);
}

std::shared_ptr<MTLCommandBuffer> FinishMetalCommandBuffer()
{
    GfxDeviceMetal* device = RealDeviceMetal();
    return device != nullptr ? device->FinishCommandBuffer() : nullptr;
}

std::shared_ptr<MTLCommandBuffer> GetCurrentMetalCommandBuffer()
{
    GfxDeviceMetal* device = RealDeviceMetal();
    return device != nullptr ? device->CurrentCommandBuffer() : nullptr;
}

// ---- programs ----

bool GfxDeviceMetal::IsShaderActive(ShaderType stage) const
{
    return stage >= 0 && stage < kShaderTypeCount && programs_[stage] != nullptr;
}

void GfxDeviceMetal::DestroyGpuProgram(GpuProgram* program)
{
    if (program == nullptr)
        return;
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
        if (programs_[stage] == program)
        {
            programs_[stage] = nullptr;
            parameters_[stage] = nullptr;
        }
    // A later program at the same address must not find these pipelines.
    pipelines_.ForgetProgram(static_cast<GpuProgramMetal*>(program));
    GfxDevice::DestroyGpuProgram(program);
}

void GfxDeviceMetal::DestroyGpuProgramParameters(GpuProgramParameters* parameters)
{
    if (parameters == nullptr)
        return;
    for (const GpuProgramParameters*& current : parameters_)
        if (current == parameters)
            current = nullptr;
    KOVEX_DELETE(parameters, MemLabel::GfxDevice);
}

void GfxDeviceMetal::SetGpuProgramName(GpuProgram* program, const char* name)
{
    if (program != nullptr)
        static_cast<GpuProgramMetal*>(program)->SetName(name);
}
