#include <gtest/gtest.h>

#include "Runtime/Objects/ConstantString.h"
#include "Runtime/Objects/Standins/PreloadDataStandin.h"
#include "Runtime/Serialize/CommonStringTable.h"
#include "Runtime/Serialize/TypeTree.h"
#include "tests/Runtime/Objects/ObjectTestSupport.h"

namespace
{
TEST(ConstantString, CommonNamesPointIntoTheTable)
{
    for (const char* name : {"m_Name", "GameObject", "Transform", "m_ScriptingClassIdentifier", ""})
    {
        ConstantString text(name, MemLabel::String);
        EXPECT_TRUE(text.IsCommon()) << name;
        EXPECT_TRUE(IsInCommonStringTable(text.c_str())) << name;
        EXPECT_STREQ(text.c_str(), name);
        EXPECT_EQ(text.GetRefCount(), 0);
    }
    ConstantString empty;
    EXPECT_TRUE(empty.IsCommon());
    EXPECT_STREQ(empty.c_str(), "");
}

TEST(ConstantString, UncommonTextsAreCountedAndShared)
{
    ConstantString first("Player Ship", MemLabel::String);
    ConstantString second("Player Ship", MemLabel::String);
    EXPECT_FALSE(first.IsCommon());
    EXPECT_NE(first.c_str(), second.c_str()) << "two assignments, two blocks";
    {
        ConstantString copy(first);
        ConstantString assigned;
        assigned = first;
        EXPECT_EQ(copy.c_str(), first.c_str());
        EXPECT_EQ(first.GetRefCount(), 3);
    }
    EXPECT_EQ(first.GetRefCount(), 1);
    first = ConstantString();
    EXPECT_TRUE(first.IsCommon());
}

TEST(ConstantString, FullCountGetsItsOwnBlock)
{
    ConstantString original("Crowded", MemLabel::String);
    std::vector<ConstantString> copies(65534, original);
    EXPECT_EQ(original.GetRefCount(), 65535);
    ConstantString overflow(original);
    EXPECT_NE(overflow.c_str(), original.c_str());
    EXPECT_STREQ(overflow.c_str(), "Crowded");
    EXPECT_EQ(original.GetRefCount(), 65535);
}

TEST(NamedObject, NamesAndTransfers)
{
    PreloadData* object = MakeObject<PreloadData>();
    EXPECT_STREQ(object->GetName(), "");
    object->SetName("Boss Texture");
    const char* stored = object->GetName();
    object->SetName("Boss Texture");
    EXPECT_EQ(object->GetName(), stored) << "the same name keeps its storage";
    object->SetName("Texture2D");
    EXPECT_TRUE(object->GetNameString().IsCommon());

    object->SetName("From File");
    const dynamic_array<uint8_t> bytes = WriteObject(*object);
    ASSERT_EQ(bytes.size(), 4u + 12u);
    PreloadData* read = MakeObject<PreloadData>();
    ReadObject(*read, bytes);
    EXPECT_STREQ(read->GetName(), "From File");

    // Stored data without the field leaves the name.
    TypeTree empty;
    GenerateObjectTypeTree(*object, empty);
    empty.GetNodes().resize_uninitialized(1);
    PreloadData* unnamed = MakeObject<PreloadData>();
    SafeReadObject(*unnamed, empty, bytes);
    EXPECT_STREQ(unnamed->GetName(), "");
    for (PreloadData* p : {object, read, unnamed})
        DestroySingleObject(p);
}
}
