// Buffers, vertex declarations, draws and textures of the OpenGL ES device.
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/BuffersGLES.h"
#include "Runtime/GfxDevice/opengles/DecompressedLevelsGLES.h"
#include "Runtime/GfxDevice/opengles/GpuProgramsGLES.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Base/BuiltinShaderParams.h"
#include "Runtime/Textures/Formats/TextureDecompression.h"
#include "Runtime/Textures/Formats/TextureFormat.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

// The kind tag alone decides the cast: whatever is not a vertex buffer is taken for an index
// buffer. The returned storage lives inside the buffer object and goes away with it.
DrawBufferStorageGLES* StorageOf(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return nullptr;
    if (buffer->kind == kGfxBufferVertex)
        return &static_cast<DeviceVertexBufferGLES*>(buffer)->storage;
    return &static_cast<DeviceIndexBufferGLES*>(buffer)->storage;
}

// Usage of the buffer pool's table for an update mode (0 static, 1 dynamic,
// 2 streamed) of each kind.
GLenum UsageHintGLES(const GfxBuffer& buffer, int mode)
{
    // Index buffers use the second group of the table. A streamed index buffer gets entry 6, and a
    // mode beyond 2 counts as 2.
    const int base = buffer.kind == kGfxBufferVertex ? 0 : 4;
    return BufferUsageHintGLES(base + std::clamp(mode, 0, 2));
}

// The layer's number for the buffer's target. Create, refill and partial update all take it from
// here so that a buffer keeps one target for life.
int TargetOf(const GfxBuffer& buffer)
{
    return buffer.kind == kGfxBufferVertex ? 1 : 0;
}

// Used for the statistics alone, not for what is drawn. Leftover vertices that complete no
// primitive are not counted.
int PrimitiveCountGLES(int topology, uint32_t count)
{
    switch (topology)
    {
    case kPrimitiveTriangles:
        return static_cast<int>(count / 3);
    case kPrimitiveTriangleStrip:
        return count > 2 ? static_cast<int>(count - 2) : 0;
    case kPrimitiveQuads:
        // A quad counts as two triangles. Dividing first drops a partial quad, so 10 vertices give
        // 4.
        return static_cast<int>(count / 4 * 2);
    case kPrimitiveLines:
        return static_cast<int>(count / 2);
    case kPrimitiveLineStrip:
        return count > 1 ? static_cast<int>(count - 1) : 0;
    default:
        return static_cast<int>(count);
    }
}

// Channels per pixel of a GL client format. Formats not listed count as four, so a new format with
// fewer channels needs a case here or its levels are sized too large.
int ComponentsOfGLES(GLenum format)
{
    switch (format)
    {
    case GL_RED:
    case GL_ALPHA:
    case GL_LUMINANCE:
    case GL_RED_INTEGER:
    case GL_DEPTH_COMPONENT:
        return 1;
    case GL_RG:
    case GL_RG_INTEGER:
    case GL_LUMINANCE_ALPHA:
        return 2;
    case GL_RGB:
    case GL_RGB_INTEGER:
        return 3;
    default:
        return 4;
    }
}

} // namespace

