// The device camera as a texture: frames captured by the camera interface
// arrive as GL textures registered under this texture's ID, without a copy;
// the CPU buffer is filled only when someone asks for the pixels.
#pragma once

#include <string>
#include <vector>

#include "Runtime/Textures/BaseVideoTexture.h"

struct CameraCapture;

class BaseWebCamTexture : public BaseVideoTexture
{
public:
    explicit BaseWebCamTexture(MemLabel label) : BaseVideoTexture(label) {}

    void SetRequestedWidth(int width) { m_RequestedWidth = width; }
    void SetRequestedHeight(int height) { m_RequestedHeight = height; }
    void SetRequestedFPS(float fps) { m_RequestedFPS = fps; }
    void SetDevice(const std::string& name) { m_DeviceName = name; }
    const std::string& GetDevice() const { return m_DeviceName; }

protected:
    int32_t m_RequestedWidth = 0, m_RequestedHeight = 0;
    float m_RequestedFPS = 0;
    std::string m_DeviceName;
};

// What the capture's frame callback writes.
struct WebCamCaptureRecord
{
    CameraCapture* controller = nullptr;
    intptr_t nativeTexture = 0;
    TextureID textureID = 0;
    bool newFrame = false;
    bool frameCopied = false;
};

class WebCamTexture : public BaseWebCamTexture
{
public:
    static constexpr int kClassID = 158;
    explicit WebCamTexture(MemLabel label) : BaseWebCamTexture(label) {}
    ~WebCamTexture() override;
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "WebCamTexture"; }

    uint32_t* GetImageBuffer() override;
    void Update() override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    int GetVideoRotationAngle() override;
    bool IsVideoVerticallyMirrored() override;
    int GetBufferTextureFormat() const override { return kTexFormatBGRA32; }
    virtual bool IsCaptureActive() const { return m_CaptureActive; }

private:
    void StartCapture();
    void EndCapture();

    bool m_CaptureActive = false;
    WebCamCaptureRecord* m_Capture = nullptr;
};

// What a script's constructor sets: the requested size and rate, and the
// device name, an empty one replaced by the first camera's name (or
// "no camera available." without one).
void SetUpWebCamTextureFromScript(WebCamTexture& texture, const std::string& deviceName, int requestedWidth,
                                  int requestedHeight, int requestedFPS);

struct WebCamDevice
{
    std::string name;
    bool frontFacing = false;
};
// The cameras in enumeration order, each name made unique by " %d" suffixes.
std::vector<WebCamDevice> GetWebCamDevices();
