#pragma once

#include <array>
#include <climits>
#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

#include "circuit/filters/BilinearTransform.h"
#include "circuit/filters/FixedOrderPolynomial.h"
#include "circuit/filters/InterleavedSectionGroup.h"
#include "circuit/filters/PolynomialRoots.h"
#include "circuit/filters/RootPairing.h"
#include "circuit/filters/TBiquadraticFilter.h"
#include "circuit/filters/TBilinearFilterExtended.h"
#include "circuit/filters/TZeroOrderFilter.h"

namespace PyrixLib
{
// Runs an order-N circuit filter F (a ParametricIIRFilter that computes its
// analog transfer function from control positions) as a cascade of gain,
// first-order and second-order sections. A coefficient change is published by
// the writer side (setParameter, setSampleRate) and taken over by the audio
// side on the next sample: the transfer function is factorised, every section
// digitised, the old sections' histories are handed to the new ones, and
// when the roots moved far or were paired differently, the old and the new
// cascade run side by side for a cross-fade.
//
// Threading: the writer side and the audio side are driven by one thread at a
// time (the owning model delivers parameter changes at block boundaries on
// the audio thread), so the hand-over slots need no synchronisation.
// Processing allocates nothing: the sections live in fixed pools and the
// factorisation works in fixed-size local arrays.
template <class T, class F, int N>
class FilterFactorizerWrapper
{
    static_assert(std::is_same_v<T, double>, "the factorised filter works in double");
    static_assert(N >= 1 && N <= kMaximumFactorisedOrder, "order out of range");

public:
    using Section = TBaseFilter<double>;
    using Root = std::complex<double>;

    // F's analog transfer function, ascending powers of s.
    struct CoefficientSet
    {
        double numerator[N + 1];
        double denominator[N + 1];
    };

    static constexpr int kFirstOrderPoolSize = 2 * N;
    // Relative size below which the split hand-over treats its equations as
    // singular.
    static constexpr double kSingularSplitTolerance = 1e-9;
    static constexpr int kSecondOrderPoolSize = 2 * (N / 2);

    // F must already hold valid analog coefficients.
    FilterFactorizerWrapper(std::unique_ptr<F> wrapped, int pairing, int ordering, int resetting, int fade,
                            double threshold, bool flag)
        : filter(std::move(wrapped)), pairingMode(pairing), orderingMode(ordering), resetMode(resetting),
          fadeMode(fade), fadeThreshold(threshold), optionFlag(flag)
    {
        const float rate = filter->getSampleRate();
        fadeLength = fadeLengthAt(rate);
        sampleRate = rate;
        setGain(1.0);
        for (int i = 0; i < N; ++i)
        {
            activeSections[i] = nullptr;
            otherSections[i] = nullptr;
            zeroPairing[i] = -1;
            previousZeroPairing[i] = -1;
            zeroMagnitudes[i] = 0.0;
            poleMagnitudes[i] = 0.0;
        }
        readSlot = &coefficientSlots[0];
        latestSlot = &coefficientSlots[0];
        spareSlot = &coefficientSlots[1];
        initialiseSections();
    }

    FilterFactorizerWrapper(const FilterFactorizerWrapper&) = delete;
    FilterFactorizerWrapper& operator=(const FilterFactorizerWrapper&) = delete;
    virtual ~FilterFactorizerWrapper() = default;

    // ---- writer side ------------------------------------------------------

    // Moves control `index` of F and publishes the new coefficients when any
    // of them changed (exact comparison; a NaN counts as a change).
    void setParameter(int index, float value)
    {
        double numerator[N + 1];
        double denominator[N + 1];
        for (int i = 0; i <= N; ++i)
        {
            numerator[i] = filter->analogNumerator[i];
            denominator[i] = filter->analogDenominator[i];
        }
        filter->setParameter(index, value, true);
        bool changed = false;
        for (int i = 0; i <= N; ++i)
        {
            if (!(numerator[i] == filter->analogNumerator[i]) || !(denominator[i] == filter->analogDenominator[i]))
                changed = true;
        }
        if (changed)
            queueCoefficientUpdate();
    }

