// The threaded device's commands, one typed record each: the record names
// its command id (kId) and holds its fixed payload. The client writes a
// command with PutCommand and the worker reads it with GetCommand
// (CommandStreamIO.h), the same template on both ends, so the two cannot
// drift apart. A few commands carry a tail after their record (a data block,
// a name, an array whose count the record holds); the record's comment says
// what follows, and both ends write and read it right after the record.
//
// The commands come in groups, each handled by one function of the worker;
// the lists at the end are the groups, and an id in none of them is reported
// as not handled.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/Base/ShaderChannels.h"
#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/threaded/ThreadedCommandIds.h"

class AsyncUploadRequest;
struct ClientBlendState;
struct ClientDepthState;
struct ClientStencilState;
struct ClientRasterState;
struct ClientRenderSurface;
struct ComputeProgramHolder;
struct ComputeProgramResolve;
struct CreatedGpuProgramData;
struct ThreadedGPUSkinPoseBuffer;
class GfxDevice;
class GfxBuffer;
class GpuProgram;
class GpuProgramParameters;
class ThreadedDisplayList;
class ThreadedVertexDeclaration;
class ThreadSharedObject;
typedef void (*GfxCallbackFunc)(int eventID);
typedef void (*GeometryJobFunc)(void* output);

namespace gfxstream
{
// The shapes most commands share.
template <GfxCommand kCommand>
struct NoArguments
{
    static constexpr GfxCommand kId = kCommand;
};

template <GfxCommand kCommand, class T>
struct OneValue
{
    static constexpr GfxCommand kId = kCommand;
    T value;
};

template <GfxCommand kCommand, class T>
struct TwoValues
{
    static constexpr GfxCommand kId = kCommand;
    T first, second;
};

// ---- render states ----
using InvalidateStateCmd = NoArguments<kGfxCmd_InvalidateState>;
using SetDeviceSettingCmd = OneValue<kGfxCmd_SetDeviceSetting, int32_t>;
struct ClearCmd
{
    static constexpr GfxCommand kId = kGfxCmd_Clear;
    uint32_t flags;
    float color[4];
    float depth;
    int32_t stencil;
};
using BlendBarrierCmd = NoArguments<kGfxCmd_BlendBarrier>;
// The client's state record: the worker makes the real state into it.
using CreateBlendStateCmd = OneValue<kGfxCmd_CreateBlendState, ClientBlendState*>;
using CreateDepthStateCmd = OneValue<kGfxCmd_CreateDepthState, ClientDepthState*>;
using CreateStencilStateCmd = OneValue<kGfxCmd_CreateStencilState, ClientStencilState*>;
using CreateRasterStateCmd = OneValue<kGfxCmd_CreateRasterState, ClientRasterState*>;
using SetBlendStateCmd = OneValue<kGfxCmd_SetBlendState, const ClientBlendState*>;
using SetDepthStateCmd = OneValue<kGfxCmd_SetDepthState, const ClientDepthState*>;
using SetRasterStateCmd = OneValue<kGfxCmd_SetRasterState, const ClientRasterState*>;
struct SetStencilStateCmd
{
    static constexpr GfxCommand kId = kGfxCmd_SetStencilState;
    const ClientStencilState* state;
    int32_t ref;
};
using SetSRGBWriteCmd = OneValue<kGfxCmd_SetSRGBWrite, uint32_t>;

// ---- transforms and rasterisation ----
using SetUserBackfaceModeCmd = OneValue<kGfxCmd_SetUserBackfaceMode, uint32_t>;
using SetForceCullModeCmd = OneValue<kGfxCmd_SetForceCullMode, int32_t>;
using SetFlipProjectionCmd = OneValue<kGfxCmd_SetFlipProjection, uint32_t>;
using SetWorldMatrixCmd = OneValue<kGfxCmd_SetWorldMatrix, Matrix4x4f>;
using SetViewMatrixCmd = OneValue<kGfxCmd_SetViewMatrix, Matrix4x4f>;
using SetProjectionMatrixCmd = OneValue<kGfxCmd_SetProjectionMatrix, Matrix4x4f>;
using SetLODFadeCmd = OneValue<kGfxCmd_SetLODFade, float>;
using SetNegativeScaleFaceFlipCmd = OneValue<kGfxCmd_SetNegativeScaleFaceFlip, uint32_t>;
using SetViewportCmd = OneValue<kGfxCmd_SetViewport, RectInt>;
using SetScissorRectCmd = OneValue<kGfxCmd_SetScissorRect, RectInt>;
using DisableScissorCmd = NoArguments<kGfxCmd_DisableScissor>;
using SetGlobalDepthBiasCmd = TwoValues<kGfxCmd_SetGlobalDepthBias, float>; // factor, units
using SetWireframeCmd = OneValue<kGfxCmd_SetWireframe, uint32_t>;

// ---- textures, parameters and programs ----
// Followed by count TextureBinding records.
struct SetTexturesCmd
{
    static constexpr GfxCommand kId = kGfxCmd_SetTextures;
    int32_t stage, count;
};
struct SetTextureParamsCmd
{
    static constexpr GfxCommand kId = kGfxCmd_SetTextureParams;
    TextureID texture;
    int32_t dimension, filter, wrap, anisoLevel;
    float mipBias;
    uint32_t hasMipMap;
    int32_t colorSpace;
};
// Followed by size bytes of values, written for the parameters of a stage
// or (stage -1) for the active parameters.
template <GfxCommand kCommand>
struct ParameterValuesCommand
{
    static constexpr GfxCommand kId = kCommand;
    uint64_t size;
    int32_t stage;
};
using ApplyParameterValuesCmd = ParameterValuesCommand<kGfxCmd_ApplyParameterValues>;
using ApplySharedParameterValuesCmd = ParameterValuesCommand<kGfxCmd_ApplySharedParameterValues>;
// Answered: the worker fills the result and the output, then replies.
struct CreateGpuProgramCmd
{
    static constexpr GfxCommand kId = kGfxCmd_CreateGpuProgram;
    int32_t programType;
    uint32_t length;
    const char* source;
    CreatedGpuProgramData* output;
    GpuProgram** result;
};
// Followed, for each stage with a program, by a size word and that many
// bytes of its values.
struct SetShadersCmd
{
    static constexpr GfxCommand kId = kGfxCmd_SetShaders;
    GpuProgram* programs[kShaderTypeCount];
    const GpuProgramParameters* parameters[kShaderTypeCount];
};
using DestroyGpuProgramParametersCmd = OneValue<kGfxCmd_DestroyGpuProgramParameters, GpuProgramParameters*>;
using SetConstantBufferInfoCmd = TwoValues<kGfxCmd_SetConstantBufferInfo, int32_t>; // name ID, size
using DestroyGpuProgramCmd = OneValue<kGfxCmd_DestroyGpuProgram, GpuProgram*>;
// Followed by the name.
using SetGpuProgramNameCmd = OneValue<kGfxCmd_SetGpuProgramName, GpuProgram*>;

// ---- statistics ----
struct StatsCounts
{
    int32_t primitives, vertices, objects;
};
using AddStaticBatchStatsCmd = OneValue<kGfxCmd_AddStaticBatchStats, StatsCounts>;
using AddDrawCallStatsCmd = OneValue<kGfxCmd_AddDrawCallStats, StatsCounts>;
using RecordSetPassCallCmd = NoArguments<kGfxCmd_RecordSetPassCall>;
using ResetFrameStatsCmd = NoArguments<kGfxCmd_ResetFrameStats>;
using BeginFrameStatsCmd = NoArguments<kGfxCmd_BeginFrameStats>;
using EndFrameStatsCmd = NoArguments<kGfxCmd_EndFrameStats>;
using SaveStatsCmd = NoArguments<kGfxCmd_SaveStats>;
using RestoreStatsCmd = NoArguments<kGfxCmd_RestoreStats>;
using SynchronizeStatsCmd = NoArguments<kGfxCmd_SynchronizeStats>;

// ---- geometry jobs and dynamic batching ----
// The real device's job table finishes every entry, or the entry of a table
// index; the handles are the client's.
using FinishAllGeometryJobsCmd = NoArguments<kGfxCmd_FinishAllGeometryJobs>;
using FinishGeometryJobCmd = OneValue<kGfxCmd_FinishGeometryJob, uint32_t>;
// Followed by count GeometryJobTask records, naming the client's buffers;
// the chunk jobs' then by a GeometryChunkTail.
template <GfxCommand kCommand>
struct GeometryJobsCommand
{
    static constexpr GfxCommand kId = kCommand;
    GeometryJobFunc function;
    int32_t count;
};
using ScheduleGeometryJobsCmd = GeometryJobsCommand<kGfxCmd_ScheduleGeometryJobs>;
using ScheduleDynamicVBOGeometryJobsCmd = GeometryJobsCommand<kGfxCmd_ScheduleDynamicVBOGeometryJobs>;
// The chunk the client handed out for the jobs: its draws name it.
struct GeometryChunkTail
{
    int32_t topology;
    DynamicVBOChunkHandle chunk;
};
struct BeginDynamicBatchingCmd
{
    static constexpr GfxCommand kId = kGfxCmd_BeginDynamicBatching;
    ChannelAssigns channels;
    uint32_t channelMask, stride;
    VertexDeclaration* declaration;
    uint64_t maxVertices, maxIndices;
    int32_t topology;
};
// The vertex and index memory named stays the caller's until the command ran.
struct DynamicBatchMeshCmd
{
    static constexpr GfxCommand kId = kGfxCmd_DynamicBatchMesh;
    Matrix4x4f matrix;
    BatchVertexData vertices;
    uint32_t firstVertex, vertexCount;
    const uint16_t* indices;
    uint32_t indexCount, transformFlags;
};
using EndDynamicBatchingCmd = OneValue<kGfxCmd_EndDynamicBatching, int32_t>;

// ---- shared data and skinning ----
using ReleaseSharedMeshDataCmd = OneValue<kGfxCmd_ReleaseSharedMeshData, ThreadSharedObject*>;
using ReleaseSharedTextureDataCmd = OneValue<kGfxCmd_ReleaseSharedTextureData, ThreadSharedObject*>;
using ReleaseAsyncCommandArgCmd = OneValue<kGfxCmd_ReleaseAsyncCommandArg, ThreadSharedObject*>;
using CreateGPUSkinPoseBufferCmd = OneValue<kGfxCmd_CreateGPUSkinPoseBuffer, ThreadedGPUSkinPoseBuffer*>;
using DeleteGPUSkinPoseBufferCmd = OneValue<kGfxCmd_DeleteGPUSkinPoseBuffer, ThreadedGPUSkinPoseBuffer*>;
// Followed by a data block of count matrices.
struct UpdateSkinPoseBufferCmd
{
    static constexpr GfxCommand kId = kGfxCmd_UpdateSkinPoseBuffer;
    ThreadedGPUSkinPoseBuffer* buffer;
    int32_t count;
};
struct SkinOnGPUCmd
{
    static constexpr GfxCommand kId = kGfxCmd_SkinOnGPU;
    VertexBuffer* source;
    VertexBuffer* influences;
    VertexBuffer* destination;
    ThreadedGPUSkinPoseBuffer* poseBuffer;
    uint32_t sourceStride;
    int32_t vertexCount, bonesPerVertex;
    uint32_t channelMask, lastInPass;
};

// ---- render surfaces ----
struct CreateSurfacePlatformRecord
{
    ClientRenderSurface* surface;
    int32_t format;
};
using CreateColorRenderSurfacePlatformCmd =
    OneValue<kGfxCmd_CreateColorRenderSurfacePlatform, CreateSurfacePlatformRecord>;
using CreateDepthRenderSurfacePlatformCmd =
    OneValue<kGfxCmd_CreateDepthRenderSurfacePlatform, CreateSurfacePlatformRecord>;
using DestroyRenderSurfacePlatformCmd = OneValue<kGfxCmd_DestroyRenderSurfacePlatform, RenderSurfaceBase*>;
using DiscardContentsCmd = OneValue<kGfxCmd_DiscardContents, RenderSurfaceBase*>;
using SetRenderTargetsCmd = OneValue<kGfxCmd_SetRenderTargets, RenderSurfaceSetup>;
using ResolveColorSurfaceCmd = TwoValues<kGfxCmd_ResolveColorSurface, RenderSurfaceBase*>; // source, destination
using ResolveDepthIntoTextureCmd = TwoValues<kGfxCmd_ResolveDepthIntoTexture, RenderSurfaceBase*>; // colour, depth
struct SetSurfaceUsageHintCmd
{
    static constexpr GfxCommand kId = kGfxCmd_SetSurfaceUsageHint;
    RenderSurfaceBase* surface;
    int32_t hint;
};
struct AllocRenderSurfaceCmd
{
    static constexpr GfxCommand kId = kGfxCmd_AllocRenderSurface;
    ClientRenderSurface* surface;
    uint32_t color;
};
using CopyRenderSurfaceDescCmd = TwoValues<kGfxCmd_CopyRenderSurfaceDesc, RenderSurfaceBase*>; // destination, source
using DeallocRenderSurfaceCmd = OneValue<kGfxCmd_DeallocRenderSurface, ClientRenderSurface*>;
// Followed by the name.
using SetRenderSurfaceNameCmd = OneValue<kGfxCmd_SetRenderSurfaceName, RenderSurfaceBase*>;
struct GrabIntoRenderTextureCmd
{
    static constexpr GfxCommand kId = kGfxCmd_GrabIntoRenderTexture;
    RenderSurfaceBase* color;
    RenderSurfaceBase* depth;
    int32_t x, y, width, height;
};
using SetBackBufferColorDepthSurfaceCmd =
    TwoValues<kGfxCmd_SetBackBufferColorDepthSurface, RenderSurfaceBase*>; // colour, depth

// ---- textures ----
struct RegisterNativeTextureCmd
{
    static constexpr GfxCommand kId = kGfxCmd_RegisterNativeTexture;
    TextureID texture;
    int32_t dimension;
    intptr_t nativeTexture;
};
using UnregisterNativeTextureCmd = OneValue<kGfxCmd_UnregisterNativeTexture, TextureID>;
// The uploads are followed by a data block of size bytes (by reference when
// bit 1 of the upload flags is set).
struct UploadTexture2DCmd
{
    static constexpr GfxCommand kId = kGfxCmd_UploadTexture2D;
    TextureID texture;
    int32_t dimension;
    uint32_t size;
    int32_t width, height, format, mipCount;
    uint32_t uploadFlags;
    int32_t colorSpace;
};
struct UploadTextureSubData2DCmd
{
    static constexpr GfxCommand kId = kGfxCmd_UploadTextureSubData2D;
    TextureID texture;
    uint32_t size;
    int32_t mipLevel, x, y, width, height, format, colorSpace;
};
struct UploadTextureCubeCmd
{
    static constexpr GfxCommand kId = kGfxCmd_UploadTextureCube;
    TextureID texture;
    uint32_t size, faceDataSize;
    int32_t width, format, mipCount;
    uint32_t uploadFlags;
    int32_t colorSpace;
};
struct UploadTexture3DCmd
{
    static constexpr GfxCommand kId = kGfxCmd_UploadTexture3D;
    TextureID texture;
    uint32_t size;
    int32_t width, height, depth, format, mipCount;
    uint32_t uploadFlags;
};
using DeleteTextureCmd = OneValue<kGfxCmd_DeleteTexture, TextureID>;
// Answered: the worker writes the two results, then replies.
struct CreateSparseTextureCmd
{
    static constexpr GfxCommand kId = kGfxCmd_CreateSparseTexture;
    TextureID texture;
    int32_t width, height, format, mipCount;
    int32_t* result;
};
// Followed by a data block of size bytes when size is not 0.
struct UploadSparseTextureTileCmd
{
    static constexpr GfxCommand kId = kGfxCmd_UploadSparseTextureTile;
    TextureID texture;
    int32_t tileX, tileY, mip;
    uint32_t size;
    int32_t pitch;
};
// Followed by the name.
using SetTextureNameCmd = OneValue<kGfxCmd_SetTextureName, TextureID>;

// ---- frames, threads and the device's owner ----
using BeginFrameCmd = NoArguments<kGfxCmd_BeginFrame>;
using EndFrameCmd = NoArguments<kGfxCmd_EndFrame>;
// Followed by the frame information when hasArguments is set.
struct PresentCmd
{
    static constexpr GfxCommand kId = kGfxCmd_Present;
    uint8_t signalWhenDone;
    uint8_t hasArguments;
    uint8_t pad[2];
    uint32_t presentNumber;
};
struct PresentArguments
{
    int32_t frameInfo;
};
// The answered ones: the client waits for the worker's reply.
using FinishRenderingCmd = NoArguments<kGfxCmd_FinishRendering>;
using QuitCmd = NoArguments<kGfxCmd_Quit>;
using TakeDeviceCmd = NoArguments<kGfxCmd_TakeDevice>;
using GiveDeviceBackCmd = NoArguments<kGfxCmd_GiveDeviceBack>;
using SetActiveContextCmd = OneValue<kGfxCmd_SetActiveContext, void*>;
using InsertCPUFenceCmd = NoArguments<kGfxCmd_InsertCPUFence>;
using InsertCustomMarkerCmd = OneValue<kGfxCmd_InsertCustomMarker, int32_t>;
struct InsertCustomMarkerCallbackCmd
{
    static constexpr GfxCommand kId = kGfxCmd_InsertCustomMarkerCallback;
    GfxCallbackFunc callback;
    int32_t eventID;
};
using SetActiveDisplayCmd = OneValue<kGfxCmd_SetActiveDisplay, int32_t>;
using SetStereoTargetCmd = OneValue<kGfxCmd_SetStereoTarget, int32_t>;
using ForwardToVRDeviceACmd = OneValue<kGfxCmd_ForwardToVRDeviceA, int32_t>;
using ForwardToVRDeviceBCmd = OneValue<kGfxCmd_ForwardToVRDeviceB, int32_t>;
using ForwardToVRDeviceCCmd = OneValue<kGfxCmd_ForwardToVRDeviceC, int32_t>;
using ProcessAsyncUploadsCmd = TwoValues<kGfxCmd_ProcessAsyncUploads, int32_t>; // time slice, buffer size
struct WaitForAsyncUploadCmd
{
    static constexpr GfxCommand kId = kGfxCmd_WaitForAsyncUpload;
    int32_t unused, bufferSize;
    AsyncUploadRequest* request;
    uint64_t expectedCount;
};

// ---- immediate mode and read-back ----
using ImmediateVertexCmd = OneValue<kGfxCmd_ImmediateVertex, Vector3f>;
using ImmediateNormalCmd = OneValue<kGfxCmd_ImmediateNormal, Vector3f>;
using ImmediateTexCoordAllCmd = OneValue<kGfxCmd_ImmediateTexCoordAll, Vector3f>;
using ImmediateColorCmd = OneValue<kGfxCmd_ImmediateColor, Vector4f>;
struct ImmediateTexCoordCmd
{
    static constexpr GfxCommand kId = kGfxCmd_ImmediateTexCoord;
    int32_t unit;
    Vector3f value;
};
// Followed by the channel assignments when hasChannels is set.
struct ImmediateBeginCmd
{
    static constexpr GfxCommand kId = kGfxCmd_ImmediateBegin;
    int32_t primitive;
    uint32_t hasChannels;
};
using ImmediateEndCmd = NoArguments<kGfxCmd_ImmediateEnd>;
// Answered.
struct CaptureScreenshotCmd
{
    static constexpr GfxCommand kId = kGfxCmd_CaptureScreenshot;
    int32_t x, y, width, height;
    uint8_t* destination;
    bool* result;
};
// Answered: the client waits for the reply, so the caller's image record
// outlives the read.
struct ReadbackImageCmd
{
    static constexpr GfxCommand kId = kGfxCmd_ReadbackImage;
    const GfxReadbackImage* image;
    int32_t x, y, width, height, destX, destY;
    bool* result;
};

// ---- buffers and draws ----
using CreateIndexBufferCmd = OneValue<kGfxCmd_CreateIndexBuffer, GfxBuffer*>;
using CreateVertexBufferCmd = OneValue<kGfxCmd_CreateVertexBuffer, GfxBuffer*>;
using DeleteBufferCmd = OneValue<kGfxCmd_DeleteBuffer, GfxBuffer*>;
// Followed by a data block of size bytes when hasData is set (by reference
// when bit 1 of the flags is).
struct UpdateBufferCmd
{
    static constexpr GfxCommand kId = kGfxCmd_UpdateBuffer;
    GfxBuffer* buffer;
    int32_t usageMode, label;
    uint64_t size;
    uint32_t flags, hasData;
};
// Followed by a data block of size bytes.
struct EndBufferWriteCmd
{
    static constexpr GfxCommand kId = kGfxCmd_EndBufferWrite;
    GfxBuffer* buffer;
    uint64_t offset, size;
};
struct GetVertexDeclarationCmd
{
    static constexpr GfxCommand kId = kGfxCmd_GetVertexDeclaration;
    ThreadedVertexDeclaration* declaration;
    VertexChannelsLayout layout;
};
// Vertex streams one draw may name.
constexpr int kMaxDrawStreams = 16;
// Followed by streamCount VertexStreamSource records and rangeCount
// DrawBuffersRange records.
struct DrawBuffersCmd
{
    static constexpr GfxCommand kId = kGfxCmd_DrawBuffers;
    IndexBuffer* indexBuffer;
    uint32_t streamCount, rangeCount;
    VertexDeclaration* declaration;
    ChannelAssigns channels;
};
// Followed by the name.
using SetBufferNameCmd = OneValue<kGfxCmd_SetBufferName, GfxBuffer*>;
// Followed by the vertices and the indices, streamed in pieces.
struct DynamicVBOChunkCmd
{
    static constexpr GfxCommand kId = kGfxCmd_DynamicVBOChunk;
    uint32_t stride, vertices, indices, topology;
    DynamicVBOChunkHandle chunk;
};
struct ChunkDrawRange
{
    uint32_t stride, firstVertex, vertexCount, firstIndex, indexCount;
};
struct DynamicVBODrawCmd
{
    static constexpr GfxCommand kId = kGfxCmd_DynamicVBODraw;
    ChannelAssigns channels;
    uint32_t channelMask;
    VertexDeclaration* declaration;
    DynamicVBOChunkHandle chunk;
    ChunkDrawRange range;
    uint32_t hasRange;
};
using AdvanceDynamicVBOFrameCmd = OneValue<kGfxCmd_AdvanceDynamicVBOFrame, uint32_t>;
struct DrawNullGeometryCmd
{
    static constexpr GfxCommand kId = kGfxCmd_DrawNullGeometry;
    int32_t topology, vertexCount, instanceCount;
};
struct DrawNullGeometryIndirectCmd
{
    static constexpr GfxCommand kId = kGfxCmd_DrawNullGeometryIndirect;
    int32_t topology;
    ComputeBufferID buffer;
    uint32_t argumentOffset;
};

// ---- display lists ----
// Followed by the list's patch values, kind by kind, for every kind it has.
using CallDisplayListCmd = OneValue<kGfxCmd_CallDisplayList, ThreadedDisplayList*>;
using EndOfDisplayListCmd = NoArguments<kGfxCmd_EndOfDisplayList>;

// ---- compute ----
// Followed by size bytes, streamed in pieces.
struct SetComputeBufferDataCmd
{
    static constexpr GfxCommand kId = kGfxCmd_SetComputeBufferData;
    ComputeBufferID buffer;
    uint64_t size;
};
// Answered.
struct GetComputeBufferDataCmd
{
    static constexpr GfxCommand kId = kGfxCmd_GetComputeBufferData;
    ComputeBufferID buffer;
    uint64_t size;
    void* destination;
};
struct CopyComputeBufferCountCmd
{
    static constexpr GfxCommand kId = kGfxCmd_CopyComputeBufferCount;
    ComputeBufferID source, destination;
    uint32_t offset;
};
struct SetRandomWriteTargetTextureCmd
{
    static constexpr GfxCommand kId = kGfxCmd_SetRandomWriteTargetTexture;
    int32_t index;
    TextureID texture;
};
struct SetRandomWriteTargetBufferCmd
{
    static constexpr GfxCommand kId = kGfxCmd_SetRandomWriteTargetBuffer;
    int32_t index;
    ComputeBufferID buffer;
};
using ClearRandomWriteTargetsCmd = NoArguments<kGfxCmd_ClearRandomWriteTargets>;
// Followed by size bytes of the program, streamed in pieces.
struct CreateComputeProgramCmd
{
    static constexpr GfxCommand kId = kGfxCmd_CreateComputeProgram;
    ComputeProgramHolder* holder;
    uint64_t size;
};
using DestroyComputeProgramCmd = OneValue<kGfxCmd_DestroyComputeProgram, ComputeProgramHolder*>;
// Answered.
struct ResolveComputeProgramResourcesCmd
{
    static constexpr GfxCommand kId = kGfxCmd_ResolveComputeProgramResources;
    ComputeProgramHolder* holder;
    ComputeProgramResolve* resolve;
};
struct CreateComputeBufferCmd
{
    static constexpr GfxCommand kId = kGfxCmd_CreateComputeBuffer;
    ComputeBufferID buffer;
    uint32_t flags;
    uint64_t count, stride;
};
using DestroyComputeBufferCmd = OneValue<kGfxCmd_DestroyComputeBuffer, ComputeBufferID>;
// Followed by count cells: the constant-buffer holders, which carry the
// sizes and get the real buffers.
using CreateComputeConstantBuffersCmd = OneValue<kGfxCmd_CreateComputeConstantBuffers, int32_t>;
// Followed by count cells: the holders, which the worker frees.
using DestroyComputeConstantBuffersCmd = OneValue<kGfxCmd_DestroyComputeConstantBuffers, int32_t>;
// Followed by count entries {cell: holder; words: size, offset, binding},
// a cell with the data's size and the data, streamed in pieces.
struct UpdateComputeConstantBuffersCmd
{
    static constexpr GfxCommand kId = kGfxCmd_UpdateComputeConstantBuffers;
    int32_t count;
    uint32_t dirtyMask;
};
// Followed by four lists, each after its count word: the textures {ID,
// dimension, unit}, their sampler kinds, the input buffers {ID, binding,
// 8-byte counter} and the outputs {buffer, texture, binding, 0, 8-byte
// counter}. The counters lie at the next multiple of 4, not of 8.
using UpdateComputeResourcesCmd = NoArguments<kGfxCmd_UpdateComputeResources>;
using ComputeProgramHookCmd = OneValue<kGfxCmd_ComputeProgramHook, ComputeProgramHolder*>;
struct DispatchComputeProgramCmd
{
    static constexpr GfxCommand kId = kGfxCmd_DispatchComputeProgram;
    ComputeProgramHolder* holder;
    int32_t x, y, z;
};

// ---- the groups ----
template <class... Commands>
struct CommandGroup
{
    static constexpr uint32_t kIds[] = {uint32_t(Commands::kId)...};
    static constexpr bool Has(uint32_t id) { return ((id == Commands::kId) || ...); }
};

using RenderStateCommands =
    CommandGroup<InvalidateStateCmd, SetDeviceSettingCmd, ClearCmd, BlendBarrierCmd, CreateBlendStateCmd,
                 CreateDepthStateCmd, CreateStencilStateCmd, CreateRasterStateCmd, SetBlendStateCmd, SetDepthStateCmd,
                 SetRasterStateCmd, SetStencilStateCmd, SetSRGBWriteCmd>;
using TransformCommands =
    CommandGroup<SetUserBackfaceModeCmd, SetForceCullModeCmd, SetFlipProjectionCmd, SetWorldMatrixCmd, SetViewMatrixCmd,
                 SetProjectionMatrixCmd, SetLODFadeCmd, SetNegativeScaleFaceFlipCmd, SetViewportCmd, SetScissorRectCmd,
                 DisableScissorCmd, SetGlobalDepthBiasCmd, SetWireframeCmd>;
using ProgramCommands =
    CommandGroup<SetTexturesCmd, SetTextureParamsCmd, ApplyParameterValuesCmd, ApplySharedParameterValuesCmd,
                 CreateGpuProgramCmd, SetShadersCmd, DestroyGpuProgramParametersCmd, SetConstantBufferInfoCmd,
                 DestroyGpuProgramCmd, SetGpuProgramNameCmd>;
using StatsCommands =
    CommandGroup<AddStaticBatchStatsCmd, AddDrawCallStatsCmd, RecordSetPassCallCmd, ResetFrameStatsCmd,
                 BeginFrameStatsCmd, EndFrameStatsCmd, SaveStatsCmd, RestoreStatsCmd, SynchronizeStatsCmd>;
using GeometryCommands = CommandGroup<FinishAllGeometryJobsCmd, FinishGeometryJobCmd, ScheduleGeometryJobsCmd,
                                      ScheduleDynamicVBOGeometryJobsCmd, BeginDynamicBatchingCmd, DynamicBatchMeshCmd,
                                      EndDynamicBatchingCmd>;
using SharedDataCommands =
    CommandGroup<ReleaseSharedMeshDataCmd, ReleaseSharedTextureDataCmd, ReleaseAsyncCommandArgCmd,
                 CreateGPUSkinPoseBufferCmd, DeleteGPUSkinPoseBufferCmd, UpdateSkinPoseBufferCmd, SkinOnGPUCmd>;
using SurfaceCommands =
    CommandGroup<CreateColorRenderSurfacePlatformCmd, CreateDepthRenderSurfacePlatformCmd,
                 DestroyRenderSurfacePlatformCmd, DiscardContentsCmd, SetRenderTargetsCmd, ResolveColorSurfaceCmd,
                 ResolveDepthIntoTextureCmd, SetSurfaceUsageHintCmd, AllocRenderSurfaceCmd, CopyRenderSurfaceDescCmd,
                 DeallocRenderSurfaceCmd, SetRenderSurfaceNameCmd, GrabIntoRenderTextureCmd,
                 SetBackBufferColorDepthSurfaceCmd>;
using TextureCommands =
    CommandGroup<RegisterNativeTextureCmd, UnregisterNativeTextureCmd, UploadTexture2DCmd, UploadTextureSubData2DCmd,
                 UploadTextureCubeCmd, UploadTexture3DCmd, DeleteTextureCmd, CreateSparseTextureCmd,
                 UploadSparseTextureTileCmd, SetTextureNameCmd>;
using FrameCommands =
    CommandGroup<BeginFrameCmd, EndFrameCmd, PresentCmd, FinishRenderingCmd, QuitCmd, TakeDeviceCmd, GiveDeviceBackCmd,
                 SetActiveContextCmd, InsertCPUFenceCmd, InsertCustomMarkerCmd, InsertCustomMarkerCallbackCmd,
                 SetActiveDisplayCmd, SetStereoTargetCmd, ForwardToVRDeviceACmd, ForwardToVRDeviceBCmd,
                 ForwardToVRDeviceCCmd, ProcessAsyncUploadsCmd, WaitForAsyncUploadCmd>;
using ImmediateCommands =
    CommandGroup<ImmediateVertexCmd, ImmediateNormalCmd, ImmediateTexCoordAllCmd, ImmediateColorCmd,
                 ImmediateTexCoordCmd, ImmediateBeginCmd, ImmediateEndCmd, CaptureScreenshotCmd, ReadbackImageCmd>;
using BufferCommands =
    CommandGroup<CreateIndexBufferCmd, CreateVertexBufferCmd, DeleteBufferCmd, UpdateBufferCmd, EndBufferWriteCmd,
                 GetVertexDeclarationCmd, DrawBuffersCmd, SetBufferNameCmd, DynamicVBOChunkCmd, DynamicVBODrawCmd,
                 AdvanceDynamicVBOFrameCmd, DrawNullGeometryCmd, DrawNullGeometryIndirectCmd>;
using DisplayListCommands = CommandGroup<CallDisplayListCmd, EndOfDisplayListCmd>;
using ComputeCommands =
    CommandGroup<SetComputeBufferDataCmd, GetComputeBufferDataCmd, CopyComputeBufferCountCmd,
                 SetRandomWriteTargetTextureCmd, SetRandomWriteTargetBufferCmd, ClearRandomWriteTargetsCmd,
                 CreateComputeProgramCmd, DestroyComputeProgramCmd, ResolveComputeProgramResourcesCmd,
                 CreateComputeBufferCmd, DestroyComputeBufferCmd, ComputeProgramHookCmd, DispatchComputeProgramCmd,
                 CreateComputeConstantBuffersCmd, DestroyComputeConstantBuffersCmd, UpdateComputeConstantBuffersCmd,
                 UpdateComputeResourcesCmd>;

// The groups in the order of the worker's handlers (GfxDeviceWorker.cpp),
// and the table from a command id to 1 + its group's place in the list (0
// for an id no group holds): one look-up a command.
template <class... Groups>
struct CommandGroupList
{
    static constexpr size_t kCount = sizeof...(Groups);
    static constexpr std::array<uint8_t, kGfxCmd_Count> MakeTable()
    {
        std::array<uint8_t, kGfxCmd_Count> table{};
        uint8_t group = 0;
        (
            [&]
            {
                ++group;
                for (uint32_t id : Groups::kIds)
                    table[id - kGfxCmd_First] = group;
            }(),
            ...);
        return table;
    }
    static constexpr std::array<uint8_t, kGfxCmd_Count> kTable = MakeTable();
    static uint8_t GroupOf(uint32_t id)
    {
        const uint32_t index = id - kGfxCmd_First;
        return index < kGfxCmd_Count ? kTable[index] : 0;
    }
};

using CommandGroups =
    CommandGroupList<RenderStateCommands, TransformCommands, ProgramCommands, StatsCommands, SharedDataCommands,
                     SurfaceCommands, TextureCommands, FrameCommands, ImmediateCommands, BufferCommands,
                     DisplayListCommands, ComputeCommands, GeometryCommands>;

// The commands after which the worker publishes its read position at once,
// so that the client may reuse their room. The room of any other command
// goes back later (ThreadedRingBuffer::ReleaseReadDataLater): with the next
// of these, before the worker waits for the stream, or once a quarter of the
// ring is held.
struct PublishingCommands
{
    static constexpr GfxCommand kIds[] = {
        kGfxCmd_Clear,
        kGfxCmd_CreateBlendState,
        kGfxCmd_CreateDepthState,
        kGfxCmd_CreateStencilState,
        kGfxCmd_CreateRasterState,
        kGfxCmd_SetTextureParams,
        kGfxCmd_CreateGpuProgram,
        kGfxCmd_FinishAllGeometryJobs,
        kGfxCmd_ScheduleGeometryJobs,
        kGfxCmd_ScheduleDynamicVBOGeometryJobs,
        kGfxCmd_AddStaticBatchStats,
        kGfxCmd_DynamicBatchMesh,
        kGfxCmd_EndDynamicBatching,
        kGfxCmd_AddDrawCallStats,
        kGfxCmd_SkinOnGPU,
        kGfxCmd_CreateColorRenderSurfacePlatform,
        kGfxCmd_CreateDepthRenderSurfacePlatform,
        kGfxCmd_DestroyRenderSurfacePlatform,
        kGfxCmd_DiscardContents,
        kGfxCmd_SetRenderTargets,
        kGfxCmd_ResolveColorSurface,
        kGfxCmd_ResolveDepthIntoTexture,
        kGfxCmd_SetSurfaceUsageHint,
        kGfxCmd_UploadTexture2D,
        kGfxCmd_UploadTextureSubData2D,
        kGfxCmd_UploadTextureCube,
        kGfxCmd_UploadTexture3D,
        kGfxCmd_DeleteTexture,
        kGfxCmd_CreateSparseTexture,
        kGfxCmd_UploadSparseTextureTile,
        kGfxCmd_Present,
        kGfxCmd_InsertCPUFence,
        kGfxCmd_ImmediateVertex,
        kGfxCmd_ImmediateNormal,
        kGfxCmd_ImmediateColor,
        kGfxCmd_ImmediateTexCoordAll,
        kGfxCmd_ImmediateTexCoord,
        kGfxCmd_ImmediateEnd,
        kGfxCmd_CaptureScreenshot,
        kGfxCmd_GrabIntoRenderTexture,
        kGfxCmd_DrawBuffers,
        kGfxCmd_DynamicVBOChunk,
        kGfxCmd_DynamicVBODraw,
        kGfxCmd_AdvanceDynamicVBOFrame,
        kGfxCmd_AllocRenderSurface,
        kGfxCmd_CopyRenderSurfaceDesc,
        kGfxCmd_DeallocRenderSurface,
        kGfxCmd_GetComputeBufferData,
        kGfxCmd_CreateComputeConstantBuffers,
        kGfxCmd_DestroyComputeConstantBuffers,
        kGfxCmd_UpdateComputeConstantBuffers,
        kGfxCmd_UpdateComputeResources,
    };
    static bool Has(uint32_t id);
};

namespace detail
{
constexpr std::array<bool, kGfxCmd_Count> MakePublishingTable()
{
    std::array<bool, kGfxCmd_Count> table{};
    for (GfxCommand id : PublishingCommands::kIds)
        table[id - kGfxCmd_First] = true;
    return table;
}
inline constexpr std::array<bool, kGfxCmd_Count> kPublishingTable = MakePublishingTable();
}

inline bool PublishingCommands::Has(uint32_t id)
{
    const uint32_t index = id - kGfxCmd_First;
    return index < kGfxCmd_Count && detail::kPublishingTable[index];
}

// Active colour targets 0 .. colorCount-1 and the depth target, each the
// real surface of its client record or the real device's back buffer.
RenderSurfaceSetup TranslateRenderSurfaceSetup(const RenderSurfaceSetup& setup, GfxDevice& real);
}
