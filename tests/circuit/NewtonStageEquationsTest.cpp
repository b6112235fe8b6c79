#include "circuit/stages/NewtonBypassedCathodeTriodeStage.h"
#include "circuit/stages/NewtonSharedCathodeTriodePair.h"
#include "circuit/stages/TriodeCurrents.h"
#include "support/CircuitTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace PyrixLib;

// Every sample a Newton stage returns must satisfy Kirchhoff's current law at
// each node, with the capacitors' trapezoidal companion currents, to the
// solver's own tolerance: it stops once no node moves by more than 1e-6 V, so
// each node's residual current is bounded by 1e-6 V times the sum of the
// magnitudes of that node's Jacobian row (its conductances and the tube
// partials). The companions are tracked here from the outside, from the node
// voltages the stage reports, so a wrong companion current, a wrong sign in a
// residual or a solver that stops early all show.

namespace
{
constexpr double kStep = 1e-6; // the solvers' stopping step, in volts

struct Companion
{
    double conductance;
    double voltage = 0.0;
    double current = 0.0;
    double advance(double u)
    {
        current = conductance * (u - voltage) - current;
        voltage = u;
        return current;
    }
};

template <typename Stage>
void settle(Stage& stage, double rate)
{
    stage.setSampleRate(rate / 4.0);
    for (int i = 0; i < 4000000; ++i)
        if (std::fabs(stage.processSample(0.0)) < 1e-9 && i > 1000)
            break;
    stage.setSampleRate(rate);
}

struct Drive
{
    double amplitude; // volts at the far end of the grid resistor
    double frequency;
    double rate;
};

// Small signal, into grid current, and far into both grid current and cut-off,
// at two rates (the companion conductances scale with the rate).
const Drive kDrives[] = {
    {0.05, 1000.0, 48000.0}, {2.5, 440.0, 48000.0},   {40.0, 110.0, 48000.0},
    {2.5, 3000.0, 96000.0},  {40.0, 220.0, 192000.0},
};

double input(const Drive& d, int i)
{
    return d.amplitude * std::sin(2.0 * M_PI * d.frequency * i / d.rate);
}
} // namespace

TEST(NewtonStageEquations, BypassedStageMeetsEveryNodeEquationToTheSolverTolerance)
{
    const TriodeComponents c = CircuitTest::bassmanInputTriode();
    for (const Drive& drive : kDrives)
    {
        SCOPED_TRACE(testing::Message() << drive.amplitude << " V, " << drive.frequency << " Hz at " << drive.rate);
        NewtonBypassedCathodeTriodeStage stage(&kTriodePyrix, c, drive.rate);
        settle(stage, drive.rate);
        stage.storeOperatingPoint(true);
        auto n = stage.getNodeVoltages();
        const double rate = drive.rate;
        const double ggp = 2.0 * kTriodePyrix.gridPlateCapacitance * rate;
        const double gcc = 2.0 * c.couplingCapacitance * rate;
        const double gck = 2.0 * c.cathodeBypassCapacitance * rate;
        Companion gridPlate{ggp, n.grid - n.plate};
        Companion coupling{gcc, n.plate - n.output};
        Companion bypass{gck, n.cathode};

        const int samples = static_cast<int>(2.0 * rate / drive.frequency) + 200;
        for (int i = 0; i < samples; ++i)
        {
            const double x = input(drive, i);
            const double y = stage.processSample(x);
            n = stage.getNodeVoltages();
            ASSERT_EQ(y, n.output);
            const double igp = gridPlate.advance(n.grid - n.plate);
            const double icc = coupling.advance(n.plate - n.output);
            const double ick = bypass.advance(n.cathode);
            const TriodeCurrents t(kTriodePyrix, n.grid, n.cathode, n.plate);

            const double residual[4] = {
                (x - n.grid) / c.gridResistance - t.gridCurrent - igp,
                (c.supplyVoltage - n.plate) / c.plateLoadResistance - t.plateCurrent - icc + igp,
                icc - n.output / c.plateOutputLoad,
                ick + n.cathode / c.cathodeResistance - t.gridCurrent - t.plateCurrent,
            };
            // Sum of |Jacobian row| for grid, plate, output and cathode.
            const double rowSum[4] = {
                1.0 / c.gridResistance + std::fabs(t.gridByVg) + 2.0 * ggp + std::fabs(t.gridByVp) +
                    std::fabs(t.gridByVk),
                std::fabs(t.plateByVg) + 1.0 / c.plateLoadResistance + std::fabs(t.plateByVp) + 2.0 * gcc + 2.0 * ggp +
                    std::fabs(t.plateByVk),
                2.0 * gcc + 1.0 / c.plateOutputLoad,
                std::fabs(t.gridByVg + t.plateByVg) + std::fabs(t.gridByVp + t.plateByVp) + gck +
                    1.0 / c.cathodeResistance + std::fabs(t.gridByVk + t.plateByVk),
            };
            for (int r = 0; r < 4; ++r)
                ASSERT_LE(std::fabs(residual[r]), kStep * rowSum[r] + 1e-12) << "sample " << i << " node " << r;
        }
    }
}

