// The hidden shaders the data writer ships, in the player booted from the
// written data (graphics on the headless OpenGL ES layer): the script
// mapper finds each one in the built-in file, a camera's cube render copies
// its faces with the shipped copy, and the shipped cube blend, copy and blur
// filter that cube; the level's camera draws its depth-normals texture with
// the shipped replacement; the GUI's blit, blend and clip-text materials and
// the plain texture material draw with the shipped GUI shaders, clipped by
// the GUI's clip texture where they should be. The pictures are written for
// `make screens`.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Effects/CameraStandaloneRenders.h"
#include "Runtime/Camera/Effects/GUITexture.h"
#include "Runtime/Camera/RenderLoops/CameraRendering.h"
#include "Runtime/Camera/RenderLoops/RenderingCommandBuffer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/IMGUI/Module/GUIMaterials.h"
#include "Runtime/IMGUI/Module/GUIStyleDrawing.h"
#include "Runtime/Lighting/ReflectionProbes/CubeBlend.h"
#include "Runtime/Lighting/ReflectionProbes/CubemapConvolution.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Lifecycle/AddComponent.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/ScriptMapper.h"
#include "Runtime/Shaders/Runtime/Shader.h"
#include "Runtime/Shaders/Runtime/ShaderAssetBuilder.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "platform/gles/RGBAImage.h"
#include "tests/Runtime/Camera/RenderLoops/FirstFrame/BootedFirstLevel.h"
#include "tests/support/GfxDevice/GLESTestTargets.h"
#include "tests/support/sandbox/TemporaryFolder.h"
#include "tools/make-engine-data/FirstLevelScene.h"
#include "tools/make-engine-data/HiddenShaderTexts.h"

namespace
{
constexpr int kCubeSize = 32;
constexpr int kWallLayer = 8;
typedef std::array<int, 3> RGB;

const RGB kWallColours[6] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
const Vector3f kAxes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

const char* const kFlatProgram = "#version 300 es\n"
                                 "uniform highp mat4 glstate_matrix_mvp;\n"
                                 "#ifdef VERTEX\n"
                                 "in highp vec4 in_POSITION0;\n"
                                 "void main() { gl_Position = glstate_matrix_mvp * in_POSITION0; }\n"
                                 "#endif\n"
                                 "#ifdef FRAGMENT\n"
                                 "uniform mediump vec4 _Color;\n"
                                 "out mediump vec4 fragColor;\n"
                                 "void main() { fragColor = vec4(_Color.rgb, 1.0); }\n"
                                 "#endif\n";

const char* const kFlatShader = "Shader \"Test/Flat\" {\n"
                                "Properties {\n _Color (\"Colour\", Color) = (1, 1, 1, 1)\n}\n"
                                "SubShader {\n Tags { \"Queue\" = \"Geometry\" }\n"
                                " Pass {\n  Tags { \"LightMode\" = \"ForwardBase\" }\n  Cull Off\n"
                                "  Program \"vp\" { SubProgram { GpuProgramIndex 0 } }\n"
                                "  Program \"fp\" { SubProgram { GpuProgramIndex 1 } }\n }\n"
                                "}\nFallback Off\n}\n";

bool g_Booted = false;
std::string g_BootOutput;
TemporaryFolder* g_Folder = nullptr;

class HiddenShadersPlayerTest : public testing::Test
{
protected:
    // The player boots once for the suite, as the shell boots it.
    static void SetUpTestSuite()
    {
        g_Folder = new TemporaryFolder("kovex-hidden-shaders");
        g_Booted = WriteAndBootFirstLevel(g_Folder->path(), g_BootOutput);
    }
    static void TearDownTestSuite()
    {
        if (g_Booted)
            CleanupBootedPlayer();
        delete g_Folder;
        g_Folder = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(g_Booted) << g_BootOutput;
        device = dynamic_cast<GfxDeviceGLES*>(GetRealGfxDevice());
        ASSERT_NE(device, nullptr);
    }
    void TearDown() override
    {
        for (Kovex::GameObject* gameObject : gameObjects)
            DestroyObjectImmediateChecked(gameObject, true);
        for (auto it = assets.rbegin(); it != assets.rend(); ++it)
            DestroySingleObject(*it);
    }

