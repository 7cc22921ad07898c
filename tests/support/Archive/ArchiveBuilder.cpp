/*
 * Builds complete archive files in memory from a list of nodes, in the current, legacy and version
 * 5 forms. BuildArchive picks the form; the node contents are joined into one stream, which the
 * newer forms cut into separately compressed blocks and the legacy forms store as a single body
 * behind their directory. Sizes and offsets not yet known are written as zero and patched once the
 * bytes they measure are in place. Each builder also records where header fields landed, so that a
 * caller can find and alter them. The compression helpers and the generator of test bytes can be
 * used alone.
 */
#include "tests/support/Archive/ArchiveBuilder.h"

#include <lz4.h>
#include <lz4frame.h>
#include <lz4hc.h>
#include <lzma.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace
{
// Appends to a vector owned by the caller, which must outlive this object. The appending methods
// return the offset at which their data starts; the builders use it for patching and for the
// recorded field positions. Integers are stored with the highest byte first.
class Bytes
{
public:
    explicit Bytes(std::vector<uint8_t>& out) : m_Out(out) {}
    size_t Size() const { return m_Out.size(); }
    size_t U16(uint16_t v) { return Put(v, 2); }
    size_t U32(uint32_t v) { return Put(v, 4); }
    size_t U64(uint64_t v) { return Put(v, 8); }
    // Adds a closing zero byte, so a text takes its length plus one. Raw adds nothing.
    size_t Text(const std::string& text)
    {
        const size_t at = m_Out.size();
        m_Out.insert(m_Out.end(), text.begin(), text.end());
        m_Out.push_back(0);
        return at;
    }
    size_t Raw(const std::string& bytes)
    {
        const size_t at = m_Out.size();
        m_Out.insert(m_Out.end(), bytes.begin(), bytes.end());
        return at;
    }
    size_t Zeros(size_t count)
    {
        const size_t at = m_Out.size();
        m_Out.insert(m_Out.end(), count, 0);
        return at;
    }
    // Overwrites four bytes that must already exist, from the last to the first, so the lowest
    // byte ends up last as in Put: 0x01020304 becomes 01 02 03 04.
    void PatchU32(size_t at, uint32_t v)
    {
        for (int i = 3; i >= 0; --i, v >>= 8)
            m_Out[at + i] = static_cast<uint8_t>(v);
    }
    void PatchU64(size_t at, uint64_t v)
    {
        for (int i = 7; i >= 0; --i, v >>= 8)
            m_Out[at + i] = static_cast<uint8_t>(v);
    }

private:
    size_t Put(uint64_t v, int width)
    {
        const size_t at = m_Out.size();
        // A width of 2 and the value 0x0140 append 01 and then 40; bits above the width are
        // dropped.
        for (int i = width - 1; i >= 0; --i)
            m_Out.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return at;
    }
    std::vector<uint8_t>& m_Out;
};

// The low six bits of the flags hold the compression code, and 0x40 marks a streamed block. The
// uncompressed size is kept because the stored bytes may not reveal it.
struct BuiltBlock
{
    uint32_t uncompressedSize;
    std::string stored;
    uint16_t flags;
};

std::string CompressWith(uint32_t code, const std::string& bytes)
{
    switch (code)
    {
    case 1:
        return CompressBlockLzma(bytes);
    case 2:
        return CompressBlockLz4(bytes);
    case 3:
        return CompressBlockLz4HC(bytes);
    // Code 0 and codes not listed above leave the bytes unchanged.
    default:
        return bytes;
    }
}

// Cuts the stream into pieces of blockSize, the last one possibly shorter: 250 bytes at a size of
// 100 give 100, 100 and 50. The block size must not be zero, or the loop would not advance. An
// empty stream gives no blocks.
std::vector<BuiltBlock> CutBlocks(const std::string& stream, const ArchiveBuildOptions& options)
{
    std::vector<BuiltBlock> blocks;
    size_t index = 0;
    for (size_t at = 0; at < stream.size(); at += options.blockSize, ++index)
    {
        const std::string piece = stream.substr(at, options.blockSize);
        // The codes repeat over the blocks: with codes 0 and 2, the first three blocks get 0, 2
        // and 0.
        const uint32_t code = options.blockCodes.empty() ? 0 : options.blockCodes[index % options.blockCodes.size()];
        const bool frame = options.lz4Frames && options.streamed && (code == 2 || code == 3);
        std::string stored = frame ? CompressFrameLz4(piece) : CompressWith(code, piece);
        // A block that does not shrink keeps its code and its bytes as they are.
        if (!frame && code != 0 && code != 1 && stored.size() >= piece.size())
            stored = piece;
        BuiltBlock block{static_cast<uint32_t>(piece.size()), stored,
                         static_cast<uint16_t>(code | (options.streamed ? 0x40 : 0))};
        blocks.push_back(block);
    }
    return blocks;
}

// Nodes follow each other without padding, so a node's offset is the sum of the sizes before it.
// The directory writers rely on this.
std::string StreamOf(const std::vector<ArchiveBuildNode>& nodes)
{
    std::string stream;
    for (const ArchiveBuildNode& node : nodes)
        stream += node.bytes;
    return stream;
}

void WriteCurrentDirectory(Bytes& out, const std::vector<ArchiveBuildNode>& nodes, uint64_t base,
                           ArchiveBuildLayout* layout)
{
    const size_t count = out.U32(static_cast<uint32_t>(nodes.size()));
    if (layout != nullptr)
        layout->fields.push_back({"node count", count, 4});
    // The offset is a running sum from base: with base 0, nodes of 10 and 20 bytes get offsets 0
    // and 10.
    uint64_t offset = base;
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        const size_t at = out.U64(offset);
        out.U64(nodes[i].bytes.size());
        out.U32(nodes[i].flags);
        out.Text(nodes[i].path);
        // Only the first node's fields are recorded. Its size lies 8 bytes after its offset, the
        // width of that offset.
        if (layout != nullptr && i == 0)
        {
            layout->fields.push_back({"node offset", at, 8});
            layout->fields.push_back({"node size", at + 8, 8});
        }
        offset += nodes[i].bytes.size();
    }
}

