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

// The first of the pair's two triodes as a stage of its own.
PyrixLib::TriodeComponents bassmanInputTriode()
{
    const PyrixLib::SharedCathodePairComponents pair = PyrixLib::BassmanComponents::inputPair();
    PyrixLib::TriodeComponents c;
    c.supplyVoltage = pair.supplyVoltage;
    c.gridResistance = pair.gridResistance;
    c.plateLoadResistance = pair.plateLoadResistance;
    c.cathodeResistance = pair.cathodeResistance;
    c.plateOutputLoad = pair.plateOutputLoad;
    c.cathodeOutputLoad = pair.cathodeOutputLoad;
    c.couplingCapacitance = pair.couplingCapacitance;
    c.cathodeBypassCapacitance = pair.cathodeBypassCapacitance;
    return c;
}

PyrixLib::CoupledTriodeComponents bassmanCathodeFollower()
{
    // The first stage's output resistance: its 100 kOhm plate load parallel
    // to a plate resistance of 62.5 kOhm.
    const double rs = 100000.0 * 62500.0 / (100000.0 + 62500.0);
    return PyrixLib::BassmanComponents::cathodeFollowerTriodes(rs);
}

} // namespace CircuitTest
