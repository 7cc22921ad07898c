/*
 * Fills a temporary buffer with reflected light and then blends it onto the lighting buffer, in
 * two calls sharing one cached material. RenderDeferredReflections draws the sky over the whole
 * view, then sorts the probes and draws each as a stretched cube or, when it spans the view's
 * depth, as a quad. A draw's inputs travel through the device's built-in shader values, so they
 * are written before the pass is applied. The probe draws test the depth and stencil left by the
 * object pass, which has to run first. ApplyDeferredReflections composites the finished buffer
 * with pass 1.
 */
#include "Runtime/Camera/Deferred/DeferredReflections.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Deferred/DeferredLights.h"
#include "Runtime/Camera/Deferred/DeferredShading.h"
#include "Runtime/Camera/Deferred/DeferredShared.h"
#include "Runtime/Camera/RenderLoops/CameraRendering.h"
#include "Runtime/Camera/RenderLoops/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/GfxDevice/Base/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/Base/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshDrawing.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/Shader.h"
#include "Runtime/Textures/GraphicsHelper.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
Kovex::Material* g_DeferredReflectionsMaterial = nullptr;

const int kReflectionsFormatARGB32 = 0;
const int kReflectionsFormatARGBHalf = 2;
const int kReflectionsFormatARGB2101010 = 8;
const int kReflectionsMeshClassID = 43;
const float kReflectionsInfinity = std::numeric_limits<float>::infinity();

struct ReflectionsBuiltins
{
    int cube, hdr, boxMin, boxMax, position0, position1;
};

// The names are looked up once, on the first call; SetReflectionsDrawValues skips a slot that came
// back negative.
const ReflectionsBuiltins& GetReflectionsBuiltins()
{
    static const ReflectionsBuiltins params = {FindBuiltinTextureParam("kovex_SpecCube0"),
                                               FindBuiltinVectorParam("kovex_SpecCube0_HDR"),
                                               FindBuiltinVectorParam("kovex_SpecCube0_BoxMin"),
                                               FindBuiltinVectorParam("kovex_SpecCube0_BoxMax"),
                                               FindBuiltinVectorParam("kovex_SpecCube0_ProbePosition"),
                                               FindBuiltinVectorParam("kovex_SpecCube1_ProbePosition")};
    return params;
}

// One draw's values: the cube, its decode values, its box, and the
// probe's position with its box-projection flag and blend distance.
struct ReflectionsDrawValues
{
    TextureID cube = 0;
    Vector4f hdr, boxMin, boxMax, position0, position1;
};

void SetReflectionsDrawValues(const ReflectionsDrawValues& values)
{
    BuiltinShaderParamValues& builtins = GetGfxDevice().GetBuiltinParamValues();
    const ReflectionsBuiltins& params = GetReflectionsBuiltins();
    if (params.cube >= 0)
    {
        builtins.textures[params.cube].texture = values.cube;
        builtins.textures[params.cube].dimension = kTexDimCube;
    }
    const int slots[5] = {params.hdr, params.boxMin, params.boxMax, params.position0, params.position1};
    const Vector4f* vectors[5] = {&values.hdr, &values.boxMin, &values.boxMax, &values.position0, &values.position1};
    for (int i = 0; i < 5; ++i)
        if (slots[i] >= 0)
            builtins.vectors[slots[i]] = *vectors[i];
}

// The box sits at the probe's position plus its offset, and a negative side counts by its length:
// a size of (-4, 2, 6) gives half sizes (2, 1, 3). Sorting and drawing both take the box from
// here.
AABB ProbeWorldBounds(const ReflectionProbe& probe)
{
    const Vector3f size(std::fabs(probe.boxSize.x), std::fabs(probe.boxSize.y), std::fabs(probe.boxSize.z));
    return AABB(probe.position + probe.boxOffset, size * 0.5f);
}

Vector3f ProbeExtents(const ReflectionProbe* probe)
{
    return probe != nullptr ? ProbeWorldBounds(*probe).m_Extent : Vector3f(0, 0, 0);
}

void SetReflectionsLightAsQuad(ShaderPassContext& context, bool asQuad)
{
    static const FastPropertyName name(FastPropertyName::GetID("_LightAsQuad"));
    context.properties.SetFloat(name, asQuad ? 1.0f : 0.0f, false);
}

