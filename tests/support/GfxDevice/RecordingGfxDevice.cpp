/*
 * Writes device calls down as text lines and keeps in memory what a GPU would hold: buffer bytes,
 * texture uploads and dynamic vertex chunks. Buffer contents arrive through UpdateBuffer or
 * through the pointer from BeginBufferWrite, and DrawBuffers copies them into a RecordedDraw, so
 * later writes leave a recorded draw unchanged. Dynamic geometry passes through GetChunk,
 * ReleaseChunk and DrawChunk, and ends in the same list of draws. State setters such as
 * SetViewMatrix also call NullGfxDevice, and DrawBuffers reads the matrices back from there.
 */
#include "tests/support/GfxDevice/RecordingGfxDevice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/Base/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/ComputeTypes.h"

namespace
{
class RecordingVertexBufferImpl : public VertexBuffer
{
public:
    std::vector<uint8_t> bytes;
};

class RecordingIndexBufferImpl : public IndexBuffer
{
public:
    std::vector<uint8_t> bytes;
};

// The cast is chosen by kind alone and is not checked, so the buffer must come from this device's
// CreateVertexBuffer or CreateIndexBuffer. A kind other than vertex is taken for an index buffer.
std::vector<uint8_t>& BytesOf(GfxBuffer* buffer)
{
    if (buffer->kind == kGfxBufferVertex)
        return static_cast<RecordingVertexBufferImpl*>(buffer)->bytes;
    return static_cast<RecordingIndexBufferImpl*>(buffer)->bytes;
}
}

const std::vector<uint8_t>& RecordedBufferBytes(const GfxBuffer* buffer)
{
    // The const_cast only lets BytesOf serve both uses; nothing is written. The result refers to
    // the live vector, so it shows later writes and ends with the buffer.
    return BytesOf(const_cast<GfxBuffer*>(buffer));
}

// Chunks live in memory until drawn; draws are logged with their bytes.
class RecordingDynamicVBO : public DynamicVBO
{
public:
    explicit RecordingDynamicVBO(RecordingGfxDevice& owner) : device(owner) {}

    bool GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, int topology,
                  DynamicVBOChunkHandle* chunk) override
    {
        // Logged before the refusal check, so a refused request appears in the log too. The handle
        // is also reset first, which keeps ids and pointers of an earlier chunk from surviving a
        // refusal.
        device.Record("GetChunk stride=%u vertices=%u indices=%u topology=%d", stride, maxVertices, maxIndices,
                      topology);
        *chunk = DynamicVBOChunkHandle();
        if (device.chunksRefused)
            return false;
        chunk->id = AllocateChunkHandle();
        chunk->frame = m_Frame;
        // A std::map does not move its elements, and the vectors keep their size after this call,
        // so the pointers handed out stay valid while other chunks come and go, until DrawChunk
        // erases this one.
        Chunk& c = chunks[chunk->id];
        c.stride = stride;
        c.topology = topology;
        // Sized for the maximum and zeroed: stride 24 with 4 vertices gives 96 zero bytes, so
        // vertices the caller leaves unwritten read as zero.
        c.vertices.assign(static_cast<size_t>(stride) * maxVertices, 0);
        c.indices.assign(maxIndices, 0);
        chunk->vertexPointer = maxVertices != 0 ? c.vertices.data() : nullptr;
        chunk->indexPointer = maxIndices != 0 ? c.indices.data() : nullptr;
        return true;
    }
    void ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t vertices, uint32_t indices) override
    {
        device.Record("ReleaseChunk vertices=%u indices=%u", vertices, indices);
        auto it = chunks.find(chunk.id);
        if (it == chunks.end())
            return;
        // These counts decide how much DrawChunk copies, so they must not exceed the maxima given
        // to GetChunk. Until they are set both are 0 and a draw would come out empty.
        it->second.vertexCount = vertices;
        it->second.indexCount = indices;
    }
    void DrawChunk(const DynamicVBOChunkHandle& chunk, const ChannelAssigns& channels, uint32_t channelMask,
                   VertexDeclaration*, const DrawBuffersRange* range) override
    {
        // An unknown id is dropped without a log line. That includes a chunk already drawn, since
        // a draw erases its chunk.
        auto it = chunks.find(chunk.id);
        if (it == chunks.end())
            return;
        const Chunk& c = it->second;
        RecordedDraw draw;
        DrawBuffersRange r;
        r.topology = c.topology;
        r.vertexCount = c.vertexCount;
        r.indexCount = c.indexCount;
        // A range from the caller replaces the one built from the whole chunk, but the bytes and
        // indices copied below still cover everything released, not just that range.
        draw.ranges.push_back(range != nullptr ? *range : r);
        draw.vertices.assign(c.vertices.begin(), c.vertices.begin() + static_cast<size_t>(c.stride) * c.vertexCount);
        draw.indices.assign(c.indices.begin(), c.indices.begin() + c.indexCount);
        draw.stride = c.stride;
        draw.channels = channels;
        draw.channelMask = channelMask;
        draw.fromDynamicVBO = true;
        device.Record("DrawChunk topology=%d vertices=%u indices=%u mask=0x%x", c.topology, c.vertexCount, c.indexCount,
                      channelMask);
        device.RecordDraw(std::move(draw));
        // Must come last, because c refers into this map entry.
        chunks.erase(it);
    }
    void NewFrame(uint32_t frameIndex) override
    {
        DynamicVBO::NewFrame(frameIndex);
        device.Record("NewFrame %u", frameIndex);
    }

