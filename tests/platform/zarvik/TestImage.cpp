/*
 * Builds the "Game.dll" image that the runtime's tests share, with plain functions as the method
 * bodies and ClassDef chains tying them to classes and fields. The image is built on the first
 * call of test_image() and kept for the life of the process; a reference at namespace scope makes
 * that call during static initialisation, ahead of the fixture's zarvik_init. Finaliser runs are
 * counted in one shared record, because the object itself is gone afterwards. A helper runs a
 * function on a short-lived thread attached to the runtime.
 */
#include "tests/platform/zarvik/TestImage.h"

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/ManagedCode.h"

#include <thread>

namespace {

// Sets a number other than zero, so a constructed counter differs from one that was merely
// allocated.
void TestCounter_ctor(TestCounter* self, const ZarvikMethod*) { self->value = 7; }
int32_t TestCounter_Get(TestCounter* self, const ZarvikMethod*) { return zarvik::NullCheck(self)->value; }
void TestCounter_Add(TestCounter* self, int32_t by, const ZarvikMethod*) { self->value += by; }
ZarvikString* TestCounter_Describe(TestCounter*, const ZarvikMethod*) { return zarvik_string_new("counter"); }
ZarvikString* TestSpecial_Describe(TestCounter*, const ZarvikMethod*) { return zarvik_string_new("special"); }
// A static method still has the leading object parameter, unused here. The constructor is not
// called, so value comes from the argument alone and not from the 7 it would set.
TestCounter* TestCounter_Make(ZarvikObject*, int32_t value, const ZarvikMethod*) {
    auto* made = reinterpret_cast<TestCounter*>(zarvik_object_new(TestCounter::zarvik_class));
    made->value = value;
    return made;
}
// A method of a value type gets a pointer to the bare struct, with no object header, while Scale
// below takes and returns the struct by value: {1, 2} scaled by 3 gives {3, 6}.
float TestVec2_Sum(TestVec2* self, const ZarvikMethod*) { return self->x + self->y; }
TestVec2 TestVec2_Scale(ZarvikObject*, TestVec2 v, float by, const ZarvikMethod*) { return {v.x * by, v.y * by}; }
int32_t TestCounter_Area(TestCounter* self, const ZarvikMethod*) { return self->value * self->value; }

void TestFinalizable_Finalize(TestFinalizable*, const ZarvikMethod*) {
    auto& record = test_finalizer_record();
    // Counted before runs, so a test that waits for runs to rise also sees the thread count of
    // that run.
    record.on_finalizer_thread += zarvik_thread_is_finalizer() ? 1 : 0;
    record.runs++;
}

void TestBroken_cctor(ZarvikObject*, const ZarvikMethod*) {
    // Raises whenever it runs, which makes Broken a class whose static constructor fails.
    ZarvikRaiseException(zarvik_get_exception_argument("broken statics"));
}

TestImage* test_image_build() {
    auto* t = new TestImage;
    t->image = zarvik::register_image("Game.dll");
    zarvik::ClassDef<ZarvikObject> shape(t->image, "Game", "IShape");
    // The interface method has no code; Counter supplies the body through implements().
    shape.flags(kZarvikClassInterface | kZarvikClassAbstract).method_without_code("Area", kZarvikMethodAbstract);
    t->shape = shape.done();
    zarvik::ClassDef<TestCounter> counter(t->image, "Game", "Counter");
    counter.field("value", &TestCounter::value)
        .field("next", &TestCounter::next)
        .method<&TestCounter_ctor>(".ctor")
        .method<&TestCounter_Get>("Get")
        .method<&TestCounter_Add>("Add")
        .virtual_method<&TestCounter_Describe>("Describe")
        .static_method<&TestCounter_Make>("Make")
        .method_without_code("NotGenerated")
        .method<&TestCounter_Area>("Area");
    // The list pairs with the interface's methods, so last_method() must be Area here. A method
    // added after Area in the chain above would be mapped to IShape.Area in its place.
    counter.implements(t->shape, {counter.last_method()});
    t->counter = counter.done();
    // Takes t->counter as its parent, so Counter has to be finished first. Describe has the same
    // name as the parent's virtual method and overrides it.
    t->special = zarvik::ClassDef<TestSpecialCounter>(t->image, "Game", "SpecialCounter", t->counter)
                     .field("bonus", &TestSpecialCounter::bonus)
                     .virtual_method<&TestSpecial_Describe>("Describe")
                     .flags(kZarvikClassSealed)
                     .done();
    t->vec2 = zarvik::ClassDef<TestVec2>(t->image, "Game", "Vec2")
                  .field("x", &TestVec2::x)
                  .field("y", &TestVec2::y)
                  .method<&TestVec2_Sum>("Sum")
                  .static_method<&TestVec2_Scale>("Scale")
                  .done();
    t->wrapper = zarvik::ClassDef<TestWrapper>(t->image, "Game", "Wrapper")
                     .field("m_InstanceID", &TestWrapper::m_InstanceID, kZarvikFieldPrivate)
                     .field("m_CachedPtr", &TestWrapper::m_CachedPtr, kZarvikFieldPrivate)
                     .done();
    t->holder = zarvik::ClassDef<ZarvikObject>(t->image, "Game", "Holder")
                    .static_field("s_Held", &TestHolderStatics::s_Held)
                    .static_field("s_Count", &TestHolderStatics::s_Count)
                    .done();
    t->finalizable = zarvik::ClassDef<TestFinalizable>(t->image, "Game", "Finalizable")
                         .field("m_Ptr", &TestFinalizable::m_Ptr)
                         .virtual_method<&TestFinalizable_Finalize>("Finalize")
                         .done();
    t->callback = zarvik::ClassDef<TestCallback>(t->image, "Game", "Callback", zarvik::corlib().multicast_delegate)
                      .flags(kZarvikClassSealed)
                      .done();
    // Names its static through the same struct as Holder but declares only s_Count.
    t->broken = zarvik::ClassDef<ZarvikObject>(t->image, "Game", "Broken")
                    .static_method<&TestBroken_cctor>(".cctor")
                    .static_field("s_Count", &TestHolderStatics::s_Count)
                    .done();
    // Reliable and Default both have the value 1, so the enum has two names for one value.
    t->options = zarvik::register_enum(t->image, "Game", "SendOptions", zarvik::corlib().byte,
                                       {{"Reliable", 1}, {"Unreliable", 2}, {"Default", 1}});
    return t;
}

// A compiled image registers its metadata before main.
const TestImage& test_image_registered = test_image();

}  // namespace

const TestImage& test_image() {
    // Being local to the function, the pointer is set on the first call, even if that comes from
    // another file's static initialiser.
    static const TestImage* t = test_image_build();
    return *t;
}

TestFinalizerRecord& test_finalizer_record() {
    static TestFinalizerRecord record;
    return record;
}

void run_on_attached_thread(const std::function<void()>& fn) {
    // Capturing fn by reference is sound because join() below keeps the caller waiting until the
    // thread ends. Attaching and detaching happen on the new thread itself, around fn. fn must not
    // throw, since an exception leaving a std::thread ends the process.
    std::thread thread([&fn] {
        ZarvikThread* attached = zarvik_thread_attach(zarvik_domain_get());
        fn();
        zarvik_thread_detach(attached);
    });
    thread.join();
}
