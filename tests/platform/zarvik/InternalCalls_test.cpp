// Binding internal calls: bare-name registration, full keys, the cache cell
// shared by a key's wrappers, a missing function and a later registration.
#include "tests/platform/zarvik/TestImage.h"

#include "platform/zarvik/ManagedCode.h"
#include "platform/zarvik/Registry.h"

namespace {

using InternalCallsTest = ZarvikTest;

float icall_time_a() { return 1.5f; }
float icall_time_b() { return 2.5f; }

// Two wrappers of one key: the private internal-call method and a public
// method with the call inlined share the key's cell.
zarvik::ICallCell icall_time_cell;
float icall_wrapper_private(ZarvikObject*, const ZarvikMethod*) {
    return zarvik::ResolveICall<float (*)()>(icall_time_cell, "Game.Time::get_time()")();
}
float icall_wrapper_public(ZarvikObject*, const ZarvikMethod*) {
    return zarvik::ResolveICall<float (*)()>(icall_time_cell, "Game.Time::get_time()")();
}

zarvik::ICallCell icall_late_cell;
int32_t icall_late_body(int32_t x) { return x * 2; }
int32_t icall_wrapper_late(ZarvikObject*, int32_t x, const ZarvikMethod*) {
    return zarvik::ResolveICall<int32_t (*)(int32_t)>(icall_late_cell, "Game.Late::Twice(System.Int32)")(x);
}

TEST_F(InternalCallsTest, ResolveTriesTheKeyThenTheKeyCutAtItsArguments) {
    zarvik_add_internal_call("Game.Resolve::Bare", reinterpret_cast<const void*>(&icall_time_a));
    zarvik_add_internal_call("Game.Resolve::Full(System.Int32)", reinterpret_cast<const void*>(&icall_time_b));
    struct Case {
        const char* key;
        const void* found;
    } cases[] = {
        {"Game.Resolve::Bare()", reinterpret_cast<const void*>(&icall_time_a)},
        {"Game.Resolve::Bare(System.Single,System.String)", reinterpret_cast<const void*>(&icall_time_a)},
        {"Game.Resolve::Bare", reinterpret_cast<const void*>(&icall_time_a)},
        {"Game.Resolve::Full(System.Int32)", reinterpret_cast<const void*>(&icall_time_b)},
        {"Game.Resolve::Full", nullptr},
        {"Game.Resolve::Bar()", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(zarvik_resolve_icall(c.key), c.found) << c.key;
    EXPECT_EQ(zarvik_resolve_icall(nullptr), nullptr);
}

TEST_F(InternalCallsTest, KeyResolvesOnceForAllItsWrappersAndTheLaterRegistrationWins) {
    zarvik_add_internal_call("Game.Time::get_time", reinterpret_cast<const void*>(&icall_time_b));
    zarvik_add_internal_call("Game.Time::get_time", reinterpret_cast<const void*>(&icall_time_a));
    EXPECT_EQ(icall_wrapper_private(nullptr, nullptr), 1.5f);
    // Once the cell holds a function, a change of the table does not reach it:
    // the second wrapper makes no lookup of its own.
    zarvik_add_internal_call("Game.Time::get_time", reinterpret_cast<const void*>(&icall_time_b));
    EXPECT_EQ(icall_wrapper_public(nullptr, nullptr), 1.5f);
    EXPECT_EQ(icall_wrapper_private(nullptr, nullptr), 1.5f);
}

TEST_F(InternalCallsTest, MissingFunctionRaisesUntilRegistered) {
    // Nothing behind the key, whatever an earlier run left.
    zarvik_add_internal_call("Game.Late::Twice", nullptr);
    icall_late_cell.function = nullptr;
    for (int attempt = 0; attempt < 2; ++attempt) {
        ZarvikException* exception = nullptr;
        try {
            icall_wrapper_late(nullptr, 4, nullptr);
        } catch (const zarvik::ManagedException& e) {
            exception = e.exception();
        }
        ASSERT_NE(exception, nullptr);
        EXPECT_EQ(exception->header.klass, zarvik::corlib().missing_method);
        char* message = zarvik_string_to_utf8(exception->message);
        EXPECT_STREQ(message, "Game.Late::Twice(System.Int32)");
        zarvik_free_utf8(message);
        EXPECT_EQ(icall_late_cell.function.load(), nullptr);
    }
    zarvik_add_internal_call("Game.Late::Twice", reinterpret_cast<const void*>(&icall_late_body));
    EXPECT_EQ(icall_wrapper_late(nullptr, 4, nullptr), 8);
}

}  // namespace
