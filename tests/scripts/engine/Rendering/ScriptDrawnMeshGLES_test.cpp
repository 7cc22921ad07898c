// A script drawing through the engine assembly's rendering API on the
// OpenGL ES device (llvmpipe), in the render loops' test world: the
// drawn-mesh scene's script (DrawnMeshScene.h; the booted player runs it
// for script-drawn-mesh.png). The PNG is kept as
// build/screens/script-drawn-mesh-test-world.png (or in VELORA_SCREENS_DIR), decoded
// with libpng and checked against the colours the script set, texel by
// texel; what the script set is read back from the engine too.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "scripts/engine/Camera.h"
#include "tests/scripts/engine/Rendering/DrawnMeshScene.h"
#include "tests/scripts/engine/Rendering/ScriptRenderingFixture.h"

namespace
{
using namespace DrawnMeshScene;

class ScriptDrawnMeshTest : public ScriptRenderingTest
{
};

TEST_F(ScriptDrawnMeshTest, AScriptBuildsAMeshRendersItIntoARenderTextureAndEncodesItsColours)
{
    const ShaderAssetBuilder programs = ShaderPrograms();
    Findable(MakeShader(ShaderText(), &programs));
    Camera* camera = Get<Camera>(MakeGameObject({"Camera"}));
    SetPosition(*camera, Vector3f(0, 0, -5));
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(2.0f);
    camera->SetClearFlags(kClearSolidColor);
    camera->SetBackgroundColor(kBackground);
    Kovex::GameObject* quad = MakeGameObject({"MeshFilter", "MeshRenderer"});

    auto* cameraWrapper = static_cast<KovexEngine::Camera*>(GetOrCreateScriptingWrapper(camera));
    auto* filterWrapper = static_cast<KovexEngine::MeshFilter*>(GetOrCreateScriptingWrapper(Get<MeshFilter>(quad)));
    auto* rendererWrapper = static_cast<KovexEngine::Renderer*>(GetOrCreateScriptingWrapper(Get<MeshRenderer>(quad)));
    ASSERT_NE(cameraWrapper, nullptr);
    ASSERT_NE(filterWrapper, nullptr);
    ASSERT_NE(rendererWrapper, nullptr);

    ZarvikArray* png = DrawMeshFromScript(cameraWrapper, filterWrapper, rendererWrapper);
    Keep(KovexEngine::MeshFilter_get_sharedMesh(filterWrapper, nullptr));
    KovexEngine::Material* material = KovexEngine::Renderer_get_sharedMaterial(rendererWrapper, nullptr);
    Keep(material);
    Keep(KovexEngine::Material_GetTexture(material, Text("_MainTex"), nullptr));
    Keep(KovexEngine::Camera_get_targetTexture(cameraWrapper, nullptr));
    ASSERT_NE(png, nullptr) << "the read-back texture was encoded";

    // What the script set is what the engine holds.
    const KovexEngine::Color tint = KovexEngine::Material_GetColor(material, Text("_Color"), nullptr);
    EXPECT_FLOAT_EQ(tint.g, kTint.g);
    KovexEngine::Mesh* mesh = KovexEngine::MeshFilter_get_sharedMesh(filterWrapper, nullptr);
    EXPECT_EQ(KovexEngine::Mesh_get_vertexCount(mesh, nullptr), 4);
    const KovexEngine::Bounds bounds = KovexEngine::Mesh_get_bounds(mesh, nullptr);
    EXPECT_FLOAT_EQ(bounds.m_Extents.x, 1.0f);
    EXPECT_FLOAT_EQ(bounds.m_Extents.y, 1.0f);
    ZarvikArray* normals = KovexEngine::Mesh_get_normals(mesh, nullptr);
    ASSERT_EQ(zarvik_array_length32(normals), 4);
    EXPECT_NEAR(std::fabs(zarvik::ArrayAt<KovexEngine::Vector3>(normals, 0).z), 1.0f, 1e-5f);

    CheckDrawnMeshPNG(png, "script-drawn-mesh-test-world.png");
}
}
