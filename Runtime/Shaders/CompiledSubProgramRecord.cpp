/*
 * Turns one serialized record into a ParserSubProgram by reading it strictly front to back.
 * ReadSubProgramRecord allocates the result and ReadRecord fills it through a RecordReader, whose
 * single cursor moves past each field in turn. The fields carry no tags, so the order of the reads
 * is the format, and a read left out or swapped would shift everything after it. The first read
 * that fails ends the whole parse and the partly filled result is deleted.
 */
#include "Runtime/Shaders/CompiledSubProgramRecord.h"

#include <cstring>

#include "Runtime/Core/Memory/MemoryMacros.h"

namespace
{
size_t Padded(uint32_t size)
{
    // Rounds up to a multiple of 4: 5 gives 8, 8 stays 8, 0 stays 0. The size is widened before
    // the 3 is added, so with a 64-bit size_t a length near the 32-bit limit does not wrap to a
    // small number.
    return (static_cast<size_t>(size) + 3) & ~size_t(3);
}

// Bounds-checked reads: each fails without moving when the bytes are short.
class RecordReader
{
public:
    RecordReader(const uint8_t* begin, const uint8_t* end) : m_Cursor(begin), m_End(end) {}

    bool Word(uint32_t& out)
    {
        if (m_End - m_Cursor < 4)
            return false;
        // Copied rather than read through a cast pointer, because nothing here guarantees that the
        // cursor is aligned.
        memcpy(&out, m_Cursor, 4);
        m_Cursor += 4;
        return true;
    }
    bool SignedWord(int32_t& out)
    {
        uint32_t word;
        if (!Word(word))
            return false;
        out = static_cast<int32_t>(word);
        return true;
    }
    bool String(EngineString& out) { return ReadRecordString(m_Cursor, m_End, out); }
    bool Bytes(dynamic_array<uint8_t>& out, uint32_t size)
    {
        if (static_cast<size_t>(m_End - m_Cursor) < size)
            return false;
        out.assign(m_Cursor, m_Cursor + size);
        const size_t padded = Padded(size);
        // Padding may be cut short at the end of the data: 5 bytes with 6 left would need 8, so
        // the cursor stops at the end instead. ReadRecordString is stricter and refuses a string
        // whose padding is missing.
        m_Cursor += padded <= static_cast<size_t>(m_End - m_Cursor) ? padded : static_cast<size_t>(m_End - m_Cursor);
        return true;
    }
    // Counts never exceed what the remaining bytes could hold.
    bool Count(uint32_t& out, size_t minimumEntrySize)
    {
        // Dividing the bytes left avoids an overflowing product. With 100 bytes left and entries
        // of at least 28, a count of 3 passes and 4 is refused, so a damaged count cannot drive a
        // long loop.
        return Word(out) && static_cast<size_t>(out) <= static_cast<size_t>(m_End - m_Cursor) / minimumEntrySize;
    }

private:
    // Both pointers are borrowed, and the cursor stays at or before m_End; the casts of their
    // difference to size_t depend on that.
    const uint8_t* m_Cursor;
    const uint8_t* m_End;
};

bool ReadParameters(RecordReader& reader, dynamic_array<Prismel::VectorParameter>& vectors,
                    dynamic_array<Prismel::MatrixParameter>& matrices)
{
    uint32_t count;
    // 28 is the smallest entry: the length word of an empty name plus six more words.
    if (!reader.Count(count, 28))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        EngineString name;
        uint32_t index, rows, columns, isMatrix, skipped, type;
        if (!reader.String(name) || !reader.Word(index) || !reader.Word(rows) || !reader.Word(columns) ||
            !reader.Word(isMatrix) || !reader.Word(skipped) || !reader.Word(type))
            return false;
        // A matrix keeps its row count and a vector its column count as the dimension; the other
        // number is dropped.
        if (isMatrix != 0)
        {
            Prismel::MatrixParameter parameter;
            parameter.name = std::move(name);
            parameter.index = static_cast<int32_t>(index);
            parameter.type = static_cast<int32_t>(type);
            parameter.rows = static_cast<int32_t>(rows);
            matrices.push_back(std::move(parameter));
        }
        else
        {
            Prismel::VectorParameter parameter;
            parameter.name = std::move(name);
            parameter.index = static_cast<int32_t>(index);
            parameter.type = static_cast<int32_t>(type);
            parameter.dimension = static_cast<int32_t>(columns);
            vectors.push_back(std::move(parameter));
        }
    }
    return true;
}