    // Publishes F's current analog coefficients; the audio side takes them on
    // its next sample outside a fade.
    void queueCoefficientUpdate()
    {
        for (int i = 0; i <= N; ++i)
        {
            spareSlot->numerator[i] = filter->analogNumerator[i];
            spareSlot->denominator[i] = filter->analogDenominator[i];
        }
        latestSlot = spareSlot;
    }

    // A new rate for F; the fade keeps its duration of 10 ms, and the
    // sections are re-digitised on the next sample. The length is computed
    // from the duration at each rate (rescaling the previous length would
    // round up again on every change and creep: 441, 111, 444 ...). A rate
    // that is not a positive finite number is ignored.
    void setSampleRate(float rate)
    {
        if (!(rate > 0.0f) || !std::isfinite(rate))
            return;
        filter->setSampleRate(rate);
        fadeLength = fadeLengthAt(rate);
        sampleRate = rate;
        queueCoefficientUpdate();
    }

    // ---- audio side -------------------------------------------------------

    double processSample(double x)
    {
        lastInput = x;
        if (latestSlot != readSlot && !fading)
        {
            spareSlot = readSlot;
            readSlot = latestSlot;
            refactorise();
        }

        if (!fading)
            return runCascade(activeSections, activeCount, x);

        if (fadePosition == 0.0 && resetMode == 2)
            resetCascade(activeSections, activeCount);

        const double newOutput = runCascade(activeSections, activeCount, x);
        const double oldOutput = runCascade(otherSections, otherCount, x);
        const double t = fadePosition;
        const double w = (fadeMode == 2) ? t / (9.0 - 8.0 * t) : t;
        fadePosition += 1.0 / static_cast<double>(fadeLength);
        if (fadePosition >= 1.0)
        {
            fading = false;
            fadePosition = 0.0;
        }
        return (1.0 - w) * oldOutput + w * newOutput;
    }

    // Whether the cascade runs unchanged until the next published set: no
    // fade running and no set waiting to be taken over.
    bool isSteady() const noexcept { return !fading && latestSlot == readSlot; }

    // out[i] = processSample(in[i]) in order; in may be out. A steady cascade
    // runs over the whole block in groups of up to
    // InterleavedSectionGroup::kMaximumSize consecutive sections, each group
    // in one loop with its sections' recursions overlapping: every sample
    // meets the same sections with the same arithmetic in the same order, so
    // the output is the same. Otherwise (a fade or a hand-over due) sample by
    // sample.
    void processBlock(const double* in, double* out, int n)
    {
        if (n <= 0)
            return;
        if (!isSteady())
        {
            for (int i = 0; i < n; ++i)
                out[i] = processSample(in[i]);
            return;
        }
        lastInput = in[n - 1];
        if (activeCount == 0)
        {
            for (int i = 0; i < n; ++i)
                out[i] = in[i];
            return;
        }
        int kinds[N];
        for (int s = 0; s < activeCount; ++s)
        {
            const Section* section = activeSections[s];
            kinds[s] = isInPool(firstOrderPool, section) ? 1 : (isInPool(secondOrderPool, section) ? 2 : 0);
            if (kinds[s] == 0)
            {
                // The gain section (only ever alone): its own block function.
                runSectionsOneByOne(in, out, n);
                return;
            }
        }
        // The fewest groups, of sizes as even as possible.
        constexpr int kGroup = InterleavedSectionGroup::kMaximumSize;
        const int groups = (activeCount + kGroup - 1) / kGroup;
        const double* source = in;
        for (int g = 0, start = 0; g < groups; ++g)
        {
            const int left = activeCount - start;
            const int size = (left + (groups - g) - 1) / (groups - g);
            InterleavedSectionGroup::run(activeSections + start, kinds + start, size, source, out, n);
            source = out;
            start += size;
        }
    }