private:
    struct Chunk
    {
        uint32_t stride = 0;
        int topology = 0;
        uint32_t vertexCount = 0;
        uint32_t indexCount = 0;
        std::vector<uint8_t> vertices;
        std::vector<uint16_t> indices;
    };
    RecordingGfxDevice& device;
    std::map<uint32_t, Chunk> chunks;
};

RecordingGfxDevice::RecordingGfxDevice(int rendererID)
{
    renderer = rendererID;
}

RecordingGfxDevice::~RecordingGfxDevice()
{
    // Done here and not left to the base destructor: once this body has ended, virtual calls no
    // longer reach this class's overrides and the log they write to is gone. The dynamic buffer
    // goes next, as it holds a reference to this device.
    DestroyDeviceOwnedResources();
    ReleaseDynamicVBO();
    for (VertexDeclaration* declaration : declarations)
        delete declaration;
}

void RecordingGfxDevice::Record(const char* format, ...)
{
    // Lines made here are cut to 511 characters. SetTextures and DrawBuffers append to the log
    // directly, so theirs keep their full length.
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    calls.emplace_back(text);
}

// The name must be followed by a space or the end of the line, so "DrawNullGeometry" does not find
// "DrawNullGeometryIndirect" lines. Copies are returned, which stay usable after ClearCalls.
std::vector<std::string> RecordingGfxDevice::CallsNamed(const std::string& name) const
{
    std::vector<std::string> found;
    for (const std::string& call : calls)
        if (call.compare(0, name.size(), name) == 0 && (call.size() == name.size() || call[name.size()] == ' '))
            found.push_back(call);
    return found;
}

void RecordingGfxDevice::ClearCalls()
{
    // Draws and uploads are kept; ClearDraws empties the draws on its own.
    calls.clear();
    bufferWrites.clear();
}

void RecordingGfxDevice::Clear(uint32_t clearFlags, const float color[4], float depth, uint32_t stencil)
{
    Record("Clear flags=%u color=%g,%g,%g,%g depth=%g stencil=%u", clearFlags, color[0], color[1], color[2], color[3],
           depth, stencil);
}

void RecordingGfxDevice::SetWorldMatrix(const Matrix4x4f& matrix)
{
    NullGfxDevice::SetWorldMatrix(matrix);
    // Elements 12 to 14 are the translation of a column-major matrix; rotation and scale do not
    // show in the log.
    Record("SetWorldMatrix t=%g,%g,%g", matrix[12], matrix[13], matrix[14]);
}

