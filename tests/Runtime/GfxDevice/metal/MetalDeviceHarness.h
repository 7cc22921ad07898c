// The Metal device over the recording Metal layer, as the shell sets it up:
// the shell's device and main-display queue through the device's shell
// hooks, the main display's colour (BGRA8) and depth (depth and stencil)
// surfaces, and a broken Metal rule failing the test; the engine calls the
// device itself or the client device over it. The helpers (on the device
// itself) make programs, meshes and targets and read the recorded calls
// back.
#pragma once

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramsMetal.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "platform/metal/Metal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

// A vertex and a fragment function in one source, as the shader assets
// carry them for Metal.
inline const char* const kMetalTestSource = "#include <metal_stdlib>\n"
                                            "vertex float4 xlatMtlMain(uint id [[vertex_id]]) { return 0; }\n";

// A mixin for GoogleTest fixtures. OpenDevice fills process-wide state (the shell hooks, the
// validation handler, the current and real device, s_Harness) and CloseDevice puts it back, so the
// two must be paired and one harness can be open at a time. What the helpers create goes into
// lists that CloseDevice releases, so tests don't free it themselves. Tests usually empty the
// record with calls(), act, then read calls() again to see what that one step asked of Metal.
class MetalDeviceHarness
{
public:
    // Expected values in the tests depend on this size. For example, a viewport 50 high at the
    // bottom of the back buffer is expected at 600 - 50 = 550.
    static constexpr int kScreenWidth = 800;
    static constexpr int kScreenHeight = 600;