    // Clears the histories of the active cascade only; a running fade and a
    // published set stay.
    void reset() { resetCascade(activeSections, activeCount); }

    // Puts the active cascade into the steady state it reaches for the
    // constant input `input` (every section's histories at its input and
    // output level), so that this input continues without a transient. A
    // section without a finite steady state (a pole at DC) is cleared. A
    // running fade and a published set stay, as with reset.
    void resetToSteadyState(double input)
    {
        double level = input;
        for (int s = 0; s < activeCount; ++s)
        {
            Section& section = *activeSections[s];
            const double* b = section.digitalNumerator.get();
            const double* a = section.digitalDenominator.get();
            double numeratorSum = 0.0;
            double denominatorSum = 1.0;
            for (int c = 0; c <= section.order; ++c)
            {
                numeratorSum += b[c];
                if (c > 0)
                    denominatorSum += a[c];
            }
            const double output = level * numeratorSum / denominatorSum;
            if (!std::isfinite(output))
            {
                section.reset();
                level = 0.0;
                continue;
            }
            for (int i = 1; i <= section.historyLength; ++i)
            {
                section.inputHistory[i] = level;
                section.outputHistory[i] = output;
            }
            level = output;
        }
    }

    // The input of the last processed sample (0 before the first).
    double getLastInput() const noexcept { return lastInput; }

    // ---- observation ------------------------------------------------------

    F& getFilter() noexcept { return *filter; }
    const F& getFilter() const noexcept { return *filter; }
    int getActiveSectionCount() const noexcept { return activeCount; }
    const Section& getActiveSection(int i) const noexcept { return *activeSections[i]; }
    bool isFading() const noexcept { return fading; }
    double getFadePosition() const noexcept { return fadePosition; }
    int getFadeLength() const noexcept { return fadeLength; }
    float getSampleRate() const noexcept { return sampleRate; }
    const int* getZeroPairing() const noexcept { return zeroPairing; }
    bool getOptionFlag() const noexcept { return optionFlag; }

private:
    // Roots of one factorisation, in the order chosen by orderingMode.
    struct Factorisation
    {
        Root zeros[N];
        Root poles[N];
        int nz = 0;
        int np = 0;
        double leadingNumerator = 0.0;
        double leadingDenominator = 0.0;
    };

    static constexpr double kFadeMilliseconds = 10.0;

    static int fadeLengthAt(float rate)
    {
        return clampFadeLength(std::ceil(static_cast<double>(rate) * kFadeMilliseconds / 1000.0));
    }

    static int clampFadeLength(double samples)
    {
        if (!(samples >= 1.0))
            return 1;
        if (samples >= static_cast<double>(INT_MAX))
            return INT_MAX;
        return static_cast<int>(samples);
    }

    static int degreeOf(const FixedOrderPolynomial<double, N>& p)
    {
        int d = N;
        while (d > 0 && p[d] == 0.0)
            --d;
        return d;
    }

    void setGain(double gain)
    {
        gainSection.analogNumerator[0] = gain;
        gainSection.analogDenominator[0] = 1.0;
        gainSection.digitalNumerator[0] = gain;
        gainSection.digitalDenominator[0] = 1.0;
    }

    // The sections in turn. A section from one of the two pools is run by a
    // direct call to its own class's sample function, which the compiler
    // inlines: no virtual dispatch per section and sample, the same
    // arithmetic.
    double runCascade(Section* const* sections, int count, double x)
    {
        for (int s = 0; s < count; ++s)
        {
            Section* const section = sections[s];
            if (isInPool(firstOrderPool, section))
                x = static_cast<FirstOrder*>(section)->FirstOrder::processSample(x);
            else if (isInPool(secondOrderPool, section))
                x = static_cast<SecondOrder*>(section)->SecondOrder::processSample(x);
            else
                x = section->processSample(x);
        }
        return x;
    }

