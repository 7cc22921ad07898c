// Managed exceptions thrown in compiled script code and internal calls,
// carried through compiled frames and protected regions, caught by invocation.
#include "tests/platform/zarvik/TestImage.h"

#include "platform/zarvik/ManagedCode.h"
#include "platform/zarvik/ClassDef.h"

#include <string>

namespace {

using ExceptionsTest = ZarvikTest;

std::string exceptions_message(ZarvikException* e) {
    char* text = zarvik_string_to_utf8(e ? e->message : nullptr);
    // Copied so that the runtime's buffer can be freed before returning.
    std::string message = text;
    zarvik_free_utf8(text);
    return message;
}

// An internal call that raises, as the engine's bodies do for bad arguments.
void exceptions_icall_raise(int32_t code) {
    // Zero and positive codes return normally, which the second half of the first test relies on.
    if (code < 0)
        ZarvikRaiseException(
            zarvik_exception_from_name_msg(zarvik_get_corlib(), "System", "ArgumentException", "negative"));
}

zarvik::ICallCell exceptions_cell;
// Never reset, so tests compare it with a value taken beforehand.
int exceptions_cleanups = 0;

// A compiled script method with a protected region around the internal call: the
// clean-up runs and the same managed exception goes on.
void exceptions_compiled_caller(ZarvikObject*, int32_t code, const ZarvikMethod*) {
    try {
        // The name looked up here carries the parameter list, while the registration below gives
        // only class and method, so the lookup has to match the two forms. It happens inside the
        // try, which puts a failed lookup in the protected region as well.
        zarvik::ResolveICall<void (*)(int32_t)>(exceptions_cell, "Game.Native::Check(System.Int32)")(code);
    } catch (const zarvik::ManagedException&) {
        ++exceptions_cleanups;
        // A bare throw passes on the exception being handled, so the invocation reports the
        // original object with its class and message.
        throw;
    }
}

TEST_F(ExceptionsTest, RaiseInsideAnInternalCallIsCaughtByInvokeAndReported) {
    // Registered before the first invocation because the compiled caller looks the function up by
    // name when it runs.
    zarvik_add_internal_call("Game.Native::Check", reinterpret_cast<const void*>(&exceptions_icall_raise));
    // Registered once per process. The null given as the return type stands for a method that
    // returns nothing.
    static const ZarvikMethod* method = [] {
        ZarvikClass* klass = zarvik::register_class(test_image().image, "Game", "Native", zarvik::corlib().object);
        ZarvikMethod* made = zarvik::add_method(klass, "Run", reinterpret_cast<void*>(&exceptions_compiled_caller),
                                                &zarvik::invoker<&exceptions_compiled_caller>, nullptr,
                                                {&zarvik::corlib().int32->byval_arg}, kZarvikMethodStatic);
        zarvik::finish_class(klass);
        return made;
    }();
    int cleanups_before = exceptions_cleanups;

    int32_t code = -1;
    void* args[] = {&code};
    ZarvikException* exception = nullptr;
    // The method has no result, so invoke returns null on success as well as on failure. Only the
    // exception output tells the two apart.
    EXPECT_EQ(zarvik_runtime_invoke(method, nullptr, args, &exception), nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->header.klass, zarvik::corlib().argument);
    EXPECT_EQ(exceptions_message(exception), "negative");
    // The field is signed and the expected code has its top bit set, hence the cast before
    // comparing.
    EXPECT_EQ(static_cast<uint32_t>(exception->hresult), 0x80070057u);
    // Exactly one more: the clean-up ran, and it ran once on the way out.
    EXPECT_EQ(exceptions_cleanups, cleanups_before + 1);

    code = 1;
    // The variable still holds the first failure, so finding null afterwards shows that a
    // successful invocation clears it.
    EXPECT_EQ(zarvik_runtime_invoke(method, nullptr, args, &exception), nullptr);
    EXPECT_EQ(exception, nullptr);
}

TEST_F(ExceptionsTest, InvokeReportsNullReceiverAndMissingCode) {
    const TestImage& t = test_image();
    ZarvikException* exception = nullptr;
    // Get needs a receiver. Without one, the invocation must report a managed exception through
    // the output and not crash in the method's body.
    zarvik_runtime_invoke(zarvik_class_get_method_from_name(t.counter, "Get", 0), nullptr, nullptr, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->header.klass, zarvik::corlib().null_reference);

    // This method has a description but no code. The receiver is valid, so the missing code is the
    // only thing left to report, and the new exception replaces the one from the call above.
    zarvik_runtime_invoke(zarvik_class_get_method_from_name(t.counter, "NotGenerated", 0), zarvik_object_new(t.counter),
                          nullptr, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->header.klass, zarvik::corlib().execution_engine);
    EXPECT_EQ(
        exceptions_message(exception),
        "Attempting to call method 'Game.Counter::NotGenerated' for which no ahead of time (AOT) code was generated.");
}

TEST_F(ExceptionsTest, FailingStaticConstructorRaisesTypeInitializationEveryTime) {
    ZarvikClass* broken = test_image().broken;
    // The first access runs the failing constructor. The second checks that the failure is raised
    // again, so that nobody gets at statics that were never set up.
    for (int attempt = 0; attempt < 2; ++attempt) {
        ZarvikException* exception = nullptr;
        try {
            // Accessing the statics is what starts the static constructor; the returned value is
            // not used.
            zarvik::Statics<TestHolderStatics>(broken);
        } catch (const zarvik::ManagedException& e) {
            exception = e.exception();
        }
        ASSERT_NE(exception, nullptr);
        EXPECT_EQ(exception->header.klass, zarvik::corlib().type_initialization);
        EXPECT_EQ(exceptions_message(exception), "The type initializer for 'Game.Broken' threw an exception.");
        // The exception the constructor raised is kept as the inner one, so its own message
        // remains available beneath the general one.
        ASSERT_NE(exception->inner, nullptr);
        EXPECT_EQ(exceptions_message(exception->inner), "broken statics");
    }
}

TEST_F(ExceptionsTest, ExceptionByNameCarriesItsClassAndResultCode) {
    struct Case {
        const char* name_space;
        const char* name;
        uint32_t hresult;
    } cases[] = {
        {"System", "NullReferenceException", 0x80004003u},
        {"System", "IndexOutOfRangeException", 0x80131508u},
        {"System.Security", "SecurityException", 0x8013150Au},
        {"System", "MissingMethodException", 0x80131513u},
        {"System", "NoSuchException", 0x80131500u},  // unknown: the base exception
    };
    for (const Case& c : cases) {
        ZarvikException* e = zarvik_exception_from_name_msg(zarvik_get_corlib(), c.name_space, c.name, "m");
        // The unknown name still yields an exception, with the base code and the given message, so
        // a caller need not handle a null here.
        EXPECT_EQ(static_cast<uint32_t>(e->hresult), c.hresult) << c.name;
        EXPECT_EQ(exceptions_message(e), "m");
    }
}

}  // namespace
