// What the renderer tests share: the object model with the mesh, texture,
// material and renderer classes, a recording device made current for each
// test, and GameObjects, meshes and sprites made and destroyed by the fixture.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Textures/Sprite.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"

class Texture2D;

class RendererTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An active GameObject with a Transform and the named components.
    Kovex::GameObject* MakeGameObject(std::initializer_list<const char*> classNames);
    template <class T>
    T* Get(Kovex::GameObject* gameObject)
    {
        return dynamic_cast<T*>(gameObject->QueryComponentExactClassID(T::kClassID));
    }
    // A mesh of positions with one triangle-list sub-mesh per index list.
    Mesh* MakeMesh(const std::vector<Vector3f>& positions, const std::vector<std::vector<uint32_t>>& subMeshes);
    // A sprite of quads: each quad (x0, y0, x1, y1) in local units.
    Sprite* MakeSprite(const std::vector<Vector4f>& quads, Texture2D* texture = nullptr);
    Texture2D* MakeTexture(int width, int height);

    static RecordingGfxDevice& SharedDevice();
    RecordingGfxDevice& device = SharedDevice();
    std::vector<Object*> made;
};
