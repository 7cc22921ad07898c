/*
 * Draws the sky around the camera. RenderSkybox saves the device matrices, sets its own, loads the
 * sun into the lighting constants, and then draws either six cube faces, one per pass, or a sphere
 * once per suitable pass. Both ways apply the material pass first, because that yields the
 * channels DrawSkyboxGeometry needs. A missing material, shader or buffer results in nothing being
 * drawn.
 */
#include "Runtime/Lighting/Skybox.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/PixelSpaceMatrices.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightShaderSetup.h"
#include "Runtime/Lighting/LightingBuiltins.h"
#include "Runtime/Lighting/ReflectionProbeRenderCount.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/SkyboxMeshes.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"

namespace
{
const int kSixSidedPassCount = 6;
// Light modes of the passes a skybox mesh draws: always, forward base, vertex.
const uint32_t kSkyboxMeshPassTypes = 0x13;

// The shader reference is written even when the answer is null, so callers test the returned
// sub-shader before they use it.
Prismel::SubShader* ActiveSubShader(Kovex::Material& material, Shader*& shader)
{
    shader = material.GetShader();
    if (shader == nullptr || shader->GetRuntimeShader() == nullptr ||
        shader->GetRuntimeShader()->GetSubShaderCount() == 0)
        return nullptr;
    return &shader->GetRuntimeShader()->GetActiveSubShader();
}

void DrawSkyboxGeometry(GfxDevice& device, VertexBuffer* buffer, uint32_t stride, VertexDeclaration* declaration,
                        uint32_t firstVertex, uint32_t vertexCount, const ChannelAssigns& channels)
{
    if (buffer == nullptr)
        return;
    VertexStreamSource stream;
    stream.buffer = buffer;
    stream.stride = stride;
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangles;
    range.firstVertex = firstVertex;
    range.vertexCount = vertexCount;
    device.DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, channels);
}
}

// Answers whether the projection was written. In stereo it is left untouched and the device keeps
// the one it has.
bool CalculateSkyboxMatrices(const Camera& camera, Matrix4x4f& world, Matrix4x4f& projection)
{
    const CameraRenderFunctions& functions = GetRenderManager().GetCameraRenderFunctions();
    if (functions.isStereoEnabled != nullptr && functions.isStereoEnabled(camera))
    {
        // The cube's corners (at sqrt(3) times its scale) stay within the far plane.
        const float scale = camera.GetFar() * 0.99f * 0.57735026f;
        // A far plane of 1000 gives a scale of about 571.6, and the corners lie at 571.6 * 1.732 =
        // 990.
        world.SetTranslate(camera.GetPosition());
        Matrix4x4f scaling;
        scaling.SetScale(Vector3f(scale, scale, scale));
        world *= scaling;
        return false;
    }
    // The near plane moves a hundred times closer while the cube is scaled to ten times the far
    // distance, so the camera's own projection would clip it. The terms set below avoid that.
    const float nearPlane = camera.GetNear() * 0.01f;
    const float farPlane = camera.GetFar() * 10.0f;
    world.SetTranslate(camera.GetPosition());
    Matrix4x4f scale;
    scale.SetScale(Vector3f(farPlane, farPlane, farPlane));
    // Scaling is applied before the translation, so the cube stays centred on the camera and the
    // sky shows no parallax when it moves.
    world *= scale;
    if (camera.GetOrthographic())
        projection.SetIdentity();
    else
        projection = camera.GetProjectionMatrixForNear(nearPlane);
    // Far plane at infinity: z/w tends to 1 but never passes it.
    projection.Get(2, 2) = -0.99999899f;
    // At a distance d in front of the camera z/w is 0.999999 - 1.999999 * near / d: -1 at the near
    // plane, and close to 0.999999 far away.
    projection.Get(2, 3) = -1.999999f * nearPlane;
    projection.Get(3, 2) = -1.0f;
    // Identity left a 1 here. With 0, w is the view depth alone, so an orthographic camera also
    // sees the sky in perspective, with a 90 degree view.
    if (camera.GetOrthographic())
        projection.Get(3, 3) = 0.0f;
    return true;
}