void RecordingGfxDevice::SetViewMatrix(const Matrix4x4f& matrix)
{
    NullGfxDevice::SetViewMatrix(matrix);
    Record("SetViewMatrix t=%g,%g,%g", matrix[12], matrix[13], matrix[14]);
}

void RecordingGfxDevice::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    NullGfxDevice::SetProjectionMatrix(matrix);
    Record("SetProjectionMatrix");
}

void RecordingGfxDevice::SetNegativeScaleFaceFlip(bool enable)
{
    NullGfxDevice::SetNegativeScaleFaceFlip(enable);
    Record("SetNegativeScaleFaceFlip %d", enable ? 1 : 0);
}

void RecordingGfxDevice::SetViewport(const RectInt& rect)
{
    NullGfxDevice::SetViewport(rect);
    Record("SetViewport %d,%d,%d,%d", rect.x, rect.y, rect.width, rect.height);
}

void RecordingGfxDevice::SetTextures(ShaderType stage, int count, const TextureBinding* bindings)
{
    // Each binding reads unit:samplerUnit:texture, so texture 7 on unit 0 with sampler unit 2 is
    // logged as " 0:2:7".
    std::string line = "SetTextures stage=" + std::to_string(stage);
    for (int i = 0; i < count; ++i)
        line += " " + std::to_string(bindings[i].unit) + ":" + std::to_string(bindings[i].samplerUnit) + ":" +
                std::to_string(bindings[i].texture);
    calls.push_back(line);
}

void RecordingGfxDevice::SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel,
                                          float mipBias, bool hasMipMap, int colorSpace)
{
    Record("SetTextureParams id=%d dimension=%d filter=%d wrap=%d aniso=%d bias=%g mips=%d space=%d", texture,
           dimension, filter, wrap, anisoLevel, mipBias, hasMipMap ? 1 : 0, colorSpace);
}

void RecordingGfxDevice::ApplyParameterValues(const uint8_t*)
{
    // The values themselves are not logged, only that the call took place.
    Record("ApplyParameterValues");
}

void RecordingGfxDevice::ApplySharedParameterValues(const uint8_t*)
{
    Record("ApplySharedParameterValues");
}

IndexBuffer* RecordingGfxDevice::CreateIndexBuffer()
{
    Record("CreateIndexBuffer");
    IndexBuffer* buffer = new RecordingIndexBufferImpl();
    // Pairs with OnDeleteBuffer in DeleteBuffer, so the base class hears of the buffer's whole
    // life.
    OnCreateBuffer(buffer);
    return buffer;
}

VertexBuffer* RecordingGfxDevice::CreateVertexBuffer()
{
    Record("CreateVertexBuffer");
    VertexBuffer* buffer = new RecordingVertexBufferImpl();
    OnCreateBuffer(buffer);
    return buffer;
}

void RecordingGfxDevice::UpdateBuffer(GfxBuffer* buffer, int usageMode, int label, size_t size, const void* data,
                                      uint32_t flags)
{
    Record("UpdateBuffer usage=%d label=%d size=%zu data=%d flags=%u", usageMode, label, size, data ? 1 : 0, flags);
    std::vector<uint8_t>& bytes = BytesOf(buffer);
    // Replaces the whole content, whatever size it had. Without data the buffer still gets its
    // size, filled with zeros.
    bytes.assign(size, 0);
    if (data != nullptr)
        memcpy(bytes.data(), data, size);
    buffer->size = size;
    buffer->usageMode = usageMode;
}

void* RecordingGfxDevice::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    Record("BeginBufferWrite offset=%zu size=%zu", offset, size);
    // Noted before the refusal check, so BufferWrites lists refused attempts as well. The stored
    // pointer only identifies the buffer and may outlive it.
    bufferWrites.push_back({buffer, offset, size});
    if (mappingRefused)
        return nullptr;
    // The vector grows when the write reaches past its end and never shrinks here: 64 bytes with
    // offset 48 and size 32 become 80. Growing may move the storage, so a pointer from an earlier
    // write must not be used after this.
    std::vector<uint8_t>& bytes = BytesOf(buffer);
    if (size != 0 && bytes.size() < offset + size)
        bytes.resize(offset + size);
    if (writesScribbled && offset < bytes.size())
        std::fill(bytes.begin() + std::ptrdiff_t(offset), bytes.begin() + std::ptrdiff_t(offset + size), 0xA5);
    // An empty write at or beyond the end has no byte to point at and gets null, just as a refused
    // one does.
    return offset < bytes.size() ? bytes.data() + offset : nullptr;
}

