// A small image for the runtime's tests, written by hand in the shape the
// script compiler's output takes: classes with fields, constructors, virtual
// and static methods, a value type, an interface, a delegate type, statics,
// a finaliser and a failing static constructor, registered by a static
// initialiser as a compiled image registers its metadata.
#pragma once

#include "platform/zarvik/Zarvik.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

struct TestCounter : ZarvikObject {
    int32_t value;
    TestCounter* next;
    static inline ZarvikClass* zarvik_class;
};

struct TestSpecialCounter : TestCounter {
    int32_t bonus;
    static inline ZarvikClass* zarvik_class;
};

struct TestVec2 {
    float x, y;
    static inline ZarvikClass* zarvik_class;
};

// Stands for an engine-object wrapper: instance ID and cached native pointer first.
struct TestWrapper : ZarvikObject {
    int32_t m_InstanceID;
    void* m_CachedPtr;
    static inline ZarvikClass* zarvik_class;
};

struct TestHolderStatics {
    ZarvikObject* s_Held;
    int32_t s_Count;
};

struct TestFinalizable : ZarvikObject {
    void* m_Ptr;
    static inline ZarvikClass* zarvik_class;
};

struct TestCallback : ZarvikDelegate {
    static inline ZarvikClass* zarvik_class;
};

struct TestImage {
    ZarvikImage* image;
    ZarvikClass *counter, *special, *vec2, *shape, *wrapper, *holder, *finalizable, *callback, *broken, *options;
};
const TestImage& test_image();

// What the test finaliser records, and where its native release ran.
struct TestFinalizerRecord {
    std::atomic<int> runs{0};
    std::atomic<int> on_finalizer_thread{0};
};
TestFinalizerRecord& test_finalizer_record();

// Runs fn on a new attached thread and waits for it: objects it makes are
// referenced from nowhere once it returns, not even from a stale register.
void run_on_attached_thread(const std::function<void()>& fn);

class ZarvikTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        zarvik_init("Test Domain");
        test_image();
    }
};