void SetReflectionsBlend(Kovex::Material& material, float source, float destination)
{
    static const FastPropertyName sourceName(FastPropertyName::GetID("_SrcBlend"));
    static const FastPropertyName destinationName(FastPropertyName::GetID("_DstBlend"));
    material.SetFloat(sourceName, source);
    material.SetFloat(destinationName, destination);
}

// Null means the shader is missing, has no sub-shader, is too short for the pass, or the pass
// could not be applied; the caller must then skip its draw.
const ChannelAssigns* ApplyReflectionsPass(Kovex::Material& material, ShaderPassContext& context, int pass)
{
    Shader* shader = material.GetShader();
    Prismel::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return nullptr;
    Prismel::SubShader& sub = runtime->GetActiveSubShader();
    if (pass >= sub.GetPassCount())
        return nullptr;
    return material.ApplyPass(*sub.GetPass(pass), context, *shader, pass);
}

// Half floats are used only when the camera renders with high dynamic range and the device has
// them. Otherwise the 10-bit format is tried, even for such a camera, and ARGB32 is the last
// resort, returned without asking the device.
int ReflectionsBufferFormat(bool highDynamicRange)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (highDynamicRange && caps.supportsRenderTextureFormat[kReflectionsFormatARGBHalf])
        return kReflectionsFormatARGBHalf;
    if (caps.supportsRenderTextureFormat[kReflectionsFormatARGB2101010])
        return kReflectionsFormatARGB2101010;
    return kReflectionsFormatARGB32;
}

bool LoopUsesHDR(const RenderLoop& loop)
{
    return loop.camera != nullptr && CameraCalculateUsingHDR(*loop.camera);
}

// The device states one reflections pass draws with.
struct ReflectionsStates
{
    DeviceRasterState* cullFront;
    DeviceDepthState* greaterNoWrite;
    DeviceDepthState* alwaysNoWrite;
    DeviceStencilState* disabled;
    DeviceStencilState* inside;       // the geometry bit
    DeviceStencilState* insideMarked; // the geometry and volume bits, clearing the volume bit
    DeviceBlendState* colourWrites;
};

// The same operation runs whether the test passes, fails or fails on depth, and for both faces, so
// every pixel a draw covers is treated alike.
GfxStencilState ReflectionsStencilTest(uint8_t readMask, uint8_t writeMask, uint8_t op)
{
    GfxStencilState state;
    state.stencilEnable = true;
    state.readMask = readMask;
    state.writeMask = writeMask;
    state.stencilFuncFront = state.stencilFuncBack = kFuncEqual;
    state.stencilPassOpFront = state.stencilFailOpFront = state.stencilZFailOpFront = op;
    state.stencilPassOpBack = state.stencilFailOpBack = state.stencilZFailOpBack = op;
    return state;
}

ReflectionsStates CreateReflectionsStates(GfxDevice& device)
{
    ReflectionsStates states;
    GfxRasterState raster;
    raster.cullMode = kCullFront;
    states.cullFront = device.CreateRasterState(raster);
    GfxDepthState depth;
    depth.depthWrite = false;
    depth.depthFunc = kFuncGreater;
    states.greaterNoWrite = device.CreateDepthState(depth);
    depth.depthFunc = kFuncAlways;
    states.alwaysNoWrite = device.CreateDepthState(depth);
    states.disabled = device.CreateStencilState(GfxStencilState());
    states.inside = device.CreateStencilState(ReflectionsStencilTest(kStencilGeometryBit, 255, kStencilOpKeep));
    // Passes only where both bits are set. The zero operation goes through a write mask of the
    // volume bit alone, so the draw wipes the mark from each pixel it covers, even those that
    // fail, while the geometry bit stays for the next probe.
    states.insideMarked = device.CreateStencilState(
        ReflectionsStencilTest(kStencilGeometryBit | kStencilVolumeBit, kStencilVolumeBit, kStencilOpZero));
    states.colourWrites = device.CreateBlendState(GfxBlendState());
    return states;
}

// The axis points backwards out of the camera, hence the minus signs; the result is positive in
// front of it. With the axis (0, 0, 1), the camera at z 10 and a point at z 4 it is -4 + 10 = 6.
float ViewDistance(const Vector3f& p, const Vector3f& axis, const Vector3f& cameraPosition)
{
    return Dot(p, -axis) - Dot(cameraPosition, -axis);
}
} // namespace

