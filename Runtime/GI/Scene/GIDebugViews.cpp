/*
 * Draws GI debug pictures through the current graphics device: a texture in a screen corner with
 * an optional UV wireframe over it, and box outlines in the scene. The RenderGIDebug functions
 * fetch a kept material, write its values and set its first pass; the channels they return feed
 * the draw that must follow before another pass is set. The two drawing functions change device
 * state, then put back what they saved, so neither returns early after its first change. A missing
 * shader shows up as null channels and drops just the part that needed it.
 */
#include "Runtime/GI/Scene/GIDebugViews.h"

#include <algorithm>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/GfxDevice/Base/FastPropertyName.h"
#include "Runtime/GfxDevice/Base/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GI/SceneMapping/EnlightenSceneMapping.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshDrawing.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/ScriptMapper.h"
#include "Runtime/Shaders/Runtime/Shader.h"
#include "Runtime/Textures/Texture.h"

const ColorRGBAf kGIDebugFrameColor(1, 1, 1, 1);
const ColorRGBAf kGIDebugUnscaledFrameColor(242.0f / 255.0f, 184.0f / 255.0f, 68.0f / 255.0f, 1);
const ColorRGBAf kGIDebugLayoutColor(125.0f / 255.0f, 176.0f / 255.0f, 250.0f / 255.0f, 95.0f / 255.0f);

namespace
{
// The values index both kDebugShaderNames and the kept materials in DebugMaterial, so a new shader
// goes before kDebugShaderCount with its name at the same place in the table.
enum DebugShader
{
    kDebugTextureUV,
    kDebugUV1sAsPositions,
    kDebugColor,
    kDebugShaderCount,
};

const char* const kDebugShaderNames[kDebugShaderCount] = {"Hidden/GIDebug/TextureUV", "Hidden/GIDebug/UV1sAsPositions",
                                                          "Unlit/Color"};

// Made once from its shader and kept; held by ID so a material destroyed
// with the scene data is made again.
Kovex::Material* DebugMaterial(DebugShader which)
{
    static PPtr<Kovex::Material> kept[kDebugShaderCount];
    Kovex::Material* material = kept[which];
    // A live material whose shader is gone is replaced too, because SetFirstPass reads the shader
    // without a check.
    if (material != nullptr && material->GetShader() != nullptr)
        return material;
    const ScriptMapper* mapper = GetScriptMapper();
    // A failed lookup is not remembered: the call returns null and the next one searches again, so
    // the views begin to draw once the shader can be found.
    Shader* shader = mapper != nullptr ? mapper->FindShader(kDebugShaderNames[which]) : nullptr;
    if (shader == nullptr)
        return nullptr;
    material = Kovex::Material::CreateMaterial(*shader, 61);
    kept[which] = PPtr<Kovex::Material>(material);
    return material;
}

const FastPropertyName& Property(int which)
{
    // Built on the first call, not during static initialisation, so GetID does not run before the
    // program has started up.
    static const FastPropertyName names[] = {
        FastPropertyName(FastPropertyName::GetID("_MainTex")),
        FastPropertyName(FastPropertyName::GetID("_StaticUV1")),
        FastPropertyName(FastPropertyName::GetID("_Decode_HDR")),
        FastPropertyName(FastPropertyName::GetID("_ConvertToLinearSpace")),
        FastPropertyName(FastPropertyName::GetID("_Color")),
    };
    return names[which];
}
// Indexes into the names array in Property, in the same order: kDecodeHDR is 2 and names[2] is
// _Decode_HDR. A new property must be added at the same place in both, as the index is not
// range-checked.
enum
{
    kMainTex,
    kStaticUV1,
    kDecodeHDR,
    kConvertToLinearSpace,
    kColor,
};

const ChannelAssigns* SetFirstPass(Kovex::Material& material)
{
    return material.SetPass(0, GetDefaultPassContext(), material.GetShader()->GetActiveSubShaderIndex());
}

// Positions equal the texture coordinates, 0 to 1 on both axes, so the quad fills the viewport
// only under the 0 to 1 orthographic projection and identity matrices that DrawGIDebugTexture
// sets. Its depth of 0.1 lies within that projection's -1 to 1 range.
void DrawFullQuad(GfxDevice& device, const ChannelAssigns* channels)
{
    static const float kCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    device.ImmediateBegin(kPrimitiveQuads, channels);
    for (const auto& corner : kCorners)
    {
        device.ImmediateTexCoordAll(corner[0], corner[1], 0.0f);
        device.ImmediateVertex(corner[0], corner[1], 0.1f);
    }
    device.ImmediateEnd();
}

// Draws into whatever viewport is set. The caller leaves the picture's viewport in place, which is
// what puts the lines over the picture.
void DrawUVLayout(GfxDevice& device, MeshRenderer& renderer, int uvSet)
{
    if (uvSet < 0)
        return;
    // Scale 1 and offset 0 stay in use for a realtime set without a mapping entry, for a baked set
    // on a renderer that has subset indices, and for sets above 1.
    Vector4f scaleOffset(1, 1, 0, 0);
    if (uvSet == 1)
    {
        const LightmapSettings* settings = GetLightmapSettings();
        const EnlightenRendererInformation* entry =
            settings != nullptr ? settings->GetEnlightenSceneMapping().FindRendererInformation(renderer.GetInstanceID())
                                : nullptr;
        if (entry != nullptr)
            scaleOffset = GetRendererDynamicLightmapST(&renderer, *entry);
    }
    else if (uvSet == 0 && renderer.GetSubsetIndices().empty())
        scaleOffset = renderer.GetLightmapST();
    Mesh* mesh = renderer.GetCachedMesh();
    if (mesh == nullptr)
        return;
    const ChannelAssigns* channels = RenderGIDebugUV1sAsPositions(kGIDebugLayoutColor, scaleOffset, uvSet);
    if (channels == nullptr)
        return;
    // Wireframe goes on only after the last early return, so no path out of this function leaves
    // it on for later draws.
    device.SetWireframe(true);
    for (int i = 0; i < mesh->GetSubMeshCount(); ++i)
        DrawMeshRaw(*channels, *mesh, i);
    device.SetWireframe(false);
}
} // namespace

