/*
 * Drives OpenGL ES for the engine through a call layer that caches GL state. Init makes a context
 * current, lets the layer detect capabilities and creates the default state objects, on which the
 * later state calls rely. The blend, depth and raster setters compare the wanted state with the
 * recorded one and send what differs, while matrices and constant buffers are only marked dirty
 * and go out in BeforeDrawCall. The contexts in the table have their own framebuffer manager and
 * vertex array but share the layer and the records. Whatever changes GL behind those records must
 * be followed by InvalidateState.
 */
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GenericDynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/opengles/BuffersGLES.h"
#include "Runtime/GfxDevice/opengles/GpuProgramsGLES.h"
#include "Runtime/GfxDevice/opengles/SkinningGLES.h"
#include "Runtime/GfxDevice/opengles/StateFormsGLES.h"
#include "Runtime/GfxDevice/opengles/EnumConstantsGLES.h"
#include "Runtime/GfxDevice/opengles/ExternalSurfacesGLES.h"
#include "platform/gles/EAGLContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>

namespace
{

// Capability indices of the call layer's tables.
enum
{
    kCapBlend = 0,
    kCapCull = 2,
    kCapDepthTest = 6,
    kCapPolygonOffset = 11,
    kCapScissor = 23,
    kCapStencil = 24
};

// The order of the arguments matters: callers pass projection then view, or view then world.
Matrix4x4f MultiplyGLES(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f result = a;
    result *= b;
    return result;
}

} // namespace

GfxDeviceGLES::GfxDeviceGLES()
{
    // Holds until Init sets it from the level of the call layer.
    renderer = 11;
}

GfxDeviceGLES::~GfxDeviceGLES()
{
    // GL deletes objects in the context that is current, so the device's own context has to be
    // current for everything below.
    if (m_MainContext)
        EAGLContext::setCurrentContext(m_MainContext);
    ReleaseExternalSurfacesGLES(*this);
    ReleaseSkinningProgramsGLES();
    ReleaseDynamicVBO();
    DestroyDeviceOwnedResources();
    // Sampler objects are made on first use in SetTextureGLES, so a zero entry is a kind that was
    // never asked for.
    for (GLuint& sampler : m_TextureUnits.samplers)
        if (sampler != 0)
            m_Layer.DeleteSamplerObject(sampler);
    for (auto& entry : m_ConstantBuffers)
        if (IsGLName(entry.second.buffer))
            m_Layer.DeleteBuffer(entry.second.buffer);
    for (auto& entry : m_ComputeBuffers)
        entry.second.buffer->Release();
    m_ComputeBuffers.clear();
    // The slot is emptied before the release, so it never points at a buffer already let go.
    for (DataBufferGLES*& counters : m_CounterBuffers)
        if (counters != nullptr)
            std::exchange(counters, nullptr)->Release();
    BufferPoolGLES::Destroy();
    m_Declarations.clear();
    for (auto& entry : m_Textures)
        if (IsGLName(entry.second.name))
            m_Layer.DeleteTexture(entry.second.name);
    // The table is missing when Init failed before creating it; the destructor runs in that case
    // too.
    if (m_Contexts)
        for (auto& entry : m_Contexts->contexts)
        {
            FramebufferGLES& framebuffer = entry.second->framebuffer;
            // One object space for all contexts, as for the textures above.
            framebuffer.ReleaseBlitPrograms();
            framebuffer.DropCache();
            if (IsGLName(entry.second->defaultVertexArray) && m_Layer.gl.glDeleteVertexArrays)
                m_Layer.gl.glDeleteVertexArrays(1, &entry.second->defaultVertexArray);
        }
    // The framebuffer pointer refers into the table, so it is cleared along with it.
    m_Contexts.reset();
    m_CurrentFramebuffer = nullptr;
    // Another device's layer may be the current one by now, and then it stays.
    if (GetCurrentGLLayer() == &m_Layer)
        SetCurrentGLLayer(nullptr);
    // Done last, since the deletions above need the context, and only when the current context is
    // still this device's.
    if (m_MainContext && EAGLContext::currentContext() == m_MainContext)
        EAGLContext::setCurrentContext(nullptr);
}

bool GfxDeviceGLES::Init(int level)
{
    // The shell's context when it gives one (its display buffers live in
    // that context's group), else one of the device's own; current on the
    // calling thread either way.
    if (const ShellHooksGLES& hooks = GetShellHooksGLES(); hooks.createMasterGraphicsContext != nullptr)
        m_MainContext = hooks.createMasterGraphicsContext();
    // Reached with no hook or with a hook that returned nothing. Level 1 asks for an OpenGL ES 2
    // context, the other levels for OpenGL ES 3.
    if (!m_MainContext)
        m_MainContext = EAGLContext::initWithAPI(level == 1 ? kEAGLRenderingAPIOpenGLES2 : kEAGLRenderingAPIOpenGLES3);
    // On failure the half-made device is left for CreateGfxDeviceGLES to delete.
    if (!m_MainContext || !EAGLContext::setCurrentContext(m_MainContext))
        return false;
    m_Contexts = std::make_unique<ContextTableGLES>();
    m_Layer.Init(m_MainContext.get(), level);
    // Taken from the level the layer reports, not from the parameter: level 1 gives 8, level 3
    // gives 11 and level 5 gives 17.
    renderer = m_Layer.Level() == 1 ? 8 : (m_Layer.Level() <= 4 ? 11 : 17);
    m_PackedDepthStencil = m_Layer.FormatFeatures().packedDepthStencil;

    // The call layer's detection has filled the capabilities: they are read,
    // never set again here.
    const GraphicsCaps& caps = GetGraphicsCaps();

    GetGpuProgramFactories().createGLES = CreateGlslGpuProgramGLES;
    // The map does not belong to this device, so one that exists already is kept.
    if (!TextureIdMapExists())
        CreateTextureIdMap();

    // Handle 1 stands for the master context. The table is still empty, so this call creates its
    // first entry, which becomes the master. The default states do not exist yet, so the reset
    // inside records null states.
    SetActiveContext(reinterpret_cast<void*>(1));
    ConsolePrint("OPENGL LOG: Creating OpenGL%s%d.%d graphics device\n", m_Layer.IsDesktopLevel() ? " " : " ES ",
                 caps.gles.majorVersion, caps.gles.minorVersion);

    // Function 0 with writes off matches what the layer's reset leaves in GL. This default and
    // those below have to keep matching that reset, because ResetDeviceState records them without
    // sending anything.
    m_DefaultDepth = static_cast<const DepthStateGLES*>(CreateDepthState(GfxDepthState{false, 0}));
    GfxBlendState nothing;
    nothing.renderTargetWriteMask = 0;
    m_NullBlend = static_cast<const DeviceBlendStateGLES*>(CreateBlendState(nothing));
    m_DefaultBlend = static_cast<const DeviceBlendStateGLES*>(CreateBlendState(GfxBlendState{}));
    m_DefaultStencil = static_cast<const DeviceStencilStateGLES*>(CreateStencilState(GfxStencilState{}));
    m_DefaultRaster = static_cast<const RasterStateGLES*>(CreateRasterState(GfxRasterState{}));
    // Repeats the reset now that the default states exist, so the records point at real objects
    // instead of the nulls left by SetActiveContext.
    InvalidateState();
    globalDepthBiasFactor = globalDepthBiasUnits = 0;
    isThreadable = true;
    return true;
}

