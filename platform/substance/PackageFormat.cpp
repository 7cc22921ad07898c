// Reading and writing the package bytes of PackageFormat.h. The reader is
// the one place outside bytes enter the kit: it checks every count against
// the bytes that remain before it makes room for the elements.
#include "platform/substance/PackageFormat.h"

#include <cmath>
#include <cstring>
#include <set>

#include "platform/substance/SubstanceKit.h"

namespace substancekit {
namespace {
// Turns package bytes into a PackageGraph and a graph back into bytes. ReadPackage checks the
// header, then runs the section readers in stored order over one PackageReader, whose position is
// the state they share. The order matters: nodes are checked against the inputs, outputs against
// nodes and inputs, and re-formatted channels against the outputs already in the graph. The first
// failed check stores its reason and ends the parse. WritePackage emits the same fields in the
// same order, so a layout change has to be made on both sides and in the size constants.
constexpr size_t kMinInputBytes = 4 + 1 + 1 + 1 + 16;
constexpr size_t kMinNodeBytes = 3;
constexpr size_t kOutputBytes = 8;
constexpr size_t kParameterBytes = 8;
// Four channels of 4 + 1 + 4 + 4 = 13 bytes sit between the six leading bytes and the levels byte.
// This has to be the exact size, because ReadFormatted checks the space once for its whole list.
constexpr size_t kFormattedBytes = 4 + 1 + 1 + 4 * 13 + 1;

// A cursor over bytes that stay the caller's and must outlive it. The read methods advance without
// a bounds check, so the caller first has to establish the space with Has or Left.
class PackageReader {
public:
    PackageReader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}