GIDebugTextureValues GetGIDebugTextureValues(int kind, bool linearColorSpace)
{
    GIDebugTextureValues values;
    // Kinds that don't replace this, such as albedo and charting, keep it; the two floats start at
    // 0 from the struct's own defaults.
    values.decodeHDR = Vector4f(-1, 1, 0, 0);
    switch (kind)
    {
    case kGIDebugAlbedo:
    case kGIDebugEmission:
        values.staticUV1 = 1.0f;
        break;
    case kGIDebugIrradiance:
        values.decodeHDR = Vector4f(97, 1, 0, 0);
        // The conversion is asked for only when the active colour space is not linear. The baked
        // lightmap case shares directionality's decode values but leaves the conversion at 0.
        values.convertToLinearSpace = linearColorSpace ? 0.0f : 1.0f;
        break;
    case kGIDebugDirectionality:
        values.decodeHDR = Vector4f(5, 1, 0, 0);
        values.convertToLinearSpace = linearColorSpace ? 0.0f : 1.0f;
        break;
    case kGIDebugBakedLightmap:
        values.decodeHDR = Vector4f(5, 1, 0, 0);
        break;
    default:
        break;
    }
    return values;
}

const ChannelAssigns* RenderGIDebugTextureUV(Texture* texture, int kind, const Vector4f& scaleOffset)
{
    Kovex::Material* material = DebugMaterial(kDebugTextureUV);
    if (material == nullptr)
        return nullptr;
    const GIDebugTextureValues values = GetGIDebugTextureValues(kind, GetActiveColorSpace() == 1);
    // A null texture is passed on with ID 0, so the slot is overwritten and the shared material
    // does not go on showing the previous picture.
    material->SetTexture(Property(kMainTex), texture, texture != nullptr ? texture->GetInstanceID() : 0);
    // The vector packs the scale in x and y and the offset in z and w.
    material->SetTextureScaleAndOffset(Property(kMainTex), Vector2f(scaleOffset.x, scaleOffset.y),
                                       Vector2f(scaleOffset.z, scaleOffset.w));
    const Vector4f& d = values.decodeHDR;
    material->SetColor(Property(kDecodeHDR), ColorRGBAf(d.x, d.y, d.z, d.w));
    material->SetFloat(Property(kStaticUV1), values.staticUV1);
    material->SetFloat(Property(kConvertToLinearSpace), values.convertToLinearSpace);
    return SetFirstPass(*material);
}

const ChannelAssigns* RenderGIDebugUV1sAsPositions(const ColorRGBAf& color, const Vector4f& scaleOffset, int uvSet)
{
    Kovex::Material* material = DebugMaterial(kDebugUV1sAsPositions);
    if (material == nullptr)
        return nullptr;
    material->SetColor(Property(kColor), color);
    material->SetTextureScaleAndOffset(Property(kMainTex), Vector2f(scaleOffset.x, scaleOffset.y),
                                       Vector2f(scaleOffset.z, scaleOffset.w));
    // Written on every call because the material is shared between calls and would otherwise keep
    // the value of the last set drawn.
    material->SetFloat(Property(kStaticUV1), uvSet == 0 ? 1.0f : 0.0f);
    return SetFirstPass(*material);
}

const ChannelAssigns* RenderGIDebugColor(const ColorRGBAf& color)
{
    Kovex::Material* material = DebugMaterial(kDebugColor);
    if (material == nullptr)
        return nullptr;
    material->SetColor(Property(kColor), color);
    return SetFirstPass(*material);
}