// Bytes of one mip level of a row; 0 when the row's size is not known.
size_t LevelSizeGLES(int row, const FormatRowGLES& r, int width, int height)
{
    // Clamped to 1, so callers can pass a width or height shifted down to 0 for the small end of a
    // mip chain.
    const size_t w = static_cast<size_t>(std::max(width, 1)), h = static_cast<size_t>(std::max(height, 1));
    if (r.flags & kGLFormatCompressed)
    {
        // These rows store 2 or 4 bits per pixel with a smallest stored size of 16x8 or 8x8. A 4x4
        // level therefore still takes 32 bytes: 16 * 8 * 2 / 8 in one case, 8 * 8 * 4 / 8 in the
        // other.
        if (row >= 39 && row <= 46)
        {
            const bool twoBits = row <= 40 || row == 43 || row == 44;
            return (twoBits ? std::max<size_t>(w, 16) : std::max<size_t>(w, 8)) * std::max<size_t>(h, 8) *
                   (twoBits ? 2 : 4) / 8;
        }
        size_t block = 4;
        // Two neighbouring rows share a block size. Row 66 gives index 2, a 6x6 block, so a 10x10
        // level needs 2 by 2 blocks of 16 bytes, 64 in all.
        if (row >= 61 && row <= 72)
        {
            static const size_t kASTC[] = {4, 5, 6, 8, 10, 12};
            block = kASTC[(row - 61) / 2];
        }
        // Separates 8-byte blocks from 16-byte ones. Partial blocks are rounded up: a 5x5 level
        // with 4x4 blocks of 8 bytes takes 32 bytes. The numbers follow the order of the format
        // table, so the two must change together.
        const bool eight = (row >= 33 && row <= 34) || row == 47 || (row >= 49 && row <= 54) || row == 57 || row == 58;
        return ((w + block - 1) / block) * ((h + block - 1) / block) * (eight ? 8 : 16);
    }
    size_t pixel;
    // Packed types hold the whole pixel in one value, so their size does not depend on the number
    // of components; the other types multiply the two.
    switch (r.type)
    {
    case GL_UNSIGNED_SHORT_5_6_5:
    case GL_UNSIGNED_SHORT_4_4_4_4:
    case GL_UNSIGNED_SHORT_5_5_5_1:
        pixel = 2;
        break;
    case GL_UNSIGNED_INT_2_10_10_10_REV:
    case GL_UNSIGNED_INT_24_8:
        pixel = 4;
        break;
    case GL_UNSIGNED_SHORT:
    case GL_HALF_FLOAT:
    case GL_HALF_FLOAT_OES:
        pixel = 2 * static_cast<size_t>(ComponentsOfGLES(r.format));
        break;
    case GL_FLOAT:
    case GL_INT:
    case GL_UNSIGNED_INT:
        pixel = 4 * static_cast<size_t>(ComponentsOfGLES(r.format));
        break;
    default:
        pixel = static_cast<size_t>(ComponentsOfGLES(r.format));
        break;
    }
    // Rows are taken as tightly packed, with no padding at their ends.
    return w * h * pixel;
}

// Returns 0 for a null buffer and for one without GL storage yet. The const_cast merely lets
// StorageOf be shared; nothing is written through it.
GLuint DrawBufferNameGLES(const GfxBuffer* buffer)
{
    DrawBufferStorageGLES* storage = StorageOf(const_cast<GfxBuffer*>(buffer));
    return storage != nullptr ? storage->name : 0;
}

// ---- buffers ----

IndexBuffer* GfxDeviceGLES::CreateIndexBuffer()
{
    // Just the object is made here; its GL storage comes with UpdateBuffer. The memory label must
    // match the one DeleteBuffer frees it with.
    auto* buffer = KOVEX_NEW(DeviceIndexBufferGLES, MemLabel::GfxDevice)();
    OnCreateBuffer(buffer);
    return buffer;
}

VertexBuffer* GfxDeviceGLES::CreateVertexBuffer()
{
    auto* buffer = KOVEX_NEW(DeviceVertexBufferGLES, MemLabel::GfxDevice)();
    OnCreateBuffer(buffer);
    return buffer;
}

// Replaces the whole content of the buffer, and its size with it. Writing a part of an existing
// buffer goes through BeginBufferWrite and EndBufferWrite instead.
void GfxDeviceGLES::UpdateBuffer(GfxBuffer* buffer, int usageMode, int, size_t size, const void* data, uint32_t)
{
    DrawBufferStorageGLES* storage = StorageOf(buffer);
    if (storage == nullptr)
        return;
    buffer->usageMode = usageMode;
    buffer->size = size;
    const GLenum hint = UsageHintGLES(*buffer, usageMode);
    // The first update creates the GL buffer, and later ones keep its name, so vertex inputs
    // remembered by name still refer to the same buffer.
    if (storage->name == 0)
    {
        storage->name = m_Layer.CreateBuffer(TargetOf(*buffer), static_cast<GLsizeiptr>(size), data, hint);
    }
    else
    {
        // Fresh storage rather than waiting for draws that still read the old.
        m_Layer.BufferData(storage->name, TargetOf(*buffer), static_cast<GLsizeiptr>(size), data, hint);
    }
    // BeginBufferWrite checks its ranges against this capacity, so it must follow each change of
    // the GL storage.
    storage->capacity = size;
    if (buffer->kind == kGfxBufferVertex)
    {
        ++stats.counters.vertexBufferUpdates;
        stats.counters.vertexBufferUpdateBytes += static_cast<uint32_t>(size);
    }
    else
    {
        ++stats.counters.indexBufferUpdates;
        stats.counters.indexBufferUpdateBytes += static_cast<uint32_t>(size);
    }
}