GfxDevice* CreateGfxDeviceGLES(int level)
{
    // Under the label the device globals destroy real devices with.
    auto* device = KOVEX_NEW(GfxDeviceGLES, MemLabel::GfxDevice)();
    if (device == nullptr)
        return nullptr;
    // Level 4 lets the environment choose: an answer of 3 becomes level 2 and an answer of 5 stays
    // level 4. With no callback the answer is 0, which is outside 2 to 5, and the level is left
    // alone.
    if (level == 4)
    {
        GfxDeviceEnvironment& environment = GetGfxDeviceEnvironment();
        const int api = environment.getRenderingAPI != nullptr ? environment.getRenderingAPI() : 0;
        if (api >= 2 && api <= 5)
            level = api - 1;
    }
    if (!device->Init(level))
    {
        // The destructor copes with a device whose Init stopped early, for example by checking for
        // a missing context table.
        KOVEX_DELETE(device, MemLabel::GfxDevice);
        return nullptr;
    }
    return device;
}

FramebufferGLES* GetCurrentFramebufferGLES(GfxDeviceGLES& device)
{
    return &device.CurrentFramebuffer();
}

int GfxDeviceGLES::GetFramebufferCounter() const
{
    // Needs a current context, so it may be called only after Init has succeeded.
    return m_Contexts->current->framebuffer.GetFramebufferCounter();
}

// ---- contexts, frames, invalidation ----

void GfxDeviceGLES::SetActiveContext(void* handle)
{
    // There are three cases: handle 1 selects the master once one exists, a different handle
    // selects or creates its entry, and the handle already current changes no entry. The state
    // reset at the end runs in all of them.
    ContextTableGLES& table = *m_Contexts;
    if (handle == reinterpret_cast<void*>(1) && table.master != nullptr)
    {
        table.current = table.master;
        table.currentHandle = table.masterHandle;
    }
    else if (handle != table.currentHandle || table.current == nullptr)
    {
        auto found = table.contexts.find(handle);
        if (found == table.contexts.end())
        {
            // Asked before the new entry goes in, since afterwards the table is no longer empty.
            const bool first = table.contexts.empty();
            auto context = std::make_unique<ContextGLES>(*this, m_Layer);
            // Vertex array objects are not shared between GL contexts, so each entry gets its own,
            // which ResetDeviceState later hands to the layer as the default.
            if (m_Layer.Level() >= 3 && m_Layer.gl.glGenVertexArrays)
            {
                m_Layer.gl.glGenVertexArrays(1, &context->defaultVertexArray);
                m_Layer.gl.glBindVertexArray(context->defaultVertexArray);
            }
            found = table.contexts.emplace(handle, std::move(context)).first;
            if (first)
            {
                table.master = found->second.get();
                table.masterHandle = handle;
            }
        }
        // The entry is held by a unique pointer, so its address, and that of the framebuffer
        // manager in it, stays the same while other contexts are added.
        table.current = found->second.get();
        table.currentHandle = handle;
    }
    m_CurrentFramebuffer = &table.current->framebuffer;
    FramebufferGLES& framebuffer = table.current->framebuffer;
    // No default name and an empty cache mean that the manager has not been set up yet; a later
    // activation skips this once either is there.
    if (framebuffer.DefaultName() == 0 && framebuffer.CacheSize() == 0)
        framebuffer.SetupDefaultBackBuffer(kGLNoName);
    ResetDeviceState(true);
    framebuffer.Forget();
    framebuffer.ProcessDeferredReleases();
}

void GfxDeviceGLES::InvalidateState()
{
    GfxDevice::InvalidateState();
    // Bit 1 stands for the world matrix, bit 2 for the view and bit 4 for the projection, so 7 has
    // all of them sent again.
    m_MatrixDirty = 7;
    // Without a current context there is no GL state to reset, and the matrices have already been
    // marked.
    if (m_Contexts == nullptr || m_Contexts->current == nullptr)
        return;
    ResetDeviceState(true);
    // The reset cleared the negative-scale flip, so the winding is sent again from what remains,
    // the user's backface mode.
    SendFrontFace();
    CurrentFramebuffer().Forget();
}

void DeviceTextureUnitsGLES::Reset()
{
    for (int unit = 0; unit < kUnitCount; ++unit)
    {
        // A name no texture has, so the record claims nothing about what is bound. The sampler
        // objects themselves are kept, as they stay valid across a state reset.
        names[unit] = kGLNoName;
        samplerKinds[unit] = kNoSampler;
        dimensions[unit] = 0;
    }
    usedUnits = 0;
    activeUnit = 0;
}

void GfxDeviceGLES::ResetDeviceState(bool full)
{
    m_TextureUnits.Reset();
    // The layer puts GL back to its defaults, with the context's default framebuffer and vertex
    // array. The assignments below only bring the device's records in line and send nothing.
    if (full && m_Contexts != nullptr && m_Contexts->current != nullptr)
        m_Layer.ResetState(CurrentFramebuffer().DefaultName(), m_Contexts->current->defaultVertexArray);
    // The call layer's reset leaves blending off, depth test off with writes
    // off, stencil off, back-face culling and no polygon offset: the
    // defaults below describe exactly that.
    m_Blend = m_DefaultBlend;
    m_Depth = m_DefaultDepth;
    m_Stencil = m_DefaultStencil;
    // The requested state is reset too, since SetRasterState(nullptr) derives from it and would
    // otherwise bring back the state from before the reset.
    m_Raster = m_RequestedRaster = m_DefaultRaster;
    // No real reference is -1, so the next SetStencilState sends everything even when it is given
    // the default state.
    m_StencilRefSent = -1;
    m_NegativeScaleFlip = false;
    m_SrgbRequested = false;
    m_ActiveProgram = nullptr;
    m_ActiveParameters = nullptr;
    if (m_ScissorEnabled)
        m_Layer.Disable(kCapScissor);
    m_ScissorEnabled = false;
    if (m_Layer.IsCacheValid())
        m_Layer.gl.glPolygonOffset(0, 0);
}

