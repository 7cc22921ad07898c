#include "Runtime/GfxDevice/opengles/BuffersGLES.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"

#include <algorithm>
#include <cstring>

// Buffer calls of the layer ---------------------------------------------

int CallLayerGLES::TargetFor(int target) const
{
    if (buffersKeepTarget_)
        return target;
    return hasCopyBuffer_ ? 2 : 1;
}

GLenum CallLayerGLES::BindBuffer(GLuint name, int target)
{
    target = TargetFor(target);
    const GLenum glTarget = tables_->bufferTarget[target];
    if (cacheValid_ && buffers_[target] == name)
        return glTarget;
    buffers_[target] = name;
    gl.glBindBuffer(glTarget, name);
    return glTarget;
}

void CallLayerGLES::UnbindBuffer(int target)
{
    target = TargetFor(target);
    buffers_[target] = 0;
    gl.glBindBuffer(tables_->bufferTarget[target], 0);
}

void CallLayerGLES::BindElementBuffer(GLuint name)
{
    if (cacheValid_ && buffers_[0] == name)
        return;
    buffers_[0] = name;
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

void CallLayerGLES::DeleteBuffer(GLuint& name)
{
    if (!IsGLName(name))
        return;
    if (buffers_[1] == name)
    {
        gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
        buffers_[1] = 0;
    }
    if (buffers_[0] == name)
    {
        buffers_[0] = 0;
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool present[kGLBufferTargetCount] = {false,
                                                false,
                                                hasCopyBuffer_,
                                                hasCopyBuffer_,
                                                false,
                                                false,
                                                caps.hasComputeShaders,
                                                caps.gles.hasDrawIndirect,
                                                caps.gles.hasIndirectParameters,
                                                caps.gles.hasQueryBufferObject};
    for (int target : {9, 8, 3, 2, 6, 7})
        if (present[target] && buffers_[target] == name)
        {
            buffers_[target] = 0;
            gl.glBindBuffer(tables_->bufferTarget[target], 0);
        }
    for (int kind = 0; kind < 4; ++kind)
        for (int i = 0; i < 64; ++i)
            if (indexedBuffers_[kind][i] == name)
            {
                indexedBuffers_[kind][i] = 0;
                gl.glBindBufferBase(tables_->bufferTarget[10 + kind], GLuint(i), 0);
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

DataBufferGLES::DataBufferGLES(BufferPoolGLES& pool, int size, int usage, bool clear)
    : pool_(pool), size_(size), usage_(usage), hint_(BufferUsageHintGLES(usage))
{
    if (clear)
    {
        Allocate(size, nullptr);
        GetCurrentGLLayer()->ClearBufferRange(name_, Target(), 0, size);
    }
}

DataBufferGLES::~DataBufferGLES()
{
    if (name_ != 0)
        if (CallLayerGLES* layer = GetCurrentGLLayer())
            layer->DeleteBuffer(name_);
}

int DataBufferGLES::Target() const
{
    return BufferUsageTargetGLES(usage_);
}

void DataBufferGLES::Allocate(int size, const void* data)
{
    CallLayerGLES& layer = *GetCurrentGLLayer();
    if (name_ != 0)
        layer.BufferData(name_, Target(), size, data, hint_);
    else
        name_ = layer.CreateBuffer(Target(), size, data, hint_);
    size_ = size;
    allocationFrame_ = pool_.Frame();
    allocated_ = true;
}

void DataBufferGLES::EnsureSize(int size)
{
    if (!allocated_ || size_ < size)
        Allocate(size, nullptr);
}

void DataBufferGLES::Upload(int offset, int size, const void* data)
{
    if (!allocated_)
    {
        if (offset == 0 && size == size_)
        {
            Allocate(size, data);
            return;
        }
        Allocate(size_, nullptr);
    }
    if (data)
        GetCurrentGLLayer()->BufferSubData(name_, Target(), offset, size, data);
    lastWrite_ = pool_.Frame();
}

void DataBufferGLES::MarkWritten()
{
    lastWrite_ = pool_.Frame();
}

void* DataBufferGLES::Map(int offset, int length, GLbitfield access)
{
    if (!allocated_)
        Allocate(size_, nullptr);
    mappedReadOnly_ = (access & GL_MAP_READ_BIT) && !(access & GL_MAP_WRITE_BIT);
    return GetCurrentGLLayer()->MapBufferRange(name_, Target(), offset, length, access);
}

void DataBufferGLES::Unmap()
{
    GetCurrentGLLayer()->UnmapBuffer(name_, Target());
    if (!mappedReadOnly_)
        lastWrite_ = pool_.Frame();
}

void DataBufferGLES::FlushMapped(int offset, int length)
{
    if (GetGraphicsCaps().gles.hasMapBufferRange)
        GetCurrentGLLayer()->FlushMappedBufferRange(name_, Target(), offset, length);
}

void DataBufferGLES::CopyFrom(const DataBufferGLES& source, int sourceOffset, int destinationOffset, int size)
{
    if (!allocated_)
        Allocate(size_, nullptr);
    GetCurrentGLLayer()->CopyBuffer(source.Name(), name_, sourceOffset, destinationOffset, size);
    lastWrite_ = pool_.Frame();
}

void DataBufferGLES::MarkUsed()
{
    lastUse_ = pool_.Frame();
}

bool DataBufferGLES::InFlight() const
{
    return pool_.Frame() - lastUse_ < 4;
}

void DataBufferGLES::Release()
{
    pool_.Release(this);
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
    delete gBufferPool;
    gBufferPool = nullptr;
}

BufferPoolGLES::~BufferPoolGLES()
{
    for (DataBufferGLES* buffer : pending_)
        delete buffer;
    for (auto& list : free_)
        for (auto& entry : list)
            delete entry.second;
}

DataBufferGLES* BufferPoolGLES::Acquire(int size, int usage, bool clear)
{
    if (usage >= 0 && usage < kGLBufferUsageCount)
    {
        auto& list = free_[usage];
        auto it = list.lower_bound(size);
        if (it != list.end() && it->first < 2 * size)
        {
            DataBufferGLES* buffer = it->second;
            list.erase(it);
            if (clear)
                GetCurrentGLLayer()->ClearBufferRange(buffer->Name(), BufferUsageTargetGLES(usage), 0, buffer->Size());
            return buffer;
        }
    }
    return new DataBufferGLES(*this, size, usage, clear);
}

void BufferPoolGLES::AddFree(DataBufferGLES* buffer)
{
    const int usage = std::clamp(buffer->Usage(), 0, kGLBufferUsageCount - 1);
    free_[usage].emplace(buffer->Size(), buffer); // equal sizes stay in insertion order
}

void BufferPoolGLES::Release(DataBufferGLES* buffer)
{
    if (!buffer)
        return;
    if (frame_ - buffer->LastUseFrame() > 3)
        AddFree(buffer);
    else
        pending_.push_back(buffer);
}

void BufferPoolGLES::AdvanceFrame()
{
    ++frame_;
    for (std::size_t i = 0; i < pending_.size();)
    {
        if (frame_ - pending_[i]->LastUseFrame() > 3)
        {
            AddFree(pending_[i]);
            pending_[i] = pending_.back();
            pending_.pop_back();
        }
        else
        {
            ++i;
        }
    }
    if (frame_ % 10 != 0)
        return;
    for (auto& list : free_)
        for (auto it = list.begin(); it != list.end();)
        {
            const double age =
                double(frame_ - it->second->LastUseFrame()) + std::min(it->second->Size() * 0.00016666666, 50.0);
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