    // The active sections one after the other over a block, each through
    // its own block function.
    void runSectionsOneByOne(const double* in, double* out, int n)
    {
        activeSections[0]->processBlock(in, out, n);
        for (int s = 1; s < activeCount; ++s)
            activeSections[s]->processBlock(out, out, n);
    }

    // Whether section is one of pool's.
    template <class Pool>
    static bool isInPool(const Pool& pool, const Section* section)
    {
        const auto start = reinterpret_cast<std::uintptr_t>(pool.data());
        return reinterpret_cast<std::uintptr_t>(section) - start < sizeof(pool);
    }

    static void resetCascade(Section* const* sections, int count)
    {
        for (int s = 0; s < count; ++s)
            sections[s]->reset();
    }

    void loadPolynomials(const CoefficientSet& set)
    {
        for (int i = 0; i <= N; ++i)
        {
            numeratorPolynomial[i] = set.numerator[i];
            denominatorPolynomial[i] = set.denominator[i];
        }
    }

    // Degrees, roots and their order. False when the root finder gave up or a
    // root is not a finite number: such a set is not used.
    bool findRoots(Factorisation& f)
    {
        f.nz = degreeOf(numeratorPolynomial);
        f.np = degreeOf(denominatorPolynomial);
        f.leadingNumerator = numeratorPolynomial[f.nz];
        f.leadingDenominator = denominatorPolynomial[f.np];

        double buffer[2 * N];
        auto solve = [&](FixedOrderPolynomial<double, N>& polynomial, int degree, Root* out) {
            if (degree <= 0)
                return true;
            for (int i = 0; i < 2 * N; ++i)
                buffer[i] = 0.0;
            if (findPolynomialRoots(polynomial.coefficients, buffer, degree) != degree)
                return false;
            for (int i = 0; i < degree; ++i)
            {
                if (!std::isfinite(buffer[2 * i]) || !std::isfinite(buffer[2 * i + 1]))
                    return false;
                out[i] = Root(buffer[2 * i], buffer[2 * i + 1]);
            }
            return true;
        };
        if (!solve(numeratorPolynomial, f.nz, f.zeros) || !solve(denominatorPolynomial, f.np, f.poles))
            return false;

        if (orderingMode == 0 || orderingMode == 1)
        {
            sortRootsByMagnitude(f.zeros, f.nz, orderingMode == 0);
            sortRootsByMagnitude(f.poles, f.np, orderingMode == 0);
        }
        return true;
    }

    void trackRootMagnitudes(const Root* roots, double* magnitudes, int count)
    {
        double measured[N];
        computeRootMagnitudes(roots, measured, count);
        double largestChange = 0.0;
        for (int i = 0; i < count; ++i)
        {
            const double change = std::fabs(magnitudes[i] - measured[i]);
            if (change > largestChange)
                largestChange = change;
            magnitudes[i] = measured[i];
        }
        if (fadeMode != 0 && largestChange >= fadeThreshold)
            fading = true;
    }

    void pairRoots(const Factorisation& f)
    {
        if (pairingMode == 0)
            pairZerosByKind(f.zeros, f.nz, f.poles, f.np, zeroPairing, previousZeroPairing, N);
        else if (pairingMode == 1)
            pairZerosInOrder(f.zeros, f.nz, f.poles, f.np, zeroPairing, previousZeroPairing, N);
    }

    // Takes the first pool object that neither the running cascade nor the
    // sections placed so far use.
    template <class Pool>
    Section* takeFreeSection(Pool& pool, int placed)
    {
        for (auto& candidate : pool)
        {
            Section* section = &candidate;
            bool inUse = false;
            for (int a = 0; a < activeCount && !inUse; ++a)
                inUse = activeSections[a] == section;
            for (int s = 0; s < placed && !inUse; ++s)
                inUse = otherSections[s] == section;
            if (!inUse)
                return section;
        }
        return nullptr;
    }

