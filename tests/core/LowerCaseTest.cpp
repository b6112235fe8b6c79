/*
 * Pins down a lower-case mapping for single code points. One test sweeps the whole Unicode range
 * for properties of the table, the other checks chosen code points on both sides of its edges.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "core/LowerCase.h"

using Pyrix::toLowerCaseCodePoint;

TEST(LowerCase, ExactlyTheTableMapsAndEveryTargetIsMappedItself)
{
    int mapped = 0;
    for (uint32_t c = 0; c <= 0x10FFFF; ++c)
    {
        const uint32_t lower = toLowerCaseCodePoint(c);
        if (lower == c)
            continue;
        // Counts the code points that change; the total below catches an entry added or lost
        // anywhere, even one the chosen cases do not cover.
        ++mapped;
        // A lower-case form is never mapped further.
        EXPECT_EQ(toLowerCaseCodePoint(lower), lower) << std::hex << c;
        // Nothing beyond the fullwidth capitals is in the table.
        EXPECT_LE(c, 0xFF3Au);
    }
    EXPECT_EQ(mapped, 669);
}

TEST(LowerCase, MapsAndKeepsTheDocumentedCodePoints)
{
    struct Case
    {
        uint32_t in;
        uint32_t out;
    };
    // Pairs with equal sides must stay unchanged. U+005B follows "Z", and U+00D7 is a sign amid
    // the Latin capitals. Others, such as U+0400 and U+10400, do have a lower case in Unicode but
    // are not mapped here.
    const Case cases[] = {
        {0x0041, 0x0061}, {0x005A, 0x007A},   {0x005B, 0x005B}, {0x0061, 0x0061}, {0x00D7, 0x00D7},
        {0x00DE, 0x00FE}, {0x00C0, 0x00E0},   {0x0130, 0x0069}, {0x018E, 0x0258}, {0x10A0, 0x10D0},
        {0x10C5, 0x10F5}, {0x01C5, 0x01C6},   {0x01C8, 0x01C9}, {0x01CB, 0x01CC}, {0x01C4, 0x01C6},
        {0x0189, 0x0189}, {0x01F2, 0x01F2},   {0x040D, 0x040D}, {0x1E9E, 0x1E9E}, {0x1FBA, 0x1FBA},
        {0x2126, 0x2126}, {0x212A, 0x212A},   {0x2160, 0x2160}, {0x0400, 0x0400}, {0x2C00, 0x2C00},
        {0xA640, 0xA640}, {0x10400, 0x10400}, {0xFF21, 0xFF41}, {0xFF3A, 0xFF5A}, {0x24B6, 0x24D0},
        {0x0391, 0x03B1}, {0x0386, 0x03AC},   {0x0531, 0x0561}, {0x0401, 0x0451}, {0x0410, 0x0430},
        {0x1E00, 0x1E01}, {0x1F08, 0x1F00},   {0x0000, 0x0000}, {0xFF3B, 0xFF3B}, {0x10FFFF, 0x10FFFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toLowerCaseCodePoint(c.in), c.out) << std::hex << "U+" << c.in;
}
