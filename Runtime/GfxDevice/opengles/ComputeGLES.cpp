// Compute programs, compute buffers, random-write targets and the memory
// barriers that order GPU writes before the reads that need them.
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/BuffersGLES.h"

#include <cstring>
#include <string>

namespace
{

// Indexed by barrier kind, so the order here must follow the kBarrier constants. m_PendingBarriers
// holds these GL bits, while m_LastBarrier is indexed by the kind itself.
const GLbitfield kBarrierBitsGLES[kBarrierKindCount] = {
    GL_VERTEX_ATTRIB_ARRAY_BARRIER_BIT, GL_ELEMENT_ARRAY_BARRIER_BIT,       GL_UNIFORM_BARRIER_BIT,
    GL_TEXTURE_FETCH_BARRIER_BIT,       GL_SHADER_IMAGE_ACCESS_BARRIER_BIT, GL_COMMAND_BARRIER_BIT,
    GL_PIXEL_BUFFER_BARRIER_BIT,        GL_TEXTURE_UPDATE_BARRIER_BIT,      GL_BUFFER_UPDATE_BARRIER_BIT,
    GL_FRAMEBUFFER_BARRIER_BIT,         GL_TRANSFORM_FEEDBACK_BARRIER_BIT,  GL_ATOMIC_COUNTER_BARRIER_BIT,
    GL_SHADER_STORAGE_BARRIER_BIT};
// The three masks say which pending bits an operation may issue; IssuePendingBarriers ands them
// with m_PendingBarriers. The indirect mask is the draw mask plus 0x40, GL_COMMAND_BARRIER_BIT,
// for arguments read from a buffer.
constexpr uint32_t kDrawBarriersGLES = 0x3C2F;
constexpr uint32_t kDispatchBarriersGLES = 0x382C;
constexpr uint32_t kIndirectDrawBarriersGLES = 0x3C6F;
enum
{
    kConstantBufferUsageGLES = 8,
    kComputeBufferUsageGLES = 9,
    kCounterBufferUsageGLES = 10,
    kCounterBufferBytes = 1024,
    // The generic upload target of the call layer's buffer binds.
    kCopyWriteTargetGLES = 2
};

} // namespace

// Asks for a barrier only if the write is newer than the last barrier of that kind. Say a dispatch
// writes with serial 6. The next reader finds 6 above the last barrier and sets the bit, and
// issuing it records 6. A third operation reading the same data finds 6 > 6 false and adds
// nothing.
void GfxDeviceGLES::RequireBarrier(int kind, uint64_t writeSerial)
{
    if (writeSerial > m_LastBarrier[kind])
        m_PendingBarriers |= kBarrierBitsGLES[kind];
}

// For work that happens right away, such as uploads, mapping and copies, and can't wait for the
// next draw or dispatch. It does nothing if a barrier of this kind already covers the serial.
void GfxDeviceGLES::ImmediateBarrierGLES(int kind, uint64_t serial)
{
    if (!HasComputeShaders() || m_LastBarrier[kind] >= serial)
        return;
    m_Layer.gl.glMemoryBarrier(kBarrierBitsGLES[kind]);
    // The serial moves on after being recorded, so a write stamped with m_Serial from here on
    // counts as newer than this barrier. Clearing the pending bit below avoids issuing the same
    // barrier again.
    m_LastBarrier[kind] = m_Serial++;
    m_PendingBarriers &= ~kBarrierBitsGLES[kind];
}

// Has to run right before the operation, after its resources have been bound and m_AllowedBarriers
// set. Binding collects the bits, this sends them.
void GfxDeviceGLES::IssuePendingBarriers()
{
    // The serial advances with every draw and dispatch, even one that needs
    // no barrier: what it writes carries the serial after this one, so a
    // barrier issued before the next operation covers it and a second read
    // of the same write needs none.
    const uint32_t issued = m_PendingBarriers & m_AllowedBarriers;
    if (issued != 0)
        m_Layer.gl.glMemoryBarrier(issued);
    // Kinds that were held back keep their old serial, so later readers still see their writes as
    // uncovered.
    for (int kind = 0; kind < kBarrierKindCount; ++kind)
        if (issued & kBarrierBitsGLES[kind])
            m_LastBarrier[kind] = m_Serial;
    // Bits the operation cannot observe wait for one that can.
    m_PendingBarriers &= ~issued;
    ++m_Serial;
    // The allowed mask holds for one operation. Dispatches and indirect draws set their own
    // beforehand, and everything else gets the draw mask.
    m_AllowedBarriers = kDrawBarriersGLES;
}