void GetGIDebugTextureSize(int textureWidth, int textureHeight, int screenWidth, int screenHeight, float scale,
                           int& width, int& height)
{
    // Besides choosing the texture's own size, this keeps zero sides away from the two divisions
    // below.
    if (scale <= 0.0f || textureWidth <= 0 || textureHeight <= 0)
    {
        width = textureWidth;
        height = textureHeight;
        return;
    }
    const float aspect = float(textureHeight) / float(textureWidth);
    const int fitHeight = int((float(screenHeight) - 10.0f + 0.5f) * scale);
    const int fitWidth = int((float(screenWidth) - 10.0f + 0.5f) * scale);
    // The tighter side decides the height, and the width follows from it. A 512 x 256 texture on a
    // 1920 x 1080 screen at scale 0.5 has aspect 0.5, fitHeight 535 and fitWidth 955; the height
    // is min(535, 477) = 477 and the width 477 / 0.5 = 954.
    height = std::min(fitHeight, int(float(fitWidth) * aspect));
    width = int(float(height) / aspect);
}

void DrawGIDebugTexture(Texture* texture, int uvSet, BaseRenderer* renderer, int kind, float scale)
{
    if (texture == nullptr || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // Copies, not references: the calls below change the device's own values, and these are what
    // the end of the function restores.
    const RectInt viewport = device.GetViewport();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f world = device.GetWorldMatrix();
    const Matrix4x4f projection = device.GetProjectionMatrix();
    // The viewport's size stands in for the screen's when there is no screen manager.
    int screenWidth = viewport.width, screenHeight = viewport.height;
    if (const ScreenManager* screen = GetScreenManagerPtr())
    {
        screenWidth = screen->GetWidth();
        screenHeight = screen->GetHeight();
    }
    int width = 0, height = 0;
    GetGIDebugTextureSize(texture->GetDataWidth(), texture->GetDataHeight(), screenWidth, screenHeight, scale, width,
                          height);
    Matrix4x4f ortho;
    ortho.SetOrtho(0, 1, 0, 1, -1, 1);
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
    // The frame is a filled quad one pixel larger on each side than the picture, which is then
    // drawn over its middle. A 954 x 477 picture gets a 956 x 479 frame, leaving a one-pixel
    // border visible.
    device.SetViewport(RectInt{4, 4, width + 2, height + 2});
    const ChannelAssigns* frame = RenderGIDebugColor(scale > 0.0f ? kGIDebugFrameColor : kGIDebugUnscaledFrameColor);
    if (frame != nullptr)
        DrawFullQuad(device, frame);
    device.SetViewport(RectInt{5, 5, width, height});
    const ChannelAssigns* picture = RenderGIDebugTextureUV(texture, kind, Vector4f(1, 1, 0, 0));
    if (picture != nullptr)
        DrawFullQuad(device, picture);
    // The layout needs both earlier passes to have worked. A null renderer, or one that is not a
    // mesh renderer, fails the cast and gets the picture alone.
    if (frame != nullptr && picture != nullptr && scale > 0.0f)
        if (MeshRenderer* meshRenderer = dynamic_cast<MeshRenderer*>(renderer))
            DrawUVLayout(device, *meshRenderer, uvSet);
    device.SetViewport(viewport);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    device.SetProjectionMatrix(projection);
}

void DrawGIDebugBounds(const AABB& bounds)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f world = device.GetWorldMatrix();
    // The corners are already in world space, so the world matrix must not move them again. View
    // and projection stay as the caller set them, which places the box in the current camera's
    // view.
    device.SetWorldMatrix(Matrix4x4f::identity);
    const ChannelAssigns* channels = RenderGIDebugColor(kGIDebugLayoutColor);
    if (channels != nullptr)
    {
        const Vector3f e = bounds.m_Extent * 1.01f;
        const Vector3f& c = bounds.m_Center;
        Vector3f corners[8];
        for (int i = 0; i < 8; ++i)
            corners[i] = c + Vector3f((i & 1) != 0 ? e.x : -e.x, (i & 4) != 0 ? e.y : -e.y, (i & 2) != 0 ? e.z : -e.z);
        // Bottom rectangle (0 1 3 2), top rectangle (4 5 7 6), then the
        // vertical edges.
        static const int kEdges[12][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {4, 5}, {5, 7},
                                          {7, 6}, {6, 4}, {0, 4}, {1, 5}, {3, 7}, {2, 6}};
        device.ImmediateBegin(kPrimitiveLines, channels);
        for (const auto& edge : kEdges)
            for (int end : edge)
                device.ImmediateVertex(corners[end].x, corners[end].y, corners[end].z);
        device.ImmediateEnd();
    }
    device.SetWorldMatrix(world);
}