    template <class T>
    T* Produce(int classID)
    {
        T* object = dynamic_cast<T*>(Object::Produce(classID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        if (object != nullptr)
            assets.push_back(object);
        return object;
    }

    // Six flat-coloured slabs on their own layer around the level's camera,
    // one across each axis 3 units away, wide enough to fill a 90 degree
    // view; the camera sees only them.
    Camera* WalledCamera()
    {
        dynamic_array<Object*> cameras(MemLabel::TempAlloc);
        Object::FindObjectsOfType(Camera::kClassID, cameras);
        if (cameras.size() != 1)
            return nullptr;
        Camera* camera = static_cast<Camera*>(cameras[0]);
        camera->SetCullingMask(1u << kWallLayer);
        ShaderAssetBuilder programs;
        for (int stage = 0; stage < 2; ++stage)
        {
            SubProgramRecordBuilder record;
            record.programType = 4;
            record.Code(kFlatProgram);
            programs.Add(record);
        }
        Shader* flat = Produce<Shader>(kClassShader);
        flat->SetCompiledBlob(programs.Compressed(), programs.DecodedSize());
        flat->SetScript(kFlatShader);
        const Vector3f centre = camera->GetPosition();
        for (int face = 0; face < 6; ++face)
        {
            const Vector3f axis = kAxes[face];
            const Vector3f size(axis.x != 0 ? 2 : 10, axis.y != 0 ? 2 : 10, axis.z != 0 ? 2 : 10);
            Mesh* slab = MakeBoxMesh(size);
            assets.push_back(slab);
            Kovex::Material* material = Kovex::Material::CreateMaterial(*flat, 0);
            assets.push_back(material);
            const RGB& c = kWallColours[face];
            material->SetColor(FastPropertyName(FastPropertyName::GetID("_Color")),
                               ColorRGBAf(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1));
            Kovex::GameObject* wall = CreateGameObject("Wall", {"MeshFilter", "MeshRenderer"});
            gameObjects.push_back(wall);
            wall->SetLayer(kWallLayer);
            dynamic_cast<MeshFilter*>(wall->QueryComponentExactClassID(MeshFilter::kClassID))
                ->SetSharedMesh(slab->GetInstanceID());
            MeshRenderer* renderer =
                dynamic_cast<MeshRenderer*>(wall->QueryComponentExactClassID(MeshRenderer::kClassID));
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(material->GetInstanceID(), 0);
            dynamic_cast<Transform*>(wall->GetTransform())->SetPosition(centre + axis * 4.0f);
        }
        return camera;
    }

    RenderTexture* MakeCube()
    {
        RenderTexture* texture = Produce<RenderTexture>(RenderTexture::kClassID);
        texture->SetWidth(kCubeSize);
        texture->SetHeight(kCubeSize);
        texture->SetColorFormat(0);
        texture->SetDepthFormat(0);
        texture->SetDimension(kTexDimCube);
        texture->SetMipMap(true);
        texture->SetAutoGenerateMips(false);
        EXPECT_TRUE(texture->Create());
        return texture;
    }
    // One face at one level, rows bottom first.
    std::vector<uint8_t> ReadFace(RenderTexture* texture, int mip, int face)
    {
        const int size = std::max(kCubeSize >> mip, 1);
        RenderTexture::SetActive(texture, mip, face, 0);
        std::vector<uint8_t> pixels(size_t(size) * size * 4);
        GfxReadbackImage image{size, size, size * 4, 4, pixels.data()};
        EXPECT_TRUE(device->ReadbackImage(image, 0, 0, size, size, 0, 0));
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        return pixels;
    }
    RGB CentreTexel(RenderTexture* texture, int mip, int face)
    {
        const int size = std::max(kCubeSize >> mip, 1);
        const std::vector<uint8_t> pixels = ReadFace(texture, mip, face);
        const uint8_t* p = &pixels[(size_t(size / 2) * size + size / 2) * 4];
        return {p[0], p[1], p[2]};
    }
    // A row of the six faces at one level, each scaled up to the cube's
    // size, into image at the given band (bands kCubeSize high, top first).
    void PutFaces(RGBAImage& image, int band, RenderTexture* texture, int mip)
    {
        const int size = std::max(kCubeSize >> mip, 1);
        for (int face = 0; face < 6; ++face)
        {
            const std::vector<uint8_t> pixels = ReadFace(texture, mip, face);
            for (int y = 0; y < kCubeSize; ++y)
                for (int x = 0; x < kCubeSize; ++x)
                {
                    const int sx = x * size / kCubeSize, sy = (kCubeSize - 1 - y) * size / kCubeSize;
                    std::copy_n(
                        &pixels[(size_t(sy) * size + sx) * 4], 4,
                        &image.pixels[((size_t(band) * kCubeSize + y) * image.width + face * kCubeSize + x) * 4]);
                }
        }
    }

    GfxDeviceGLES* device = nullptr;
    std::vector<Object*> assets;
    std::vector<Kovex::GameObject*> gameObjects;
};

// The camera's depth-normals texture lives only while the camera renders:
// a callback at the end of its drawing reads it back.
struct DepthNormalsCapture
{
    Camera* camera = nullptr;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels; // rows bottom first
};
DepthNormalsCapture g_Capture;

void CaptureDepthNormals(int)
{
    RenderTexture* texture = GetCameraRenderState(*g_Capture.camera).depthNormalsTexture;
    auto* device = dynamic_cast<GfxDeviceGLES*>(GetRealGfxDevice());
    if (texture == nullptr || device == nullptr)
        return;
    g_Capture.width = texture->GetDataWidth();
    g_Capture.height = texture->GetDataHeight();
    g_Capture.pixels.assign(size_t(g_Capture.width) * g_Capture.height * 4, 0);
    RenderTexture::SetActive(texture, 0, -1, 0);
    GfxReadbackImage image{g_Capture.width, g_Capture.height, g_Capture.width * 4, 4, g_Capture.pixels.data()};
    if (!device->ReadbackImage(image, 0, 0, g_Capture.width, g_Capture.height, 0, 0))
        g_Capture.pixels.clear();
}

void WriteScreen(const RGBAImage& image, const char* name)
{
    const char* dir = std::getenv("VELORA_SCREENS_DIR");
    const std::string screens = dir != nullptr && *dir ? dir : VELORA_SCREENS_DEFAULT_DIR;
    std::filesystem::create_directories(screens);
    std::string error;
    EXPECT_TRUE(writeRGBAImagePNG(image, screens + "/" + name, &error)) << error;
}

// A square colour target for GUI draws, drawn coordinates mapped one to one
// onto its pixels: y up from the bottom row (as read back), or, in GUI
// space, down from the top row.
class GUITarget
{
public:
    static constexpr int kSize = 16;
    GUITarget(GfxDeviceGLES& device, int size = kSize, bool guiSpace = false)
        : m_Device(device), m_Size(size), m_GUISpace(guiSpace)
    {
        m_Colour = device.CreateRenderColorSurface(device.CreateTextureID(), size, size, 1, 1, 2, 0, 0);
        m_Setup.color[0] = m_Colour;
        m_Setup.colorCount = 1;
        m_Setup.cubeFace = -1;
    }
    ~GUITarget()
    {
        BindBackBuffer(m_Device);
        m_Device.DestroyRenderSurface(m_Colour);
    }
    void Begin(float r, float g, float b)
    {
        m_Device.SetRenderTargets(m_Setup);
        m_Device.SetViewport(RectInt(0, 0, m_Size, m_Size));
        const float clear[4] = {r, g, b, 1};
        m_Device.Clear(1, clear, 1.0f, 0);
        Matrix4x4f ortho;
        const float size = float(m_Size);
        ortho.SetOrtho(0, size, m_GUISpace ? size : 0, m_GUISpace ? 0 : size, -1, 1);
        m_Device.SetProjectionMatrix(ortho);
        m_Device.SetViewMatrix(Matrix4x4f::identity);
        m_Device.SetWorldMatrix(Matrix4x4f::identity);
    }
    // Rows top first in GUI space, else bottom first.
    std::vector<uint8_t> Read()
    {
        std::vector<uint8_t> pixels(size_t(m_Size) * m_Size * 4);
        GfxReadbackImage image{m_Size, m_Size, m_Size * 4, 4, pixels.data()};
        EXPECT_TRUE(m_Device.ReadbackImage(image, 0, 0, m_Size, m_Size, 0, 0));
        if (m_GUISpace)
            for (int y = 0; y < m_Size / 2; ++y)
                std::swap_ranges(pixels.begin() + ptrdiff_t(y) * m_Size * 4,
                                 pixels.begin() + ptrdiff_t(y + 1) * m_Size * 4,
                                 pixels.begin() + ptrdiff_t(m_Size - 1 - y) * m_Size * 4);
        return pixels;
    }
    static const uint8_t* At(const std::vector<uint8_t>& pixels, int x, int y, int size = kSize)
    {
        return &pixels[(size_t(y) * size + x) * 4];
    }

private:
    GfxDeviceGLES& m_Device;
    int m_Size;
    bool m_GUISpace;
    RenderSurfaceHandle m_Colour;
    RenderSurfaceSetup m_Setup;
};

void ExpectNearColour(const RGB& actual, const RGB& expected, int tolerance, const std::string& what)
{
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(actual[c], expected[c], tolerance) << what << " channel " << c;
}
} // namespace

// Each hidden shader comes from the built-in file under its name, parsed
// for this device; the ones of the built-in table are the same objects the
// resource manager hands out.
TEST_F(HiddenShadersPlayerTest, TheScriptMapperFindsEveryShippedHiddenShader)
{
    const ScriptMapper* mapper = GetScriptMapper();
    ASSERT_NE(mapper, nullptr);
    for (const HiddenShaderText& text : GetHiddenShaderTexts())
    {
        Shader* shader = mapper->FindShader(text.name);
        ASSERT_NE(shader, nullptr) << text.name;
        EnsureShaderParsed(*shader);
        EXPECT_STREQ(shader->GetDeclaredName(), text.name);
        // The error shader's runtime form is the default one that every
        // unsupported shader shares, so it reads as unsupported itself.
        if (shader == Shader::GetErrorShader())
            EXPECT_EQ(shader->GetRuntimeShader(), Shader::GetDefaultRuntimeShader());
        else
            EXPECT_TRUE(shader->IsSupported()) << text.name;
        EXPECT_TRUE(shader->IsPersistent()) << text.name;
        if (text.resourceName == nullptr)
            continue;
        EXPECT_EQ(text.localID, GetBuiltinResourceLocalID(text.resourceName, kClassShader)) << text.name;
        EXPECT_EQ(GetBuiltinResourceManager().GetResource(kClassShader, text.resourceName), shader) << text.name;
    }
}

// The built-in file holds what the engine falls back to: the error shader,
// the soft texture (white, its alpha falling from the middle to nothing at
// the edge), the sprites' material over the sprites' shader and the quad
// primitive's mesh.
TEST_F(HiddenShadersPlayerTest, TheBuiltInFileHoldsTheFallbacksTheEngineAsksFor)
{
    BuiltinResourceManager& builtins = GetBuiltinResourceManager();
    Shader* error = dynamic_cast<Shader*>(builtins.GetResource(kClassShader, "Internal-ErrorShader.shader"));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(Shader::GetErrorShader(), error);

    Texture2D* soft = dynamic_cast<Texture2D*>(builtins.GetResource(kClassTexture2D, "Soft.psd"));
    ASSERT_NE(soft, nullptr);
    ASSERT_EQ(soft->GetDataWidth(), 64);
    ASSERT_EQ(soft->GetDataHeight(), 64);
    std::vector<ColorRGBA32> texels(64 * 64);
    ASSERT_TRUE(soft->GetPixels32(0, texels.data(), int(texels.size())));
    const auto at = [&](int x, int y) { return texels[size_t(y) * 64 + x]; };
    EXPECT_GE(at(31, 31).a, 250);
    EXPECT_EQ(at(0, 0).a, 0) << "outside the circle";
    EXPECT_EQ(at(0, 31).a, 0) << "on the edge";
    EXPECT_GT(at(16, 31).a, at(8, 31).a) << "falls towards the edge";
    EXPECT_EQ(at(16, 31).r, 255);

    auto* sprites = dynamic_cast<Kovex::Material*>(builtins.GetResource(kClassMaterial, "Sprites-Default.mat"));
    ASSERT_NE(sprites, nullptr);
    EXPECT_EQ(sprites->GetShader(), builtins.GetResource(kClassShader, "Sprites-Default.shader"));
    EXPECT_TRUE(sprites->HasProperty(FastPropertyName(FastPropertyName::GetID("_MainTex"))));

    // The quad primitive's mesh: four corners of a unit square.
    Mesh* quad = dynamic_cast<Mesh*>(builtins.GetResource(kClassMesh, "Quad.fbx"));
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->GetVertexCount(), 4u);
}

// A camera given the left half of the target clears only that half. The
// device clears whole targets only, so the shipped clear shader's quad does
// it, in the pass of the camera's flags: a solid colour clear paints the
// half, a depth-only clear leaves its colour as it was.
TEST_F(HiddenShadersPlayerTest, ACameraOverHalfTheTargetClearsOnlyItsHalf)
{
    constexpr int kWidth = 64, kHeight = 32;
    dynamic_array<Object*> cameras(MemLabel::TempAlloc);
    Object::FindObjectsOfType(Camera::kClassID, cameras);
    ASSERT_EQ(cameras.size(), 1u);
    Camera& camera = *static_cast<Camera*>(cameras[0]);
    const uint32_t mask = camera.GetCullingMask(), flags = camera.GetClearFlags();
    const ColorRGBAf background = camera.GetBackgroundColor();
    const Rectf rect = camera.GetNormalizedViewportRect();
    camera.SetCullingMask(0); // nothing drawn: what shows is the clear
    camera.SetBackgroundColor(ColorRGBAf(1, 0, 0, 1));
    camera.SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));

    RenderSurfaceHandle colour =
        device->CreateRenderColorSurface(device->CreateTextureID(), kWidth, kHeight, 1, 1, 2, 0, 0);
    RenderSurfaceHandle depth = device->CreateRenderDepthSurface(TextureID(), kWidth, kHeight, 1, 2, 2, 0);
    RenderSurfaceSetup setup;
    setup.color[0] = colour;
    setup.colorCount = 1;
    setup.depth = depth;
    setup.cubeFace = -1;
    camera.SetTargetBuffers(nullptr, 1, &colour, depth, nullptr);
    struct Case
    {
        uint32_t clearFlags;
        RGB left;
    };
    const Case cases[] = {{kClearSolidColor, {255, 0, 0}}, {kClearDepthOnly, {0, 255, 0}}};
    for (const Case& c : cases)
    {
        camera.SetClearFlags(c.clearFlags);
        device->BeginFrame();
        device->SetRenderTargets(setup);
        const float green[4] = {0, 1, 0, 1};
        device->Clear(7, green, 1.0f, 0);
        GetRenderManager().RenderCameras(0);
        device->EndFrame();
        device->FinishRendering();
        device->SetRenderTargets(setup);
        std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
        GfxReadbackImage image{kWidth, kHeight, kWidth * 4, 4, pixels.data()};
        ASSERT_TRUE(device->ReadbackImage(image, 0, 0, kWidth, kHeight, 0, 0));
        const auto at = [&](int x, int y)
        {
            const uint8_t* p = &pixels[(size_t(y) * kWidth + x) * 4];
            return RGB{p[0], p[1], p[2]};
        };
        for (int y : {0, kHeight / 2, kHeight - 1})
        {
            EXPECT_EQ(at(0, y), c.left) << "flags " << c.clearFlags << ", row " << y;
            EXPECT_EQ(at(kWidth / 2 - 1, y), c.left) << "flags " << c.clearFlags << ", row " << y;
            EXPECT_EQ(at(kWidth / 2, y), (RGB{0, 255, 0})) << "flags " << c.clearFlags << ", row " << y;
            EXPECT_EQ(at(kWidth - 1, y), (RGB{0, 255, 0})) << "flags " << c.clearFlags << ", row " << y;
        }
    }

    BindBackBuffer(*device);
    camera.SetTargetBuffers(nullptr, 0, nullptr, RenderSurfaceHandle(), nullptr);
    camera.SetNormalizedViewportRect(rect);
    camera.SetBackgroundColor(background);
    camera.SetClearFlags(flags);
    camera.SetCullingMask(mask);
    device->DestroyRenderSurface(colour);
    device->DestroyRenderSurface(depth);
}