    bool assignSectionFilters(const SectionPolynomial* numerators, const SectionPolynomial* denominators, int count)
    {
        for (int i = 0; i < N; ++i)
            otherSections[i] = nullptr;
        otherCount = 0;
        for (int s = 0; s < count; ++s)
        {
            const SectionPolynomial& den = denominators[s];
            const SectionPolynomial& num = numerators[s];
            const int dD = (den[2] != 0.0) ? 2 : 1;
            const int dN = (num[2] != 0.0) ? 2 : ((num[1] != 0.0) ? 1 : 0);
            Section* section = (dD == 2) ? takeFreeSection(secondOrderPool, s) : takeFreeSection(firstOrderPool, s);
            if (section == nullptr)
                return false;
            otherSections[s] = section;
            section->clearCoefficients();
            section->reset();
            for (int c = 0; c <= dN && c <= section->order; ++c)
                section->analogNumerator[c] = num[c];
            for (int c = 0; c <= dD && c <= section->order; ++c)
                section->analogDenominator[c] = den[c];
        }
        otherCount = count;
        return true;
    }

    // Normalises every section to about unit peak gain, spreads the gain the
    // cascade still lacks over the sections in proportion to their orders
    // (the sign goes to the first one), and digitises them.
    void digitiseSections(const Factorisation& f)
    {
        const int count = otherCount;
        double numeratorProduct = 1.0;
        double denominatorProduct = 1.0;
        for (int s = 0; s < count; ++s)
        {
            Section* section = otherSections[s];
            const int order = section->order;
            scaleVector(1.0 / section->getMaximumGain(), section->analogNumerator.get(), order + 1);
            int top = order;
            while (top > 0 && section->analogNumerator[top] == 0.0)
                --top;
            numeratorProduct *= section->analogNumerator[top];
            denominatorProduct *= section->analogDenominator[order];
        }
        const double g = (f.leadingNumerator / numeratorProduct) / (f.leadingDenominator / denominatorProduct);
        const double r = std::pow(std::fabs(g), 1.0 / static_cast<double>(f.np));
        const float rate = filter->getSampleRate();
        for (int s = 0; s < count; ++s)
        {
            Section* section = otherSections[s];
            const int order = section->order;
            double factor = std::pow(r, static_cast<double>(order));
            if (s == 0 && g < 0.0)
                factor = -factor;
            scaleVector(factor, section->analogNumerator.get(), order + 1);
            applyBilinearTransform(rate, section->analogDenominator.get(), section->analogNumerator.get(),
                                   section->digitalDenominator.get(), section->digitalNumerator.get(), order);
        }
    }

