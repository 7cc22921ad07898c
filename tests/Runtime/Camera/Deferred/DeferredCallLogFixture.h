// What the deferred paths' call-log tests share: a recording device whose
// programs are their own text, logging each applied pass by its fragment
// text and telling mesh draws from immediate quads; the texts of shaders
// made of passes of one light mode each; the log cut down to some kinds of
// call; and a fixture that makes such a device current with a 64 x 64
// camera target, sets one quality level and puts test meshes in the light
// volumes' place.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "Runtime/Camera/Deferred/DeferredLights.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Player/QualitySettings.h"
#include "tests/Runtime/Camera/RenderLoops/RenderLoopTestSupport.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"

namespace deferred_call_log
{
class TextProgram : public GpuProgram
{
public:
    explicit TextProgram(const char* source) : text(source) {}
    std::string text;
};

// Programs are their text; a pass shows as "Pass <fragment text>".
class TextProgramDevice : public RecordingGfxDevice
{
public:
    using RecordingGfxDevice::RecordingGfxDevice;
    GpuProgram* CreateGpuProgram(int, const char* source, CreatedGpuProgramData&) override
    {
        return KOVEX_NEW(TextProgram, MemLabel::GfxDevice)(source);
    }
    void SetShadersMainThread(const GpuProgramStageBinding stages[kShaderTypeCount], int) override
    {
        const GpuProgram* fragment = stages[kShaderFragment].program;
        RecordPass(fragment != nullptr ? static_cast<const TextProgram*>(fragment)->text.c_str() : "-");
    }

protected:
    virtual void RecordPass(const char* fragment) { Record("Pass %s", fragment); }
};

// Also a mesh draw as "Draw" and an immediate quad as "Quad", the quad's
// own buffer draw left out.
class CallLogDevice : public TextProgramDevice
{
public:
    using TextProgramDevice::TextProgramDevice;
    void DrawBuffers(IndexBuffer* indices, const VertexStreamSource* streams, int streamCount,
                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                     const ChannelAssigns& channels) override
    {
        if (!inQuad)
            RecordMeshDraw();
        RecordingGfxDevice::DrawBuffers(indices, streams, streamCount, ranges, rangeCount, declaration, channels);
    }
    void ImmediateBegin(int primitive, const ChannelAssigns* channels) override
    {
        inQuad = true;
        RecordingGfxDevice::ImmediateBegin(primitive, channels);
    }
    void ImmediateEnd() override
    {
        RecordQuad();
        RecordingGfxDevice::ImmediateEnd();
        inQuad = false;
    }

    // "Stencil on= read= write= func= ops=pass,fail,zfail ref=" of the front face.
    void RecordStencil(const DeviceStencilState* state, int reference)
    {
        const GfxStencilState& s = state->sourceState;
        Record("Stencil on=%d read=%d write=%d func=%d ops=%d,%d,%d ref=%d", s.stencilEnable, s.readMask, s.writeMask,
               s.stencilFuncFront, s.stencilPassOpFront, s.stencilFailOpFront, s.stencilZFailOpFront, reference);
    }

protected:
    virtual void RecordMeshDraw() { Record("Draw"); }
    virtual void RecordQuad() { Record("Quad"); }
    bool inQuad = false;
};

// The log's lines whose first word is one of the kinds, in log order.
inline std::vector<std::string> CallsOfKinds(const RecordingGfxDevice& device, std::initializer_list<const char*> kinds)
{
    std::vector<std::string> out;
    for (const std::string& call : device.Calls())
        for (const char* kind : kinds)
        {
            const size_t length = std::strlen(kind);
            if (call.compare(0, length, kind) == 0 && (call.size() == length || call[length] == ' '))
                out.push_back(call);
        }
    return out;
}

// The log's lines that start with one of the prefixes, in log order.
inline std::vector<std::string> CallsStartingWith(const RecordingGfxDevice& device,
                                                  std::initializer_list<const char*> prefixes)
{
    std::vector<std::string> out;
    for (const std::string& call : device.Calls())
        for (const char* prefix : prefixes)
            if (call.rfind(prefix, 0) == 0)
            {
                out.push_back(call);
                break;
            }
    return out;
}

// A pass of one light mode whose fragment program is the given text.
inline std::string PassText(const char* lightMode, const char* fragment)
{
    return std::string(" Pass {\n  Tags { \"LightMode\" = \"") + lightMode +
           "\" }\n  Program \"vp\" { SubProgram { \"VS\" } }\n  Program \"fp\" { SubProgram { \"" + fragment +
           "\" } }\n }\n";
}

// One opaque sub-shader of those passes.
inline std::string ShaderOf(const char* name, const std::string& passes)
{
    return std::string("Shader \"") + name + "\" {\nSubShader {\n Tags { \"RenderType\" = \"Opaque\" }\n" + passes +
           "}\n}\n";
}

// An OpenGL ES 3 device that renders into ARGB32 and depth textures.
inline GraphicsCaps& AllowRenderTextures()
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.gles.glLevel = kGfxLevelES3;
    caps.hasRenderToTexture = true;
    caps.supportsRenderTextureFormat[0] = true;
    caps.supportsRenderTextureFormat[1] = true;
    return caps;
}

const char* const kLightVolumeNames[] = {"icosahedron.fbx", "icosphere.fbx", "pyramid.fbx"};

template <class Device>
class DeferredCallLogTest : public RenderLoopTest
{
protected:
    void UseDevice()
    {
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
    }
    // The camera target's surfaces on the device, 64 x 64.
    void MakeTargetSurfaces()
    {
        colour = device.CreateRenderColorSurface(device.CreateTextureID(), 64, 64, 1, 1, 2, 0, 0);
        depth = device.CreateRenderDepthSurface(TextureID(), 64, 64, 1, 2, 2, 0);
    }
    // After RenderLoopTest::TearDown: the surfaces destroyed, no device current.
    void ReleaseDevice()
    {
        if (colour.IsValid())
            device.DestroyRenderSurface(colour);
        if (depth.IsValid())
            device.DestroyRenderSurface(depth);
        SetRealGfxDevice(nullptr);
        SetGfxDevice(nullptr);
    }
    // The quality settings, with that level as the only and current one.
    void UseQualityLevel(const QualitySetting& level)
    {
        quality = dynamic_cast<QualitySettings*>(
            Object::Produce(QualitySettings::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        quality->SetLevels({level});
        quality->SetCurrentIndex(0);
        SetGlobalManager(kQualitySettings, quality);
    }
    void ReleaseQualityLevel()
    {
        SetGlobalManager(kQualitySettings, nullptr);
        DestroyObjectImmediateChecked(quality, true);
        quality = nullptr;
    }
    // Each light volume's mesh made by makeMesh(name).
    template <class MakeMesh>
    static void SetLightVolumes(MakeMesh makeMesh)
    {
        for (const char* name : kLightVolumeNames)
            SetDeferredLightMesh(name, makeMesh(name)->GetInstanceID());
    }
    // The built-in volumes looked up again on the next load.
    static void ForgetLightVolumes()
    {
        for (const char* name : kLightVolumeNames)
            SetDeferredLightMesh(name, 0);
    }

    Device device;
    RenderSurfaceHandle colour, depth;
    QualitySettings* quality = nullptr;
};
} // namespace deferred_call_log