// Returns a heap handle, or null on empty input, a failed compile or a failed link.
// DestroyComputeProgram frees the handle.
void* GfxDeviceGLES::CreateComputeProgram(const uint8_t* source, size_t size)
{
    if (!HasComputeShaders() || source == nullptr || size == 0)
        return nullptr;
    // The source comes with a length and need not end in a zero byte, while the compile call takes
    // a C string; the copy supplies the terminator.
    const std::string text(reinterpret_cast<const char*>(source), size);
    GLuint shader = m_Layer.CompileShader(5, text.c_str());
    if (!m_Layer.CheckShader(shader))
        return nullptr;
    GLuint program = m_Layer.CreateComputeProgram(shader);
    m_Layer.LinkProgram(program);
    // A linked program no longer needs its shader object, so it goes before the link result is
    // looked at and both outcomes share the cleanup.
    m_Layer.DeleteShader(shader);
    if (!m_Layer.CheckProgram(program))
    {
        // No handle for a program that did not link: its user sees the
        // failure instead of dispatching nothing later.
        ErrorString("ERROR: Unable to link compute shader!");
        return nullptr;
    }
    auto* handle = KOVEX_NEW(ComputeProgramGLES, MemLabel::GfxDevice)();
    handle->program = program;
    return handle;
}

// Sets the caller's pointer to null, so a repeated call returns at the first test.
void GfxDeviceGLES::DestroyComputeProgram(void*& program)
{
    if (program == nullptr)
        return;
    auto* handle = static_cast<ComputeProgramGLES*>(program);
    if (IsGLName(handle->program))
        m_Layer.DeleteProgram(handle->program);
    KOVEX_DELETE(handle, MemLabel::GfxDevice);
    program = nullptr;
}

void GfxDeviceGLES::CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags)
{
    // An id that is already in use keeps its existing buffer; the new size and flags are ignored.
    if (!HasComputeShaders() || m_ComputeBuffers.count(id) != 0)
        return;
    // The product can wrap, and dividing back reveals it: with a 64-bit size_t, a count of 2^61 +
    // 1 and a stride of 8 give 8 bytes, and 8 / 8 is not the count. The stride is tested for zero
    // before the division. The upper limit is there because the buffer calls take an int.
    const size_t bytes = count * stride;
    if (bytes == 0 || bytes > 0x7FFFFFFF || stride == 0 || bytes / stride != count)
    {
        ErrorString("ComputeBuffer: the size is empty or too large.");
        return;
    }
    ComputeBufferGLES record;
    record.buffer = BufferPoolGLES::Get().Acquire(static_cast<int>(bytes), kComputeBufferUsageGLES, false);
    // Storage allocated without data has undefined contents, so zeros are uploaded to give the
    // first reader defined values.
    const std::vector<uint8_t> zeros(bytes, 0);
    record.buffer->Allocate(static_cast<int>(bytes), zeros.data());
    record.count = count;
    record.stride = stride;
    record.flags = flags;
    m_ComputeBuffers.emplace(id, record);
}

void GfxDeviceGLES::DestroyComputeBuffer(ComputeBufferID id)
{
    auto found = m_ComputeBuffers.find(id);
    if (found == m_ComputeBuffers.end())
        return;
    // The record holds a pooled buffer by pointer, so it is released before the record that knows
    // it is erased.
    found->second.buffer->Release();
    m_ComputeBuffers.erase(found);
}

