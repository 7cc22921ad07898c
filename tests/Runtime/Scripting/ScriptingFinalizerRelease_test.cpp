// A finaliser's native release reaches the main thread's callbacks instead
// of running on the finaliser thread.
#include "Runtime/Scripting/ScriptingFinalizerRelease.h"

#include "Runtime/Core/Jobs/BackgroundJobQueue.h"
#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/ManagedCode.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{

struct ReleaseHandle : ZarvikObject
{
    void* m_Ptr;
    static inline ZarvikClass* zarvik_class;
};

struct ReleaseRecord
{
    std::atomic<int> releases{0};
    std::atomic<bool> released_on_finalizer{false};
    std::thread::id released_on;
};
ReleaseRecord g_ReleaseRecord;

void ReleaseNative(void* record)
{
    auto* r = static_cast<ReleaseRecord*>(record);
    r->released_on = std::this_thread::get_id();
    r->released_on_finalizer = zarvik_thread_is_finalizer();
    r->releases++;
}

// The internal call the finaliser makes ("...::Destroy()").
void ReleaseHandle_Destroy(ReleaseHandle* self)
{
    ReleaseNativeRecordFromManaged(&ReleaseNative, self->m_Ptr);
}

zarvik::ICallCell g_ReleaseDestroyCell;

// The generated finaliser: the destroy call inside a protected region, then
// the base finaliser.
void ReleaseHandle_Finalize(ReleaseHandle* self, const ZarvikMethod*)
{
    zarvik::ResolveICall<void (*)(ReleaseHandle*)>(g_ReleaseDestroyCell, "Test.ReleaseHandle::Destroy()")(self);
}

TEST(ScriptingFinalizerReleaseTest, FinaliserReleaseRunsOnTheMainThread)
{
    zarvik_init("Scripting Test Domain");
    static ZarvikClass* klass =
        zarvik::ClassDef<ReleaseHandle>(zarvik::register_image("ReleaseTest.dll"), "Test", "ReleaseHandle")
            .field("m_Ptr", &ReleaseHandle::m_Ptr)
            .virtual_method<&ReleaseHandle_Finalize>("Finalize")
            .done();
    zarvik_add_internal_call("Test.ReleaseHandle::Destroy", reinterpret_cast<const void*>(&ReleaseHandle_Destroy));
    int before = g_ReleaseRecord.releases.load();
    std::thread(
        []
        {
            ZarvikThread* attached = zarvik_thread_attach(zarvik_domain_get());
            auto* handle = reinterpret_cast<ReleaseHandle*>(zarvik_object_new(klass));
            handle->m_Ptr = &g_ReleaseRecord;
            zarvik_thread_detach(attached);
        })
        .join();
    zarvik_gc_collect();
    ASSERT_TRUE(zarvik_gc_wait_for_pending_finalizers(10000));
    EXPECT_EQ(g_ReleaseRecord.releases.load(), before); // queued, not run

    GetBackgroundJobQueue()->RunMainThreadCallbacks();
    EXPECT_EQ(g_ReleaseRecord.releases.load(), before + 1);
    EXPECT_EQ(g_ReleaseRecord.released_on, std::this_thread::get_id());
    EXPECT_FALSE(g_ReleaseRecord.released_on_finalizer.load());

    // Outside a finaliser the release runs at once.
    ReleaseNativeRecordFromManaged(&ReleaseNative, &g_ReleaseRecord);
    EXPECT_EQ(g_ReleaseRecord.releases.load(), before + 2);
}

} // namespace