// Hands out a block of CPU memory, not mapped GL memory. Nothing reaches the buffer until
// EndBufferWrite, which sends the block to the offset remembered here, so one write at a time can
// be open on a buffer.
void* GfxDeviceGLES::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    DrawBufferStorageGLES* storage = StorageOf(buffer);
    // Offset and size both 0 map the whole buffer (the immediate-mode batch
    // asks so); an empty staging block would hand out no memory at all.
    if (storage != nullptr && offset == 0 && size == 0)
        size = storage->capacity;
    // Checked without adding, so that a huge size cannot wrap past the end.
    if (storage == nullptr || storage->name == 0 || offset > storage->capacity || size > storage->capacity - offset)
        return nullptr;
    // The block is handed out as it is, as a mapped GL range would be: the
    // writer fills what it uploads, so zeroing it every frame is wasted.
    if (storage->stagingCapacity < size)
    {
        // The block grows and is never shrunk, so repeated writes of similar size reuse it.
        // Replacing it frees the old one, and pointers from earlier writes with it.
        storage->staging.reset(new uint8_t[size]);
        storage->stagingCapacity = size;
    }
    // Holds the size asked for now, which may be smaller than the block. EndBufferWrite uses it as
    // its upper limit.
    storage->stagingSize = size;
    storage->writeOffset = offset;
    return storage->staging.get();
}

// Uploads the front part of the staging block that the writer reports as filled. With 256 bytes
// asked for and 100 written, 100 are sent.
void GfxDeviceGLES::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    DrawBufferStorageGLES* storage = StorageOf(buffer);
    if (storage == nullptr || storage->name == 0)
        return;
    const size_t bytes = std::min(bytesWritten, storage->stagingSize);
    if (bytes > 0)
        m_Layer.BufferSubData(storage->name, TargetOf(*buffer), static_cast<GLintptr>(storage->writeOffset),
                              static_cast<GLsizeiptr>(bytes), storage->staging.get());
    // Closes the write: a second call without a new BeginBufferWrite finds a limit of 0 and
    // uploads nothing.
    storage->stagingSize = 0;
}

void GfxDeviceGLES::DeleteBuffer(GfxBuffer* buffer)
{
    DrawBufferStorageGLES* storage = StorageOf(buffer);
    if (storage == nullptr)
        return;
    // The GL buffer goes first, because its name is stored in the object that is freed last.
    if (IsGLName(storage->name))
        m_Layer.DeleteBuffer(storage->name);
    OnDeleteBuffer(buffer);
    KOVEX_DELETE(buffer, MemLabel::GfxDevice);
}

// Layouts with equal bytes share one declaration. The map owns it and callers get a plain pointer
// they must not delete; the declaration has its own allocation, so the pointer does not depend on
// where the map keeps its entries.
VertexDeclaration* GfxDeviceGLES::GetVertexDeclaration(const VertexChannelsLayout& layout)
{
    std::unique_ptr<VertexDeclaration>& declaration = m_Declarations[ByteKeyGLES<VertexChannelsLayout>(layout)];
    if (declaration == nullptr)
    {
        declaration = std::make_unique<VertexDeclaration>();
        declaration->layout = layout;
    }
    return declaration.get();
}

// ---- draws ----

void GfxDeviceGLES::DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                                const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                                const ChannelAssigns& channels)
{
    // Without a declaration there is no layout to set up attributes from, so nothing is drawn and
    // no statistics change.
    if (declaration == nullptr || ranges == nullptr || rangeCount <= 0)
        return;
    // Runs once for the whole call and before the loop, so the ranges share the state it prepares
    // and differ in their vertex inputs and draw parameters.
    BeforeDrawCall();
    ++stats.counters.drawBuffersCalls;
    const GLuint indices = DrawBufferNameGLES(indexBuffer);
    for (int i = 0; i < rangeCount; ++i)
    {
        const DrawBuffersRange& range = ranges[i];
        // GL refuses such a draw; it is sent all the same, so the report is
        // the one trace of it.
        if (m_ActiveProgram != nullptr && m_ActiveProgram->HasGeometry() &&
            m_ActiveProgram->GeometryInputTopology() != range.topology)
            ReportDebugMessageOnce(
                "The given primitive topology does not match with the topology expected by the geometry shader", 512,
                0);
        // Each range reads its vertices from its own base vertex: the
        // attribute arrays start there, which every GL level can do.
        const uint32_t first = indexBuffer != nullptr ? range.baseVertex : 0;
        // The last argument is the end of the range counted from the base vertex, not its length:
        // a range starting at vertex 100 with 50 vertices needs 150.
        SetupVertexInputs(channels, declaration->layout, streams, streamCount, first,
                          range.firstVertex + range.vertexCount);
        int primitives;
        if (indexBuffer != nullptr && IsGLName(indices))
        {
            m_Layer.BindElementBuffer(indices);
            // Index buffers hold 16-bit indices, and GL wants a byte offset, so firstIndex 6
            // becomes 12. The base vertex is already in the attribute arrays and is not passed
            // again.
            m_Layer.DrawElements(range.topology, static_cast<std::uintptr_t>(range.firstIndex) * 2,
                                 static_cast<GLsizei>(range.indexCount), 0, 1);
            primitives = PrimitiveCountGLES(range.topology, range.indexCount);
        }
        else
        {
            // Without an index buffer the arrays were set up from vertex 0, so the start of the
            // range is given to the draw itself.
            m_Layer.DrawArrays(range.topology, static_cast<GLint>(range.firstVertex),
                               static_cast<GLsizei>(range.vertexCount), 1);
            primitives = PrimitiveCountGLES(range.topology, range.vertexCount);
        }
        AddDrawCallStats(primitives, static_cast<int>(range.vertexCount), 1);
    }
}

