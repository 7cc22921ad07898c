#include "Runtime/Textures/WebCamTexture.h"

#include <algorithm>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Textures/CameraCapture.h"

namespace
{
void ListVideoDevice(const char* name, bool frontFacing, void* context)
{
    auto& devices = *static_cast<std::vector<WebCamDevice>*>(context);
    std::string candidate = name;
    int counter = 1;
    auto taken = [&](const std::string& text)
    { return std::any_of(devices.begin(), devices.end(), [&](const WebCamDevice& d) { return d.name == text; }); };
    while (taken(candidate))
        candidate += FormatString(" %d", counter++).c_str();
    devices.push_back(WebCamDevice{candidate, frontFacing});
}
}

std::vector<WebCamDevice> GetWebCamDevices()
{
    std::vector<WebCamDevice> devices;
    KovexEnumerateVideoDevices(&ListVideoDevice, &devices);
    return devices;
}

void WebCamTextureFrameArrived(intptr_t nativeTexture, void* captureRecord)
{
    auto* record = static_cast<WebCamCaptureRecord*>(captureRecord);
    record->nativeTexture = nativeTexture;
    record->newFrame = true;
    record->frameCopied = false;
    GetGfxDevice().RegisterNativeTexture(record->textureID, nativeTexture, kTexDim2D);
}

void SetUpWebCamTextureFromScript(WebCamTexture& texture, const std::string& deviceName, int requestedWidth,
                                  int requestedHeight, int requestedFPS)
{
    texture.SetRequestedWidth(requestedWidth);
    texture.SetRequestedHeight(requestedHeight);
    texture.SetRequestedFPS(static_cast<float>(requestedFPS));
    std::string name = deviceName;
    if (name.empty())
    {
        const std::vector<WebCamDevice> devices = GetWebCamDevices();
        name = devices.empty() ? "no camera available." : devices[0].name;
    }
    texture.SetDevice(name);
}

WebCamTexture::~WebCamTexture()
{
    EndCapture();
}

void WebCamTexture::StartCapture()
{
    m_AllocatesFrameBuffer = false;
    const std::vector<WebCamDevice> devices = GetWebCamDevices();
    int index = -1;
    if (!m_DeviceName.empty())
    {
        for (size_t i = 0; i < devices.size() && index < 0; ++i)
            if (devices[i].name == m_DeviceName)
                index = int(i);
        if (index < 0)
        {
            ErrorString(("Cannot find webcam device " + m_DeviceName + ".").c_str());
            return;
        }
    }
    else if (devices.empty())
    {
        ErrorString("No available webcams are found. Either there is no webcam connected, or they are all in use by "
                    "other applications (like Skype).");
        return;
    }
    else
    {
        index = 0;
    }
    m_Capture = new WebCamCaptureRecord;
    m_Capture->textureID = m_TexID;
    m_Capture->controller =
        KovexInitCameraCapture(index, m_RequestedWidth, m_RequestedHeight, static_cast<int>(m_RequestedFPS), m_Capture);
    m_CaptureActive = m_Capture->controller != nullptr;
    if (!m_CaptureActive)
    {
        Stop();
        return;
    }
    // The camera opens not running: the first Play starts it as later ones do.
    KovexStartCameraCapture(m_Capture->controller);
}

void WebCamTexture::EndCapture()
{
    if (m_Capture == nullptr)
        return;
    KovexStopCameraCapture(m_Capture->controller);
    delete m_Capture;
    m_Capture = nullptr;
    m_CaptureActive = false;
}

void WebCamTexture::Play()
{
    if (!m_CaptureActive)
        StartCapture();
    else
        KovexStartCameraCapture(m_Capture->controller);
    m_Playing = true;
}

void WebCamTexture::Pause()
{
    if (m_CaptureActive)
        KovexPauseCameraCapture(m_Capture->controller);
    m_Playing = false;
}

void WebCamTexture::Stop()
{
    if (m_CaptureActive)
    {
        EndCapture();
        ReleaseVideoMemory();
    }
    else if (m_Capture != nullptr)
    {
        delete m_Capture;
        m_Capture = nullptr;
    }
    m_Playing = false;
}

void WebCamTexture::Update()
{
    if (!m_CaptureActive || !m_Capture->newFrame)
        return;
    int width = 0, height = 0;
    KovexCameraCaptureExtents(m_Capture->controller, &width, &height);
    m_Width = width;
    m_Height = height;
    GfxDevice& device = GetGfxDevice();
    const TextureBinding binding = {0, 0, m_TexID};
    device.SetTextures(kShaderFragment, 1, &binding);
    device.SetTextureParams(m_TexID, kTexDim2D, 1, 1, 1, 0.0f, false, 0);
    m_UpdatedThisFrame = true;
    m_Capture->newFrame = false;
}

uint32_t* WebCamTexture::GetImageBuffer()
{
    if (m_Capture == nullptr || m_Capture->controller == nullptr)
        return m_FrameBuffer;
    if (m_Capture->frameCopied)
        return m_FrameBuffer;
    int width = 0, height = 0;
    KovexCameraCaptureExtents(m_Capture->controller, &width, &height);
    if (m_FrameBuffer == nullptr || width != m_Width || height != m_Height)
    {
        ReleaseVideoMemory();
        m_Width = width;
        m_Height = height;
        if (width > 0 && height > 0)
        {
            m_FrameBlock = static_cast<uint32_t*>(KOVEX_MALLOC(MemLabel::Texture, size_t(width) * height * 4));
            m_FrameBuffer = m_FrameBlock;
        }
    }
    if (m_FrameBuffer != nullptr)
        KovexCameraCaptureReadToMemory(m_Capture->controller, m_FrameBuffer, width, height);
    m_Capture->frameCopied = true;
    return m_FrameBuffer;
}

int WebCamTexture::GetVideoRotationAngle()
{
    if (m_Capture == nullptr || m_Capture->controller == nullptr)
    {
        ErrorString("Accesing WebCamTexture.videoRotationAngle before it is fully inited. Returning 0");
        return 0;
    }
    return KovexCameraCaptureVideoRotationDeg(m_Capture->controller);
}

bool WebCamTexture::IsVideoVerticallyMirrored()
{
    if (m_Capture == nullptr || m_Capture->controller == nullptr)
    {
        ErrorString("Accesing WebCamTexture.videoVerticallyMirrored before it is fully inited. Returning false");
        return false;
    }
    return KovexCameraCaptureVerticallyMirrored(m_Capture->controller);
}
