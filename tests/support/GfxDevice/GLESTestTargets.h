// A colour render texture for tests that draw through the OpenGL ES device
// and read the pixels back.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

// A size x size colour target, bound with a viewport over all of it.
inline RenderSurfaceHandle BindColourTargetGLES(GfxDeviceGLES& device, int size)
{
    const RenderSurfaceHandle colour =
        device.CreateRenderColorSurface(device.CreateTextureID(), size, size, 1, 1, 2, 0, 0);
    RenderSurfaceSetup setup;
    setup.color[0] = colour;
    setup.colorCount = 1;
    setup.cubeFace = -1;
    device.SetRenderTargets(setup);
    device.SetViewport(RectInt{0, 0, size, size});
    return colour;
}

// A size x size picture worked out on the CPU for a test to compare with
// what it read back: colourAt(x, y) is the RGBA (0 to 255) of the pixel
// whose centre is at clip-space (x, y). Rows bottom to top, as GL reads them.
template <class ColourAt>
std::vector<uint8_t> PaintReference(int size, ColourAt colourAt)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px)
        {
            const float x = (px + 0.5f) / size * 2 - 1, y = (py + 0.5f) / size * 2 - 1;
            const std::array<int, 4> colour = colourAt(x, y);
            for (int k = 0; k < 4; ++k)
                pixels[(static_cast<size_t>(py) * size + px) * 4 + k] = static_cast<uint8_t>(colour[k]);
        }
    return pixels;
}

// The device's own back buffer bound again, as a test leaves the device.
inline void BindBackBuffer(GfxDevice& device)
{
    RenderSurfaceSetup back;
    back.color[0] = device.GetBackBufferColorSurface();
    back.depth = device.GetBackBufferDepthSurface();
    back.colorCount = 1;
    back.cubeFace = -1;
    device.SetRenderTargets(back);
}

// The RGBA bytes of the bound size x size target, the bottom row first.
inline std::vector<uint8_t> ReadColourTargetGLES(GfxDeviceGLES& device, int size, bool* read = nullptr)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
    GfxReadbackImage image{size, size, size * 4, 4, pixels.data()};
    const bool ok = device.ReadbackImage(image, 0, 0, size, size, 0, 0);
    if (read != nullptr)
        *read = ok;
    return pixels;
}

// A width x height colour and depth target of the device, in place of the
// screen the headless player lacks; destroyed with the back buffer bound
// again.
class ScreenTargetGLES
{
    GfxDeviceGLES& m_Device;
    const int m_Width, m_Height;

public:
    RenderSurfaceHandle colour, depth;

    ScreenTargetGLES(GfxDeviceGLES& device, int width, int height)
        : m_Device(device), m_Width(width), m_Height(height),
          colour(device.CreateRenderColorSurface(device.CreateTextureID(), width, height, 1, 1, 2, 0, 0)),
          depth(device.CreateRenderDepthSurface(TextureID(), width, height, 1, 2, 2, 0))
    {
    }
    ScreenTargetGLES(const ScreenTargetGLES&) = delete;
    ScreenTargetGLES& operator=(const ScreenTargetGLES&) = delete;
    ~ScreenTargetGLES()
    {
        BindBackBuffer(m_Device);
        m_Device.DestroyRenderSurface(colour);
        m_Device.DestroyRenderSurface(depth);
    }

    // Bound as the device's render target with a viewport over all of it,
    // for what draws after the cameras.
    void Bind() const
    {
        SetTargets();
        m_Device.SetViewport(RectInt{0, 0, m_Width, m_Height});
    }
    // The target's RGBA, the bottom row first; empty when it could not be
    // read.
    std::vector<uint8_t> Read() const
    {
        SetTargets();
        std::vector<uint8_t> pixels(static_cast<size_t>(m_Width) * m_Height * 4);
        GfxReadbackImage image{m_Width, m_Height, m_Width * 4, 4, pixels.data()};
        if (!m_Device.ReadbackImage(image, 0, 0, m_Width, m_Height, 0, 0))
            pixels.clear();
        return pixels;
    }

private:
    void SetTargets() const
    {
        RenderSurfaceSetup setup;
        setup.color[0] = colour;
        setup.depth = depth;
        setup.colorCount = 1;
        setup.cubeFace = -1;
        m_Device.SetRenderTargets(setup);
    }
};