// The info block is built in a buffer of its own before the header, because the header states its
// stored and full sizes. The file is then the header, the info block and the data, or the header,
// the data and the info block when the options put it at the end.
BuiltArchive BuildCurrent(const std::vector<ArchiveBuildNode>& nodes, const ArchiveBuildOptions& options)
{
    BuiltArchive built;
    built.stream = StreamOf(nodes);
    const std::vector<BuiltBlock> blocks = CutBlocks(built.stream, options);

    // The blocks-info block: reserved bytes, blocks, directory.
    std::vector<uint8_t> info;
    Bytes infoOut(info);
    infoOut.Zeros(16);
    // These positions count from the start of the info block. They become file positions only when
    // placeInfo knows where the block lands.
    ArchiveBuildLayout infoLayout;
    // The call inside the braces writes the value and also yields its offset, so the order of
    // these statements is the order of the bytes in the file.
    infoLayout.fields.push_back({"block count", infoOut.U32(static_cast<uint32_t>(blocks.size())), 4});
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        const size_t at = infoOut.U32(blocks[i].uncompressedSize);
        infoOut.U32(static_cast<uint32_t>(blocks[i].stored.size()));
        infoOut.U16(blocks[i].flags);
        if (i == 0)
        {
            infoLayout.fields.push_back({"block uncompressed size", at, 4});
            infoLayout.fields.push_back({"block compressed size", at + 4, 4});
        }
    }
    WriteCurrentDirectory(infoOut, nodes, 0, &infoLayout);
    const std::string infoText(info.begin(), info.end());
    const std::string storedInfo = CompressWith(options.blocksInfoCompression, infoText);
    // Field offsets inside the info are only meaningful while it is stored.
    const bool infoStored = options.blocksInfoCompression == 0;

    const bool web = options.form == ArchiveBuildForm::kCurrentWeb;
    // The low bits carry the compression code of the info block, and the rest are single markers.
    // LZ4 info (code 2) at the end of a non-web file gives 0x40 | 2 | 0x80 = 0xC2.
    uint32_t flags = 0x40 | options.blocksInfoCompression | (options.blocksInfoAtEnd ? 0x80 : 0) | (web ? 0x100 : 0);
    Bytes out(built.bytes);
    out.Text(web ? "KovexWeb" : "KovexFS");
    built.layout.fields.push_back({"format version", out.U32(6), 4});
    out.Text("5.x.x");
    out.Text("5.3.1f1");
    // The total is unknown until the last byte is appended, so zero holds its place until the end
    // of this function.
    const size_t totalAt = out.U64(0);
    built.layout.fields.push_back({"total size", totalAt, 8});
    built.layout.fields.push_back(
        {"blocks info compressed size", out.U32(static_cast<uint32_t>(storedInfo.size())), 4});
    built.layout.fields.push_back({"blocks info uncompressed size", out.U32(static_cast<uint32_t>(info.size())), 4});
    built.layout.fields.push_back({"flags", out.U32(flags), 4});
    if (web)
        out.Zeros(1);

    // Appends the info block and, if it is uncompressed, moves its recorded fields by the block's
    // position. The block count lies behind 16 reserved bytes, so a block placed at 60 has its
    // count at 76.
    auto placeInfo = [&]()
    {
        const size_t at = out.Raw(storedInfo);
        if (infoStored)
        {
            for (ArchiveBuildLayout::Field field : infoLayout.fields)
            {
                field.offset += at;
                built.layout.fields.push_back(field);
            }
        }
    };
    if (!options.blocksInfoAtEnd)
        placeInfo();
    // Taken after the info block if that comes first, otherwise directly after the header; either
    // way it is where the first block starts.
    built.layout.dataOffset = out.Size();
    for (const BuiltBlock& block : blocks)
    {
        out.Raw(block.stored);
        built.layout.blockCodes.push_back(block.flags & 0x3F);
    }
    if (options.blocksInfoAtEnd)
        placeInfo();
    out.PatchU64(totalAt, built.bytes.size());
    return built;
}