void GfxDeviceGLES::UseProgramGLES(GLuint program, bool tessellation, int patchVertices)
{
    if (m_Layer.CurrentProgram() != program)
        m_Layer.UseProgram(program, tessellation);
    // The patch size is set on each call with tessellation, even when the program was already in
    // use, because it can differ between draws of one program.
    if (tessellation && GetGraphicsCaps().gles.hasTessellationShaders)
        m_Layer.SetPatchVertices(patchVertices);
    // The built-in matrices are per program: send them again.
    m_MatrixDirty |= 7;
}

void GfxDeviceGLES::SetTextureGLES(int unit, GLuint name, int dimension, int samplerKind)
{
    if (unit < 0 || unit >= DeviceTextureUnitsGLES::kUnitCount)
        return;
    DeviceTextureUnitsGLES& units = m_TextureUnits;
    // Units are activated and textures bound through the layer even when
    // the record already holds them: uploads and other binds of the layer
    // change units behind the record, and the layer's own cache drops the
    // calls that change nothing.
    m_Layer.ActivateTextureUnit(unit);
    units.activeUnit = unit;
    // The sampler is bound only when the kind for this unit changes. Without sampler objects the
    // kind is ignored and the texture's own filter and wrap settings apply.
    if (samplerKind != units.samplerKinds[unit] && GetGraphicsCaps().gles.hasSamplerObjects)
    {
        GLuint sampler = 0;
        // A kind outside the range, kNoSampler included, leaves the name at 0. Binding sampler 0
        // makes GL use the texture's own parameters.
        if (samplerKind >= 0 && samplerKind < DeviceTextureUnitsGLES::kNoSampler)
        {
            // One object per kind, shared by all units and created on first use. Kind 2, for
            // example, passes filter 0 and wrap 0, so it repeats without bilinear filtering.
            GLuint& made = units.samplers[samplerKind];
            // Kinds 1 and 3 filter bilinearly, 2 and 3 repeat.
            if (made == 0)
                made = m_Layer.CreateSamplerObject(samplerKind & 1, samplerKind >= 2 ? 0 : 1, 0);
            sampler = made;
        }
        m_Layer.BindSampler(unit, sampler);
        units.samplerKinds[unit] = samplerKind;
    }
    // One more than the highest unit used since the last reset: binding unit 3 raises it to 4, and
    // binding unit 1 afterwards leaves it there.
    if (unit >= units.usedUnits)
        units.usedUnits = unit + 1;
    m_Layer.BindTexture(name, dimension);
    units.names[unit] = name;
    units.dimensions[unit] = dimension;
}

const DeviceDepthState* GfxDeviceGLES::CurrentDepthState() const
{
    return m_Depth;
}
const DeviceBlendState* GfxDeviceGLES::CurrentBlendState() const
{
    return m_Blend;
}
const DeviceStencilState* GfxDeviceGLES::CurrentStencilState() const
{
    return m_Stencil;
}
const DeviceRasterState* GfxDeviceGLES::CurrentRasterState() const
{
    return m_Raster;
}

void GfxDeviceGLES::BeforePluginEvent()
{
    // The same first step as a draw, so that the plugin's own GL calls land in the pending
    // targets.
    CurrentFramebuffer().Prepare();
}

void GfxDeviceGLES::BeginFrame()
{
    insideFrame = true;
    FramebufferGLES& framebuffer = CurrentFramebuffer();
    // Last frame's picture is not loaded into this one.
    framebuffer.BackBufferColor()->loadAction = 2;
    // The value 2 is the don't-care load action. ApplyLoadActions sets it back to 0 once used,
    // which is why it is given again every frame.
    framebuffer.BackBufferDepth()->loadAction = 2;
    // This only records the back buffer as the next target; the framebuffer is made ready by
    // Prepare at the first draw.
    framebuffer.SetPending(framebuffer.BackBufferSetup());
}

void GfxDeviceGLES::PresentToScreen()
{
    // With no present hook this does nothing, and showing the frame is left to the shell.
    if (const ShellHooksGLES& hooks = GetShellHooksGLES(); hooks.presentFrame != nullptr)
        hooks.presentFrame();
}

void GfxDeviceGLES::EndFrame()
{
    BufferPoolGLES::Get().AdvanceFrame();
    insideFrame = false;
}

bool GfxDeviceGLES::HandleInvalidState()
{
    InvalidateState();
    return true;
}

void GfxDeviceGLES::AcquireThreadOwnership()
{
    EAGLContext::setCurrentContext(m_MainContext);
}

void GfxDeviceGLES::ReleaseThreadOwnership()
{
    // Work recorded so far is submitted while the context is still current on this thread; after
    // the next line GL calls from here would have no context to act on.
    m_Layer.Submit(0);
    EAGLContext::setCurrentContext(nullptr);
}

void GfxDeviceGLES::RecreateDeviceResources()
{
    // Pool, skinning programs and dynamic vertex buffer go before the reload, so nothing reloaded
    // can pick up their old GL objects.
    BufferPoolGLES::Destroy();
    ReleaseSkinningProgramsGLES();
    ReleaseDynamicVBO();
    ReloadResourcesAfterContextLoss(kReloadRenderTextures | kReloadShaders | kReloadTextures);
    for (auto& entry : m_Contexts->contexts)
        entry.second->framebuffer.DropCache();
    // The current entry is cleared; the master context becomes current again
    // before the state reset reads the current context.
    m_Contexts->current = nullptr;
    m_Contexts->currentHandle = nullptr;
    m_CurrentFramebuffer = nullptr;
    SetActiveContext(reinterpret_cast<void*>(1));
    // SetActiveContext has reset the state already, but this also marks the matrices dirty and
    // sends the front face again.
    InvalidateState();
}