void RecordingGfxDevice::EndBufferWrite(GfxBuffer*, size_t bytesWritten)
{
    // There is nothing to copy, because the writer wrote straight into the buffer's own bytes.
    Record("EndBufferWrite bytes=%zu", bytesWritten);
}

void RecordingGfxDevice::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    Record("DeleteBuffer");
    // The base class is told while the object still exists. A null buffer returns above and leaves
    // no log line.
    OnDeleteBuffer(buffer);
    delete buffer;
}

void RecordingGfxDevice::SetBufferName(GfxBuffer* buffer, const char* name)
{
    // A null buffer is marked in the line: the name "Quad" then gives "SetBufferName (null) Quad".
    Record("SetBufferName %s%s", buffer != nullptr ? "" : "(null) ", name != nullptr ? name : "");
}

VertexDeclaration* RecordingGfxDevice::GetVertexDeclaration(const VertexChannelsLayout& layout)
{
    // Equal layouts get the same pointer, so callers can compare declarations by address. The
    // comparison is bytewise and takes in any padding of the layout. The device owns the
    // declarations and deletes them in its destructor, so callers must not.
    for (VertexDeclaration* declaration : declarations)
        if (memcmp(&declaration->layout, &layout, sizeof(layout)) == 0)
            return declaration;
    VertexDeclaration* declaration = new VertexDeclaration();
    declaration->layout = layout;
    declarations.push_back(declaration);
    return declaration;
}

void RecordingGfxDevice::DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration*,
                                     const ChannelAssigns& channels)
{
    RecordedDraw draw;
    std::string line = "DrawBuffers streams=" + std::to_string(streamCount) +
                       " indexed=" + std::to_string(indexBuffer != nullptr ? 1 : 0);
    // One past the highest vertex the ranges reach. An indexed range with baseVertex 10,
    // firstVertex 0 and vertexCount 4 ends at 14; without an index buffer baseVertex is ignored
    // and the same range ends at 4.
    uint32_t vertexEnd = 0;
    for (int i = 0; i < rangeCount; ++i)
    {
        draw.ranges.push_back(ranges[i]);
        line += " [topology=" + std::to_string(ranges[i].topology) + " first=" + std::to_string(ranges[i].firstIndex) +
                " indices=" + std::to_string(ranges[i].indexCount) +
                " vertices=" + std::to_string(ranges[i].vertexCount) + "]";
        // Indexed draws read their vertices from baseVertex on.
        const uint32_t base = indexBuffer != nullptr ? ranges[i].baseVertex : 0;
        const uint32_t end = base + ranges[i].firstVertex + ranges[i].vertexCount;
        if (end > vertexEnd)
            vertexEnd = end;
    }
    if (streamCount > 0 && streams[0].buffer != nullptr)
    {
        // Only stream 0 is copied, from the start of the buffer, so vertex numbers keep their
        // meaning in the copy. With stride 16 and an end of 14 that is 224 bytes, or fewer if the
        // buffer is shorter.
        const std::vector<uint8_t>& bytes = BytesOf(streams[0].buffer);
        const size_t wanted = static_cast<size_t>(streams[0].stride) * vertexEnd;
        draw.vertices.assign(bytes.begin(), bytes.begin() + std::min(wanted, bytes.size()));
        draw.stride = streams[0].stride;
    }
    if (indexBuffer != nullptr)
    {
        // The whole index buffer is copied as 16-bit indices, not just the part the ranges use, so
        // firstIndex still applies to the copy. An odd last byte is dropped.
        const std::vector<uint8_t>& bytes = BytesOf(indexBuffer);
        draw.indices.resize(bytes.size() / 2);
        memcpy(draw.indices.data(), bytes.data(), draw.indices.size() * 2);
    }
    draw.channels = channels;
    draw.view = GetViewMatrix();
    draw.world = GetWorldMatrix();
    calls.push_back(line);
    draws.push_back(std::move(draw));
}

