// Textures whose pixels come from a running video source: a 2D texture of a
// size fixed at start, an optional CPU frame buffer uploaded to the device,
// a playing flag, an updated-this-frame flag, and the process-wide list
// through which the engine updates, pauses and stops them all.
#pragma once

#include <cstdint>

#include "Runtime/Textures/Texture.h"

class BaseVideoTexture : public Texture
{
public:
    static constexpr int kVideoTextureClassID = 237;
    explicit BaseVideoTexture(MemLabel label);
    ~BaseVideoTexture() override;
    int GetClassID() const override { return kVideoTextureClassID; }
    void CleanupBeforeDestroy() override;
    size_t GetRuntimeMemorySize() const override { return size_t(m_Width) * size_t(m_Height) * 4; }

    int GetDimension() const override { return kTexDim2D; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}
    bool ExtractImage(ImageRef* destination, int blitMode, bool selectMip, int imageIndex) const override;

    virtual void InitVideoMemory(int width, int height);
    virtual void ReleaseVideoMemory();
    virtual uint32_t* GetImageBuffer() { return m_FrameBuffer; }
    virtual void UploadTextureData();
    virtual void Update() = 0;
    virtual void Play() { m_Playing = true; }
    virtual void Pause() { m_Playing = false; }
    virtual void Stop() { m_Playing = false; }
    virtual bool IsPlaying() const { return m_Playing; }
    virtual void BroadcastHookA() {}
    virtual void BroadcastHookB() {}
    virtual int GetVideoRotationAngle() { return 0; }
    virtual bool IsVideoVerticallyMirrored() { return false; }
    virtual int GetBufferTextureFormat() const { return kTexFormatARGB32; }

    bool DidUpdateThisFrame() const { return m_UpdatedThisFrame; }

    // Each frame while the device is valid: flags cleared, playing ones updated.
    static void UpdateAll();
    // Before a scene load replaces the current scene.
    static void PauseAll();
    // At player cleanup: stopped, unloaded and uploaded again.
    static void StopAll();
    static void BroadcastAllA();
    static void BroadcastAllB();

protected:
    int GetUploadColorSpace() const;

    uint32_t* m_FrameBuffer = nullptr;
    int32_t m_Width = 16, m_Height = 16;
    bool m_Playing = false;
    bool m_UpdatedThisFrame = false;
    bool m_AllocatesFrameBuffer = true;

private:
    // The allocation behind m_FrameBuffer: one row more, the buffer starts a row in.
    uint32_t* m_FrameBlock = nullptr;
    friend class WebCamTexture;
};
