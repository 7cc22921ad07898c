/*
 * Keeps a CPU copy and a GL buffer for each uniform block, so that repeated writes of equal values
 * cost no upload. Add creates an entry, Find turns a name and size into an index, SetData changes
 * the copy at that index, and Apply sends the altered copies and binds. Keys and entries sit in
 * two parallel vectors, so an index found in one holds for the other until Clear empties both.
 */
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
    // The size check above keeps the shift in Key from losing bits: name 3 with size 64 gives
    // 0x00400003.
    const std::uint32_t key = Key(nameId, size);
    if (std::find(m_Keys.begin(), m_Keys.end(), key) != m_Keys.end())
        return;
    // An entry starts dirty, so the first Apply uploads its zeros even if SetData never touched
    // it.
    Entry entry;
    entry.shadow.assign(std::size_t(size), 0);
    entry.name = layer.CreateBuffer(kUniformTarget, size, nullptr, GL_DYNAMIC_DRAW);
    m_Entries.push_back(std::move(entry));
    m_Keys.push_back(key);
}

int UniformBufferSetGLES::Find(int nameId, int binding, int size)
{
    const auto found = std::find(m_Keys.begin(), m_Keys.end(), Key(nameId, size));
    if (found == m_Keys.end())
        return -1;
    const int index = int(found - m_Keys.begin());
    if (binding >= 0)
        m_Entries[index].binding = std::int16_t(binding);
    return index;
}

void UniformBufferSetGLES::SetData(int entry, int offset, const void* data, int length)
{
    if (entry < 0 || entry >= Count() || offset < 0 || length <= 0 || !data)
        return;
    Entry& e = m_Entries[entry];
    if (std::size_t(offset) + std::size_t(length) > e.shadow.size())
        return;
    std::uint8_t* at = e.shadow.data() + offset;
    // Four-byte values are compared as integers through memcpy, because neither pointer is known
    // to be aligned for a direct read.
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
    for (Entry& e : m_Entries)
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
    for (Entry& e : m_Entries)
        layer.DeleteBuffer(e.name);
    m_Entries.clear();
    m_Keys.clear();
}