    // The device itself, or (with a client mode) the client device over it,
    // calling it directly or (threaded) from its render thread.
    enum class Client
    {
        None,
        Direct,
        Threaded,
    };
    // The hooks must be in place before the device is created, because creation already asks them
    // for the Metal device and the memory size. The function returns void so that ASSERT_* can
    // leave it early; the members not reached then keep their null values, which CloseDevice
    // checks.
    void OpenDevice(Client client = Client::None)
    {
        // The comma expression makes the static's initialiser run the init callbacks once per
        // process, however many tests open a device.
        static const bool initialised = (RunInitCallbacks(), true);
        (void)initialised;
        s_Harness = this;
        // A broken rule adds a non-fatal failure and the test runs on, so one run can report
        // several. The earlier handler is kept for CloseDevice to restore.
        previousHandler_ =
            MTLSetValidationHandler([](const std::string& rule) { ADD_FAILURE() << "Metal validation: " << rule; });
        // A new Metal device for each opening brings a new recorder and queue, so no calls or
        // command buffers carry over from an earlier opening.
        metal_ = std::make_shared<MTLDevice>("Test Metal device");
        queue_ = metal_->newCommandQueue();
        ShellHooksMetal& hooks = GetShellHooksMetal();
        // Starts from default hooks, so one that an earlier user set and this function doesn't set
        // can't linger.
        hooks = ShellHooksMetal();
        // The lambdas capture nothing and look the members up through s_Harness when called. The
        // surface hooks therefore work although the surfaces are still null here and are made at
        // the end of this function.
        hooks.metalDevice = [] { return s_Harness->metal_; };
        hooks.mainDisplayCommandQueue = [] { return s_Harness->queue_; };
        hooks.mainDisplayColorSurface = [] { return s_Harness->screenColor_; };
        hooks.mainDisplayDepthSurface = [] { return s_Harness->screenDepth_; };
        hooks.startDisplayFrameRendering = [] { ++s_Harness->displayFrameStarts_; };
        hooks.presentFrame = [] { ++s_Harness->presents_; };
        hooks.physicalMemoryMB = [] { return s_Harness->physicalMemoryMB_; };
        if (client == Client::None)
        {
            device_ = static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal());
            ASSERT_NE(device_, nullptr);
            SetRealGfxDevice(device_);
            api_ = device_;
        }
        else
        {
            // The factory has to be set before the client is created, since the client's wrapped
            // device comes from it.
            GetGfxDeviceEnvironment().createMetalDevice = [](bool) { return CreateGfxDeviceMetal(); };
            client_ = static_cast<GfxDeviceClient*>(CreateClientGfxDevice(
                kGfxRendererMetal, client == Client::Threaded ? uint32_t(kGfxCreateThreaded) : 0u));
            ASSERT_NE(client_, nullptr);
            // Without this check, a client that fell back to direct calls would let the threaded
            // tests pass without a render thread.
            ASSERT_EQ(client_->IsThreaded(), client == Client::Threaded);
            device_ = static_cast<GfxDeviceMetal*>(client_->GetWrappedDevice());
            ASSERT_NE(device_, nullptr);
            // Lets the render thread finish its start-up work before MakeScreenSurfaces uses the
            // wrapped device from this thread.
            client_->FinishRendering();
            api_ = client_;
        }
        SetGfxDevice(api_);
        MakeScreenSurfaces();
    }

    // Releases in dependency order: what the tests made, then the screen surfaces, then the
    // device, and the hooks last. When creation failed and device_ is null, just the hooks and the
    // handler are restored.
    void CloseDevice()
    {
        if (device_ != nullptr)
        {
            for (RenderSurfaceHandle& surface : surfaces_)
                device_->DestroyRenderSurface(surface);
            for (GfxBuffer* buffer : buffers_)
                device_->DeleteBuffer(buffer);
            for (GpuProgram* program : programs_)
                device_->DestroyGpuProgram(program);
            for (CreatedGpuProgramData* output : outputs_)
            {
                // The device releases the parameters and the harness the record that pointed to
                // them. Clearing the pointer first means that deleting the record finds no
                // parameters left in it.
                device_->DestroyGpuProgramParameters(output->params);
                output->params = nullptr;
                delete output;
            }
            // The render thread must be idle before this thread takes away the screen surfaces it
            // might still be drawing to.
            if (client_ != nullptr)
                client_->FinishRendering();
            for (RenderSurfaceBase* surface : {screenColor_, screenDepth_})
            {
                // Detaches the textures before the surface itself is freed; the null second
                // texture covers the depth surface's stencil as well.
                GfxDeviceMetal::SetSurfaceTextures(surface, nullptr, nullptr);
                device_->DeallocRenderSurface(surface);
            }
            // The engine's current device is cleared before the object is deleted, so the global
            // doesn't point at freed memory.
            SetGfxDevice(nullptr);
            if (client_ != nullptr)
            {
                // The client releases the device it wraps.
                KOVEX_DELETE(client_, MemLabel::GfxDevice);
                client_ = nullptr;
                GetGfxDeviceEnvironment().createMetalDevice = nullptr;
            }
            else
                KOVEX_DELETE(device_, MemLabel::GfxDevice);
            SetRealGfxDevice(nullptr);
            device_ = nullptr;
            api_ = nullptr;
        }
        // Goes before s_Harness is cleared: the installed lambdas dereference that pointer, and a
        // hook called in between would go through null.
        GetShellHooksMetal() = ShellHooksMetal();
        MTLSetValidationHandler(std::move(previousHandler_));
        s_Harness = nullptr;
    }

    // The recorded calls since the last look, from those starting with the prefix.
    std::vector<std::string> calls(const std::string& prefix = "")
    {
        std::vector<std::string> found = metal_->recorder().callsStartingWith(prefix);
        // Empties the whole record, not just the lines that matched: after calls("device."), the
        // render and blit lines recorded so far are gone too. Keep the returned list when several
        // checks need it.
        metal_->recorder().clearCalls();
        return found;
    }
    static size_t count(const std::vector<std::string>& calls, const std::string& part)
    {
        size_t n = 0;
        // Adds one for each line that contains the text, however often it occurs within that line.
        for (const std::string& call : calls)
            n += call.find(part) != std::string::npos;
        return n;
    }
    static bool has(const std::vector<std::string>& calls, const std::string& part) { return count(calls, part) > 0; }

    // The shell's frame start and the device's.
    void startFrame()
    {
        // The shell's command buffer has to exist before the device begins its frame. Both helpers
        // work on device_, so tests that go through a client make these calls on api_ instead.
        StartMetalFrame(screenColor_, screenDepth_);
        device_->BeginFrame();
    }
    void finishFrame()
    {
        device_->EndFrame();
        // The present ends the open pass, so it comes before the command buffer is finished and
        // committed. The commit then triggers the completion that moves CompletedFrame() on.
        device_->PresentToScreen();
        if (std::shared_ptr<MTLCommandBuffer> buffer = FinishMetalCommandBuffer())
            buffer->commit();
    }

    RenderSurfaceHandle colourSurface(int width, int height, int samples = 1, int format = 0, uint32_t flags = 0,
                                      int dimension = 2)
    {
        const TextureID texture = device_->CreateTextureID();
        // The list keeps a copy of the handle for CloseDevice, so the caller's copy needs no
        // release.
        surfaces_.push_back(
            device_->CreateRenderColorSurface(texture, width, height, samples, 1, dimension, format, flags));
        return surfaces_.back();
    }
    RenderSurfaceHandle depthSurface(int width, int height, int samples = 1, int depthFormat = 2)
    {
        // In the default format the surface carries a stencil as its second texture, which the
        // clear test relies on.
        surfaces_.push_back(device_->CreateRenderDepthSurface(0, width, height, samples, 2, depthFormat, 0));
        return surfaces_.back();
    }
    void target(RenderSurfaceHandle colour, RenderSurfaceHandle depth = RenderSurfaceHandle(), uint8_t load = 0,
                uint8_t store = 0)
    {
        RenderSurfaceSetup setup;
        setup.color[0] = colour;
        setup.colorCount = 1;
        setup.depth = depth;
        setup.cubeFace = -1;
        // One byte serves colour and depth alike. The default 0 loads and stores both; as the
        // frame tests show, 2 gives up the loaded contents and 1 the stored ones.
        setup.colorLoadAction[0] = setup.depthLoadAction = load;
        setup.colorStoreAction[0] = setup.depthStoreAction = store;
        device_->SetRenderTargets(setup);
    }
    RenderSurfaceSetup backBufferSetup() const
    {
        RenderSurfaceSetup setup;
        setup.color[0] = device_->GetBackBufferColorSurface();
        setup.depth = device_->GetBackBufferDepthSurface();
        setup.colorCount = 1;
        setup.cubeFace = -1;
        return setup;
    }

    // A vertex and a fragment program; their parameters, filled by the
    // caller, are the programs' constant layouts.
    struct ProgramPair
    {
        GpuProgramMetal* vertex = nullptr;
        GpuProgramMetal* fragment = nullptr;
        // The three pointers below lead into records held by outputs_, so they are valid until
        // CloseDevice.
        GpuProgramParameters* vertexParameters = nullptr;
        GpuProgramParameters* fragmentParameters = nullptr;
        ChannelAssigns* channels = nullptr;
    };
    GpuProgramMetal* program(int type, const char* source, GpuProgramParameters** parameters = nullptr,
                             ChannelAssigns** channels = nullptr)
    {
        // Allocated one by one, so the addresses handed out through parameters and channels stay
        // good when outputs_ grows.
        auto* output = new CreatedGpuProgramData();
        outputs_.push_back(output);
        GpuProgram* made = device_->CreateGpuProgram(type, source, *output);
        // EXPECT rather than ASSERT, because GoogleTest's ASSERT_* can't be used in a function
        // that returns a value.
        EXPECT_NE(made, nullptr);
        programs_.push_back(made);
        if (parameters != nullptr)
            *parameters = &output->GetParams();
        if (channels != nullptr)
            *channels = &output->GetChannels();
        return static_cast<GpuProgramMetal*>(made);
    }
    ProgramPair programs()
    {
        ProgramPair pair;
        pair.vertex = program(23, kMetalTestSource, &pair.vertexParameters, &pair.channels);
        pair.fragment = program(24, kMetalTestSource, &pair.fragmentParameters);
        // Position to the first vertex input.
        pair.channels->Bind(kShaderChannelVertex, 12);
        return pair;
    }
    // Binds the pair as a pass does, with each stage's values.
    void bind(const ProgramPair& pair, const std::vector<uint8_t>& vertexValues = EmptyValues(),
              const std::vector<uint8_t>& fragmentValues = EmptyValues())
    {
        // Slots are indexed by shader type, and the value array below must follow the same order.
        // The vectors are passed by pointer, so the caller keeps them alive for the call.
        GpuProgram* stages[kShaderTypeCount] = {nullptr, pair.vertex, pair.fragment, nullptr, nullptr, nullptr};
        const uint8_t* values[kShaderTypeCount] = {
            nullptr, vertexValues.data(), fragmentValues.data(), nullptr, nullptr, nullptr};
        device_->SetShadersThreadable(stages, values);
    }
    // A value buffer with no values and no textures, for parameters with at
    // most one constant buffer.
    static const std::vector<uint8_t>& EmptyValues()
    {
        // Built on first use and kept until the process ends, so a pointer to its bytes can be
        // stored and read later by a render thread.
        static const std::vector<uint8_t> values = []
        {
            std::vector<uint8_t> v;
            for (int32_t word : {-1, -1, 0})
                AppendWord(v, word);
            return v;
        }();
        return values;
    }
    static void AppendWord(std::vector<uint8_t>& buffer, int32_t word)
    {
        // Copies the word's four bytes as they lie in memory, so the buffer holds it in the
        // machine's own byte order.
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&word);
        buffer.insert(buffer.end(), bytes, bytes + 4);
    }
    static void AppendFloats(std::vector<uint8_t>& buffer, const std::vector<float>& values, size_t count)
    {
        std::vector<float> padded(values);
        // Writes exactly count floats: short input is filled up with zeros, longer input is cut.
        // {1, 2} with a count of 4 becomes 1, 2, 0, 0, which is 16 bytes.
        padded.resize(count, 0.0f);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(padded.data());
        buffer.insert(buffer.end(), bytes, bytes + count * 4);
    }

    // Eight positions (two quads) and the six indices of a quad, on the
    // Metal device or the one given.
    void buildMesh(uint8_t stride = 12, GfxDevice* on = nullptr)
    {
        GfxDevice& device = on != nullptr ? *on : *device_;
        vertices_ = device.CreateVertexBuffer();
        // Eight vertices of stride / 4 floats: stride 12 gives 24 floats or 96 bytes. The stride
        // must be a multiple of 4, since the division drops any remainder and the buffer would
        // come out too short.
        std::vector<float> positions(static_cast<size_t>(stride) / 4 * 8, 0.5f);
        device.UpdateBuffer(vertices_, 0, 0, positions.size() * 4, positions.data(), 0);
        const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
        indices_ = device.CreateIndexBuffer();
        device.UpdateBuffer(indices_, 0, 0, sizeof(quad), quad, 0);
        // A second call replaces vertices_ and indices_, but the earlier buffers stay in this list
        // and are still released. A test can thus keep the first mesh's pointers and build
        // another.
        buffers_.push_back(vertices_);
        buffers_.push_back(indices_);
        VertexChannelsLayout layout;
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        declaration_ = device.GetVertexDeclaration(layout);
        stride_ = stride;
    }
    void draw(const ProgramPair& pair, uint32_t baseVertex = 0)
    {
        // Draws the mesh built last, with its stride, so buildMesh must have run first.
        DrawQuad(*device_, vertices_, indices_, declaration_, *pair.channels, baseVertex, stride_);
    }
    // One quad's six indices over four vertices of the one stream.
    static void DrawQuad(GfxDevice& device, VertexBuffer* vertices, IndexBuffer* indices,
                         VertexDeclaration* declaration, const ChannelAssigns& channels, uint32_t baseVertex = 0,
                         uint8_t stride = 12)
    {
        VertexStreamSource stream;
        stream.buffer = vertices;
        stream.stride = stride;
        DrawBuffersRange range;
        range.indexCount = 6;
        // Added to each index: with 4, the indices 0 to 3 read vertices 4 to 7, the second quad
        // that buildMesh provides.
        range.baseVertex = baseVertex;
        // The quad's indices run from 0 to 3, so four vertices are touched although six indices
        // are drawn.
        range.vertexCount = 4;
        device.DrawBuffers(indices, &stream, 1, &range, 1, declaration, channels);
    }

    // In the client modes this is the device the client wraps, and the client releases it;
    // CloseDevice deletes it directly just when there is no client.
    GfxDeviceMetal* device_ = nullptr;
    // What the engine calls: the client when there is one, else the device.
    GfxDevice* api_ = nullptr;
    // Null without a client, which is how CloseDevice and the client tests tell the modes apart.
    GfxDeviceClient* client_ = nullptr;
    std::shared_ptr<MTLDevice> metal_;
    std::shared_ptr<MTLCommandQueue> queue_;
    RenderSurfaceBase* screenColor_ = nullptr;
    RenderSurfaceBase* screenDepth_ = nullptr;
    int displayFrameStarts_ = 0;
    int presents_ = 0;
    // Read through a hook while the device is created, so a test that changes it has to close and
    // reopen the device. The default 3000 rounds up to 4096, a quarter of which is the 1024 the
    // capability test expects.
    int physicalMemoryMB_ = 3000;
    std::vector<RenderSurfaceHandle> surfaces_;
    std::vector<GfxBuffer*> buffers_;
    std::vector<GpuProgram*> programs_;
    std::vector<CreatedGpuProgramData*> outputs_;
    VertexBuffer* vertices_ = nullptr;
    IndexBuffer* indices_ = nullptr;
    VertexDeclaration* declaration_ = nullptr;
    uint8_t stride_ = 12;