void GfxDeviceGLES::SetComputeBufferData(ComputeBufferID id, const void* data, size_t size)
{
    auto found = id != 0 ? m_ComputeBuffers.find(id) : m_ComputeBuffers.end();
    if (found == m_ComputeBuffers.end() || data == nullptr || size == 0 || size > 0x7FFFFFFF)
        return;
    ComputeBufferGLES& record = found->second;
    // A buffer the GPU may still be using, or one that is too small, is swapped for another from
    // the pool instead of waited for.
    if (record.buffer->InFlight() || static_cast<size_t>(record.buffer->Size()) < size)
    {
        record.buffer->Release();
        record.buffer = BufferPoolGLES::Get().Acquire(static_cast<int>(size), kComputeBufferUsageGLES, false);
        record.buffer->Allocate(static_cast<int>(size), nullptr);
    }
    else
    {
        // The buffer is kept, and a shader may have written to it. The barrier orders those writes
        // before the upload, which a fresh buffer doesn't need.
        ImmediateBarrierGLES(kBarrierBufferUpdate, record.writeSerial);
    }
    record.buffer->Upload(0, static_cast<int>(size), data);
    // The upload happens now, so it carries the current serial. Writes by a coming draw or
    // dispatch are stamped m_Serial + 1 instead.
    record.writeSerial = m_Serial;
    RequireBarrier(kBarrierBufferUpdate, record.writeSerial);
}

void GfxDeviceGLES::GetComputeBufferData(ComputeBufferID id, void* destination, size_t size)
{
    auto found = m_ComputeBuffers.find(id);
    if (found == m_ComputeBuffers.end() || destination == nullptr)
        return;
    ComputeBufferGLES& record = found->second;
    // Shader writes have to be made visible before the buffer is mapped, or the copy could return
    // older contents.
    ImmediateBarrierGLES(kBarrierBufferUpdate, record.writeSerial);
    // A request larger than the buffer is cut to its size. The rest of the destination stays as it
    // was, as does all of it when mapping fails.
    const int bytes = static_cast<int>(std::min(size, static_cast<size_t>(record.buffer->Size())));
    const void* mapped = record.buffer->Map(0, bytes, GL_MAP_READ_BIT);
    if (mapped == nullptr)
        return;
    std::memcpy(destination, mapped, static_cast<size_t>(bytes));
    record.buffer->Unmap();
}

// Only records the target; BindRandomWriteTargets does the GL work later. The two wrappers below
// pass 0 for the other kind, so a slot they set holds a texture or a buffer, not both.
void GfxDeviceGLES::SetRandomWriteTarget(int index, TextureID texture, ComputeBufferID buffer)
{
    // The cast turns negative indices into huge values, so one comparison rejects -1 as well as 8.
    if (static_cast<unsigned>(index) > 7)
    {
        WarningString("Random write target index out of bounds");
        return;
    }
    m_HighestRandomWrite = std::max(m_HighestRandomWrite, index);
    m_RandomWriteTextures[index] = texture;
    m_RandomWriteBuffers[index] = buffer;
}

void GfxDeviceGLES::SetRandomWriteTargetTexture(int index, TextureID texture)
{
    SetRandomWriteTarget(index, texture, 0);
}

void GfxDeviceGLES::SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer)
{
    SetRandomWriteTarget(index, 0, buffer);
}

// Clears up to the highest slot used since the last clear. With m_HighestRandomWrite at -1, the
// loops here and in BindRandomWriteTargets run zero times.
void GfxDeviceGLES::ClearRandomWriteTargets()
{
    for (int i = 0; i <= m_HighestRandomWrite; ++i)
        m_RandomWriteTextures[i] = m_RandomWriteBuffers[i] = 0;
    m_HighestRandomWrite = -1;
}