// The older forms' directory: offsets count from the stream's start, which
// is where the directory itself lies.
std::string LegacyDirectoryAndData(const std::vector<ArchiveBuildNode>& nodes)
{
    // The directory's size must be known before its first entry is written, since the data offsets
    // include it. It is 4 bytes for the count and, per node, the path, its closing zero and two
    // 4-byte numbers. One node with a one-letter path gives 4 + 1 + 1 + 8 = 14, so its data starts
    // at 14.
    size_t directorySize = 4;
    for (const ArchiveBuildNode& node : nodes)
        directorySize += node.path.size() + 1 + 8;
    std::vector<uint8_t> directory;
    Bytes out(directory);
    out.U32(static_cast<uint32_t>(nodes.size()));
    uint64_t offset = directorySize;
    for (const ArchiveBuildNode& node : nodes)
    {
        out.Text(node.path);
        out.U32(static_cast<uint32_t>(offset));
        out.U32(static_cast<uint32_t>(node.bytes.size()));
        offset += node.bytes.size();
    }
    return std::string(directory.begin(), directory.end()) + StreamOf(nodes);
}

// Runs an encoder set up on the stream over all the bytes.
std::string EncodeLzma(lzma_stream& stream, const std::string& bytes)
{
    // All output must fit in this buffer, because the encoder is called just once with
    // LZMA_FINISH. The fixed 4096 bytes leave room when the input is tiny or empty. If space ran
    // out, the result would not be LZMA_STREAM_END and the function would throw.
    std::string out(bytes.size() + bytes.size() / 2 + 4096, '\0');
    stream.next_in = reinterpret_cast<const uint8_t*>(bytes.data());
    stream.avail_in = bytes.size();
    stream.next_out = reinterpret_cast<uint8_t*>(out.data());
    stream.avail_out = out.size();
    const lzma_ret result = lzma_code(&stream, LZMA_FINISH);
    out.resize(stream.total_out);
    // Runs before the result is checked, so the encoder's memory is released on failure as well.
    lzma_end(&stream);
    if (result != LZMA_STREAM_END)
        throw std::runtime_error("lzma encode");
    return out;
}

lzma_options_lzma FastLzmaOptions()
{
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 1);
    options.dict_size = 1 << 20;
    return options;
}

// 5 property bytes, an 8-byte size (unknown here) and the coded data.
std::string CompressLzmaAlone(const std::string& bytes)
{
    lzma_options_lzma options = FastLzmaOptions();
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_alone_encoder(&stream, &options) != LZMA_OK)
        throw std::runtime_error("lzma_alone_encoder");
    return EncodeLzma(stream, bytes);
}

