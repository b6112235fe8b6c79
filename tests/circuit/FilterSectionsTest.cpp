#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "circuit/filters/TBiquadraticFilter.h"
#include "circuit/filters/TBilinearFilterExtended.h"
#include "circuit/filters/TFilterCoefficients.h"
#include "circuit/filters/TZeroOrderFilter.h"

using namespace PyrixLib;

namespace
{
template <class Section>
void setDigital(Section& s, std::vector<double> b, std::vector<double> a)
{
    for (int i = 0; i <= s.order; ++i)
    {
        s.digitalNumerator[i] = b[i];
        s.digitalDenominator[i] = a[i];
    }
}

template <class Section>
void setAnalog(Section& s, std::vector<double> b, std::vector<double> a)
{
    for (int i = 0; i <= s.order; ++i)
    {
        s.analogNumerator[i] = b[i];
        s.analogDenominator[i] = a[i];
    }
}

// |H(e^{jw})| measured from the section's own impulse response.
double measuredMagnitude(TBaseFilter<double>& s, double w)
{
    s.reset();
    std::complex<double> sum(0, 0);
    for (int n = 0; n < 5000; ++n)
        sum += s.processSample(n == 0 ? 1.0 : 0.0) * std::polar(1.0, -w * n);
    s.reset();
    return std::abs(sum);
}
} // namespace

TEST(FilterSections, ZeroOrderSectionIsAGain)
{
    TZeroOrderFilter<double> gain;
    EXPECT_EQ(gain.order, 0);
    EXPECT_EQ(gain.historyLength, 0);
    gain.digitalNumerator[0] = 0.25;
    EXPECT_EQ(gain.processSample(8.0), 2.0);
    EXPECT_EQ(gain.processSample(-1.0), -0.25);
    EXPECT_EQ(gain.getMaximumGain(), 0.25);
    EXPECT_EQ(gain.getMagnitudeResponse(1.0, false), 0.0);
}

TEST(FilterSections, FirstOrderGainEstimateTable)
{
    struct Case
    {
        std::vector<double> num;
        std::vector<double> den;
        double gain;
    };
    const Case cases[] = {{{2, 1}, {1, 1}, 2.0},
                          {{1, 3}, {1, 1}, 3.0},
                          {{-4, 1}, {1, 1}, -4.0},
                          {{0, 1}, {5, 1}, 1.0},
                          {{0, 0}, {1, 1}, 0.0}};
    for (const Case& c : cases)
    {
        TBilinearFilterExtended<double> s;
        setAnalog(s, c.num, c.den);
        EXPECT_EQ(s.getMaximumGain(), c.gain) << c.num[0] << "," << c.num[1];
    }
}

TEST(FilterSections, SecondOrderGainEstimate)
{
    TBiquadraticFilter<double> s;
    setAnalog(s, {5, 0, 0}, {2, 3, 1});
    EXPECT_EQ(s.getMaximumGain(), 2.5);

    // Zeros ten times farther out than the poles: each pair gives a factor 10.
    setAnalog(s, {200, 30, 1}, {2, 3, 1}); // zeros -10, -20; poles -1, -2
    EXPECT_NEAR(s.getMaximumGain(), 100.0, 1e-9);

    // Zeros inside the poles: no factor, the leading coefficient stays.
    setAnalog(s, {0.02, 0.3, 2}, {2, 3, 1});
    EXPECT_NEAR(s.getMaximumGain(), 2.0, 1e-12);

    // First-degree numerator: one factor, no leading coefficient.
    setAnalog(s, {40, 4, 0}, {2, 3, 1}); // zero -10 against the first pole found, -1
    EXPECT_NEAR(s.getMaximumGain(), 10.0, 1e-12);
}

TEST(FilterSections, RecursionsMatchTheirMagnitudeResponses)
{
    TBilinearFilterExtended<double> first;
    setDigital(first, {0.3, -0.1}, {1.0, -0.8});
    TBiquadraticFilter<double> second;
    setDigital(second, {0.2, 0.35, 0.1}, {1.0, -1.2, 0.5});
    for (double w : {0.0, 0.05, 0.7, 2.0, 3.1})
    {
        EXPECT_NEAR(first.getMagnitudeResponse(w, false), measuredMagnitude(first, w), 1e-9) << w;
        EXPECT_NEAR(second.getMagnitudeResponse(w, false), measuredMagnitude(second, w), 1e-9) << w;
        EXPECT_NEAR(second.getMagnitudeResponse(w, true), 20 * std::log10(measuredMagnitude(second, w)), 1e-8) << w;
    }
}