bool ReadRecord(RecordReader& reader, Prismel::ParserSubProgram& out)
{
    uint32_t magic, type, skipped;
    if (!reader.Word(magic) || magic != kSubProgramRecordMagic || !reader.Word(type))
        return false;
    out.programType = static_cast<int32_t>(type);
    for (int i = 0; i < 3; ++i)
        if (!reader.Word(skipped))
            return false;

    uint32_t count;
    // A keyword takes at least its length word, hence 4.
    if (!reader.Count(count, 4))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        EngineString keyword;
        if (!reader.String(keyword))
            return false;
        out.keywords.Enable(ShaderKeywordMap::Create(keyword.c_str()));
    }

    uint32_t codeSize, flags;
    if (!reader.Word(codeSize) || !reader.Bytes(out.source, codeSize) || !reader.Word(flags))
        return false;
    // Combined with the bits already in programFlags, not assigned over them.
    out.programFlags |= flags;

    if (!reader.Count(count, 8))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        int32_t source, target;
        if (!reader.SignedWord(source) || !reader.SignedWord(target))
            return false;
        BindChannelChecked(out.channels, source, target, false, nullptr);
    }

    // The smallest block is 12 bytes: an empty name, the size and the count word of its parameter
    // list.
    if (!reader.Count(count, 12))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        EngineString name;
        uint32_t size;
        if (!reader.String(name) || !reader.Word(size))
            return false;
        if (i == 0)
        {
            // The first entry is the global block: its name and size are dropped.
            if (!ReadParameters(reader, out.vectorParams, out.matrixParams))
                return false;
            continue;
        }
        Prismel::ConstantBuffer buffer;
        buffer.name = std::move(name);
        buffer.size = static_cast<int32_t>(size);
        if (!ReadParameters(reader, buffer.vectorParams, buffer.matrixParams))
            return false;
        out.constantBuffers.push_back(std::move(buffer));
    }

    if (!reader.Count(count, 16))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        EngineString name;
        uint32_t kind, index, packed;
        if (!reader.String(name) || !reader.Word(kind) || !reader.Word(index) || !reader.Word(packed))
            return false;
        switch (kind)
        {
        case kSubProgramResourceTexture:
        {
            Prismel::TextureParameter texture;
            texture.name = std::move(name);
            texture.index = static_cast<int32_t>(index);
            // The low 8 bits are the dimension and the upper 24 the sampler. 0x00000302 gives
            // dimension 2 and sampler 3, while 0xFFFFFF02 gives dimension 2 and sampler -1.
            texture.dimension = static_cast<int32_t>(packed & 0xFF);
            const uint32_t sampler = packed >> 8;
            texture.samplerIndex = sampler == 0xFFFFFF ? -1 : static_cast<int32_t>(sampler);
            out.textureParams.push_back(std::move(texture));
            break;
        }
        case kSubProgramResourceConstantBufferBinding:
        {
            Prismel::ConstantBufferBinding binding;
            binding.name = std::move(name);
            binding.bindIndex = static_cast<int32_t>(index);
            out.constantBufferBindings.push_back(std::move(binding));
            break;
        }
        case kSubProgramResourceBuffer:
        {
            Prismel::BufferParameter buffer;
            buffer.name = std::move(name);
            buffer.index = static_cast<int32_t>(index);
            out.bufferParams.push_back(std::move(buffer));
            break;
        }
        // An unknown kind is passed over without failing. Its words have been read by now, so the
        // next entry still starts in the right place.
        default:
            break;
        }
    }
    return true;
}
}

bool ReadRecordString(const uint8_t*& cursor, const uint8_t* end, EngineString& out)
{
    if (end - cursor < 4)
        return false;
    uint32_t length;
    memcpy(&length, cursor, 4);
    const size_t padded = Padded(length);
    // The 4 length bytes are known to be there, so the subtraction cannot go negative. On failure
    // neither the cursor nor the output has changed.
    if (static_cast<size_t>(end - cursor - 4) < padded)
        return false;
    out.assign(reinterpret_cast<const char*>(cursor + 4), length);
    // A length of 5 moves the cursor 12 bytes: 4 for the length and 8 for the padded text.
    cursor += 4 + padded;
    return true;
}

uint32_t ReadSubProgramType(const uint8_t* begin, const uint8_t* end)
{
    // Looks at the first two words only, so a type other than 0 does not promise that the rest of
    // the record can be read.
    if (end - begin < 8)
        return 0;
    uint32_t magic, type;
    memcpy(&magic, begin, 4);
    memcpy(&type, begin + 4, 4);
    return magic == kSubProgramRecordMagic ? type : 0;
}

Prismel::ParserSubProgram* ReadSubProgramRecord(const uint8_t* begin, const uint8_t* end)
{
    Prismel::ParserSubProgram* description = KOVEX_NEW(Prismel::ParserSubProgram, MemLabel::Shader)();
    if (description == nullptr)
        return nullptr;
    RecordReader reader(begin, end);
    if (!ReadRecord(reader, *description))
    {
        // Must name the label the object was allocated with. Keywords registered before the
        // failure stay registered.
        KOVEX_DELETE(description, MemLabel::Shader);
        return nullptr;
    }
    return description;
}
