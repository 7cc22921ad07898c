// Tracked references compare by their native pointer, default-value
// attributes by their recorded text.
#include <gtest/gtest.h>

#include "scripts/engine/EngineClasses.h"
#include "tests/scripts/engine/EngineScriptsFixture.h"

namespace KovexEngine
{
namespace
{
class ValueEqualityTest : public EngineScriptsTest
{
};

// Allocates the object and writes its pointer field directly, with no constructor call, so a test
// can give it an address of its choosing, zero included.
TrackedReference* Tracked(void* pointer)
{
    auto* made = reinterpret_cast<TrackedReference*>(zarvik_object_new(TrackedReference::zarvik_class));
    made->m_Pointer = pointer;
    return made;
}

// Runs the constructor on a fresh object. A null text is handed on as a null string, so the
// attribute can be tested with no value at all.
DefaultValueAttribute* DefaultValue(const char* text)
{
    auto* made = reinterpret_cast<DefaultValueAttribute*>(zarvik_object_new(DefaultValueAttribute::zarvik_class));
    DefaultValueAttribute_ctor(made, text != nullptr ? Text(text) : nullptr, nullptr);
    return made;
}

TEST_F(ValueEqualityTest, TrackedReferencesCompareByTheirPointer)
{
    // These two locals just supply distinct addresses; their values don't matter.
    int native = 0;
    int other = 0;
    TrackedReference* a = Tracked(&native);
    TrackedReference* twin = Tracked(&native);
    TrackedReference* b = Tracked(&other);
    TrackedReference* zero = Tracked(nullptr);
    struct Case
    {
        const char* what;
        TrackedReference* x;
        TrackedReference* y;
        bool equal;
    };
    // A reference whose pointer is zero counts as null on either side, so zero against nullptr is
    // true in both orders.
    const Case cases[] = {
        {"null and null", nullptr, nullptr, true},           {"a zero pointer equals null", zero, nullptr, true},
        {"null equals a zero pointer", nullptr, zero, true}, {"a live pointer is not null", a, nullptr, false},
        {"different objects, one pointer", a, twin, true},   {"different pointers", a, b, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrackedReference_op_Equality(nullptr, c.x, c.y, nullptr), c.equal) << c.what;
    EXPECT_TRUE(TrackedReference_Equals(a, reinterpret_cast<ZarvikObject*>(twin), nullptr));
    EXPECT_FALSE(TrackedReference_Equals(a, reinterpret_cast<ZarvikObject*>(Text("x")), nullptr))
        << "another type compares as null";
    // The string isn't a tracked reference and so compares as null, which a zero pointer equals.
    // With a, whose pointer is live, the same argument gives false.
    EXPECT_TRUE(TrackedReference_Equals(zero, reinterpret_cast<ZarvikObject*>(Text("x")), nullptr));
    // Two objects around one address are equal, so their hashes must match too.
    EXPECT_EQ(TrackedReference_GetHashCode(a, nullptr), TrackedReference_GetHashCode(twin, nullptr));
    EXPECT_EQ(TrackedReference_GetHashCode(a, nullptr),
              static_cast<int32_t>(reinterpret_cast<uintptr_t>(static_cast<void*>(&native))))
        << "the pointer truncated to 32 bits";
}

TEST_F(ValueEqualityTest, DefaultValuesCompareByTheirText)
{
    struct Case
    {
        const char* what;
        const char* x;
        const char* y;
        bool equal;
    };
    // The prefix row catches a comparison that stops at the end of the shorter text.
    const Case cases[] = {
        {"two null values", nullptr, nullptr, true},
        {"null and a text", nullptr, "0.3F", false},
        {"a text and null", "0.3F", nullptr, false},
        {"the same text in two strings", "Mathf.Infinity", "Mathf.Infinity", true},
        {"different texts", "1.0F", "0.3F", false},
        {"a prefix", "SendMessageOptions.RequireReceiver", "SendMessageOptions.Require", false},
    };
    for (const Case& c : cases)
    {
        // The two attributes get separately made strings, so the rows with equal texts test the
        // characters and not the string references.
        DefaultValueAttribute* x = DefaultValue(c.x);
        DefaultValueAttribute* y = DefaultValue(c.y);
        EXPECT_EQ(DefaultValueAttribute_Equals(x, reinterpret_cast<ZarvikObject*>(y), nullptr), c.equal) << c.what;
        // Equal attributes must share a hash. The row with two null values is left out of this
        // check.
        if (c.equal && c.x != nullptr)
        {
            EXPECT_EQ(DefaultValueAttribute_GetHashCode(x, nullptr), DefaultValueAttribute_GetHashCode(y, nullptr))
                << c.what;
        }
    }
    DefaultValueAttribute* value = DefaultValue("PlayMode.StopSameLayer");
    EXPECT_EQ(FromText(reinterpret_cast<ZarvikString*>(DefaultValueAttribute_get_Value(value, nullptr))),
              "PlayMode.StopSameLayer");
    EXPECT_FALSE(
        DefaultValueAttribute_Equals(value, reinterpret_cast<ZarvikObject*>(Text("PlayMode.StopSameLayer")), nullptr))
        << "only another default-value attribute";
    EXPECT_FALSE(DefaultValueAttribute_Equals(value, nullptr, nullptr));
}
}
}