// Without graphics settings the cached material is returned as it stands, which may be null.
// Otherwise the setup gets the cached pointer itself to fill or update.
Kovex::Material* GetDeferredReflectionsMaterial()
{
    GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (settings == nullptr)
        return g_DeferredReflectionsMaterial;
    SetupBuiltinShaderMaterial(GetBuiltinShaderSettings(*settings, kBuiltinShaderDeferredReflections),
                               g_DeferredReflectionsMaterial, 1);
    return g_DeferredReflectionsMaterial;
}

bool DeferredReflectionsInUse()
{
    GraphicsSettings* settings = GetGraphicsSettingsPtr();
    return settings != nullptr && GetBuiltinShaderSettings(*settings, kBuiltinShaderDeferredReflections).m_Mode != 0 &&
           GetDeferredReflectionsMaterial() != nullptr;
}

// A null entry counts as importance 1 with an empty box, so the sort can take it. Size is the
// squared length of the half sizes: of two probes of equal importance, a cube of side 10 gives 75
// and one of side 4 gives 12, so the first is drawn earlier and the second covers it.
bool CompareReflectionProbesForDeferred(const ReflectionProbe* a, const ReflectionProbe* b)
{
    const int importanceA = a != nullptr ? a->importance : 1;
    const int importanceB = b != nullptr ? b->importance : 1;
    if (importanceA != importanceB)
        return importanceA < importanceB;
    const Vector3f extentsA = ProbeExtents(a), extentsB = ProbeExtents(b);
    return Dot(extentsA, extentsA) > Dot(extentsB, extentsB);
}

