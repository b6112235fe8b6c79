#pragma once

// Checks of a model's three-knob tone stack ("Bass", "Mids", "Treble" as its
// controls 0, 1, 2; bass on the log law, mids on the linear law, treble on
// the given law), written once for the models that have one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/amps/support/NetworkTestHelpers.h"
#include "tests/amps/support/NodalNetwork.h"
#include "tests/amps/support/ThreeKnobToneStack.h"

namespace PyrixTest
{
using PotLaw = double (*)(double);

// The filter against the stack's netlist into 1 MOhm, at every control
// setting, from a 1 kOhm and a 40 kOhm source.
template <class F>
void expectThreeKnobToneStackMatchesItsCircuit(const ThreeKnobToneStackValues& stack, PotLaw trebleLaw)
{
    for (double rs : {1000.0, 40000.0})
    {
        F filter(48000.0f, rs);
        forEachControlSetting(3, [&](const std::vector<double>& x) {
            for (int i = 0; i < 3; ++i)
                filter.setParameter(i, static_cast<float>(x[i]), true);
            const NodalNetwork oracle =
                threeKnobToneStack(stack, logLaw(x[0]), linearLaw(x[1]), trebleLaw(x[2]), rs, 1e6);
            EXPECT_TRUE(responsesAgree([&](double hz) { return oracle.response("W", hz); },
                                       [&](double hz) { return classResponse(filter, hz); }, audioBand(),
                                       kNetworkDbTolerance, kNetworkDegreeTolerance,
                                       "bass " + std::to_string(x[0]) + " mids " + std::to_string(x[1]) + " treble " +
                                           std::to_string(x[2]) + " Rs " + std::to_string(rs)));
        });
    }
}

// The netlist is the classic stack: driven ideally and left open it gives the
// published closed-form response.
inline void expectThreeKnobToneStackIsYehAndSmith(const ThreeKnobToneStackValues& stack, PotLaw trebleLaw)
{
    forEachControlSetting(3, [&](const std::vector<double>& x) {
        const double l = logLaw(x[0]), m = linearLaw(x[1]), t = trebleLaw(x[2]);
        const NodalNetwork oracle = threeKnobToneStack(stack, l, m, t, 1e-6, 1e15);
        EXPECT_TRUE(responsesAgree([&](double hz) { return yehSmithToneStackResponse(stack, l, m, t, hz); },
                                   [&](double hz) { return oracle.response("W", hz); }, audioBand(),
                                   kNetworkDbTolerance, kNetworkDegreeTolerance,
                                   "bass " + std::to_string(x[0]) + " mids " + std::to_string(x[1]) + " treble " +
                                       std::to_string(x[2])));
    });
}
} // namespace PyrixTest
