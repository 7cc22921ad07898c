// What the render-loop tests share: the object model with the shader,
// texture, mesh, renderer, camera and render-loop classes; GameObjects,
// meshes, shaders and materials made and destroyed by the fixture; a camera
// drawing into surfaces of the current device.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/Shader.h"
#include "Runtime/Shaders/Runtime/ShaderAssetBuilder.h"

class Light;
class Texture2D;

// Registers more classes with the test environment's object model; call
// from a static initialiser of the test program.
void AddRenderLoopTestClasses(void (*registration)());

class RenderLoopTest : public ::testing::Test
{
protected:
    void TearDown() override;

    Kovex::GameObject* MakeGameObject(std::initializer_list<const char*> classNames);
    template <class T>
    T* Get(Kovex::GameObject* gameObject)
    {
        return dynamic_cast<T*>(gameObject->QueryComponentExactClassID(T::kClassID));
    }
    Mesh* MakeMesh(const std::vector<Vector3f>& positions, const std::vector<uint32_t>& indices,
                   const std::vector<Vector3f>* normals = nullptr, const std::vector<float>* uvs = nullptr);
    // A unit cube (24 vertices, one normal a face) and a quad in the xy plane.
    Mesh* MakeCube();
    Mesh* MakeQuad();
    Shader* MakeShader(const std::string& text, const ShaderAssetBuilder* programs = nullptr);
    Kovex::Material* MakeMaterial(Shader& shader);
    // A camera at position looking down -z; its target is the given surfaces.
    Camera* MakeCamera(const Vector3f& position, RenderSurfaceHandle colour, RenderSurfaceHandle depth);
    MeshRenderer* MakeMeshRenderer(Mesh& mesh, Kovex::Material& material, const Vector3f& position);
    void SetPosition(Kovex::Component& component, const Vector3f& position);
    // A texture of width x height texels (the bottom row first), drawn
    // without filtering.
    Texture2D* MakePointTexture(int width, int height, const ColorRGBAf* texels);
    // A white directional light of intensity 1, turned by rotation.
    Light* MakeDirectionalLight(const Quaternionf& rotation);

    // The small scene the forward and deferred pictures draw: a lit cube
    // turned to show three faces, a plane behind with a 2 x 2 checker and a
    // see-through quad in front of both.
    struct CubePlaneGlass
    {
        Mesh* cube = nullptr;
        Mesh* quad = nullptr;
        MeshRenderer* cubeRenderer = nullptr;
        MeshRenderer* planeRenderer = nullptr;
        MeshRenderer* glassRenderer = nullptr;
    };
    static const ColorRGBAf kCheckerTexels[4];
    CubePlaneGlass MakeCubePlaneGlass(Kovex::Material& lit, Kovex::Material& checkered, Kovex::Material& glass);

    std::vector<Object*> made;
};