    // Hands the running cascade's histories to the new one so that the switch
    // is continuous: equal orders copy, two first-order sections merge into a
    // second-order one, a second-order section splits into two first-order
    // ones with the history of the signal between them solved from the
    // section equations.
    void transferSectionState()
    {
        Section** O = activeSections;
        Section** W = otherSections;
        const int A = activeCount;
        const int B = otherCount;
        bool usedO[N] = {};
        bool usedW[N] = {};
        auto clearFlags = [&]() {
            for (int i = 0; i < N; ++i)
            {
                usedO[i] = false;
                usedW[i] = false;
            }
        };

        // Each restart moves a first-order section of the new cascade ahead of
        // a second-order one, so there are fewer restarts than pairs of
        // sections; the bound only guards that argument.
        int restartsLeft = N * N + 1;
        int j = 0;
        while (j < B)
        {
            int i = 0;
            while (i < A && usedO[i])
                ++i;
            if (i >= A)
            {
                ++j;
                continue;
            }

            // A new section that a split has already filled leaves the old
            // sections to the ones after it (otherwise the next old section
            // would be dropped and its successor restart from rest).
            if (usedW[j])
            {
                ++j;
                continue;
            }

            const int newOrder = W[j]->order;
            const int oldOrder = O[i]->order;
            bool restart = false;

            if (newOrder == oldOrder)
            {
                W[j]->copyState(*O[i]);
                usedO[i] = true;
                usedW[j] = true;
            }
            else if (newOrder == 2 && oldOrder == 1)
            {
                for (int i2 = i + 1; i2 < A; ++i2)
                {
                    if (O[i2]->order == 1 && !usedO[i2])
                    {
                        W[j]->inputHistory[1] = O[i]->inputHistory[1];
                        W[j]->inputHistory[2] = O[i]->inputHistory[2];
                        W[j]->outputHistory[1] = O[i2]->outputHistory[1];
                        W[j]->outputHistory[2] = O[i2]->outputHistory[2];
                        usedO[i] = true;
                        usedO[i2] = true;
                        usedW[j] = true;
                        break;
                    }
                    if (i2 == A - 1)
                    {
                        for (int k = i + 1; k < A; ++k)
                        {
                            if (O[k]->order == 2 && !usedO[k])
                            {
                                W[j]->copyState(*O[k]);
                                usedO[k] = true;
                                usedW[j] = true;
                                break;
                            }
                        }
                        if (j < B - 1 && W[j + 1]->order != W[j]->order)
                        {
                            std::swap(W[j], W[j + 1]);
                            restart = true;
                        }
                    }
                }
            }
            else if (newOrder == 1 && oldOrder == 2)
            {
                int j2 = -1;
                for (int c = j + 1; c < B; ++c)
                {
                    if (W[c]->order == 1 && !usedW[c])
                    {
                        j2 = c;
                        break;
                    }
                }
                if (j2 >= 0)
                {
                    splitState(*O[i], *W[j], *W[j2]);
                    usedW[j] = true;
                    usedW[j2] = true;
                    usedO[i] = true;
                    if (j2 > j + 1)
                    {
                        Section* moved = W[j2];
                        for (int c = j2; c > j + 1; --c)
                            W[c] = W[c - 1];
                        W[j + 1] = moved;
                        restart = true;
                    }
                }
            }

            if (restart && restartsLeft > 0)
            {
                --restartsLeft;
                clearFlags();
                j = 0;
                continue;
            }
            ++j;
        }
    }

    // The state of second-order section old carried into first and second,
    // which run in this order. When the equations have no usable solution
    // (the second section's zero cancels the first one's pole, so the signal
    // between them is not determined, or so nearly that the solution would be
    // rounding noise blown up), both start from rest instead of taking
    // infinite, NaN or huge histories.
    static void splitState(const Section& old, Section& first, Section& second)
    {
        const double x1 = old.inputHistory[1];
        const double x2 = old.inputHistory[2];
        const double y1 = old.outputHistory[1];
        const double y2 = old.outputHistory[2];
        const double b10 = first.digitalNumerator[0];
        const double b11 = first.digitalNumerator[1];
        const double a11 = first.digitalDenominator[1];
        const double b20 = second.digitalNumerator[0];
        const double b21 = second.digitalNumerator[1];
        const double a21 = second.digitalDenominator[1];

        const double input = b10 * x1 + b11 * x2;
        const double divisor1 = a11 * b20 - b21;
        const double divisor2 = b20 * a11 - b21;
        const double w1 = (a11 * (y1 + a21 * y2) - b21 * input) / divisor1;
        const double w2 = ((b20 * input - y1) - a21 * y2) / divisor2;
        const double scale = std::fabs(a11 * b20) + std::fabs(b21);
        if (!(std::fabs(divisor1) > kSingularSplitTolerance * scale) || !std::isfinite(w1) || !std::isfinite(w2))
        {
            first.reset();
            second.reset();
            return;
        }
        first.inputHistory[1] = x1;
        first.inputHistory[2] = x2;
        second.outputHistory[1] = y1;
        second.outputHistory[2] = y2;
        first.outputHistory[1] = w1;
        first.outputHistory[2] = w2;
        second.inputHistory[1] = w1;
        second.inputHistory[2] = w2;
    }

