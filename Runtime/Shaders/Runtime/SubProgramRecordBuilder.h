// Writes compiled sub-program records, the binary variants a shader asset
// carries, with the engine's stream writer (32-bit words in this device's
// byte order, strings as a length and bytes padded to 4). The data writer and
// tests describe a variant in plain fields and get the record's bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Shaders/CompiledSubProgramRecord.h"

// Fill the fields, directly or through the chaining helpers Code and Texture, then call Write,
// which runs Transfer over a memory writer. The order of the calls in Transfer is the record's
// layout, so a field moved, added or dropped there changes the format and whatever reads these
// records must change with it.
struct SubProgramRecordBuilder
{
    struct Parameter
    {
        EngineString name;
        uint32_t index = 0;
        uint32_t rows = 1;
        uint32_t columns = 4;
        uint32_t isMatrix = 0;
        uint32_t type = 0;
    };
    struct Block
    {
        EngineString name;
        uint32_t size = 0;
        std::vector<Parameter> parameters;
    };
    struct Resource
    {
        EngineString name;
        uint32_t kind = kSubProgramResourceTexture;
        uint32_t index = 0;
        // For textures, the low 8 bits hold the dimension and the upper 24 the sampler.
        uint32_t packed = 0;
    };

    uint32_t programType = 0;
    std::vector<EngineString> keywords;
    std::vector<uint8_t> code;
    uint32_t flags = 0;
    std::vector<std::pair<int32_t, int32_t>> bindings;
    // The first block is the global one; its name and size are not read back.
    std::vector<Block> blocks{Block{}};
    std::vector<Resource> resources;

    static const char* GetTypeString() { return "SubProgramRecord"; }

    // Replaces any earlier code. The bytes are stored without the terminating zero, and text must
    // not be null because strlen reads it.
    SubProgramRecordBuilder& Code(const char* text)
    {
        code.assign(text, text + strlen(text));
        return *this;
    }
    SubProgramRecordBuilder& Texture(const char* name, uint32_t index, uint32_t dimension, int32_t sampler)
    {
        // A negative sampler becomes all ones in its 24 bits. Sampler 3 with dimension 2 packs to
        // 0x302, and sampler -1 with dimension 2 to 0xFFFFFF02.
        const uint32_t samplerBits = sampler < 0 ? 0xFFFFFFu : static_cast<uint32_t>(sampler);
        resources.push_back(
            Resource{EngineString(name), kSubProgramResourceTexture, index, (samplerBits << 8) | (dimension & 0xFF)});
        return *this;
    }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        uint32_t magic = kSubProgramRecordMagic;
        uint32_t reserved = 0;
        transfer.Transfer(magic, "magic");
        transfer.Transfer(programType, "programType");
        for (int i = 0; i < 3; ++i)
            transfer.Transfer(reserved, "reserved");
        // Each list is preceded by its count, so an empty list still takes up one word.
        Count(transfer, keywords.size());
        for (EngineString& keyword : keywords)
            transfer.Transfer(keyword, "keyword");
        // The size goes ahead of the bytes, because the code is raw data with no end mark of its
        // own.
        uint32_t codeSize = static_cast<uint32_t>(code.size());
        transfer.TransferTypeless(&codeSize, "code");
        transfer.TransferTypelessData(codeSize, code.data());
        transfer.Transfer(flags, "flags");
        Count(transfer, bindings.size());
        for (auto& binding : bindings)
        {
            transfer.Transfer(binding.first, "source");
            transfer.Transfer(binding.second, "target");
        }
        // A builder whose blocks were left alone writes a count of 1 here, for the global block it
        // starts with.
        Count(transfer, blocks.size());
        for (Block& block : blocks)
        {
            transfer.Transfer(block.name, "name");
            transfer.Transfer(block.size, "size");
            Count(transfer, block.parameters.size());
            for (Parameter& parameter : block.parameters)
            {
                transfer.Transfer(parameter.name, "name");
                transfer.Transfer(parameter.index, "index");
                transfer.Transfer(parameter.rows, "rows");
                transfer.Transfer(parameter.columns, "columns");
                transfer.Transfer(parameter.isMatrix, "isMatrix");
                // This filler word sits between isMatrix and type and belongs to the layout of
                // every parameter.
                transfer.Transfer(reserved, "reserved");
                transfer.Transfer(parameter.type, "type");
            }
        }
        Count(transfer, resources.size());
        for (Resource& resource : resources)
        {
            transfer.Transfer(resource.name, "name");
            transfer.Transfer(resource.kind, "kind");
            transfer.Transfer(resource.index, "index");
            transfer.Transfer(resource.packed, "packed");
        }
    }

    dynamic_array<uint8_t> Write()
    {
        dynamic_array<uint8_t> bytes;
        // The sink refers to bytes, so what the writer puts out ends up in the array that is
        // returned.
        MemoryCacheWriter sink(bytes);
        StreamWriteTransfer writer;
        writer.GetCachedWriter().InitWrite(sink);
        Transfer(writer);
        // Writing is completed before bytes is returned, since the writer works through a cache in
        // front of the sink.
        writer.GetCachedWriter().CompleteWriting();
        return bytes;
    }

private:
    template <class TransferFunction>
    static void Count(TransferFunction& transfer, size_t count)
    {
        // Narrowed to 32 bits so that a count takes one word whatever the width of size_t.
        uint32_t value = static_cast<uint32_t>(count);
        transfer.Transfer(value, "count");
    }
};
