// The runtime shader tests draw through a recording device whose GPU
// programs are their source text: a program whose text holds "BROKEN"
// reports itself unsupported. Shaders are made from texts with the
// compiled-block builder; the error shader and the script mapper are set up
// as the player's start-up leaves them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/PersistentObjectProvider.h"
#include "Runtime/Objects/RendererLinks.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/ScriptMapper.h"
#include "Runtime/Shaders/Runtime/Shader.h"
#include "tests/Runtime/Objects/StoredObjectProvider.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Shaders/Runtime/ShaderAssetBuilder.h"
#include "tests/support/Log/ConsoleCapture.h"

// Keeps its source text so that later calls can report which program was bound. The support flag
// is settled in the constructor: a text such as "BROKEN_A" is unsupported from the start, "PLAIN"
// is not.
class TextGpuProgram : public GpuProgram
{
public:
    explicit TextGpuProgram(const char* source) : text(source)
    {
        notSupported = text.find("BROKEN") != std::string::npos;
    }
    std::string text;
};

class ShaderTestDevice : public RecordingGfxDevice
{
public:
    ShaderTestDevice() : RecordingGfxDevice(kGfxRendererOpenGLES3x) {}

    GpuProgram* CreateGpuProgram(int programType, const char* source, CreatedGpuProgramData&) override
    {
        Record("CreateGpuProgram type=%d %s", programType, source);
        return KOVEX_NEW(TextGpuProgram, MemLabel::GfxDevice)(source);
    }
    void SetConstantBufferInfo(int nameID, int size) override
    {
        Record("SetConstantBufferInfo %s size=%d", FastPropertyName(nameID).GetName(), size);
    }
    void SetShadersMainThread(const GpuProgramStageBinding stages[kShaderTypeCount], int) override
    {
        // Other stages than vertex and fragment leave no trace in the record. A stage without a
        // program shows as "-".
        Record("SetShaders vs=%s fs=%s", Text(stages[kShaderVertex].program), Text(stages[kShaderFragment].program));
    }
    void SetBlendState(const DeviceBlendState* state) override
    {
        const GfxBlendState& b = state->sourceState;
        Record("SetBlendState src=%d dst=%d mask=%d op=%d", b.srcBlend, b.dstBlend, b.renderTargetWriteMask, b.blendOp);
    }
    void SetDepthState(const DeviceDepthState* state) override
    {
        Record("SetDepthState write=%d func=%d", state->sourceState.depthWrite, state->sourceState.depthFunc);
    }
    void SetRasterState(const DeviceRasterState* state) override
    {
        Record("SetRasterState cull=%d", state->sourceState.cullMode);
    }
    void SetStencilState(const DeviceStencilState* state, int ref) override
    {
        Record("SetStencilState enable=%d ref=%d", state->sourceState.stencilEnable, ref);
    }

    static const char* Text(const GpuProgram* program)
    {
        // The cast is unchecked, so the program must come from this device's CreateGpuProgram. The
        // returned text belongs to the program and lives no longer than it does.
        return program != nullptr ? static_cast<const TextGpuProgram*>(program)->text.c_str() : "-";
    }
};

// An object's stream form, and reading one back; the reader's end position.
inline dynamic_array<uint8_t> WriteObjectStream(Object& object, uint32_t flags = 0)
{
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter sink(bytes);
    StreamWriteTransfer writer(flags);
    writer.GetCachedWriter().InitWrite(sink);
    object.VirtualRedirectTransfer(writer);
    // The writer works through a cache over sink, so the bytes are complete only after this call.
    writer.GetCachedWriter().CompleteWriting();
    return bytes;
}

// The whole array is offered to the reader, so comparing the result with bytes.size() shows
// whether the object left anything unread.
inline size_t ReadObjectStream(Object& object, const dynamic_array<uint8_t>& bytes, uint32_t flags = 0)
{
    MemoryCacheReader source(bytes);
    StreamReadTransfer reader(flags, MemLabel::DynamicArray);
    reader.GetCachedReader().InitRead(source, 0, bytes.size());
    object.VirtualRedirectTransfer(reader);
    return reader.GetCachedReader().End();
}

