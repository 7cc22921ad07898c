// Fixtures of the job tests: a queue of a chosen size and bounded waiting.
#pragma once

#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Threads/Thread.h"

#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

// The global queue for the tests of the free scheduling functions.
class GlobalJobQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Thread::SetMainThreadID();
        CreateJobQueue("Kovex Job System", "Worker Thread");
    }
    void TearDown() override { DestroyJobQueue(); }
};
