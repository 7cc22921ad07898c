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

// Creates the Metal device from hooks the shell fills in, then carries each frame between the two.
// The hooks live in one process-wide record, read again at each use, so they must be set before
// the device is created. StartFrame advances the frame counter and binds the back-buffer records,
// BeginFrame refreshes those records from the shell's surfaces, and FinishCommandBuffer hands over
// the recorded work. State setters in between mostly store a value and raise a dirty flag, leaving
// the encoder untouched. The counter and the completed-frame number are atomics shared with the
// constant ring and Metal's completion thread.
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

// The cast gives null when another renderer is active or there is no device yet, which lets the
// free functions below turn into no-ops.
GfxDeviceMetal* RealDeviceMetal()
{
    return dynamic_cast<GfxDeviceMetal*>(GetRealGfxDevice());
}

// Works on a copy of the left operand because the in-place product would otherwise overwrite the
// caller's matrix.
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
    // 3000 MB climbs to 4096 and yields 1024; exactly 1024 stays and yields 256. Zero or a
    // negative size leaves power at 1, and the integer division then gives 0. The bound at 1 << 30
    // stops the shift before it overflows an int.
    while (power < physicalMB && power < (1 << 30))
        power <<= 1;
    return static_cast<float>(power / 4);
}

// Fills the process-wide caps record. Only the renderer name and the memory estimate come from the
// machine; the rest are fixed values, the same for whatever device is passed.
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
    caps.hasBlendOwnColorFactors = caps.hasSeparateAlphaBlend = caps.hasBlendSubtract = caps.hasBlendMinMax = true;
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

// An unset hook yields the fallback, so without a shell the log line in CreateGfxDeviceMetal reads
// 0x0.
int ShellValue(int (*hook)(), int fallback)
{
    return hook != nullptr ? hook() : fallback;
}
} // namespace

GfxDevice* CreateGfxDeviceMetal()
{
    const ShellHooksMetal& hooks = GetShellHooksMetal();
    // Runs before the shell is asked for its device, so the shell can set up its display first.
    if (hooks.initMainDisplayRendering != nullptr)
        hooks.initMainDisplayRendering();
    ConsolePrint("Init: screen size %ux%u\n", static_cast<unsigned>(ShellValue(hooks.screenWidth, 0)),
                 static_cast<unsigned>(ShellValue(hooks.screenHeight, 0)));
    std::shared_ptr<MTLDevice> device = hooks.metalDevice != nullptr ? hooks.metalDevice() : nullptr;
    // Leaves before the caps record and the program factory are touched, so a failed creation
    // changes neither.
    if (!device)
        return nullptr;
    InitGraphicsCapsMetal(*device);
    RegisterGpuProgramFactoryMetal();
    return KOVEX_NEW(GfxDeviceMetal, MemLabel::GfxDevice)(std::move(device));
}

GfxDeviceMetal::GfxDeviceMetal(std::shared_ptr<MTLDevice> device) : m_Device(std::move(device))
{
    // The ring receives the addresses of both counters, not their values, and so sees later frames
    // without being told. They are declared before the ring and therefore outlive it.
    m_Ring.Attach(m_Device.get(), &m_FrameCounter, &m_CompletedFrame);
    // The two back-buffer records the shell's surfaces are copied into.
    backBufferColor = AllocRenderSurface(true);
    backBufferDepth = AllocRenderSurface(false);
    for (RenderSurfaceBase* surface : {backBufferColor, backBufferDepth})
    {
        surface->dimension = 2;
        surface->backBuffer = true;
    }
    // The active setup is written directly rather than through SetRenderTargets, so the getters
    // have valid back-buffer handles before the first frame.
    m_Active.color[0] = RenderSurfaceHandle(backBufferColor);
    m_Active.depth = RenderSurfaceHandle(backBufferDepth);
    m_Active.colorCount = 1;
    m_Active.cubeFace = -1;
    m_Ring.Rotate();
    InvalidateState();
    ResetFrameStats();
    renderer = kGfxRendererMetal;
    isThreadable = true;
    globalDepthBiasFactor = globalDepthBiasUnits = 0;
    userBackfaceMode = false;
    const float ones[4] = {1, 1, 1, 1};
    m_DefaultChannelBuffer = m_Device->newBufferWithBytes(ones, sizeof(ones), 0);
}

