/*
 * Starts the engine's object model for the render-loop tests and builds the scene objects they
 * draw. A static initialiser hands gtest an environment that registers the classes, with those
 * added through AddRenderLoopTestClasses, and installs camera rendering as its last step. The
 * fixture's Make methods set an object up and enter what must be destroyed in the list made. The
 * order in that list matters: meshes, shaders and textures go in at the front, GameObjects at the
 * back, and TearDown destroys from the back, so renderers go before what they draw with.
 */
#include "tests/Runtime/Camera/RenderLoops/RenderLoopTestSupport.h"

#include <cmath>

#include "Runtime/Camera/CameraRegistration.h"
#include "Runtime/Camera/RenderLoops/CameraRendering.h"
#include "Runtime/Core/Startup/ModuleLifecycle.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightingRegistration.h"
#include "Runtime/Objects/Lifecycle/AddComponent.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/Texture2D.h"
#include "tools/make-engine-data/FirstLevelScene.h"
#include "tests/support/Startup/EngineTestEnvironment.h"

namespace
{
// A function static exists from its first use, so a static initialiser in any source file can add
// to the list whatever order the files are initialised in.
std::vector<void (*)()>& MoreRenderLoopTestClasses()
{
    static std::vector<void (*)()> registrations;
    return registrations;
}

// Handed to the environment as a function pointer. It reads the list when it runs, so a
// registration added after that has no effect.
void RegisterClassesForRenderLoopTests()
{
    RegisterFirstLevelSceneClasses();
    for (void (*registration)() : MoreRenderLoopTestClasses())
        registration();
}

void RegisterMessagesForRenderLoopTests()
{
    RegisterCameraMessages();
    RegisterLightingMessages();
}

// Camera rendering installed on top of the shared start-up.
class RenderLoopEnvironment : public EngineTestEnvironment
{
public:
    RenderLoopEnvironment()
        : EngineTestEnvironment(kEngineModules | kShaderKeywordMap, &RegisterClassesForRenderLoopTests,
                                &RegisterMessagesForRenderLoopTests)
    {
    }

protected:
    void SetUpLast() override { InstallCameraRendering(); }
};

Quaternionf TurnAboutAxisForScene(const Vector3f& axis, float degrees)
{
    // Half the angle in radians: degrees * pi / 180 / 2. For 90 degrees h is about 0.785, and both
    // sine and cosine are about 0.707. The axis must have length 1, or the quaternion has not.
    const float h = degrees * 3.14159265f / 360.0f;
    return Quaternionf(axis.x * std::sin(h), axis.y * std::sin(h), axis.z * std::sin(h), std::cos(h));
}

::testing::Environment* const g_RenderLoopEnvironment = ::testing::AddGlobalTestEnvironment(new RenderLoopEnvironment);
} // namespace

void AddRenderLoopTestClasses(void (*registration)())
{
    MoreRenderLoopTestClasses().push_back(registration);
}

void RenderLoopTest::TearDown()
{
    // Backwards, so that GameObjects with their renderers and cameras go first and the assets at
    // the front of the list last.
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        DestroyObjectImmediateChecked(*it, true);
    made.clear();
    // Comes after the loop, so that updates left pending by the destruction itself are dealt with
    // before the next test.
    Renderer::ProcessPendingSceneUpdates(true);
    Shader::ProcessScheduled();
}

Kovex::GameObject* RenderLoopTest::MakeGameObject(std::initializer_list<const char*> classNames)
{
    Kovex::GameObject* gameObject = CreateGameObject("Thing", classNames);
    made.push_back(gameObject);
    return gameObject;
}

Mesh* RenderLoopTest::MakeMesh(const std::vector<Vector3f>& positions, const std::vector<uint32_t>& indices,
                               const std::vector<Vector3f>* normals, const std::vector<float>* uvs)
{
    Mesh* mesh = dynamic_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    // At the front, so the mesh outlives the renderers that use it.
    made.insert(made.begin(), mesh);
    mesh->SetVertices(positions.data(), int(positions.size()));
    if (normals != nullptr)
        mesh->SetNormals(normals->data(), uint32_t(normals->size()));
    // Two floats make one coordinate pair: the 8 floats of MakeQuad become 4 pairs, one a vertex.
    if (uvs != nullptr)
        mesh->SetUv(0, uvs->data(), 2, uint32_t(uvs->size() / 2));
    mesh->SetSubMeshCount(1, false);
    // EXPECT and not ASSERT, since gtest's fatal checks cannot be used in a function that returns
    // a value.
    EXPECT_TRUE(mesh->SetIndices(indices.data(), int(indices.size()), 0, kPrimitiveTriangles, 0));
    return mesh;
}

Mesh* RenderLoopTest::MakeCube()
{
    Mesh* mesh = MakeBoxMesh(Vector3f(1, 1, 1));
    made.insert(made.begin(), mesh);
    return mesh;
}

