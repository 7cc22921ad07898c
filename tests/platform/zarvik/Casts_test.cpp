// Type tests and casts, as compiled script code makes them.
#include "tests/platform/zarvik/TestImage.h"

#include "platform/zarvik/ManagedCode.h"
#include "platform/zarvik/Registry.h"

#include <string>

namespace {

using CastsTest = ZarvikTest;

TEST_F(CastsTest, TestCastAnswersTheObjectOrNull) {
    const TestImage& t = test_image();
    ZarvikObject* counter = zarvik_object_new(t.counter);
    ZarvikObject* special = zarvik_object_new(t.special);
    ZarvikObject* text = &zarvik_string_new("x")->header;
    // The last member says whether the object itself is expected back; otherwise null is. In the
    // row with a null object both outcomes are null, so that row shows only that testing null
    // neither raises nor invents an object.
    struct Case {
        ZarvikObject* object;
        ZarvikClass* target;
        bool is;
    } cases[] = {
        {counter, t.counter, true},
        {special, t.counter, true},
        {counter, t.special, false},
        {special, t.special, true},
        {counter, zarvik::corlib().object, true},
        {text, t.counter, false},
        {counter, t.shape, true},
        {special, t.shape, true},
        {text, t.shape, false},
        {nullptr, t.counter, false},
    };
    for (const Case& c : cases) {
        // Each row goes through both entry points, the one for compiled code and the runtime's own
        // function, so a change to the cast rules in one of them alone shows up here.
        EXPECT_EQ(ZarvikIsInst(c.object, c.target), c.is ? c.object : nullptr) << c.target->name;
        EXPECT_EQ(zarvik_isinst(c.object, c.target), c.is ? c.object : nullptr) << c.target->name;
    }
}

TEST_F(CastsTest, ThrowingCastPassesNullAndNamesBothClasses) {
    const TestImage& t = test_image();
    // Null passes even a throwing cast, whatever the target class.
    EXPECT_EQ(ZarvikCastClassOrThrow(nullptr, t.special), nullptr);
    ZarvikObject* counter = zarvik_object_new(t.counter);
    EXPECT_EQ(ZarvikCastClassOrThrow(counter, t.counter), counter);
    // Stays empty if the cast raises nothing, and the comparison at the end then fails, so no
    // separate check for a missing exception is needed.
    std::string message;
    try {
        ZarvikCastClassOrThrow(counter, t.special);
    } catch (const zarvik::ManagedException& e) {
        EXPECT_EQ(e.exception()->header.klass, zarvik::corlib().invalid_cast);
        char* text = zarvik_string_to_utf8(e.exception()->message);
        // Copied into the string before the runtime's buffer is freed on the next line.
        message = text;
        zarvik_free_utf8(text);
    }
    EXPECT_EQ(message, "Unable to cast object of type 'Game.Counter' to type 'Game.SpecialCounter'.");
}

}  // namespace
