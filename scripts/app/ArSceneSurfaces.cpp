#include "scripts/app/ArSceneSurfaces.h"

#include "scripts/app/AppLog.h"

#include <array>
#include <cmath>
#include <string>

#include "scripts/engine/Camera.h"
#include "scripts/engine/Component.h"
#include "scripts/engine/Transform.h"
#include "platform/zarvik/Registry.h"

namespace AppScripts
{
namespace
{
using namespace KovexEngine;

constexpr int32_t kPrimitiveQuad = 5;
constexpr const char* kUnlitShader = "Sprites/Default";
// The camera's picture sits just inside the far plane, so that the
// scene's objects, all nearer, draw over it.
constexpr float kNearPlane = 0.01f;
constexpr float kFarPlane = 50.0f;
constexpr float kPictureDistance = kFarPlane * 0.9f;
constexpr float kDegreesPerRadian = 57.29577951308232f;

template <class T>
T* New()
{
    return reinterpret_cast<T*>(zarvik_object_new(T::zarvik_class));
}

// Four corners with their uv, two triangles, white vertex colours (the
// shader tints by them).
Mesh* QuadMesh(const std::array<Vector3, 4>& corners, const std::array<Vector2, 4>& uv)
{
    Mesh* mesh = New<Mesh>();
    Mesh_ctor(mesh, nullptr);
    ZarvikArray* positions = zarvik_array_new(Vector3::zarvik_class, 4);
    ZarvikArray* colours = zarvik_array_new(Color32::zarvik_class, 4);
    Vector2List* coordinates = NewVector2List();
    for (int i = 0; i < 4; ++i)
    {
        zarvik::ArrayAt<Vector3>(positions, i) = corners[size_t(i)];
        zarvik::ArrayAt<Color32>(colours, i) = {255, 255, 255, 255};
        Vector2List_Add(coordinates, uv[size_t(i)]);
    }
    Mesh_set_vertices(mesh, positions, nullptr);
    Mesh_SetUVs(mesh, 0, coordinates, nullptr);
    Mesh_set_colors32(mesh, colours, nullptr);
    ZarvikArray* triangles = zarvik_array_new(zarvik::corlib().int32, 6);
    const int32_t indices[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i)
        zarvik::ArrayAt<int32_t>(triangles, i) = indices[i];
    Mesh_set_triangles(mesh, triangles, nullptr);
    Mesh_RecalculateBounds(mesh, nullptr);
    return mesh;
}

// A quad primitive named name under parent, showing mesh with its own
// material of the unlit shader.
GameObject* TexturedQuad(Transform* parent, const char* name, Mesh* mesh)
{
    GameObject* quad = GameObject_CreatePrimitive(nullptr, kPrimitiveQuad, nullptr);
    if (quad == nullptr)
        return nullptr;
    Object_set_name(quad, zarvik_string_new(name), nullptr);
    Transform* own = GameObject_get_transform(quad, nullptr);
    Transform_SetParentKeeping(own, parent, false, nullptr);
    Transform_set_localPosition(own, {0, 0, 0}, nullptr);
    Transform_set_localRotation(own, {0, 0, 0, 1}, nullptr);
    Transform_set_localScale(own, {1, 1, 1}, nullptr);
    if (auto* filter = GameObject_GetComponentT<MeshFilter>(quad))
        MeshFilter_set_sharedMesh(filter, mesh, nullptr);
    Shader* shader = Shader_Find(nullptr, zarvik_string_new(kUnlitShader), nullptr);
    auto* renderer = GameObject_GetComponentT<Renderer>(quad);
    if (shader == nullptr || renderer == nullptr)
    {
        LogError(std::string(name) + ": no unlit shader or renderer");
        return quad;
    }
    Material* material = New<Material>();
    Material_ctor_shader(material, shader, nullptr);
    Renderer_set_sharedMaterial(renderer, material, nullptr);
    return quad;
}

float VerticalFieldOfView(const ar::CameraIntrinsics& intrinsics)
{
    return float(intrinsics.verticalFieldOfViewDegrees());
}
}

Camera* PrepareArCamera(GameObject* cameraObject, const ar::CameraIntrinsics& intrinsics)
{
    Camera* camera = GameObject_GetComponentT<Camera>(cameraObject);
    if (camera == nullptr)
        camera = GameObject_AddComponentT<Camera>(cameraObject);
    if (camera == nullptr)
        return nullptr;
    Camera_set_orthographic(camera, false, nullptr);
    Camera_set_nearClipPlane(camera, kNearPlane, nullptr);
    Camera_set_farClipPlane(camera, kFarPlane, nullptr);
    if (intrinsics.width > 0 && intrinsics.height > 0)
    {
        Camera_set_fieldOfView(camera, VerticalFieldOfView(intrinsics), nullptr);
        // The scene's objects must land where the picture shows their
        // targets, so the view keeps the frame's shape.
        Camera_set_aspect(camera, float(intrinsics.width) / float(intrinsics.height), nullptr);
    }
    return camera;
}

namespace
{
constexpr const char* kPictureName = "CameraPicture";

GameObject* MakeCameraPicture(Camera* camera, const ar::CameraIntrinsics& intrinsics)
{
    // The frame's pinhole seen at the picture's distance: the principal
    // point may sit off the middle, so each edge is placed on its own.
    const float d = kPictureDistance;
    const float left = float(-intrinsics.cx / intrinsics.fx) * d;
    const float right = float((intrinsics.width - intrinsics.cx) / intrinsics.fx) * d;
    const float top = float(intrinsics.cy / intrinsics.fy) * d;
    const float bottom = float(-(intrinsics.height - intrinsics.cy) / intrinsics.fy) * d;
    Mesh* mesh = QuadMesh({{{left, bottom, d}, {left, top, d}, {right, top, d}, {right, bottom, d}}},
                          {{{0, 0}, {0, 1}, {1, 1}, {1, 0}}});
    return TexturedQuad(Component_get_transform(camera, nullptr), kPictureName, mesh);
}

// The picture's texture, made at the frame's size when it has none.
Texture2D* PictureTexture(GameObject* picture, int width, int height)
{
    auto* renderer = GameObject_GetComponentT<Renderer>(picture);
    Material* material = renderer != nullptr ? Renderer_get_sharedMaterial(renderer, nullptr) : nullptr;
    if (material == nullptr)
        return nullptr;
    auto* texture = static_cast<Texture2D*>(Material_get_mainTexture(material, nullptr));
    if (texture != nullptr && Texture_get_width(texture, nullptr) == width &&
        Texture_get_height(texture, nullptr) == height)
        return texture;
    texture = New<Texture2D>();
    Texture2D_ctor_format(texture, width, height, kTextureFormatRGBA32, false, nullptr);
    Texture_set_wrapMode(texture, 1, nullptr);
    Material_set_mainTexture(material, texture, nullptr);
    return texture;
}

// The texel array every frame is copied through (a frame is over a
// megabyte), kept by a GC handle between frames; 0 for none.
uint32_t g_PictureTexels = 0;

ZarvikArray* PictureTexels(uint32_t count)
{
    auto* kept =
        g_PictureTexels != 0 ? reinterpret_cast<ZarvikArray*>(zarvik_gchandle_get_target(g_PictureTexels)) : nullptr;
    if (kept != nullptr && uint32_t(zarvik_array_length32(kept)) == count)
        return kept;
    ReleaseCameraPictureTexels();
    ZarvikArray* made = zarvik_array_new(Color32::zarvik_class, count);
    g_PictureTexels = zarvik_gchandle_new(reinterpret_cast<ZarvikObject*>(made), false);
    return made;
}
}

ZarvikArray* CameraPictureTexels()
{
    return g_PictureTexels != 0 ? reinterpret_cast<ZarvikArray*>(zarvik_gchandle_get_target(g_PictureTexels)) : nullptr;
}

void ReleaseCameraPictureTexels()
{
    if (g_PictureTexels != 0)
        zarvik_gchandle_free(g_PictureTexels);
    g_PictureTexels = 0;
}

void ShowCameraPicture(Camera* camera, const ar::CameraIntrinsics& intrinsics, const ar::Image& frame)
{
    if (camera == nullptr || intrinsics.width <= 0 || intrinsics.height <= 0 || frame.empty() ||
        frame.bgra.size() != size_t(frame.width) * size_t(frame.height) * 4)
        return;
    Transform* found =
        Transform_Find(Component_get_transform(camera, nullptr), zarvik_string_new(kPictureName), nullptr);
    GameObject* picture =
        found != nullptr ? Component_get_gameObject(found, nullptr) : MakeCameraPicture(camera, intrinsics);
    Texture2D* texture = picture != nullptr ? PictureTexture(picture, frame.width, frame.height) : nullptr;
    if (texture == nullptr)
        return;
    // The texture's rows start at the bottom, the frame's at the top.
    const uint32_t count = uint32_t(frame.width) * uint32_t(frame.height);
    ZarvikArray* texels = PictureTexels(count);
    // The array's bounds checked once for the whole frame rather than per
    // texel: a frame is a million texels, every engine frame.
    zarvik::BoundsCheck(texels, int64_t(count) - 1);
    Color32* out = reinterpret_cast<Color32*>(zarvik_array_data(texels));
    for (int y = 0; y < frame.height; ++y)
    {
        const uint8_t* in = &frame.bgra[size_t(frame.height - 1 - y) * size_t(frame.width) * 4];
        for (int x = 0; x < frame.width; ++x, ++out, in += 4)
            *out = {in[2], in[1], in[0], 255};
    }
    Texture2D_SetPixels32(texture, texels, nullptr);
    Texture2D_Apply(texture, nullptr);
}

GameObject* MakeVideoSurface(Transform* target, const char* name, float width, float heightOverWidth)
{
    const std::array<ar::Vector3, 4> corners = ar::targetCorners(width, heightOverWidth);
    // targetCorners: top-left, top-right, bottom-right, bottom-left.
    Mesh* mesh = QuadMesh({{{corners[3].x, corners[3].y, corners[3].z},
                            {corners[0].x, corners[0].y, corners[0].z},
                            {corners[1].x, corners[1].y, corners[1].z},
                            {corners[2].x, corners[2].y, corners[2].z}}},
                          // The plugin's frames arrive top row first, so
                          // v runs down the picture (the player flips a
                          // stored target's mesh the same way).
                          {{{0, 1}, {0, 0}, {1, 0}, {1, 1}}});
    GameObject* surface = TexturedQuad(target, name, mesh);
    if (surface != nullptr)
        if (auto* renderer = GameObject_GetComponentT<Renderer>(surface))
            Renderer_set_enabled(renderer, false, nullptr);
    return surface;
}

void DestroyQuadAssets(GameObject* quad, bool withTexture)
{
    if (quad == nullptr || !Object_op_Implicit(nullptr, quad, nullptr))
        return;
    auto destroy = [](Object* asset)
    {
        if (asset != nullptr && Object_op_Implicit(nullptr, asset, nullptr))
            Object_DestroyImmediate(nullptr, asset, true, nullptr);
    };
    if (auto* filter = GameObject_GetComponentT<MeshFilter>(quad))
    {
        Mesh* mesh = MeshFilter_get_sharedMesh(filter, nullptr);
        MeshFilter_set_sharedMesh(filter, nullptr, nullptr);
        destroy(mesh);
    }
    if (auto* renderer = GameObject_GetComponentT<Renderer>(quad))
    {
        Material* material = Renderer_get_sharedMaterial(renderer, nullptr);
        Renderer_set_sharedMaterial(renderer, nullptr, nullptr);
        if (material != nullptr && withTexture)
            destroy(Material_get_mainTexture(material, nullptr));
        destroy(material);
    }
}
}
