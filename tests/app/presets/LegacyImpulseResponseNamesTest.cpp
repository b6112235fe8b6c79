/*
 * Checks the built-in table that maps old impulse response file names to cabinet names. It first
 * tests the rows against four numbered groups, then the pairs within the last group, then the hash
 * map filled from the table. Lookups have to match the file name exactly, including case and the
 * two-digit number.
 */
#include "app/presets/LegacyImpulseResponseNames.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

using LegacyImpulseResponseNames::rows;

namespace
{
// One run of consecutive rows whose file numbers start again at 01 while the cabinet numbers carry
// on from the group before.
struct Group
{
    int first, last;    // rows, from 0
    int firstCabinet;   // "Cab <n>" of the group's first row
    std::regex pattern; // with the row's two-digit number as group 1
};

// The groups hold 12, 12, 20 and 14 rows, 58 together, without gaps. Each firstCabinet is first +
// 7, so the cabinets run from 7 to 64.
const Group groups[] = {
    {0, 11, 7, std::regex(R"(([0-9]{2}) [A-Z][A-Za-z]*( [A-Z][A-Za-z]*){0,3} IR\.wav)")},
    {12, 23, 19, std::regex(R"(VDK Cab IR ([0-9]{2})\.wav)")},
    {24, 43, 31, std::regex(R"(([0-9]{2}) [A-Z][A-Za-z ]* - [A-Za-z0-9 ]+ IR\.wav)")},
    {44, 57, 51, std::regex(R"(([0-9]{2}) [A-Z][A-Za-z]*( [A-Z][A-Za-z]*){0,2} IR\.wav)")},
};
}

TEST(LegacyImpulseResponseNames, FourGroupsNumberedFromOneMapToTheirCabinetsInOrder)
{
    ASSERT_EQ(58, LegacyImpulseResponseNames::count);
    for (const Group& group : groups)
        for (int row = group.first; row <= group.last; ++row)
        {
            // The name is held in a local string because the match results point into it.
            const std::string name = rows[static_cast<size_t>(row)].fileName;
            std::smatch match;
            ASSERT_TRUE(std::regex_match(name, match, group.pattern)) << name;
            // Row 16, for example, is in the second group: 16 - 12 + 1 = 5 fits "VDK Cab IR
            // 05.wav", and its cabinet is 19 + 16 - 12 = 23.
            EXPECT_EQ(row - group.first + 1, std::stoi(match[1])) << name;
            EXPECT_EQ("Cab " + std::to_string(group.firstCabinet + row - group.first),
                      rows[static_cast<size_t>(row)].cabinet)
                << name;
        }
    EXPECT_STREQ("Cab 64", rows[57].cabinet);
}

TEST(LegacyImpulseResponseNames, LastGroupHoldsFiveCleanAndDirtyPairs)
{
    int pairs = 0;
    // Stops before row 57 because each step also reads the following row.
    for (int row = 44; row < 57; ++row)
    {
        const std::string clean = rows[static_cast<size_t>(row)].fileName;
        const std::string dirty = rows[static_cast<size_t>(row) + 1].fileName;
        const auto cleanAt = clean.find(" Clean IR.wav");
        const auto dirtyAt = dirty.find(" Dirty IR.wav");
        // Position 3 skips the two digits and the space, as the two halves of a pair have
        // different numbers. For "14 Lantern Dirty IR.wav" the suffix is found at 10, leaving
        // "Lantern".
        if (cleanAt != std::string::npos && dirtyAt != std::string::npos &&
            clean.substr(3, cleanAt - 3) == dirty.substr(3, dirtyAt - 3))
            ++pairs;
    }
    EXPECT_EQ(5, pairs);
}

TEST(LegacyImpulseResponseNames, FileNamesAreUniqueAndTheMapFindsEachExactly)
{
    // A repeated name makes insert return false, which names the offending row instead of just
    // giving a wrong map size.
    std::set<std::string> names;
    for (const auto& row : rows)
        EXPECT_TRUE(names.insert(row.fileName).second) << row.fileName;

    Pyrix::HashMap<Pyrix::String, Pyrix::String> map(16, 0.75f);
    LegacyImpulseResponseNames::fill(map);
    EXPECT_EQ(58, map.size());
    for (const auto& row : rows)
    {
        // The lookups after this loop include number 13 of the second group, which ends at 12.
        const auto* entry = map.findEntry(Pyrix::String(row.fileName));
        ASSERT_NE(nullptr, entry) << row.fileName;
        EXPECT_EQ(Pyrix::String(row.cabinet), entry->value);
    }
    // Names differing in case, extension case or the number's width are not
    // in the table.
    for (const char* other : {"vdk cab ir 05.wav", "VDK Cab IR 05.WAV", "VDK Cab IR 5.wav", "VDK Cab IR 13.wav"})
        EXPECT_EQ(nullptr, map.findEntry(Pyrix::String(other))) << other;
}