// Sets up the attribute arrays unless they already match the last ones set. A match needs the same
// channels, layout, stream names, strides and first vertex, a valid layer cache, and an unchanged
// attribute generation, which shows that nothing else has touched the arrays since.
void GfxDeviceGLES::SetupVertexInputs(const ChannelAssigns& channels, const VertexChannelsLayout& layout,
                                      const VertexStreamSource* streams, int streamCount, uint32_t firstVertex,
                                      uint32_t vertexCount)
{
    VertexInputsGLES& last = m_LastVertexInputs;
    // Only inputs that were comparable are remembered, so the same layout
    // and stream count are comparable again.
    if (last.streamCount == streamCount && last.firstVertex == firstVertex && m_Layer.IsCacheValid() &&
        last.generation == m_Layer.AttributeGeneration() &&
        std::memcmp(&last.channels, &channels, sizeof(channels)) == 0 &&
        std::memcmp(&last.layout, &layout, sizeof(layout)) == 0)
    {
        bool same = true;
        // Compares GL names instead of buffer pointers, since the attribute arrays refer to the GL
        // buffer.
        for (int i = 0; i < streamCount; ++i)
            same &= last.names[i] == DrawBufferNameGLES(streams[i].buffer) && last.strides[i] == streams[i].stride;
        if (same)
            return;
    }
    SetupVertexAttributesGLES(*this, m_Layer, channels, layout, streams, firstVertex, streamCount, vertexCount);
    // Inputs that read the default buffer are not remembered: it follows the
    // vertex count and may be made again.
    bool comparable = streamCount >= 0 && streamCount <= VertexInputsGLES::kStreams;
    // A channel with a dimension of 0 is unused and does not count. With two streams, a used
    // channel that names stream 2 has no source among them and makes the inputs not comparable.
    for (const ChannelInfo& info : layout.channels)
        if (info.dimension != 0 && info.stream >= streamCount)
            comparable = false;
    // A count of -1 matches no real stream count, so the next call sets the arrays up again.
    last.streamCount = comparable ? streamCount : -1;
    if (!comparable)
        return;
    last.channels = channels;
    last.layout = layout;
    for (int i = 0; i < streamCount; ++i)
    {
        last.names[i] = DrawBufferNameGLES(streams[i].buffer);
        last.strides[i] = streams[i].stride;
    }
    last.firstVertex = firstVertex;
    // Read after the setup, so that changes the setup itself made to the attributes do not look
    // like someone else's on the next call.
    last.generation = m_Layer.AttributeGeneration();
}

// Draws without vertex buffers. The attributes are all disabled first, so that arrays left from an
// earlier draw are not read for these vertices.
void GfxDeviceGLES::DrawNullGeometry(int topology, int vertexCount, int instanceCount)
{
    BeforeDrawCall();
    m_Layer.DisableVertexAttributes(~0u);
    m_Layer.DrawArrays(topology, 0, vertexCount, instanceCount);
    // Primitives are counted over all instances: 6 vertices as triangles in 10 instances give 20.
    // An instance count below 1 counts as one.
    AddDrawCallStats(PrimitiveCountGLES(topology, static_cast<uint32_t>(vertexCount)) * std::max(instanceCount, 1),
                     vertexCount, 1);
}

// ---- constant buffers ----

void GfxDeviceGLES::WriteConstantBuffer(int nameID, size_t offset, const void* data, size_t size)
{
    // A name with no constant buffer is ignored; writing never creates one.
    auto found = m_ConstantBuffers.find(nameID);
    if (found == m_ConstantBuffers.end())
        return;
    std::vector<uint8_t>& bytes = found->second.data;
    // The write must fit as a whole, or none of it is applied. Subtracting after the first test
    // avoids a sum that could wrap.
    if (offset > bytes.size() || size > bytes.size() - offset)
        return;
    // Unchanged bytes leave the dirty flag alone, so setting the same value again does not mark
    // the buffer as changed.
    if (std::memcmp(&bytes[offset], data, size) == 0)
        return;
    std::memcpy(&bytes[offset], data, size);
    found->second.dirty = true;
}

