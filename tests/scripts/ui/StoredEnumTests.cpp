// Stored enum fields read into the controls: a value among the enum's is
// taken as it is; any other int (a negative one, one past the last, the
// extremes) is logged once, naming the object, the field and the value,
// and the field's default is used.
#include <gtest/gtest.h>

#include <climits>

#include "scripts/ui/ScrollRect.h"
#include "scripts/ui/SlideDirection.h"
#include "scripts/ui/StoredEnum.h"
#include "tests/scripts/ui/UITestLog.h"

namespace KovexEngine::UI
{
namespace
{
TEST(StoredEnumTest, OnlyTheEnumsValuesAreTakenAsTheyAre)
{
    using Movement = ScrollRect::MovementType;
    struct Case
    {
        int32_t stored;
        Movement read;
        bool logged;
    };
    const Case cases[] = {
        {0, Movement::Unrestricted, false},   {1, Movement::Elastic, false}, {2, Movement::Clamped, false},
        {3, Movement::Elastic, true},         {-1, Movement::Elastic, true}, {INT32_MAX, Movement::Elastic, true},
        {INT32_MIN, Movement::Elastic, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        UITestLog log;
        EXPECT_EQ(StoredEnum(c.stored, Movement::Unrestricted, Movement::Clamped, Movement::Elastic, "m_MovementType",
                             "Scroll View"),
                  c.read);
        EXPECT_EQ(log.errors.size(), c.logged ? 1u : 0u);
    }
}

TEST(StoredEnumTest, TheErrorNamesTheObjectTheFieldAndTheValue)
{
    UITestLog log;
    EXPECT_EQ(StoredEnum(4, SlideDirection::LeftToRight, SlideDirection::TopToBottom, SlideDirection::LeftToRight,
                         "m_Direction", "Handle Bar"),
              SlideDirection::LeftToRight);
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0], "Handle Bar: the stored m_Direction is 4, not one of 0 to 3; 0 is used instead");
    EXPECT_EQ(StoredEnum(3, SlideDirection::LeftToRight, SlideDirection::TopToBottom, SlideDirection::LeftToRight,
                         "m_Direction", "Handle Bar"),
              SlideDirection::TopToBottom);
    EXPECT_EQ(log.errors.size(), 1u) << "the last value is one of them";
}
}
}
