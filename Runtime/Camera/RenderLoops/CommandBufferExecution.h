// One run of a command buffer's stream: the device's matrices, active
// targets and cube face are saved and the pass context's command-buffer flag
// set when it starts, and all of them are put back when it ends, with the
// sampling mode and filter of every shadow map a command changed. Each
// command is read as its typed record (CommandBufferRecords.h) and run by
// its own function.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Camera/RenderLoops/CommandBufferRecords.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"

class GfxDevice;
class RenderTexture;
struct ChannelAssigns;
struct ShaderPassContext;
namespace Kovex
{
class Material;
}

// Each distinct text once, through the engine's one-time messages.
void ReportCommandBufferMessageOnce(const EngineString& text, bool warning);

class CommandBufferExecution
{
public:
    CommandBufferExecution(RenderingCommandBuffer& buffer, ShaderPassContext& context);
    ~CommandBufferExecution();
    CommandBufferExecution(const CommandBufferExecution&) = delete;
    CommandBufferExecution& operator=(const CommandBufferExecution&) = delete;

    // Runs the commands in order; an unknown id or a command cut short by
    // the stream's end stops the buffer with a message.
    void Run(const dynamic_array<uint8_t>& commands);

private:
    enum class CommandResult
    {
        kRan,
        kUnknown, // an id no record has: the buffer stops
        kStopped, // cut short by the stream's end (reported): the buffer stops
    };
    CommandResult RunCommand(cmdbuf::CommandReader& reader, uint32_t id);
    template <class T>
    CommandResult ReadAndRun(cmdbuf::CommandReader& reader);

    void Run(const cmdbuf::DrawRendererCmd& command);
    void Run(const cmdbuf::DrawMeshCmd& command, const uint8_t* block);
    void Run(const cmdbuf::DrawProceduralCmd& command, const uint8_t* block);
    void Run(const cmdbuf::DrawProceduralIndirectCmd& command, const uint8_t* block);
    void Run(const cmdbuf::SetRenderTargetCmd& command);
    void Run(const cmdbuf::SetRenderTargetMultiCmd& command);
    void Run(const cmdbuf::BlitCmd& command);
    void Run(const cmdbuf::ClearTargetCmd& command);
    void Run(const cmdbuf::TempTextureGetCmd& command);
    void Run(const cmdbuf::TempTextureReleaseCmd& command);
    void Run(const cmdbuf::GlobalFloatCmd& command);
    void Run(const cmdbuf::GlobalVectorCmd& command);
    void Run(const cmdbuf::GlobalMatrixCmd& command);
    void Run(const cmdbuf::SetGlobalTextureCmd& command);
    void Run(const cmdbuf::ShadowSamplingModeCmd& command);
    void Run(const cmdbuf::PluginCallbackCmd& command);

    // The drawing commands' common steps: pass selection (false and a
    // message for a bad index), the world matrix, and per pass the
    // property block applied before the draw.
    template <class Draw>
    void DrawPasses(Kovex::Material& material, int pass, const char* commandName, const float objectToWorld[16],
                    const uint8_t* block, int32_t blockSize, Draw draw);
    // The target's texture: the one its built-in type or temporary name
    // stands for, else its instance ID's; false when they name nothing.
    bool ResolveTarget(const RenderTargetRef& target, const char* action, RenderTexture*& texture);

    struct ChangedShadowMap
    {
        RenderTexture* texture;
        int filterMode;
    };

    RenderingCommandBuffer& m_Buffer;
    ShaderPassContext& m_Context;
    GfxDevice& m_Device;
    Matrix4x4f m_SavedWorld, m_SavedView, m_SavedProjection;
    int m_SavedCount = 0;
    RenderSurfaceHandle m_SavedColors[kMaxColorTargets];
    RenderTexture* m_SavedTextures[kMaxColorTargets] = {};
    RenderSurfaceHandle m_SavedDepth;
    int m_SavedFace = -1;
    int32_t m_SavedContextFlag = 0;
    bool m_TargetsChanged = false;
    std::vector<ChangedShadowMap> m_ChangedShadowMaps;
};