void* GfxDeviceGLES::CreateGPUSkinPoseBuffer()
{
    // Skinning here uses transform feedback, which OpenGL ES 2 lacks. A null result can be passed
    // on: the update and the skinning call both do nothing with a null pose buffer.
    if (m_Layer.Level() < 2)
        return nullptr;
    return KOVEX_NEW(TransformFeedbackSkinPoseBuffer, MemLabel::GfxDevice)();
}

void GfxDeviceGLES::DeleteGPUSkinPoseBuffer(void* buffer)
{
    // The cast gives the deletion its real type, so the pointer must be one from
    // CreateGPUSkinPoseBuffer.
    auto* pose = static_cast<TransformFeedbackSkinPoseBuffer*>(buffer);
    KOVEX_DELETE(pose, MemLabel::GfxDevice);
}

void GfxDeviceGLES::UpdateSkinPoseBuffer(void* buffer, const Matrix4x4f* bones, int count)
{
    if (buffer != nullptr && bones != nullptr)
        UpdateSkinPoseBufferGLES(*static_cast<TransformFeedbackSkinPoseBuffer*>(buffer), bones, count);
}

void GfxDeviceGLES::SkinOnGPU(VertexBuffer* source, uint32_t sourceStride, VertexBuffer* influences, void* poseBuffer,
                              VertexBuffer* destination, int vertexCount, int bonesPerVertex, uint32_t channelMask,
                              bool lastInPass)
{
    // All four objects are needed; if one is missing nothing is skinned and the destination keeps
    // its contents.
    if (source == nullptr || influences == nullptr || poseBuffer == nullptr || destination == nullptr)
        return;
    SkinOnGPUGLES(*this, SkinSourceStreamGLES{source, sourceStride}, influences,
                  *static_cast<TransformFeedbackSkinPoseBuffer*>(poseBuffer), destination, vertexCount, bonesPerVertex,
                  channelMask, lastInPass);
}

DynamicVBO* GfxDeviceGLES::CreateDynamicVBO()
{
    // Without range mapping every chunk gets a buffer of its own size.
    if (GetGraphicsCaps().gles.hasMapBufferRange)
        return KOVEX_NEW(GenericDynamicVBO, MemLabel::GfxDevice)(*this, GenericDynamicVBO::kBuffersShared, 1048576u,
                                                                 65536u);
    return KOVEX_NEW(GenericDynamicVBO, MemLabel::GfxDevice)(*this, GenericDynamicVBO::kBufferPerChunk, 0u, 0u);
}

// ---- state objects ----

DeviceBlendState* GfxDeviceGLES::CreateBlendState(const GfxBlendState& description)
{
    // The back end's forms: an operation with no GL equation here (the
    // logical ones, or an advanced one the context lacks) adds.
    const bool advancedBlend = GetGraphicsCaps().hasAdvancedBlend;
    // Equal descriptions share one interned object, which is what lets ApplyBlendState compare
    // pointers to see that nothing changed. The function below fills in the GL forms.
    return InternState(
        m_BlendStates, description,
        [advancedBlend](DeviceBlendStateGLES& s)
        {
            const BlendStateGLES form = MakeBlendStateGLES(s.sourceState);
            s.srcColor = form.factors[0];
            s.dstColor = form.factors[1];
            s.srcAlpha = form.factors[2];
            s.dstAlpha = form.factors[3];
            // Bit 2 of the kind marks an advanced equation, which counts only when the context
            // supports advanced blending.
            s.advanced = (form.kind & 2) != 0 && advancedBlend;
            // The form's 16-bit equations cannot hold kGLNoEnum: ask the table.
            const bool usable = (form.kind & 2) == 0 || advancedBlend;
            // Operations above 35 read the table's entry 35, so the lookup does not run past it.
            // An entry without a GL equation falls back to addition.
            auto equation = [usable](int op, GLenum formed)
            { return usable && kGLBlendOperations[std::min(op, 35)] != kGLNoEnum ? formed : GLenum(GL_FUNC_ADD); };
            s.colorEquation = equation(s.sourceState.blendOp, form.equations[0]);
            s.alphaEquation = equation(s.sourceState.blendOpAlpha, form.equations[1]);
            // Source times one plus destination times zero simply replaces the destination, so
            // such a state can run with blending switched off.
            s.blends = !(s.srcColor == GL_ONE && s.dstColor == GL_ZERO && s.srcAlpha == GL_ONE &&
                         s.dstAlpha == GL_ZERO && s.colorEquation == GL_FUNC_ADD && s.alphaEquation == GL_FUNC_ADD);
        });
}

DeviceDepthState* GfxDeviceGLES::CreateDepthState(const GfxDepthState& description)
{
    return InternState(m_DepthStates, description,
                       [](DepthStateGLES& s)
                       {
                           // The function indexes a table of nine entries, 0 to 8; a value outside
                           // it compares as always. Function 0 has an entry too, but
                           // ApplyDepthState treats it as the test being off.
                           const int function = s.sourceState.depthFunc;
                           s.function = function >= 0 && function <= 8 ? kGLCompareFunctions[function] : GL_ALWAYS;
                       });
}

DeviceStencilState* GfxDeviceGLES::CreateStencilState(const GfxStencilState& description)
{
    return InternState(m_StencilStates, description,
                       [](DeviceStencilStateGLES& s)
                       {
                           // Each face's form is ordered compare, pass, fail, depth fail. That is
                           // not the order glStencilOpSeparate takes them in, so the fields are
                           // copied by name.
                           const StencilStateGLES form = MakeStencilStateGLES(s.sourceState);
                           s.funcFront = form.front[0];
                           s.passFront = form.front[1];
                           s.failFront = form.front[2];
                           s.zfailFront = form.front[3];
                           s.funcBack = form.back[0];
                           s.passBack = form.back[1];
                           s.failBack = form.back[2];
                           s.zfailBack = form.back[3];
                       });
}

DeviceRasterState* GfxDeviceGLES::CreateRasterState(const GfxRasterState& description)
{
    // The raster description is sent to GL as it stands, so there is no form to work out;
    // interning still gives one object per description.
    return InternState(m_RasterStates, description, [](RasterStateGLES&) {});
}

const DeviceBlendState* GfxDeviceGLES::BlendWithMask(const DeviceBlendState* state, uint8_t mask)
{
    // The common case creates nothing. Otherwise the variant with the other mask is interned, so
    // asking for it again finds the same object.
    if (state->sourceState.renderTargetWriteMask == mask)
        return state;
    GfxBlendState description = state->sourceState;
    description.renderTargetWriteMask = mask;
    return CreateBlendState(description);
}