inline bool SameBytes(const dynamic_array<uint8_t>& a, const dynamic_array<uint8_t>& b)
{
    // Sizes are compared first because this form of std::equal reads as many elements from b as a
    // holds, and would run past a shorter b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// The caller owns the shader and has to destroy it with DestroySingleObject;
// ShaderRuntimeTest::Make arranges this through its list. Without compiled programs the shader is
// made from its text alone.
inline Shader* MakeShader(const char* text, const ShaderAssetBuilder* compiled = nullptr)
{
    Shader* shader =
        dynamic_cast<Shader*>(Object::Produce(kClassShader, 0, MemLabel::BaseObject, kCreateObjectDefault));
    if (compiled != nullptr)
        shader->SetCompiledBlob(compiled->Compressed(), compiled->DecodedSize());
    shader->SetScript(text);
    return shader;
}

// The error shader's local ID in the built-in resource file.
constexpr int64_t kErrorShaderLocalID = 17;

// One pass whose vertex and fragment programs are the given texts.
inline std::string OnePassShader(const char* name, const char* vertex, const char* fragment, const char* extra = "")
{
    // The extra text goes into the pass ahead of the programs and should hold whole lines with
    // their line ends. The program texts are put between quotes as they are, so a double quote in
    // one would end the string early.
    return std::string("Shader \"") + name + "\" {\nSubShader {\n Pass {\n" + extra +
           "  Program \"vp\" { SubProgram { \"" + vertex +
           "\" } }\n"
           "  Program \"fp\" { SubProgram { \"" +
           fragment + "\" } }\n }\n}\n}\n";
}

// gtest makes a new fixture, and with it a new device, for each test, while the engine's globals
// live on. SetUp points them at this fixture's objects; TearDown clears those pointers after the
// objects that used the device are gone.
class ShaderRuntimeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GetGraphicsCaps().gles.glLevel = kGfxLevelES3;
        GetGraphicsCaps().hasRenderToTexture = true;
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        mapper = dynamic_cast<ScriptMapper*>(
            Object::Produce(kClassScriptMapper, 0, MemLabel::BaseObject, kCreateObjectDefault));
        SetGlobalManager(4, mapper);
        if (Shader::GetDefaultRuntimeShader() == nullptr)
        {
            Shader::CleanupClass();
            // The error shader comes from the built-in resource file, here a
            // stored object at its local ID that reads the shader's text.
            SetPersistentObjectProvider(&GetStoredObjects());
            GetStoredObjects().AddStoredObject(
                GetBuiltinResourceManager().GetResourcePath(), kErrorShaderLocalID, kClassShader,
                [](Object& object)
                {
                    static_cast<Shader&>(object).SetScript(
                        OnePassShader("Hidden/InternalErrorShader", "ERROR_VS", "ERROR_FS").c_str());
                });
            GetBuiltinResourceManager().InitializeResources();
            errorShader = Shader::GetErrorShader();
            ASSERT_NE(errorShader, nullptr);
        }
        // Setting up the error shader may have recorded calls; tests start from an empty list.
        device.ClearCalls();
    }
    void TearDown() override
    {
        Shader::ProcessScheduled();
        // Shaders handed out by Make die here, so a test must not destroy them itself. The mapper,
        // where Register may have added them, is still alive at this point.
        for (Object* object : made)
            DestroySingleObject(object);
        SetGlobalManager(4, nullptr);
        DestroySingleObject(mapper);
        // The limit and the keywords below are global, so a test that changed them would otherwise
        // affect the next one. 0x7FFFFFFF is the largest int, which no int LOD exceeds.
        Shader::SetGlobalMaximumLOD(0x7FFFFFFF);
        GetDefaultPassContext().keywords.Reset();
        // The device goes with the fixture: programs and state objects made
        // through it must not outlive it, so the error shader goes too.
        Shader::CleanupClass();
        GetBuiltinResourceManager().DestroyAllResources();
        errorShader = nullptr;
        SetRealGfxDevice(nullptr);
        SetGfxDevice(nullptr);
    }

    Shader* Make(const std::string& text, const ShaderAssetBuilder* compiled = nullptr)
    {
        Shader* shader = MakeShader(text.c_str(), compiled);
        made.push_back(shader);
        return shader;
    }
    // Files the shader under the name its text declares, so the text must be set already.
    // Ownership does not change: a shader that did not come from Make is not destroyed by the
    // fixture.
    Shader* Register(Shader* shader)
    {
        mapper->GetShaders().Add(shader, shader->GetDeclaredName());
        return shader;
    }

    ShaderTestDevice device;
    ScriptMapper* mapper = nullptr;
    // Static, so it is shared by the fixture objects of all tests; TearDown resets it to null.
    static inline Shader* errorShader = nullptr;
    std::vector<Object*> made;
};
