/*
 * Assigns zeros to poles and multiplies the groups out into first- and second-order section
 * polynomials. Both pairing functions hand their own rule to runPairing, which saves the former
 * pairing, runs the rule on a PairingState and places the zeros left over. The resulting array,
 * indexed by zero and holding pole indices or -1, is what buildSectionPolynomials reads while it
 * walks the poles. The members of a complex pair must be neighbours in both root arrays, because
 * the code takes entry k + 1 or i + 1 as the partner without comparing values.
 */
#include "circuit/filters/RootPairing.h"

#include "circuit/filters/PolynomialRoots.h"

namespace PyrixLib
{
namespace
{
inline bool isReal(const std::complex<double>& z)
{
    return z.imag() == 0.0;
}

// The shared frame of both pairing passes.
struct PairingState
{
    bool usedZero[kMaximumFactorisedOrder] = {};
    bool usedPole[kMaximumFactorisedOrder] = {};
    int* pairing;
    int nz;
    int np;

    PairingState(int* zeroPairing, int zeroCount, int poleCount) : pairing(zeroPairing), nz(zeroCount), np(poleCount) {}

    int firstFreePole() const
    {
        for (int i = 0; i < np; ++i)
            if (!usedPole[i])
                return i;
        return -1;
    }

    // Overwrites without checking, so the caller must rule out a zero or pole that is already
    // taken.
    void pairOne(int k, int i)
    {
        pairing[k] = i;
        usedZero[k] = true;
        usedPole[i] = true;
    }