void RecordingGfxDevice::ReleaseSharedMeshData(ThreadSharedObject* object)
{
    Record("ReleaseSharedMeshData");
    NullGfxDevice::ReleaseSharedMeshData(object);
}

void RecordingGfxDevice::SetRenderTargets(const RenderSurfaceSetup& setup)
{
    NullGfxDevice::SetRenderTargets(setup);
    Record("SetRenderTargets colors=%d", setup.colorCount);
}

bool RecordingGfxDevice::CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int format)
{
    // The attempt is logged whether or not failColorSurfaces makes it fail.
    Record("CreateColorRenderSurfacePlatform %dx%d format=%d", surface->width, surface->height, format);
    return !failColorSurfaces;
}

bool RecordingGfxDevice::CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int depthFormat)
{
    Record("CreateDepthRenderSurfacePlatform %dx%d format=%d", surface->width, surface->height, depthFormat);
    return !failDepthSurfaces;
}

void RecordingGfxDevice::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    Record("DestroyRenderSurfacePlatform %dx%d", surface->width, surface->height);
}

void RecordingGfxDevice::UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t size, int width,
                                         int height, int format, int mipCount, uint32_t uploadFlags, int colorSpace)
{
    Record("UploadTexture2D id=%d dimension=%d size=%zu %dx%d format=%d mips=%d flags=%u space=%d", texture, dimension,
           size, width, height, format, mipCount, uploadFlags, colorSpace);
    // The bytes are copied, so the caller may free its data afterwards. Null data gives an empty
    // entry, while the log line still shows the size passed in.
    uploads.push_back(Upload{texture, dimension, std::vector<uint8_t>(data, data + (data != nullptr ? size : 0))});
}

void RecordingGfxDevice::UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, size_t faceDataSize,
                                           int width, int format, int mipCount, uint32_t uploadFlags, int colorSpace)
{
    Record("UploadTextureCube id=%d size=%zu face=%zu width=%d format=%d mips=%d flags=%u space=%d", texture, size,
           faceDataSize, width, format, mipCount, uploadFlags, colorSpace);
    // This call has no dimension parameter, so the entry gets a fixed one. The faces stay together
    // in one block, in the order they were passed.
    uploads.push_back(Upload{texture, 4, std::vector<uint8_t>(data, data + (data != nullptr ? size : 0))});
}

void RecordingGfxDevice::DeleteTexture(TextureID texture)
{
    Record("DeleteTexture id=%d", texture);
}

void RecordingGfxDevice::SetTextureName(TextureID texture, const char* name)
{
    Record("SetTextureName id=%d %s", texture, name);
}

void RecordingGfxDevice::BeginFrame()
{
    NullGfxDevice::BeginFrame();
    Record("BeginFrame");
}

void RecordingGfxDevice::EndFrame()
{
    NullGfxDevice::EndFrame();
    Record("EndFrame");
}

void RecordingGfxDevice::PresentToScreen()
{
    Record("PresentToScreen");
}

void RecordingGfxDevice::BeforePluginEvent()
{
    // Logged before the base class runs, so calls it makes back into recording methods come after
    // this line. BeginFrame and EndFrame log after the base class instead.
    Record("BeforePluginEvent");
    NullGfxDevice::BeforePluginEvent();
}

void RecordingGfxDevice::AfterPluginEvent()
{
    Record("AfterPluginEvent");
    NullGfxDevice::AfterPluginEvent();
}

void RecordingGfxDevice::DrawNullGeometry(int topology, int vertexCount, int instanceCount)
{
    Record("DrawNullGeometry topology=%d vertices=%d instances=%d", topology, vertexCount, instanceCount);
}

