#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "circuit/AmpModelSupport.h"

using namespace PyrixLib;

namespace
{
// A second-order low-pass whose two pots set its time constant; counts its
// coefficient computations.
class TwoPotNetwork final : public ParametricIIRFilter<double, 2, 2, TDFII, 0>
{
public:
    explicit TwoPotNetwork(float rate) : ParametricIIRFilter<double, 2, 2, TDFII, 0>(rate)
    {
        computeAnalogCoefficients();
    }

    void computeAnalogCoefficients() override
    {
        ++computations;
        const double rc = 1e-4 * (0.5 + parameters[0]) * (0.5 + parameters[1]);
        analogDenominator[0] = 1.0;
        analogDenominator[1] = 2.0 * rc;
        analogDenominator[2] = rc * rc;
        analogNumerator[0] = 1.0;
        analogNumerator[1] = 0.0;
        analogNumerator[2] = 0.0;
        updateDigitalCoefficients();
    }

    int computations = 0;
};

// One network of each kind a model routes to, in the order of the table's
// network positions.
struct ModelNetworks
{
    std::unique_ptr<FilterParameterChangeSmoother<double, TwoPotNetwork>> smoothed =
        wrapSmoothedNetwork(std::make_unique<TwoPotNetwork>(48000.0f));
    std::unique_ptr<FilterFactorizerWrapper<double, TwoPotNetwork, 2>> factorised =
        wrapFactorisedNetwork<2>(std::make_unique<TwoPotNetwork>(48000.0f));
    TwoPotNetwork bare{48000.0f};

    bool route(int knob, float x)
    {
        // Knob 5 moves pot 1 of the smoothed network and pot 0 of the bare
        // one; knob 7 pot 1 of the factorised network.
        static constexpr NetworkControlRoute routes[] = {{5, 0, 1}, {7, 1, 1}, {5, 2, 0}};
        return routeToNetworks(routes, knob, x, *smoothed, *factorised, bare);
    }
};

TEST(NetworkControlRoute, EveryRowOfTheKnobReachesItsNetworkAsItsWrapperTakesIt)
{
    ModelNetworks n;
    const int bareComputations = n.bare.computations;
    EXPECT_TRUE(n.route(5, 0.8f));
    // The smoothed network glides: the target moves, the pot not yet.
    EXPECT_EQ(n.smoothed->getTarget(1), 0.8f);
    EXPECT_EQ(n.smoothed->getTarget(0), 0.5f);
    EXPECT_EQ(n.smoothed->getFilter().getParameter(1), 0.5f);
    EXPECT_TRUE(n.smoothed->isSmoothing());
    // The bare network stores the pot and recomputes at once.
    EXPECT_EQ(n.bare.getParameter(0), 0.8f);
    EXPECT_EQ(n.bare.getParameter(1), 0.5f);
    EXPECT_EQ(n.bare.computations, bareComputations + 1);
    // The knob has no row for the factorised network.
    EXPECT_EQ(n.factorised->getFilter().getParameter(0), 0.5f);
    EXPECT_EQ(n.factorised->getFilter().getParameter(1), 0.5f);

    EXPECT_TRUE(n.route(7, 0.3f));
    EXPECT_EQ(n.factorised->getFilter().getParameter(1), 0.3f);
    EXPECT_EQ(n.factorised->getFilter().getParameter(0), 0.5f);
    EXPECT_EQ(n.bare.getParameter(0), 0.8f);
}

TEST(NetworkControlRoute, AKnobWithoutARowChangesNothing)
{
    ModelNetworks n;
    const int bareComputations = n.bare.computations;
    for (int knob : {-1, 0, 6, 8})
        EXPECT_FALSE(n.route(knob, 0.9f)) << knob;
    EXPECT_FALSE(n.smoothed->isSmoothing());
    EXPECT_EQ(n.factorised->getFilter().getParameter(1), 0.5f);
    EXPECT_EQ(n.bare.computations, bareComputations);
}

// A NaN counts as the pot's top for a smoothed network, so that a later
// value still glides there (a NaN target would stay in the glide for good);
// the other kinds take it as it is, as their pot laws read it.
TEST(NetworkControlRoute, NaNGlidesToThePotsTopAndLeavesTheGlideWorking)
{
    ModelNetworks n;
    n.route(5, std::nanf(""));
    EXPECT_EQ(n.smoothed->getTarget(1), 1.0f);
    EXPECT_TRUE(std::isnan(n.bare.getParameter(0)));
    for (int i = 0; i < 4800; ++i)
        n.smoothed->processSample(0.0);
    n.route(5, 0.2f);
    for (int i = 0; i < 4800; ++i)
        n.smoothed->processSample(0.0);
    EXPECT_NEAR(n.smoothed->getFilter().getParameter(1), 0.2f, 0.002f);
}
} // namespace