// Binds a compute buffer as shader storage, collects the barriers it needs and, if the packed
// counter is in range, binds its atomic counter too. An unknown id or 0 leaves the binding
// untouched.
void GfxDeviceGLES::BindComputeBufferGLES(ComputeBufferID id, GLuint binding, uint64_t counter, bool resetCounter,
                                          bool markUsed, bool written)
{
    auto found = id != 0 ? m_ComputeBuffers.find(id) : m_ComputeBuffers.end();
    if (found == m_ComputeBuffers.end())
        return;
    ComputeBufferGLES& record = found->second;
    m_Layer.BindShaderStorageBuffer(static_cast<int>(binding), record.buffer->Name());
    if (markUsed)
        record.buffer->MarkUsed();
    // These checks have to see the previous write, so they come before the new stamp below.
    RequireBarrier(kBarrierShaderStorage, record.writeSerial);
    // The command bit isn't in the plain draw or dispatch masks, so it stays pending until an
    // indirect draw lets it through.
    if (record.flags & 0x100)
        RequireBarrier(kBarrierCommand, record.writeSerial);
    if (written)
    {
        // IssuePendingBarriers raises the serial before the operation runs, so the coming write
        // belongs to the next number. Stamped with m_Serial itself, it would look covered by the
        // barrier issued ahead of it.
        record.writeSerial = m_Serial + 1;
        record.buffer->MarkWritten();
    }
    // The low half is the slot and the high half the byte offset: 0x0000001000000002 is slot 2,
    // offset 16. The last valid offset is 1020, which leaves room for the four bytes of a counter.
    const int32_t slot = static_cast<int32_t>(counter & 0xFFFFFFFFu);
    const int32_t offset = static_cast<int32_t>(counter >> 32);
    // Eight counter slots of 1024 bytes: a counter outside them binds none.
    if (slot < 0 || offset < 0 || slot >= 8 || offset > kCounterBufferBytes - 4)
        return;
    // Remembered so that CopyComputeBufferCount can find the counter later.
    record.counterSlot = slot;
    record.counterOffset = offset;
    // A reference to the array entry, so the buffer made on first use stays in m_CounterBuffers.
    // Compute buffers with the same slot share it at different offsets.
    DataBufferGLES*& counters = m_CounterBuffers[slot];
    if (counters == nullptr)
    {
        counters = BufferPoolGLES::Get().Acquire(kCounterBufferBytes, kCounterBufferUsageGLES, false);
        const std::vector<uint8_t> zeros(kCounterBufferBytes, 0);
        counters->Allocate(kCounterBufferBytes, zeros.data());
    }
    // Clears just this counter's four bytes, since other counters may live in the same slot.
    if (resetCounter)
        m_Layer.ClearBufferRange(counters->Name(), kCopyWriteTargetGLES, offset, 4);
    m_Layer.BindAtomicCounterBuffer(slot, counters->Name());
}

void GfxDeviceGLES::BindImageGLES(TextureID texture, GLuint unit)
{
    auto found = m_Textures.find(texture);
    // A missing texture yields -1 and fails the first test, so the later use of found->second is
    // reached only for an entry that exists.
    const int format = found != m_Textures.end() ? found->second.renderTextureFormat : -1;
    if (format < 0 || format >= kRenderTextureFormatCount || !GetGraphicsCaps().computeRenderTextureFormats[format] ||
        !IsGLName(found->second.name))
    {
        WarningString("Bad render texture format for random writes: Not supported as GL image unit format.");
        return;
    }
    TextureGLES& record = found->second;
    // The barrier check uses the old serial and must stay ahead of the new stamp, as in
    // BindComputeBufferGLES.
    RequireBarrier(kBarrierImageAccess, record.writeSerial);
    record.writeSerial = m_Serial + 1;
    // Binds level 0 with all its layers for writing. The format comes from the texture's row, so
    // it matches the one its storage was made with.
    m_Layer.gl.glBindImageTexture(unit, record.name, 0, GL_TRUE, 0, GL_WRITE_ONLY,
                                  m_Layer.FormatRow(record.row).internalFormat);
}

// The slot index doubles as image unit and storage binding. If a slot held both kinds, the texture
// would win.
void GfxDeviceGLES::BindRandomWriteTargets()
{
    for (int i = 0; i <= m_HighestRandomWrite; ++i)
    {
        if (m_RandomWriteTextures[i] != 0)
        {
            BindImageGLES(m_RandomWriteTextures[i], static_cast<GLuint>(i));
        }
        else if (m_RandomWriteBuffers[i] != 0)
        {
            // The counter the active program declares at this binding.
            uint64_t counter = kNoComputeCounter;
            if (m_ActiveParameters != nullptr && static_cast<size_t>(i) < m_ActiveParameters->bufferParams.size())
            {
                const BufferParameter& p = m_ActiveParameters->bufferParams[static_cast<size_t>(i)];
                if (p.nameID != -1)
                    counter = PackComputeCounter(p.valueA, p.valueB);
            }
            // The first true resets the counter, so random-write buffers start from zero at every
            // bind. The dispatch path in UpdateComputeResources passes false and lets counters run
            // on.
            BindComputeBufferGLES(m_RandomWriteBuffers[i], static_cast<GLuint>(i), counter, true, true, true);
        }
    }
}

