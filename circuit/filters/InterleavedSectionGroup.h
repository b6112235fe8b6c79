#pragma once

#include <array>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

#include "circuit/filters/TBaseFilter.h"

namespace PyrixLib
{
// Runs a few consecutive first- and second-order sections of a cascade over
// a block in one loop. Section j runs j samples behind the first: in one pass
// of the loop every section works on its own sample, with its input the
// previous section's output from the pass before, so the sections'
// recursions (each latency-bound, y[n] waiting on y[n-1]) overlap instead of
// running one after the other. Coefficients and histories stay in locals for
// the whole block. Every section computes exactly what its own class's
// processSample does, in the same order, and its histories end as they
// would: the output is the same bit for bit.
//
// The sections are given by kind (1: TBilinearFilterExtended's recursion,
// 2: TBiquadraticFilter's); a group is dispatched on its pattern of kinds
// once per block.
class InterleavedSectionGroup
{
public:
    using Section = TBaseFilter<double>;

    // Longest group one loop runs; a longer cascade runs as several groups.
    static constexpr int kMaximumSize = 4;

    // out = sections[count - 1](... sections[0](in)) over n samples, for
    // 1 <= count <= kMaximumSize; kinds[j] is the kind of sections[j]. in may
    // be out.
    static void run(Section* const* sections, const int* kinds, int count, const double* in, double* out, int n);

private:
    using Runner = void (*)(Section* const*, const double*, double*, int);

    // TBilinearFilterExtended's recursion, which keeps two past samples.
    struct FirstOrder
    {
        double b0, b1, a1;
        double x1, x2, y1, y2;

        explicit FirstOrder(const Section& s)
            : b0(s.digitalNumerator[0]), b1(s.digitalNumerator[1]), a1(s.digitalDenominator[1]), x1(s.inputHistory[1]),
              x2(s.inputHistory[2]), y1(s.outputHistory[1]), y2(s.outputHistory[2])
        {}

        [[gnu::always_inline]] double step(double x)
        {
            x2 = x1;
            y2 = y1;
            return stepLeavingSecondPastSample(x);
        }

        // The recursion reads only the last sample back, so inside the block
        // the second one need not follow (keeping it would take registers
        // the interleaved sections need); a section's last sample of the
        // block runs through step, which sets it.
        [[gnu::always_inline]] double stepLeavingSecondPastSample(double x)
        {
            const double y = (b1 * x1 + b0 * x) - a1 * y1;
            x1 = x;
            y1 = y;
            return y;
        }
    };

    // TBiquadraticFilter's recursion.
    struct SecondOrder
    {
        double b0, b1, b2, a1, a2;
        double x1, x2, y1, y2;

        explicit SecondOrder(const Section& s)
            : b0(s.digitalNumerator[0]), b1(s.digitalNumerator[1]), b2(s.digitalNumerator[2]),
              a1(s.digitalDenominator[1]), a2(s.digitalDenominator[2]), x1(s.inputHistory[1]), x2(s.inputHistory[2]),
              y1(s.outputHistory[1]), y2(s.outputHistory[2])
        {}

        [[gnu::always_inline]] double step(double x)
        {
            const double y = (((b1 * x1 + b0 * x) + b2 * x2) - a1 * y1) - a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            return y;
        }

        [[gnu::always_inline]] double stepLeavingSecondPastSample(double x) { return step(x); }
    };

    template <class Kernel>
    static void storeHistories(const Kernel& k, Section& s)
    {
        s.inputHistory[1] = k.x1;
        s.inputHistory[2] = k.x2;
        s.outputHistory[1] = k.y1;
        s.outputHistory[2] = k.y2;
    }

    template <class... Kernels>
    struct Group
    {
        static constexpr int kSize = static_cast<int>(sizeof...(Kernels));
        using Sequence = std::make_index_sequence<sizeof...(Kernels)>;

        std::tuple<Kernels...> kernels;
        // waiting[j]: the input section j takes in the next pass (the output
        // of section j - 1 in the pass before); entry 0 is not used.
        double waiting[sizeof...(Kernels)] = {};