// The camera's six views land in the cube's faces through the shipped copy;
// the shipped blend mixes that cube with a white one, and the shipped copy
// and blur filter it: the large levels keep each face's colour, the 1x1
// level has every neighbour's.
TEST_F(HiddenShadersPlayerTest, ACubeRenderFillsSixFacesThatTheCubeShadersFilter)
{
    Camera* camera = WalledCamera();
    ASSERT_NE(camera, nullptr);
    RenderTexture* cube = MakeCube();
    ASSERT_TRUE(CameraRenderToCubemap(*camera, cube, 63));
    for (int face = 0; face < 6; ++face)
        ExpectNearColour(CentreTexel(cube, 0, face), kWallColours[face], 2, "rendered face " + std::to_string(face));

    RenderTexture* white = MakeCube();
    for (int face = 0; face < 6; ++face)
    {
        RenderTexture::SetActive(white, 0, face, 0);
        const float colour[4] = {1, 1, 1, 1};
        device->Clear(1, colour, 1.0f, 0);
    }
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    RenderTexture* blended = MakeCube();
    ASSERT_TRUE(CubeBlend(cube, white, blended, 0.25f));
    for (int face = 0; face < 6; ++face)
    {
        RGB expected;
        for (int c = 0; c < 3; ++c)
            expected[c] = int(kWallColours[face][c] * 0.75f + 255 * 0.25f + 0.5f);
        ExpectNearColour(CentreTexel(blended, 0, face), expected, 3, "blended face " + std::to_string(face));
    }

    RenderTexture* scratch = MakeCube();
    EXPECT_EQ(ConvolveCubemap(cube, scratch, true, 63, 1, 1, false), 0);
    EXPECT_EQ(ConvolveCubemap(cube, scratch, true, 63, 2, -1, true), 1);
    const int smallest = 5;
    for (int face = 0; face < 6; ++face)
    {
        ExpectNearColour(CentreTexel(cube, 0, face), kWallColours[face], 2, "level 0 of face " + std::to_string(face));
        ExpectNearColour(CentreTexel(cube, 1, face), kWallColours[face], 12, "level 1 of face " + std::to_string(face));
        const RGB mixed = CentreTexel(cube, smallest, face);
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_GT(mixed[c], 40) << "1x1 level of face " << face << " channel " << c;
            EXPECT_LT(mixed[c], 230) << "1x1 level of face " << face << " channel " << c;
        }
    }

    RGBAImage image;
    image.width = 6 * kCubeSize;
    image.height = 4 * kCubeSize;
    image.pixels.assign(size_t(image.width) * image.height * 4, 255);
    PutFaces(image, 0, cube, 0);
    PutFaces(image, 1, blended, 0);
    PutFaces(image, 2, cube, 3);
    PutFaces(image, 3, cube, smallest);
    WriteScreen(image, "player-hidden-cube-shaders.png");
}

