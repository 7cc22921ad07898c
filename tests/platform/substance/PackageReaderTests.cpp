// The package reader against packages written byte by byte by the tests'
// own writer: a good package reads back as written, and every damaged one
// (each truncation, each field made wrong) is refused with a reason.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/substance/PackageFormat.h"
#include "tests/support/Substance/SubstancePackageWriter.h"

using namespace substancekit;

namespace {
bool Reads(const std::vector<uint8_t>& bytes, std::string* reason = nullptr) {
    PackageGraph graph;
    std::string error;
    const bool read = ReadPackage(bytes.data(), bytes.size(), false, graph, error);
    if (reason != nullptr) *reason = error;
    return read;
}

// Stores the low byte first: 4000, which is 0x0FA0, becomes A0 0F. It overwrites in place and
// never grows the vector, so at + 1 must already be a valid index.
void PutU16At(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
    bytes[at] = uint8_t(value);
    bytes[at + 1] = uint8_t(value >> 8);
}
}

TEST(SubstancePackageReader, TheTestPackageReadsAsWritten) {
    const std::vector<uint8_t> bytes = WriteTestSubstancePackage();
    PackageGraph graph;
    std::string error;
    ASSERT_TRUE(ReadPackage(bytes.data(), bytes.size(), false, graph, error)) << error;
    EXPECT_EQ(graph.log2Width, 6);
    // Asserted rather than expected, because the lines below index into the vector and a short one
    // must end the test here.
    ASSERT_EQ(graph.inputs.size(), 4u);
    EXPECT_EQ(graph.inputs[0].name, "$outputsize");
    EXPECT_EQ(graph.inputs[0].type, 8);
    EXPECT_EQ(graph.inputs[0].value[0], 6u);
    EXPECT_EQ(graph.inputs[3].name, "bumpiness");
    ASSERT_EQ(graph.nodes.size(), 5u);
    EXPECT_EQ(graph.nodes[1].kind, kNodeLevels);
    EXPECT_EQ(graph.nodes[1].sources, std::vector<uint16_t>{0});
    ASSERT_EQ(graph.outputs.size(), 3u);
    EXPECT_EQ(graph.outputs[1].uid, 101u);
    EXPECT_EQ(graph.outputs[1].node, 4);
    EXPECT_EQ(graph.outputs[1].sizeInput, 0);
    // What the kit writes reads the same again.
    const std::vector<uint8_t> again = WritePackage(graph);
    // Comparing all the bytes also covers fields that no check above names: a value the reader
    // dropped or changed would come out different here.
    EXPECT_EQ(again, bytes);
}

TEST(SubstancePackageReader, EveryTruncationIsRefused) {
    const std::vector<uint8_t> bytes = WriteTestSubstancePackage();
    for (size_t length = 0; length < bytes.size(); ++length) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + length);
        // Bytes 8 to 11 hold the recorded size, low byte first. Left alone it would disagree with
        // every cut, and the size check could refuse them all before the later bounds checks ran.
        // Cuts under 12 bytes have no complete size field to patch.
        if (cut.size() >= 12)
            for (int k = 0; k < 4; ++k) cut[8 + k] = uint8_t(length >> (8 * k));  // a recorded size that agrees
        EXPECT_FALSE(Reads(cut)) << "length " << length;
    }
}

TEST(SubstancePackageReader, DamagedFieldsAreRefusedWithTheirReason) {
    // Offsets in the test package: header 18 bytes; input 0 ("$outputsize",
    // 11 characters) is 7 + 11 + 16 = 34 bytes.
    constexpr size_t kFirstInput = 18, kFirstNode = 18 + 34 + 34 + 27 + 32;
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* reason;
    };
    // The node offsets build on each other. kFirstNode is 145 and the first node takes 3 + 24 = 27
    // bytes, so the second starts at 172 and its source index sits at 175. Writing 1 there makes
    // node 1 name itself, which is refused because a source must have a lower index. Parameter
    // input 7 is refused because the package has four inputs, 0 to 3.
    const Case cases[] = {
        {"magic", [](auto& b) { b[0] = 'X'; }, "not a package"},
        {"version", [](auto& b) { PutU16At(b, 4, 3); }, "unknown version"},
        {"linked version in a package", [](auto& b) { PutU16At(b, 4, 2); }, "unknown version"},
        {"default size", [](auto& b) { b[6] = 12; }, "default size too large"},
        {"recorded size", [](auto& b) { b[8] ^= 1; }, "recorded size differs from the data"},
        {"input count", [](auto& b) { PutU16At(b, 12, 0xFFFF); }, "input count beyond the data"},
        {"node count", [](auto& b) { PutU16At(b, 14, 4000); }, "node count beyond the data"},
        {"input type", [](auto& b) { b[kFirstInput + 4] = 6; }, "unknown input type"},
        {"input flags", [](auto& b) { b[kFirstInput + 5] = 1; }, "unknown input flags"},
        {"duplicate input", [](auto& b) { b[kFirstInput + 34] = 1; }, "duplicate input UID"},
        {"node kind", [](auto& b) { b[kFirstNode] = 9; }, "unknown node kind"},
        {"node arity", [](auto& b) { b[kFirstNode + 2] = 2; }, "node sources or parameters do not fit its kind"},
        {"parameter input", [](auto& b) { PutU16At(b, kFirstNode + 3 + 16 + 2, 7); }, "node parameter names no input"},
        {"parameter not finite", [](auto& b) { std::memset(&b[kFirstNode + 3 + 4], 0xFF, 4); }, "bad node parameter"},
        {"forward source", [](auto& b) { PutU16At(b, kFirstNode + 3 + 24 + 3, 1); },
         "node source is not an earlier node"},
    };
    const std::vector<uint8_t> good = WriteTestSubstancePackage();
    ASSERT_TRUE(Reads(good));
    for (const Case& c : cases) {
        // A fresh copy for each case keeps the damages from adding up, so the reason belongs to
        // one change.
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        std::string reason;
        EXPECT_FALSE(Reads(bytes, &reason)) << c.name;
        EXPECT_EQ(reason, c.reason) << c.name;
    }
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    // Written after the extra byte is added, so the recorded size agrees and only the trailing
    // byte is left to refuse.
    for (int k = 0; k < 4; ++k) longer[8 + k] = uint8_t(longer.size() >> (8 * k));
    std::string reason;
    EXPECT_FALSE(Reads(longer, &reason));
    EXPECT_EQ(reason, "bytes after the package");
}