void GfxDeviceGLES::SetBlendState(const DeviceBlendState* state)
{
    if (state == nullptr)
        return;
    // A colour surface without storage keeps the blend settings but loses its colour writes. For
    // other targets every state that writes no colour becomes the one shared null state, which
    // saves sending factors that cannot show.
    const RenderSurfaceHandle color = GetActiveRenderColorSurface(0);
    if (color.object != nullptr && (color.object->flags & kSurfaceNoStorage))
        state = BlendWithMask(state, 0);
    else if (state->sourceState.renderTargetWriteMask == 0)
        state = m_NullBlend;
    ApplyBlendState(static_cast<const DeviceBlendStateGLES*>(state));
}

void GfxDeviceGLES::ApplyBlendState(const DeviceBlendStateGLES* state)
{
    // Comparing pointers is enough, since equal descriptions give the same object.
    if (state == m_Blend)
        return;
    const DeviceBlendStateGLES* previous = m_Blend;
    m_Blend = state;
    // Red is bit 8, green 4, blue 2 and alpha 1: a mask of 15 writes all four channels, a mask of
    // 1 only alpha.
    const uint8_t mask = state->sourceState.renderTargetWriteMask;
    if (previous == nullptr || previous->sourceState.renderTargetWriteMask != mask)
        m_Layer.gl.glColorMask((mask & 8) != 0, (mask & 4) != 0, (mask & 2) != 0, (mask & 1) != 0);
    const bool wasBlending = previous != nullptr && previous->blends;
    // Factors and equations of a state that does not blend are not sent. GL may therefore hold
    // older ones, and the checks below send everything again when blending was off before.
    if (!state->blends)
    {
        if (wasBlending)
            m_Layer.Disable(kCapBlend);
        return;
    }
    if (!wasBlending)
        m_Layer.Enable(kCapBlend);
    if (!wasBlending || previous->srcColor != state->srcColor || previous->dstColor != state->dstColor ||
        previous->srcAlpha != state->srcAlpha || previous->dstAlpha != state->dstAlpha)
        m_Layer.gl.glBlendFuncSeparate(state->srcColor, state->dstColor, state->srcAlpha, state->dstAlpha);
    // An advanced equation is one for colour and alpha, and only
    // glBlendEquation takes it.
    if (!wasBlending || previous->colorEquation != state->colorEquation ||
        previous->alphaEquation != state->alphaEquation || previous->advanced != state->advanced)
    {
        if (state->advanced)
            m_Layer.gl.glBlendEquation(state->colorEquation);
        else
            m_Layer.gl.glBlendEquationSeparate(state->colorEquation, state->alphaEquation);
    }
}

void GfxDeviceGLES::SetDepthState(const DeviceDepthState* state)
{
    if (state == nullptr)
        return;
    // A depth surface without storage gets the default state, with neither test nor writes,
    // whatever was asked for.
    const RenderSurfaceHandle depth = GetActiveRenderDepthSurface();
    if (depth.object != nullptr && (depth.object->flags & kSurfaceNoStorage))
        state = m_DefaultDepth;
    ApplyDepthState(static_cast<const DepthStateGLES*>(state));
}

void GfxDeviceGLES::ApplyDepthState(const DepthStateGLES* state)
{
    if (state == m_Depth)
        return;
    const DepthStateGLES* previous = m_Depth;
    m_Depth = state;
    const int function = state->sourceState.depthFunc;
    // With no previous state this is -1, which differs from every valid function, so the first
    // state is sent in full.
    const int previousFunction = previous != nullptr ? previous->sourceState.depthFunc : -1;
    if (function != previousFunction)
    {
        if (function != 0)
        {
            // Zero and -1 both mean the test may be off. Going from one active function to
            // another, say 2 to 4, only changes the comparison.
            if (previousFunction <= 0)
                m_Layer.Enable(kCapDepthTest);
            m_Layer.gl.glDepthFunc(state->function);
        }
        else
        {
            m_Layer.Disable(kCapDepthTest);
        }
    }
    // Sent apart from the function, since two states can share the comparison and differ only in
    // writing. GL writes no depth while the test is disabled, even with the mask open.
    if (previous == nullptr || previous->sourceState.depthWrite != state->sourceState.depthWrite)
        m_Layer.gl.glDepthMask(state->sourceState.depthWrite ? GL_TRUE : GL_FALSE);
}

void GfxDeviceGLES::SetStencilState(const DeviceStencilState* state, int ref)
{
    // The reference is not part of the state object, so the call may be skipped only when both are
    // unchanged.
    if (state == nullptr || (state == m_Stencil && ref == m_StencilRefSent))
        return;
    const auto* s = static_cast<const DeviceStencilStateGLES*>(state);
    m_Stencil = s;
    m_StencilRefSent = ref;
    stencilRef = ref;
    const GfxStencilState& d = s->sourceState;
    if (d.stencilEnable)
        m_Layer.Enable(kCapStencil);
    else
        m_Layer.Disable(kCapStencil);
    // Both faces get the same reference and read mask; only their comparisons and operations
    // differ. Everything is sent together, with no comparison against the previous state.
    m_Layer.gl.glStencilFuncSeparate(GL_FRONT, s->funcFront, ref, d.readMask);
    m_Layer.gl.glStencilOpSeparate(GL_FRONT, s->failFront, s->zfailFront, s->passFront);
    m_Layer.gl.glStencilFuncSeparate(GL_BACK, s->funcBack, ref, d.readMask);
    m_Layer.gl.glStencilOpSeparate(GL_BACK, s->failBack, s->zfailBack, s->passBack);
    // This mask covers both faces and also limits stencil clears, which is why ClearWithState
    // opens it to 255.
    m_Layer.gl.glStencilMask(d.writeMask);
}