TEST(FilterSections, FirstOrderSectionKeepsTwoSamplesOfHistory)
{
    TBilinearFilterExtended<double> s;
    setDigital(s, {0.5, 0.25}, {1.0, -0.5});
    s.processSample(1.0);
    s.processSample(2.0);
    EXPECT_EQ(s.inputHistory[1], 2.0);
    EXPECT_EQ(s.inputHistory[2], 1.0);
    EXPECT_EQ(s.outputHistory[2], 0.5);
    EXPECT_EQ(s.outputHistory[1], 0.5 * 2.0 + 0.25 * 1.0 + 0.5 * 0.5);
}

TEST(FilterSections, ResetAndCopyState)
{
    TBiquadraticFilter<double> second;
    setDigital(second, {0.2, 0.35, 0.1}, {1.0, -1.2, 0.5});
    for (double x : {1.0, -2.0, 0.5, 3.0})
        second.processSample(x);

    TBilinearFilterExtended<double> first;
    first.copyState(second);
    for (int k = 1; k <= 2; ++k)
    {
        EXPECT_EQ(first.inputHistory[k], second.inputHistory[k]);
        EXPECT_EQ(first.outputHistory[k], second.outputHistory[k]);
    }
    EXPECT_EQ(first.inputHistory[1], 3.0);
    EXPECT_EQ(first.inputHistory[2], 0.5);

    second.reset();
    for (int k = 0; k <= 2; ++k)
    {
        EXPECT_EQ(second.inputHistory[k], 0.0);
        EXPECT_EQ(second.outputHistory[k], 0.0);
    }
    EXPECT_EQ(second.processSample(0.0), 0.0);

    // A zero-order section keeps no history; copying into it is harmless.
    TZeroOrderFilter<double> gain;
    gain.copyState(first);
    EXPECT_EQ(gain.historyLength, 0);
}

TEST(FilterSections, ClearCoefficientsZeroesAllFourArrays)
{
    TBiquadraticFilter<double> s;
    setDigital(s, {1, 2, 3}, {1, 2, 3});
    setAnalog(s, {1, 2, 3}, {1, 2, 3});
    s.clearCoefficients();
    for (int i = 0; i <= 2; ++i)
    {
        EXPECT_EQ(s.analogNumerator[i], 0.0);
        EXPECT_EQ(s.analogDenominator[i], 0.0);
        EXPECT_EQ(s.digitalNumerator[i], 0.0);
        EXPECT_EQ(s.digitalDenominator[i], 0.0);
    }
}

TEST(FilterSections, AnalogTextOfAGain)
{
    TFilterCoefficients<double> c(0);
    c.analogNumerator[0] = 2.0;
    c.analogDenominator[0] = 4.0;
    const std::string pad(19, ' ');
    const std::string expected = "\n" + pad + "2.000000\nAnalog Filter TF = --------\n" + pad + "4.000000\n";
    EXPECT_EQ(c.printAnalogTransferFunction().toStdString(), expected);
}

TEST(FilterSections, DigitalTextOfASecondOrderSection)
{
    TBiquadraticFilter<double> s;
    setDigital(s, {0.5, 0.3, 0.1}, {1.0, -1.25, 0.5});
    const std::string text = s.printDigitalTransferFunction().toStdString();
    const std::string pad(20, ' ');
    const std::string numerator = "0.500000 + 0.300000*z^-1 + 0.100000*z^-2";
    const std::string denominator = "1.000000 + -1.250000*z^-1 + 0.500000*z^-2";
    const std::string expected = "\n" + pad + numerator +
                                 "\nDigital Filter TF = " + std::string(denominator.size(), '-') + "\n" + pad +
                                 denominator + "\n";
    EXPECT_EQ(text, expected);
}

TEST(FilterSections, AnalogTextOfASectionCarriesItsGainEstimate)
{
    TBilinearFilterExtended<double> s;
    setAnalog(s, {2, 1}, {1, 1});
    const std::string text = s.printAnalogTransferFunction().toStdString();
    EXPECT_NE(text.find("2.000000 + 1.000000*s\n"), std::string::npos) << text;
    EXPECT_NE(text.find("--------------------- Gain = 2.000000\n"), std::string::npos) << text;

    TBiquadraticFilter<double> q;
    setAnalog(q, {1, 0, 3}, {1, 2, 1});
    const std::string quadratic = q.printAnalogTransferFunction(PyrixLib::String("")).toStdString();
    EXPECT_NE(quadratic.find("1.000000 + 0*s + 3.000000*s^2"), std::string::npos) << quadratic;
}