// Binds what a dispatch reads and writes and collects the barriers for it. It belongs before
// DispatchComputeProgram, which issues them.
void GfxDeviceGLES::UpdateComputeResources(const ComputeDispatchResources& resources)
{
    for (int i = 0; i < resources.textureCount; ++i)
    {
        if (resources.textures[i] == 0)
            continue;
        const TextureGLES* record = FindTexture(resources.textures[i]);
        if (record != nullptr)
            RequireBarrier(kBarrierTextureFetch, record->writeSerial);
        // An id with no record binds name 0, so the unit doesn't keep a texture from earlier work.
        SetTextureGLES(resources.textureUnits[i], record != nullptr ? record->name : 0, resources.textureDimensions[i],
                       resources.samplerKinds[i]);
    }
    // Inputs go before outputs. For a buffer that is both, the input check then sees the earlier
    // write and not the stamp of the write this dispatch is about to make.
    for (int i = 0; i < resources.inputBufferCount; ++i)
        BindComputeBufferGLES(resources.inputBuffers[i], static_cast<GLuint>(resources.inputBindings[i]),
                              resources.inputCounters[i], false, true, false);
    for (int i = 0; i < resources.outputCount; ++i)
    {
        const int binding = resources.outputBindings[i];
        // The sign bit tells images from buffers. A binding with the bits 0x80000003 is negative
        // and means image unit 3; a plain 3 is storage binding 3.
        if (binding < 0)
            BindImageGLES(resources.outputTextures[i], static_cast<GLuint>(binding & 0x7FFFFFFF));
        else
            BindComputeBufferGLES(resources.outputBuffers[i], static_cast<GLuint>(binding), resources.outputCounters[i],
                                  false, false, true);
    }
}

void GfxDeviceGLES::CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t offset)
{
    auto from = m_ComputeBuffers.find(source);
    auto to = m_ComputeBuffers.find(destination);
    // A negative counterSlot means there is no counter to copy from.
    if (from == m_ComputeBuffers.end() || to == m_ComputeBuffers.end() || from->second.counterSlot < 0)
        return;
    const ComputeBufferGLES& counted = from->second;
    // The counter increments and earlier writes to either buffer must land before the copy. The
    // third call costs nothing if the first already covers it: with source serial 6 and
    // destination serial 4, the recorded barrier is past 4.
    ImmediateBarrierGLES(kBarrierBufferUpdate, counted.writeSerial);
    ImmediateBarrierGLES(kBarrierAtomicCounter, counted.writeSerial);
    ImmediateBarrierGLES(kBarrierBufferUpdate, to->second.writeSerial);
    const DataBufferGLES* counters = m_CounterBuffers[counted.counterSlot];
    // The count is four bytes: a destination without room for them is left alone.
    if (counters == nullptr || offset > static_cast<uint32_t>(to->second.buffer->Size()) ||
        to->second.buffer->Size() - offset < 4)
        return;
    to->second.buffer->CopyFrom(*counters, counted.counterOffset, static_cast<int>(offset), 4);
}

void GfxDeviceGLES::CreateComputeConstantBuffers(int count, const uint32_t* sizes, void** buffers)
{
    for (int i = 0; i < count; ++i)
    {
        // Set first, so a skipped entry is null. The update and destroy calls below pass over null
        // entries.
        buffers[i] = nullptr;
        if (!HasComputeShaders() || sizes[i] == 0 || sizes[i] > 0x7FFFFFFF)
            continue;
        DataBufferGLES* buffer =
            BufferPoolGLES::Get().Acquire(static_cast<int>(sizes[i]), kConstantBufferUsageGLES, false);
        buffer->Allocate(static_cast<int>(sizes[i]), nullptr);
        buffers[i] = buffer;
    }
}

