/*
 * Pins the number and the printed name of a sample of memory labels, then checks the ends of the
 * custom range and some numbers that stand for no label. A last pass over the fixed numbers
 * collects their names in a set to show that they are distinct.
 */
#include "Runtime/Core/Memory/MemLabel.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(MemLabel, KeepsTheFixedNumberingAndNames)
{
    struct Case
    {
        MemLabel label;
        int32_t number;
        const char* name;
    };
    const Case cases[] = {
        {MemLabel::TempLabels, 0, "TempLabels"},
        {MemLabel::TempAlloc, 1, "TempAlloc"},
        {MemLabel::TempJobAlloc, 2, "TempJobAlloc"},
        {MemLabel::TempOverflow, 3, "TempOverflow"},
        {MemLabel::RegularLabels, 4, "RegularLabels"},
        {MemLabel::NewDelete, 7, "NewDelete"},
        {MemLabel::Manager, 11, "Manager"},
        {MemLabel::Texture, 18, "Texture"},
        {MemLabel::FMODExtraDSP, 32, "FMODExtraDSP"},
        {MemLabel::BaseObject, 49, "BaseObject"},
        {MemLabel::MemoryProfilerString, 58, "MemoryProfilerString"},
        {MemLabel::String, 65, "String"},
        {MemLabel::DynamicArray, 67, "DynamicArray"},
        {MemLabel::Corvel, 79, "Corvel"},
        {MemLabel::Yaml, 101, "Yaml"},
        {MemLabel::CADImporter, 103, "CADImporter"},
        {MemLabel::InvalidAlloc, 118, "InvalidAlloc"},
        {MemLabel::EditorMetric, 120, "EditorMetric"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(MemLabelNumber(c.label), c.number) << c.name;
        EXPECT_STREQ(GetMemLabelName(c.label), c.name);
    }
    EXPECT_STREQ(GetMemLabelName(MemLabelFromNumber(102)), ""); // the unnamed number
    EXPECT_STREQ(GetMemLabelName(CustomMemLabel(0)), "Custom");
    EXPECT_STREQ(GetMemLabelName(CustomMemLabel(511)), "Custom");
    EXPECT_STREQ(GetMemLabelName(MemLabelFromNumber(-1)), "");
    // Custom labels follow the fixed ones directly: EditorMetric is 120, so index 0 is number 121
    // and index 511 is 121 + 511 = 632. That makes 633 the first number past the custom range.
    EXPECT_EQ(MemLabelNumber(CustomMemLabel(511)), 632);
    EXPECT_TRUE(IsCustomMemLabel(CustomMemLabel(0)));
    EXPECT_FALSE(IsCustomMemLabel(MemLabel::EditorMetric));
    EXPECT_FALSE(IsCustomMemLabel(MemLabelFromNumber(633)));

    // Every fixed label but 102 has its own name.
    std::set<std::string> names;
    // A set drops duplicates, so a name used twice would bring the size below 120, which is the
    // numbers 0 to 120 less the skipped 102.
    for (int32_t number = 0; number < kMemLabelCount; ++number)
        if (number != 102)
            names.insert(GetMemLabelName(MemLabelFromNumber(number)));
    EXPECT_EQ(names.size(), 120u);
    EXPECT_EQ(names.count(""), 0u);
}
