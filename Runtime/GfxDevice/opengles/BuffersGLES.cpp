/*
 * Creates, fills, recycles and deletes GL buffers. The CallLayerGLES part binds through a record
 * per target and drops binds already in place; DataBufferGLES holds one GL name with its size and
 * frame stamps and issues its calls through the current layer, which has to be set first. A buffer
 * comes from BufferPoolGLES::Acquire, is stamped by MarkUsed, goes back through Release, and waits
 * as pending until AdvanceFrame finds it idle long enough to be reused.
 */
#include "Runtime/GfxDevice/opengles/BuffersGLES.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"

#include <algorithm>
#include <cstring>

// Buffer calls of the layer ---------------------------------------------

int CallLayerGLES::TargetFor(int target) const
{
    // Binding index data to target 0 would replace the index buffer of the bound vertex array.
    // Unless buffers keep their target, every request therefore collapses to one neutral index: 2
    // with copy buffers, otherwise 1, the array buffer.
    if (m_BuffersKeepTarget)
        return target;
    return m_HasCopyBuffer ? 2 : 1;
}

GLenum CallLayerGLES::BindBuffer(GLuint name, int target)
{
    // The GL target returned is the one really bound, which can differ from the requested index,
    // so callers must issue their next call on it.
    target = TargetFor(target);
    const GLenum glTarget = m_Tables->bufferTarget[target];
    if (m_CacheValid && m_Buffers[target] == name)
        return glTarget;
    m_Buffers[target] = name;
    gl.glBindBuffer(glTarget, name);
    return glTarget;
}

void CallLayerGLES::UnbindBuffer(int target)
{
    target = TargetFor(target);
    m_Buffers[target] = 0;
    gl.glBindBuffer(m_Tables->bufferTarget[target], 0);
}

void CallLayerGLES::BindElementBuffer(GLuint name)
{
    // Goes past TargetFor, since draws read their indices from the element array binding and no
    // other.
    if (m_CacheValid && m_Buffers[0] == name)
        return;
    m_Buffers[0] = name;
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
}

GLuint CallLayerGLES::CreateBuffer(int target, GLsizeiptr size, const void* data, GLenum usage)
{
    GLuint name = 0;
    gl.glGenBuffers(1, &name);
    const GLenum glTarget = BindBuffer(name, target);
    gl.glBufferData(glTarget, size, data, usage);
    return name;
}

