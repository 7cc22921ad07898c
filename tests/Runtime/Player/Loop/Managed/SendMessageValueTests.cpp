// Queued message arguments in their managed forms, on the managed runtime.
#include <gtest/gtest.h>

#include "Runtime/Player/Loop/SendMessageQueue.h"
#include "Runtime/Scripting/ScriptingAPI.h"

namespace
{
// The type says which field counts, so both must be set together.
QueuedMessageValue Integer(int32_t value)
{
    QueuedMessageValue made;
    made.type = QueuedMessageValue::kInteger;
    made.integer = value;
    return made;
}

QueuedMessageValue ArrayOf(std::vector<QueuedMessageValue> elements)
{
    QueuedMessageValue made;
    made.type = QueuedMessageValue::kArray;
    made.array = std::move(elements);
    return made;
}

// Looks the class up in the core library, so a test can compare class pointers and tell Single
// from another number type.
ScriptingClassPtr System(const char* name)
{
    return scripting_class_from_name(scripting_get_corlib(), "System", name);
}

// For arrays of references only: the slot holds an object pointer, which is read here and may be
// null.
ScriptingObjectPtr Element(ScriptingObjectPtr array, int index)
{
    return *scripting_array_element_address(reinterpret_cast<ScriptingArrayPtr>(array), index);
}

class SendMessageValueTest : public ::testing::Test
{
protected:
    // Runs once, before the first test of the suite; the tests then share the one runtime.
    static void SetUpTestSuite() { zarvik_init("Send Message Test Domain"); }
};
}

TEST_F(SendMessageValueTest, ArgumentsBecomeBoxedNumbersStringsAndObjectArrays)
{
    QueuedMessageValue real;
    real.type = QueuedMessageValue::kFloat;
    real.real = 2.5f;
    QueuedMessageValue text;
    text.type = QueuedMessageValue::kString;
    // Six bytes for "Kovex " and three for the character make 9; the tenth is the zero byte, and
    // the 'x' behind it is cut off by the length.
    text.string = std::string("Kovex \xE5\x81\xB6\0x", 10); // length counts, not the terminator
    QueuedMessageValue none;
    none.type = 7;

    ScriptingObjectPtr boxed = QueuedMessageValueToManaged(Integer(-42));
    ASSERT_NE(boxed, nullptr);
    EXPECT_EQ(scripting_object_get_class(boxed), System("Int32"));
    EXPECT_EQ(*static_cast<int32_t*>(scripting_object_unbox(boxed)), -42);

    ScriptingObjectPtr array = QueuedMessageValueToManaged(ArrayOf({real, text, none}));
    ASSERT_NE(array, nullptr);
    // The unknown value still takes its slot, so the arguments around it keep their positions.
    EXPECT_EQ(scripting_array_length(reinterpret_cast<ScriptingArrayPtr>(array)), 3u);
    ScriptingObjectPtr single = Element(array, 0);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(scripting_object_get_class(single), System("Single"));
    EXPECT_EQ(*static_cast<float*>(scripting_object_unbox(single)), 2.5f);
    auto* string = reinterpret_cast<ScriptingStringPtr>(Element(array, 1));
    ASSERT_NE(string, nullptr);
    EXPECT_EQ(std::string(ScriptingStringToUTF8(string).c_str(), 9), std::string("Kovex \xE5\x81\xB6\0", 9));
    EXPECT_EQ(Element(array, 2), nullptr) << "an unknown type is no argument";
}

TEST_F(SendMessageValueTest, ArraysNestedDeeperThanTenLevelsEndInNull)
{
    // Eleven arrays, each holding the next; the innermost holds a number.
    QueuedMessageValue value = ArrayOf({Integer(7)});
    // Ten rounds around the first array make eleven. Each round copies what was built so far into
    // a new array as its only element.
    for (int level = 1; level < 11; ++level)
        value = ArrayOf({value});
    ScriptingObjectPtr current = QueuedMessageValueToManaged(value);
    for (int level = 1; level <= 10; ++level)
    {
        SCOPED_TRACE(level);
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(scripting_array_length(reinterpret_cast<ScriptingArrayPtr>(current)), 1u);
        // After the tenth round this is the slot where the eleventh array would be. The limit cuts
        // off only what lies deeper; the outer ten keep their length of 1.
        current = Element(current, 0);
    }
    EXPECT_EQ(current, nullptr) << "the eleventh level";

    // Ten levels arrive whole.
    QueuedMessageValue ten = ArrayOf({});
    // Nine rounds around an empty array make ten levels. The innermost is empty on purpose: it
    // must arrive as an array of length 0, which is not the same as null.
    for (int level = 1; level < 10; ++level)
        ten = ArrayOf({ten});
    current = QueuedMessageValueToManaged(ten);
    // Nine steps lead from the outermost array to the tenth.
    for (int level = 1; level < 10; ++level)
        current = Element(current, 0);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(scripting_array_length(reinterpret_cast<ScriptingArrayPtr>(current)), 0u);
}