    size_t Left() const { return m_Size - m_At; }
    // Comparing with the remainder, rather than adding to the position, keeps a huge request from
    // overflowing the sum.
    bool Has(size_t bytes) const { return bytes <= Left(); }
    uint8_t U8() { return m_Data[m_At++]; }
    uint16_t U16() {
        const uint16_t value = uint16_t(m_Data[m_At] | (m_Data[m_At + 1] << 8));
        m_At += 2;
        return value;
    }
    uint32_t U32() {
        uint32_t value = 0;
        // Starts at the last byte, the most significant one: 4B 50 4B 47 becomes 0x474B504B.
        for (int k = 3; k >= 0; --k) value = (value << 8) | m_Data[m_At + k];
        m_At += 4;
        return value;
    }
    float F32() {
        const uint32_t bits = U32();
        float value;
        // Copies the bit pattern without breaking the aliasing rules. NaN and infinity come
        // through unchanged, so callers test the result with isfinite.
        std::memcpy(&value, &bits, 4);
        return value;
    }
    std::string Text(size_t length) {
        std::string text(reinterpret_cast<const char*>(m_Data + m_At), length);
        m_At += length;
        return text;
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At = 0;
};

// Returns false so that a check can store its reason and leave in one statement.
bool Fail(std::string& error, const char* reason) {
    error = reason;
    return false;
}

bool ReadInputs(PackageReader& in, size_t count, bool linked, PackageGraph& graph, std::string& error) {
    // The limit is tested first, which keeps the product small (at most 4096 * 23 = 94208). Three
    // inputs, for example, need at least 69 bytes left before the resize allocates.
    if (count > kMaxElements || count * kMinInputBytes > in.Left()) return Fail(error, "input count beyond the data");
    graph.inputs.resize(count);
    std::set<uint32_t> uids;
    for (PackageInput& input : graph.inputs) {
        // The fixed bytes up to the name length. The check on the count assumed empty names, and
        // earlier names may have used up that space, so each input is checked again.
        if (!in.Has(7)) return Fail(error, "truncated input");
        input.uid = in.U32();
        input.type = in.U8();
        const uint8_t flags = in.U8();
        const size_t nameLength = in.U8();
        if (!IsSubstanceInputTypeKnown(input.type)) return Fail(error, "unknown input type");
        // Bit 0 is the one flag with a meaning, and a plain package may not set it.
        if (flags > 1 || (flags != 0 && !linked)) return Fail(error, "unknown input flags");
        input.constant = flags != 0;
        if (!uids.insert(input.uid).second) return Fail(error, "duplicate input UID");
        // The 16 bytes are the four value words after the name, so one check covers both reads.
        if (!in.Has(nameLength + 16)) return Fail(error, "truncated input");
        input.name = in.Text(nameLength);
        for (uint32_t& word : input.value) word = in.U32();
        // Types 0 to 3 hold floats. All four words are tested whatever the component count, so a
        // single float with a NaN in its fourth word is refused too.
        if (input.type <= 3)
            for (uint32_t word : input.value) {
                float value;
                std::memcpy(&value, &word, 4);
                if (!std::isfinite(value)) return Fail(error, "input value not finite");
            }
    }
    return true;
}

// Needs graph.inputs complete, since parameters refer to inputs by index.
bool ReadNodes(PackageReader& in, size_t count, PackageGraph& graph, std::string& error) {
    if (count > kMaxElements || count * kMinNodeBytes > in.Left()) return Fail(error, "node count beyond the data");
    graph.nodes.resize(count);
    for (size_t index = 0; index < count; ++index) {
        PackageNode& node = graph.nodes[index];
        if (!in.Has(3)) return Fail(error, "truncated node");
        const uint8_t kind = in.U8();
        const int sources = in.U8();
        const int parameters = in.U8();
        // Tested before the cast, so that ArityOf gets a kind it has a row for and not its
        // all-zero default.
        if (kind >= kNodeKindCount) return Fail(error, "unknown node kind");
        node.kind = NodeKind(kind);
        const NodeArity arity = ArityOf(node.kind);
        if (sources < arity.minSources || sources > arity.maxSources || parameters != arity.parameters)
            return Fail(error, "node sources or parameters do not fit its kind");
        // Done after the arity check, which bounds both counts. A blend with a mask needs 3 * 2 +
        // 1 * 8 = 14 more bytes.
        if (!in.Has(size_t(sources) * 2 + size_t(parameters) * kParameterBytes)) return Fail(error, "truncated node");
        for (int k = 0; k < sources; ++k) {
            const uint16_t source = in.U16();
            // Node 0 can therefore have no sources, and node 5 may name nodes 0 to 4. Walking the
            // nodes in stored order meets each source before its user.
            if (source >= index) return Fail(error, "node source is not an earlier node");
            node.sources.push_back(source);
        }
        for (int k = 0; k < parameters; ++k) {
            NodeParameter parameter;
            const uint8_t from = in.U8();
            parameter.component = in.U8();
            parameter.input = in.U16();
            parameter.constant = in.F32();
            if (from > 1 || parameter.component > 3 || !std::isfinite(parameter.constant))
                return Fail(error, "bad node parameter");
            parameter.fromInput = from == 1;
            // The index is checked only for a parameter that reads an input. Otherwise it is kept
            // as stored, so test fromInput before using it.
            if (parameter.fromInput && parameter.input >= graph.inputs.size())
                return Fail(error, "node parameter names no input");
            node.parameters.push_back(parameter);
        }
        // Both lookups stay in range: the arity of this kind guarantees one parameter, and the
        // loop above has checked its input index.
        if (node.kind == kNodeImage &&
            (!node.parameters[0].fromInput || graph.inputs[node.parameters[0].input].type != 5))
            return Fail(error, "image node names no image input");
    }
    return true;
}

bool ReadOutputs(PackageReader& in, size_t count, PackageGraph& graph, std::string& error) {
    // Outputs have a fixed size, so this one check covers the reads of the whole loop.
    if (count > kMaxElements || count * kOutputBytes > in.Left()) return Fail(error, "output count beyond the data");
    graph.outputs.resize(count);
    std::set<uint32_t> uids;
    for (PackageOutput& output : graph.outputs) {
        output.uid = in.U32();
        output.node = in.U16();
        output.sizeInput = in.U16();
        if (output.node >= graph.nodes.size()) return Fail(error, "output names no node");
        // The marker 0xFFFF cannot be mistaken for a real index, because an input count stops at
        // 4096. Type 8 is the integer pair.
        if (output.sizeInput != kNoSizeInput &&
            (output.sizeInput >= graph.inputs.size() || graph.inputs[output.sizeInput].type != 8))
            return Fail(error, "output size input is no integer pair");
        if (!uids.insert(output.uid).second) return Fail(error, "duplicate output UID");
    }
    return true;
}

// Runs for linked blobs only and after ReadOutputs. Channels name their source by UID, not by
// index, so the output UIDs are gathered into a set first.
bool ReadFormatted(PackageReader& in, PackageGraph& graph, std::string& error) {
    if (!in.Has(2)) return Fail(error, "truncated blob");
    const size_t count = in.U16();
    if (count > kMaxElements || count * kFormattedBytes > in.Left())
        return Fail(error, "re-formatted output count beyond the data");
    std::set<uint32_t> sources;
    for (const PackageOutput& output : graph.outputs) sources.insert(output.uid);
    graph.formatted.resize(count);
    for (FormattedOutput& output : graph.formatted) {
        output.uid = in.U32();
        output.pixelFormat = in.U8();
        output.mipmaps = in.U8();
        for (FormattedChannel& channel : output.channels) {
            channel.sourceUID = in.U32();
            channel.channel = in.U8();
            channel.first = in.F32();
            channel.second = in.F32();
            if (sources.count(channel.sourceUID) == 0) return Fail(error, "re-formatted channel names no output");
            if (channel.channel > 3 || !std::isfinite(channel.first) || !std::isfinite(channel.second))
                return Fail(error, "bad re-formatted channel");
        }
        const uint8_t levels = in.U8();
        if (levels > 1 || !IsSubstancePixelFormatRendered(output.pixelFormat))
            return Fail(error, "bad re-formatted output");
        output.levelsUsed = levels != 0;
    }
    return true;
}

// Appends in the byte order PackageReader expects. Wider values are split by shifts, so the byte
// order of the host plays no part.
class PackageWriter {
public:
    void U8(uint8_t value) { m_Bytes.push_back(value); }
    void U16(uint16_t value) {
        U8(uint8_t(value));
        U8(uint8_t(value >> 8));
    }
    void U32(uint32_t value) {
        for (int k = 0; k < 4; ++k) U8(uint8_t(value >> (8 * k)));
    }
    void F32(float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        U32(bits);
    }
    void Text(const std::string& text) { m_Bytes.insert(m_Bytes.end(), text.begin(), text.end()); }
    // Mutable, because WritePackage patches the size field once everything else is written.
    std::vector<uint8_t>& Bytes() { return m_Bytes; }

private:
    std::vector<uint8_t> m_Bytes;
};
}

// ReadNodes accepts or refuses a node by these numbers, so a new kind needs a row here as well as
// a place in the enum.
NodeArity ArityOf(NodeKind kind) {
    switch (kind) {
    case kNodeNoise: return {0, 0, 3};
    // One angle and three colour channels at each end: 1 + 3 + 3.
    case kNodeGradient: return {0, 0, 7};
    case kNodeBlend: return {2, 3, 1};
    case kNodeLevels: return {1, 1, 5};
    case kNodeNormal: return {1, 1, 1};
    case kNodeImage: return {0, 0, 1};
    default: return {0, 0, 0};
    }
}

size_t RecordedPackageSize(const uint8_t* data) {
    PackageReader in(data, kPackageHeaderSize);
    if (in.U32() != kPackageMagic) return 0;
    // These two reads step over the version and the two log2 bytes to reach the size at offset 8.
    in.U16();
    in.U16();
    return in.U32();
}

bool ReadPackage(const uint8_t* data, size_t size, bool allowLinked, PackageGraph& graph, std::string& error) {
    // Drops what the caller's graph held before. After a failure the graph keeps whatever was read
    // up to that point, so its contents mean something only when the result is true.
    graph = PackageGraph();
    // Covers the header reads down to the output count: 4 + 2 + 1 + 1 + 4 + 2 + 2 + 2 = 18 bytes.
    if (data == nullptr || size < kPackageHeaderSize) return Fail(error, "shorter than a package header");
    PackageReader in(data, size);
    if (in.U32() != kPackageMagic) return Fail(error, "not a package");
    graph.version = in.U16();
    if (graph.version != kPackageVersion && !(allowLinked && graph.version == kLinkedVersion))
        return Fail(error, "unknown version");
    graph.log2Width = in.U8();
    graph.log2Height = in.U8();
    if (graph.log2Width > kMaxLog2Size || graph.log2Height > kMaxLog2Size) return Fail(error, "default size too large");
    if (in.U32() != size) return Fail(error, "recorded size differs from the data");
    const size_t inputs = in.U16();
    const size_t nodes = in.U16();
    const size_t outputs = in.U16();
    const bool linked = graph.version == kLinkedVersion;
    if (!ReadInputs(in, inputs, linked, graph, error) || !ReadNodes(in, nodes, graph, error) ||
        !ReadOutputs(in, outputs, graph, error))
        return false;
    if (linked && !ReadFormatted(in, graph, error)) return false;
    if (in.Left() != 0) return Fail(error, "bytes after the package");
    return true;
}

// Checks nothing itself: the graph must already keep the reader's limits, such as 4096 elements a
// list and names of at most 255 bytes, for the counts to fit their fields.
std::vector<uint8_t> WritePackage(const PackageGraph& graph) {
    PackageWriter out;
    out.U32(kPackageMagic);
    out.U16(graph.version);
    out.U8(graph.log2Width);
    out.U8(graph.log2Height);
    out.U32(0);  // the size, filled in at the end
    out.U16(uint16_t(graph.inputs.size()));
    out.U16(uint16_t(graph.nodes.size()));
    out.U16(uint16_t(graph.outputs.size()));
    for (const PackageInput& input : graph.inputs) {
        out.U32(input.uid);
        out.U8(input.type);
        out.U8(input.constant ? 1 : 0);
        out.U8(uint8_t(input.name.size()));
        out.Text(input.name);
        for (uint32_t word : input.value) out.U32(word);
    }
    for (const PackageNode& node : graph.nodes) {
        out.U8(node.kind);
        out.U8(uint8_t(node.sources.size()));
        out.U8(uint8_t(node.parameters.size()));
        for (uint16_t source : node.sources) out.U16(source);
        for (const NodeParameter& parameter : node.parameters) {
            out.U8(parameter.fromInput ? 1 : 0);
            out.U8(parameter.component);
            out.U16(parameter.input);
            out.F32(parameter.constant);
        }
    }
    for (const PackageOutput& output : graph.outputs) {
        out.U32(output.uid);
        out.U16(output.node);
        out.U16(output.sizeInput);
    }
    if (graph.version == kLinkedVersion) {
        out.U16(uint16_t(graph.formatted.size()));
        for (const FormattedOutput& output : graph.formatted) {
            out.U32(output.uid);
            out.U8(output.pixelFormat);
            out.U8(output.mipmaps);
            for (const FormattedChannel& channel : output.channels) {
                out.U32(channel.sourceUID);
                out.U8(channel.channel);
                out.F32(channel.first);
                out.F32(channel.second);
            }
            out.U8(output.levelsUsed ? 1 : 0);
        }
    }
    std::vector<uint8_t>& bytes = out.Bytes();
    const uint32_t size = uint32_t(bytes.size());
    // The size field follows 4 + 2 + 1 + 1 = 8 bytes. A total of 300 (0x12C) is stored as 2C 01 00
    // 00.
    for (int k = 0; k < 4; ++k) bytes[8 + k] = uint8_t(size >> (8 * k));
    return bytes;
}
}