        template <std::size_t... J>
        Group(Section* const* sections, std::index_sequence<J...>) : kernels(Kernels(*sections[J])...)
        {}

        // Section J in pass i, on sample i - J; Inner: a pass of the loop's
        // inside, which leaves the histories a section's recursion does not
        // read for the block's last passes to set.
        template <std::size_t J, bool Inner>
        [[gnu::always_inline]] void stepSection(const double* in, double* out, int i)
        {
            const double x = (J == 0) ? in[i] : waiting[J];
            auto& kernel = std::get<J>(kernels);
            const double y = Inner ? kernel.stepLeavingSecondPastSample(x) : kernel.step(x);
            if constexpr (static_cast<int>(J) == kSize - 1)
                out[i - (kSize - 1)] = y;
            else
                waiting[J + 1] = y;
        }

        // The last section first, so each one reads the value its
        // predecessor left in the pass before.
        template <std::size_t... J>
        [[gnu::always_inline]] void pass(const double* in, double* out, int i, std::index_sequence<J...>)
        {
            (stepSection<kSize - 1 - J, true>(in, out, i), ...);
        }

        // A pass at the block's start or end, where only the sections with
        // a sample in the block run; it keeps every history.
        template <std::size_t... J>
        void edgePass(const double* in, double* out, int i, int n, std::index_sequence<J...>)
        {
            auto one = [&]<std::size_t K>(std::integral_constant<std::size_t, K>) {
                const int sample = i - static_cast<int>(K);
                if (sample >= 0 && sample < n)
                    stepSection<K, false>(in, out, i);
            };
            (one(std::integral_constant<std::size_t, kSize - 1 - J>{}), ...);
        }

        template <std::size_t... J>
        void store(Section* const* sections, std::index_sequence<J...>) const
        {
            (storeHistories(std::get<J>(kernels), *sections[J]), ...);
        }

        // Passes 0 .. kSize - 2 fill the group, the inner passes run every
        // section, and passes n - 1 .. n + kSize - 2 (each section's last
        // sample among them) empty it.
        static void run(Section* const* sections, const double* in, double* out, int n)
        {
            if (n <= 0)
                return;
            Group g(sections, Sequence{});
            const int passes = n + kSize - 1;
            int i = 0;
            for (; i < kSize - 1 && i < n - 1; ++i)
                g.edgePass(in, out, i, n, Sequence{});
            for (; i < n - 1; ++i)
                g.pass(in, out, i, Sequence{});
            for (; i < passes; ++i)
                g.edgePass(in, out, i, n, Sequence{});
            g.store(sections, Sequence{});
        }
    };

    template <int Kind>
    using KernelOf = std::conditional_t<Kind == 2, SecondOrder, FirstOrder>;

    template <int Pattern, std::size_t... J>
    static constexpr Runner runnerFor(std::index_sequence<J...>)
    {
        return &Group<KernelOf<((Pattern >> J) & 1) != 0 ? 2 : 1>...>::run;
    }

    template <int Size, std::size_t... P>
    static constexpr std::array<Runner, 1u << kMaximumSize> runnersOfSize(std::index_sequence<P...>)
    {
        return {runnerFor<static_cast<int>(P)>(std::make_index_sequence<Size>{})...};
    }

    template <std::size_t... S>
    static constexpr std::array<std::array<Runner, 1u << kMaximumSize>, kMaximumSize>
    allRunners(std::index_sequence<S...>)
    {
        return {runnersOfSize<static_cast<int>(S) + 1>(std::make_index_sequence<(1u << (S + 1))>{})...};
    }
};

inline void InterleavedSectionGroup::run(Section* const* sections, const int* kinds, int count, const double* in,
                                         double* out, int n)
{
    static constexpr auto runners = allRunners(std::make_index_sequence<kMaximumSize>{});
    int pattern = 0;
    for (int j = 0; j < count; ++j)
        pattern |= (kinds[j] == 2 ? 1 : 0) << j;
    runners[static_cast<std::size_t>(count - 1)][static_cast<std::size_t>(pattern)](sections, in, out, n);
}
} // namespace PyrixLib
