/*
 * Checks a string set of fixed capacity, first for exact matching, then for what it does once
 * full.
 */
#include "vst2/capabilities.h"

#include <gtest/gtest.h>

TEST(CapabilitySet, MatchesOnlyWholeStringsWhateverTheInsertionOrder)
{
    CapabilitySet set;
    ASSERT_TRUE(set.insert("x2in2out"));
    ASSERT_TRUE(set.insert("plugAsSend"));
    ASSERT_TRUE(set.insert("plugAsChannelInsert"));
    ASSERT_TRUE(set.insert("plugAs"));  // a prefix sorts before its extensions
    ASSERT_TRUE(set.insert("\xff" "high"));  // bytes compare as unsigned
    for (const char* yes : {"x2in2out", "plugAsSend", "plugAsChannelInsert", "plugAs", "\xff" "high"}) {
        EXPECT_TRUE(set.contains(yes)) << yes;
    }
    // Near misses of stored strings: cut short, extended, or in another case.
    for (const char* no : {"", "x2in2ou", "x2in2outs", "plugA", "plugAsSendX", "PLUGASSEND", "\xff"}) {
        EXPECT_FALSE(set.contains(no)) << no;
    }
}

TEST(CapabilitySet, RefusesMoreThanItsCapacityAndKeepsWhatItHas)
{
    CapabilitySet set;
    int accepted = 0;
    for (char c = 'a'; c <= 'z'; ++c) {
        const char text[2] = {c, '\0'};
        accepted += set.insert(text) ? 1 : 0;
    }
    // Letters a to h fill the set; the other 18 are refused.
    EXPECT_EQ(accepted, 8);
    EXPECT_TRUE(set.contains("a"));
    EXPECT_TRUE(set.contains("h"));
    EXPECT_FALSE(set.contains("i"));
    // A duplicate needs no slot, so even a full set reports success.
    EXPECT_TRUE(set.insert("a"));  // already there
}