    void pairTwo(int k1, int k2, int i1, int i2)
    {
        pairOne(k1, i1);
        pairOne(k2, i2);
    }
};

// Steps before a pass: keep the pairing before in previousZeroPairing and
// clear the entries past the numerator degree.
void beginPairing(int nz, int* zeroPairing, int* previousZeroPairing, int capacity)
{
    bool differs = false;
    for (int k = 0; k < capacity; ++k)
        if (zeroPairing[k] != previousZeroPairing[k])
            differs = true;
    if (differs)
        for (int k = 0; k < capacity; ++k)
            previousZeroPairing[k] = zeroPairing[k];
    // Runs after the copy above, which still needs the old entries. Entries below nz need no
    // clearing, since the pass or finishPairing writes each of them.
    for (int k = (nz > 0 ? nz : 0); k < capacity; ++k)
        zeroPairing[k] = -1;
}

// Step after a pass: every zero still unpaired takes the first free pole.
void finishPairing(PairingState& state)
{
    for (int k = 0; k < state.nz; ++k)
    {
        if (state.usedZero[k])
            continue;
        // With more zeros than poles the surplus gets -1: for three zeros and two poles, one zero
        // stays without a pole.
        const int i = state.firstFreePole();
        if (i < 0)
            state.pairing[k] = -1;
        else
            state.pairOne(k, i);
    }
}

// The limit on capacity also keeps nz and np within the fixed flag arrays of PairingState. When
// the check fails, runPairing leaves both pairing arrays as they were.
bool validCounts(int nz, int np, int capacity)
{
    return nz >= 0 && np >= 0 && nz <= capacity && np <= capacity && capacity <= kMaximumFactorisedOrder;
}

// The frame of a pairing pass: checks the counts, keeps the pairing before,
// runs pass(state) and lets every zero the pass left unpaired take a pole.
template <typename Pass>
void runPairing(int nz, int np, int* zeroPairing, int* previousZeroPairing, int capacity, Pass&& pass)
{
    if (!validCounts(nz, np, capacity))
        return;
    beginPairing(nz, zeroPairing, previousZeroPairing, capacity);
    PairingState state(zeroPairing, nz, np);
    pass(state);
    finishPairing(state);
}
} // namespace

// Searches the free poles for a partner of the same kind, passing over those that do not fit. A
// zero at -1 with poles -1+i, -1-i, -3 goes to pole 2, the real one.
void pairZerosByKind(const std::complex<double>* zeros, int nz, const std::complex<double>* poles, int np,
                     int* zeroPairing, int* previousZeroPairing, int capacity)
{
    runPairing(nz, np, zeroPairing, previousZeroPairing, capacity, [&](PairingState& state) {
        for (int k = 0; k < nz; ++k)
        {
            if (state.usedZero[k])
                continue;
            if (isReal(zeros[k]))
            {
                for (int i = 0; i < np; ++i)
                {
                    if (state.usedPole[i])
                        continue;
                    if (isReal(poles[i]))
                    {
                        state.pairOne(k, i);
                        break;
                    }
                    // Two neighbouring real zeros may share a complex pole pair. Without a second
                    // free real zero the search moves on to later poles.
                    if (k < nz - 1 && i + 1 < np && isReal(zeros[k + 1]) && !state.usedZero[k + 1])
                    {
                        state.pairTwo(k, k + 1, i, i + 1);
                        break;
                    }
                }
            }
            else
            {
                if (k + 1 >= nz)
                    continue;
                for (int i = 0; i + 1 < np; ++i)
                {
                    if (state.usedPole[i] || state.usedPole[i + 1])
                        continue;
                    // A zero pair needs two poles that can form one real quadratic. With poles -3,
                    // -1+i, -1-i the mixed couple 0, 1 is refused and 1, 2 is taken.
                    const bool bothReal = isReal(poles[i]) && isReal(poles[i + 1]);
                    const bool bothComplex = !isReal(poles[i]) && !isReal(poles[i + 1]);
                    if (bothReal || bothComplex)
                    {
                        state.pairTwo(k, k + 1, i, i + 1);
                        break;
                    }
                }
            }
        }
    });
}

// Starts from the first free pole and looks for roots that suit it, so the order of the poles
// decides. A single zero at -1 with poles -1+i, -1-i, -3 finds no second real zero, stays unpaired
// here and gets pole 0 from finishPairing, where pairZerosByKind chooses pole 2.
void pairZerosInOrder(const std::complex<double>* zeros, int nz, const std::complex<double>* poles, int np,
                      int* zeroPairing, int* previousZeroPairing, int capacity)
{
    runPairing(nz, np, zeroPairing, previousZeroPairing, capacity, [&](PairingState& state) {
        for (int k = 0; k < nz; ++k)
        {
            if (state.usedZero[k])
                continue;
            const int i = state.firstFreePole();
            if (i < 0)
                break;

            if (isReal(zeros[k]))
            {
                if (isReal(poles[i]))
                {
                    state.pairOne(k, i);
                }
                else if (i + 1 < np)
                {
                    // A complex pole pair takes two real zeros; the second may stand anywhere in
                    // the array, not just next to k.
                    int k2 = -1;
                    for (int z = 0; z < nz; ++z)
                        if (z != k && !state.usedZero[z] && isReal(zeros[z]))
                        {
                            k2 = z;
                            break;
                        }
                    if (k2 >= 0)
                        state.pairTwo(k, k2, i, i + 1);
                }
            }
            else
            {
                if (k + 1 >= nz)
                    continue;
                if (isReal(poles[i]))
                {
                    // A zero pair over a real pole needs a second free real pole. If there is
                    // none, it takes the first free complex pair instead and pole i stays free for
                    // a later zero.
                    int i2 = -1;
                    for (int p = 0; p < np; ++p)
                        if (p != i && !state.usedPole[p] && isReal(poles[p]))
                        {
                            i2 = p;
                            break;
                        }
                    if (i2 >= 0)
                    {
                        state.pairTwo(k, k + 1, i, i2);
                    }
                    else
                    {
                        for (int c = 0; c + 1 < np; ++c)
                            if (!state.usedPole[c] && !isReal(poles[c]))
                            {
                                state.pairTwo(k, k + 1, c, c + 1);
                                break;
                            }
                    }
                }
                else if (i + 1 < np)
                {
                    state.pairTwo(k, k + 1, i, i + 1);
                }
            }
        }
    });
}

// count is at most 2, the room in re and im. Only real parts are kept, so the roots must be real
// or a conjugate pair, whose imaginary parts cancel: -1+i and -1-i give {2, 2, 1}.
SectionPolynomial sectionPolynomialFromRoots(const std::complex<double>* roots, int count)
{
    double re[3] = {};
    double im[3] = {};
    polynomialFromRoots(re, im, roots, count);
    SectionPolynomial result;
    for (int c = 0; c <= count; ++c)
        result[c] = re[c];
    return result;
}

// Writes one section per real pole or pole pair, in pole order, and returns their number; both
// output arrays need room for up to np sections. The polynomials are monic, so no gain is
// included.
int buildSectionPolynomials(SectionPolynomial* numerators, SectionPolynomial* denominators,
                            const std::complex<double>* zeros, const std::complex<double>* poles, int nz, int np,
                            const int* zeroPairing)
{
    if (nz < 0 || np < 0 || np > kMaximumFactorisedOrder)
        return 0;

    SectionPolynomial unity;
    unity[0] = 1.0;

    auto firstZeroPairedWith = [&](int pole, int exclude) {
        for (int k = 0; k < nz; ++k)
            if (k != exclude && zeroPairing[k] == pole)
                return k;
        return -1;
    };

    bool used[kMaximumFactorisedOrder] = {};
    int s = 0;
    for (int i = 0; i < np; ++i)
    {
        if (used[i])
            continue;
        const int k = firstZeroPairedWith(i, -1);

        // A complex pole in the last place has no neighbour to pair with and also takes the
        // first-order path.
        if (isReal(poles[i]) || i + 1 >= np)
        {
            denominators[s] = sectionPolynomialFromRoots(&poles[i], 1);
            numerators[s] = unity;
            used[i] = true;
            if (k >= 0 && isReal(zeros[k]))
            {
                numerators[s] = sectionPolynomialFromRoots(&zeros[k], 1);
            }
            else if (k >= 0)
            {
                // A complex zero pair over this real pole and the pole that
                // the conjugate zero went with.
                const int c = findConjugateRoot(zeros[k], zeros, nz);
                const int j = (c >= 0) ? zeroPairing[c] : -1;
                // Both real poles merge into one second-order section, and used[j] keeps the loop
                // from building pole j again. Zeros -1+i, -1-i paired with poles -2, -3 give {2,
                // 2, 1} over {6, 5, 1}. If a test fails, the section stays first order with
                // numerator 1.
                if (c >= 0 && j >= 0 && j < np && j != i && !used[j] && isReal(poles[j]))
                {
                    const std::complex<double> zeroPair[2] = {zeros[k], zeros[c]};
                    const std::complex<double> polePair[2] = {poles[i], poles[j]};
                    numerators[s] = sectionPolynomialFromRoots(zeroPair, 2);
                    denominators[s] = sectionPolynomialFromRoots(polePair, 2);
                    used[j] = true;
                }
            }
        }
        else
        {
            denominators[s] = sectionPolynomialFromRoots(&poles[i], 2);
            used[i] = true;
            used[i + 1] = true;
            const int k2 = firstZeroPairedWith(i + 1, k);
            // Either pole of the pair may carry the only zero, so a zero found just at pole i + 1
            // moves up to first.
            const int first = (k >= 0) ? k : k2;
            const int second = (k >= 0) ? k2 : -1;
            if (first < 0)
            {
                numerators[s] = unity;
            }
            else if (second < 0)
            {
                numerators[s] = sectionPolynomialFromRoots(&zeros[first], 1);
            }
            else
            {
                const std::complex<double> zeroPair[2] = {zeros[first], zeros[second]};
                numerators[s] = sectionPolynomialFromRoots(zeroPair, 2);
            }
        }
        ++s;
    }
    return s;
}
} // namespace PyrixLib
