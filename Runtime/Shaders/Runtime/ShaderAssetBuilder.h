// Writes the compiled sub-program block of a shader asset: the records of
// SubProgramRecordBuilder behind a table of {offset, size}, compressed as
// one LZ4 block, handed to Shader::SetCompiledBlob or written into a
// serialized shader.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Files/Archive/ArchiveStorageFormat.h"
#include "Runtime/Files/Archive/Compressor.h"
#include "Runtime/Shaders/Runtime/SubProgramRecordBuilder.h"

struct ShaderAssetBuilder
{
    std::vector<dynamic_array<uint8_t>> records;

    ShaderAssetBuilder& Add(SubProgramRecordBuilder record)
    {
        records.push_back(record.Write());
        return *this;
    }
    ShaderAssetBuilder& AddBytes(const dynamic_array<uint8_t>& bytes)
    {
        records.push_back(bytes);
        return *this;
    }

    // The decoded block: N, then N x {offset, size}, then the records.
    dynamic_array<uint8_t> Decoded() const
    {
        dynamic_array<uint8_t> blob;
        std::vector<uint32_t> words{static_cast<uint32_t>(records.size())};
        uint32_t offset = static_cast<uint32_t>(4 + 8 * records.size());
        for (const dynamic_array<uint8_t>& record : records)
        {
            words.push_back(offset);
            words.push_back(static_cast<uint32_t>(record.size()));
            offset += static_cast<uint32_t>(record.size());
        }
        const uint8_t* head = reinterpret_cast<const uint8_t*>(words.data());
        blob.assign(head, head + words.size() * 4);
        for (const dynamic_array<uint8_t>& record : records)
            for (uint8_t byte : record)
                blob.push_back(byte);
        return blob;
    }

    static dynamic_array<uint8_t> Compress(const dynamic_array<uint8_t>& decoded)
    {
        ICompressor* compressor = CreateCompressor(kCompressionLz4, MemLabel::TempAlloc);
        dynamic_array<uint8_t> out;
        out.resize_uninitialized(compressor->GetMaxCompressedSize(decoded.size()));
        size_t produced = out.size();
        compressor->Compress(decoded.data(), decoded.size(), out.data(), &produced, 0);
        out.resize_uninitialized(produced);
        KOVEX_DELETE(compressor, MemLabel::TempAlloc);
        return out;
    }

    dynamic_array<uint8_t> Compressed() const { return Compress(Decoded()); }
    uint32_t DecodedSize() const { return static_cast<uint32_t>(Decoded().size()); }
};