void RenderDeferredReflections(DeferredPassContext& pass, RenderTexture* cameraTarget,
                               RenderTexture*& reflectionsBuffer)
{
    reflectionsBuffer = nullptr;
    RenderLoop& loop = pass.loop;
    Kovex::Material* material = GetDeferredReflectionsMaterial();
    RenderBufferManager* pool = GetRenderBufferManager();
    if (material == nullptr || loop.camera == nullptr || pool == nullptr)
        return;
    Camera& camera = *loop.camera;
    const int format = ReflectionsBufferFormat(LoopUsesHDR(loop));
    RenderTexture* buffer = pool->GetTempBuffer(-1, -1, 0, format, 0, 0, 1);
    if (buffer == nullptr)
    {
        ReportDebugMessage(FormatString("Failed to create RenderTexture with format %d", format).c_str(), 0, __FILE__,
                           __LINE__, 512, 0);
        return;
    }
    buffer->SetName("Deferred Reflections");
    buffer->SetFilterMode(0);
    buffer->Create();
    SetBuiltinTexture(*loop.builtinOwner, kBuiltinSlotReflections, buffer);
    reflectionsBuffer = buffer;
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceHandle targetColour, targetDepth;
    DeferredTargetSurfaces(camera, cameraTarget, targetColour, targetDepth);
    RenderSurfaceHandle colour[1] = {buffer->GetColorSurfaceHandle()};
    // The new buffer is bound with the camera's own depth surface, because the probe draws below
    // test its depth and the geometry bit in its stencil.
    RenderTexture::SetActiveSurfaces(1, colour, targetDepth, &buffer, 0, -1, 0);
    const float clear[4] = {0, 0, 0, 0};
    device.Clear(1, clear, 1.0f, 0);
    ShaderPassContext& context = GetDefaultPassContext();
    ExecuteCameraEvent(camera, kCameraEventReflectionsBegin, context);

    const float nearPlane = camera.GetProjectionNear();
    const float farPlane = camera.GetProjectionFar();
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    Vector3f axis(cameraToWorld.Get(0, 2), cameraToWorld.Get(1, 2), cameraToWorld.Get(2, 2));
    const float axisLength = std::sqrt(Dot(axis, axis));
    // An axis too short to normalise becomes zero, which puts every probe at distance 0 instead of
    // dividing by almost nothing.
    axis = axisLength > 1e-5f ? axis * (1.0f / axisLength) : Vector3f(0, 0, 0);

    const ReflectionsStates states = CreateReflectionsStates(device);
    device.SetStencilState(states.disabled, 0);

    // The sky's reflection under everything.
    const ReflectionProbes& probes = GetReflectionProbes();
    const ProbeSlot& sky = probes.GetDefaultBlendData().slots[0];
    ReflectionsDrawValues values;
    values.cube = sky.textureID;
    values.hdr = sky.hdrDecode;
    values.boxMin = Vector4f(-kReflectionsInfinity, -kReflectionsInfinity, -kReflectionsInfinity, 1);
    values.boxMax = Vector4f(kReflectionsInfinity, kReflectionsInfinity, kReflectionsInfinity, 1);
    values.position0 = Vector4f(0, 0, 0, 0);
    values.position1 = Vector4f(0, 0, 0, 1);
    SetReflectionsDrawValues(values);
    SetReflectionsLightAsQuad(context, true);
    SetReflectionsBlend(*material, kBlendOne, kBlendZero);
    if (const ChannelAssigns* channels = ApplyReflectionsPass(*material, context, 0))
    {
        // Set after the pass is applied, so that the shader's own depth state cannot replace it.
        // The quad has to cover the view whatever depth is stored, and must leave that depth for
        // the probes.
        device.SetDepthState(states.alwaysNoWrite);
        DrawViewQuad(loop, *channels, 0, 1, 0, 1, nearPlane * 1.001f);
    }

    dynamic_array<ReflectionProbe*> sorted(MemLabel::TempAlloc);
    sorted.assign(probes.GetProbes().begin(), probes.GetProbes().end());
    // Later draws blend over earlier ones, so this order decides which probe shows where boxes
    // overlap. The stable sort keeps probes of equal importance and size in the order of the
    // manager's list, which itself stays untouched.
    std::stable_sort(sorted.begin(), sorted.end(), CompareReflectionProbesForDeferred);
    // The box of every probe; without it only probes drawn as quads show.
    Mesh* cube =
        sorted.empty()
            ? nullptr
            : dynamic_cast<Mesh*>(GetBuiltinResourceManager().GetResource(kReflectionsMeshClassID, "Cube.fbx"));
    // Source alpha over one minus source alpha.
    SetReflectionsBlend(*material, 5, 10);
    for (ReflectionProbe* probe : sorted)
    {
        if (probe == nullptr)
            continue;
        const AABB bounds = ProbeWorldBounds(*probe);
        const Vector3f& c = bounds.m_Center;
        const float b = probe->blendDistance;
        // The drawn volume is the box grown by the blend distance on every side, while the shader
        // gets the box itself. Half size 5 with blend distance 1 is drawn with edges of 12, but
        // boxMin and boxMax stay 5 from the centre.
        const Vector3f grown = bounds.m_Extent + Vector3f(b, b, b);
        Matrix4x4f volume;
        volume.SetTranslate(c);
        volume.Scale(grown * 2.0f);
        const float r = std::sqrt(Dot(grown, grown));
        const float d = ViewDistance(c, axis, loop.cameraPosition);
        // The test uses a sphere of radius r around the grown box, with the planes pulled in by
        // 0.1 percent. With planes at 0.3 and 1000, a probe at distance 5 with radius 6 crosses
        // the near plane (-1 <= 0.3003) but not the far one (11 < 999), so it is drawn as a cube;
        // with radius 1000 it crosses both and becomes a quad.
        const bool crossesNear = d - r <= nearPlane * 1.001f;
        const bool crossesFar = d + r >= farPlane * 0.999f;
        const bool asQuad = crossesNear && crossesFar;

        values.cube = probes.GetProbeTextureID(*probe);
        values.hdr = Vector4f(probe->intensity, 1.0f, 0.0f, 0.0f);
        const Vector3f lo = c - bounds.m_Extent, hi = c + bounds.m_Extent;
        values.boxMin = Vector4f(lo.x, lo.y, lo.z, 1);
        values.boxMax = Vector4f(hi.x, hi.y, hi.z, 1);
        values.position0 =
            Vector4f(probe->position.x, probe->position.y, probe->position.z, probe->boxProjection ? 1.0f : 0.0f);
        // The blend distance is kept at 0.001 or more, so a probe without blending does not hand
        // the shader a zero.
        values.position1 = Vector4f(0, 0, 0, std::max(b, 0.001f));
        SetReflectionsDrawValues(values);
        SetReflectionsLightAsQuad(context, asQuad);

        // Marking needs the whole box between the two planes, since a clipped cube would leave
        // part of its volume unmarked. It costs a second draw of the cube but narrows the pixels
        // the probe then shades.
        const bool marked = !crossesNear && !crossesFar && cube != nullptr;
        if (marked)
        {
            const ChannelAssigns marking = SetupVolumeStencilMarking(device, context, 0, kStencilGeometryBit);
            DrawMeshNow(marking, *cube, volume, kNonUniformScaleTransform, -1);
            device.SetBlendState(states.colourWrites);
        }
        const ChannelAssigns* channels = ApplyReflectionsPass(*material, context, 0);
        if (channels == nullptr)
            continue;
        if (asQuad)
        {
            // A fresh test of the geometry bit: the state left by the probe
            // drawn before may test a volume bit this quad never marked.
            device.SetStencilState(states.inside, kStencilGeometryBit);
            DrawViewQuad(loop, *channels, 0, 1, 0, 1, nearPlane * 1.001f);
            continue;
        }
        if (cube == nullptr)
            continue;
        // With the camera in or near the box its front faces may be clipped, so the back faces are
        // drawn instead, and they pass where the stored surface lies nearer than they do.
        if (crossesNear)
        {
            device.SetRasterState(states.cullFront);
            device.SetDepthState(states.greaterNoWrite);
        }
        if (marked)
            device.SetStencilState(states.insideMarked, kStencilGeometryBit | kStencilVolumeBit);
        else
            device.SetStencilState(states.inside, kStencilGeometryBit);
        DrawMeshNow(*channels, *cube, volume, kNonUniformScaleTransform, -1);
    }
    device.SetStencilState(states.disabled, 0);
    ExecuteCameraEvent(camera, kCameraEventReflectionsEnd, context);
}

