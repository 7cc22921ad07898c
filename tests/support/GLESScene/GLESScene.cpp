/*
 * Sets up a GLES device around a test and builds the shaders, rotations and pictures such tests
 * need. Open empties the render texture pool, takes its own device or the suite's, makes it
 * current and saves the graphics caps. Close undoes this, clearing what depends on the device
 * while it is still current. A shared device outlives the scene, so the suite ends it with
 * CloseSuiteDevice.
 */
#include "tests/support/GLESScene/GLESScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/VertexFormat.h"
#include "Runtime/Shaders/Runtime/Shader.h"
#include "Runtime/Shaders/Runtime/SubProgramRecordBuilder.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "platform/gles/RGBAImage.h"
#include "tests/support/GfxDevice/GLESTestTargets.h"

namespace
{
std::unique_ptr<GfxDeviceGLES>& SuiteDevice()
{
    static std::unique_ptr<GfxDeviceGLES> device;
    return device;
}

// Pooled textures may belong to a device an earlier test destroyed.
void EmptyRenderTexturePool()
{
    if (GetRenderBufferManager() != nullptr)
        GetRenderBufferManager()->Cleanup();
}
} // namespace

GLESScene::~GLESScene()
{
    // device is null after a failed Open and again after Close, so neither case closes here.
    if (device != nullptr)
        Close();
}

bool GLESScene::Open(const Options& wanted)
{
    options = wanted;
    EmptyRenderTexturePool();
    if (options.suiteDevice)
    {
        std::unique_ptr<GfxDeviceGLES>& shared = SuiteDevice();
        if (shared == nullptr)
        {
            shared = std::make_unique<GfxDeviceGLES>();
            if (!shared->Init(2))
            {
                // An empty pointer makes the suite's next scene try Init again instead of taking a
                // device that failed.
                shared.reset();
                return false;
            }
        }
        device = shared.get();
    }
    else
    {
        owned = std::make_unique<GfxDeviceGLES>();
        if (!owned->Init(2))
        {
            owned.reset();
            return false;
        }
        device = owned.get();
    }
    SetGfxDevice(device);
    SetRealGfxDevice(device);
    // Copied after any Init, so Close puts back the caps the test started with, not those from
    // before the device.
    savedCaps = GetGraphicsCaps();
    if (options.targetSize > 0)
    {
        const int size = options.targetSize;
        colour = device->CreateRenderColorSurface(device->CreateTextureID(), size, size, 1, 1, 2, 0, 0);
        depth = device->CreateRenderDepthSurface(TextureID(), size, size, 1, 2, 2, 0);
    }
    return true;
}

void GLESScene::Close()
{
    EmptyRenderTexturePool();
    Shader::CleanupClass();
    if (options.releaseRenderTextures)
        RenderTexture::ReleaseAll();
    if (device != nullptr)
    {
        // The scene's surfaces may still be bound, so the back buffer takes their place before
        // they are destroyed.
        device->SetRenderTargets(device->CurrentFramebuffer().BackBufferSetup());
        if (options.targetSize > 0)
        {
            device->DestroyRenderSurface(colour);
            device->DestroyRenderSurface(depth);
        }
        GetGraphicsCaps() = savedCaps;
    }
    colour = depth = RenderSurfaceHandle();
    SetRealGfxDevice(nullptr);
    SetGfxDevice(nullptr);
    device = nullptr;
    // The meshes' vertex formats keep the declarations a device made; they
    // go with it, as at the player's shutdown.
    if (owned != nullptr)
        GetMeshVertexFormatManager().ForgetDeviceDeclarations();
    owned.reset();
}

void GLESScene::CloseSuiteDevice()
{
    if (SuiteDevice() != nullptr)
        GetMeshVertexFormatManager().ForgetDeviceDeclarations();
    SuiteDevice().reset();
}

std::vector<uint8_t> GLESScene::ReadTargets(bool* read)
{
    RenderSurfaceSetup setup;
    setup.color[0] = colour;
    setup.colorCount = 1;
    setup.depth = depth;
    setup.cubeFace = -1;
    device->SetRenderTargets(setup);
    return ReadColourTargetGLES(*device, options.targetSize, read);
}