// The level's camera asks for its depth-normals texture: where nothing
// opaque is drawn (the sky) it keeps its clear value; the cube's centre
// holds its view depth, the floor a normal that leans up in view space.
TEST_F(HiddenShadersPlayerTest, TheLevelCameraDrawsDepthAndNormalsOfItsOpaqueObjects)
{
    constexpr int kWidth = 240, kHeight = 160;
    dynamic_array<Object*> cameras(MemLabel::TempAlloc);
    Object::FindObjectsOfType(Camera::kClassID, cameras);
    ASSERT_EQ(cameras.size(), 1u);
    Camera& camera = *static_cast<Camera*>(cameras[0]);
    camera.SetCullingMask(~0u);
    camera.SetDepthTextureMode(2);
    RenderSurfaceHandle colour =
        device->CreateRenderColorSurface(device->CreateTextureID(), kWidth, kHeight, 1, 1, 2, 0, 0);
    RenderSurfaceHandle depth = device->CreateRenderDepthSurface(TextureID(), kWidth, kHeight, 1, 2, 2, 0);
    camera.SetTargetBuffers(nullptr, 1, &colour, depth, nullptr);
    camera.ResetAspect();
    g_Capture = DepthNormalsCapture();
    g_Capture.camera = &camera;
    RenderingCommandBuffer* capture = KOVEX_NEW(RenderingCommandBuffer, MemLabel::Renderer)("capture");
    CommandBufferWriter(*capture).PluginCallback(&CaptureDepthNormals, 0);
    GetCameraCommandBuffers(camera)[kCameraEventDepthNormalsTextureEnd].push_back(capture);
    device->BeginFrame();
    GetRenderManager().RenderCameras(0);
    device->EndFrame();
    device->FinishRendering();
    RemoveAllCommandBuffers(GetCameraCommandBuffers(camera), kCameraEventCount);

    ASSERT_EQ(g_Capture.width, kWidth);
    ASSERT_EQ(g_Capture.height, kHeight);
    ASSERT_EQ(g_Capture.pixels.size(), size_t(kWidth) * kHeight * 4);
    const std::vector<uint8_t>& pixels = g_Capture.pixels;
    // Rows top first, as the first frame's picture.
    auto texel = [&](int x, int y)
    {
        const uint8_t* p = &pixels[(size_t(kHeight - 1 - y) * kWidth + x) * 4];
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    const std::array<int, 4> sky = texel(kWidth / 2, 2);
    EXPECT_NEAR(sky[0], 128, 1);
    EXPECT_NEAR(sky[1], 128, 1);
    EXPECT_EQ(sky[2], 255);
    EXPECT_EQ(sky[3], 255);
    // The cube's nearest faces are between 4 and 6.5 units in front of the
    // camera.
    const std::array<int, 4> cube = texel(kWidth / 2, kHeight / 2 - 2);
    const float cubeDepth = (cube[2] / 255.0f + cube[3] / 65025.0f) * camera.GetFar();
    EXPECT_GT(cubeDepth, 4.0f);
    EXPECT_LT(cubeDepth, 6.5f);
    // The camera looks 20 degrees down: the floor's normal points up and
    // towards it, neither left nor right.
    const std::array<int, 4> floor = texel(kWidth / 8, kHeight * 7 / 8);
    EXPECT_NEAR(floor[0], 128, 6);
    EXPECT_GT(floor[1], 160);

    RGBAImage image;
    image.width = kWidth;
    image.height = kHeight;
    image.pixels.resize(pixels.size());
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const std::array<int, 4> t = texel(x, y);
            uint8_t* out = &image.pixels[(size_t(y) * kWidth + x) * 4];
            // Normal in red and green, the depth's low byte in blue.
            out[0] = uint8_t(t[0]);
            out[1] = uint8_t(t[1]);
            out[2] = uint8_t(t[3]);
            out[3] = 255;
        }
    WriteScreen(image, "player-depth-normals.png");

    BindBackBuffer(*device);
    camera.SetDepthTextureMode(0);
    camera.SetTargetBuffers(nullptr, 0, nullptr, RenderSurfaceHandle(), nullptr);
    device->DestroyRenderSurface(colour);
    device->DestroyRenderSurface(depth);
}

