#pragma once

#include <gtest/gtest.h>

#include <complex>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace PyrixTest
{
// A linear network solved numerically by complex nodal analysis: the oracle
// that the amp models' circuit-stage filters are compared with. The matrix is
// dense and solved by Gaussian elimination with partial pivoting; the
// networks have a few dozen nodes at most.
class NodalNetwork
{
public:
    // Nodes are named by strings; "0" is ground.
    void resistor(const std::string& a, const std::string& b, double ohms);
    void capacitor(const std::string& a, const std::string& b, double farads);
    // A voltage-controlled current source: gm * (V(cp) - V(cn)) amperes flow out of node `from`,
    // through the source, into node `to` (a triode's plate current: from = plate, to = cathode).
    void vccs(const std::string& from, const std::string& to, const std::string& cp, const std::string& cn, double gm);
    // The one ideal voltage source, 1 V from ground to `node`.
    void source(const std::string& node);

    // V(out) / Vsource at frequency hz (s = j*2*pi*hz); differential form V(out) - V(outNeg).
    // Throws std::invalid_argument for an unknown node or a missing source and
    // std::runtime_error when the network is singular (a floating node).
    std::complex<double> response(const std::string& out, double hz) const;
    std::complex<double> response(const std::string& out, const std::string& outNeg, double hz) const;

private:
    struct Branch
    {
        int a, b;
        double value;
        bool isCapacitor;
    };
    struct Source
    {
        int from, to, cp, cn;
        double gm;
    };

    // Index of a node (ground is -1), created when first named.
    int node(const std::string& name);
    int find(const std::string& name) const;

    std::map<std::string, int> nodes;
    std::vector<Branch> branches;
    std::vector<Source> sources;
    int sourceNode = -1;
};

// H(j*2*pi*hz) of an analog prototype given as ascending coefficient arrays (denominator first, as the
// circuit library stores them).
std::complex<double> analogResponse(const double* den, int denCount, const double* num, int numCount, double hz);
double toDb(std::complex<double> h);                                        // 20 log10 |h|
double phaseDegrees(std::complex<double> h);                                // arg h in degrees
std::vector<double> logFrequencies(double lowHz, double highHz, int count); // log-spaced, ends included
// Calls f with every combination of `controls` values taken from `positions` (default 0, .25, .5, .75, 1).
void forEachControlSetting(int controls, const std::function<void(const std::vector<double>&)>& f,
                           const std::vector<double>& positions = {0.0, 0.25, 0.5, 0.75, 1.0});
// gtest assertion: |dB difference| <= dbTol and |phase difference| <= degTol (phase compared modulo 360)
// at every frequency; the message names the frequency and `context`.
::testing::AssertionResult responsesAgree(const std::function<std::complex<double>(double hz)>& expected,
                                          const std::function<std::complex<double>(double hz)>& actual,
                                          const std::vector<double>& freqs, double dbTol, double degTol,
                                          const std::string& context = {});
} // namespace PyrixTest
