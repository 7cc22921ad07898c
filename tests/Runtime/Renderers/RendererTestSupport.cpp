/*
 * Starts the object model for the test process and gives each renderer test a recording device and
 * a list of objects to destroy. A global test environment gets the function that registers the
 * shader, texture, mesh and renderer classes. SetUp clears the shared device and installs it, and
 * the Make functions enter what they produce in the list, GameObjects at the back and assets at
 * the front. TearDown empties the list from the back, flushes the pending renderer updates and
 * only then takes the device away.
 */
#include "tests/Runtime/Renderers/RendererTestSupport.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/Lifecycle/AddComponent.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/RendererClasses.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/Texture2D.h"
#include "tests/support/Startup/EngineTestEnvironment.h"

namespace
{
void RegisterClassesForRendererTests()
{
    RegisterShaderRuntimeClasses();
    RegisterTextureClasses();
    RegisterMeshClasses();
    RegisterRendererClasses();
}

::testing::Environment* const g_RendererEnvironment = ::testing::AddGlobalTestEnvironment(
    new EngineTestEnvironment(kInitCallbacks | kShaderKeywordMap, &RegisterClassesForRendererTests));
} // namespace

RecordingGfxDevice& RendererTest::SharedDevice()
{
    // Made on first use and never deleted, so the reference held by every fixture stays valid and
    // no destructor runs at process exit.
    static RecordingGfxDevice* shared = new RecordingGfxDevice();
    return *shared;
}

void RendererTest::SetUp()
{
    // The device outlives single tests, so calls recorded by the previous one have to be dropped
    // here.
    device.ClearCalls();
    device.ClearDraws();
    SetGfxDevice(&device);
    SetRealGfxDevice(&device);
}

void RendererTest::TearDown()
{
    // Going backwards destroys GameObjects, with their renderers, before the meshes, textures and
    // sprites they use.
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        DestroyObjectImmediateChecked(*it, true);
    made.clear();
    // Runs after the objects are gone and while the device is still current, with deferred
    // renderers included, so no queued entry is carried into the next test.
    Renderer::ProcessPendingSceneUpdates(true);
    SetRealGfxDevice(nullptr);
    SetGfxDevice(nullptr);
}

Kovex::GameObject* RendererTest::MakeGameObject(std::initializer_list<const char*> classNames)
{
    Kovex::GameObject* gameObject = CreateGameObject("Thing", classNames);
    made.push_back(gameObject);
    return gameObject;
}

Mesh* RendererTest::MakeMesh(const std::vector<Vector3f>& positions,
                             const std::vector<std::vector<uint32_t>>& subMeshes)
{
    Mesh* mesh = dynamic_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    made.insert(made.begin(), mesh);
    mesh->SetVertices(positions.data(), int(positions.size()));
    mesh->SetSubMeshCount(int(subMeshes.size()), false);
    for (size_t i = 0; i < subMeshes.size(); ++i)
        EXPECT_TRUE(mesh->SetIndices(subMeshes[i].data(), int(subMeshes[i].size()), int(i), kPrimitiveTriangles, 0));
    return mesh;
}

Texture2D* RendererTest::MakeTexture(int width, int height)
{
    Texture2D* texture =
        dynamic_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    made.insert(made.begin(), texture);
    EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0));
    return texture;
}

Sprite* RendererTest::MakeSprite(const std::vector<Vector4f>& quads, Texture2D* texture)
{
    Sprite* sprite =
        dynamic_cast<Sprite*>(Object::Produce(Sprite::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    made.insert(made.begin(), sprite);
    SharedSpriteRenderData& data = sprite->GetRenderData().GetSharedData();
    for (const Vector4f& q : quads)
    {
        // Indices count from the vertices already present: a second quad starts at 4 and gets 4,
        // 5, 6, 4, 6, 7.
        const uint16_t base = uint16_t(data.vertices.size());
        const float corners[4][2] = {{q.x, q.y}, {q.z, q.y}, {q.z, q.w}, {q.x, q.w}};
        for (const auto& c : corners)
        {
            SpriteVertex v;
            v.pos = Vector3f(c[0], c[1], 0);
            // Maps the quad's own corners to 0 and 1, so a quad needs a width and a height other
            // than zero. For (0, 0, 2, 1) the corner (2, 1) gets (1, 1).
            v.uv = Vector2f((c[0] - q.x) / (q.z - q.x), (c[1] - q.y) / (q.w - q.y));
            data.vertices.push_back(v);
        }
        for (uint16_t i : {0, 1, 2, 0, 2, 3})
            data.indices.push_back(uint16_t(base + i));
    }
    // The rect is fixed and does not follow the quads, so tests should not expect it to match
    // their size.
    sprite->SetRect(Rectf(0, 0, 100, 100));
    if (texture != nullptr)
        sprite->GetRenderData().texture = PPtr<Texture2D>(texture);
    return sprite;
}