// ---- textures ----

TextureGLES& GfxDeviceGLES::TextureRecord(TextureID texture)
{
    // Creates an empty record when the ID has none. Code that must not add one uses FindTexture.
    return m_Textures[texture];
}

// Drops the bookkeeping without deleting the GL texture. DeleteTexture is the call that releases
// both.
void GfxDeviceGLES::ForgetTextureRecord(TextureID texture)
{
    if (m_Textures.erase(texture) != 0)
        TextureIdMapUnregister(texture);
}

const TextureGLES* GfxDeviceGLES::FindTexture(TextureID texture) const
{
    auto found = m_Textures.find(texture);
    return found != m_Textures.end() ? &found->second : nullptr;
}

// Gives the ID a newly created GL texture and deletes the one it had, unless that was registered
// from outside and so is not the device's to delete. The contents start out undefined, so callers
// upload all levels next.
TextureGLES& GfxDeviceGLES::CreateTextureStorage(TextureID texture, int dimension, int row, int mipCount, int width,
                                                 int height, int depth)
{
    TextureGLES& record = m_Textures[texture];
    if (IsGLName(record.name) && !record.external)
        m_Layer.DeleteTexture(record.name);
    record.external = false;
    record.name = m_Layer.CreateTexture(dimension, row, mipCount, width, height, depth, false);
    record.dimension = dimension;
    record.row = row;
    record.width = width;
    record.height = height;
    record.levels = mipCount;
    // Done after the new name is in place, so the ID map does not keep pointing to the deleted
    // texture.
    TextureIdMapRegister(texture, static_cast<intptr_t>(record.name));
    return record;
}

// Data may pass through here twice: a format that needs decoding or reordering is turned into one
// the device takes, and the method calls itself with the result. The second pass does the checks,
// the storage and the upload.
void GfxDeviceGLES::UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t size, int width,
                                    int height, int format, int mipCount, uint32_t uploadFlags, int colorSpace)
{
    // A compressed format the device lacks is decoded here and sent as RGBA32;
    // the texture code above never converts for the device.
    if (NeedsSoftwareDecodeGLES(format))
    {
        PrintDecompressionWarning(format);
        std::vector<uint8_t> decoded;
        if (!DecompressLevelsGLES(format, width, height, mipCount, data, size, decoded))
        {
            ErrorString("Texture upload: the compressed image data could not be decompressed.");
            return;
        }
        // The flags and color space go along unchanged, so the decoded image follows the same
        // create and sRGB choices as the original would.
        UploadTexture2D(texture, dimension, decoded.data(), decoded.size(), width, height, kTexFormatRGBA32, mipCount,
                        uploadFlags, colorSpace);
        return;
    }
    if (UploadFormatGLES(format) != format && data != nullptr)
    {
        std::vector<uint8_t> converted;
        ConvertUploadPixelsGLES(format, data, size, converted);
        UploadTexture2D(texture, dimension, converted.data(), converted.size(), width, height, UploadFormatGLES(format),
                        mipCount, uploadFlags, colorSpace);
        return;
    }
    const int row = TextureFormatRowGLES(format, colorSpace == 1);
    // Format rows start at 1; zero or less means the table has no row for the format.
    if (row <= 0 || width <= 0 || height <= 0 || data == nullptr)
    {
        ErrorString("Texture upload: unsupported format or empty image.");
        return;
    }
    const FormatRowGLES& r = m_Layer.FormatRow(row);
    if (r.flags & kGLFormatCompressed)
    {
        // A compressed format the context cannot sample is refused: there is
        // no decoder here, and uploading anything else would show garbage.
        GLint count = 0;
        // GL reports the number of formats first, and the list is then read into a vector of that
        // length, since GL writes it without a bound of its own.
        m_Layer.gl.glGetIntegerv(GL_NUM_COMPRESSED_TEXTURE_FORMATS, &count);
        std::vector<GLint> formats(static_cast<size_t>(std::max(count, 0)));
        if (count > 0)
            m_Layer.gl.glGetIntegerv(GL_COMPRESSED_TEXTURE_FORMATS, formats.data());
        if (std::find(formats.begin(), formats.end(), static_cast<GLint>(r.internalFormat)) == formats.end())
        {
            ErrorString("Texture upload: the compressed format is not supported by this device and cannot be "
                        "decompressed.");
            return;
        }
    }
    // The data must hold every level it claims.
    size_t needed = 0;
    const int levels = std::max(mipCount, 1);
    // A 4x4 RGBA32 image with three levels needs 64 + 16 + 4 = 84 bytes. Checking the sum here
    // lets the upload loop below advance without further tests.
    for (int level = 0; level < levels; ++level)
        needed += LevelSizeGLES(row, r, width >> level, height >> level);
    if (needed == 0 || needed > size)
    {
        ErrorString("Texture upload: the image data is smaller than its size and mip levels need.");
        return;
    }
    // Without the create bit (2) storage of the same shape is refilled.
    const int targetDimension = dimension == 0 ? 2 : dimension;
    auto existing = m_Textures.find(texture);
    // The whole shape has to agree, including the format row and the number of levels, because the
    // upload loop writes each level into storage that must already have that size.
    const bool refill = (uploadFlags & 2) == 0 && existing != m_Textures.end() && IsGLName(existing->second.name) &&
                        existing->second.dimension == targetDimension && existing->second.row == row &&
                        existing->second.width == width && existing->second.height == height &&
                        existing->second.levels == levels;
    // Image writes into storage about to be refilled finish first.
    if (refill)
        ImmediateBarrierGLES(kBarrierTextureUpdate, existing->second.writeSerial);
    // CreateTextureStorage runs just when refilling is not possible; it may insert into the map,
    // so the iterator found above is not used afterwards.
    TextureGLES& record =
        refill ? existing->second : CreateTextureStorage(texture, targetDimension, row, levels, width, height);
    m_Layer.BindTexture(record.name, record.dimension);
    size_t offset = 0;
    for (int level = 0; level < levels; ++level)
    {
        const int w = std::max(width >> level, 1), h = std::max(height >> level, 1);
        const size_t bytes = LevelSizeGLES(row, r, w, h);
        // A face of -1 marks a texture without cube faces. Levels lie one after another in the
        // data, largest first.
        m_Layer.UploadTextureLevel(-1, record.dimension, row, level, w, h, 1, static_cast<GLsizei>(bytes),
                                   data + offset);
        offset += bytes;
    }
    // Mipmap filtering is chosen only when there is a level below the base. This applies to the
    // texture bound above, so the bind has to come first.
    m_Layer.gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, levels > 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
}

