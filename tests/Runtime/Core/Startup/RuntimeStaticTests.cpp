/*
 * Tests objects whose creation is put off to a chosen moment: at registration, in the init pass,
 * or on first use. The file-scope statics enter one registry private to this file, and its passes
 * create and destroy them. Counters in Service show when that happens. One test runs the whole
 * lifecycle, while the others read only names and records, which stay in place after cleanup.
 */
#include "Runtime/Core/Startup/RuntimeStatic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace
{
int g_Constructed = 0;
int g_Destroyed = 0;

struct Service
{
    Service() { ++g_Constructed; }
    ~Service() { ++g_Destroyed; }
    int value = 5;
};

struct alignas(64) WideService
{
    char bytes[64];
};

// Each runtime static of these tests enters its own registry, defined first
// so that it is constructed before them.
InitCleanupRegistry g_Registry;

// This constructor makes its Service during static initialisation. The counters are plain ints
// with constant initial values, so they are ready by then.
RuntimeStatic<Service> s_AtRegistration(MemLabel::Utility, "AtRegistration", "first",
                                        kRuntimeStaticCreateAtRegistration, 0, alignof(Service), g_Registry);
RuntimeStatic<Service> s_InInitPass(MemLabel::Manager, "InInitPass", nullptr, kRuntimeStaticCreateInInitPass, 0,
                                    alignof(Service), g_Registry);
RuntimeStatic<Service> s_OnFirstUse(MemLabel::Utility, "OnFirstUse", "", kRuntimeStaticCreateOnFirstUse, 0,
                                    alignof(Service), g_Registry);
// A name of 40 characters, longer than the record keeps, on an object that no test ever creates.
RuntimeStatic<Service> s_NeverUsed(MemLabel::Utility, "0123456789012345678901234567890123456789", nullptr,
                                   kRuntimeStaticCreateOnFirstUse, 0, alignof(Service), g_Registry);
RuntimeStatic<WideService> s_Wide(MemLabel::Utility, "Wide", nullptr, kRuntimeStaticCreateOnFirstUse, 0, 64,
                                  g_Registry);

TEST(RuntimeStatic, EveryCreationModeThroughTheWholeLifecycle)
{
    // Static initialisation made only the mode-0 object.
    EXPECT_TRUE(s_AtRegistration.IsCreated());
    EXPECT_FALSE(s_InInitPass.IsCreated());
    EXPECT_FALSE(s_OnFirstUse.IsCreated());
    EXPECT_EQ(g_Constructed, 1);

    g_Registry.RunInitCallbacks();
    EXPECT_TRUE(s_InInitPass.IsCreated());
    EXPECT_FALSE(s_OnFirstUse.IsCreated());
    EXPECT_EQ(g_Constructed, 2);

    // The accessor makes a mode-2 object on first use, once.
    EXPECT_EQ(s_OnFirstUse->value, 5);
    Service* first = s_OnFirstUse.Get();
    EXPECT_EQ(s_OnFirstUse.Get(), first);
    EXPECT_EQ(g_Constructed, 3);

    WideService* wide = s_Wide.Get();
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 64, 0u);

    // Cleanup destroys what exists; the never-used one stays null harmlessly.
    g_Registry.RunCleanupCallbacks();
    // The objects from registration, the init pass and first use. WideService does not count, and
    // the unused static has nothing to destroy.
    EXPECT_EQ(g_Destroyed, 3);
    EXPECT_FALSE(s_AtRegistration.IsCreated());
    EXPECT_FALSE(s_InInitPass.IsCreated());
    EXPECT_FALSE(s_OnFirstUse.IsCreated());
    EXPECT_FALSE(s_NeverUsed.IsCreated());
    EXPECT_FALSE(s_Wide.IsCreated());
}

TEST(RuntimeStatic, RecordKeepsLabelAlignmentAndBoundedNames)
{
    EXPECT_EQ(s_InInitPass.label, MemLabel::Manager);
    EXPECT_EQ(s_Wide.alignment, 64);
    EXPECT_STREQ(s_AtRegistration.name, "AtRegistration");
    EXPECT_STREQ(s_AtRegistration.secondName, "first");
    // A null second name is stored as an empty string.
    EXPECT_STREQ(s_InInitPass.secondName, "");
    // Cut to the first 31 characters, with the terminator after them.
    EXPECT_STREQ(s_NeverUsed.name, "0123456789012345678901234567890");
    EXPECT_EQ(std::strlen(s_NeverUsed.name), 31u);
}

TEST(RuntimeStatic, RegistersItsInitOnlyForTheInitPassMode)
{
    // Records in order of registration: modes 0, 1, 2, 2, 2.
    ASSERT_EQ(g_Registry.GetCount(), 5);
    int withInit = 0;
    for (int i = 0; i < g_Registry.GetCount(); ++i)
    {
        // Even a static created on first use registers a cleanup, because its object may come into
        // being at any time before the cleanup pass.
        EXPECT_NE(g_Registry.GetRecord(i).cleanup, nullptr);
        withInit += g_Registry.GetRecord(i).init != nullptr ? 1 : 0;
    }
    // Only s_InInitPass needs an init callback. Mode 0 has its object already, and mode 2 leaves
    // creation to the accessor.
    EXPECT_EQ(withInit, 1);
}
}
