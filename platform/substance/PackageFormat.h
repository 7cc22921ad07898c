// The kit's package and linked-blob bytes, and the graph they describe.
//
// Both are one format, little-endian, read front to back with nothing
// left over:
//
//   magic "KPKG", u16 version (1 package, 2 linked blob),
//   u8 log2 of the default width, u8 log2 of the default height (0-11),
//   u32 size of the whole (so that a stored blob tells its own length),
//   u16 input count, u16 node count, u16 output count;
//   inputs:  u32 UID, u8 type, u8 flags (bit 0 constant, blobs only),
//            u8 name length, the name, 4 x 32-bit value (float bits for
//            float types, integers for integer types);            >= 23 bytes
//   nodes:   u8 kind, u8 source count, u8 parameter count, u16 source
//            node per source (an earlier node), 8 bytes per parameter:
//            u8 from (0 constant, 1 input), u8 component, u16 input, f32
//            constant;                                             >= 3 bytes
//   outputs: u32 UID, u16 node, u16 size input (an integer-pair input
//            holding log2 of width and height, 0xFFFF for the default
//            size);                                                8 bytes
//   version 2 only: u16 re-formatted output count, each u32 UID, u8 pixel
//            format, u8 mip setting, 4 x {u32 source output UID, u8
//            channel, f32 first, f32 second}, u8 levels used;     59 bytes
//
// Node kinds with their sources and parameters:
//   0 noise     -            scale (lattice cells, 1-64), octaves (1-8), seed
//   1 gradient  -            angle in degrees, red, green, blue at 0, at 1
//   2 blend     a, b[, mask] opacity (mask's red scales it)
//   3 levels    a            in low, in high, gamma, out low, out high
//   4 normal    height       strength
//   5 image     -            the image input (an input of type 5) whose
//                            picture the caller supplies at each render
//
// Every count is checked against the bytes left at its element's smallest
// size before anything is made for it, sources point only backwards (no
// cycles), UIDs are unique per kind, and floats are finite.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace substancekit {
constexpr uint32_t kPackageMagic = 0x474B504B;  // "KPKG"
constexpr uint16_t kPackageVersion = 1;
constexpr uint16_t kLinkedVersion = 2;
constexpr int kMaxLog2Size = 11;
constexpr size_t kMaxElements = 4096;

enum NodeKind : uint8_t {
    kNodeNoise = 0,
    kNodeGradient = 1,
    kNodeBlend = 2,
    kNodeLevels = 3,
    kNodeNormal = 4,
    kNodeImage = 5,
    kNodeKindCount = 6,
};

struct PackageInput {
    uint32_t uid = 0;
    uint8_t type = 0;
    bool constant = false;
    std::string name;
    uint32_t value[4] = {};
};

struct NodeParameter {
    bool fromInput = false;
    uint8_t component = 0;
    uint16_t input = 0;
    float constant = 0;
};

struct PackageNode {
    NodeKind kind = kNodeNoise;
    std::vector<uint16_t> sources;
    std::vector<NodeParameter> parameters;
};

constexpr uint16_t kNoSizeInput = 0xFFFF;

struct PackageOutput {
    uint32_t uid = 0;
    uint16_t node = 0;
    uint16_t sizeInput = kNoSizeInput;
};

struct FormattedChannel {
    uint32_t sourceUID = 0;
    uint8_t channel = 0;
    float first = 0;
    float second = 1;
};

struct FormattedOutput {
    uint32_t uid = 0;
    uint8_t pixelFormat = 0;
    uint8_t mipmaps = 0;
    FormattedChannel channels[4];
    bool levelsUsed = false;
};

struct PackageGraph {
    uint16_t version = kPackageVersion;
    uint8_t log2Width = 8;
    uint8_t log2Height = 8;
    std::vector<PackageInput> inputs;
    std::vector<PackageNode> nodes;
    std::vector<PackageOutput> outputs;
    std::vector<FormattedOutput> formatted;  // version 2 only
};

// The sources and parameters a node kind takes: sources between min and
// max, parameters exactly.
struct NodeArity {
    int minSources;
    int maxSources;
    int parameters;
};
NodeArity ArityOf(NodeKind kind);

// Parses the bytes; false with the reason when they are not a well-formed
// package (or blob, when that version is allowed).
bool ReadPackage(const uint8_t* data, size_t size, bool allowLinked, PackageGraph& graph, std::string& error);
// The bytes of a graph (the linker writes its blobs with it).
std::vector<uint8_t> WritePackage(const PackageGraph& graph);
constexpr size_t kPackageHeaderSize = 18;
// The size the bytes record of themselves (the header must be there); 0
// when they do not start like a package.
size_t RecordedPackageSize(const uint8_t* data);
}
