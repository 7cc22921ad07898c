#include "Runtime/GfxDevice/opengles/UniformBufferSetGLES.h"

#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"

#include <algorithm>
#include <cstring>

namespace
{
// Buffer-target indices of the layer.
constexpr int kUniformTarget = 10, kCopyWriteTarget = 2;
} // namespace

UniformBufferSetGLES::~UniformBufferSetGLES()
{
    if (CallLayerGLES* layer = GetCurrentGLLayer())
        Clear(*layer);
}

void UniformBufferSetGLES::Add(CallLayerGLES& layer, int nameId, int size)
{
    if (size <= 0 || size > 0xFFFF)
        return;
    const std::uint32_t key = Key(nameId, size);
    if (std::find(keys_.begin(), keys_.end(), key) != keys_.end())
        return;
    Entry entry;
    entry.shadow.assign(std::size_t(size), 0);
    entry.name = layer.CreateBuffer(kUniformTarget, size, nullptr, GL_DYNAMIC_DRAW);
    entries_.push_back(std::move(entry));
    keys_.push_back(key);
}

int UniformBufferSetGLES::Find(int nameId, int binding, int size)
{
    const auto found = std::find(keys_.begin(), keys_.end(), Key(nameId, size));
    if (found == keys_.end())
        return -1;
    const int index = int(found - keys_.begin());
    if (binding >= 0)
        entries_[index].binding = std::int16_t(binding);
    return index;
}

void UniformBufferSetGLES::SetData(int entry, int offset, const void* data, int length)
{
    if (entry < 0 || entry >= Count() || offset < 0 || length <= 0 || !data)
        return;
    Entry& e = entries_[entry];
    if (std::size_t(offset) + std::size_t(length) > e.shadow.size())
        return;
    std::uint8_t* at = e.shadow.data() + offset;
    if (length == 4)
    {
        std::uint32_t now, value;
        std::memcpy(&now, at, 4);
        std::memcpy(&value, data, 4);
        if (now == value)
            return;
    }
    else if (std::memcmp(at, data, std::size_t(length)) == 0)
    {
        return;
    }
    std::memcpy(at, data, std::size_t(length));
    e.dirty = true;
}

void UniformBufferSetGLES::Apply(CallLayerGLES& layer)
{
    for (Entry& e : entries_)
    {
        if (e.dirty)
            layer.BufferSubData(e.name, kCopyWriteTarget, 0, GLsizeiptr(e.shadow.size()), e.shadow.data());
        if (e.binding >= 0)
            layer.BindUniformBuffer(e.binding, e.name);
        e.dirty = false;
    }
}

void UniformBufferSetGLES::Clear(CallLayerGLES& layer)
{
    for (Entry& e : entries_)
        layer.DeleteBuffer(e.name);
    entries_.clear();
    keys_.clear();
}