// The directory and data form one body, compressed as a whole for the web form and plain for the
// raw one. The header therefore states a count of one and a single pair of sizes.
BuiltArchive BuildLegacy(const std::vector<ArchiveBuildNode>& nodes, bool web)
{
    BuiltArchive built;
    built.stream = LegacyDirectoryAndData(nodes);
    const std::string body = web ? CompressLzmaAlone(built.stream) : built.stream;
    Bytes out(built.bytes);
    out.Text(web ? "KovexWeb" : "KovexRaw");
    built.layout.fields.push_back({"format version", out.U32(3), 4});
    out.Text("5.x.x");
    out.Text("5.3.1f1");
    out.U32(0); // reserved word
    const size_t headerSizeAt = out.U32(0);
    built.layout.fields.push_back({"header size", headerSizeAt, 4});
    built.layout.fields.push_back({"count", out.U32(1), 4});
    built.layout.fields.push_back({"pair count", out.U32(1), 4});
    built.layout.fields.push_back({"compressed size", out.U32(static_cast<uint32_t>(body.size())), 4});
    built.layout.fields.push_back({"uncompressed size", out.U32(static_cast<uint32_t>(built.stream.size())), 4});
    const size_t fileSizeAt = out.U32(0);
    out.U32(0); // reserved word
    // Must happen after the last header word and before the body is appended, while the length so
    // far is exactly the header's size. The file size can be patched only after the body.
    out.PatchU32(headerSizeAt, static_cast<uint32_t>(out.Size()));
    built.layout.dataOffset = out.Size();
    out.Raw(body);
    out.PatchU32(fileSizeAt, static_cast<uint32_t>(built.bytes.size()));
    built.layout.blockCodes.push_back(web ? 1 : 0);
    return built;
}

// Offsets here have different origins: the header offset and the data offset count from the start
// of the file, the directory offset from the start of the header.
BuiltArchive BuildArchiveV5(const std::vector<ArchiveBuildNode>& nodes, const ArchiveBuildOptions& options)
{
    BuiltArchive built;
    built.stream = StreamOf(nodes);
    const std::vector<BuiltBlock> blocks = CutBlocks(built.stream, options);
    Bytes out(built.bytes);
    out.Text("KovexArchive");
    const size_t headerOffsetAt = out.U64(0);
    const size_t headerAt = out.Size();
    // The header starts right behind this field, so its place is known at once: 12 letters, a zero
    // byte and 8 offset bytes put it at 21.
    out.PatchU64(headerOffsetAt, headerAt);
    built.layout.fields.push_back({"header offset", headerOffsetAt, 8});
    built.layout.fields.push_back({"format version", out.U32(5), 4});
    out.Text("5.x.x");
    out.Text("5.3.1f1");
    out.Zeros(16 + 8);
    const size_t directoryOffsetAt = out.U32(0);
    built.layout.fields.push_back({"directory offset", directoryOffsetAt, 4});
    // The size is read after the field's own four bytes were written, so the offset leads to the
    // position just behind it, where the data offset word comes next.
    out.PatchU32(directoryOffsetAt, static_cast<uint32_t>(out.Size() - headerAt));
    const size_t dataOffsetAt = out.U32(0);
    built.layout.fields.push_back({"data offset", dataOffsetAt, 4});
    WriteCurrentDirectory(out, nodes, 0, &built.layout);
    built.layout.fields.push_back({"block count", out.U32(static_cast<uint32_t>(blocks.size())), 4});
    // Both tables have one entry more than there are blocks, so a block's size is the difference
    // of two neighbours. Uncompressed sizes of 100, 100 and 50 give 0, 100, 200 and 250. Without
    // blocks, nothing follows the count.
    if (!blocks.empty())
    {
        uint64_t uncompressed = 0;
        for (const BuiltBlock& block : blocks)
        {
            out.U64(uncompressed);
            uncompressed += block.uncompressedSize;
        }
        out.U64(uncompressed);
        uint64_t compressed = 0;
        for (size_t i = 0; i <= blocks.size(); ++i)
        {
            const size_t at = out.U64(compressed);
            // Entry 0 is zero by definition; entry 1 equals the first block's stored size. With a
            // single block it is the closing entry.
            if (i == 1)
                built.layout.fields.push_back({"block compressed offset", at, 8});
            // The closing entry belongs to no block, so its code and streamed mark are zero.
            out.U32(i < blocks.size() ? blocks[i].flags & 0x3F : 0);
            out.U32(i < blocks.size() && (blocks[i].flags & 0x40) ? 1 : 0);
            if (i < blocks.size())
                compressed += blocks[i].stored.size();
        }
    }
    out.PatchU32(dataOffsetAt, static_cast<uint32_t>(out.Size()));
    built.layout.dataOffset = out.Size();
    for (const BuiltBlock& block : blocks)
    {
        out.Raw(block.stored);
        built.layout.blockCodes.push_back(block.flags & 0x3F);
    }
    return built;
}
}