// Records of the name are cleared before the deletion. GL may give the same name to the next
// buffer, and a record left behind would make BindBuffer skip a bind that is needed.
void CallLayerGLES::DeleteBuffer(GLuint& name)
{
    if (!IsGLName(name))
        return;
    if (m_Buffers[1] == name)
    {
        gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
        m_Buffers[1] = 0;
    }
    if (m_Buffers[0] == name)
    {
        m_Buffers[0] = 0;
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Targets the context lacks are skipped, as binding to them would raise a GL error. Entries 0
    // and 1 were dealt with above.
    const bool present[kGLBufferTargetCount] = {false,
                                                false,
                                                m_HasCopyBuffer,
                                                m_HasCopyBuffer,
                                                false,
                                                false,
                                                caps.hasComputeShaders,
                                                caps.gles.hasDrawIndirect,
                                                caps.gles.hasIndirectParameters,
                                                caps.gles.hasQueryBufferObject};
    for (int target : {9, 8, 3, 2, 6, 7})
        if (present[target] && m_Buffers[target] == name)
        {
            m_Buffers[target] = 0;
            gl.glBindBuffer(m_Tables->bufferTarget[target], 0);
        }
    // Indexed bindings are separate from the plain ones: four kinds of 64 points each, whose
    // targets start at index 10 of the table.
    for (int kind = 0; kind < 4; ++kind)
        for (int i = 0; i < 64; ++i)
            if (m_IndexedBuffers[kind][i] == name)
            {
                m_IndexedBuffers[kind][i] = 0;
                gl.glBindBufferBase(m_Tables->bufferTarget[10 + kind], GLuint(i), 0);
            }
    // GL unbinds a deleted buffer from the attributes that read it: their
    // records are forgotten, so that a buffer made again under the same name
    // is pointed to again.
    for (VertexAttributeRecord& record : m_Attributes)
        if (record.buffer == name)
        {
            record = {};
            ++m_AttributeGeneration;
        }
    gl.glDeleteBuffers(1, &name);
    name = kGLNoName;
}

void CallLayerGLES::BufferData(GLuint name, int target, GLsizeiptr size, const void* data, GLenum usage)
{
    gl.glBufferData(BindBuffer(name, target), size, data, usage);
}

void CallLayerGLES::BufferSubData(GLuint name, int target, GLintptr offset, GLsizeiptr size, const void* data)
{
    gl.glBufferSubData(BindBuffer(name, target), offset, size, data);
}

void* CallLayerGLES::MapBufferRange(GLuint name, int target, GLintptr offset, GLsizeiptr length, GLbitfield access)
{
    // A missing entry point gives null, so callers need a path without mapping.
    if (!gl.glMapBufferRange)
        return nullptr;
    return gl.glMapBufferRange(BindBuffer(name, target), offset, length, access);
}

void CallLayerGLES::UnmapBuffer(GLuint name, int target)
{
    if (gl.glUnmapBuffer)
        gl.glUnmapBuffer(BindBuffer(name, target));
}

// Data buffers --------------------------------------------------------------

namespace
{
// Indexed by usage: 0 to 2 and 4 to 6 both run static, dynamic, stream, so usage 5 gives
// GL_DYNAMIC_DRAW.
const GLenum kUsageHints[kGLBufferUsageCount] = {GL_STATIC_DRAW,  GL_DYNAMIC_DRAW, GL_STREAM_DRAW, GL_STATIC_COPY,
                                                 GL_STATIC_DRAW,  GL_DYNAMIC_DRAW, GL_STREAM_DRAW, GL_STATIC_DRAW,
                                                 GL_DYNAMIC_DRAW, GL_DYNAMIC_DRAW, GL_DYNAMIC_DRAW};

BufferPoolGLES* gBufferPool = nullptr;

} // namespace

GLenum BufferUsageHintGLES(int usage)
{
    if (usage < 0 || usage >= kGLBufferUsageCount)
    {
        ConsolePrint("ERROR: Invalid DataBufferGLES usage: %d", usage);
        return GL_DYNAMIC_DRAW;
    }
    return kUsageHints[usage];
}

int BufferUsageTargetGLES(int usage)
{
    if (usage < 0 || usage >= kGLBufferUsageCount)
        return static_cast<int>(0xDEADDEADu);
    // Vertex and index data name their own targets; the layer's target rule
    // moves them to the generic upload target unless buffers keep theirs.
    if (usage <= 2)
        return 1;
    if (usage >= 4 && usage <= 6)
        return 0;
    return 2;
}

// Without clear no GL name is made yet; the first Allocate, EnsureSize, Upload, Map or CopyFrom
// creates the store.
DataBufferGLES::DataBufferGLES(BufferPoolGLES& pool, int size, int usage, bool clear)
    : m_Pool(pool), m_Size(size), m_Usage(usage), m_Hint(BufferUsageHintGLES(usage))
{
    if (clear)
    {
        Allocate(size, nullptr);
        GetCurrentGLLayer()->ClearBufferRange(m_Name, Target(), 0, size);
    }
}

DataBufferGLES::~DataBufferGLES()
{
    // With no current layer, as after the layer's own destruction, the GL name is left to the
    // context.
    if (m_Name != 0)
        if (CallLayerGLES* layer = GetCurrentGLLayer())
            layer->DeleteBuffer(m_Name);
}

int DataBufferGLES::Target() const
{
    return BufferUsageTargetGLES(m_Usage);
}

void DataBufferGLES::Allocate(int size, const void* data)
{
    CallLayerGLES& layer = *GetCurrentGLLayer();
    // An existing name is kept and its store replaced, so the old contents are lost while the name
    // stays valid.
    if (m_Name != 0)
        layer.BufferData(m_Name, Target(), size, data, m_Hint);
    else
        m_Name = layer.CreateBuffer(Target(), size, data, m_Hint);
    m_Size = size;
    m_AllocationFrame = m_Pool.Frame();
    m_Allocated = true;
}

void DataBufferGLES::EnsureSize(int size)
{
    // Grows but does not shrink: with 100 bytes allocated, a request for 60 changes nothing and
    // one for 160 replaces the store, contents included.
    if (!m_Allocated || m_Size < size)
        Allocate(size, nullptr);
}

void DataBufferGLES::Upload(int offset, int size, const void* data)
{
    if (!m_Allocated)
    {
        // A first upload of the full size creates and fills the store in one call. A partial one
        // needs the whole store first, because glBufferSubData can neither create nor enlarge it.
        if (offset == 0 && size == m_Size)
        {
            Allocate(size, data);
            return;
        }
        Allocate(m_Size, nullptr);
    }
    if (data)
        GetCurrentGLLayer()->BufferSubData(m_Name, Target(), offset, size, data);
    m_LastWrite = m_Pool.Frame();
}

void DataBufferGLES::MarkWritten()
{
    m_LastWrite = m_Pool.Frame();
}

void* DataBufferGLES::Map(int offset, int length, GLbitfield access)
{
    if (!m_Allocated)
        Allocate(m_Size, nullptr);
    // Remembered for Unmap, which stamps a write unless the mapping was only for reading.
    m_MappedReadOnly = (access & GL_MAP_READ_BIT) && !(access & GL_MAP_WRITE_BIT);
    return GetCurrentGLLayer()->MapBufferRange(m_Name, Target(), offset, length, access);
}

void DataBufferGLES::Unmap()
{
    GetCurrentGLLayer()->UnmapBuffer(m_Name, Target());
    if (!m_MappedReadOnly)
        m_LastWrite = m_Pool.Frame();
}

void DataBufferGLES::FlushMapped(int offset, int length)
{
    if (GetGraphicsCaps().gles.hasMapBufferRange)
        GetCurrentGLLayer()->FlushMappedBufferRange(m_Name, Target(), offset, length);
}

void DataBufferGLES::CopyFrom(const DataBufferGLES& source, int sourceOffset, int destinationOffset, int size)
{
    // Only the destination is allocated on demand; the source must already have its store, since
    // its name is 0 until then.
    if (!m_Allocated)
        Allocate(m_Size, nullptr);
    GetCurrentGLLayer()->CopyBuffer(source.Name(), m_Name, sourceOffset, destinationOffset, size);
    m_LastWrite = m_Pool.Frame();
}

void DataBufferGLES::MarkUsed()
{
    m_LastUse = m_Pool.Frame();
}

bool DataBufferGLES::InFlight() const
{
    // A buffer last used in frame 10 is in flight through frame 13 and idle from 14. The unsigned
    // difference stays right when the frame counter wraps.
    return m_Pool.Frame() - m_LastUse < 4;
}

void DataBufferGLES::Release()
{
    m_Pool.Release(this);
}

// The pool --------------------------------------------------------------------

BufferPoolGLES& BufferPoolGLES::Get()
{
    if (!gBufferPool)
        gBufferPool = new BufferPoolGLES();
    return *gBufferPool;
}

void BufferPoolGLES::Destroy()
{
    // Each data buffer keeps a reference to its pool, so buffers still held by callers must not be
    // used after this. A later Get starts a new pool.
    delete gBufferPool;
    gBufferPool = nullptr;
}

BufferPoolGLES::~BufferPoolGLES()
{
    for (DataBufferGLES* buffer : m_Pending)
        delete buffer;
    for (auto& list : m_Free)
        for (auto& entry : list)
            delete entry.second;
}

DataBufferGLES* BufferPoolGLES::Acquire(int size, int usage, bool clear)
{
    if (usage >= 0 && usage < kGLBufferUsageCount)
    {
        auto& list = m_Free[usage];
        auto it = list.lower_bound(size);
        // The list is sorted by size, so this is the smallest buffer that fits, and it is taken
        // only below twice the request: for 1000 bytes a 1500 byte buffer will do, a 2000 byte one
        // is left. Callers can thus get a larger Size() than they asked for. A request of 0 finds
        // no match and gets a new buffer.
        if (it != list.end() && it->first < 2 * size)
        {
            DataBufferGLES* buffer = it->second;
            list.erase(it);
            // Recycled contents are stale, and the whole store is cleared, not just the requested
            // part.
            if (clear)
                GetCurrentGLLayer()->ClearBufferRange(buffer->Name(), BufferUsageTargetGLES(usage), 0, buffer->Size());
            return buffer;
        }
    }
    return new DataBufferGLES(*this, size, usage, clear);
}

void BufferPoolGLES::AddFree(DataBufferGLES* buffer)
{
    // An invalid usage, which Acquire serves with a new buffer, is clamped into the table here: -1
    // joins list 0.
    const int usage = std::clamp(buffer->Usage(), 0, kGLBufferUsageCount - 1);
    m_Free[usage].emplace(buffer->Size(), buffer); // equal sizes stay in insertion order
}

void BufferPoolGLES::Release(DataBufferGLES* buffer)
{
    if (!buffer)
        return;
    // The opposite of InFlight: an idle buffer can be handed out at once, a recent one waits for
    // AdvanceFrame.
    if (m_Frame - buffer->LastUseFrame() > 3)
        AddFree(buffer);
    else
        m_Pending.push_back(buffer);
}

void BufferPoolGLES::AdvanceFrame()
{
    ++m_Frame;
    for (std::size_t i = 0; i < m_Pending.size();)
    {
        if (m_Frame - m_Pending[i]->LastUseFrame() > 3)
        {
            // The last entry fills the gap and i stays, so the moved buffer is tested next.
            AddFree(m_Pending[i]);
            m_Pending[i] = m_Pending.back();
            m_Pending.pop_back();
        }
        else
        {
            ++i;
        }
    }
    if (m_Frame % 10 != 0)
        return;
    for (auto& list : m_Free)
        for (auto it = list.begin(); it != list.end();)
        {
            // Size counts as extra age, up to 50 frames, so large buffers go sooner. At 1,000,000
            // bytes the term is capped at 50 and 9 idle frames reach 59; at 600 bytes it is about
            // 0.1 and takes 59 idle frames.
            const double age =
                double(m_Frame - it->second->LastUseFrame()) + std::min(it->second->Size() * 0.00016666666, 50.0);
            if (age >= 59)
            {
                delete it->second;
                it = list.erase(it);
            }
            else
            {
                ++it;
            }
        }
}
