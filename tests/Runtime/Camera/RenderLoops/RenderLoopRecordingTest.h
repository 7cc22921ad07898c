// The render-loop tests on a recording device: programs are their text, a
// pass shows in the call log as "Pass <fragment text>" with the keywords it
// was applied with and a draw as "Draw"; the camera's target is a 64 x 64
// colour and depth surface of that device.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/RenderLoops/ForwardLightingHooks.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/ForwardLoopLighting.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "tests/Runtime/Camera/RenderLoops/RenderLoopTestSupport.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"

class TextProgram : public GpuProgram
{
public:
    explicit TextProgram(const char* source) : text(source) {}
    std::string text;
};

// Programs are their text; a pass shows as "Pass <fragment text>" with the
// keywords it was applied with, a draw as "Draw".
class LoopTestDevice : public RecordingGfxDevice
{
public:
    GpuProgram* CreateGpuProgram(int, const char* source, CreatedGpuProgramData&) override
    {
        return KOVEX_NEW(TextProgram, MemLabel::GfxDevice)(source);
    }
    void SetShadersMainThread(const GpuProgramStageBinding stages[kShaderTypeCount], int) override
    {
        const GpuProgram* fragment = stages[kShaderFragment].program;
        keywordsAtPass = KeywordSetToString(GetDefaultPassContext().keywords).c_str();
        Record("Pass %s", fragment != nullptr ? static_cast<const TextProgram*>(fragment)->text.c_str() : "-");
    }
    void DrawBuffers(IndexBuffer* indices, const VertexStreamSource* streams, int streamCount,
                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                     const ChannelAssigns& channels) override
    {
        Record("Draw");
        RecordingGfxDevice::DrawBuffers(indices, streams, streamCount, ranges, rangeCount, declaration, channels);
    }
    std::string keywordsAtPass;
};

inline std::string PassShader(const char* name, const char* queue, const char* fragment)
{
    return std::string("Shader \"") + name + "\" {\nSubShader {\n Tags { \"Queue\" = \"" + queue +
           "\" \"RenderType\" = \"Opaque\" }\n Pass {\n  Tags { \"LightMode\" = \"ForwardBase\" }\n"
           "  Program \"vp\" { SubProgram { \"VS\" } }\n  Program \"fp\" { SubProgram { \"" +
           fragment + "\" } }\n }\n}\n}\n";
}

class RenderLoopRecordingTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        GetGraphicsCaps().gles.glLevel = kGfxLevelES3;
        GetGraphicsCaps().hasRenderToTexture = true;
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        colour = device.CreateRenderColorSurface(device.CreateTextureID(), 64, 64, 1, 1, 2, 0, 0);
        depth = device.CreateRenderDepthSurface(TextureID(), 64, 64, 1, 2, 2, 0);
    }
    void TearDown() override
    {
        RenderLoopTest::TearDown();
        InstallForwardLoopLighting();
        device.DestroyRenderSurface(colour);
        device.DestroyRenderSurface(depth);
        SetRealGfxDevice(nullptr);
        SetGfxDevice(nullptr);
    }
    std::vector<std::string> CallsOf(std::initializer_list<const char*> names) const
    {
        std::vector<std::string> out;
        for (const std::string& call : device.Calls())
            for (const char* name : names)
            {
                const size_t length = std::strlen(name);
                if (call.compare(0, length, name) == 0 && (call.size() == length || call[length] == ' '))
                    out.push_back(call);
            }
        return out;
    }

    LoopTestDevice device;
    RenderSurfaceHandle colour, depth;
};