void RecordingGfxDevice::DrawNullGeometryIndirect(int topology, ComputeBufferID buffer, uint32_t argumentOffset)
{
    Record("DrawNullGeometryIndirect topology=%d buffer=%d offset=%u", topology, buffer, argumentOffset);
}

void RecordingGfxDevice::CreateComputeConstantBuffers(int count, const uint32_t* sizes, void** buffers)
{
    std::string line = "CreateComputeConstantBuffers";
    for (int i = 0; i < count; ++i)
    {
        // The counter is raised before use, so a handle is never null. No memory stands behind it,
        // and it must not be dereferenced. Two first buffers of 16 and 32 bytes are logged as "
        // 1:16 2:32".
        buffers[i] = reinterpret_cast<void*>(++lastConstantBuffer);
        line += " " + std::to_string(lastConstantBuffer) + ":" + std::to_string(sizes[i]);
    }
    // Passed as an argument and not as the format, so the text is logged as it stands.
    Record("%s", line.c_str());
}

void RecordingGfxDevice::DestroyComputeConstantBuffers(int count, void** buffers)
{
    std::string line = "DestroyComputeConstantBuffers";
    for (int i = 0; i < count; ++i)
        line += " " + std::to_string(reinterpret_cast<uintptr_t>(buffers[i]));
    Record("%s", line.c_str());
}

void RecordingGfxDevice::UpdateComputeConstantBuffers(int count, void** buffers, uint32_t dirtyMask,
                                                      const uint8_t* data, const uint32_t* sizes,
                                                      const uint32_t* offsets, const int* bindings)
{
    // Buffers 1 and 2 bound at 0 and 3, with dirtyMask 2 and the bytes 5 and 6 for the second,
    // give " 1@0 2@3[5,6]". The line shows the old number; the caller's array then holds the new
    // one.
    std::string line = "UpdateComputeConstantBuffers";
    for (int i = 0; i < count; ++i)
    {
        line += " " + std::to_string(reinterpret_cast<uintptr_t>(buffers[i])) + "@" + std::to_string(bindings[i]);
        // One bit for each buffer in a 32-bit mask, so count must not exceed 32. A clean buffer is
        // listed without bytes and keeps its number.
        if ((dirtyMask & (1u << i)) == 0)
            continue;
        line += "[";
        for (uint32_t b = 0; b < sizes[i]; ++b)
            line += (b != 0 ? "," : "") + std::to_string(data[offsets[i] + b]);
        line += "]";
        buffers[i] = reinterpret_cast<void*>(++lastConstantBuffer);
    }
    Record("%s", line.c_str());
}

void RecordingGfxDevice::UpdateComputeResources(const ComputeDispatchResources& resources)
{
    // Textures read texture/dimension/unit/sampler kind, inputs buffer@binding#counter, and
    // outputs buffer/texture@binding#counter. The three headings are written even when their lists
    // are empty, so the line keeps its shape.
    std::string line = "UpdateComputeResources textures";
    for (int i = 0; i < resources.textureCount; ++i)
        line += " " + std::to_string(resources.textures[i]) + "/" + std::to_string(resources.textureDimensions[i]) +
                "/" + std::to_string(resources.textureUnits[i]) + "/" + std::to_string(resources.samplerKinds[i]);
    line += " inputs";
    for (int i = 0; i < resources.inputBufferCount; ++i)
        line += " " + std::to_string(resources.inputBuffers[i]) + "@" + std::to_string(resources.inputBindings[i]) +
                "#" + std::to_string(resources.inputCounters[i]);
    line += " outputs";
    for (int i = 0; i < resources.outputCount; ++i)
        line += " " + std::to_string(resources.outputBuffers[i]) + "/" + std::to_string(resources.outputTextures[i]) +
                "@" + std::to_string(resources.outputBindings[i]) + "#" + std::to_string(resources.outputCounters[i]);
    Record("%s", line.c_str());
}

DynamicVBO* RecordingGfxDevice::CreateDynamicVBO()
{
    // The new object refers to this device and writes into its log and draws, so it must be gone
    // before the device is.
    return KOVEX_NEW(RecordingDynamicVBO, MemLabel::GfxDevice)(*this);
}