    // The new cascade becomes the running one; an empty cascade runs as the
    // gain section with numerator[0] / denominator[0] of the set it came from.
    void swapSections()
    {
        for (int i = 0; i < N; ++i)
            std::swap(activeSections[i], otherSections[i]);
        std::swap(activeCount, otherCount);
        if (activeCount == 0)
        {
            setGain(readSlot->numerator[0] / readSlot->denominator[0]);
            activeSections[0] = &gainSection;
            activeCount = 1;
        }
    }

    // Section polynomials, pool objects and digitisation of the new cascade
    // into otherSections.
    bool buildCascade(const Factorisation& f)
    {
        SectionPolynomial numerators[N];
        SectionPolynomial denominators[N];
        const int count = buildSectionPolynomials(numerators, denominators, f.zeros, f.poles, f.nz, f.np, zeroPairing);
        if (!assignSectionFilters(numerators, denominators, count))
            return false;
        digitiseSections(f);
        return true;
    }

    void initialiseSections()
    {
        for (int slot = 0; slot < 2; ++slot)
            for (int i = 0; i <= N; ++i)
            {
                coefficientSlots[slot].numerator[i] = filter->analogNumerator[i];
                coefficientSlots[slot].denominator[i] = filter->analogDenominator[i];
            }
        loadPolynomials(*readSlot);

        Factorisation f;
        if (!findRoots(f))
        {
            // Nothing usable to start from: run silent until a usable set
            // arrives (it then fades in, as its roots all moved from 0).
            setGain(0.0);
            activeSections[0] = &gainSection;
            activeCount = 1;
            return;
        }
        computeRootMagnitudes(f.zeros, zeroMagnitudes, f.nz);
        computeRootMagnitudes(f.poles, poleMagnitudes, f.np);
        pairRoots(f);
        if (!buildCascade(f))
        {
            setGain(0.0);
            activeSections[0] = &gainSection;
            activeCount = 1;
            return;
        }
        swapSections();
    }

    // Runs on the audio side. A set whose roots cannot be found leaves the
    // running cascade, its magnitudes and its pairing as they are.
    void refactorise()
    {
        loadPolynomials(*readSlot);
        Factorisation f;
        if (!findRoots(f))
            return;

        trackRootMagnitudes(f.zeros, zeroMagnitudes, f.nz);
        trackRootMagnitudes(f.poles, poleMagnitudes, f.np);
        pairRoots(f);
        if (fadeMode != 0)
        {
            for (int i = 0; i < N; ++i)
                if (zeroPairing[i] != previousZeroPairing[i])
                    fading = true;
        }

        if (!buildCascade(f))
        {
            fading = false;
            return;
        }
        if (resetMode != 1)
            transferSectionState();
        swapSections();
    }

    std::unique_ptr<F> filter;
    TZeroOrderFilter<double> gainSection;
    using FirstOrder = TBilinearFilterExtended<double>;
    using SecondOrder = TBiquadraticFilter<double>;
    std::array<FirstOrder, kFirstOrderPoolSize> firstOrderPool;
    std::array<SecondOrder, kSecondOrderPoolSize> secondOrderPool;
    int activeCount = 0;
    int otherCount = 0;
    Section* activeSections[N];
    Section* otherSections[N];
    FixedOrderPolynomial<double, N> numeratorPolynomial;
    FixedOrderPolynomial<double, N> denominatorPolynomial;
    int zeroPairing[N];
    int previousZeroPairing[N];
    double zeroMagnitudes[N];
    double poleMagnitudes[N];
    bool fading = false;
    int pairingMode;
    int orderingMode;
    int resetMode;
    int fadeMode;
    int fadeLength = 1;
    float sampleRate = 0.0f;
    double fadeThreshold;
    double fadePosition = 0.0;
    double lastInput = 0.0;
    bool optionFlag;
    CoefficientSet coefficientSlots[2] = {};
    CoefficientSet* readSlot = nullptr;
    CoefficientSet* latestSlot = nullptr;
    CoefficientSet* spareSlot = nullptr;
};
} // namespace PyrixLib
