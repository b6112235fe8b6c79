/*
 * Exercises ParameterBinder, which keeps pairs of source and target indices and, counted apart
 * from them, pairs of names. The tests bind a few pairs and then ask in both directions, because
 * the forward and the reverse lookup are separate entries and can disagree after a rebind. Lookups
 * that miss return the fallback given as second argument. The last test goes through a subclass
 * whose constructor does the binding, as an application would.
 */
#include "framework/ParameterBinder.h"

#include <gtest/gtest.h>

using namespace Pyrix;

namespace
{
// Binders of the application are subclasses whose constructor only binds.
class AmpBindings : public ParameterBinder
{
public:
    // Sources 17 to 28 get targets 0 to 11, so 16 and 29 are the nearest sources left unbound.
    AmpBindings()
    {
        for (std::int32_t i = 0; i < 12; ++i)
            bind(17 + i, i);
    }
};
}

TEST(ParameterBinderTest, IndexBindings)
{
    ParameterBinder b;
    b.bind(17, 0);
    EXPECT_EQ(b.getTargetIndex(17), 0);
    EXPECT_EQ(b.getSourceIndex(0), 17);
    EXPECT_TRUE(b.isSourceBound(17));
    EXPECT_TRUE(b.isTargetBound(0));
    EXPECT_FALSE(b.isSourceBound(18));
    EXPECT_EQ(b.getTargetIndex(18, -1), -1);
    EXPECT_EQ(b.getSourceIndex(3, -1), -1);
    EXPECT_EQ(b.getTargetIndex(17, -1), 0);
    EXPECT_EQ(b.getNumIndexBindings(), 1);

    // The application core's names for the same lookups.
    EXPECT_TRUE(b.isIndexBound(17));
    EXPECT_TRUE(b.hasSourceIndex(17));
    // The question is about the source side: 0 is bound here as a target, which does not count.
    EXPECT_FALSE(b.isIndexBound(0));
    EXPECT_FALSE(b.hasSourceIndex(18));
    EXPECT_EQ(b.getBoundIndex(17), 0);
}

TEST(ParameterBinderTest, RebindingKeepsTheOldReverseEntry)
{
    ParameterBinder b;
    b.bind(17, 0);
    // The count follows the sources, so giving 17 a new target leaves it at 1 although two targets
    // now answer 17.
    b.bind(17, 5);
    EXPECT_EQ(b.getTargetIndex(17), 5);
    EXPECT_EQ(b.getSourceIndex(0), 17);
    EXPECT_EQ(b.getSourceIndex(5), 17);
    EXPECT_EQ(b.getNumIndexBindings(), 1);

    // Two sources on one target: the reverse map answers the later source.
    b.bind(20, 5);
    EXPECT_EQ(b.getSourceIndex(5), 20);
    EXPECT_EQ(b.getNumIndexBindings(), 2);

    // Negative numbers hash like their absolute value and still stay apart.
    b.bind(-5, 9);
    EXPECT_EQ(b.getTargetIndex(-5), 9);
    EXPECT_FALSE(b.isSourceBound(5));
}

TEST(ParameterBinderTest, Unbinding)
{
    ParameterBinder b;
    b.bind(17, 0);
    EXPECT_TRUE(b.unbind(17, 0));
    EXPECT_FALSE(b.isSourceBound(17));
    EXPECT_FALSE(b.isTargetBound(0));
    EXPECT_EQ(b.getNumIndexBindings(), 0);
    // The pair is already gone, so a second unbind reports false instead of failing.
    EXPECT_FALSE(b.unbind(17, 0));
}

TEST(ParameterBinderTest, NameBindingsAreSeparateFromIndexBindings)
{
    ParameterBinder b;
    const String fallback("none");
    b.bindName(String("Amp1 Gain"), String("Gain"));
    EXPECT_EQ(b.getNumNameBindings(), 1);
    EXPECT_EQ(b.getNumIndexBindings(), 0);
    EXPECT_EQ(b.getTargetName(String("Amp1 Gain")).toStdString(), "Gain");
    EXPECT_EQ(b.getSourceName(String("Gain")).toStdString(), "Amp1 Gain");
    EXPECT_TRUE(b.isSourceNameBound(String("Amp1 Gain")));
    EXPECT_FALSE(b.isSourceNameBound(String("amp1 gain")));
    EXPECT_FALSE(b.isSourceNameBound(String()));
    // Comparing addresses shows that a miss returns the caller's own fallback by reference, so the
    // fallback must outlive the use of the result.
    EXPECT_EQ(&b.getTargetName(String("Amp2 Gain"), fallback), &fallback);
    EXPECT_EQ(&b.getSourceName(String("Bass"), fallback), &fallback);

    b.bind(3, 4);
    EXPECT_FALSE(b.isSourceNameBound(String("3")));
    EXPECT_TRUE(b.unbindName(String("Amp1 Gain"), String("Gain")));
    EXPECT_EQ(b.getNumNameBindings(), 0);
    EXPECT_EQ(b.getNumIndexBindings(), 1);
    EXPECT_FALSE(b.unbindName(String("Amp1 Gain"), String("Gain")));
}

TEST(ParameterBinderTest, SubclassBindsInItsConstructor)
{
    const AmpBindings amp;
    EXPECT_EQ(amp.getNumIndexBindings(), 12);
    for (std::int32_t i = 0; i < 12; ++i)
    {
        EXPECT_EQ(amp.getTargetIndex(17 + i), i);
        EXPECT_EQ(amp.getSourceIndex(i), 17 + i);
    }
    EXPECT_EQ(amp.getTargetIndex(16, -1), -1);
    EXPECT_EQ(amp.getTargetIndex(29, -1), -1);
}