GfxDeviceMetal::~GfxDeviceMetal()
{
    // Metal requires an encoder to be ended before it is released, so this comes before the
    // members go away.
    EndEncoder();
    ReleaseDynamicVBO();
    m_Declarations.Clear();
    m_Ring.Clear();
    m_Samplers.clear();
    // The records are plain memory and do not release their texture holders by themselves; this
    // has to happen while the record pointers are still valid.
    ReleaseSurfaceHolders(backBufferColor);
    ReleaseSurfaceHolders(backBufferDepth);
    DestroyDeviceOwnedResources();
    backBufferColor = backBufferDepth = nullptr;
}

// Forgets what was last sent to an encoder, so the next draw sends it again. Needed whenever
// encoding moves to a new encoder, since a Metal encoder starts without the previous one's
// bindings. The chosen raster, depth, stencil and blend states are kept.
void GfxDeviceMetal::InvalidateState()
{
    GfxDevice::InvalidateState();
    m_RasterDirty = m_DepthStencilDirty = m_TexturesDirty = true;
    for (int i = 0; i < 4; ++i)
    {
        m_BoundVertexBuffers[i].reset();
        // No real offset is negative, so -1 cannot match the next binding and be mistaken for one
        // already made.
        m_BoundVertexOffsets[i] = -1;
    }
    m_CurrentPipeline.reset();
    m_PipelineBound = false;
    // With -1 here, setting even the same non-negative reference again counts as a change.
    m_StencilReference = -1;
}

void GfxDeviceMetal::SetFlipProjection(bool flip)
{
    if (flip == invertProjectionMatrix)
        return;
    GfxDevice::SetFlipProjection(flip);
    // Bit 4 stands for the projection. A flip also mirrors the winding and swaps which stencil
    // face is which, so the raster and depth-stencil states must be applied again too.
    m_MatrixDirty |= 4;
    m_RasterDirty = m_DepthStencilDirty = true;
}

// ---- render state ----

void GfxDeviceMetal::SetRasterState(const DeviceRasterState* state)
{
    // States are compared by address, not by content. The flag is only raised here, never lowered,
    // so switching away and back before a draw still leaves it set.
    if (state != m_Raster)
        m_RasterDirty = true;
    m_Raster = state;
}

void GfxDeviceMetal::SetDepthState(const DeviceDepthState* state)
{
    if (state != m_Depth)
        m_DepthStencilDirty = true;
    m_Depth = state;
}

void GfxDeviceMetal::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    if (state != m_Stencil || stencilRef != m_StencilReference)
        m_DepthStencilDirty = true;
    m_Stencil = state;
    m_StencilReference = stencilRef;
    // The parameter hides the base class's field of the same name, hence the explicit this. Both
    // copies are kept in step here and in SetStencilRef.
    this->stencilRef = stencilRef;
}

void GfxDeviceMetal::SetStencilRef(int ref)
{
    if (ref != m_StencilReference)
        m_DepthStencilDirty = true;
    m_StencilReference = ref;
    stencilRef = ref;
}

void GfxDeviceMetal::SetUserBackfaceMode(bool enable)
{
    if (enable != userBackfaceMode)
        m_RasterDirty = true;
    userBackfaceMode = enable;
}

void GfxDeviceMetal::SetForceCullMode(int cullMode)
{
    if (cullMode != forceCullMode)
        m_RasterDirty = true;
    forceCullMode = cullMode;
}

void GfxDeviceMetal::SetWireframe(bool wire)
{
    if (wire != m_Wireframe)
        m_RasterDirty = true;
    m_Wireframe = wire;
}