void ApplyDeferredReflections(DeferredPassContext& pass, RenderTexture* reflectionsBuffer,
                              RenderTexture* lightingBuffer)
{
    Kovex::Material* material = GetDeferredReflectionsMaterial();
    // A frame whose reflections buffer could not be made has nothing to add.
    if (material == nullptr || reflectionsBuffer == nullptr || pass.loop.camera == nullptr)
        return;
    // The composite is the second pass, while the material is accepted with one. A shader of one
    // pass can fill the buffer but cannot bring it onto the lighting.
    Shader* shader = material->GetShader();
    Prismel::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0 || runtime->GetSubShader(0).GetPassCount() < 2)
        return;
    // One and one adds: 0.3 in the target and 0.2 from the pass give 0.5. Destination colour and
    // zero multiplies: 0.5 and 0.4 give 0.2. The test is the one RenderDeferredShading uses to
    // choose the lighting target, so the two agree.
    if (LoopUsesHDR(pass.loop))
        SetReflectionsBlend(*material, kBlendOne, kBlendOne);
    else
        SetReflectionsBlend(*material, kBlendDstColor, kBlendZero);
    ShaderPassContext& context = GetDefaultPassContext();
    static const FastPropertyName reflections(FastPropertyName::GetID("_CameraReflectionsTexture"));
    context.properties.SetTexture(reflections, reflectionsBuffer);
    SetReflectionsLightAsQuad(context, true);
    // With high dynamic range the lighting buffer is the camera's own target.
    if (lightingBuffer != nullptr)
        RenderTexture::SetActive(lightingBuffer, 0, -1, 0);
    else
        DeferredBindTarget(*pass.loop.camera, nullptr, 0);
    Prismel::SubShader& sub = runtime->GetSubShader(0);
    const ChannelAssigns* channels = material->ApplyPass(*sub.GetPass(1), context, *shader, 1);
    if (channels != nullptr)
        DrawViewQuad(pass.loop, *channels, 0, 1, 0, 1, pass.loop.camera->GetProjectionNear() * 1.001f);
}

void CleanupDeferredReflectionsMaterial()
{
    // Only the pointer is dropped; the material object is not destroyed here. The next
    // GetDeferredReflectionsMaterial starts from an empty slot.
    g_DeferredReflectionsMaterial = nullptr;
}