// Scripts draw textures with the GUI's blit and blend materials, made over
// the built-in GUI shaders that the data writer ships. A half-transparent
// texel tinted by the draw's colour, over a red target: the blit writes it
// as it is, the blend mixes it over the red by its alpha; both only inside
// the GUI clip rectangle, leaving the target as it was outside.
TEST_F(HiddenShadersPlayerTest, TheGUIBlitAndBlendMaterialsDrawTexturesFromTheShippedShaders)
{
    Texture2D* texel = Produce<Texture2D>(kClassTexture2D);
    ASSERT_TRUE(texel->InitTexture(1, 1, kTexFormatRGBA32, 0));
    const ColorRGBA32 cyan(0, 255, 255, 128);
    texel->SetPixels32(0, &cyan, 1);
    texel->UpdateImageData();
    const ColorRGBA32 magentaTint(255, 0, 255, 255); // times cyan: blue, alpha 128

    GUITarget target(*device);
    struct Case
    {
        Kovex::Material* (*get)();
        const char* shader;
        std::array<int, 4> expected;
    };
    const Case cases[] = {{&GetGUIBlitMaterial, "Internal-GUITextureBlit.shader", {0, 0, 255, 128}},
                          {&GetGUIClipMaterial, "Internal-GUITextureClip.shader", {127, 0, 128, 191}}};
    const std::array<int, 4> red = {255, 0, 0, 255};
    for (const Case& c : cases)
        for (const Rectf& clip : {Rectf(0, 0, GUITarget::kSize, GUITarget::kSize), Rectf(4, 4, 8, 8)})
        {
            Kovex::Material* material = c.get();
            ASSERT_NE(material, nullptr) << c.shader;
            auto* shader = dynamic_cast<Shader*>(GetBuiltinResourceManager().GetResource(kClassShader, c.shader));
            ASSERT_NE(shader, nullptr) << c.shader;
            EXPECT_EQ(material->GetShader(), shader) << c.shader;
            EXPECT_TRUE(shader->IsSupported()) << c.shader;

            target.Begin(1, 0, 0);
            SetGUIClipRect(clip);
            DrawGUITexture(Rectf(0, 0, GUITarget::kSize, GUITarget::kSize), texel, magentaTint, material);
            const std::vector<uint8_t> pixels = target.Read();
            for (const auto& [x, y] : {std::pair{0, 0}, {5, 5}, {8, 8}, {11, 11}, {3, 8}, {12, 8}, {8, 3}, {15, 15}})
            {
                const bool inside = clip.Contains(x + 0.5f, y + 0.5f);
                for (int channel = 0; channel < 4; ++channel)
                    EXPECT_NEAR(GUITarget::At(pixels, x, y)[channel], inside ? c.expected[channel] : red[channel], 2)
                        << c.shader << ", clip " << clip.width << ", pixel (" << x << ", " << y << "), channel "
                        << channel;
            }
        }
}

