// The scene the rendering benchmarks draw: 2,000 small cubes of 20 colour
// materials (the solid-colour test program under one shader) in a 50 x 40
// grid before an orthographic camera, into a 192 x 192 target of a GLES
// scene on llvmpipe; and the engine start-up it needs (the object model with
// the first level's classes and camera rendering).
#pragma once

#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/Lifecycle/AddComponent.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/ShaderAssetBuilder.h"
#include "bench/support/scenes/SceneBenchStartup.h"
#include "tests/support/GfxDevice/GLESTestPrograms.h"
#include "tools/make-engine-data/FirstLevelScene.h"

inline constexpr int kRenderers = 2000;
inline constexpr int kMaterials = 20;
inline constexpr int kSize = 192;

inline const char* const kCubeGridShaderText =
    "Shader \"Bench/Colour\" {\nProperties { _Color (\"Colour\", Color) = (1, 1, 1, 1) }\n"
    "SubShader {\n Tags { \"Queue\" = \"Geometry\" }\n Pass {\n  Tags { \"LightMode\" = \"ForwardBase\" }\n"
    "  Program \"vp\" { SubProgram { GpuProgramIndex 0 } }\n  Program \"fp\" { SubProgram { GpuProgramIndex 1 } }\n"
    " }\n}\nFallback Off\n}\n";

// Once per process, before the first scene opens.
inline void StartCubeGridObjectModel()
{
    StartSceneBenchObjectModel(&RegisterFirstLevelSceneClasses);
}

class CubeGridScene
{
public:
    // The target's pixels; none when they cannot be read.
    std::vector<uint8_t> Pixels() { return ReadScenePixels(scene_); }

protected:
    // The GLES scene, the materials, the cubes and the camera; false when
    // the scene cannot be opened.
    bool OpenCubeGrid()
    {
        if (!scene_.Open({.targetSize = kSize}))
            return false;
        device_ = &scene_.Device();
        colour_ = scene_.Colour();
        depth_ = scene_.Depth();

        programs_ = BuildTestPrograms({{kSolidColourProgramES3, {"_Color"}, {}}});
        shader_ = dynamic_cast<Shader*>(Object::Produce(kClassShader, 0, MemLabel::BaseObject, kCreateObjectDefault));
        shader_->SetCompiledBlob(programs_.Compressed(), programs_.DecodedSize());
        shader_->SetScript(kCubeGridShaderText);
        const FastPropertyName colourName(FastPropertyName::GetID("_Color"));
        for (int m = 0; m < kMaterials; ++m)
        {
            Kovex::Material* material = Kovex::Material::CreateMaterial(*shader_, 0);
            material->SetColor(colourName, ColorRGBAf(float(m % 5) / 4, float(m / 5) / 3, 0.5f, 1));
            materials_.push_back(material);
        }
        cube_ = MakeBoxMesh(Vector3f(1, 1, 1));
        // A 50 x 40 grid of small cubes in front of an orthographic camera,
        // the material of each chosen so that neighbours differ.
        for (int i = 0; i < kRenderers; ++i)
        {
            Kovex::GameObject* go = CreateGameObject("Cube", {"MeshFilter", "MeshRenderer"});
            objects_.push_back(go);
            dynamic_cast<MeshFilter*>(go->QueryComponentExactClassID(MeshFilter::kClassID))
                ->SetSharedMesh(cube_->GetInstanceID());
            MeshRenderer* renderer =
                dynamic_cast<MeshRenderer*>(go->QueryComponentExactClassID(MeshRenderer::kClassID));
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(materials_[size_t((i * 7) % kMaterials)]->GetInstanceID(), 0);
            Transform* transform = dynamic_cast<Transform*>(go->GetTransform());
            transform->SetPosition(
                Vector3f(-2.45f + 0.1f * float(i % 50), -1.95f + 0.1f * float(i / 50), 1.0f + 0.001f * float(i)));
            transform->SetLocalScale(Vector3f(0.06f, 0.06f, 0.06f));
            renderers_.push_back(renderer);
            transforms_.push_back(transform);
        }
        Kovex::GameObject* cameraObject = CreateGameObject("Camera", {"Camera"});
        objects_.push_back(cameraObject);
        camera_ = dynamic_cast<Camera*>(cameraObject->QueryComponentExactClassID(Camera::kClassID));
        dynamic_cast<Transform*>(cameraObject->GetTransform())->SetPosition(Vector3f(0, 0, -5));
        camera_->SetTargetBuffers(nullptr, 1, &colour_, depth_, nullptr);
        camera_->SetClearFlags(kClearSolidColor);
        camera_->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        camera_->SetOrthographic(true);
        camera_->SetOrthographicSize(2.5f);
        camera_->ResetAspect();
        return true;
    }

    GLESScene scene_;
    GfxDeviceGLES* device_ = nullptr;
    RenderSurfaceHandle colour_, depth_;
    ShaderAssetBuilder programs_;
    Shader* shader_ = nullptr;
    std::vector<Kovex::Material*> materials_;
    Mesh* cube_ = nullptr;
    std::vector<Kovex::GameObject*> objects_;
    std::vector<MeshRenderer*> renderers_;
    std::vector<Transform*> transforms_;
    Camera* camera_ = nullptr;
};
