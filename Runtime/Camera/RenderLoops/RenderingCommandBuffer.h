// Recorded rendering commands that run at a fixed point of a camera's
// render (23 camera events) or of a light's shadow rendering (4 light
// events). The stream is a sequence of commands, each a command id and its
// typed record (CommandBufferRecords.h); textures, meshes, materials and
// renderers are named by instance ID and resolved when the command runs.
#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Pools/ThreadSharedObject.h"
#include "Runtime/Core/Strings/EngineString.h"

class RenderTexture;
struct ShaderPassContext;

enum CameraEvent : int
{
    kCameraEventDepthTextureBegin = 0,
    kCameraEventDepthTextureEnd = 1,
    kCameraEventDepthNormalsTextureBegin = 2,
    kCameraEventDepthNormalsTextureEnd = 3,
    kCameraEventGBufferBegin = 4,
    kCameraEventGBufferEnd = 5,
    kCameraEventLightingBegin = 6,
    kCameraEventLightingEnd = 7,
    kCameraEventFinalPassBegin = 8,
    kCameraEventFinalPassEnd = 9,
    kCameraEventForwardOpaqueBegin = 10,
    kCameraEventForwardOpaqueEnd = 11,
    kCameraEventOpaqueImageFiltersBegin = 12,
    kCameraEventOpaqueImageFiltersEnd = 13,
    kCameraEventSkyboxBegin = 14,
    kCameraEventSkyboxEnd = 15,
    kCameraEventForwardTransparentBegin = 16,
    kCameraEventForwardTransparentEnd = 17,
    kCameraEventImageFiltersBegin = 18,
    kCameraEventImageFiltersEnd = 19,
    kCameraEventCameraEnd = 20,
    kCameraEventReflectionsBegin = 21,
    kCameraEventReflectionsEnd = 22,
    kCameraEventCount = 23,
};

enum LightEvent : int
{
    kLightEventShadowMapBegin = 0,
    kLightEventShadowMapEnd = 1,
    kLightEventScreenShadowMaskBegin = 2,
    kLightEventScreenShadowMaskEnd = 3,
    kLightEventCount = 4,
};

enum RenderCommandID : uint32_t
{
    kRenderCommandDrawRenderer = 0,
    kRenderCommandDrawMesh = 1,
    kRenderCommandDrawProcedural = 2,
    kRenderCommandDrawProceduralIndirect = 3,
    kRenderCommandSetRenderTarget = 4,
    kRenderCommandSetRenderTargetMulti = 5,
    kRenderCommandBlit = 6,
    kRenderCommandClearTarget = 7,
    kRenderCommandTempTextureGet = 8,
    kRenderCommandTempTextureRelease = 9,
    kRenderCommandGlobalFloat = 10,
    kRenderCommandGlobalVector = 11,
    kRenderCommandGlobalMatrix = 12,
    kRenderCommandSetGlobalTexture = 13,
    kRenderCommandShadowSamplingMode = 14,
    kRenderCommandPluginCallback = 15,
};

struct RenderTargetRef
{
    int32_t textureInstanceID = 0;
    int32_t builtinType = 0;
    int32_t temporaryNameID = -1;
};
static_assert(sizeof(RenderTargetRef) == 12, "12 bytes inside commands");

struct CommandBufferTemporary
{
    int32_t nameID;
    RenderTexture* texture;
};

class RenderingCommandBuffer : public ThreadSharedObject
{
public:
    explicit RenderingCommandBuffer(const char* name);
    RenderingCommandBuffer(const RenderingCommandBuffer& source);
    ~RenderingCommandBuffer() override;

    void Execute(ShaderPassContext& context);
    void ReleaseTemporaryTextures();

    dynamic_array<uint8_t>& GetCommands() { return m_Commands; }
    const dynamic_array<CommandBufferTemporary>& GetTemporaries() const { return m_Temporaries; }
    const EngineString& GetName() const { return m_Name; }

    // Finds the texture a built-in type or temporary name stands for; false
    // (and a warning once per text) when it names nothing.
    bool ResolveRenderTargetRef(int builtinType, int temporaryNameID, const char* action, RenderTexture*& texture);
    // A texture taken under a name (a second one under the same name is
    // found after the first), and the first of a name given back.
    void AddTemporary(int32_t nameID, RenderTexture* texture);
    void ReleaseTemporary(int32_t nameID);

private:
    dynamic_array<uint8_t> m_Commands;
    dynamic_array<CommandBufferTemporary> m_Temporaries;
    EngineString m_Name;
};

typedef dynamic_array<RenderingCommandBuffer*> CommandBufferList;

// count lists in one block.
CommandBufferList* CreateCommandBufferLists(int count);
CommandBufferList* CopyCommandBufferLists(const CommandBufferList* lists, int count);
// Frees the lists; the buffers keep their references.
void DestroyCommandBufferLists(CommandBufferList* lists);
void RemoveAllCommandBuffers(CommandBufferList* lists, int count);
void ReleaseCommandBufferTemporaries(CommandBufferList* lists, int count);
void ExecuteCommandBuffers(CommandBufferList* lists, int event, ShaderPassContext& context);

// Writes commands as the typed records Execute reads
// (CommandBufferRecords.h).
class CommandBufferWriter
{
public:
    explicit CommandBufferWriter(RenderingCommandBuffer& buffer) : m_Bytes(buffer.GetCommands()) {}
    void DrawRenderer(int32_t renderer, int32_t material, int16_t subMesh, int16_t pass);
    void DrawMesh(const float objectToWorld[16], int32_t mesh, int32_t material, int16_t subMesh, int16_t pass,
                  const uint8_t* block, uint32_t blockSize);
    void DrawProcedural(const float objectToWorld[16], int32_t material, int32_t pass, int32_t topology,
                        int32_t vertexCount, int32_t instanceCount);
    void DrawProceduralIndirect(const float objectToWorld[16], int32_t material, int32_t pass, int32_t topology,
                                int32_t buffer, int32_t argumentOffset);
    void SetRenderTarget(const RenderTargetRef& target, int32_t mip, int32_t face);
    void SetRenderTargetMulti(int32_t count, const RenderTargetRef* colors, const RenderTargetRef& depth, int32_t mip,
                              int32_t face);
    void Blit(const RenderTargetRef& source, const RenderTargetRef& destination, int32_t material, int16_t pass);
    void ClearTarget(const float color[4], int32_t flags, float depth, int32_t stencil);
    void TempTextureGet(int32_t nameID, int32_t width, int32_t height, int32_t format, int32_t depthBits,
                        int32_t filter, int32_t readWrite, int32_t antiAliasing);
    void TempTextureRelease(int32_t nameID);
    void GlobalFloat(int32_t nameID, float value);
    void GlobalVector(int32_t nameID, const float value[4]);
    void GlobalMatrix(int32_t nameID, const float value[16]);
    void SetGlobalTexture(int32_t nameID, const RenderTargetRef& texture);
    void ShadowSamplingMode(const RenderTargetRef& shadowMap, int32_t mode);
    void PluginCallback(void (*callback)(int), int32_t eventID);
    // Any id with the given argument bytes (for streams the reader refuses).
    void Raw(uint32_t id, const void* arguments, size_t size);

private:
    dynamic_array<uint8_t>& m_Bytes;
};
