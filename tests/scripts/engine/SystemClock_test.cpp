// SystemClock: the epoch its static constructor sets, and the current local
// time.
#include <gtest/gtest.h>

#include <cstdlib>

#include "scripts/engine/EngineClasses.h"
#include "tests/scripts/engine/EngineScriptsFixture.h"

namespace KovexEngine
{
namespace
{
class SystemClockTest : public EngineScriptsTest
{
};

TEST_F(SystemClockTest, TheEpochIsTheStartOf1970InUtcAndNowIsLocalTime)
{
    const zarvik::DateTime epoch = SystemClock_Epoch();
    EXPECT_EQ(zarvik::date_time_ticks(epoch), zarvik::kUnixEpochTicks);
    EXPECT_EQ(zarvik::date_time_kind(epoch), zarvik::DateTimeKind::Utc);

    const zarvik::DateTime now = SystemClock_get_now(nullptr, nullptr);
    const zarvik::DateTime reference = zarvik::date_time_now();
    EXPECT_EQ(zarvik::date_time_kind(now), zarvik::DateTimeKind::Local);
    // The two clock reads happen one after the other, so they can't be expected to match. Up to
    // two seconds either way is accepted, which still catches a result that is off by a time zone,
    // since the kind alone would not show that.
    EXPECT_LE(std::llabs(zarvik::date_time_ticks(reference) - zarvik::date_time_ticks(now)),
              2 * zarvik::kTicksPerSecond);
}
}
}
