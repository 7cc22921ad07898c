#include "Runtime/GI/Enlighten/GIEnvironmentCapture.h"

#include <cmath>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/LightingBuiltins.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/Skybox.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

float GIGammaToLinear(float x)
{
    if (x <= 0.04045f)
        return x / 12.92f;
    if (x < 1.0f)
        return std::pow((x + 0.055f) / 1.055f, 2.4f);
    if (x == 1.0f)
        return 1.0f;
    return std::pow(x, 2.2f);
}

float GILinearToGamma(float x)
{
    if (x <= 0.0f)
        return 0.0f;
    if (x <= 0.0031308f)
        return 12.92f * x;
    if (x < 1.0f)
        return 1.055f * std::pow(x, 1.0f / 2.4f) - 0.055f;
    if (x == 1.0f)
        return 1.0f;
    return std::pow(x, 1.0f / 2.2f);
}

void ConvertEnvironmentFace(float* output, float scale, const uint8_t* argb, int n, int face)
{
    float* texel = output + size_t(face) * size_t(n) * size_t(n) * 4;
    for (int i = 0; i < n * n; ++i, texel += 4)
    {
        const uint8_t* p = argb + size_t(i) * 4;
        for (int c = 0; c < 3; ++c)
            texel[c] = GIGammaToLinear(scale * float(p[c + 1]) / 255.0f);
        texel[3] = 1.0f;
    }
}

void ConvertEnvironmentFaceFloat(float* output, float scale, const float* argb, int n, int face, bool linearColourSpace)
{
    float* texel = output + size_t(face) * size_t(n) * size_t(n) * 4;
    for (int i = 0; i < n * n; ++i, texel += 4)
    {
        const float* p = argb + size_t(i) * 4;
        for (int c = 0; c < 3; ++c)
            texel[c] = GIGammaToLinear(scale * (linearColourSpace ? GILinearToGamma(p[c + 1]) : p[c + 1]));
        texel[3] = 1.0f;
    }
}

namespace
{
constexpr uint32_t kClearColorDepthStencil = 7;
constexpr int kTextureFormatARGB32 = 5;
constexpr int kTextureFormatARGBFloat = 6;
constexpr int kRTFormatARGBHalf = 2;

uint8_t ToByte(float v)
{
    v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    return uint8_t(std::lround(v * 255.0f));
}

// The face views: rows of the view matrix, and the six-sided pass per face.
const float kFaceRows[6][3][3] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},  {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
};
const int kFacePass[6] = {2, 3, 4, 5, 0, 1};