// The legacy forms take only the nodes; block size, codes and info placement have no effect on
// them. Both current forms go through the default case, which tells them apart itself.
BuiltArchive BuildArchive(const std::vector<ArchiveBuildNode>& nodes, const ArchiveBuildOptions& options)
{
    switch (options.form)
    {
    case ArchiveBuildForm::kLegacyWeb:
        return BuildLegacy(nodes, true);
    case ArchiveBuildForm::kLegacyRaw:
        return BuildLegacy(nodes, false);
    case ArchiveBuildForm::kArchiveV5:
        return BuildArchiveV5(nodes, options);
    default:
        return BuildCurrent(nodes, options);
    }
}

// Produces a bare LZ4 block that does not carry its uncompressed size, so the caller must store
// that separately. The buffer has the worst-case size, and a failed call gives an empty string.
std::string CompressBlockLz4(const std::string& bytes)
{
    std::string out(LZ4_compressBound(static_cast<int>(bytes.size())), '\0');
    const int size =
        LZ4_compress_default(bytes.data(), out.data(), static_cast<int>(bytes.size()), static_cast<int>(out.size()));
    out.resize(size > 0 ? size : 0);
    return out;
}

// Spends more effort on matches than CompressBlockLz4, but the result is the same block format and
// is decoded the same way.
std::string CompressBlockLz4HC(const std::string& bytes)
{
    std::string out(LZ4_compressBound(static_cast<int>(bytes.size())), '\0');
    const int size = LZ4_compress_HC(bytes.data(), out.data(), static_cast<int>(bytes.size()),
                                     static_cast<int>(out.size()), LZ4HC_CLEVEL_DEFAULT);
    out.resize(size > 0 ? size : 0);
    return out;
}

// Unlike a bare block, a frame has its own header and end mark. Zeroed preferences mean the
// library's defaults, apart from the block size set here.
std::string CompressFrameLz4(const std::string& bytes)
{
    LZ4F_preferences_t preferences;
    memset(&preferences, 0, sizeof(preferences));
    preferences.frameInfo.blockSizeID = LZ4F_max64KB;
    std::string out(LZ4F_compressFrameBound(bytes.size(), &preferences), '\0');
    const size_t size = LZ4F_compressFrame(out.data(), out.size(), bytes.data(), bytes.size(), &preferences);
    // Errors come back as a size_t as well, so the value must be tested before it is used as a
    // length.
    out.resize(LZ4F_isError(size) ? 0 : size);
    return out;
}

// The result is 5 property bytes followed by raw LZMA1 data, with no size field, which sets it
// apart from CompressLzmaAlone. A decoder needs the properties first and must get the uncompressed
// length from elsewhere.
std::string CompressBlockLzma(const std::string& bytes)
{
    lzma_options_lzma options = FastLzmaOptions();
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    uint8_t properties[5];
    if (lzma_properties_encode(&filters[0], properties) != LZMA_OK)
        throw std::runtime_error("lzma_properties_encode");
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&stream, filters) != LZMA_OK)
        throw std::runtime_error("lzma_raw_encoder");
    return std::string(reinterpret_cast<const char*>(properties), 5) + EncodeLzma(stream, bytes);
}

// The same size, seed and repetition give the same bytes in each run, as the state depends on
// nothing else.
std::string MakeTestBytes(size_t size, uint32_t seed, int repetition)
{
    std::string bytes(size, '\0');
    uint32_t state = seed * 2654435761u + 1;
    size_t i = 0;
    while (i < size)
    {
        state = state * 1664525u + 1013904223u;
        const char value = static_cast<char>(state >> 24);
        // Runs of a repeated byte make the data compressible.
        const size_t run = repetition > 0 ? 1 + ((state >> 8) % static_cast<uint32_t>(repetition * 4)) : 1;
        for (size_t r = 0; r < run && i < size; ++r)
            bytes[i++] = value;
    }
    return bytes;
}

void WriteBytesFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // Binary mode keeps platforms that translate line ends from changing the bytes. An existing
    // file is replaced.
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        throw std::runtime_error("cannot write " + path);
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}