void GfxDeviceGLES::SetRasterState(const DeviceRasterState* state)
{
    // The bias and forced cull derive from the state asked for, never from
    // a state already derived.
    if (state == nullptr)
        state = m_RequestedRaster;
    // Before any state has been requested or reset there is nothing to apply again.
    if (state == nullptr)
        return;
    m_RequestedRaster = static_cast<const RasterStateGLES*>(state);
    GfxRasterState description = state->sourceState;
    // The units are added as a float and the sum is cut to an integer: a bias of 1 with global
    // units of 2.5 gives 3.5, stored as 3. The slope bias stays a float.
    if (globalDepthBiasUnits != 0 || globalDepthBiasFactor != 0)
    {
        description.depthBias = static_cast<int32_t>(static_cast<float>(description.depthBias) + globalDepthBiasUnits);
        description.slopeScaledDepthBias += globalDepthBiasFactor;
    }
    // A forced mode of -1 means none is forced, and the state's own cull mode stands.
    if (forceCullMode != -1)
        description.cullMode = forceCullMode;
    // Only a description that really changed needs another object; otherwise the requested state
    // is applied itself.
    if (std::memcmp(&description, &state->sourceState, sizeof(description)) != 0)
        state = DeriveRasterState(description);
    ApplyRasterState(static_cast<const RasterStateGLES*>(state));
}

const RasterStateGLES* GfxDeviceGLES::DeriveRasterState(const GfxRasterState& description)
{
    // A state the engine made for the description serves as it is.
    if (const RasterStateGLES* made = m_RasterStates.Find(description))
        return made;
    // Derived states live in a table of their own, apart from those the engine created, and are
    // found there again while the bias and forced mode repeat.
    return m_DerivedRasterStates.Get(description, m_Raster, [](RasterStateGLES&) {});
}

size_t GfxDeviceGLES::StateObjectCount() const
{
    return m_BlendStates.Size() + m_DepthStates.Size() + m_StencilStates.Size() + m_RasterStates.Size() +
           m_DerivedRasterStates.Size();
}

void GfxDeviceGLES::ApplyRasterState(const RasterStateGLES* state)
{
    if (state == m_Raster)
        return;
    const RasterStateGLES* previous = m_Raster;
    m_Raster = state;
    const GfxRasterState& d = state->sourceState;
    if (previous == nullptr || previous->sourceState.cullMode != d.cullMode)
        m_Layer.SetCullMode(d.cullMode);
    // The integer biases are compared as floats because that is the form glPolygonOffset receives;
    // values that round to the same float need no new call.
    if (previous == nullptr || previous->sourceState.slopeScaledDepthBias != d.slopeScaledDepthBias ||
        static_cast<float>(previous->sourceState.depthBias) != static_cast<float>(d.depthBias))
    {
        m_Layer.gl.glPolygonOffset(d.slopeScaledDepthBias, static_cast<float>(d.depthBias));
        // The capability is on only while one of the two values is nonzero.
        if (d.slopeScaledDepthBias != 0 || d.depthBias != 0)
            m_Layer.Enable(kCapPolygonOffset);
        else
            m_Layer.Disable(kCapPolygonOffset);
    }
}

void GfxDeviceGLES::SetForceCullMode(int mode)
{
    if (mode == forceCullMode)
        return;
    // Set before the state is applied, because SetRasterState reads it.
    forceCullMode = mode;
    // The current state is applied again with the new forced mode.
    SetRasterState(nullptr);
}

void GfxDeviceGLES::SendFrontFace()
{
    // The two flags cancel each other: with both off or both on the front face is clockwise, and
    // with exactly one on it is counter-clockwise.
    m_Layer.gl.glFrontFace(userBackfaceMode == m_NegativeScaleFlip ? GL_CW : GL_CCW);
}

void GfxDeviceGLES::SetUserBackfaceMode(bool enable)
{
    if (enable == userBackfaceMode)
        return;
    userBackfaceMode = enable;
    SendFrontFace();
}

void GfxDeviceGLES::SetNegativeScaleFaceFlip(bool enable)
{
    if (enable == m_NegativeScaleFlip)
        return;
    m_NegativeScaleFlip = enable;
    SendFrontFace();
}

void GfxDeviceGLES::ClearWithState(bool color, bool depth, bool stencil, const float colorValue[4], float depthValue,
                                   int stencilValue)
{
    GLbitfield bits = 0;
    if (color)
    {
        // A GL clear obeys the write masks, so each requested buffer has its mask opened first.
        // Using the Apply functions skips the substitution for surfaces without storage. The
        // opened states stay recorded as current, so the next state set by the engine is compared
        // against what GL really holds.
        ApplyBlendState(static_cast<const DeviceBlendStateGLES*>(BlendWithMask(m_Blend, 15)));
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (depth)
    {
        GfxDepthState description = m_Depth->sourceState;
        description.depthWrite = true;
        ApplyDepthState(static_cast<const DepthStateGLES*>(CreateDepthState(description)));
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (stencil)
    {
        GfxStencilState description = m_Stencil->sourceState;
        description.writeMask = 255;
        // Passes the recorded reference on, or 0 after a reset, when the record holds -1.
        SetStencilState(CreateStencilState(description), m_StencilRefSent < 0 ? 0 : m_StencilRefSent);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    // With no buffer requested no state was touched and no clear is issued.
    if (bits != 0)
        m_Layer.Clear(bits, colorValue, depthValue, stencilValue);
}

// ---- matrices, viewport, scissor ----

void GfxDeviceGLES::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_World = matrix;
    m_MatrixDirty |= 1;
}

void GfxDeviceGLES::SetViewMatrix(const Matrix4x4f& matrix)
{
    // Marks world and view together, since the world matrix is reset to identity below; a caller
    // sets the view first and the world after it.
    m_MatrixDirty |= 3;
    builtinParams.matrices[0] = matrix;
    // Uses the projection set so far, so the projection has to be in place before the view for
    // this product to match it.
    builtinParams.matrices[2] = MultiplyGLES(builtinParams.matrices[kBuiltinMatrixProjection], matrix);
    m_World.SetIdentity();
}

void GfxDeviceGLES::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    // Kept twice: this copy feeds the instance matrices at draw time, the other sits among the
    // built-in shader parameters.
    m_Projection = matrix;
    builtinParams.matrices[kBuiltinMatrixProjection] = matrix;
    m_MatrixDirty |= 4;
}

const Matrix4x4f& GfxDeviceGLES::GetViewMatrix() const
{
    return builtinParams.matrices[0];
}

const Matrix4x4f& GfxDeviceGLES::GetWorldViewMatrix() const
{
    if (m_MatrixDirty & 3)
    {
        m_WorldView = MultiplyGLES(builtinParams.matrices[0], m_World);
        m_MatrixDirty &= ~3u;
    }
    return m_WorldView;
}

void GfxDeviceGLES::SetViewport(const RectInt& rect)
{
    // The device keeps the rectangle as asked for, and the framebuffer manager handles it for the
    // bound target.
    m_Viewport = rect;
    CurrentFramebuffer().SetViewport(rect);
}

void GfxDeviceGLES::SetScissorRect(const RectInt& rect)
{
    // The flag avoids enabling the test twice. ResetDeviceState clears it, so the first scissor
    // after a reset enables the test again.
    if (!m_ScissorEnabled)
        m_Layer.Enable(kCapScissor);
    m_ScissorEnabled = true;
    m_Scissor = rect;
    CurrentFramebuffer().SetScissor(rect);
}

void GfxDeviceGLES::DisableScissor()
{
    if (m_ScissorEnabled)
        m_Layer.Disable(kCapScissor);
    m_ScissorEnabled = false;
}

int GfxDeviceGLES::GetDefaultHDRRTFormat() const
{
    constexpr int kHalfFloatColour = 2;
    // Falls back to the ordinary default format when the device cannot render to the half-float
    // one.
    return GetGraphicsCaps().supportsRenderTextureFormat[kHalfFloatColour] ? kHalfFloatColour : GetDefaultRTFormat();
}

void GfxDeviceGLES::SetStereoTarget(int eye)
{
    constexpr GLenum kBackLeft = 0x0402, kBackRight = 0x0403;
    // Eye 0 draws to the left back buffer, any other value to the right one.
    const GLenum buffer = eye == 0 ? kBackLeft : kBackRight;
    m_Layer.SetDrawBuffers(1, &buffer);
}

void GfxDeviceGLES::SetLineSmoothing(bool enable)
{
    constexpr GLenum kLineSmooth = 0x0B20;
    // OpenGL ES has no line smoothing, and enabling it there would raise a GL error.
    if (!GetGraphicsCaps().isDesktopGL)
        return;
    if (enable)
        m_Layer.gl.glEnable(kLineSmooth);
    else
        m_Layer.gl.glDisable(kLineSmooth);
}

void GfxDeviceGLES::BlendBarrier()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Without coherent advanced blending, overlapping draws need a barrier between them to read
    // each other's results. With coherence, or without advanced blending, none is needed.
    if (caps.hasAdvancedBlend && !caps.hasAdvancedBlendCoherent && m_Layer.gl.glBlendBarrier != nullptr)
        m_Layer.gl.glBlendBarrier();
}