ShaderAssetBuilder BuildTestPrograms(const std::vector<TestProgramSource>& programs)
{
    ShaderAssetBuilder builder;
    for (const TestProgramSource& program : programs)
        for (int stage = 0; stage < 2; ++stage)
        {
            // Both stages carry the whole program text and the same vectors, numbered from 0 in
            // list order; only the second, the fragment record, also lists the textures.
            SubProgramRecordBuilder record;
            record.programType = 4;
            record.Code(program.code.c_str());
            uint32_t index = 0;
            for (const char* name : program.vectors)
                record.blocks[0].parameters.push_back({EngineString(name), index++, 1, 4, 0, 0});
            if (stage == 1)
                for (size_t t = 0; t < program.textures.size(); ++t)
                    record.Texture(program.textures[t], uint32_t(t), 2, int32_t(t));
            builder.Add(record);
        }
    return builder;
}

std::string TestPassText(int program, const char* lightMode, const std::string& state)
{
    std::string text = " Pass {\n";
    if (lightMode != nullptr)
        text += std::string("  Tags { \"LightMode\" = \"") + lightMode + "\" }\n";
    // Follows the record order of BuildTestPrograms: program 1 gives vertex index 2 and fragment
    // index 3.
    text += state + "  Program \"vp\" { SubProgram { GpuProgramIndex " + std::to_string(program * 2) +
            " } }\n  Program \"fp\" { SubProgram { GpuProgramIndex " + std::to_string(program * 2 + 1) + " } }\n }\n";
    return text;
}

std::string TestShaderText(const char* name, const char* queue, const std::string& properties,
                           const std::string& passes)
{
    std::string text = std::string("Shader \"") + name + "\" {\n";
    if (!properties.empty())
        text += "Properties {\n" + properties + "}\n";
    text += "SubShader {\n";
    if (queue != nullptr)
        text += std::string(" Tags { \"Queue\" = \"") + queue + "\" }\n";
    return text + passes + "}\nFallback Off\n}\n";
}

Quaternionf AxisAngle(const Vector3f& axis, float degrees)
{
    // Half the angle in radians, as a quaternion needs: 90 degrees give h = 0.785, with sine and
    // cosine 0.707. The result is a unit quaternion only if axis has length 1.
    const float h = degrees * 3.14159265f / 360.0f;
    return Quaternionf(axis.x * std::sin(h), axis.y * std::sin(h), axis.z * std::sin(h), std::cos(h));
}

Quaternionf RotationFromZ(const Vector3f& to)
{
    const Vector3f axis = Cross(Vector3f(0, 0, 1), to);
    // For a unit direction, s is the sine of the angle from +z and to.z its cosine: (1, 0, 0)
    // gives axis (0, 1, 0), s = 1 and a quarter turn.
    const float s = std::sqrt(Dot(axis, axis));
    const float angle = std::atan2(s, to.z);
    // Along z the cross product vanishes and cannot be normalised, so x serves as the axis: +z
    // gives the identity, -z a half turn.
    const Vector3f a = s > 1e-6f ? axis * (1.0f / s) : Vector3f(1, 0, 0);
    return Quaternionf(a.x * std::sin(angle / 2), a.y * std::sin(angle / 2), a.z * std::sin(angle / 2),
                       std::cos(angle / 2));
}

std::string ScreensFolder()
{
    const char* dir = std::getenv("VELORA_SCREENS_DIR");
    const std::string folder = dir != nullptr && *dir ? dir : VELORA_SCREENS_DEFAULT_DIR;
    std::filesystem::create_directories(folder);
    return folder;
}

std::string WriteScreenPNG(const std::vector<uint8_t>& bottomFirst, int width, int height, const std::string& name)
{
    RGBAImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(size_t(width) * height * 4);
    const size_t row = size_t(width) * 4;
    // Flips the rows: with height 4, output row 0 comes from input row 3. If the input is shorter
    // than the picture, the size test already fails at y = 0 and no row is copied.
    for (int y = 0; y < height && (size_t(height - y) * row) <= bottomFirst.size(); ++y)
        std::copy_n(&bottomFirst[size_t(height - 1 - y) * row], row, &image.pixels[size_t(y) * row]);
    const std::string path = ScreensFolder() + "/" + name;
    std::string error;
    EXPECT_TRUE(writeRGBAImagePNG(image, path, &error)) << error;
    return path;
}

int CountDifferingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int tolerance)
{
    EXPECT_EQ(a.size(), b.size());
    int differing = 0;
    // Alpha is ignored, and a pixel counts once, at its first differing channel. With tolerance 2,
    // 10 against 12 passes and 10 against 13 counts. For buffers of unequal size only the common
    // part is compared.
    for (size_t p = 0; p + 3 < std::min(a.size(), b.size()); p += 4)
        for (int k = 0; k < 3; ++k)
            if (std::abs(int(a[p + k]) - int(b[p + k])) > tolerance)
            {
                ++differing;
                break;
            }
    return differing;
}
