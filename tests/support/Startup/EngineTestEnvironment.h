// The start-up an engine test program shares: the main thread named, the
// engine's class list with the classes and messages the test registers on
// top, and the services it asks for, set up in one order and taken down in
// the reverse one. A test program adds one at namespace scope:
//
//   ::testing::Environment* const g_Environment = ::testing::AddGlobalTestEnvironment(
//       new EngineTestEnvironment(kEngineModules | kRecordingDevice, &RegisterMyClasses));
//
// A subclass adds what is its own around the common part (SetUpFirst before
// it, SetUpLast after it; TearDownFirst and TearDownLast likewise).
#pragma once

#include <gtest/gtest.h>

class RecordingGfxDevice;

enum EngineTestServices : unsigned
{
    // The memory manager's thread and the init callbacks (cleanup callbacks at the end).
    kInitCallbacks = 1u << 0,
    // The module lifecycle created before the classes (cleaned up after them).
    kEngineModules = 1u << 1,
    // The same, created after the classes (cleaned up before them).
    kEngineModulesAfterClasses = 1u << 2,
    kShaderKeywordMap = 1u << 3,
    kShaderTags = 1u << 4,
    // A recording device made current before the classes.
    kRecordingDevice = 1u << 5,
    // A 1024 x 768 screen manager.
    kTestScreen = 1u << 6,
    // A time manager in the global managers.
    kTestTimeManager = 1u << 7,
};

class EngineTestEnvironment : public ::testing::Environment
{
public:
    EngineTestEnvironment(unsigned services, void (*registerClasses)(), void (*registerMessages)() = nullptr);

    void SetUp() final;
    void TearDown() final;

    // The recording device (kRecordingDevice), between SetUp and TearDown.
    static RecordingGfxDevice& Device();

protected:
    virtual void SetUpFirst() {}
    virtual void SetUpLast() {}
    virtual void TearDownFirst() {}
    virtual void TearDownLast() {}

private:
    bool Has(unsigned service) const { return (m_Services & service) != 0; }

    unsigned m_Services;
    void (*m_RegisterClasses)();
    void (*m_RegisterMessages)();
};
