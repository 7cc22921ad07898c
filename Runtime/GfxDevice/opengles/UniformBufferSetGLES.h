// Shadow copies of a program's uniform blocks: values are written into the
// copies, and only the blocks that changed are uploaded when applied.
#pragma once

#include <GLES3/gl32.h>

#include <cstdint>
#include <vector>

class CallLayerGLES;

class UniformBufferSetGLES
{
public:
    ~UniformBufferSetGLES();

    // A zero-filled block with its GL buffer; nothing when the block exists.
    // Sizes above 65535 bytes are refused (the key keeps 16 bits of size).
    void Add(CallLayerGLES& layer, int nameId, int size);
    // The entry of the block, or -1; a binding of 0 or more becomes the
    // entry's binding point.
    int Find(int nameId, int binding, int size);
    // Writes outside the block are ignored.
    void SetData(int entry, int offset, const void* data, int length);
    // Uploads the changed blocks and binds each one that has a binding point.
    void Apply(CallLayerGLES& layer);
    void Clear(CallLayerGLES& layer);

    int Count() const { return int(m_Keys.size()); }
    bool IsDirty(int entry) const { return m_Entries[entry].dirty; }
    GLuint BufferName(int entry) const { return m_Entries[entry].name; }
    int Binding(int entry) const { return m_Entries[entry].binding; }

private:
    struct Entry
    {
        std::vector<std::uint8_t> shadow;
        GLuint name = 0;
        std::int16_t binding = -1;
        bool dirty = true;
    };
    static std::uint32_t Key(int nameId, int size)
    {
        return (std::uint32_t(nameId) & 0xFFFFu) | (std::uint32_t(size) << 16);
    }

    std::vector<std::uint32_t> m_Keys;
    std::vector<Entry> m_Entries;
};