void GfxDeviceGLES::BeforeDrawCall()
{
    // The order matters. Preparing the targets may clear them, which changes blend, depth and
    // stencil state, so it comes first. The matrices are written into the memory copies of the
    // constant buffers and must be there before those are uploaded.
    CurrentFramebuffer().Prepare();
    UploadBuiltinMatrices();
    UploadConstantBuffers();
    if (HasComputeShaders())
    {
        BindRandomWriteTargets();
        IssuePendingBarriers();
    }
}

void GfxDeviceGLES::UploadBuiltinMatrices()
{
    // A copy taken before the bits are cleared, so the choice of matrices further down still sees
    // what changed.
    const uint32_t dirty = m_MatrixDirty;
    if (dirty & 3)
    {
        m_WorldView = MultiplyGLES(builtinParams.matrices[0], m_World);
        m_MatrixDirty &= ~3u;
    }
    // With no program there is nowhere to send to. SetShadersThreadable marks all matrices dirty
    // when a program becomes active, so nothing is lost.
    if (m_ActiveProgram == nullptr || m_ActiveParameters == nullptr)
        return;
    const BuiltinMatrixParam* slots = m_ActiveParameters->builtinMatrices;
    auto send = [&](int slot, const Matrix4x4f& matrix)
    {
        // A negative index means the program does not read this matrix. With no constant buffer
        // the index is a uniform location and the matrix goes straight to GL.
        const BuiltinMatrixParam& p = slots[slot];
        if (p.index < 0)
            return;
        if (p.cbInfo == 0)
        {
            m_Layer.gl.glUniformMatrix4fv(p.index, 1, GL_FALSE, matrix.GetPtr());
            return;
        }
        ConstantBufferGLES* buffer = BuiltinMatrixBuffer(slot);
        if (buffer == nullptr)
            return;
        // The slot's index is the byte offset inside the buffer.
        std::vector<uint8_t>& data = buffer->data;
        // A matrix is 16 floats, 64 bytes, and has to fit wholly inside the buffer. Equal bytes
        // are left alone, so an unchanged matrix does not cause an upload of the whole buffer.
        if (static_cast<size_t>(p.index) + 64 <= data.size() && std::memcmp(&data[p.index], matrix.GetPtr(), 64) != 0)
        {
            std::memcpy(&data[p.index], matrix.GetPtr(), 64);
            buffer->dirty = true;
        }
    };
    // The matrices whose inputs changed (any matrix for the MVP, world or
    // view for the world-view group, the world for its own) and that the
    // program reads: a program that starts being used makes all dirty again.
    const uint32_t changed = ((dirty & 7) ? kBuiltinMatrixGroupMVP : 0u) |
                             ((dirty & 3) ? kBuiltinMatrixGroupWorldView : 0u) |
                             ((dirty & 1) ? kBuiltinMatrixGroupWorld : 0u);
    // One bit for each slot the program reads. If only the projection changed, dirty is 4 and just
    // the MVP group is wanted, and of that only the slots with an index are computed and sent.
    uint32_t read = 0;
    for (int slot = 0; slot < kBuiltinInstanceMatrixCount; ++slot)
        if (slots[slot].index >= 0)
            read |= 1u << slot;
    const uint32_t wanted = changed & read;
    ComputeBuiltinInstanceMatrices(m_Projection, m_WorldView, m_World, wanted, m_InstanceMatrices);
    for (int slot = 0; slot < kBuiltinInstanceMatrixCount; ++slot)
        if (wanted & (1u << slot))
            send(slot, m_InstanceMatrices[slot]);
    m_MatrixDirty &= ~7u;
}