TEST(NewtonStageEquations, SharedCathodePairMeetsEveryNodeEquationToTheSolverTolerance)
{
    const SharedCathodePairComponents c = CircuitTest::bassmanInputPair();
    for (const Drive& drive : kDrives)
    {
        SCOPED_TRACE(testing::Message() << drive.amplitude << " V, " << drive.frequency << " Hz at " << drive.rate);
        NewtonSharedCathodeTriodePair pair(&kTriodePyrix, c, drive.rate);
        settle(pair, drive.rate);
        pair.storeOperatingPoint();
        pair.reset();
        auto n = pair.getNodeVoltages();
        const double rate = drive.rate;
        const double ggp = 2.0 * kTriodePyrix.gridPlateCapacitance * rate;
        const double gcc = 2.0 * c.couplingCapacitance * rate;
        const double gcc2 = 2.0 * c.secondCouplingCapacitance * rate;
        const double gck = 2.0 * c.cathodeBypassCapacitance * rate;
        Companion gridPlate{ggp, n.grid - n.plate};
        Companion coupling{gcc, n.plate - n.output};
        Companion bypass{gck, n.cathode};
        Companion secondGridPlate{ggp, 0.0 - n.secondPlate};
        Companion secondCoupling{gcc2, n.secondPlate - n.secondOutput};

        const int samples = static_cast<int>(2.0 * rate / drive.frequency) + 200;
        for (int i = 0; i < samples; ++i)
        {
            const double x = input(drive, i);
            const double y = pair.processSample(x);
            n = pair.getNodeVoltages();
            ASSERT_EQ(y, n.output);
            // An undamped pass settled: the stopping rule holds for the last step.
            ASSERT_LE(pair.getLastIterationCount(), 6) << "sample " << i;
            const double igp = gridPlate.advance(n.grid - n.plate);
            const double icc = coupling.advance(n.plate - n.output);
            const double ick = bypass.advance(n.cathode);
            const double igp2 = secondGridPlate.advance(0.0 - n.secondPlate);
            const double icc2 = secondCoupling.advance(n.secondPlate - n.secondOutput);
            const TriodeCurrents t(kTriodePyrix, n.grid, n.cathode, n.plate);
            const TriodeCurrents t2(kTriodePyrix, 0.0, n.cathode, n.secondPlate);

            const double residual[6] = {
                (x - n.grid) / c.gridResistance - t.gridCurrent - igp,
                (c.supplyVoltage - n.plate) / c.plateLoadResistance - t.plateCurrent - icc + igp,
                ick + n.cathode / c.cathodeResistance - t.gridCurrent - t.plateCurrent - t2.plateCurrent,
                icc - n.output / c.plateOutputLoad,
                (c.secondSupplyVoltage - n.secondPlate) / c.secondPlateLoadResistance - t2.plateCurrent - icc2 + igp2,
                icc2 - n.secondOutput / c.secondOutputLoad,
            };
            const double rowSum[6] = {
                1.0 / c.gridResistance + std::fabs(t.gridByVg) + 2.0 * ggp + std::fabs(t.gridByVp) +
                    std::fabs(t.gridByVk),
                std::fabs(t.plateByVg) + 1.0 / c.plateLoadResistance + std::fabs(t.plateByVp) + 2.0 * gcc + 2.0 * ggp +
                    std::fabs(t.plateByVk),
                std::fabs(t.gridByVg + t.plateByVg) + std::fabs(t.gridByVp + t.plateByVp) + gck +
                    1.0 / c.cathodeResistance + std::fabs(t.gridByVk + t.plateByVk) + std::fabs(t2.plateByVk) +
                    std::fabs(t2.plateByVp),
                2.0 * gcc + 1.0 / c.plateOutputLoad,
                std::fabs(t2.plateByVk) + 1.0 / c.secondPlateLoadResistance + std::fabs(t2.plateByVp) + 2.0 * gcc2 +
                    ggp,
                2.0 * gcc2 + 1.0 / c.secondOutputLoad,
            };
            for (int r = 0; r < 6; ++r)
                ASSERT_LE(std::fabs(residual[r]), kStep * rowSum[r] + 1e-12) << "sample " << i << " node " << r;
        }
    }
}