private:
    void MakeScreenSurfaces()
    {
        screenColor_ = device_->AllocRenderSurface(true);
        screenDepth_ = device_->AllocRenderSurface(false);
        for (RenderSurfaceBase* surface : {screenColor_, screenDepth_})
        {
            surface->width = kScreenWidth;
            surface->height = kScreenHeight;
            surface->dimension = 2;
            surface->backBuffer = true;
        }
        // Makes a texture of the screen's size without mipmaps in the given format, so the three
        // attachments agree in size.
        auto texture = [&](unsigned long format)
        {
            return metal_->newTextureWithDescriptor(
                MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(format, kScreenWidth, kScreenHeight, false));
        };
        GfxDeviceMetal::SetSurfaceTextures(screenColor_, texture(MTLPixelFormatBGRA8Unorm), nullptr);
        // Depth and stencil are two textures: the first is read back with MainTexture, the second
        // with SecondTexture. The colour surface has no second one.
        GfxDeviceMetal::SetSurfaceTextures(screenDepth_, texture(MTLPixelFormatDepth32Float),
                                           texture(MTLPixelFormatStencil8));
    }

    MTLValidationHandler previousHandler_;
    // The one harness the hook lambdas act on; set when a device is opened and cleared last when
    // it is closed.
    static inline MetalDeviceHarness* s_Harness = nullptr;
};
