/*
 * Owns the four coefficient arrays that a filter section reads while it runs, and can print them
 * as text fractions. Each array has one entry more than the order and is zero from construction
 * until other code writes through the public pointers. Derived sections add the histories and the
 * recursion on top. Both transfer functions are printed through one renderer, which sets the
 * numerator and denominator strings above and below a dashed rule.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "circuit/types/CoreTypes.h"

namespace PyrixLib
{
// The coefficients of one filter section of order 0, 1 or 2: the analog
// transfer function (ascending powers of s) and the digital one (ascending
// powers of z^-1), with a text rendering of both for diagnostics.
template <class T>
class TFilterCoefficients
{
public:
    // The order member is declared before the arrays, so it is already clamped when their sizes
    // are computed: a request of -1 gives order 0 and one entry per array. Moving the arrays ahead
    // of it would size them from an unset value.
    explicit TFilterCoefficients(int sectionOrder)
        : order(sectionOrder > 0 ? sectionOrder : 0), analogDenominator(new T[static_cast<std::size_t>(order) + 1]()),
          analogNumerator(new T[static_cast<std::size_t>(order) + 1]()),
          digitalDenominator(new T[static_cast<std::size_t>(order) + 1]()),
          digitalNumerator(new T[static_cast<std::size_t>(order) + 1]())
    {}

    TFilterCoefficients(const TFilterCoefficients&) = delete;
    TFilterCoefficients& operator=(const TFilterCoefficients&) = delete;
    virtual ~TFilterCoefficients() = default;

    virtual void clearCoefficients()
    {
        for (int i = 0; i <= order; ++i)
        {
            analogDenominator[i] = T(0);
            analogNumerator[i] = T(0);
            digitalDenominator[i] = T(0);
            digitalNumerator[i] = T(0);
        }
    }

    virtual String printDigitalTransferFunction() const
    {
        return render("Digital Filter TF = ", digitalNumerator.get(), digitalDenominator.get(), "*z^-", false,
                      String(""));
    }

    virtual String printAnalogTransferFunction(const String& gainText) const
    {
        return render("Analog Filter TF = ", analogNumerator.get(), analogDenominator.get(), "*s", true, gainText);
    }

    virtual String printAnalogTransferFunction() const { return printAnalogTransferFunction(String("")); }

    int32_t order;
    std::unique_ptr<T[]> analogDenominator;
    std::unique_ptr<T[]> analogNumerator;
    // The recursions of the first- and second-order sections never read entry 0, so these
    // coefficients must be stored already divided by it, with a leading 1.
    std::unique_ptr<T[]> digitalDenominator;
    std::unique_ptr<T[]> digitalNumerator;

private:
    // Terms "%f" joined by " + "; the power is written "*s" / "*s^k" for the
    // analog form and "*z^-k" for the digital one.
    String polynomialText(const T* coefficients, const char* variable, bool analog) const
    {
        String text("");
        for (int k = 0; k <= order; ++k)
        {
            // For the analog coefficients {1, 0.5, 2} the loop yields "1.000000 + 0.500000*s +
            // 2.000000*s^2". Zero terms are printed too, so the term count is always order + 1.
            String term(static_cast<double>(coefficients[k]), "%f");
            if (k >= 1)
            {
                if (analog)
                {
                    term = term + "*s";
                    if (k >= 2)
                        term = term + "^" + String(k, "%d");
                }
                else
                {
                    term = term + variable + String(k, "%d");
                }
            }
            text = text + term;
            if (k < order)
                text = text + " + ";
        }
        return text;
    }

    String render(const char* title, const T* numerator, const T* denominator, const char* variable, bool analog,
                  const String& gainText) const
    {
        const String titleText(title);
        String pad("");
        for (int64_t i = 0; i < titleText.length(); ++i)
            pad = pad + " ";

        const String numeratorText = polynomialText(numerator, variable, analog);
        const String denominatorText = polynomialText(denominator, variable, analog);

        const int64_t ruleLength =
            numeratorText.length() > denominatorText.length() ? numeratorText.length() : denominatorText.length();
        String rule("");
        for (int64_t i = 0; i < ruleLength; ++i)
            rule = rule + "-";
        // The gain goes after the dashes, so it does not change the rule's width; empty text
        // leaves the rule bare.
        if (!gainText.isNullOrEmpty())
            rule = rule + " Gain = " + gainText;

        return String("\n") + pad + numeratorText + "\n" + titleText + rule + "\n" + pad + denominatorText + "\n";
    }
};
} // namespace PyrixLib
