/*
 * Clears the current render target, draws textured quads, collects shader stage values and binds
 * render surfaces, all through the graphics device. Clear uses the device's own clear when that
 * can cover the viewport and otherwise hands over to ClearWithQuad, which applies a pass of a
 * built-in shader and draws with temporary matrices and wireframe off. The only state kept between
 * calls is the reference to that shader. The remaining functions work on what the caller passes
 * in, and some write back into it: the parameter buffer grows and the surfaces lose their pending
 * actions.
 */
#include "Runtime/Textures/GraphicsHelper.h"

#include <cstring>

#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Shaders/ProgramParameterValues.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/Shader.h"
#include "Runtime/Shaders/Runtime/ShaderProgram.h"

namespace
{
enum
{
    // One pass for each combination of the three clear bits, so the flags themselves serve as the
    // pass index.
    kClearPassCount = 8,
};

// Kept by instance ID, not by address: the player's clean-up destroys the
// built-in shader, and a later boot in the same process looks it up again.
// A failed lookup is tried again on the next clear.
PPtr<Shader> g_ClearShader;

// Returns null while the built-in resource manager isn't initialized, or when the resource is
// absent or not a Shader; callers must handle that.
Shader* GetClearShader()
{
    Shader* shader = g_ClearShader;
    if (shader == nullptr && IsBuiltinResourceManagerInitialized())
    {
        shader = dynamic_cast<Shader*>(GetBuiltinResourceManager().GetResource(kClassShader, "Internal-Clear.shader"));
        g_ClearShader = PPtr<Shader>(shader);
    }
    return shader;
}

// Copies the device's three matrices when constructed and puts them back when destroyed, so every
// way out of the enclosing block restores them. It holds the device by reference, so the device
// must outlive it.
class SavedDeviceMatrices
{
public:
    explicit SavedDeviceMatrices(GfxDevice& device)
        : m_Device(device), m_World(device.GetWorldMatrix()), m_View(device.GetViewMatrix()),
          m_Projection(device.GetProjectionMatrix())
    {
    }
    ~SavedDeviceMatrices()
    {
        m_Device.SetProjectionMatrix(m_Projection);
        m_Device.SetViewMatrix(m_View);
        m_Device.SetWorldMatrix(m_World);
    }

private:
    GfxDevice& m_Device;
    Matrix4x4f m_World, m_View, m_Projection;
};
}

void GraphicsHelper::Clear(uint32_t clearFlags, const float color[4], float depth, uint32_t stencil,
                           const ShaderPropertySheet* propertySheet)
{
    GfxDevice& device = GetGfxDevice();
    const RectInt viewport = device.GetViewport();
    // The viewport covers the whole target only if it starts at the origin and matches both sizes.
    // A device without hasClearForAnyViewport gets the direct clear only in that case.
    const bool whole = viewport.x == 0 && viewport.y == 0 && viewport.width == device.GetCurrentTargetWidth() &&
                       viewport.height == device.GetCurrentTargetHeight();
    if (GetGraphicsCaps().hasClearForAnyViewport || whole)
        device.Clear(clearFlags, color, depth, stencil);
    else
        ClearWithQuad(clearFlags, color, propertySheet);
}

void GraphicsHelper::ClearWithQuad(uint32_t clearFlags, const float color[4], const ShaderPropertySheet* propertySheet)
{
    Shader* shader = GetClearShader();
    // Without a usable shader the function returns before touching device state, and the target
    // keeps its contents.
    if (shader == nullptr || shader->GetRuntimeShader() == nullptr)
        return;
    Prismel::SubShader& subShader = shader->GetRuntimeShader()->GetActiveSubShader();
    // With exactly eight passes, the masked index below, 0 to 7, is always in range.
    if (subShader.GetPassCount() != kClearPassCount)
        return;
    // Colour and depth together are 1 | 2 = 3, so pass 3 is drawn; higher flag bits are dropped.
    const int passIndex = static_cast<int>(clearFlags & 7);
    // The pass has to be applied before drawing, and the channel assignments it returns are what
    // ImmediateBegin needs below.
    const ChannelAssigns* channels =
        subShader.GetPass(passIndex)->ApplyPass(0, propertySheet, GetDefaultPassContext(), shader, passIndex);

    GfxDevice& device = GetGfxDevice();
    // In wireframe mode only the quad's edges would be drawn, leaving the inside uncleared. The
    // caller's setting is put back at the end.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    {
        // The inner block ends the life of this object right after the draw, which restores the
        // matrices.
        SavedDeviceMatrices saved(device);
        Matrix4x4f projection;
        // The projection spans 0 to 1 in x and y, matching the quad's corners, so the quad fills
        // the viewport.
        projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(Matrix4x4f());
        device.SetWorldMatrix(Matrix4x4f());

        // At eye depth -100, the far plane, the quad lies behind everything.
        device.ImmediateBegin(kPrimitiveQuads, channels);
        device.ImmediateColor(color[0], color[1], color[2], color[3]);
        device.ImmediateVertex(0.0f, 0.0f, -100.0f);
        device.ImmediateVertex(0.0f, 1.0f, -100.0f);
        device.ImmediateVertex(1.0f, 1.0f, -100.0f);
        device.ImmediateVertex(1.0f, 0.0f, -100.0f);
        device.ImmediateEnd();
    }
    device.SetWireframe(wireframe);
}