ConstantBufferGLES* GfxDeviceGLES::BuiltinMatrixBuffer(int slot)
{
    // Found again only when the parameters or the registered buffers
    // changed: the search walks every buffer.
    if (m_BuiltinBuffersFor != m_ActiveParameters || m_BuiltinBuffersGeneration != m_ConstantBufferGeneration)
    {
        // Both keys are stored before the search, so a slot with no match stays null and is not
        // searched for again at every draw.
        m_BuiltinBuffersFor = m_ActiveParameters;
        m_BuiltinBuffersGeneration = m_ConstantBufferGeneration;
        for (int i = 0; i < kBuiltinInstanceMatrixCount; ++i)
        {
            m_BuiltinBuffers[i] = nullptr;
            // The key packs the low 16 bits of the name ID with the buffer's size above them: ID 5
            // with 256 bytes gives 5 + 256 * 65536 = 16777221. A key of 0 marks a plain uniform
            // and matches no buffer.
            const int key = m_ActiveParameters->builtinMatrices[i].cbInfo;
            for (auto& [nameID, buffer] : m_ConstantBuffers)
                if (key != 0 && ((nameID & 0xFFFF) | (static_cast<int>(buffer.data.size()) << 16)) == key)
                    m_BuiltinBuffers[i] = &buffer;
        }
    }
    return m_BuiltinBuffers[slot];
}

void GfxDeviceGLES::SetConstantBufferInfo(int nameID, int size)
{
    ConstantBufferGLES& buffer = m_ConstantBuffers[nameID];
    // Raised on every call, because a new entry or a new size can change which buffer a matrix
    // slot matches.
    ++m_ConstantBufferGeneration;
    // The memory copy only grows. Existing bytes are kept and the added ones are zero.
    if (buffer.data.size() < static_cast<size_t>(size))
    {
        buffer.data.resize(static_cast<size_t>(size), 0);
        buffer.dirty = true;
    }
}

void GfxDeviceGLES::UploadConstantBuffers()
{
    if (m_ActiveParameters == nullptr || m_ActiveParameters->constantBuffers.empty() ||
        m_Layer.gl.glBindBufferBase == nullptr)
        return;
    const auto& layouts = m_ActiveParameters->constantBuffers;
    for (size_t i = 0; i < layouts.size(); ++i)
    {
        // A buffer the program names but nobody has registered is skipped, and its binding point
        // keeps what it had.
        auto found = m_ConstantBuffers.find(layouts[i].nameID);
        if (found == m_ConstantBuffers.end())
            continue;
        ConstantBufferGLES& buffer = found->second;
        // The GL buffer is made at first use with the current contents; later draws send the data
        // only when something marked it dirty.
        if (buffer.buffer == 0)
            buffer.buffer = m_Layer.CreateBuffer(8, static_cast<GLsizeiptr>(buffer.data.size()), buffer.data.data(),
                                                 GL_DYNAMIC_DRAW);
        else if (buffer.dirty)
            m_Layer.BufferSubData(buffer.buffer, 8, 0, static_cast<GLsizeiptr>(buffer.data.size()), buffer.data.data());
        buffer.dirty = false;
        // Indexed uniform-buffer binding: not in the call layer's cache.
        m_Layer.gl.glBindBufferBase(GL_UNIFORM_BUFFER, static_cast<GLuint>(i), buffer.buffer);
    }
}

// ---- programs ----

void GfxDeviceGLES::SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                                         const uint8_t* const parameterBuffers[kShaderTypeCount])
{
    // The programs this device makes are all GlslGpuProgramGLES: the exact
    // type check costs less per draw than a cast that searches the bases,
    // and the active program (cleared when it is destroyed) was checked
    // when it became active, so drawing with it again reads no type record.
    GpuProgram* vertex = programs[kShaderVertex];
    // Only the vertex slot is looked at, as the program found there is linked as a whole and
    // stands for the other stages too.
    GlslGpuProgramGLES* program = nullptr;
    if (vertex != nullptr && vertex == m_ActiveProgram)
        program = m_ActiveProgram;
    else if (vertex != nullptr && typeid(*vertex) == typeid(GlslGpuProgramGLES))
        program = static_cast<GlslGpuProgramGLES*>(vertex);
    // With no usable program the active pair is cleared, so the uploads before a draw have nothing
    // to work on.
    if (program == nullptr || program->Program() == 0)
    {
        m_ActiveProgram = nullptr;
        m_ActiveParameters = nullptr;
        return;
    }
    // The program knows the parameters it was built with; the buffer is
    // what those parameters wrote for this draw.
    const GpuProgramParameters* parameters = program->Parameters();
    // Uniforms belong to a program and buffer layouts to its parameters, so a change of either
    // means the matrices must be sent again.
    if (program != m_ActiveProgram || parameters != m_ActiveParameters)
        m_MatrixDirty |= 7;
    m_ActiveProgram = program;
    m_ActiveParameters = parameters;
    // Without values for this draw the program is only put in use and its uniforms keep what they
    // held.
    if (parameters != nullptr && parameterBuffers[kShaderVertex] != nullptr)
        program->ApplyValues(*this, *parameters, parameterBuffers[kShaderVertex]);
    else
        m_Layer.UseProgram(program->Program(), program->HasTessellation());
}

void GfxDeviceGLES::ApplyParameterValues(const uint8_t* values)
{
    // Values can be applied only to the program and parameters of the last successful
    // SetShadersThreadable; without them the call does nothing.
    if (m_ActiveProgram == nullptr || m_ActiveParameters == nullptr || values == nullptr)
        return;
    m_ActiveProgram->ApplyValues(*this, *m_ActiveParameters, values);
}

bool GfxDeviceGLES::IsShaderActive(ShaderType stage) const
{
    // Reports the vertex and fragment stages alone, even when the active program also has
    // tessellation.
    return m_ActiveProgram != nullptr && (stage == kShaderVertex || stage == kShaderFragment);
}

void GfxDeviceGLES::DestroyGpuProgramParameters(GpuProgramParameters* parameters)
{
    // Both pointers are compared with other parameters by address. If one were left behind, a new
    // object at the same address would pass for the old one, and the cached matrix buffers would
    // be used for it.
    if (parameters == m_ActiveParameters)
        m_ActiveParameters = nullptr;
    if (parameters == m_BuiltinBuffersFor)
        m_BuiltinBuffersFor = nullptr;
    KOVEX_DELETE(parameters, MemLabel::GfxDevice);
}

void GfxDeviceGLES::DestroyGpuProgram(GpuProgram* program)
{
    // The parameters it owned may go with it.
    m_BuiltinBuffersFor = nullptr;
    // The active parameters go together with the program, since they are the ones it was built
    // with. The pointers are cleared before the base class destroys it.
    if (program == m_ActiveProgram)
    {
        m_ActiveProgram = nullptr;
        m_ActiveParameters = nullptr;
    }
    GfxDevice::DestroyGpuProgram(program);
}