Mesh* RenderLoopTest::MakeQuad()
{
    // The corners run counter-clockwise as seen from +z, the side the normals point to. The two
    // triangles share the diagonal from corner 0 to corner 2.
    const std::vector<Vector3f> positions{{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    const std::vector<Vector3f> normals(4, Vector3f(0, 0, 1));
    const std::vector<float> uvs{0, 0, 1, 0, 1, 1, 0, 1};
    return MakeMesh(positions, {0, 1, 2, 0, 2, 3}, &normals, &uvs);
}

Shader* RenderLoopTest::MakeShader(const std::string& text, const ShaderAssetBuilder* programs)
{
    Shader* shader =
        dynamic_cast<Shader*>(Object::Produce(kClassShader, 0, MemLabel::BaseObject, kCreateObjectDefault));
    made.insert(made.begin(), shader);
    // The compiled programs are put in place before the text that refers to them. Tests on the
    // recording device pass none, since there the text is the program.
    if (programs != nullptr)
        shader->SetCompiledBlob(programs->Compressed(), programs->DecodedSize());
    shader->SetScript(text.c_str());
    return shader;
}

Kovex::Material* RenderLoopTest::MakeMaterial(Shader& shader)
{
    Kovex::Material* material = Kovex::Material::CreateMaterial(shader, 0);
    // Second place, right behind a shader just made: {shader, cube} becomes {shader, material,
    // cube}, and the backward walk destroys the material before that shader. The list must not be
    // empty here, as begin() + 1 would lie past its end.
    made.insert(made.begin() + 1, material);
    return material;
}

void RenderLoopTest::SetPosition(Kovex::Component& component, const Vector3f& position)
{
    dynamic_cast<Transform*>(component.GetGameObject().GetTransform())->SetPosition(position);
}

Camera* RenderLoopTest::MakeCamera(const Vector3f& position, RenderSurfaceHandle colour, RenderSurfaceHandle depth)
{
    Camera* camera = Get<Camera>(MakeGameObject({"Camera"}));
    SetPosition(*camera, position);
    camera->SetTargetBuffers(nullptr, 1, &colour, depth, nullptr);
    camera->SetClearFlags(kClearSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    camera->ResetAspect();
    return camera;
}

MeshRenderer* RenderLoopTest::MakeMeshRenderer(Mesh& mesh, Kovex::Material& material, const Vector3f& position)
{
    Kovex::GameObject* gameObject = MakeGameObject({"MeshFilter", "MeshRenderer"});
    Get<MeshFilter>(gameObject)->SetSharedMesh(mesh.GetInstanceID());
    MeshRenderer* renderer = Get<MeshRenderer>(gameObject);
    // The slot has to exist before a material can be put into it.
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(material.GetInstanceID(), 0);
    SetPosition(*renderer, position);
    return renderer;
}

Texture2D* RenderLoopTest::MakePointTexture(int width, int height, const ColorRGBAf* texels)
{
    Texture2D* texture =
        dynamic_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    made.insert(made.begin(), texture);
    EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0));
    // The texels must hold width * height colours, the count passed here.
    texture->SetPixels(0, 0, width, height, width * height, texels, 0, 0);
    texture->SetFilterMode(0);
    texture->Apply(false, false);
    return texture;
}

Light* RenderLoopTest::MakeDirectionalLight(const Quaternionf& rotation)
{
    Light* light = Get<Light>(MakeGameObject({"Light"}));
    light->SetType(kLightDirectional);
    light->SetColor(ColorRGBAf(1, 1, 1, 1));
    light->SetIntensity(1.0f);
    dynamic_cast<Transform*>(light->GetGameObject().GetTransform())->SetRotation(rotation);
    return light;
}

// Texels 0 and 3 are the reddish ones and 1 and 2 the white ones, so equal colours lie on the
// diagonals.
const ColorRGBAf RenderLoopTest::kCheckerTexels[4] = {ColorRGBAf(1, 0.2f, 0.2f, 1), ColorRGBAf(1, 1, 1, 1),
                                                      ColorRGBAf(1, 1, 1, 1), ColorRGBAf(1, 0.2f, 0.2f, 1)};

RenderLoopTest::CubePlaneGlass RenderLoopTest::MakeCubePlaneGlass(Kovex::Material& lit, Kovex::Material& checkered,
                                                                  Kovex::Material& glass)
{
    Texture2D* checker = MakePointTexture(2, 2, kCheckerTexels);
    checkered.SetTexture(FastPropertyName(FastPropertyName::GetID("_MainTex")), checker, checker->GetInstanceID());
    CubePlaneGlass scene;
    scene.cube = MakeCube();
    scene.quad = MakeQuad();
    scene.cubeRenderer = MakeMeshRenderer(*scene.cube, lit, Vector3f(-0.7f, 0.35f, 1.0f));
    Transform* cubeTransform = dynamic_cast<Transform*>(scene.cubeRenderer->GetGameObject().GetTransform());
    cubeTransform->SetRotation(TurnAboutAxisForScene(Vector3f(1, 0, 0), 25.0f) *
                               TurnAboutAxisForScene(Vector3f(0, 1, 0), 35.0f));
    cubeTransform->SetLocalScale(Vector3f(1.3f, 1.3f, 1.3f));
    // The plane and the glass share one quad mesh and differ in material, place and scale.
    scene.planeRenderer = MakeMeshRenderer(*scene.quad, checkered, Vector3f(0.8f, -0.6f, 2.0f));
    dynamic_cast<Transform*>(scene.planeRenderer->GetGameObject().GetTransform())
        ->SetLocalScale(Vector3f(1.6f, 1.6f, 1));
    scene.glassRenderer = MakeMeshRenderer(*scene.quad, glass, Vector3f(-0.2f, -0.3f, 0.0f));
    dynamic_cast<Transform*>(scene.glassRenderer->GetGameObject().GetTransform())
        ->SetLocalScale(Vector3f(1.2f, 0.8f, 1));
    return scene;
}
