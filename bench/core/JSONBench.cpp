// Reading documents whose size grows: the time per byte stays flat (the
// reported complexity is linear), whether the document is one object of many
// members, an array of empty arrays or the programs list of a bank.
#include <benchmark/benchmark.h>

#include <string>

#include "core/JSON.h"
#include "core/String.h"
#include "core/Variant.h"

namespace
{
std::string objectOfMembers(int64_t n)
{
    std::string text = "{";
    for (int64_t i = 0; i < n; ++i)
        text += "\"member " + std::to_string(i) + "\" : " + std::to_string(i % 1000) + ", ";
    return text + "\"last\" : 0 }";
}

std::string arrayOfEmptyArrays(int64_t n)
{
    std::string text = "[";
    for (int64_t i = 0; i < n; ++i)
        text += "[], ";
    return text + "[] ]";
}

std::string programsList(int64_t n)
{
    std::string text = "{ \"Programs\" : [ ";
    for (int64_t i = 0; i < n; ++i)
        text += "{ \"Name\" : \"Program " + std::to_string(i) +
                "\", \"Parameters\" : [ { \"Gain\" : 0.5 }, { \"Bass\" : 0.25 } ] }, ";
    return text + "{} ] }";
}

template <std::string (*make)(int64_t)>
void BM_Read(benchmark::State& state)
{
    const Pyrix::String text(make(state.range(0)).c_str());
    for (auto _ : state)
    {
        Pyrix::Variant out;
        benchmark::DoNotOptimize(Pyrix::JSON::parseJsonText(text, out).ok);
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.sizeInBytes(false));
}
}

BENCHMARK(BM_Read<objectOfMembers>)->RangeMultiplier(4)->Range(1 << 10, 1 << 18)->Complexity(benchmark::oN);
BENCHMARK(BM_Read<arrayOfEmptyArrays>)->RangeMultiplier(4)->Range(1 << 10, 1 << 20)->Complexity(benchmark::oN);
BENCHMARK(BM_Read<programsList>)->RangeMultiplier(4)->Range(1 << 8, 1 << 16)->Complexity(benchmark::oN);
