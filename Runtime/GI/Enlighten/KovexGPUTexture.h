// The GI kit's output textures as the engine gives them: an updater that
// points at a system's rectangle inside the CPU pixels of an engine atlas
// texture (the kit writes there in place), the texture that owns it, and
// the allocator handed to the kit, which supplies no texture of its own.
// None of them talks to the graphics device.
#pragma once

#include "platform/gi/GIKit.h"

class KovexGPUTextureUpdater final : public Enlighten::IGpuTextureUpdater
{
public:
    KovexGPUTextureUpdater(int format, int rowPitch, void* pixels, int width, int height, int colourSpace, int constant,
                           int outputIndex);
    void Release() override;
    void* GetTextureData() override { return m_Pixels; }
    int GetRowPitch() const override { return m_RowPitch; }
    int QueryZero() const override { return 0; }
    bool QueryTrue() const override { return true; }
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void BeginCommit() override {}
    void EndCommit() override {}
    bool IsFormat(int format) const override { return format == m_Format; }

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetColourSpace() const { return m_ColourSpace; }
    int GetOutputIndex() const { return m_OutputIndex; }

private:
    ~KovexGPUTextureUpdater() override = default;
    int m_Format;
    int m_RowPitch;
    int m_Width, m_Height;
    void* m_Pixels;
    int m_ColourSpace;
    int m_Constant;
    int m_OutputIndex;
};

class KovexGPUTexture final : public Enlighten::IGpuTexture
{
public:
    explicit KovexGPUTexture(Enlighten::IGpuTextureUpdater* updater) : m_Updater(updater) {}
    void Release() override;
    Enlighten::IGpuTextureUpdater* GetTextureUpdater() override { return m_Updater; }
    // Hands the updater over (the texture then frees only itself).
    Enlighten::IGpuTextureUpdater* TakeUpdater()
    {
        Enlighten::IGpuTextureUpdater* updater = m_Updater;
        m_Updater = nullptr;
        return updater;
    }

private:
    ~KovexGPUTexture() override = default;
    Enlighten::IGpuTextureUpdater* m_Updater;
};

class KovexGPUTextureAllocator final : public Enlighten::IGpuTextureAllocator
{
public:
    Enlighten::IGpuTexture* CreateSystemTexture(int, int, int) override { return nullptr; }
    Enlighten::IGpuTexture* CreateProbeTexture(int, int, int) override { return nullptr; }
    // Makes (and at once destroys again) the engine's cube map, reporting
    // when that fails; the kit gets no texture either way.
    Enlighten::IGpuTexture* CreateCubeMapTexture(int resolution, int format) override;
    Enlighten::IGpuTexture* CreateVolumeTexture(int, int, int, int) override { return nullptr; }
};

// Null without an updater.
KovexGPUTexture* CreateGpuTexture(Enlighten::IGpuTextureUpdater* updater);
KovexGPUTextureUpdater* CreateGpuTextureUpdater(int format, int rowPitch, void* pixels, int width, int height,
                                                int colourSpace, int constant, int outputIndex);