// The clip-text material draws text in its vertices' colour with the font
// atlas's alpha as coverage (the atlas holds nothing but alpha), clipped
// like the blend; texture drawing without a material of its own goes
// through the shipped plain texture shader, tinted and blended, and is
// never clipped by the GUI's rectangle.
TEST_F(HiddenShadersPlayerTest, TextAndPlainTexturesDrawWithTheirOwnShippedShaders)
{
    Texture2D* coverage = Produce<Texture2D>(kClassTexture2D);
    ASSERT_TRUE(coverage->InitTexture(1, 1, kTexFormatAlpha8, 0));
    coverage->GetTextureData()->GetLevel(0, 0)[0] = 128;
    coverage->UpdateImageData();
    Texture2D* texel = Produce<Texture2D>(kClassTexture2D);
    ASSERT_TRUE(texel->InitTexture(1, 1, kTexFormatRGBA32, 0));
    const ColorRGBA32 cyan(0, 255, 255, 128);
    texel->SetPixels32(0, &cyan, 1);
    texel->UpdateImageData();
    Kovex::Material* plain = GetGUITextureMaterial();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetShader(), GetBuiltinResourceManager().GetResource(kClassShader, "Internal-GUITexture.shader"));
    ASSERT_NE(GetGUIClipTextMaterial(), nullptr);
    EXPECT_EQ(GetGUIClipTextMaterial()->GetShader(),
              GetBuiltinResourceManager().GetResource(kClassShader, "Internal-GUITextureClipText.shader"));

    GUITarget target(*device);
    struct Case
    {
        const char* what;
        Kovex::Material* material; // null: the default material
        Texture2D* texture;
        ColorRGBA32 tint;
        std::array<float, 3> background;
        Rectf clip;
        std::array<int, 3> inside, outside;
    };
    const Case cases[] = {
        // Red at half coverage over blue; the blend material would have
        // multiplied the red by the atlas's empty colour.
        {"text",
         GetGUIClipTextMaterial(),
         coverage,
         ColorRGBA32(255, 0, 0, 255),
         {0, 0, 1},
         Rectf(4, 4, 8, 8),
         {128, 0, 127},
         {0, 0, 255}},
        // Translucent text: the vertex alpha scales the coverage.
        {"translucent text",
         GetGUIClipTextMaterial(),
         coverage,
         ColorRGBA32(0, 255, 0, 128),
         {0, 0, 0},
         Rectf(4, 4, 8, 8),
         {0, 64, 0},
         {0, 0, 0}},
        // Cyan tinted magenta is blue at alpha 128, over red; a clip
        // rectangle without width leaves it alone.
        {"plain texture",
         nullptr,
         texel,
         ColorRGBA32(255, 0, 255, 255),
         {1, 0, 0},
         Rectf(4, 4, 0, 0),
         {127, 0, 128},
         {127, 0, 128}},
    };
    for (const Case& c : cases)
    {
        target.Begin(c.background[0], c.background[1], c.background[2]);
        SetGUIClipRect(c.clip);
        DrawGUITexture(Rectf(0, 0, GUITarget::kSize, GUITarget::kSize), c.texture, c.tint, c.material);
        const std::vector<uint8_t> pixels = target.Read();
        for (const auto& [x, y] : {std::pair{6, 6}, {10, 9}, {1, 1}, {14, 8}, {8, 14}})
        {
            const bool inside = (x >= 4 && x < 12 && y >= 4 && y < 12) || c.material == nullptr;
            const std::array<int, 3>& expected = inside ? c.inside : c.outside;
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(GUITarget::At(pixels, x, y)[channel], expected[channel], 2)
                    << c.what << ", pixel (" << x << ", " << y << "), channel " << channel;
        }
    }
}