void GfxDeviceMetal::SetNegativeScaleFaceFlip(bool enable)
{
    if (enable != m_NegativeScaleFlip)
        m_RasterDirty = true;
    m_NegativeScaleFlip = enable;
}

void GfxDeviceMetal::SetGlobalDepthBias(float factor, float units)
{
    GfxDevice::SetGlobalDepthBias(factor, units);
    // Raised without comparing, so setting the same bias twice also marks the raster state for
    // another apply.
    m_RasterDirty = true;
}

// ---- matrices ----

void GfxDeviceMetal::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_World = matrix;
    // Dirty bits: 1 for world, 2 for view, 4 for projection. GetWorldViewMatrix uses the first
    // two.
    m_MatrixDirty |= 1;
}

void GfxDeviceMetal::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_MatrixDirty |= 3;
    builtinParams.matrices[kViewMatrix] = matrix;
    // Uses the device projection as it stands at this call, so the projection belongs before the
    // view.
    builtinParams.matrices[kViewProjectionMatrix] = Multiply(m_DeviceProjection, matrix);
    // Setting a view resets the world matrix; a caller that needs its own must set it afterwards.
    // Raising both bits above covers this change as well.
    m_World.SetIdentity();
}

void GfxDeviceMetal::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    // The caller's matrix is kept untouched for GetProjectionMatrix, while the second copy is
    // converted in place, with the current flip, for the shaders.
    m_Projection = matrix;
    m_DeviceProjection = matrix;
    CalculateDeviceProjectionMatrix(m_DeviceProjection, false, invertProjectionMatrix);
    builtinParams.matrices[kBuiltinMatrixProjection] = m_DeviceProjection;
    m_MatrixDirty |= 4;
}

const Matrix4x4f& GfxDeviceMetal::GetWorldViewMatrix() const
{
    // Computed on demand, so a run of world and view changes costs one product. Starting from 7,
    // the first call multiplies and leaves 4: the projection bit is not this getter's to clear.
    // The cached fields are mutable because the getter is const.
    if (m_MatrixDirty & 3)
    {
        m_WorldView = Multiply(builtinParams.matrices[kViewMatrix], m_World);
        m_MatrixDirty &= ~3u;
    }
    return m_WorldView;
}

const Matrix4x4f& GfxDeviceMetal::GetViewMatrix() const
{
    return builtinParams.matrices[kViewMatrix];
}

const Matrix4x4f& GfxDeviceMetal::GetDeviceProjectionMatrix() const
{
    return m_DeviceProjection;
}

// ---- frames ----

void GfxDeviceMetal::EnsureCommandBuffer()
{
    if (m_CommandBuffer)
        return;
    const ShellHooksMetal& hooks = GetShellHooksMetal();
    std::shared_ptr<MTLCommandQueue> queue =
        hooks.mainDisplayCommandQueue != nullptr ? hooks.mainDisplayCommandQueue() : nullptr;
    // Without a queue the buffer stays empty, and the next call asks again.
    if (queue)
        m_CommandBuffer = queue->commandBuffer();
}

void GfxDeviceMetal::StartFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // Advanced first, so that the ring's rotation and BeginFrame's refresh check both see the new
    // frame number.
    m_FrameCounter.fetch_add(1, std::memory_order_acq_rel);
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
    m_Ring.Rotate();
}

void GfxDeviceMetal::FitViewportToBackBuffer()
{
    // The records are the same ones whatever size the shell's surfaces
    // have, so setting them as targets changes nothing: the viewport and
    // scissor of a pass not yet open follow their size here.
    if (m_Active.color[0].object == backBufferColor && m_PassState != PassState::Open)
        ResetViewportToTarget();
}

void GfxDeviceMetal::BeginFrame()
{
    const int frame = m_FrameCounter.load();
    // Limits the refresh to once per counter value: a second BeginFrame in frame 5 skips it and
    // only marks the frame as begun and ensures a buffer. The initial -1 differs from counter 0,
    // so the first call refreshes even without a StartFrame.
    if (m_LastRefreshedFrame != frame)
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
        // Set again because copying a shell surface's description may have replaced the flag.
        backBufferColor->backBuffer = backBufferDepth->backBuffer = true;
        m_LastRefreshedFrame = frame;
        FitViewportToBackBuffer();
    }
    insideFrame = true;
    EnsureCommandBuffer();
}