// Replaces a rectangle of one level in existing storage. It takes the same decode and reorder
// detours as UploadTexture2D, so the rectangle arrives in the format the texture was stored in.
void GfxDeviceGLES::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t size, int mipLevel, int x,
                                           int y, int width, int height, int format, int colorSpace)
{
    // A compressed format the device lacks was stored as RGBA32: the
    // rectangle's blocks are decoded and sent the same way.
    if (NeedsSoftwareDecodeGLES(format) && data != nullptr)
    {
        std::vector<uint8_t> decoded;
        // The rectangle is decoded as an image of its own with one level. Its position counts
        // pixels, not blocks, and is passed on as it is.
        if (!DecompressLevelsGLES(format, width, height, 1, data, size, decoded))
        {
            ErrorString("Texture upload: the compressed image data could not be decompressed.");
            return;
        }
        UploadTextureSubData2D(texture, decoded.data(), decoded.size(), mipLevel, x, y, width, height, kTexFormatRGBA32,
                               colorSpace);
        return;
    }
    if (UploadFormatGLES(format) != format && data != nullptr)
    {
        std::vector<uint8_t> converted;
        ConvertUploadPixelsGLES(format, data, size, converted);
        UploadTextureSubData2D(texture, converted.data(), converted.size(), mipLevel, x, y, width, height,
                               UploadFormatGLES(format), colorSpace);
        return;
    }
    const TextureGLES* record = FindTexture(texture);
    const int row = TextureFormatRowGLES(format, colorSpace == 1);
    // A texture that has no storage yet is left alone; this method does not create it.
    if (record == nullptr || !IsGLName(record->name) || row <= 0 || data == nullptr)
        return;
    const FormatRowGLES& r = m_Layer.FormatRow(row);
    const size_t bytes = LevelSizeGLES(row, r, width, height);
    if (bytes == 0 || bytes > size || x < 0 || y < 0)
        return;
    // The rectangle lands behind the image writes made before it.
    ImmediateBarrierGLES(kBarrierTextureUpdate, record->writeSerial);
    m_Layer.UploadTextureSubRegion(record->name, 2, row, mipLevel, x, y, 0, width, height, 1,
                                   static_cast<GLsizei>(bytes), data);
}

