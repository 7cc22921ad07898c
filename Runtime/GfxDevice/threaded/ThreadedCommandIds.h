// The command ids of the threaded device's stream. Each command is one word
// holding its id, then its payload; the client writes it and the worker reads
// it with the same layout, so the two must change together.
#pragma once

#include <cstdint>

enum GfxCommand : uint32_t
{
    kGfxCmd_InvalidateState = 10001,
    kGfxCmd_SetDeviceSetting = 10003,
    kGfxCmd_Clear = 10004,
    kGfxCmd_SetUserBackfaceMode = 10005,
    kGfxCmd_SetForceCullMode = 10006,
    kGfxCmd_SetFlipProjection = 10007,
    kGfxCmd_BlendBarrier = 10008,
    kGfxCmd_CreateBlendState = 10009,
    kGfxCmd_CreateDepthState = 10010,
    kGfxCmd_CreateStencilState = 10011,
    kGfxCmd_CreateRasterState = 10012,
    kGfxCmd_SetBlendState = 10013,
    kGfxCmd_SetDepthState = 10014,
    kGfxCmd_SetStencilState = 10015,
    kGfxCmd_SetRasterState = 10016,
    kGfxCmd_SetSRGBWrite = 10017,
    kGfxCmd_SetWorldMatrix = 10018,
    kGfxCmd_SetViewMatrix = 10019,
    kGfxCmd_SetProjectionMatrix = 10020,
    kGfxCmd_SetLODFade = 10021,
    kGfxCmd_SetNegativeScaleFaceFlip = 10022,
    kGfxCmd_SetViewport = 10023,
    kGfxCmd_SetScissorRect = 10024,
    kGfxCmd_DisableScissor = 10025,
    kGfxCmd_SetTextures = 10026,
    kGfxCmd_SetTextureParams = 10027,
    kGfxCmd_ApplyParameterValues = 10028,
    kGfxCmd_ApplySharedParameterValues = 10029,
    kGfxCmd_CreateGpuProgram = 10030,
    kGfxCmd_SetShaders = 10031,
    kGfxCmd_DestroyGpuProgramParameters = 10032,
    kGfxCmd_SetConstantBufferInfo = 10033,
    kGfxCmd_FinishAllGeometryJobs = 10034,
    kGfxCmd_FinishGeometryJob = 10035,
    kGfxCmd_AddStaticBatchStats = 10039,
    kGfxCmd_AddDrawCallStats = 10042,
    kGfxCmd_RecordSetPassCall = 10043,
    kGfxCmd_ReleaseSharedMeshData = 10044,
    kGfxCmd_ReleaseSharedTextureData = 10045,
    kGfxCmd_ReleaseAsyncCommandArg = 10046,
    kGfxCmd_CreateGPUSkinPoseBuffer = 10047,
    kGfxCmd_DeleteGPUSkinPoseBuffer = 10048,
    kGfxCmd_UpdateSkinPoseBuffer = 10049,
    kGfxCmd_SkinOnGPU = 10050,
    kGfxCmd_CreateColorRenderSurfacePlatform = 10051,
    kGfxCmd_CreateDepthRenderSurfacePlatform = 10052,
    kGfxCmd_DestroyRenderSurfacePlatform = 10053,
    kGfxCmd_DiscardContents = 10054,
    kGfxCmd_SetRenderTargets = 10055,
    kGfxCmd_ResolveColorSurface = 10056,
    kGfxCmd_ResolveDepthIntoTexture = 10057,
    kGfxCmd_SetSurfaceUsageHint = 10058,
    kGfxCmd_RegisterNativeTexture = 10059,
    kGfxCmd_UnregisterNativeTexture = 10060,
    kGfxCmd_UploadTexture2D = 10061,
    kGfxCmd_UploadTextureSubData2D = 10062,
    kGfxCmd_UploadTextureCube = 10063,
    kGfxCmd_UploadTexture3D = 10064,
    kGfxCmd_DeleteTexture = 10065,
    kGfxCmd_CreateSparseTexture = 10066,
    kGfxCmd_UploadSparseTextureTile = 10067,
    kGfxCmd_BeginFrame = 10068,
    kGfxCmd_EndFrame = 10069,
    kGfxCmd_Present = 10070,
    kGfxCmd_FinishRendering = 10072,
    kGfxCmd_InsertCPUFence = 10073,
    kGfxCmd_ImmediateVertex = 10074,
    kGfxCmd_ImmediateNormal = 10075,
    kGfxCmd_ImmediateColor = 10076,
    kGfxCmd_ImmediateTexCoordAll = 10077,
    kGfxCmd_ImmediateTexCoord = 10078,
    kGfxCmd_ImmediateBegin = 10079,
    kGfxCmd_ImmediateEnd = 10080,
    kGfxCmd_CaptureScreenshot = 10081,
    kGfxCmd_ReadbackImage = 10082,
    kGfxCmd_GrabIntoRenderTexture = 10083,
    kGfxCmd_SetActiveContext = 10084,
    kGfxCmd_ResetFrameStats = 10085,
    kGfxCmd_BeginFrameStats = 10086,
    kGfxCmd_EndFrameStats = 10087,
    kGfxCmd_SaveStats = 10088,
    kGfxCmd_RestoreStats = 10089,
    kGfxCmd_SynchronizeStats = 10090,
    kGfxCmd_SetGlobalDepthBias = 10091,
    kGfxCmd_SetWireframe = 10093,
    kGfxCmd_Quit = 10094,
    kGfxCmd_CreateIndexBuffer = 10095,
    kGfxCmd_CreateVertexBuffer = 10096,
    kGfxCmd_DeleteBuffer = 10097,
    kGfxCmd_UpdateBuffer = 10098,
    kGfxCmd_EndBufferWrite = 10099,
    kGfxCmd_GetVertexDeclaration = 10100,
    kGfxCmd_DrawBuffers = 10101,
    kGfxCmd_DynamicVBOChunk = 10102,
    kGfxCmd_DynamicVBODraw = 10103,
    kGfxCmd_AdvanceDynamicVBOFrame = 10104,
    kGfxCmd_CallDisplayList = 10105,
    kGfxCmd_EndOfDisplayList = 10106,
    kGfxCmd_AllocRenderSurface = 10113,
    kGfxCmd_CopyRenderSurfaceDesc = 10114,
    kGfxCmd_DeallocRenderSurface = 10115,
    kGfxCmd_TakeDevice = 10116,
    kGfxCmd_GiveDeviceBack = 10117,
    kGfxCmd_InsertCustomMarker = 10127,
    kGfxCmd_InsertCustomMarkerCallback = 10128,
    kGfxCmd_SetComputeBufferData = 10129,
    kGfxCmd_GetComputeBufferData = 10130,
    kGfxCmd_CopyComputeBufferCount = 10131,
    kGfxCmd_SetRandomWriteTargetTexture = 10132,
    kGfxCmd_SetRandomWriteTargetBuffer = 10133,
    kGfxCmd_ClearRandomWriteTargets = 10134,
    kGfxCmd_CreateComputeProgram = 10135,
    kGfxCmd_DestroyComputeProgram = 10136,
    kGfxCmd_ResolveComputeProgramResources = 10137,
    kGfxCmd_CreateComputeBuffer = 10140,
    kGfxCmd_DestroyComputeBuffer = 10141,
    kGfxCmd_ComputeProgramHook = 10143,
    kGfxCmd_DispatchComputeProgram = 10145,
    kGfxCmd_DrawNullGeometry = 10146,
    kGfxCmd_DrawNullGeometryIndirect = 10147,
    kGfxCmd_DestroyGpuProgram = 10149,
    kGfxCmd_SetStereoTarget = 10150,
    kGfxCmd_ForwardToVRDeviceA = 10151,
    kGfxCmd_ForwardToVRDeviceB = 10152,
    kGfxCmd_ForwardToVRDeviceC = 10153,
    kGfxCmd_SetTextureName = 10156,
    kGfxCmd_SetRenderSurfaceName = 10157,
    kGfxCmd_SetBufferName = 10158,
    kGfxCmd_SetGpuProgramName = 10159,
    kGfxCmd_SetActiveDisplay = 10160,
    kGfxCmd_ProcessAsyncUploads = 10161,
    kGfxCmd_WaitForAsyncUpload = 10162,
    kGfxCmd_SetBackBufferColorDepthSurface = 10163,

    kGfxCmd_First = 10001,
    kGfxCmd_Count = 163,
};

// Ids inside the range that no sender writes: the worker reports them.
inline bool IsUnhandledGfxCommand(uint32_t id)
{
    if (id - kGfxCmd_First >= kGfxCmd_Count)
        return true;
    switch (id)
    {
    case 10002:
    case 10036:
    case 10037:
    case 10038:
    case 10040:
    case 10041:
    case 10071:
    case 10092:
    case 10107:
    case 10108:
    case 10109:
    case 10110:
    case 10111:
    case 10112:
    case 10118:
    case 10119:
    case 10120:
    case 10121:
    case 10122:
    case 10123:
    case 10124:
    case 10125:
    case 10126:
    case 10138:
    case 10139:
    case 10142:
    case 10144:
    case 10148:
    case 10154:
    case 10155:
        return true;
    default:
        return false;
    }
}
