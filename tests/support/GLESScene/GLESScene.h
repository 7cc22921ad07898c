// The set-up the picture tests drawing through the OpenGL ES device on
// llvmpipe share: a device made current for the test (or for its suite),
// colour and depth surfaces to draw into, the render-texture pool emptied
// around it, test shaders written in a few lines, and the pictures read
// back, written into the screens folder and compared.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Shaders/Runtime/ShaderAssetBuilder.h"

class GLESScene
{
public:
    struct Options
    {
        // Colour and depth surfaces of targetSize x targetSize; none for 0.
        int targetSize = 0;
        // One device for the whole suite, as the engine has: meshes keep the
        // vertex declarations of the device that made them. The suite ends
        // it with CloseSuiteDevice().
        bool suiteDevice = false;
        // Releases every render texture before the device goes, so that the
        // next test makes them again on its own device.
        bool releaseRenderTextures = false;
    };

    GLESScene() = default;
    GLESScene(const GLESScene&) = delete;
    GLESScene& operator=(const GLESScene&) = delete;
    ~GLESScene();

    // Makes the device current (the graphics caps saved), the surfaces and
    // an empty pool; false when there is no device to draw with.
    [[nodiscard]] bool Open(const Options& options);
    // After the test's objects are gone: the pool, the shader class's
    // defaults, the surfaces and the device go; the caps come back.
    void Close();
    static void CloseSuiteDevice();

    GfxDeviceGLES& Device() { return *device; }
    RenderSurfaceHandle Colour() const { return colour; }
    RenderSurfaceHandle Depth() const { return depth; }
    // Binds the scene's colour and depth surfaces and reads the colour back,
    // the bottom row first; read tells whether the device could.
    std::vector<uint8_t> ReadTargets(bool* read = nullptr);

private:
    Options options;
    std::unique_ptr<GfxDeviceGLES> owned;
    GfxDeviceGLES* device = nullptr;
    GraphicsCaps savedCaps;
    RenderSurfaceHandle colour, depth;
};

// One test program: its GLSL (vertex and fragment in one text), the vectors
// of its constant block and the textures of its fragment stage.
struct TestProgramSource
{
    std::string code;
    std::vector<const char*> vectors;
    std::vector<const char*> textures;
};
// Two records (vertex, fragment) per program, in order: program i is
// GpuProgramIndex 2i and 2i + 1.
ShaderAssetBuilder BuildTestPrograms(const std::vector<TestProgramSource>& programs);
// A pass drawing with program i; no LightMode tag for nullptr.
std::string TestPassText(int program, const char* lightMode, const std::string& state);
// A shader of one subshader; no Queue tag for nullptr.
std::string TestShaderText(const char* name, const char* queue, const std::string& properties,
                           const std::string& passes);

Quaternionf AxisAngle(const Vector3f& axis, float degrees);
// The rotation taking +z to the unit direction `to`.
Quaternionf RotationFromZ(const Vector3f& to);

// VELORA_SCREENS_DIR, or build/screens; made when missing.
std::string ScreensFolder();
// Writes width x height RGBA pixels, the bottom row first as GL reads them,
// as a picture (top row first) into the screens folder; returns its path.
std::string WriteScreenPNG(const std::vector<uint8_t>& bottomFirst, int width, int height, const std::string& name);
// The pixels where any of red, green and blue differ by more than tolerance.
int CountDifferingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int tolerance);