bool CaptureSkybox(const RenderSettings& settings, Kovex::Material& skybox, int n, float* output)
{
    if (!IsGfxDevice() || !GetGraphicsCaps().hasRenderToTexture)
        return false;
    GfxDevice& device = GetGfxDevice();
    const bool beginFrame = !device.IsInsideFrame();
    if (beginFrame)
    {
        device.BeginFrame();
        if (!device.IsValidState())
        {
            device.EndFrame();
            return false;
        }
    }
    RenderBufferManager* pool = GetRenderBufferManager();
    // Half-float targets read back as four floats where the device has
    // them, else 8-bit ones.
    auto takeTarget = [&](int format) -> RenderTexture*
    {
        RenderTexture* texture = pool != nullptr ? pool->GetTempBuffer(n, n, 1, format, 0, 1, 1) : nullptr;
        if (texture != nullptr && !texture->IsCreated() && !texture->Create())
        {
            pool->ReleaseTempBuffer(texture);
            texture = nullptr;
        }
        return texture;
    };
    bool floatReadback = GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatARGBHalf];
    RenderTexture* target = floatReadback ? takeTarget(kRTFormatARGBHalf) : nullptr;
    if (target == nullptr)
    {
        floatReadback = false;
        target = takeTarget(kRTFormatDefault);
    }
    if (target == nullptr)
    {
        if (beginFrame)
            device.EndFrame();
        return false;
    }
    const Matrix4x4f view = device.GetViewMatrix(), world = device.GetWorldMatrix(),
                     projection = device.GetProjectionMatrix();
    RenderTexture::SetActive(target);
    device.SetUserBackfaceMode(true);
    Matrix4x4f perspective;
    perspective.SetPerspective(90.0f, 1.0f, 0.1f, 10.0f);
    device.SetProjectionMatrix(perspective);
    // The skybox shader's sun: its direction ((0, 0, -1) turned by the sun,
    // or that itself without one), and no colour.
    SetupSkyboxLighting(device);
    BuiltinVector(GetLightingBuiltins().lightColor0) = Vector4f(0, 0, 0, 0);
    std::vector<uint8_t> face(size_t(n) * size_t(n) * 4);
    std::vector<float> floatFace(size_t(n) * size_t(n) * 4);
    const bool linear = GetActiveColorSpace() == 1;
    bool read = true;
    const bool sixSided = skybox.GetPassCount() == 6;
    for (int f = 0; f < 6; ++f)
    {
        Matrix4x4f faceView;
        faceView.SetBasisTransposed(Vector3f(kFaceRows[f][0][0], kFaceRows[f][0][1], kFaceRows[f][0][2]),
                                    Vector3f(kFaceRows[f][1][0], kFaceRows[f][1][1], kFaceRows[f][1][2]),
                                    Vector3f(kFaceRows[f][2][0], kFaceRows[f][2][1], kFaceRows[f][2][2]));
        device.SetViewMatrix(faceView);
        device.SetWorldMatrix(Matrix4x4f::identity);
        const float clear[4] = {0, 0, 0, 0};
        device.Clear(kClearColorDepthStencil, clear, 1.0f, 0);
        if (sixSided)
            DrawSkyboxFace(skybox, kFacePass[f]);
        else
            DrawSkyboxMesh(skybox);
        if (floatReadback)
        {
            const GfxReadbackImage image{n, n, n * 16, kTextureFormatARGBFloat,
                                         reinterpret_cast<uint8_t*>(floatFace.data())};
            read = device.ReadbackImage(image, 0, 0, n, n, 0, 0) && read;
            ConvertEnvironmentFaceFloat(output, settings.m_AmbientIntensity, floatFace.data(), n, f, linear);
        }
        else
        {
            const GfxReadbackImage image{n, n, n * 4, kTextureFormatARGB32, face.data()};
            read = device.ReadbackImage(image, 0, 0, n, n, 0, 0) && read;
            ConvertEnvironmentFace(output, settings.m_AmbientIntensity, face.data(), n, f);
        }
    }
    device.SetUserBackfaceMode(false);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    device.SetProjectionMatrix(projection);
    RenderTexture::SetActive(nullptr);
    pool->ReleaseTempBuffer(target);
    if (beginFrame)
        device.EndFrame();
    // A face the device could not read back is not the sky: the capture
    // fails and the kit loses the environment rather than take garbage.
    return read;
}
} // namespace

bool CaptureGIEnvironment(int n, float* output)
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    if (output == nullptr || settings == nullptr || n <= 0)
        return false;
    const float intensity = settings->m_AmbientIntensity;
    Kovex::Material* skybox = settings->GetSkyboxMaterial();
    if (settings->m_AmbientMode == kAmbientSkybox && skybox != nullptr)
        return CaptureSkybox(*settings, *skybox, n, output);
    if (settings->m_AmbientMode == kAmbientTrilight)
    {
        const ColorRGBAf faceColours[6] = {settings->m_AmbientEquatorColor, settings->m_AmbientEquatorColor,
                                           settings->m_AmbientSkyColor,     settings->m_AmbientGroundColor,
                                           settings->m_AmbientEquatorColor, settings->m_AmbientEquatorColor};
        std::vector<uint8_t> face(size_t(n) * size_t(n) * 4);
        for (int f = 0; f < 6; ++f)
        {
            const ColorRGBAf& c = faceColours[f];
            for (size_t i = 0; i < face.size(); i += 4)
            {
                face[i] = ToByte(c.a * intensity);
                face[i + 1] = ToByte(c.r * intensity);
                face[i + 2] = ToByte(c.g * intensity);
                face[i + 3] = ToByte(c.b * intensity);
            }
            ConvertEnvironmentFace(output, 1.0f, face.data(), n, f);
        }
        return true;
    }
    const ColorRGBAf& sky = settings->m_AmbientSkyColor;
    const float texel[4] = {GIGammaToLinear(sky.r * intensity), GIGammaToLinear(sky.g * intensity),
                            GIGammaToLinear(sky.b * intensity), sky.a * intensity};
    for (size_t i = 0; i < size_t(n) * size_t(n) * 6; ++i)
        for (int c = 0; c < 4; ++c)
            output[i * 4 + size_t(c)] = texel[c];
    return true;
}