void GfxDeviceMetal::PresentToScreen()
{
    // The pass is closed before the shell is called, since its hook may take and commit the
    // command buffer.
    EndRenderPass();
    if (const ShellHooksMetal& hooks = GetShellHooksMetal(); hooks.presentFrame != nullptr)
        hooks.presentFrame();
    InvalidateState();
}

std::shared_ptr<MTLCommandBuffer> GfxDeviceMetal::FinishCommandBuffer()
{
    // A pass still open would be committed unfinished.
    EndRenderPass();
    // Ownership leaves the device here. A second call before a new buffer is made returns none.
    std::shared_ptr<MTLCommandBuffer> buffer = std::move(m_CommandBuffer);
    m_CommandBuffer.reset();
    if (buffer)
    {
        // The frame this buffer finishes, read now: the handler runs on
        // Metal's thread and only stores it.
        const int frame = m_FrameCounter.load();
        std::atomic<int>* completed = &m_CompletedFrame;
        // Metal accepts completion handlers only before commit, so it is added before the shell
        // gets the buffer. The number is captured by value: if the counter has reached 9 when
        // frame 7 completes, 7 is stored.
        buffer->addCompletedHandler([completed, frame](MTLCommandBuffer&) { completed->store(frame); });
    }
    return buffer;
}

// A committed buffer takes no more encoders, so recording after a read-back continues in a fresh
// one. The pending pass state makes the next draw or clear open a new pass, and the invalidation
// makes it bind everything again.
void GfxDeviceMetal::NewCommandBufferAfterReadback()
{
    m_CommandBuffer.reset();
    EnsureCommandBuffer();
    m_PassState = PassState::Pending;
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

// Unlike FinishMetalCommandBuffer, this leaves the buffer with the device and does not end an open
// pass.
std::shared_ptr<MTLCommandBuffer> GetCurrentMetalCommandBuffer()
{
    GfxDeviceMetal* device = RealDeviceMetal();
    return device != nullptr ? device->CurrentCommandBuffer() : nullptr;
}

// ---- programs ----

bool GfxDeviceMetal::IsShaderActive(ShaderType stage) const
{
    // The range test comes first so that an invalid stage answers false instead of indexing
    // outside the array.
    return stage >= 0 && stage < kShaderTypeCount && m_Programs[stage] != nullptr;
}

void GfxDeviceMetal::DestroyGpuProgram(GpuProgram* program)
{
    if (program == nullptr)
        return;
    // Looks through all the stages without stopping at a match, so no slot keeps a dangling
    // pointer. The stage's parameters are dropped together with its program.
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
        if (m_Programs[stage] == program)
        {
            m_Programs[stage] = nullptr;
            m_Parameters[stage] = nullptr;
        }
    // A later program at the same address must not find these pipelines.
    m_Pipelines.ForgetProgram(static_cast<GpuProgramMetal*>(program));
    GfxDevice::DestroyGpuProgram(program);
}

void GfxDeviceMetal::DestroyGpuProgramParameters(GpuProgramParameters* parameters)
{
    if (parameters == nullptr)
        return;
    // Iterates by reference to the pointers, so that the assignment clears the array's own slot.
    // This precedes the delete, leaving no stage pointing at freed parameters.
    for (const GpuProgramParameters*& current : m_Parameters)
        if (current == parameters)
            current = nullptr;
    KOVEX_DELETE(parameters, MemLabel::GfxDevice);
}

void GfxDeviceMetal::SetGpuProgramName(GpuProgram* program, const char* name)
{
    // The unchecked cast relies on programs given to this device being Metal ones, as
    // DestroyGpuProgram does too.
    if (program != nullptr)
        static_cast<GpuProgramMetal*>(program)->SetName(name);
}
