// The client's textures: native textures, uploads of every shape (their
// pixels travel as a data block), sparse textures and names.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/GfxDevice/threaded/CommandRecords.h"
#include "Runtime/GfxDevice/threaded/CommandStreamIO.h"

using namespace gfxstream;

// ---- textures ----

// Uploads are written only while serializing: while the main thread owns
// the real device it uploads directly, as the worker goes on reading the
// stream and would otherwise upload on the device the main thread is using.

void GfxDeviceClient::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, int dimension)
{
    // Registered again at each replay, the ID would take back a native
    // texture its owner may have released since.
    currentRecordingState->recordFailed = true;
    // Send tells by its result whether the command went into the stream. When it did not, the call
    // goes straight to the real device, and with no real device either it does nothing.
    if (Send(RegisterNativeTextureCmd{texture, dimension, nativeTexture}))
        Submit();
    else if (wrappedDevice != nullptr)
        wrappedDevice->RegisterNativeTexture(texture, nativeTexture, dimension);
}

void GfxDeviceClient::UnregisterNativeTexture(TextureID texture)
{
    // When RecordRelease takes the command, the release is neither sent nor run here, so the code
    // below handles just the releases it declines.
    if (RecordRelease(UnregisterNativeTextureCmd{texture}))
        return;
    if (Send(UnregisterNativeTextureCmd{texture}))
        Submit();
    else if (wrappedDevice != nullptr)
        wrappedDevice->UnregisterNativeTexture(texture);
}

// The pixels go in as a tail: first the record with the size, then the data block, which the
// worker reads right after the record. The order of the two writes is therefore part of the
// format.
void GfxDeviceClient::UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t size, int width,
                                      int height, int format, int mipCount, uint32_t uploadFlags, int colorSpace)
{
    // Set before the branch, so it holds for the direct upload as well as the serialized one.
    currentRecordingState->recordFailed = true;
    if (serializeCommands)
    {
        PutCommand(Stream(), UploadTexture2DCmd{texture, dimension, uint32_t(size), width, height, format, mipCount,
                                                uploadFlags, colorSpace});
        // The lowest flag bit picks a block by reference: uploadFlags 3 gives 3 & 1 = 1, by
        // reference, while 2 gives 0. By reference, the caller's pixels must stay valid and
        // unchanged until the worker has read them.
        PutDataBlock(Stream(), data, size, (uploadFlags & 1) != 0, isRecording);
        Submit();
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->UploadTexture2D(texture, dimension, data, size, width, height, format, mipCount, uploadFlags,
                                       colorSpace);
}

void GfxDeviceClient::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t size, int mipLevel, int x,
                                             int y, int width, int height, int format, int colorSpace)
{
    currentRecordingState->recordFailed = true;
    if (serializeCommands)
    {
        PutCommand(Stream(), UploadTextureSubData2DCmd{texture, uint32_t(size), mipLevel, x, y, width, height, format,
                                                       colorSpace});
        // The record has no flags field that could tell the worker of a reference, so this
        // argument is a fixed false.
        PutDataBlock(Stream(), data, size, false, isRecording);
        Submit();
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->UploadTextureSubData2D(texture, data, size, mipLevel, x, y, width, height, format, colorSpace);
}

void GfxDeviceClient::UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, size_t faceDataSize,
                                        int width, int format, int mipCount, uint32_t uploadFlags, int colorSpace)
{
    currentRecordingState->recordFailed = true;
    if (serializeCommands)
    {
        // faceDataSize travels beside the total size because the block is one run of bytes that
        // does not show where a face ends.
        PutCommand(Stream(), UploadTextureCubeCmd{texture, uint32_t(size), uint32_t(faceDataSize), width, format,
                                                  mipCount, uploadFlags, colorSpace});
        PutDataBlock(Stream(), data, size, (uploadFlags & 1) != 0, isRecording);
        Submit();
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->UploadTextureCube(texture, data, size, faceDataSize, width, format, mipCount, uploadFlags,
                                         colorSpace);
}

void GfxDeviceClient::UploadTexture3D(TextureID texture, const uint8_t* data, size_t size, int width, int height,
                                      int depth, int format, int mipCount, uint32_t uploadFlags)
{
    currentRecordingState->recordFailed = true;
    if (serializeCommands)
    {
        PutCommand(Stream(),
                   UploadTexture3DCmd{texture, uint32_t(size), width, height, depth, format, mipCount, uploadFlags});
        PutDataBlock(Stream(), data, size, (uploadFlags & 1) != 0, isRecording);
        Submit();
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->UploadTexture3D(texture, data, size, width, height, depth, format, mipCount, uploadFlags);
}

void GfxDeviceClient::DeleteTexture(TextureID texture)
{
    if (RecordRelease(DeleteTextureCmd{texture}))
        return;
    // The lambda captures texture by reference, so it may run only before this method returns.
    SendOrForward(DeleteTextureCmd{texture}, [&](GfxDevice& real) { real.DeleteTexture(texture); });
}

void GfxDeviceClient::CreateSparseTexture(TextureID texture, int width, int height, int format, int mipCount,
                                          int* tileWidth, int* tileHeight)
{
    currentRecordingState->recordFailed = true;
    if (!UsesLiveStream())
    {
        // Without a real device the two outputs keep the values the caller had in them.
        if (wrappedDevice != nullptr)
            wrappedDevice->CreateSparseTexture(texture, width, height, format, mipCount, tileWidth, tileHeight);
        return;
    }
    // The worker writes its answer through this pointer into the local array, so the method must
    // not return before the reply. If the worker writes 256 and 128, tileWidth gets 256 and
    // tileHeight 128; either output pointer may be null.
    int32_t tile[2] = {1, 1};
    SendLive(CreateSparseTextureCmd{texture, width, height, format, mipCount, tile});
    SubmitAndWaitForReply();
    if (tileWidth != nullptr)
        *tileWidth = tile[0];
    if (tileHeight != nullptr)
        *tileHeight = tile[1];
}

void GfxDeviceClient::UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data,
                                              size_t size, int pitch)
{
    currentRecordingState->recordFailed = true;
    // Done before the branch, so both paths agree: null data with size 65536 is sent, or passed
    // on, as size 0.
    if (data == nullptr)
        size = 0;
    if (serializeCommands)
    {
        PutCommand(Stream(), UploadSparseTextureTileCmd{texture, tileX, tileY, mip, uint32_t(size), pitch});
        // The worker expects a block only for a nonzero size, so this test must match the record.
        // A block written for size 0 would be read as the next command.
        if (size != 0)
            PutDataBlock(Stream(), data, size, false, isRecording);
        Submit();
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->UploadSparseTextureTile(texture, tileX, tileY, mip, data, size, pitch);
}

void GfxDeviceClient::SetTextureName(TextureID texture, const char* name)
{
    // The name is a tail of the record, so it is written only if Send wrote the record. Unlike the
    // uploads, naming does not mark the recording as failed.
    if (Send(SetTextureNameCmd{texture}))
        PutName(Stream(), name);
    else if (wrappedDevice != nullptr)
        wrappedDevice->SetTextureName(texture, name);
}

void GfxDeviceClient::SetGpuProgramName(GpuProgram* program, const char* name)
{
    // The record carries the program's address, not a copy, so the program must outlive the
    // command.
    if (Send(SetGpuProgramNameCmd{program}))
        PutName(Stream(), name);
    else if (wrappedDevice != nullptr)
        wrappedDevice->SetGpuProgramName(program, name);
}