void GraphicsHelper::DrawQuad(GfxDevice& device, const ChannelAssigns* channels, bool flipV, float maxU, float maxV)
{
    // v0 belongs to the y = 0 edge and v1 to the y = 1 edge. With flipV and maxV 0.75 the lower
    // edge gets 0.75 and the upper one 0.
    const float v0 = flipV ? maxV : 0.0f;
    const float v1 = flipV ? 0.0f : maxV;
    device.ImmediateBegin(kPrimitiveQuads, channels);
    device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
    // A texture coordinate applies to the vertex that follows it, so each pair must stay in this
    // order; the white colour is set once for all four.
    device.ImmediateTexCoordAll(0.0f, v0, 0.0f);
    device.ImmediateVertex(0.0f, 0.0f, 0.1f);
    device.ImmediateTexCoordAll(0.0f, v1, 0.0f);
    device.ImmediateVertex(0.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(maxU, v1, 0.0f);
    device.ImmediateVertex(1.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(maxU, v0, 0.0f);
    device.ImmediateVertex(1.0f, 0.0f, 0.1f);
    device.ImmediateEnd();
}

void GraphicsHelper::PrepareShaderParameterBuffers(dynamic_array<uint8_t>& buffer, GpuProgram* outPrograms[kStageCount],
                                                   const GpuProgramParameters* outParameters[kStageCount],
                                                   const uint8_t* outValueBlocks[kStageCount],
                                                   Prismel::SubProgram* const stages[kStageCount],
                                                   const ShaderPropertySheet* propertySheet,
                                                   const ShaderPassContext& passContext)
{
    // Offsets are kept because the buffer may already hold data and may move as it grows. If it
    // enters with 32 bytes and the first stage appends 64, the next stage starts at 96.
    size_t offsets[kStageCount] = {};
    for (int i = 0; i < kStageCount; ++i)
    {
        // Cleared before the null test, so an absent stage leaves three null outputs rather than
        // old values.
        outPrograms[i] = nullptr;
        outParameters[i] = nullptr;
        outValueBlocks[i] = nullptr;
        if (stages[i] == nullptr)
            continue;
        GpuProgramParameters& parameters = stages[i]->GetParameters();
        // Must come before WriteProgramValues, which reads these parameters.
        parameters.FinalizeIfNeeded();
        offsets[i] = buffer.size();
        WriteProgramValues(parameters, propertySheet, &passContext.properties, buffer, 0, nullptr, nullptr);
        outPrograms[i] = stages[i]->GetGpuProgram();
        outParameters[i] = &parameters;
    }
    // The test is on the program, so a stage whose program is null keeps a null value block even
    // though its values were appended. The pointers hold only until the buffer next grows or is
    // freed.
    for (int i = 0; i < kStageCount; ++i)
        if (outPrograms[i] != nullptr)
            outValueBlocks[i] = buffer.data() + offsets[i];
}

void SetRenderTargetsFromSurfaces(GfxDevice& device, int colorCount, RenderSurfaceHandle* colorSurfaces,
                                  RenderSurfaceHandle depthSurface, int mipLevel, int cubemapFace, uint32_t flags)
{
    RenderSurfaceSetup setup;
    // Zeroing the setup gives unused colour slots, and slots without a surface object, load and
    // store actions of 0.
    std::memset(static_cast<void*>(&setup), 0, sizeof(setup));
    setup.colorCount = colorCount;
    for (int i = 0; i < colorCount && i < kMaxColorTargets; ++i)
    {
        setup.color[i] = colorSurfaces[i];
        if (RenderSurfaceBase* surface = colorSurfaces[i].object)
        {
            // Read first, then reset: a surface bound again without new actions passes 0, and one
            // listed in two slots hands its actions to the first only.
            setup.colorLoadAction[i] = surface->loadAction;
            setup.colorStoreAction[i] = surface->storeAction;
            surface->loadAction = 0;
            surface->storeAction = 0;
        }
    }
    setup.depth = depthSurface;
    if (RenderSurfaceBase* surface = depthSurface.object)
    {
        // Depth follows the same rule: its actions are passed once, then cleared on the surface.
        setup.depthLoadAction = surface->loadAction;
        setup.depthStoreAction = surface->storeAction;
        surface->loadAction = 0;
        surface->storeAction = 0;
    }
    setup.mipLevel = mipLevel;
    setup.cubeFace = cubemapFace;
    setup.flags = flags;
    device.SetRenderTargets(setup);
}