// The data holds six faces in a row, faceDataSize bytes apart, and a face holds its complete mip
// chain before the next one begins.
void GfxDeviceGLES::UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, size_t faceDataSize,
                                      int width, int format, int mipCount, uint32_t uploadFlags, int colorSpace)
{
    if (NeedsSoftwareDecodeGLES(format))
    {
        PrintDecompressionWarning(format);
        if (data == nullptr || faceDataSize * 6 > size)
            return;
        std::vector<uint8_t> faces, face;
        for (int index = 0; index < 6; ++index)
        {
            // Faces are decoded one by one because the chain restarts at each. They share size and
            // level count, so they decode to equal lengths and the last one's size serves as the
            // new face size.
            if (!DecompressLevelsGLES(format, width, width, mipCount, data + faceDataSize * index, faceDataSize, face))
            {
                ErrorString("Texture upload: the compressed image data could not be decompressed.");
                return;
            }
            faces.insert(faces.end(), face.begin(), face.end());
        }
        UploadTextureCube(texture, faces.data(), faces.size(), face.size(), width, kTexFormatRGBA32, mipCount,
                          uploadFlags, colorSpace);
        return;
    }
    if (UploadFormatGLES(format) != format && data != nullptr)
    {
        std::vector<uint8_t> converted;
        ConvertUploadPixelsGLES(format, data, size, converted);
        // A conversion may change the bytes of a pixel, and so of a face.
        const size_t convertedFace = size > 0 ? faceDataSize * converted.size() / size : 0;
        UploadTextureCube(texture, converted.data(), converted.size(), convertedFace, width, UploadFormatGLES(format),
                          mipCount, uploadFlags, colorSpace);
        return;
    }
    const int row = TextureFormatRowGLES(format, colorSpace == 1);
    if (row <= 0 || data == nullptr || width <= 0 || faceDataSize * 6 > size)
        return;
    const FormatRowGLES& r = m_Layer.FormatRow(row);
    const int levels = std::max(mipCount, 1);
    size_t needed = 0;
    for (int level = 0; level < levels; ++level)
        needed += LevelSizeGLES(row, r, width >> level, width >> level);
    // The chain must fit into the data of one face; checking against the total would let a face
    // read into the next.
    if (needed == 0 || needed > faceDataSize || (r.flags & kGLFormatCompressed))
        return;
    TextureGLES& record = CreateTextureStorage(texture, 4, row, levels, width, width);
    m_Layer.BindTexture(record.name, 4);
    for (int face = 0; face < 6; ++face)
    {
        // Restarts at the face's own block instead of carrying on from the last level, so unused
        // bytes at the end of a face are skipped.
        size_t offset = faceDataSize * static_cast<size_t>(face);
        for (int level = 0; level < levels; ++level)
        {
            const int w = std::max(width >> level, 1);
            const size_t bytes = LevelSizeGLES(row, r, w, w);
            m_Layer.UploadTextureLevel(face, 4, row, level, w, w, 1, static_cast<GLsizei>(bytes), data + offset);
            offset += bytes;
        }
    }
}

// Reorders channels first where needed, as the 2D path does, and otherwise creates new storage on
// each call and fills its levels from the largest down.
void GfxDeviceGLES::UploadTexture3D(TextureID texture, const uint8_t* data, size_t size, int width, int height,
                                    int depth, int format, int mipCount, uint32_t uploadFlags)
{
    if (UploadFormatGLES(format) != format && data != nullptr)
    {
        std::vector<uint8_t> converted;
        ConvertUploadPixelsGLES(format, data, size, converted);
        UploadTexture3D(texture, converted.data(), converted.size(), width, height, depth, UploadFormatGLES(format),
                        mipCount, uploadFlags);
        return;
    }
    const int row = TextureFormatRowGLES(format, false);
    if (row <= 0 || data == nullptr || m_Layer.Level() < 2 || depth <= 0)
        return;
    const FormatRowGLES& r = m_Layer.FormatRow(row);
    // Every level of the chain is sent: storage with levels the data does
    // not fill would leave a mipmapped volume incomplete (sampled black).
    const int levels = std::max(mipCount, 1);
    size_t needed = 0;
    for (int level = 0; level < levels; ++level)
        needed += LevelSizeGLES(row, r, std::max(width >> level, 1), std::max(height >> level, 1)) *
                  static_cast<size_t>(std::max(depth >> level, 1));
    if ((r.flags & kGLFormatCompressed) || needed > size)
        return;
    TextureGLES& record = m_Textures[texture];
    // The previous GL texture is released before its name is overwritten, unless it belongs to
    // someone outside the device.
    if (IsGLName(record.name) && !record.external)
        m_Layer.DeleteTexture(record.name);
    record.external = false;
    record.name = m_Layer.CreateTexture(3, row, levels, width, height, depth, false);
    record.dimension = 3;
    record.row = row;
    record.width = width;
    record.height = height;
    record.levels = levels;
    TextureIdMapRegister(texture, static_cast<intptr_t>(record.name));
    m_Layer.BindTexture(record.name, 3);
    size_t offset = 0;
    for (int level = 0; level < levels; ++level)
    {
        const int w = std::max(width >> level, 1), h = std::max(height >> level, 1), d = std::max(depth >> level, 1);
        m_Layer.UploadTextureLevel(-1, 3, row, level, w, h, d, 0, data + offset);
        // Moves on by the size of one slice times the slices of this level, the same sum the check
        // above was made with.
        offset += LevelSizeGLES(row, r, w, h) * static_cast<size_t>(d);
    }
}

