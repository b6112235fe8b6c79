/*
 * Checks that text passes between the framework's String and juce::String without loss, in both
 * directions and through the copying variant. Null is the one state that is not kept: it arrives
 * as empty text.
 */
#include "framework/juce_ext/StringConversions.h"

#include <gtest/gtest.h>

using namespace Pyrix;
using namespace Pyrix::juce_ext;

TEST(StringConversions, TextKeepsEveryCodePointAcrossTheBoundary)
{
    // One, two, three and four byte sequences are covered. The second text is split because the
    // letters b and e would otherwise be read as part of the hex escape.
    const char* const texts[] = {"",
                                 "Amp1 Gain",
                                 "\xC3\x9C"
                                 "berschall",
                                 "Cab \xE2\x99\xAA 2",
                                 "\xF0\x9D\x84\x9E clef",
                                 "${documents}\\VDK\\x.bank"};
    for (const char* utf8 : texts)
    {
        SCOPED_TRACE(utf8);
        const String text(utf8);
        const juce::String converted = toJuceString(text);
        EXPECT_EQ(converted, juce::String::fromUTF8(utf8));
        // Both lengths count code points, so a four byte sequence adds one.
        EXPECT_EQ(converted.length(), static_cast<int>(text.length()));
        const String back = fromJuceString(converted);
        EXPECT_EQ(back.toStdString(), std::string(utf8));
        EXPECT_FALSE(back.isNull());

        juce::String target("old");
        copyToJuceString(text, target);
        EXPECT_EQ(target, converted);
    }
}

TEST(StringConversions, NullTextBecomesEmpty)
{
    EXPECT_TRUE(toJuceString(String()).isEmpty());
    juce::String target("old");
    copyToJuceString(String(), target);
    EXPECT_TRUE(target.isEmpty());
    const String fromEmpty = fromJuceString(juce::String());
    EXPECT_FALSE(fromEmpty.isNull());
    EXPECT_TRUE(fromEmpty.isEmpty());
}
