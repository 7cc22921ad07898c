/*
 * Checks the table of common strings, the type trees that BuildTypeTree makes from objects, and
 * how a stored tree decides the way an object is read. Small structs and EveryKindObject are built
 * into trees, which are then compared with rows of expected nodes or walked with iterators. The
 * parts meet in the names: one found in the common table is kept in a node as a flagged offset,
 * others go into the tree's own string buffer. Nodes are addressed by their depth-first position,
 * so a field added to one of the structs shifts the numbers used in the tests.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "Runtime/Serialize/CommonStringTable.h"
#include "Runtime/Serialize/ObjectReadKind.h"
#include "tests/support/Serialize/TypeTreeTestSupport.h"
#include "tests/support/Serialize/SerializeTestObjects.h"
#include "tests/support/Serialize/SerializeTestSupport.h"

namespace
{
// The class name is not a common string but m_Name is, so the tree's own buffer should hold the
// class name and nothing else.
struct NamedThing
{
    EngineString m_Name;
    static const char* GetTypeString() { return "NamedThing"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Name);
    }
};

// All members have a fixed size, so the root gets a real byte size instead of -1. The type and
// field names are all common strings, which the test of the empty string buffer relies on.
struct FixedThing
{
    uint8_t m_Enabled = 0;
    int16_t m_Index = 0;
    float m_Type = 0;
    int64_t m_Version = 0;
    static const char* GetTypeString() { return KOVEX_COMMON_STRING("GameObject"); }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Enabled);
        TRANSFER(m_Index);
        TRANSFER(m_Type);
        TRANSFER(m_Version);
    }
};

// Meta flags set by the class: strong references under an array, an
// unindexed field and a field declared twice by name.
struct FlaggedThing
{
    dynamic_array<TestReference> m_Owned;
    int32_t m_Hidden = 0;
    int32_t m_Index = 0;
    static const char* GetTypeString() { return "FlaggedThing"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Shows up as the last column of the root's row, and differs from the 4 that the equality
        // test puts in its place.
        transfer.SetVersion(3);
        TRANSFER_WITH_FLAGS(m_Owned, kMetaStrongReference);
        TRANSFER_WITH_FLAGS(m_Hidden, kMetaUnindexed);
        TRANSFER(m_Index);
        // Aligning after the last field marks the node of m_Index, not a node of its own.
        transfer.Align();
    }
};
}

TEST(CommonStringTable, FindsNamesByTextAndKeepsPointersIntoTheTable)
{
    const char* found = FindCommonString("m_Name");
    ASSERT_NE(found, nullptr);
    // Nodes store these offsets, and so do trees written to files. Moving a name inside the table
    // would change what stored trees mean, so two positions are pinned here.
    EXPECT_EQ(found - kCommonStringTable, 427);
    // A pointer that already lies in the table comes back unchanged.
    EXPECT_EQ(FindCommonString(found), found);
    EXPECT_EQ(FindCommonString(KOVEX_COMMON_STRING("Vector4f")), KOVEX_COMMON_STRING("Vector4f"));
    EXPECT_EQ(FindCommonString("m_ScriptingClassIdentifier") - kCommonStringTable, 1015);
    // The beginning of a name is not a match.
    EXPECT_EQ(FindCommonString("m_Nam"), nullptr);
    EXPECT_EQ(FindCommonString("NotACommonName"), nullptr);
    // Every name of the table is found at its own offset.
    int count = 0;
    // Each step passes one name and its NUL, and the bound ends the walk before the last byte of
    // the table.
    for (size_t at = 0; at + 1 < kCommonStringTableSize; at += std::strlen(kCommonStringTable + at) + 1, ++count)
    {
        // The copy has another address, so it can only be found by its text and not by its
        // pointer.
        const std::string copy(kCommonStringTable + at);
        EXPECT_EQ(FindCommonString(copy.c_str()), kCommonStringTable + at) << copy;
    }
    // Guards the walk itself: a loop that ended early would otherwise pass with most names
    // unchecked.
    EXPECT_EQ(count, kCommonStringCount);
    // One text from outside the table and one from inside are equal by content. The next line
    // compares two table entries that differ.
    EXPECT_TRUE(NamesEqual("int", KOVEX_COMMON_STRING("int")));
    EXPECT_FALSE(NamesEqual(KOVEX_COMMON_STRING("int"), KOVEX_COMMON_STRING("float")));
}

// Texts that are no name: most are told apart by their first byte and
// length alone, the rest by hash and comparison; a measured text is looked
// up by its length, not up to a NUL.
TEST(CommonStringTable, TextsThatAreNoNameAreNotFound)
{
    // "\xff" is negative where char is signed, so a lookup by first byte must treat it as
    // unsigned.
    const char* const others[] = {
        "object 123",                        // no name starts with 'o'
        "m_Namf",                            // a name's first byte and length
        "Base ",                             // a name and one byte more
        "m_ScriptingClassIdentifierPlusOne", // longer than every name
        "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
        "\xff",
        " int",
    };
    for (const char* text : others)
    {
        EXPECT_EQ(FindCommonString(text), nullptr) << text;
        // The overload for measured text has to agree with the one for NUL-terminated text.
        EXPECT_EQ(FindCommonString(std::string_view(text)), nullptr) << text;
    }
    // The view covers just the first six characters, "m_Name", with no NUL after them.
    EXPECT_EQ(FindCommonString(std::string_view("m_Name_and_more", 6)) - kCommonStringTable, 427);
    // Here the missing "e" is still in memory behind the view, and must not be read as part of the
    // text.
    EXPECT_EQ(FindCommonString(std::string_view("m_Name", 5)), nullptr);
    // A default view has a null data pointer and length 0, and gives null like other texts that
    // are no name.
    EXPECT_EQ(FindCommonString(std::string_view()), nullptr);
    EXPECT_EQ(FindCommonString(std::string_view(KOVEX_COMMON_STRING("float"))), KOVEX_COMMON_STRING("float"));
    for (size_t at = 0; at + 1 < kCommonStringTableSize; at += std::strlen(kCommonStringTable + at) + 1)
    {
        const std::string copy(kCommonStringTable + at);
        EXPECT_EQ(FindCommonString(std::string_view(copy)), kCommonStringTable + at) << copy;
    }
}

TEST(TypeTree, AStringFieldIsFourNodesWithTheirFlags)
{
    NamedThing object;
    TypeTree tree;
    BuildTypeTree(object, tree);
    // The columns are depth, type, name, byte size and meta flags, then the array mark and the
    // version, which can be left out. A byte size of -1 means that the size depends on the
    // content, and it passes up: the characters make the array variable, and so the string and the
    // class.
    const std::vector<TypeTreeRow> expected = {
        {0, "NamedThing", "Base", -1, 0x8000}, {1, "string", "m_Name", -1, 0x8000},
        {2, "Array", "Array", -1, 0x4001, 1},  {3, "int", "size", 4, 0x1},
        {3, "char", "data", 1, 0x1},
    };
    EXPECT_EQ(DescribeTree(tree), expected);
    // Only the class name is not a common string.
    EXPECT_EQ(tree.GetNode(1).nameStrOffset, 427u | kCommonStringFlag);
    // The explicit length of 11 keeps the NUL after the ten letters, which is part of the buffer.
    EXPECT_EQ(std::string(tree.GetStringBuffer().data(), tree.GetStringBuffer().size()),
              std::string("NamedThing\0", 11));
    // No field is unindexed here, so the index equals the position.
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
        EXPECT_EQ(tree.GetNode(i).index, static_cast<int32_t>(i));
}

TEST(TypeTree, FixedSizeClassesSumTheirLeavesAndUseOnlyCommonNames)
{
    FixedThing object;
    TypeTree tree;
    BuildTypeTree(object, tree);
    // The root's 15 bytes are the sum of its leaves as they stand in the stream, without the
    // padding that the struct has in memory.
    const std::vector<TypeTreeRow> expected = {
        {0, "GameObject", "Base", 1 + 2 + 4 + 8, 0},
        {1, "UInt8", "m_Enabled", 1, 0},
        {1, "SInt16", "m_Index", 2, 0},
        {1, "float", "m_Type", 4, 0},
        {1, "SInt64", "m_Version", 8, 0},
    };
    EXPECT_EQ(DescribeTree(tree), expected);
    EXPECT_TRUE(tree.GetStringBuffer().empty());
    // The byte offsets of the members inside the object.
    EXPECT_EQ(TypeTreeIterator(&tree, 1).GetByteOffset(), static_cast<int32_t>(offsetof(FixedThing, m_Enabled)));
    // The position in the object is not the position in the stream: m_Type comes after 3 bytes in
    // the stream, but its place in the struct also depends on alignment.
    EXPECT_EQ(TypeTreeIterator(&tree, 3).GetByteOffset(), static_cast<int32_t>(offsetof(FixedThing, m_Type)));
    EXPECT_EQ(TypeTreeIterator(&tree, 4).GetByteOffset(), static_cast<int32_t>(offsetof(FixedThing, m_Version)));
    EXPECT_EQ(tree.Root().GetByteOffset(), 0);
}

TEST(TypeTree, MetaFlagsInheritDownAndChildAlignedPassesUp)
{
    FlaggedThing object;
    TypeTree tree;
    BuildTypeTree(object, tree, kTransferSkipUnindexed);
    // kMetaStrongReference, set on m_Owned alone, is on every node below it, down to the two parts
    // of the reference. Alignment goes the other way: m_Index is aligned after, so its parent, the
    // root, gets kMetaChildAligned, while its sibling m_Hidden gets nothing.
    const std::vector<TypeTreeRow> expected = {
        {0, "FlaggedThing", "Base", -1, kMetaChildAligned, 0, 3},
        {1, "vector", "m_Owned", -1, kMetaStrongReference},
        {2, "Array", "Array", -1, kMetaStrongReference, 1},
        {3, "int", "size", 4, kMetaStrongReference},
        {3, "PPtr<Texture2D>", "data", 12, kMetaStrongReference},
        {4, "int", "m_FileID", 4, kMetaStrongReference | kMetaInternalNode},
        {4, "SInt64", "m_PathID", 8, kMetaStrongReference | kMetaInternalNode},
        {1, "int", "m_Hidden", 4, kMetaUnindexed},
        {1, "int", "m_Index", 4, kMetaAlignAfter},
    };
    EXPECT_EQ(DescribeTree(tree), expected);
    // With kTransferSkipUnindexed the hidden field gets no index, and the count goes on without a
    // gap: node 8 has index 7. Index and position are therefore not interchangeable.
    EXPECT_EQ(tree.GetNode(7).index, -1);
    EXPECT_EQ(tree.GetNode(8).index, 7);
    // "data" is common, "m_Index" is common: one copy of each stored name.
    EXPECT_EQ(tree.GetNode(8).nameStrOffset, CommonStringOffset("m_Index") | kCommonStringFlag);
}

TEST(TypeTree, NamesUsedTwiceAreStoredOnce)
{
    TypeTree tree;
    const TypeTreeIterator a = tree.AddChild(tree.Root());
    const TypeTreeIterator b = tree.AddChild(tree.Root());
    tree.SetName(a, "m_Thing");
    tree.SetName(b, "m_Thing");
    tree.SetType(a, "Custom");
    EXPECT_EQ(tree.GetNode(a.GetIndex()).nameStrOffset, tree.GetNode(b.GetIndex()).nameStrOffset);
    // 8 + 7 = 15 bytes. A second copy of "m_Thing" would make it 23.
    EXPECT_EQ(tree.GetStringBuffer().size(), std::strlen("m_Thing") + 1 + std::strlen("Custom") + 1);
}

TEST(TypeTree, TypelessDataStreamingInfoAndValueLayouts)
{
    EveryKindObject object;
    TypeTree tree;
    BuildTypeTree(object, tree);
    const TypeTreeIterator root = tree.Root();

    // DescribeSubtree counts depth from the node it is given, so m_Blob is at 0. Unlike a vector,
    // a typeless blob carries the array mark itself, with size and data directly below and no
    // Array node between.
    const std::vector<TypeTreeRow> blob = {
        {0, "TypelessData", "m_Blob", -1, kMetaAlignAfter, 1},
        {1, "int", "size", 4, 0},
        {1, "UInt8", "data", 1, 0},
    };
    EXPECT_EQ(DescribeSubtree(TypeTree::FindNodeByPath(root, "m_Blob")), blob);

    // The alignment can be followed upwards: the Array of path is aligned after, which marks the
    // string as child aligned, which in turn marks StreamingInfo.
    const std::vector<TypeTreeRow> streaming = {
        {0, "StreamingInfo", "m_StreamData", -1, kMetaChildAligned},
        {1, "unsigned int", "offset", 4, 0},
        {1, "unsigned int", "size", 4, 0},
        {1, "string", "path", -1, kMetaChildAligned},
        {2, "Array", "Array", -1, kMetaAlignAfter | kMetaInternalNode, 1},
        {3, "int", "size", 4, kMetaInternalNode},
        {3, "char", "data", 1, kMetaInternalNode},
    };
    EXPECT_EQ(DescribeSubtree(TypeTree::FindNodeByPath(root, "m_StreamData")), streaming);

    const std::vector<TypeTreeRow> vector = {
        {0, "Vector3f", "m_Vector3", 12, kMetaFlowStyle},
        {1, "float", "x", 4, kMetaFlowStyle},
        {1, "float", "y", 4, kMetaFlowStyle},
        {1, "float", "z", 4, kMetaFlowStyle},
    };
    EXPECT_EQ(DescribeSubtree(TypeTree::FindNodeByPath(root, "m_Vector3")), vector);

    // The colour is one packed four-byte number, not four channels as separate nodes.
    const std::vector<TypeTreeRow> color = {
        {0, "ColorRGBA", "m_Color32", 4, 0, 0, 2},
        {1, "unsigned int", "rgba", 4, kMetaInternalNode},
    };
    EXPECT_EQ(DescribeSubtree(TypeTree::FindNodeByPath(root, "m_Color32")), color);

    const std::vector<TypeTreeRow> mask = {
        {0, "BitField", "m_Mask", 4, 0, 0, 2},
        {1, "unsigned int", "m_Bits", 4, 0x400001},
    };
    EXPECT_EQ(DescribeSubtree(TypeTree::FindNodeByPath(root, "m_Mask")), mask);

    const TypeTreeIterator curve = TypeTree::FindNodeByPath(root, "m_Curve");
    EXPECT_EQ(curve.GetNode().version, 2);
    // A path is relative to the node it starts from and names each level, including Array and
    // data. The first m_Curve here is the field inside the outer one of the same name.
    EXPECT_STREQ(TypeTree::FindNodeByPath(curve, "m_Curve.Array.data").Type(), "Keyframe");
    EXPECT_EQ(TypeTree::FindNodeByPath(curve, "m_Curve.Array.data").GetNode().byteSize, 16);
    EXPECT_EQ(TypeTree::FindNodeByPath(curve, "m_RotationOrder").GetNode().metaFlags, kMetaInternalNode);

    const TypeTreeIterator gradient = TypeTree::FindNodeByPath(root, "m_Gradient");
    EXPECT_STREQ(gradient.Type(), "GradientNEW");
    // 32 + 32 + 2 = 66. The padding called for by the flag on m_NumAlphaKeys is not part of the
    // byte size.
    EXPECT_EQ(gradient.GetNode().byteSize, 8 * 4 + 16 * 2 + 2);
    EXPECT_EQ(TypeTree::FindNodeByPath(gradient, "key7").GetNode().version, 2);
    EXPECT_EQ(TypeTree::FindNodeByPath(gradient, "m_NumAlphaKeys").GetNode().metaFlags, kMetaAlignAfter);

    EXPECT_EQ(TypeTree::FindNodeByPath(root, "m_Hash").GetNode().byteSize, 16);
    // The brackets belong to the name: each byte of the hash is a node of its own, not an element
    // of an array.
    EXPECT_EQ(TypeTree::FindNodeByPath(root, "m_Hash.bytes[15]").GetNode().metaFlags, 0u);
    // The blank in "sh[ 1]" is part of the name too, so a path without it would not match.
    EXPECT_STREQ(TypeTree::FindNodeByPath(root, "m_Probe").Children().Next().Name(), "sh[ 1]");
    EXPECT_STREQ(TypeTree::FindNodeByPath(root, "m_Matrix").Children().Next().Name(), "e01");
    EXPECT_EQ(TypeTree::FindNodeByPath(root, "m_Rect").GetNode().version, 2);
    // A path whose last step fails gives a null iterator, not the deepest node that did match.
    EXPECT_TRUE(TypeTree::FindNodeByPath(root, "m_Matrix.e4").IsNull());
    EXPECT_TRUE(TypeTree::FindNodeByPath(root, "m_Nope").IsNull());
}

TEST(TypeTree, NavigationFollowsDepthFirstOrder)
{
    EveryKindObject object;
    TypeTree tree;
    BuildTypeTree(object, tree);
    const TypeTreeIterator records = TypeTree::FindNodeByPath(tree.Root(), "m_Records");
    const TypeTreeIterator array = records.Children();
    EXPECT_STREQ(array.Name(), "Array");
    // Next goes to the next sibling, not to the next node in the list. Array has its own children
    // behind it, but no sibling.
    EXPECT_TRUE(array.Next().IsNull());
    EXPECT_EQ(array.Parent(), records);
    const TypeTreeIterator size = array.Children();
    EXPECT_STREQ(size.Next().Name(), "data");
    // Last gives the final sibling on the same level, counted from the node it is called on.
    EXPECT_EQ(size.Last(), size.Next());
    // The whole subtree of m_Records is passed over to reach the next field.
    EXPECT_STREQ(records.Next().Name(), "m_Table");
    EXPECT_TRUE(tree.Root().Parent().IsNull());
    EXPECT_STREQ(tree.Root().Children().Last().Name(), "m_Probe");
    EXPECT_STREQ(TypeTree::FindNodeByPath(tree.Root(), "m_Table.Array.data.second").Type(), "int");
}

TEST(TypeTree, EqualityComparesWhatTheStreamDependsOn)
{
    FlaggedThing object;
    TypeTree original;
    BuildTypeTree(object, original);
    struct Case
    {
        const char* what;
        void (*change)(TypeTree&);
        bool equal;
    };
    // Positions follow the rows listed for FlaggedThing above: 0 is the root, 2 the Array, 3 its
    // size, 7 m_Hidden and 8 m_Index. The first three changes leave the stored bytes as they are,
    // so the trees stay equal. The rest alter the layout, or the version and names by which stored
    // data is matched. A flag that is newly compared or ignored by IsEqual needs its own case
    // here.
    const Case cases[] = {
        {"index", [](TypeTree& t) { t.GetNode(3).index = 99; }, true},
        {"internal flag", [](TypeTree& t) { t.GetNode(3).metaFlags ^= kMetaInternalNode; }, true},
        {"strong reference flag", [](TypeTree& t) { t.GetNode(2).metaFlags ^= kMetaStrongReference; }, true},
        {"align after", [](TypeTree& t) { t.GetNode(7).metaFlags |= kMetaAlignAfter; }, false},
        {"byte size", [](TypeTree& t) { t.GetNode(7).byteSize = 8; }, false},
        {"version", [](TypeTree& t) { t.GetNode(0).version = 4; }, false},
        {"name", [](TypeTree& t) { t.SetName(TypeTreeIterator(&t, 8), "m_Other"); }, false},
        {"type", [](TypeTree& t) { t.SetType(TypeTreeIterator(&t, 8), "unsigned int"); }, false},
        {"extra child", [](TypeTree& t) { t.AddChild(t.Root()); }, false},
    };
    for (const Case& c : cases)
    {
        TypeTree changed;
        // Built anew for each case, so one change cannot hide behind an earlier one.
        BuildTypeTree(object, changed);
        c.change(changed);
        EXPECT_EQ(TypeTree::IsEqual(original.Root(), changed.Root()), c.equal) << c.what;
    }
}

TEST(TypeTree, StoredLayoutChoosesTheReadKind)
{
    FixedThing object;
    TypeTree current, same, other;
    BuildTypeTree(object, current);
    BuildTypeTree(object, same);
    BuildTypeTree(object, other);
    // Node 2 is m_Index, which really takes 2 bytes. The root's size is left at 15, so the
    // difference in a single leaf has to be enough.
    other.GetNode(2).byteSize = 4; // m_Index stored as 4 bytes
    // Without a stored tree there is nothing to compare, and the data is read as if it had the
    // current layout.
    EXPECT_EQ(ChooseObjectReadKind(nullptr, &current, false), kObjectReadStream);
    EXPECT_EQ(ChooseObjectReadKind(nullptr, &current, true), kObjectReadStreamSwapped);
    // Equal trees allow the direct stream read, and the byte order then picks between its two
    // forms.
    EXPECT_EQ(ChooseObjectReadKind(&same, &current, false), kObjectReadStream);
    EXPECT_EQ(ChooseObjectReadKind(&same, &current, true), kObjectReadStreamSwapped);
    // A different layout needs the safe read.
    EXPECT_EQ(ChooseObjectReadKind(&other, &current, false), kObjectReadSafe);
    // With no current tree to compare against, the choice is the safe read as well, and the swap
    // flag no longer matters.
    EXPECT_EQ(ChooseObjectReadKind(&same, nullptr, true), kObjectReadSafe);
}