void SetupSkyboxLighting(GfxDevice&)
{
    const LightingBuiltins& b = GetLightingBuiltins();
    const RenderSettings* settings = GetRenderSettingsPtr();
    const Light* sun = settings != nullptr ? settings->GetSunLight() : nullptr;
    if (sun != nullptr)
    {
        const SharedLightData& data = sun->GetSharedLightData();
        // Shaders expect the direction towards the light, hence the negated forward axis; w = 0
        // marks it as a direction, not a position.
        const Vector3f back = -data.GetForward();
        BuiltinVector(b.worldSpaceLightPos0) = Vector4f(back.x, back.y, back.z, 0.0f);
        // A probe's picture of the sky leaves out the sun's colour.
        const ColorRGBAf& c = data.m_ShaderData.color;
        BuiltinVector(b.lightColor0) =
            ReflectionProbeRenderCount() > 0 ? Vector4f(0, 0, 0, 0) : Vector4f(c.r, c.g, c.b, c.a);
    }
    else
    {
        // Without a sun the direction is a fixed one and the colour black, so values from an
        // earlier draw do not leak into the sky.
        BuiltinVector(b.worldSpaceLightPos0) = Vector4f(0, 0, -1, 0);
        BuiltinVector(b.lightColor0) = Vector4f(0, 0, 0, 0);
    }
    // A count of zero leaves the sky with no vertex lights.
    SetupVertexLitLights(0, nullptr, GetDefaultPassContext());
    // The sky is drawn without ambient harmonics.
    for (int index : b.sh)
        BuiltinVector(index) = Vector4f(0, 0, 0, 0);
}

// The face number is also the pass number, so pass 2 holds the material state for face 2.
void DrawSkyboxFace(Kovex::Material& material, int face)
{
    Shader* shader = nullptr;
    Prismel::SubShader* subShader = ActiveSubShader(material, shader);
    if (subShader == nullptr || face < 0 || face >= subShader->GetPassCount() || subShader->GetPass(face)->disabled)
        return;
    const ChannelAssigns* channels =
        material.ApplyPass(*subShader->GetPass(face), GetDefaultPassContext(), *shader, face);
    // No channels means the pass could not be applied, so there is nothing to draw with.
    if (channels == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    // Each face is two triangles, six vertices in a row: face 2 starts at vertex 12.
    DrawSkyboxGeometry(device, SkyboxCubeVertexBuffer(device), sizeof(SkyboxCubeVertex),
                       SkyboxCubeVertexDeclaration(device), static_cast<uint32_t>(6 * face), 6, *channels);
}

void DrawSkyboxMesh(Kovex::Material& material)
{
    Shader* shader = nullptr;
    Prismel::SubShader* subShader = ActiveSubShader(material, shader);
    if (subShader == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    for (int i = 0; i < subShader->GetPassCount(); ++i)
    {
        const int type = subShader->GetPass(i)->lightMode;
        // The mask is 10011 in binary, so modes 0, 1 and 4 pass. The range test has to come first,
        // because shifting by a negative count is undefined.
        if (type < 0 || type >= 5 || ((kSkyboxMeshPassTypes >> type) & 1) == 0 || subShader->GetPass(i)->disabled)
            continue;
        const ChannelAssigns* channels =
            material.ApplyPass(*subShader->GetPass(i), GetDefaultPassContext(), *shader, i);
        // Skips just this pass; later ones can still draw.
        if (channels == nullptr)
            continue;
        DrawSkyboxGeometry(device, SkyboxSphereVertexBuffer(device), sizeof(SkyboxSphereVertex),
                           SkyboxSphereVertexDeclaration(device), 0,
                           static_cast<uint32_t>(GetSkyboxSphereVertexCount()), *channels);
    }
}

void RenderSkybox(Kovex::Material* material, const Camera& camera)
{
    if (material == nullptr || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // Has to be created before the matrices change, and it lives until the function returns,
    // including the early return below.
    SavedDeviceMatrices saved(device);
    Matrix4x4f world, projection;
    const bool projected = CalculateSkyboxMatrices(camera, world, projection);
    device.SetWorldMatrix(world);
    // In stereo the local projection was never filled in and must not reach the device.
    if (projected)
        device.SetProjectionMatrix(projection);
    SetupSkyboxLighting(device);
    Shader* shader = nullptr;
    Prismel::SubShader* subShader = ActiveSubShader(*material, shader);
    if (subShader == nullptr)
        return;
    // Six passes alone are not enough: with a nonzero descriptionFlag the material is drawn on the
    // sphere.
    if (subShader->GetPassCount() == kSixSidedPassCount && shader->GetRuntimeShader()->descriptionFlag == 0)
        for (int face = 0; face < kSixSidedPassCount; ++face)
            DrawSkyboxFace(*material, face);
    else
        DrawSkyboxMesh(*material);
}