void GfxDeviceGLES::DestroyComputeConstantBuffers(int count, void** buffers)
{
    for (int i = 0; i < count; ++i)
    {
        if (buffers[i] != nullptr)
            static_cast<DataBufferGLES*>(buffers[i])->Release();
        // Nulling the entry means a second call finds nothing to release.
        buffers[i] = nullptr;
    }
}

void GfxDeviceGLES::UpdateComputeConstantBuffers(int count, void** buffers, uint32_t dirtyMask, const uint8_t* data,
                                                 const uint32_t* sizes, const uint32_t* offsets, const int* bindings)
{
    // dirtyMask has 32 bits, and a shift by 32 would be undefined, so the loop ends there.
    for (int i = 0; i < count && i < 32; ++i)
    {
        if (bindings[i] < 0 || buffers[i] == nullptr)
            continue;
        // A reference into the caller's array: a replacement made below is seen by the next update
        // and by the destroy call.
        auto*& buffer = reinterpret_cast<DataBufferGLES*&>(buffers[i]);
        const int size = static_cast<int>(sizes[i]);
        if (dirtyMask & (1u << i))
        {
            // A buffer a frame in flight may still read is replaced, not waited on.
            if (buffer->InFlight() || buffer->Size() < size)
            {
                buffer->Release();
                buffer = BufferPoolGLES::Get().Acquire(size, kConstantBufferUsageGLES, false);
                buffer->Allocate(size, nullptr);
            }
            buffer->Upload(0, size, data + offsets[i]);
        }
        // Clean buffers are marked and bound as well, because the dispatch reads them whether or
        // not their contents changed.
        buffer->MarkUsed();
        m_Layer.BindUniformBuffer(bindings[i], buffer->Name());
    }
}

void GfxDeviceGLES::DrawNullGeometryIndirect(int topology, ComputeBufferID buffer, uint32_t argumentOffset)
{
    auto found = buffer != 0 ? m_ComputeBuffers.find(buffer) : m_ComputeBuffers.end();
    if (found == m_ComputeBuffers.end())
        return;
    ComputeBufferGLES& record = found->second;
    // The arguments a dispatch wrote are read by the draw command itself.
    RequireBarrier(kBarrierCommand, record.writeSerial);
    // The default draw mask would hold back the command bit requested above, so the wider one is
    // set before the draw is prepared.
    m_AllowedBarriers = kIndirectDrawBarriersGLES;
    BeforeDrawCall();
    // The draw uses no vertex streams, so every attribute array is switched off and none can be
    // read by accident.
    m_Layer.DisableVertexAttributes(~0u);
    m_Layer.BindDrawIndirectBuffer(record.buffer->Name());
    record.buffer->MarkUsed();
    m_Layer.DrawArraysIndirect(topology, argumentOffset);
    // The vertex counts lie in a GPU buffer and aren't known here, so the statistics get zeros and
    // one draw call.
    AddDrawCallStats(0, 0, 1);
}

void GfxDeviceGLES::DispatchComputeProgram(void* program, int x, int y, int z)
{
    if (program == nullptr)
        return;
    auto* handle = static_cast<ComputeProgramGLES*>(program);
    // The compute program replaces the current one in GL, so the records of the active graphics
    // program and its parameters are cleared below and no longer describe stale state.
    m_Layer.UseProgram(handle->program, false);
    m_MatrixDirty |= 7;
    m_ActiveProgram = nullptr;
    m_ActiveParameters = nullptr;
    // Set before the barriers go out, because IssuePendingBarriers reads this mask and then resets
    // it to the draw mask. The dispatch has to follow directly, so that it runs behind those
    // barriers.
    m_AllowedBarriers = kDispatchBarriersGLES;
    IssuePendingBarriers();
    m_Layer.gl.glDispatchCompute(static_cast<GLuint>(x), static_cast<GLuint>(y), static_cast<GLuint>(z));
}
