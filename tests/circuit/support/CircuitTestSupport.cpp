#include "support/CircuitTestSupport.h"

#include <vector>

namespace CircuitTest
{

double measureGain(const std::function<double(double)>& process, double amplitude, double f, double fs, int samples)
{
    std::vector<double> out(static_cast<size_t>(samples));
    for (int i = 0; i < samples; ++i)
        out[static_cast<size_t>(i)] = process(amplitude * std::sin(2.0 * M_PI * f * i / fs));
    // Whole periods over the second half.
    const int half = samples / 2;
    const int period = static_cast<int>(std::lround(fs / f));
    const int n = (half / period) * period;
    double s = 0.0, c = 0.0;
    for (int i = samples - n; i < samples; ++i)
    {
        const double w = 2.0 * M_PI * f * i / fs;
        s += out[static_cast<size_t>(i)] * std::sin(w);
        c += out[static_cast<size_t>(i)] * std::cos(w);
    }
    return 2.0 * std::sqrt(s * s + c * c) / n / amplitude;
}

PyrixLib::TriodeComponents bassmanInputTriode()
{
    PyrixLib::TriodeComponents c;
    c.supplyVoltage = 325.0;
    c.gridResistance = 68000.0;
    c.plateLoadResistance = 100000.0;
    c.cathodeResistance = 820.0;
    c.plateOutputLoad = 1e6;
    c.cathodeOutputLoad = 1e12;
    c.couplingCapacitance = 1e-6;
    c.cathodeBypassCapacitance = 2.5e-4;
    return c;
}

PyrixLib::CoupledTriodeComponents bassmanCathodeFollower()
{
    const double rs = 100000.0 * 62500.0 / (100000.0 + 62500.0);
    PyrixLib::CoupledTriodeComponents c;
    c.gainTriode.supplyVoltage = 325.0;
    c.gainTriode.gridResistance = rs + 270000.0;
    c.gainTriode.plateLoadResistance = 100000.0;
    c.gainTriode.cathodeResistance = 820.0;
    c.gainTriode.plateOutputLoad = 1e7;
    c.gainTriode.cathodeOutputLoad = 1e12;
    c.cathodeFollower.supplyVoltage = 325.0;
    c.cathodeFollower.gridResistance = 100000.0;
    c.cathodeFollower.plateLoadResistance = 0.0;
    c.cathodeFollower.cathodeResistance = 100000.0;
    c.cathodeFollower.plateOutputLoad = 1e12;
    c.cathodeFollower.cathodeOutputLoad = 60000.0;
    c.cathodeFollower.cathodeBypassCapacitance = 1e-5;
    return c;
}

} // namespace CircuitTest
