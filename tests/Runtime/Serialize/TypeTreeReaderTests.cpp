/*
 * Checks that ReadTypeTree takes both stored encodings of a type tree, the blob of nodes and
 * strings and the older node-by-node form, and refuses damaged input. The bytes come from the test
 * writers or are appended by hand, and pass through the local Read helper, which also measures how
 * many were consumed. The version number picks the encoding, so each test has to pair its bytes
 * with a fitting version. Refused input must give false and leave a tree of one node, and the log
 * is checked for what the reader may report itself.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/support/Log/LogCapture.h"
#include "tests/support/Serialize/TypeTreeTestSupport.h"
#include "tests/support/Serialize/SerializeTestObjects.h"
#include "tests/support/Serialize/SerializeTestSupport.h"
#include "tests/support/Serialize/TypeTreeWriters.h"

namespace
{
// The malformed old trees are checked by counting this text in the log, so it has to follow the
// reader's own wording.
const char* const kInvalidHeader = "Fatal error while reading file. Header is invalid!";

bool Read(TypeTree& tree, const std::vector<uint8_t>& data, int version, bool swap, size_t* consumed = nullptr)
{
    // Exactly sized, so that a read past the end is caught.
    const uint8_t* begin = data.data();
    // ReadTypeTree advances the cursor it is given, so begin is kept apart to work out the
    // distance. The distance is stored for a failed read too.
    const uint8_t* cursor = begin;
    const bool ok = ReadTypeTree(tree, cursor, begin + data.size(), version, swap);
    if (consumed != nullptr)
        *consumed = static_cast<size_t>(cursor - begin);
    return ok;
}

TypeTree EveryKindTree()
{
    EveryKindObject object;
    TypeTree tree;
    BuildTypeTree(object, tree);
    return tree;
}

void AppendText(std::vector<uint8_t>& out, const char* text)
{
    // The + 1 copies the NUL, which is the only thing that ends a text in this form, as no length
    // goes before it.
    out.insert(out.end(), text, text + std::strlen(text) + 1);
}

// One old-form node of the "any other version" layout with the given child count.
void AppendOldNode(std::vector<uint8_t>& out, const char* type, const char* name, uint32_t childCount)
{
    AppendText(out, type);
    AppendText(out, name);
    // The child count is the last of the six integers, and the children follow their parent
    // directly. Callers must therefore append nodes depth first, and bytes cut from the end of a
    // node come out of its child count.
    for (uint32_t value : {uint32_t(4), uint32_t(0), uint32_t(0), uint32_t(1), uint32_t(0), childCount})
        AppendUInt32(out, value, false);
}
}

TEST(ReadTypeTree, BothEncodingsRoundTripInBothByteOrders)
{
    const TypeTree original = EveryKindTree();
    struct Case
    {
        int version;
        bool swap;
    };
    // Both encodings appear with and without swapping. The old-form versions are 9, 11, 2 and 5.
    const Case cases[] = {{10, false}, {15, false}, {17, true}, {9, false}, {11, true}, {2, false}, {5, true}};
    for (const Case& c : cases)
    {
        // Version 10 is a blob but 11 is the old form again, and from 12 on it is the blob for
        // good. A plain "version >= 10" would write the wrong bytes for the {11, true} case.
        const bool blob = c.version == 10 || c.version > 11;
        std::vector<uint8_t> data =
            blob ? WriteBlobTypeTree(original, c.swap) : WriteOldTypeTree(original, c.version, c.swap);
        data.push_back(0xEE); // whatever follows the tree stays unread
        TypeTree read;
        size_t consumed = 0;
        ASSERT_TRUE(Read(read, data, c.version, c.swap, &consumed)) << c.version;
        EXPECT_EQ(consumed, data.size() - 1);
        EXPECT_TRUE(TypeTree::IsEqual(read.Root(), original.Root())) << c.version;
        EXPECT_EQ(DescribeTree(read), DescribeTree(original)) << c.version;
        // IsEqual takes no notice of the index, so it is compared node by node.
        for (size_t i = 0; i < original.GetNodeCount(); ++i)
            EXPECT_EQ(read.GetNode(i).index, original.GetNode(i).index);
    }
}

TEST(ReadTypeTree, OldFormOfVersionThreeKeepsTheDefaultsItDoesNotStore)
{
    const TypeTree original = EveryKindTree();
    TypeTree read;
    ASSERT_TRUE(Read(read, WriteOldTypeTree(original, 3, true), 3, true));
    ASSERT_EQ(read.GetNodeCount(), original.GetNodeCount());
    for (size_t i = 0; i < read.GetNodeCount(); ++i)
    {
        // The bytes of version 3 hold neither index nor meta flags, so the reader must leave -1
        // and 0, although the original tree has other values. That is why IsEqual is not used
        // here.
        EXPECT_EQ(read.GetNode(i).index, -1);
        EXPECT_EQ(read.GetNode(i).metaFlags, 0u);
        EXPECT_EQ(read.GetNode(i).byteSize, original.GetNode(i).byteSize);
        EXPECT_EQ(read.GetNode(i).version, original.GetNode(i).version);
        EXPECT_EQ(read.GetNode(i).isArray, original.GetNode(i).isArray);
    }
}

TEST(ReadTypeTree, OldFormRenamesThirtyTwoBitTypes)
{
    std::vector<uint8_t> data;
    AppendOldNode(data, "Thing", "Base", 2);
    AppendOldNode(data, "SInt32", "m_Count", 0);
    AppendOldNode(data, "UInt32", "m_Mask", 0);
    TypeTree tree;
    ASSERT_TRUE(Read(tree, data, 8, false));
    EXPECT_STREQ(TypeTreeIterator(&tree, 1).Type(), "int");
    EXPECT_STREQ(TypeTreeIterator(&tree, 2).Type(), "unsigned int");
    // The new name is stored as a flagged offset into the common table, just as if "int" had been
    // in the file, and takes no room in the tree's own strings.
    EXPECT_EQ(tree.GetNode(1).typeStrOffset, CommonStringOffset("int") | kCommonStringFlag);
    // Only the root's type and the two field names were not common.
    EXPECT_EQ(tree.GetStringBuffer().size(), std::strlen("Thing") + std::strlen("m_Count") + std::strlen("m_Mask") + 3);
}

TEST(ReadTypeTree, BlobFormNeedsAllItsDeclaredBytes)
{
    // 2 nodes and 10 string bytes need 8 + 48 + 10 = 66 bytes.
    TypeTree two;
    // The child is added before any text is set. Each node takes 24 bytes in the blob, whatever
    // its names.
    const TypeTreeIterator child = two.AddChild(two.Root());
    two.SetType(two.Root(), "Root12345"); // 10 bytes with the NUL
    two.SetName(two.Root(), "Base");
    two.SetType(child, "int");
    two.SetName(child, "m_Name");
    std::vector<uint8_t> data = WriteBlobTypeTree(two);
    ASSERT_EQ(data.size(), 66u);
    TypeTree read;
    EXPECT_TRUE(Read(read, data, 15, false));
    // 65 bytes are left while the header still asks for 66, so the read must fail on the size
    // alone.
    data.pop_back();
    EXPECT_FALSE(Read(read, data, 15, false));
    EXPECT_EQ(read.GetNodeCount(), 1u); // a failed read leaves a lone root
}

TEST(ReadTypeTree, MalformedBlobsAreRefused)
{
    const TypeTree original = EveryKindTree();
    const std::vector<uint8_t> good = WriteBlobTypeTree(original);
    // The blob is two four-byte counts, the nodes, then the strings. This offset lets a case work
    // out the length of the strings.
    const size_t stringsStart = 8 + original.GetNodeCount() * sizeof(TypeTreeNode);
    struct Case
    {
        const char* what;
        void (*damage)(std::vector<uint8_t>&, size_t);
    };
    // Each case breaks one rule of a good blob. Bytes 0 to 3 are the node count and 4 to 7 the
    // string size; the first node is at 8 and the second at 8 + 24. The local offset is set to
    // exactly the length of the strings, the first value that is out of range. The depth rules are
    // that the first node has depth 0, no later one does, and a child is one deeper than its
    // parent.
    const Case cases[] = {
        {"no nodes", [](std::vector<uint8_t>& d, size_t) { std::memset(d.data(), 0, 4); }},
        {"huge node count", [](std::vector<uint8_t>& d, size_t) { std::memset(d.data(), 0xFF, 4); }},
        {"huge string size", [](std::vector<uint8_t>& d, size_t) { std::memset(d.data() + 4, 0xFF, 4); }},
        {"strings without their last NUL", [](std::vector<uint8_t>& d, size_t) { d.back() = 'x'; }},
        {"local offset past the strings", [](std::vector<uint8_t>& d, size_t s)
         { reinterpret_cast<TypeTreeNode*>(d.data() + 8)->nameStrOffset = static_cast<uint32_t>(d.size() - s); }},
        {"common offset inside a name", [](std::vector<uint8_t>& d, size_t)
         { reinterpret_cast<TypeTreeNode*>(d.data() + 8)->typeStrOffset = kCommonStringFlag | 1; }},
        {"common offset past the table", [](std::vector<uint8_t>& d, size_t)
         { reinterpret_cast<TypeTreeNode*>(d.data() + 8)->typeStrOffset = kCommonStringFlag | 5000; }},
        {"root below depth 0",
         [](std::vector<uint8_t>& d, size_t) { reinterpret_cast<TypeTreeNode*>(d.data() + 8)->depth = 1; }},
        {"second root",
         [](std::vector<uint8_t>& d, size_t) { reinterpret_cast<TypeTreeNode*>(d.data() + 8 + 24)->depth = 0; }},
        {"depth jump",
         [](std::vector<uint8_t>& d, size_t) { reinterpret_cast<TypeTreeNode*>(d.data() + 8 + 24)->depth = 3; }},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        // A fresh copy for each case, so that damage does not add up.
        std::vector<uint8_t> data = good;
        c.damage(data, stringsStart);
        TypeTree read;
        EXPECT_FALSE(Read(read, data, 15, false)) << c.what;
        EXPECT_EQ(read.GetNodeCount(), 1u) << c.what;
        EXPECT_EQ(log.Size(), 0u) << c.what; // the file reader reports it
    }
}

TEST(ReadTypeTree, MalformedOldTreesAreRefused)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> data;
        // Whether the reader logs the header message itself. It does for a bad child count or too
        // many levels, but not when the data merely ends too early.
        bool reported;
    };
    std::vector<Case> cases;
    {
        std::vector<uint8_t> data;
        // No children are appended, yet the message is expected: the count is refused for its
        // size, before missing data could matter.
        AppendOldNode(data, "Thing", "Base", 5001);
        cases.push_back({"more than 5000 children", data, true});
    }
    {
        std::vector<uint8_t> data;
        // As a signed 32-bit number this is -1.
        AppendOldNode(data, "Thing", "Base", 0xFFFFFFFF);
        cases.push_back({"a negative child count", data, true});
    }
    {
        std::vector<uint8_t> data;
        // Fifty parents at depths 0 to 49 put the leaf at depth 50, one level more than the chain
        // that is accepted at the end of this test.
        for (int level = 0; level < 50; ++level)
            AppendOldNode(data, "Thing", "m_Child", 1);
        AppendOldNode(data, "int", "m_Leaf", 0);
        cases.push_back({"fifty levels", data, true});
    }
    {
        std::vector<uint8_t> data;
        AppendText(data, "Thing");
        data.push_back('B');
        cases.push_back({"an unterminated name", data, false});
    }
    {
        std::vector<uint8_t> data;
        AppendOldNode(data, "Thing", "Base", 1);
        // Half of the four-byte child count is left.
        data.erase(data.end() - 2, data.end());
        cases.push_back({"truncated integers", data, false});
    }
    {
        std::vector<uint8_t> data;
        AppendOldNode(data, "Thing", "Base", 3);
        AppendOldNode(data, "int", "m_A", 0);
        cases.push_back({"children missing", data, false});
    }
    for (const Case& c : cases)
    {
        LogCapture log;
        TypeTree read;
        EXPECT_FALSE(Read(read, c.data, 9, false)) << c.what;
        // Exactly one message, also for the chain of fifty levels.
        EXPECT_EQ(log.Count(kInvalidHeader), c.reported ? 1u : 0u) << c.what;
        EXPECT_EQ(read.GetNodeCount(), 1u);
    }

    // 49 levels below the root are still read.
    std::vector<uint8_t> deep;
    // The parents take depths 0 to 48 and the leaf depth 49, which makes 50 nodes.
    for (int level = 0; level < 49; ++level)
        AppendOldNode(deep, "Thing", "m_Child", 1);
    AppendOldNode(deep, "int", "m_Leaf", 0);
    TypeTree read;
    EXPECT_TRUE(Read(read, deep, 9, false));
    EXPECT_EQ(read.GetNodeCount(), 50u);
}