// Releases the GL texture if the device owns it, then the ID's entry in the map, then the record.
// An unknown ID stops after the sparse bookkeeping.
void GfxDeviceGLES::DeleteTexture(TextureID texture)
{
    ForgetSparseTexture(texture);
    auto found = m_Textures.find(texture);
    if (found == m_Textures.end())
        return;
    if (IsGLName(found->second.name) && !found->second.external)
        m_Layer.DeleteTexture(found->second.name);
    TextureIdMapUnregister(texture);
    m_Textures.erase(found);
}

void GfxDeviceGLES::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, int dimension)
{
    // Draws bind the ID's record, so an outside texture gets one too.
    TextureGLES& record = m_Textures[texture];
    // The ID may have had a texture of the device's own, which nothing would refer to once the
    // record is replaced.
    if (IsGLName(record.name) && !record.external)
        m_Layer.DeleteTexture(record.name);
    // Starts from an empty record, so that the size, format row and level count of the old texture
    // are not taken for those of the new one.
    record = TextureGLES();
    record.name = static_cast<GLuint>(nativeTexture);
    record.dimension = dimension == 0 ? 2 : dimension;
    // Marks the name as borrowed: uploads and DeleteTexture then leave the GL texture itself to
    // its owner.
    record.external = true;
    GfxDevice::RegisterNativeTexture(texture, nativeTexture, dimension);
}

// Erases the record only while it still refers to the outside texture. If an upload has since
// given the ID storage of its own, that record stays.
void GfxDeviceGLES::UnregisterNativeTexture(TextureID texture)
{
    auto found = m_Textures.find(texture);
    if (found != m_Textures.end() && found->second.external)
        m_Textures.erase(found);
    GfxDevice::UnregisterNativeTexture(texture);
}

void* GfxDeviceGLES::GetNativeTexturePointer(TextureID texture)
{
    const TextureGLES* record = FindTexture(texture);
    // The pointer is the GL name widened to pointer size and must not be dereferenced. An unknown
    // ID and a name of 0 both come out as null.
    return record != nullptr ? reinterpret_cast<void*>(static_cast<uintptr_t>(record->name)) : nullptr;
}

void GfxDeviceGLES::SetTextures(ShaderType, int count, const TextureBinding* bindings)
{
    for (int i = 0; i < count; ++i)
    {
        const TextureGLES* record = FindTexture(bindings[i].texture);
        // Units outside 0 to 31 are skipped, and the remaining bindings are still applied.
        if (bindings[i].unit < 0 || bindings[i].unit >= 32)
            continue;
        // A texture written by random writes is read behind a fetch barrier.
        if (record != nullptr)
            RequireBarrier(kBarrierTextureFetch, record->writeSerial);
        // A texture the device does not know leaves no earlier one bound for
        // the program to sample. A drawn texture samples with its own
        // settings: a sampler object compute left on the unit comes off.
        SetTextureGLES(bindings[i].unit, record != nullptr ? record->name : 0,
                       record != nullptr ? record->dimension : 2, DeviceTextureUnitsGLES::kNoSampler);
    }
}

void GfxDeviceGLES::SetTextureParams(TextureID texture, int, int filter, int wrap, int anisoLevel, float mipBias,
                                     bool hasMipMap, int)
{
    const TextureGLES* record = FindTexture(texture);
    if (record == nullptr || !IsGLName(record->name))
        return;
    // The sampler state is set by dimension, not by name, so the texture has to be bound first.
    // This replaces whatever unit 0 held.
    m_Layer.BindTextureOnUnit(0, record->name, record->dimension);
    // Trilinear filtering needs mip maps; compare and sRGB-decode modes stay.
    if (filter == 2 && !hasMipMap)
        filter = 1;
    m_Layer.SetSamplerState(record->dimension, filter, wrap, anisoLevel, hasMipMap, -1, mipBias, -1);
}
