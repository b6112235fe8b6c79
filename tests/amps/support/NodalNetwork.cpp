/*
 * Keeps a linear circuit as lists of elements between named nodes and computes its transfer
 * function at one frequency at a time. The element methods only append records that hold node
 * indices; response stamps them into a fresh complex matrix and solves it, so one network serves
 * any number of frequencies. The source must be set before the first response, while elements may
 * be added in any order. The free functions turn responses into decibels and degrees, build
 * frequency and control grids, and compare two responses over such a grid.
 */
#include "tests/amps/support/NodalNetwork.h"

#include <cmath>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "tests/circuit/support/FilterTestHelpers.h"

namespace PyrixTest
{
namespace
{
using Complex = std::complex<double>;
constexpr double kTwoPi = 6.283185307179586476925286766559;

// Solves a x = b in place (a is n x n, row major); false when singular.
bool solve(std::vector<Complex>& a, std::vector<Complex>& b, int n)
{
    // Forward elimination: step k clears column k below the diagonal, so later steps and the back
    // substitution read only the upper triangle.
    for (int k = 0; k < n; ++k)
    {
        int pivot = k;
        double largest = std::abs(a[static_cast<size_t>(k * n + k)]);
        for (int i = k + 1; i < n; ++i)
        {
            const double m = std::abs(a[static_cast<size_t>(i * n + k)]);
            if (m > largest)
            {
                largest = m;
                pivot = i;
            }
        }
        // The negated comparison also refuses a NaN on the diagonal. Only a column that is exactly
        // zero from row k down counts as singular.
        if (!(largest > 0.0))
            return false;
        if (pivot != k)
        {
            for (int j = 0; j < n; ++j)
                std::swap(a[static_cast<size_t>(k * n + j)], a[static_cast<size_t>(pivot * n + j)]);
            // A row exchange reorders equations, not unknowns, so the solution needs no reordering
            // as long as b is swapped along with a.
            std::swap(b[static_cast<size_t>(k)], b[static_cast<size_t>(pivot)]);
        }
        const Complex diagonal = a[static_cast<size_t>(k * n + k)];
        for (int i = k + 1; i < n; ++i)
        {
            const Complex factor = a[static_cast<size_t>(i * n + k)] / diagonal;
            // A node usually touches few others, so many factors are zero and their row updates
            // can be skipped.
            if (factor == Complex(0.0, 0.0))
                continue;
            for (int j = k; j < n; ++j)
                a[static_cast<size_t>(i * n + j)] -= factor * a[static_cast<size_t>(k * n + j)];
            b[static_cast<size_t>(i)] -= factor * b[static_cast<size_t>(k)];
        }
    }
    // Back substitution runs upwards because row i needs the unknowns after it, which b already
    // holds as solved values.
    for (int i = n - 1; i >= 0; --i)
    {
        Complex sum = b[static_cast<size_t>(i)];
        for (int j = i + 1; j < n; ++j)
            sum -= a[static_cast<size_t>(i * n + j)] * b[static_cast<size_t>(j)];
        b[static_cast<size_t>(i)] = sum / a[static_cast<size_t>(i * n + i)];
    }
    return true;
}

std::string formatNumber(double v)
{
    std::ostringstream out;
    // The classic locale keeps the decimal point in test messages whatever the global locale is.
    out.imbue(std::locale::classic());
    out.precision(6);
    out << v;
    return out.str();
}
} // namespace

int NodalNetwork::node(const std::string& name)
{
    if (name == "0")
        return -1;
    const auto found = nodes.find(name);
    if (found != nodes.end())
        return found->second;
    // The index is the map's size before the insertion, so indices run from 0 without gaps in
    // order of first mention. response relies on this to size and index its tables.
    const int index = static_cast<int>(nodes.size());
    nodes.emplace(name, index);
    return index;
}

// Unlike node, a lookup never creates: a misspelt output name throws here and does not become a
// new floating node.
int NodalNetwork::find(const std::string& name) const
{
    if (name == "0")
        return -1;
    const auto found = nodes.find(name);
    if (found == nodes.end())
        throw std::invalid_argument("NodalNetwork: unknown node \"" + name + "\"");
    return found->second;
}

void NodalNetwork::resistor(const std::string& a, const std::string& b, double ohms)
{
    // Stated as a negation so that NaN is refused too. Zero is refused because the branch stores
    // the conductance 1 / ohms.
    if (!(ohms > 0.0) || !std::isfinite(ohms))
        throw std::invalid_argument("NodalNetwork: resistance must be positive and finite");
    branches.push_back({node(a), node(b), 1.0 / ohms, false});
}

void NodalNetwork::capacitor(const std::string& a, const std::string& b, double farads)
{
    // Zero farads is accepted: its admittance is 0 at every frequency, which is an open circuit.
    if (!(farads >= 0.0) || !std::isfinite(farads))
        throw std::invalid_argument("NodalNetwork: capacitance must be non-negative and finite");
    branches.push_back({node(a), node(b), farads, true});
}

void NodalNetwork::vccs(const std::string& from, const std::string& to, const std::string& cp, const std::string& cn,
                        double gm)
{
    const int f = node(from);
    const int t = node(to);
    const int p = node(cp);
    const int n = node(cn);
    sources.push_back({f, t, p, n, gm});
}

void NodalNetwork::source(const std::string& name)
{
    // Ground's index -1 also marks a missing source in sourceNode, so it cannot be stored as one.
    // A later call with another node replaces the source.
    if (name == "0")
        throw std::invalid_argument("NodalNetwork: the source cannot drive ground");
    sourceNode = node(name);
}

std::complex<double> NodalNetwork::response(const std::string& out, double hz) const
{
    return response(out, "0", hz);
}

std::complex<double> NodalNetwork::response(const std::string& out, const std::string& outNeg, double hz) const
{
    if (sourceNode < 0)
        throw std::invalid_argument("NodalNetwork: no source");
    const int outIndex = find(out);
    const int negIndex = find(outNeg);

    // Unknowns: every node but ground and the source node, whose column moves
    // to the right-hand side (it is held at 1 V).
    const int total = static_cast<int>(nodes.size());
    // Maps a node index to its matrix row. With three nodes and the source at index 1 it becomes
    // {0, -1, 1} and n is 2.
    std::vector<int> unknown(static_cast<size_t>(total), -1);
    int n = 0;
    for (int i = 0; i < total; ++i)
        if (i != sourceNode)
            unknown[static_cast<size_t>(i)] = n++;

    std::vector<Complex> a(static_cast<size_t>(n * n), Complex(0.0, 0.0));
    std::vector<Complex> b(static_cast<size_t>(n), Complex(0.0, 0.0));
    // KCL at row node: the current leaving it gains value * V(column node).
    const auto add = [&](int row, int column, Complex value) {
        // Ground and the source node have known voltages, so they get no equation of their own.
        if (row < 0 || row == sourceNode)
            return;
        const int r = unknown[static_cast<size_t>(row)];
        // A ground column matches neither branch, since its voltage is 0 and contributes nothing.
        if (column == sourceNode)
            b[static_cast<size_t>(r)] -= value;
        else if (column >= 0)
            a[static_cast<size_t>(r * n + unknown[static_cast<size_t>(column)])] += value;
    };

    // At 0 Hz s is 0 and capacitors conduct nothing, so a node reached only through capacitors
    // makes the matrix singular.
    const Complex s(0.0, kTwoPi * hz);
    for (const Branch& branch : branches)
    {
        // Two 1 kOhm resistors, source to out and out to ground, add 0.001 twice to out's diagonal
        // and 0.001 to its right-hand side: V = 0.001 / 0.002 = 0.5.
        const Complex y = branch.isCapacitor ? s * branch.value : Complex(branch.value, 0.0);
        add(branch.a, branch.a, y);
        add(branch.a, branch.b, -y);
        add(branch.b, branch.b, y);
        add(branch.b, branch.a, -y);
    }
    // The rows are the nodes the current leaves and enters, the columns the nodes that control it,
    // so these stamps can make the matrix unsymmetric.
    for (const Source& source : sources)
    {
        add(source.from, source.cp, source.gm);
        add(source.from, source.cn, -source.gm);
        add(source.to, source.cp, -source.gm);
        add(source.to, source.cn, source.gm);
    }

    if (!solve(a, b, n))
        throw std::runtime_error("NodalNetwork: singular network (a floating node?)");

    const auto voltage = [&](int index) -> Complex {
        if (index < 0)
            return Complex(0.0, 0.0);
        if (index == sourceNode)
            return Complex(1.0, 0.0);
        return b[static_cast<size_t>(unknown[static_cast<size_t>(index)])];
    };
    return voltage(outIndex) - voltage(negIndex);
}

std::complex<double> analogResponse(const double* den, int denCount, const double* num, int numCount, double hz)
{
    // An array of 4 coefficients reaches up to s^3, hence the count less one in each call.
    const Complex s(0.0, kTwoPi * hz);
    return CircuitTest::evaluatePolynomial(num, numCount - 1, s) /
           CircuitTest::evaluatePolynomial(den, denCount - 1, s);
}

double toDb(std::complex<double> h)
{
    // A zero response gives minus infinity, which responsesAgree has to handle.
    return 20.0 * std::log10(std::abs(h));
}

double phaseDegrees(std::complex<double> h)
{
    return std::arg(h) * (360.0 / kTwoPi);
}

std::vector<double> logFrequencies(double lowHz, double highHz, int count)
{
    std::vector<double> out;
    if (count <= 0)
        return out;
    if (count == 1)
        return {lowHz};
    // Both frequencies must be positive. From 10 to 1000 Hz with count 3 the points are 10, 100
    // and 1000.
    const double ratio = std::log(highHz / lowHz);
    for (int i = 0; i < count; ++i)
        out.push_back(lowHz * std::exp(ratio * i / (count - 1)));
    // The ends are set exactly, because exp of a log can miss them by rounding.
    out.front() = lowHz;
    out.back() = highHz;
    return out;
}

void forEachControlSetting(int controls, const std::function<void(const std::vector<double>&)>& f,
                           const std::vector<double>& positions)
{
    std::vector<double> values(static_cast<size_t>(controls > 0 ? controls : 0));
    std::vector<size_t> digit(values.size(), 0);
    // Without positions there is no value to give a control. With no controls the loop still calls
    // f once, with an empty vector.
    if (positions.empty() && !values.empty())
        return;
    while (true)
    {
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = positions[digit[i]];
        // The same vector is refilled for every call, so a callback that keeps the values must
        // copy them.
        f(values);
        // Odometer step, last control fastest.
        size_t i = values.size();
        // With two controls and three positions the digits go 00, 01, 02, 10 and so on; a carry
        // out of the first digit ends the loop after 9 calls.
        while (i > 0)
        {
            --i;
            if (++digit[i] < positions.size())
                break;
            digit[i] = 0;
            if (i == 0)
                return;
        }
        if (values.empty())
            return;
    }
}

::testing::AssertionResult responsesAgree(const std::function<std::complex<double>(double hz)>& expected,
                                          const std::function<std::complex<double>(double hz)>& actual,
                                          const std::vector<double>& freqs, double dbTol, double degTol,
                                          const std::string& context)
{
    for (const double hz : freqs)
    {
        const Complex e = expected(hz);
        const Complex a = actual(hz);
        const double dbE = toDb(e);
        const double dbA = toDb(a);
        double phase = phaseDegrees(a) - phaseDegrees(e);
        // Angles of 179 and -179 degrees differ by 358, which wraps to -2 and counts as close.
        phase = std::remainder(phase, 360.0);
        // Two zero responses agree, but their decibel difference would be NaN, so they are
        // recognised before the tolerance check.
        const bool bothSilent = std::abs(e) == 0.0 && std::abs(a) == 0.0;
        const bool finite = std::isfinite(dbE) && std::isfinite(dbA) && std::isfinite(phase);
        if (bothSilent)
            continue;
        // The finite test comes first because comparisons with NaN are false and would let a
        // broken response pass. It also fails a pair of which only one is silent.
        if (!finite || std::abs(dbA - dbE) > dbTol || std::abs(phase) > degTol)
        {
            return ::testing::AssertionFailure()
                   << "at " << formatNumber(hz) << " Hz: expected " << formatNumber(dbE) << " dB, "
                   << formatNumber(phaseDegrees(e)) << " deg; actual " << formatNumber(dbA) << " dB, "
                   << formatNumber(phaseDegrees(a)) << " deg (tolerance " << formatNumber(dbTol) << " dB, "
                   << formatNumber(degTol) << " deg)" << (context.empty() ? "" : "; ") << context;
        }
    }
    return ::testing::AssertionSuccess();
}
} // namespace PyrixTest
